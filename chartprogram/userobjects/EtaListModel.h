// The waypoint ETA list's logic ("WP ETAs", TEtaList): the waypoints still ahead on the monitored route
// (Route1) with their arrival time, time to go or distance to go, counted from the own ship's distance to
// the active waypoint along the legs (turn arc and straight part) at the planned speed, the current
// speed over ground or the check-waypoint tool's speed, each waypoint's stop delay added after arriving.
// A leg speed of exactly 0 counts as 0.01 kn. With the active waypoint 0 there is no waypoint before the
// first leg: it is sailed at the route's default speed (the current speed when ETAs use it).
//
// Time bases: 0 the bridge clock (ship's zone time), 1 UTC, 2 UTC less the `wp_t_eta` hours; ETAs are
// written "dd. hh:nn". Filters: 0 all waypoints, 1 those with a text, 2 those with a stop delay; the ETA
// waypoint, the last waypoint and the check-range ends are always listed, and a hidden waypoint's delay
// still counts in the times below it.
//
// Thread safety: main thread only. One program-wide instance (etaListModel()).
//
// Example:
//   EtaListModel& eta = etaListModel();
//   eta.Update();
//   for (const auto& row : eta.rows) show(row.col0, row.col1);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

struct EtaListRow {
    std::string col0;
    std::string col1;
    int waypoint = -1;        // the waypoint's index in the route
    bool rangeEnd = false;    // an end of the check-waypoint range
};

// The window's measures that the height rule uses (pixels).
struct EtaListMetrics {
    int frameHeight = 4;
    int captionHeight = 24;
    int rowHeight = 24;
    int panelHeight = 25;
    int scrollBarWidth = 17;
    int gridWidth = 230;
};

class EtaListModel {
public:
    int displayMode = 0;      // 0 ETA, 1 time to go, 2 distance to go
    int timeBase = 0;         // 0 bridge clock, 1 UTC, 2 zone time
    int filter = 0;           // 0 all, 1 texts, 2 stops
    bool updating = false;

    std::string caption = "WP ETAs";
    std::string panelText = "planned speed";
    bool panelHighlighted = false;
    std::string header[2] = {"All", "ETA"};
    std::vector<EtaListRow> rows;   // data rows (grid rows 1..)
    int selectedRow = 1;            // grid row
    int topRow = 1;                 // first visible data row
    int colWidth[2] = {160, 70};

    bool visible = false;
    int height = 200;
    int width = 250;
    int top = 0;
    int left = 0;
    EtaListMetrics metrics;

    // Rebuilds caption, panel, header and rows.
    void Update();
    void FormShow();
    void FormHide();
    void FormResize();
    // A press on grid cell (row 0 the header).
    void EtaGridMouseDown(int row, int col, bool rightButton);
    void EtaGridSelectCell(int row);
    // The time-base step of the main window's ETA label (txWpEtaClick with a sender).
    void StepTimeBase();

    [[nodiscard]] int WantedHeight() const;
    [[nodiscard]] int AllowedHeight() const;
    // Data rows that fit into the grid at the current height.
    [[nodiscard]] int VisibleRows() const;

    std::function<void()> changed;

private:
    void place();
    void scrollToSelected();
    void notify();
};

// "dd. hh:nn" of a date value (days since 1899-12-30), to the nearest second.
[[nodiscard]] std::string EtaListTimeText(double dateValue);
// The time-to-go column of a time in days.
[[nodiscard]] std::string EtaListTimeToGo(double days);
// A waypoint's remark as the list shows it: without "Scale 1:<its chart scale>", trimmed, cut before a
// line break that stands after its first character.
[[nodiscard]] std::string EtaListText(const std::string& remark, std::int32_t chartScale);

[[nodiscard]] EtaListModel& etaListModel();
void resetEtaListModelForTesting();

}  // namespace orveld
