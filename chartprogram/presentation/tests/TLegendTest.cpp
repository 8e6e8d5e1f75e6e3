// The chart legend on a fake main window: tabs and the current data set, the twenty value rows and their
// formats, the caption, the highlight of the selected data set's coverage, keys, hints and the "Quality"
// row; and records of a real test cell.
#include "chartprogram/presentation/TLegend.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/presentation/TZocDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

namespace orveld {
namespace {

// Stands in for the main window and records what the legend asks of it. The counters only grow, so
// tests compare them with an earlier value or know how many calls came before.
struct FakeMainWindow : PresentationHost {
    bool videoSwitched = false;
    int legendUp = 0;
    int cleared = 0;
    int redraws = 0;
    int restored = 0;
    int activity = 0;
    // Ids in the order of the calls; the last one is the coverage highlighted most recently.
    std::vector<std::array<std::uint8_t, 16>> highlighted;
    std::vector<int> keys;
    bool MainWindowExists() const override { return true; }
    int MainWindowHeight() const override { return 1000; }
    void SetLegendButtonUp() override { ++legendUp; }
    void ClearChartHighlight() override { ++cleared; }
    void HighlightChartObject(const std::array<std::uint8_t, 16>& id) override { highlighted.push_back(id); }
    void RequestChartRedraw() override { ++redraws; }
    bool MonitorVideoSwitched() const override { return videoSwitched; }
    void RestoreMonitorVideoInput() override {
        ++restored;
        // Restoring ends the switched state, so the next key is handled in the normal way again.
        videoSwitched = false;
    }
    void FormKeyDown(int key, int) override { keys.push_back(key); }
    void ReportOperatorActivity(int value) override {
        // Only reports with the value 0 are counted.
        if (value == 0) ++activity;
    }
};

// Builds a data set with plausible values in which tests change single fields. The id fills all 16
// bytes, so looking at byte 0 is enough to tell whose coverage was highlighted.
TMapLegendData record(const std::string& name, bool current = false, std::uint8_t id = 0) {
    TMapLegendData d;
    d.database = "TestENC";
    d.dataSet = name;
    d.producer = "550";
    d.quality = "Map centered in zone of confidence A1";
    d.official = 1;
    d.compilationScale = 50000;
    d.depthUnits = "Metres";
    d.magneticVariation = 3.14159;
    d.safetyDepth = -1;
    d.safetyContour = 10;
    d.isTopCell = current ? 1 : 0;
    d.coverageObjectId.fill(id);
    return d;
}

class TLegendTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        setPresentationHost(&main);
        // The engine version, its text and the SDK version are globals that
        // VersionRowAndCaptionFollowTheEngine changes; resetting them before and after each test
        // keeps the order of tests from mattering.
        resetEngineEnvironmentForTesting();
    }
    void TearDown() override {
        setPresentationHost(nullptr);
        resetEngineEnvironmentForTesting();
        QLocale::setDefault(QLocale::system());
    }
    // CellText takes column before row, while QTableWidget::item takes row before column: the
    // quality value is CellText(1, 3) here and item(3, 1) in the geometry checks.
    QString value(int row) const { return legend.CellText(1, row); }
    // Members are built before SetUp and destroyed after TearDown, so the legend is created and
    // destroyed while no host is set. Declared first, main also outlives the legend.
    FakeMainWindow main;
    TLegend legend;
};

TEST_F(TLegendTest, CaptionsOfTheTwentyRows) {
    EXPECT_EQ(legend.Grid->rowCount(), 20);
    EXPECT_EQ(legend.CellText(0, 0), "Orveld software");
    EXPECT_EQ(legend.CellText(0, 3), "Quality");
    EXPECT_EQ(legend.CellText(0, 9), "Magnetic variation");
    EXPECT_EQ(legend.CellText(0, 19), "Chart database");
    EXPECT_EQ(legend.Grid->columnWidth(0), 123);
    EXPECT_EQ(legend.Grid->columnWidth(1), 233);
    EXPECT_EQ(legend.Grid->rowHeight(0), 24);
}

TEST_F(TLegendTest, TabsAndTheCurrentDataSet) {
    legend.LegendData = {record("NO4D0401.000"), record("ABCD.000", true, 2), record("ABC.000"), record("A.BCDEF.000", true, 4),
                         record("GB5X01NW"), record("")};
    legend.FillDataSetTabs();
    ASSERT_EQ(legend.tcDataSet->count(), 6);
    EXPECT_EQ(legend.DataSetCount, 6);
    const char* tabs[] = {"NO4D0401", "ABCD", "ABC.000", "A.BCDEF.000", "GB5X01NW", ""};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(legend.tcDataSet->tabText(i), tabs[i]) << i;
    EXPECT_EQ(legend.tcDataSet->currentIndex(), 3);   // the later current data set wins
    EXPECT_EQ(value(1), "A.BCDEF.000");
    // Filling six tabs, two of them marked current, must highlight once, and only the final
    // choice. Intermediate tab changes must not reach the chart.
    ASSERT_EQ(main.highlighted.size(), 1u);
    EXPECT_EQ(main.highlighted.back()[0], 4);

    // No current data set: the first tab; the operator's choice shows its data set.
    for (auto& d : legend.LegendData) d.isTopCell = 0;
    legend.FillDataSetTabs();
    EXPECT_EQ(legend.tcDataSet->currentIndex(), 0);
    // Changing the index emits currentChanged, the same signal that a click on a tab gives, so
    // this follows the operator's path.
    legend.tcDataSet->setCurrentIndex(1);
    EXPECT_EQ(value(1), "ABCD.000");
    EXPECT_EQ(main.highlighted.back()[0], 2);
}

TEST_F(TLegendTest, OneDataSetClearsTheHighlightAndAnEmptyListClearsTheValues) {
    legend.LegendData = {record("NO4D0401.000")};
    legend.FillDataSetTabs();
    EXPECT_EQ(value(1), "NO4D0401.000");
    EXPECT_TRUE(main.highlighted.empty());
    // With a single data set no coverage is highlighted; an earlier highlight is cleared instead,
    // followed by one redraw.
    EXPECT_EQ(main.cleared, 1);
    EXPECT_EQ(main.redraws, 1);

    legend.LegendData.clear();
    legend.FillDataSetTabs();
    EXPECT_EQ(legend.tcDataSet->count(), 0);
    for (int r = 0; r < 20; ++r) EXPECT_EQ(value(r), "") << r;
    EXPECT_EQ(main.cleared, 2);   // the highlight of a data set no longer listed goes too
    // Only a stale caller could pass such an index; it must leave the value cells empty rather
    // than read past the list.
    legend.ShowDataSet(7);        // an index the list does not have
    EXPECT_EQ(value(1), "");
}

TEST_F(TLegendTest, ValueRowsAndTheirFormats) {
    TMapLegendData d = record("NO4D0401.000");
    d.heightUnits = "Metres";
    d.soundingDatum = "Mean lower low water";
    d.projection = "Mercator";
    d.verticalDatum = "Mean high water";
    d.horizontalDatum = "WGS 84";
    d.editionDate = 40801;   // 2011-09-15
    // The half day is noon on 16 September 2011 and must not show in the date.
    d.updateDate = 40802.5;
    d.editionNumber = 3;
    d.updateNumber = 12;
    legend.LegendData = {d};
    legend.FillDataSetTabs();
    // Rows 13 and 14 are left empty here because their dates depend on the locale; they are
    // compared with Qt's own short format below. Row 17 shows the safety depth -1 as a number,
    // whereas the same value in the safety contour row reads "none".
    const char* expected[20] = {"Ver. 4.7.1.31", "NO4D0401.000", "550", "Map centered in zone of confidence A1", "Official",
                                "1:50000", "Metres", "Metres", "Mean lower low water", "3.14", "Mercator", "Mean high water",
                                "WGS 84", "", "", "3", "12", "-1", "10", "TestENC"};
    for (int r = 0; r < 20; ++r)
        if (r != 13 && r != 14) EXPECT_EQ(value(r), expected[r]) << r;
    EXPECT_EQ(value(13), QLocale().toString(QDate(2011, 9, 15), QLocale::ShortFormat));
    EXPECT_EQ(value(14), QLocale().toString(QDate(2011, 9, 16), QLocale::ShortFormat));

    const std::pair<double, const char*> variations[] = {{9000, "9000"}, {9000.5, "Not specified"}, {3.14159, "3.14"}, {-0.5, "-0.5"}};
    for (const auto& [v, text] : variations) {
        // ShowDataSet reads LegendData again on each call, so a changed field shows without
        // filling the tabs anew.
        legend.LegendData[0].magneticVariation = v;
        legend.ShowDataSet(0);
        EXPECT_EQ(value(9), text) << v;
    }
    const std::pair<double, const char*> contours[] = {{-1, "none"}, {0, "0"}, {100000, "100000"}, {100000.5, "off screen"}};
    for (const auto& [v, text] : contours) {
        legend.LegendData[0].safetyContour = v;
        legend.ShowDataSet(0);
        EXPECT_EQ(value(18), text) << v;
    }
    legend.LegendData[0].official = 0;
    legend.ShowDataSet(0);
    EXPECT_EQ(value(4), "Non - Official");
}

// The two texts change at different engine numbers: the caption gains its CMap part at 501, while
// the version row changes only at 502. The SDK number affects the caption alone.
TEST_F(TLegendTest, VersionRowAndCaptionFollowTheEngine) {
    legend.LegendData = {record("A.000")};
    const struct {
        std::int32_t engine;
        std::int32_t sdk;
        const char* row;
        const char* caption;
    } cases[] = {
        {402, 0, "Ver. 4.7.1.31", "Chart legend, preslib 3.2"},
        {501, 0, "Ver. 4.7.1.31", "Chart legend, preslib 3.2, CMap 5.1"},
        {502, 0, "Ver. 4.7.2.31", "Chart legend, preslib 3.2, CMap 5.1"},
        {402, 150, "Ver. 4.7.1.31", "Chart legend, preslib 3.2, AIO"},
        {402, 199, "Ver. 4.7.1.31", "Chart legend, preslib 3.2, AIO"},
    };
    for (const auto& c : cases) {
        // The globals must be set before show(), because the version row and the caption are
        // expected to be current once the window opens.
        ChartEngineVersion = c.engine;
        ChartEngineVersionText = "5.1";
        DavodoSdkVersion = c.sdk;
        legend.show();
        EXPECT_EQ(value(0), c.row) << c.engine;
        EXPECT_EQ(legend.windowTitle(), c.caption) << c.engine << " " << c.sdk;
        // Calling show() on a visible widget does nothing, so without hiding, the later rows would
        // check the texts of the first.
        legend.hide();
    }
}

TEST_F(TLegendTest, ShowingAndHiding) {
    legend.LegendData = {record("A.000"), record("B.000", true, 9)};
    legend.show();
    // The bottom edge of the frame meets the bottom of the fake main window, 1000 pixels high.
    EXPECT_EQ(legend.frameGeometry().top(), 1000 - legend.frameGeometry().height());
    // Only LegendData was set, so show() itself must have filled the tabs and picked the current
    // data set.
    EXPECT_EQ(legend.tcDataSet->currentIndex(), 1);
    EXPECT_EQ(main.highlighted.back()[0], 9);
    // Showing may already have cleared a highlight, so the count is taken here and only the effect
    // of hiding is measured.
    const int cleared = main.cleared;
    legend.hide();
    EXPECT_EQ(main.legendUp, 1);
    EXPECT_EQ(main.cleared, cleared + 1);
}

TEST_F(TLegendTest, EscapeAndF4CloseOtherKeysGoToTheMainWindow) {
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier)})
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_F4)}) {
            legend.show();
            QKeyEvent press(QEvent::KeyPress, key, m);
            // Keys go to the grid, as they do when it has the focus, so the form must catch them
            // there before the table uses them.
            QApplication::sendEvent(legend.Grid, &press);
            EXPECT_FALSE(legend.isVisible()) << key;
        }
    // Two keys with four modifier states make eight closings, and each must release the legend
    // button once. None of these keys may be passed on to the main window.
    EXPECT_EQ(main.legendUp, 8);
    EXPECT_TRUE(main.keys.empty());
    legend.show();
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(legend.Grid, &plus);
    EXPECT_EQ(main.keys, std::vector<int>{Qt::Key_Plus});
    // While the monitor shows another input, a key only restores it.
    main.videoSwitched = true;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(legend.Grid, &escape);
    // Escape would normally close the legend, but here it is used up by restoring the monitor
    // input.
    EXPECT_TRUE(legend.isVisible());
    EXPECT_EQ(main.restored, 1);
    // Eight closing keys, the plus and this Escape are ten presses, and each must count as
    // operator activity, even the one that only restores the input.
    EXPECT_GE(main.activity, 10);
    legend.hide();
}

TEST_F(TLegendTest, HintsShowClippedValuesOnly) {
    TMapLegendData d = record("A.000");
    d.quality = std::string(120, 'W');
    legend.LegendData = {d};
    legend.show();
    // visualItemRect gives viewport coordinates, the ones GridMouseMove expects. The centre of the
    // cell keeps the point clear of the borders.
    const QRect quality = legend.Grid->visualItemRect(legend.Grid->item(3, 1));
    legend.GridMouseMove({}, quality.center().x(), quality.center().y());
    EXPECT_TRUE(legend.GridShowsHint());
    EXPECT_EQ(legend.GridHint(), QString(120, 'W'));
    const QRect dataset = legend.Grid->visualItemRect(legend.Grid->item(1, 1));
    legend.GridMouseMove({}, dataset.center().x(), dataset.center().y());
    // Moving on to a value that fits must also take away the hint left by the clipped one.
    EXPECT_FALSE(legend.GridShowsHint());
    const QRect caption = legend.Grid->visualItemRect(legend.Grid->item(3, 0));
    legend.GridMouseMove({}, caption.center().x(), caption.center().y());
    EXPECT_FALSE(legend.GridShowsHint());
    legend.hide();
}

// Every zone-of-confidence sentence reads whole in the value column: the quality row wraps it on the grid's
// height left below the rows (the longest, "Map centered in zone of confidence U (data not assessed)", is
// half again as wide as the column), and the twenty rows stay whole in the window. A value that is whole
// shows no hint; one cut at the cell's text margin does.
TEST_F(TLegendTest, EveryZoneOfConfidenceSentenceReadsWholeInTheQualityRow) {
    legend.show();
    const QFontMetrics metrics(legend.Grid->font());
    // Qt's item delegate insets text by the focus frame margin plus one pixel on each side, so the
    // room for text is narrower than the cell by twice this amount.
    const int margin = legend.Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, legend.Grid) + 1;
    for (const ZocPlace place : {ZocPlace::ViewCentre, ZocPlace::Elsewhere, ZocPlace::InView}) {
        for (std::int32_t zone = 1; zone <= 6; ++zone) {
            TMapLegendData d = record("A.000");
            d.quality = ZoneOfConfidenceText(zone, place);
            legend.LegendData = {d};
            legend.FillDataSetTabs();
            const QString text = value(3);
            SCOPED_TRACE(text.toStdString());
            const QRect cell = legend.Grid->visualItemRect(legend.Grid->item(3, 1));
            const QRect room = cell.adjusted(margin, 0, -margin, 0);
            // The height of 10000 lets the text wrap freely, so the result is the height it really
            // needs. The width can exceed the room only if a single word is too long for a line.
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
            EXPECT_LE(needed.width(), room.width());
            EXPECT_LE(needed.height(), room.height()) << "a cell of " << cell.height() << " px";
            legend.GridMouseMove({}, cell.center().x(), cell.center().y());
            EXPECT_FALSE(legend.GridShowsHint());
        }
    }
    const QRect last = legend.Grid->visualItemRect(legend.Grid->item(TLegend::kRows - 1, 1));
    // QRect::bottom() is top + height - 1, so a last row that just fits ends at the viewport
    // height minus 1.
    EXPECT_LE(last.bottom(), legend.Grid->viewport()->height() - 1) << "the last row whole";
    for (int r = 0; r < TLegend::kRows; ++r)
        if (r != 3) {
            // Only the quality row may take up the spare height; the others keep their 24 pixels.
            EXPECT_EQ(legend.Grid->rowHeight(r), 24) << r;
        }
    EXPECT_EQ(legend.Grid->columnWidth(1), 233);

    // A value as wide as the column is cut by the cell's text margins: the hint shows it.
    QString wide = QStringLiteral("W");
    while (metrics.horizontalAdvance(wide + QLatin1Char('i')) <= legend.Grid->columnWidth(1)) wide += QLatin1Char('i');
    TMapLegendData d = record("A.000");
    d.producer = wide.toStdString();
    legend.LegendData = {d};
    legend.FillDataSetTabs();
    const QRect producer = legend.Grid->visualItemRect(legend.Grid->item(2, 1));
    legend.GridMouseMove({}, producer.center().x(), producer.center().y());
    EXPECT_TRUE(legend.GridShowsHint());
    EXPECT_EQ(legend.GridHint().toStdString(), wide.toStdString());
    legend.hide();
}

TEST_F(TLegendTest, TheQualityRowOpensTheZoneOfConfidenceTable) {
    // The dialog is never handed to the legend; the legend must reach it by itself when the row is
    // clicked.
    TZocDlg zoc;
    legend.LegendData = {record("A.000")};
    legend.show();
    for (int column : {1, 0}) {
        // The dialog stays open after the first pass, so it is hidden again before the second
        // column is tried.
        zoc.hide();
        const QRect other = legend.Grid->visualItemRect(legend.Grid->item(2, column));
        legend.GridMouseDown(Qt::LeftButton, {}, other.center().x(), other.center().y());
        EXPECT_FALSE(zoc.isVisible());
        const QRect quality = legend.Grid->visualItemRect(legend.Grid->item(3, column));
        // The right button opens the table as well, from the value and from the caption, while a
        // click on the row above leaves it closed.
        legend.GridMouseDown(Qt::RightButton, {}, quality.center().x(), quality.center().y());
        EXPECT_TRUE(zoc.isVisible()) << column;
    }
    legend.hide();
}

}  // namespace
}  // namespace orveld
