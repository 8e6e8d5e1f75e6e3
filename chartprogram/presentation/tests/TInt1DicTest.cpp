// The INT-1 dictionary window: headers over empty rows without a chart manager or database, the object
// classes of the open database in the engine's order, no row of an earlier fill left, and its place.
#include "chartprogram/presentation/TInt1Dic.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

namespace orveld {
namespace {

struct FakeMainWindow : PresentationHost {
    MapManager* manager = nullptr;
    bool MainWindowExists() const override { return true; }
    int MainWindowHeight() const override { return 1000; }
    int MapPanelWidth() const override { return 1500; }
    MapManager* ChartManager() const override { return manager; }
};

class TInt1DicTest : public ::testing::Test {
protected:
    void SetUp() override { setPresentationHost(&main); }
    void TearDown() override { setPresentationHost(nullptr); }
    FakeMainWindow main;
    TInt1Dic dictionary;
};

TEST_F(TInt1DicTest, WithoutAChartManagerOnlyTheHeadersShow) {
    EXPECT_EQ(dictionary.RowCount(), 18);
    dictionary.show();
    QApplication::processEvents();
    EXPECT_EQ(dictionary.windowTitle(), "INT-1 Dictionary");
    EXPECT_EQ(dictionary.Cells(0, 0), "INT-1");
    EXPECT_EQ(dictionary.Cells(1, 0), "Description");
    EXPECT_EQ(dictionary.RowCount(), 18);
    for (int r = 1; r < 18; ++r) EXPECT_EQ(dictionary.Cells(0, r), "") << r;
    EXPECT_EQ(dictionary.frameGeometry().topLeft(),
              QPoint(1500 - dictionary.frameGeometry().width(), 1000 - dictionary.frameGeometry().height()));
    EXPECT_EQ(dictionary.Grid->columnWidth(0), 73);
    EXPECT_EQ(dictionary.Grid->columnWidth(1), 233);
}

TEST_F(TInt1DicTest, RecordsFillOneRowEachAndAShowEmptiesEveryCell) {
    std::vector<TMapAcronym> list;
    for (int i = 0; i < 300; ++i) list.push_back({i + 1, "ACR" + std::to_string(i), "Description " + std::to_string(i)});
    list[5].acronym.clear();   // a missing string is an empty cell
    dictionary.FillGrid(list);
    EXPECT_EQ(dictionary.RowCount(), 301);
    EXPECT_EQ(dictionary.Cells(0, 1), "ACR0");
    EXPECT_EQ(dictionary.Cells(1, 300), "Description 299");
    EXPECT_EQ(dictionary.Cells(0, 6), "");
    dictionary.FillGrid({{7, "BCNLAT", "Beacon, lateral"}});
    EXPECT_EQ(dictionary.RowCount(), 2);
    EXPECT_EQ(dictionary.Cells(0, 1), "BCNLAT");
    // Showing without a list from the engine empties the cells and keeps the row count.
    dictionary.show();
    EXPECT_EQ(dictionary.RowCount(), 2);
    EXPECT_EQ(dictionary.Cells(0, 1), "");
}

}  // namespace
}  // namespace orveld
