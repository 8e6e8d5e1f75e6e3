// TMapSymbolization: one chart presentation loaded by the chart manager, in the manager's presentation list
// (load order), with the view palette built for it. The palette writer reads the presentation object, its
// name (the subkey under HKLM "SOFTWARE\C-Map\Topics\<topic>\Pres", e.g. "S52" or "C-Map") and the topic.
// ChartPalette: a chart palette, a shared immutable list of at most kChartPaletteEntries colours, compared
// by identity (two views share a palette when they hold the same pointer).
//
// Users link orveld_chartengine (the record holds a presentation reference).
//
// Thread safety: the list is owned and changed by the chart manager on the main thread.
//
// Example:
//   std::vector<TMapSymbolization> list;
//   chartengine::PresentationLibrary lib;
//   TMapSymbolization s52{nullptr, "S52", {}, chartengine::defaultTopicId()};
//   lib.Create(s52.topicId, s52.name, 3779.5, 3779.5, s52.presentation);
//   list.push_back(s52);
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/chartengine/Presentation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

namespace orveld {

inline constexpr std::size_t kChartPaletteEntries = 1024;
using ChartPalette = std::shared_ptr<const std::vector<chartengine::ColorRef>>;

struct TMapSymbolization {
    com::ComPtr<chartengine::Presentation> presentation;   // may be null
    std::string name;                                      // presentation name
    ChartPalette palette;                                  // the view palette built for it
    com::Guid topicId;                                     // topic the presentation belongs to
};

}  // namespace orveld
