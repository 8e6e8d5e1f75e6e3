/*
 * Drives the data tab's handlers without a window. Each fixture test builds a DataTab from a table
 * of hooks, calls its click handlers as a user would, and reads the outcome from dataTabState()
 * and from what the hooks recorded. The usual order is BuildFunctionItems, then rgDataDataClick
 * with a row, then btnDataExecuteClick, because what a row means depends on how many entries the
 * list has. The state is reached through a free function and not through the DataTab, so it is
 * reset before and after each fixture test. The log test works on files in a temporary program
 * folder instead.
 */
#include "chartprogram/mainwindow/DataTab.h"

#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

class DataTabTest : public ::testing::Test {
protected:
    // The hooks read the fixture's members when they are called, so a test can change an answer
    // such as routeLoaded or areaAnswer after the DataTab was made and the next click sees it.
    void SetUp() override {
        resetDataTabStateForTesting();
        h.SystemReady = [] { return true; };
        h.RouteLoaded = [this] { return routeLoaded; };
        h.AskArea = [this] {
            ++areaQuestions;
            return areaAnswer;
        };
        h.ChooseSaveFile = [this] { return saveFile; };
        h.ChooseOpenFile = [this] { return openFile; };
        h.BackupUserData = [this](const DataBackupRequest& r) {
            backups.push_back(r);
            return true;
        };
        h.SendToStation = [this](int station, bool) { stations.push_back(station); };
        h.HintsOn = [] { return true; };
    }
    void TearDown() override { resetDataTabStateForTesting(); }
    DataTabHooks h;
    bool routeLoaded = false, areaAnswer = true;
    int areaQuestions = 0;
    // Left empty, these stand for a file dialog the user cancelled.
    std::optional<std::string> saveFile, openFile;
    std::vector<DataBackupRequest> backups;
    std::vector<int> stations;
};

TEST(DataFunction, ItemsToFunctions) {
    struct Case {
        int item, count, function;
    } const cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 3}, {2, 4, 2}, {3, 4, 3},
                       {2, 5, 2}, {3, 5, 2}, {4, 5, 3}};
    // The first two rows are functions 0 and 1 and the last row is function 3; rows between them
    // are stations, function 2. With 3 entries row 2 is therefore Delete, while with 5 entries
    // rows 2 and 3 are both stations and row 4 is Delete.
    for (const Case& c : cases) EXPECT_EQ(DataFunctionOfItem(c.item, c.count), c.function) << c.item << "/" << c.count;
}

TEST_F(DataTabTest, StationEntriesOnlyForUsableAddresses) {
    DataTab tab(h);
    tab.BuildFunctionItems({"10.0.0.12", "10.0.0.123"}, {"", "Bridge aft"});
    EXPECT_EQ(dataTabState().functionItems, (std::vector<std::string>{"to file", "from file", "to Bridge aft", "Delete"}))
        << "a 9-character address means no station";
    tab.BuildFunctionItems({"10.0.0.121", "10.0.0.123"});
    // Two file entries, two stations and Delete make 5; without names the stations are labelled by
    // number.
    EXPECT_EQ(dataTabState().functionItems.size(), 5u);
    EXPECT_EQ(dataTabState().functionItems[2], "to 1");
    EXPECT_EQ(dataTabState().functionItem, 1);
    // Both station entries are function 2; the second sends to station 2.
    tab.rgDataDataClick(3);
    EXPECT_EQ(dataTabState().DataTransferFunction, 2);
    dataTabState().ckDataArea = false;
    tab.btnDataExecuteClick(true);
    EXPECT_EQ(stations, std::vector<int>{2});
}

TEST_F(DataTabTest, CopyInEnablesEverythingAndChoosesAll) {
    DataTab tab(h);
    tab.BuildFunctionItems({});
    // Another selection than All is made first, so that the All found below is known to come from
    // choosing "from file".
    tab.rbDataAllClick(false, true, false);
    tab.rgDataDataClick(1);
    const DataTabState& s = dataTabState();
    EXPECT_EQ(s.DataTransferFunction, 1);
    EXPECT_TRUE(s.rbDataAll);
    EXPECT_FALSE(s.rbDataShownEnabled);
    EXPECT_FALSE(s.ckDataArea);
    EXPECT_TRUE(s.ckOldFormatVisible);
    for (bool e : s.kindEnabled) EXPECT_TRUE(e);
}

TEST_F(DataTabTest, DisplaySelectionWithoutToolsLeavesOnlyALoadedRoute) {
    DataTab tab(h);
    tab.BuildFunctionItems({});
    tab.rgDataDataClick(0);
    tab.rbDataAllClick(false, true, false);
    const DataTabState& s = dataTabState();
    EXPECT_EQ(s.kindEnabled, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(s.kindTicked, (std::array<bool, 4>{false, false, false, false})) << "disabled kinds are unticked";
    // The state holds the result of the last update, so a route loaded later shows only after
    // UpdateDataCopyOptions asks the hook again. s is a reference and sees the new values.
    routeLoaded = true;
    tab.UpdateDataCopyOptions();
    EXPECT_EQ(s.kindEnabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(s.kindTicked[0]) << "unticked kinds stay unticked";
    EXPECT_EQ(s.DataSelection, 2);
}

TEST_F(DataTabTest, DeleteLocksTheAreaAndAsksForItFirst) {
    DataTab tab(h);
    tab.BuildFunctionItems({});
    tab.rgDataDataClick(2);
    const DataTabState& s = dataTabState();
    EXPECT_EQ(s.DataTransferFunction, 3);
    EXPECT_TRUE(s.ckDataArea);
    EXPECT_FALSE(s.ckDataAreaEnabled);
    // The argument tells the two callers apart: true is the button, which starts the selection,
    // and false is the chart reporting that the corners were taken, which makes the request.
    tab.btnDataExecuteClick(true);
    EXPECT_EQ(areaQuestions, 1);
    EXPECT_TRUE(s.AreaSelectActive);
    EXPECT_TRUE(s.hintPanelShown);
    EXPECT_TRUE(backups.empty()) << "nothing until the two corners were clicked";
    tab.btnDataExecuteClick(true);   // the button again while selecting: the hint goes, nothing else
    EXPECT_FALSE(s.hintPanelShown);
    EXPECT_TRUE(backups.empty());
    tab.btnDataExecuteClick(false);  // the chart click handling took the corners
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].deleteObjects);
    EXPECT_TRUE(backups[0].limitedArea);
    EXPECT_TRUE(s.AreaSelectActive) << "further pairs of clicks delete further areas";
    tab.rgDataDataClick(0);
    EXPECT_FALSE(s.AreaSelectActive);
    // The area question cancelled: nothing done.
    tab.rgDataDataClick(2);
    areaAnswer = false;
    tab.btnDataExecuteClick(true);
    EXPECT_FALSE(s.AreaSelectActive);
    EXPECT_EQ(backups.size(), 1u);
}

// The chart's click handling is told each start and end of the area selection, and only then.
TEST_F(DataTabTest, TheChartTakesCornersExactlyWhileTheSelectionRuns) {
    std::vector<bool> picking;
    h.SetChartAreaPicking = [&](bool on) { picking.push_back(on); };
    saveFile = "/tmp/objects";
    DataTab tab(h);
    tab.BuildFunctionItems({});
    // To file in an area: started by Execute, ended when the corners were taken.
    tab.rgDataDataClick(0);
    tab.btnDataExecuteClick(true);
    tab.btnDataExecuteClick(true);   // the button again while selecting: still selecting
    // The hook hears changes only, so two presses of the button give a single true.
    EXPECT_EQ(picking, (std::vector<bool>{true}));
    tab.btnDataExecuteClick(false);
    EXPECT_EQ(picking, (std::vector<bool>{true, false}));
    ASSERT_EQ(backups.size(), 1u);
    // Delete: the selection outlives each pair of corners and ends with Escape (the function stays).
    tab.rgDataDataClick(2);
    tab.btnDataExecuteClick(true);
    tab.btnDataExecuteClick(false);
    EXPECT_EQ(picking, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(tab.CancelAreaSelection());
    EXPECT_FALSE(dataTabState().AreaSelectActive);
    EXPECT_FALSE(dataTabState().hintPanelShown);
    EXPECT_EQ(dataTabState().DataTransferFunction, 3);
    EXPECT_FALSE(tab.CancelAreaSelection()) << "none left to end";
    EXPECT_EQ(picking, (std::vector<bool>{true, false, true, false}));
    // Another function chosen during a selection ends it; a refused area question starts none.
    tab.btnDataExecuteClick(true);
    tab.rgDataDataClick(1);
    // The fifth entry is the new selection and the sixth its end, brought about by choosing
    // another function.
    EXPECT_EQ(picking, (std::vector<bool>{true, false, true, false, true, false}));
    tab.rgDataDataClick(2);
    areaAnswer = false;
    tab.btnDataExecuteClick(true);
    EXPECT_EQ(picking.size(), 6u);
}

TEST_F(DataTabTest, CopyOutAppendsZipAndACancelledDialogDoesNothing) {
    DataTab tab(h);
    tab.BuildFunctionItems({});
    tab.rgDataDataClick(0);
    // With the area box ticked the button would start a corner selection and never reach the file
    // dialog.
    dataTabState().ckDataArea = false;
    tab.btnDataExecuteClick(true);
    EXPECT_TRUE(backups.empty());
    saveFile = "/tmp/objects";
    tab.btnDataExecuteClick(true);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].file, "/tmp/objects.zip");
    EXPECT_TRUE(backups[0].write);
    EXPECT_TRUE(backups[0].confirmOverwrite);
}

TEST_F(DataTabTest, LogButtonsFollowTheFilesOfTheDate) {
    testing::TempProgramFolder home;
    DataTab tab(h);
    tab.dtLogDateChange(2026, 12, 14);
    EXPECT_FALSE(dataTabState().drFixEnabled);
    EXPECT_FALSE(dataTabState().replayLogsEnabled);
    home.writeFile("Replay/261214.rpl", "x");
    home.writeFile("Log/DR261214.txt", "x");
    // The same date is given again because the files are looked up when the date changes; 2026,
    // 12, 14 becomes 261214 in both file names.
    tab.dtLogDateChange(2026, 12, 14);
    EXPECT_TRUE(dataTabState().drFixEnabled);
    EXPECT_TRUE(dataTabState().replayLogsEnabled);
    EXPECT_NE(dataTabState().logSourceFile.find("261214.rpl"), std::string::npos);
}

}  // namespace
}  // namespace orveld
