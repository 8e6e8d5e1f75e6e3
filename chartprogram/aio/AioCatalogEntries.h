// The AIO store's cells listed into a chart view's verification map: one record per cell with its name,
// update text ("%03d"), edition and update; base edition and update -1, dates 0.0, flag clear.
//
// Thread safety: main thread (the view's set-up); the provider serialises the workspace opening.
#pragma once

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/davodo/SdkBase.h"

#include <string>

namespace orveld::davodo {

class DavodoAIOManager;

// The update text of a cell record: at least three digits ("007", "1234").
[[nodiscard]] std::string UpdateText(std::int32_t update);

// Empties the map, then: kSdkNotInitialized without a manager; kSdkInternalError when the provider, the
// workspace, the catalogue or its walk fails; 0 with the map left empty without a store; 0 with the cells.
// An entry whose name, edition or update cannot be read is skipped; a name met twice keeps its last values.
sdk::SDKResult GetDatasetCatalogEntries(DavodoAIOManager* manager, AioVerifyData& map);

}  // namespace orveld::davodo
