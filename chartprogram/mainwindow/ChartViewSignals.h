// What the chart views' and the chart manager's event handlers (OnMainViewEvent, OnOverviewViewEvent,
// OnThirdViewEvent) leave for the main window's timers: the chart view flags and the two list sizes of a
// finished danger search (the search itself is announced by RequestFlags::DangerSearchDone).
//
// Thread safety: the views call their handlers on their drawing and search threads: every field is an
// atomic; the main thread takes the flags (exchange) when it serves them.
//
// Ownership: one program-wide instance, chartViewSignals(); tests reset it.
//
// Example:
//   if (orveld::chartViewSignals().chartSetListChanged.exchange(false)) orveld::RefreshChartSetList(true);
#pragma once

#include <atomic>
#include <cstdint>

namespace orveld {

struct ChartViewSignals {
    std::atomic<bool> mainViewFirstPicture{false};    // first chart drawn
    std::atomic<bool> newMainPicture{false};          // main view redrawn
    std::atomic<bool> chartRedrawRequested{false};    // main view drawing failed (or a repaint asked for)
    std::atomic<bool> routeCheckResultsReady{false};
    std::atomic<bool> chartSetListChanged{false};     // the chart databases changed
    std::atomic<bool> chartTimerStopped{false};       // a main view event: the chart-update timer display stops
    std::atomic<bool> newOverviewPicture{false};      // overview redrawn
    std::atomic<std::int32_t> dangerCount{0};         // size of the first danger list
    std::atomic<std::int32_t> cautionCount{0};        // size of the second danger list
    std::atomic<bool> newThirdViewPicture{false};     // third view redrawn
    std::atomic<bool> systemStarted{false};
};
[[nodiscard]] ChartViewSignals& chartViewSignals();
void resetChartViewSignalsForTesting();

}  // namespace orveld
