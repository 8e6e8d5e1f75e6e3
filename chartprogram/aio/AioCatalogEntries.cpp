/*
 * Walks the dataset catalogue from manager to provider, workspace, catalogue and entries, and
 * turns each readable entry into a shared record keyed by cell name. A missing workspace is a
 * valid empty result, while a failure at an earlier or later stage ends the walk with an error
 * code.
 */
#include "chartprogram/aio/AioCatalogEntries.h"

#include <cstdio>
#include <memory>

#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/aio/AioHelpers.h"
#include "chartprogram/aio/DavodoAIOManager.h"

namespace orveld::davodo {

std::string UpdateText(std::int32_t update)
{
    // Sixteen characters hold any 32-bit value: at most eleven with the sign, plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%03d", update);
    return text;
}

sdk::SDKResult GetDatasetCatalogEntries(DavodoAIOManager* manager, AioVerifyData& map)
{
    // Holds the code for the stage reached, because the catch below returns it too. After an
    // exception during the walk, the map keeps the cells stored so far.
    sdk::SDKResult result = sdk::kSdkNotInitialized;
    try {
        map.clear();
        if (!manager) return result;   // "Instance of AIO manager is NULL"
        result = sdk::kSdkInternalError;
        DavodoAIOWorkspaceProviderSP provider;
        if (sdk::sdkFailed(manager->GetWorkspaceProvider(provider)) || !provider) return result;
        sdk::gdb::IWorkspaceSP workspace;
        if (sdk::sdkFailed(provider->GetWorkspace(workspace))) return result;
        if (!workspace) return sdk::kSdkOk;   // no AIO data, or the database switched off
        sdk::SDKRefPtr<sdk::gdb::ICatalog> catalog;
        if (sdk::sdkFailed(workspace->GetCatalog(sdk::gdb::kCatalogDatasets, catalog.put())) || !catalog) return result;
        sdk::SDKRefPtr<sdk::gdb::IEnumCatalogEntry> entries;
        if (sdk::sdkFailed(catalog->GetEntries(1, entries.put())) || !entries) return result;
        for (sdk::SDKRefPtr<sdk::gdb::ICatalogEntry> entry; entries->Next(entry.put()) == sdk::kSdkOk && entry;) {
            std::string name;
            std::int32_t edition = 0, update = 0;
            // All three values are read before a record is made, so no half-filled one enters the
            // map.
            if (GetEntryString(entry.get(), sdk::gdb::kEntryName, name) != sdk::kSdkOk) continue;
            if (GetEntryInt(entry.get(), sdk::gdb::kEntryEdition, edition) != sdk::kSdkOk) continue;
            if (GetEntryInt(entry.get(), sdk::gdb::kEntryUpdate, update) != sdk::kSdkOk) continue;
            auto record = std::make_shared<S57_VerifyData>();
            record->Name = name;
            record->Extension = UpdateText(update);
            record->Edition = edition;
            record->Update = update;
            record->BaseEdition = -1;
            record->BaseUpdate = -1;
            record->IssueDate = 0.0;
            record->UpdateDate = 0.0;
            record->HeaderOnly = false;
            map[name] = std::move(record);
        }
        return sdk::kSdkOk;
    } catch (...) {
        return result;
    }
}

}  // namespace orveld::davodo
