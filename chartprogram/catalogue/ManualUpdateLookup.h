// GetManualUpdate: the manual-update interface of an open chart database, found by name through the program's
// chart manager (the presentation host's ChartManager()).
//
// Thread safety: main thread only (the chart manager's database list).
//
// Example:
//   com::ComPtr<chartengine::ManualUpdate> mu;
//   if (GetManualUpdate(&mu, "TestENC") == com::S_OK) ...
#pragma once

#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

namespace orveld {
class MapManager;
}
namespace orveld::chartengine {
class ManualUpdate;
}

namespace orveld::catalogue {

// E_POINTER without a chart manager or before it is initialised; E_INVALIDARG for a null output; E_NOINTERFACE
// when no open database has the name (an empty name: the first one) or the engine gives no manual-update
// object; S_OK with the object attached to the database (the caller holds the reference).
com::HRESULT GetManualUpdate(com::ComPtr<chartengine::ManualUpdate>* out, const std::string& databaseName);
// The same against a given chart manager (null: none).
com::HRESULT GetManualUpdate(const MapManager* manager, com::ComPtr<chartengine::ManualUpdate>* out, const std::string& databaseName);

}  // namespace orveld::catalogue
