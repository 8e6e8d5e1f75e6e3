// TMapSymbolization: one chart presentation registered with the chart manager, in the manager's
// presentation list (registration order). The palette writer reads the presentation object, its name (the
// subkey under HKLM "SOFTWARE\C-Map\Topics\<topic>\Pres", e.g. "S52" or "C-Map") and the topic; the view
// palette belongs to the chart manager.
//
// Users link orveld_chartengine (the record holds a presentation reference).
//
// Thread safety: the list is owned and changed by the chart manager on the main thread.
//
// Example:
//   std::vector<TMapSymbolization> list;
//   chartengine::PresentationLibrary lib;
//   TMapSymbolization s52{nullptr, "S52", chartengine::defaultTopicId(), {}};
//   lib.Create(s52.topic, s52.name, 3779.5, 3779.5, s52.presentation);
//   list.push_back(s52);
#pragma once

#include <string>

#include "platform/chartengine/Presentation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

namespace orveld {

struct TMapSymbolization {
    com::ComPtr<chartengine::Presentation> presentation;   // may be null
    std::string name;                                      // presentation name
    com::Guid topic;                                       // topic the presentation belongs to
    chartengine::Palette palette;                          // the view palette built for it
};

}  // namespace orveld
