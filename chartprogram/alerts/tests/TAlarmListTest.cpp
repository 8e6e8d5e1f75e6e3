/*
 * Runs the alarm list widget against a fixture's alarm manager and a fake window host, and checks
 * what the grid shows. The tests raise, silence, acknowledge and clear alerts on the manager, then
 * call UpdateGrid or show before they read row counts, texts, the selection or rendered pixels.
 * What the list asks of its surroundings, such as the button state, a dialog or the inspector, is
 * read back from the host's counters. Where row order matters, the fixture's clock is advanced
 * between alerts.
 */
#include "chartprogram/alerts/TAlarmList.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/AlertInterfaces.h"

#include "FakeAlarmHost.h"

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace orveld {
namespace {

using testing::AlarmFixture;

// Stands in for the main window and records the calls it gets. buttonDown starts at -1, so a
// button that was never set differs from released (0) and pressed (1).
struct FakeWindowHost : AlertWindowHost {
    int activity = 0, dialogShown = 0, buttonDown = -1, layouts = 0;
    std::vector<int> inspected;
    bool dialogVisible = false;
    int mainHeight = 900;
    bool AlarmDialogVisible() const override { return dialogVisible; }
    void HideAlarmDialog() override { dialogVisible = false; }
    void ShowAlarmDialogLookAhead() override { ++dialogShown; }
    void ShowInspectorForAlert(const TAlarm& a) override { inspected.push_back(a.AlertId); }
    void SetAlertButtonDown(bool down) override { buttonDown = down; }
    void LayoutPanels() override { ++layouts; }
    int MainWindowHeight() const override { return mainHeight; }
    void ReportOperatorActivity(int) override { ++activity; }
};

// Reads the painted result, so selection of colours and drawing are both covered. The cell
// rectangle is in logical pixels and the image in device pixels, so the two agree at a device
// pixel ratio of 1. The value includes alpha, which callers mask off with 0xFFFFFF.
QRgb CellColour(TAlarmList& list, int row) {
    QTableWidget* g = list.Grid();
    QRect r = g->visualRect(g->model()->index(row, 1));
    QImage img = g->viewport()->grab().toImage();
    return img.pixel(r.right() - 4, r.bottom() - 3);   // right of the text, inside the cell
}

TEST(TAlarmList, RowsHeightsAndStatus) {
    AlarmFixture f;
    FakeWindowHost host;
    TAlarmList list(&f.manager, &host, 0);
    list.show();
    EXPECT_EQ(host.buttonDown, 1);
    EXPECT_EQ(list.Grid()->rowCount(), 1);   // header plus one empty row
    // 212 is 25 * 7 + 37, by the formula used for ten rows below: room for the header and six rows
    // although only one exists.
    EXPECT_EQ(list.height(), 212);
    // The list sits on the bottom edge of the main window: 900 - 212 = 688.
    EXPECT_EQ(list.y(), 900 - 212);

    // Each alert has its own source number (1550, 1650 and so on), so ten alerts of the same
    // number 550 give ten rows.
    for (int i = 0; i < 10; ++i) f.manager.RaiseAlert(1550 + 100 * i, 550, "Ais vessel watch " + std::to_string(i));
    list.UpdateGrid();
    EXPECT_EQ(list.Grid()->rowCount(), 10);
    EXPECT_EQ(list.height(), 25 * 11 + 37);

    AlarmFixture g;
    TAlarmList small(&g.manager, &host, 6);   // time zone +1 h: the list shows the computer's time
    g.manager.RaiseAlert(1263, 263, "");
    g.manager.RaiseAlert(1264, 264, "");
    // 263 is silenced and ends unacknowledged, so it stays; 264 and 276 are acknowledged before
    // they end and leave. That makes the single row expected below.
    g.manager.SilenceByNumber(263);
    g.manager.ClearAlert(1263, 263);
    g.manager.AcknowledgeAlert(1264, 264);
    g.manager.ClearAlert(1264, 264);
    g.manager.RaiseAlert(1276, 276, "");
    g.manager.AcknowledgeAlert(1276, 276);
    g.manager.ClearAlert(1276, 276);   // acknowledged and ended: removed
    small.show();
    ASSERT_EQ(small.Grid()->rowCount(), 1);
    EXPECT_EQ(small.Grid()->item(0, 2)->text(), "Silenced");   // silenced, condition ended
    EXPECT_EQ(small.Grid()->item(0, 0)->text(), "11:00:00");
    // The selected row is the last alert left. The update must cope with a selection whose alert
    // has gone, and shows the blank row again.
    small.Grid()->selectRow(0);
    g.manager.AcknowledgeAlert(1263, 263);
    small.UpdateGrid();
    EXPECT_EQ(small.Grid()->item(0, 1)->text(), "");
    small.hide();
    // The host is shared with the first list, which is still shown, so this 0 comes from hiding
    // the second one.
    EXPECT_EQ(host.buttonDown, 0);
}

// What the list shows through an alert's life: active, silenced, acknowledged and rectified alerts stay
// listed with their state until they clear; only an acknowledged alert whose condition has ended (or a
// row that acknowledging ends) leaves.
TEST(TAlarmList, RowsFollowAnAlertThroughSilenceAcknowledgeAndClear) {
    struct Case {
        const char* name;
        int alertId;
        bool persistent;
        bool alarm;   // silencing all silences alarms only
    };
    const Case cases[] = {
        {"anti-grounding alarm DANGER", 257, true, true},
        {"warning Lost Sensor Position 1", 558, true, false},
        {"warning Lost Sensor Depth, ended by acknowledging", 535, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowHost host;
        // An empty list still has one blank row, whose state text would look like that of a
        // rectified alert. Asking AlertCopy first keeps the two apart: "(none)" means no alert, ""
        // an alert without state.
        auto status = [](TAlarmList& l) { return l.AlertCopy().empty() ? QString("(none)") : l.Grid()->item(0, 2)->text(); };
        {
            // Acknowledged while active: persistent rows stay listed until their source clears them.
            AlarmFixture f;
            TAlarmList list(&f.manager, &host, 0);
            const int source = 1000 + c.alertId;
            f.manager.RaiseAlert(source, c.alertId, "");
            list.UpdateGrid();
            EXPECT_EQ(status(list), "Active");
            f.manager.SilenceAll();
            list.UpdateGrid();
            EXPECT_EQ(status(list), c.alarm ? "Silenced" : "Active");
            f.manager.AcknowledgeAlert(source, c.alertId);
            list.UpdateGrid();
            // Acknowledging also ends the silenced state, so alarm 257 goes from "Silenced" back
            // to "Active", while 535 leaves at once.
            EXPECT_EQ(status(list), c.persistent ? "Active" : "(none)");
            // For 535 the alert has already left, so this also checks that a late clear brings
            // nothing back.
            f.manager.ClearAlert(source, c.alertId);
            list.UpdateGrid();
            EXPECT_EQ(status(list), "(none)");
        }
        {
            // Rectified before anyone acknowledged it: listed, without state, until acknowledged.
            AlarmFixture f;
            TAlarmList list(&f.manager, &host, 0);
            const int source = 1000 + c.alertId;
            f.manager.RaiseAlert(source, c.alertId, "");
            f.manager.ClearAlert(source, c.alertId);
            list.UpdateGrid();
            EXPECT_EQ(status(list), "");
            f.manager.AcknowledgeAlert(source, c.alertId);
            list.UpdateGrid();
            EXPECT_EQ(status(list), "(none)");
        }
    }
}

TEST(TAlarmList, SelectionFollowsAShrinkingList) {
    AlarmFixture f;
    FakeWindowHost host;
    TAlarmList list(&f.manager, &host, 0);
    for (int i = 0; i < 4; ++i) f.manager.RaiseAlert(1550 + 100 * i, 550, "w");
    list.show();
    list.Grid()->selectRow(3);
    // Without this the cleared alerts would stay listed as unacknowledged and the list would not
    // shrink.
    f.manager.AcknowledgeAll(f.manager.ShipLocalTime());
    f.manager.ClearAlert(1550, 550);
    f.manager.ClearAlert(1650, 550);
    list.UpdateGrid();
    // Two of four rows remain, so the selected index 3 no longer exists and the selection moves to
    // the last row, index 1.
    EXPECT_EQ(list.Grid()->currentRow(), 1);
}

TEST(TAlarmList, ClicksOpenDialogOrInspector) {
    AlarmFixture f;
    FakeWindowHost host;
    TAlarmList list(&f.manager, &host, 0);
    // The object passed with alert 524 is what its click can lead to; the other two alerts are
    // raised without one.
    AlarmObjectId area{9};
    f.manager.RaiseAlert(1524, 524, "Restricted area", &area);
    f.clock.advanceMs(1000);
    f.manager.RaiseAlert(1257, 257, "Antigrounding Alarm");
    f.clock.advanceMs(1000);
    f.manager.RaiseAlert(1264, 264, "");
    list.show();
    QTableWidget* g = list.Grid();
    // Calls the handler directly with the centre of the row's cell in column 1, in viewport
    // coordinates.
    auto click = [&](int row) { list.GridMouseDown(g->visualRect(g->model()->index(row, 1)).center()); };
    click(0);   // newest first: 264, nothing more
    click(1);   // 257
    click(2);   // 524
    list.GridMouseDown(QPoint(5, 2000));   // below the rows
    // All four clicks count as activity, the one below the rows included, yet only 257 opens the
    // dialog and only 524 the inspector.
    EXPECT_EQ(host.activity, 4);
    EXPECT_EQ(host.dialogShown, 1);
    EXPECT_EQ(host.inspected, std::vector<int>{524});
}

TEST(TAlarmList, ColoursByPriorityAndAcknowledgement) {
    AlarmFixture f;
    FakeWindowHost host;
    TAlarmList list(&f.manager, &host, 0);
    // Alerts are raised oldest first, so the rows end up as 264, 257, 276, 540, 1028 from the top;
    // the row numbers checked below depend on this order.
    f.manager.RaiseAlert(2028, 1028, "Sleeping AIS target filter is active");
    f.clock.advanceMs(60000);
    f.manager.RaiseAlert(1540, 540, "Change course in 2 min to 045\xB0");
    f.clock.advanceMs(1000);
    f.manager.RaiseAlert(1276, 276, "");
    f.manager.AcknowledgeAlert(1276, 276);
    f.clock.advanceMs(1000);
    f.manager.RaiseAlert(1257, 257, "Antigrounding Alarm");
    f.clock.advanceMs(1000);
    f.manager.RaiseAlert(1264, 264, "");
    list.show();
    const AlarmListColours& c = list.Colours();
    EXPECT_EQ(CellColour(list, 0) & 0xFFFFFF, c.UnacknowledgedAlarm[0].Background);
    EXPECT_EQ(CellColour(list, 2) & 0xFFFFFF, c.PanelBackground);             // acknowledged alarm
    EXPECT_EQ(CellColour(list, 3) & 0xFFFFFF, c.UnacknowledgedWarning[0].Background);
    EXPECT_EQ(CellColour(list, 4) & 0xFFFFFF, c.PanelBackground);             // caution

    // The window as the operator sees it, for review (ORVELD_SHOTS names a folder).
    if (const char* shots = std::getenv("ORVELD_SHOTS")) {
        // QPixmap's save does not create folders, so a missing one fails the test.
        EXPECT_TRUE(list.grab().save(QString::fromLocal8Bit(shots) + "/alert_list.png"));
    }
}

}  // namespace
}  // namespace orveld
