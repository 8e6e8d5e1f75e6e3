/*
 * Opens the manual-update object of a named chart database: one overload checks the manager, finds
 * the database and attaches a fresh engine object to it, the other passes it the presentation
 * host's chart manager.
 */
#include "chartprogram/catalogue/ManualUpdateLookup.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld::catalogue {

com::HRESULT GetManualUpdate(const MapManager* manager, com::ComPtr<chartengine::ManualUpdate>* out, const std::string& databaseName)
{
    if (!manager || manager->initialised == 0) return com::E_POINTER;
    if (!out) return com::E_INVALIDARG;
    chartengine::ChartDatabasePtr database;
    if (manager->GetBaseByName(databaseName, &database, nullptr) != com::S_OK || !database) return com::E_NOINTERFACE;
    auto update = chartengine::EngineFactory::CreateManualUpdate();
    if (!update) return com::E_NOINTERFACE;
    const com::HRESULT hr = update->Attach(database, 0);
    // The output is written only after Attach() has succeeded, so on a failure the caller's
    // pointer keeps what it held.
    if (com::failed(hr)) return hr;
    *out = std::move(update);
    return com::S_OK;
}

com::HRESULT GetManualUpdate(com::ComPtr<chartengine::ManualUpdate>* out, const std::string& databaseName)
{
    return GetManualUpdate(presentationHost().ChartManager(), out, databaseName);
}

}  // namespace orveld::catalogue
