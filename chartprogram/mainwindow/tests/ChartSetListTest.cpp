// The chart-set list: the operator's deviations from the default survive a rebuild, new sets take the default,
// the skipped and released databases stay out, the list's size; and the main window's list over a real chart
// manager.
#include "chartprogram/mainwindow/ChartSetList.h"

#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

#include <QtWidgets/QListWidget>
#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

using Entries = std::vector<ChartSetEntry>;

std::vector<ChartDatabaseName> databases(std::initializer_list<const char*> names) {
    std::vector<ChartDatabaseName> out;
    for (const char* n : names) out.push_back({n, n});
    return out;
}

TEST(ChartSetList, DeviationsSurviveAndNewSetsTakeTheDefault) {
    const Entries current{{"Coastal", true}, {"Harbour", false}};
    const auto dbs = databases({"Coastal", "Harbour", "Ocean"});
    // Default checked: Harbour deviated (unchecked) and stays so; the new Ocean comes checked.
    EXPECT_EQ(RebuildChartSetEntries(current, true, dbs, ""),
              (Entries{{"Coastal", true}, {"Harbour", false}, {"Ocean", true}}));
    // Default unchecked: Coastal deviated (checked) and stays so; Ocean comes unchecked.
    EXPECT_EQ(RebuildChartSetEntries(current, false, dbs, ""),
              (Entries{{"Coastal", true}, {"Harbour", false}, {"Ocean", false}}));
}

TEST(ChartSetList, RememberedNamesLoseTheirBracketSuffixAndMatchWithoutCase) {
    std::vector<ChartDatabaseName> dbs{{"Coastal", "Coastal [2]"}, {"Se[a]", "Se[a]"}, {"Bay", "Bay"}};
    const Entries current{{"COASTAL [2]", false}, {"Se[a]", false}, {"Bay", true}};
    // "Se[a]" is remembered as "S" (the text before the blank ahead of its "["): not found, it takes the default.
    EXPECT_EQ(RebuildChartSetEntries(current, true, dbs, ""),
              (Entries{{"Coastal [2]", false}, {"Se[a]", true}, {"Bay", true}}));
}

TEST(ChartSetList, SkippedAndReleasedDatabasesStayOut) {
    const auto dbs = databases({"CHART SUPPLEMENTARY INFORMATION", "ChartletsBase", "TestBase", "", "testbase", "Coastal", "Harbour"});
    EXPECT_EQ(RebuildChartSetEntries({}, true, dbs, "Harbour"), (Entries{{"testbase", true}, {"Coastal", true}}));
}

TEST(ChartSetList, SizeOfTheList) {
    const struct {
        int entries;
        ChartSetListLayout expected;
    } cases[] = {
        {0, {0, 6, false}},   // no chart set: hidden, 6 pixels
        {1, {1, 22, true}},
        {3, {3, 54, true}},
        {7, {3, 54, true}},   // four or more scroll in three rows
    };
    for (const auto& c : cases) EXPECT_EQ(ChartSetListSize(c.entries), c.expected) << c.entries;
}

TEST(ChartSetList, NothingWithoutChartManagerOrMainWindow) {
    resetChartSetListForTesting();
    int applied = 0;
    chartSetListHooks().Apply = [&applied](const Entries&, const ChartSetListLayout&) { ++applied; };
    RefreshChartSetList(true);
    EXPECT_EQ(applied, 0);
    resetChartSetListForTesting();
}

class ChartSetListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        mainwindowtest::resetProgramState();
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        mainwindowtest::resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    testing::TempProgramFolder home;
    std::filesystem::path m_cwd;
};

TEST_F(ChartSetListWindowTest, TheMainWindowsListKeepsTheOperatorsChoices) {
    mainwindowtest::installTestCharts();
    auto& registry = os::Registry::machine();
    (void)chartengine::RegisterChartDatabase(registry, "Coastal", "Charts\\Coastal", "Coastal charts");
    (void)chartengine::RegisterChartDatabase(registry, "TestBase", "Charts\\TestBase", "Test base");
    home.writeFile("Mirrow.ini", std::string(mainwindowtest::kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    FormsCreated = true;
    form.iTimers1Timer3();
    ASSERT_NE(form.mapManager(), nullptr);
    QListWidget* list = form.cklDataSet;
    const auto state = [list] {
        Entries out;
        for (int i = 0; i < list->count(); ++i) out.push_back({list->item(i)->text().toStdString(), list->item(i)->checkState() == Qt::Checked});
        return out;
    };
    ASSERT_EQ(list->count(), 2);   // TestBase is left out
    const Entries atStart = state();
    RefreshChartSetList(true);
    EXPECT_EQ(state(), atStart);
    RefreshChartSetList(false);
    EXPECT_EQ(state(), atStart);
    EXPECT_EQ(list->height(), 2 * 16 + 6);
    EXPECT_FALSE(list->isHidden());

    // The database the chart loader holds released is left out until it comes back.
    form.ReleasedDatabaseName = atStart.front().text;
    RefreshChartSetList(false);
    EXPECT_EQ(list->count(), 1);
    form.ReleasedDatabaseName.clear();
    RefreshChartSetList(true);
    EXPECT_EQ(list->count(), 2);
}

// Found 2026-12: a damaged Mirrow.ini, written clean at exit, named no chart database any more; the chart
// then said "No chart at this position" wherever it was moved. With databases installed and none ticked it
// now says that none is selected, and the usual text comes back once one is ticked.
TEST_F(ChartSetListWindowTest, AnEmptyChartWithNoDatabaseTickedSaysThatNoneIsSelected) {
    mainwindowtest::installTestCharts();
    home.writeFile("Mirrow.ini", mainwindowtest::kConfiguredShip);   // no [SelectedChartDBs]
    TForm1 form;
    form.show();
    mainwindowtest::startUp(form);
    if (HasFatalFailure()) return;
    ASSERT_EQ(form.cklDataSet->count(), 1);
    ASSERT_EQ(form.cklDataSet->item(0)->checkState(), Qt::Unchecked);
    form.RefreshDisplay(true);
    EXPECT_EQ(overlayContext().in.ui.chartUsageTexts[5], "No chart database is selected: tick one in the chart set list");
    form.cklDataSet->item(0)->setCheckState(Qt::Checked);
    form.RefreshDisplay(true);
    EXPECT_EQ(overlayContext().in.ui.chartUsageTexts[5], LanguageText("Notice", "6"));
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
