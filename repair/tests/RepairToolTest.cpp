// Skylde's wizard without its window: finding the user data, the backup, the repair sequence with its
// exact log lines, the status-file dump, the helper run and the clean-up.
#include "RepairTestSupport.h"

#include "chartprogram/startup/ProgramEntry.h"
#include "repair/RepairTool.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace orveld::repair {
namespace {

using namespace testsupport;

class FakeView : public RepairView {
public:
    void ShowPage(RepairPage p) override { page = p; }
    void SetFinalText(const std::string& text) override { finalText = text; }
    void SetLabelProgress(const std::string& text) override { labels.push_back(text); }
    void SetProgressMax(int maximum) override { progressMax = maximum; }
    void SetProgressPosition(int position) override { progress = position; }
    void Repaint() override { ++repaints; }
    // The tool hands over the full list of lines, not just the new one, so the copy replaces memo;
    // comparing memo with tool->lines() then shows that the last change was reported too.
    void LogChanged(const std::vector<std::string>& lines) override { memo = lines; }
    // Hands out the queued folders front first. With the queue empty it answers like a cancelled
    // dialog, so a handler that asks again after a refusal cannot loop forever. The call is
    // counted either way.
    std::optional<fs::path> BrowseForFolder() override {
        ++browsed;
        if (folders.empty()) return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }

    // Starts on Welcome, so a test that still finds Welcome at its end knows that the handler left
    // no other page showing.
    RepairPage page = RepairPage::Welcome;
    std::string finalText;
    std::vector<std::string> labels;
    int progressMax = 100, progress = 0, repaints = 0, browsed = 0;
    std::vector<std::string> memo;
    std::deque<std::optional<fs::path>> folders;
};

// Engine progress messages are the engine's own; the tests judge the lines around them.
bool engineMessage(const std::string& line) {
    // Cuts at the first ": ", which has to be the end of the stamp. Lines without that pair, such
    // as "-----" or "Database contains:", are never taken for engine messages.
    const auto at = line.find(": ");
    if (at == std::string::npos) return false;
    const std::string text = line.substr(at + 2);
    // The blank after each word matters: "Rebuilding aisinfo.idx" is the engine's, while the
    // tool's own "Rebuild of 'id.dat' succeeded." matches neither prefix and stays in the
    // comparison.
    return text.rfind("Rebuilding ", 0) == 0 || text.rfind("Rebuilt ", 0) == 0;
}

// Keeps the order of the remaining lines, so tests can check which tool line directly follows
// another however many reports the engine sent in between.
std::vector<std::string> withoutEngineMessages(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!engineMessage(l)) out.push_back(l);
    return out;
}

// Joins a temporary program folder, a FakeView and a RepairTool whose process runner is replaced.
// The tests fill answers with the replies to coming message boxes and find the boxes that were
// shown in boxes.
class RepairToolTest : public RepairFixture {
protected:
    void SetUp() override {
        RepairFixture::SetUp();
        helperFolder = folder() / "programs";
        fs::create_directories(helperFolder);
        tool = std::make_unique<RepairTool>(folder(), helperFolder, &view);
        // Takes the place of starting a real helper. It can fail in two separate ways: a non-empty
        // helperError makes the call itself fail, while a non-zero helperExitCode is a helper that
        // ran and reported failure.
        tool->runProcess = [this](const std::string& commandLine, int& exitCode, std::string& error) {
            commands.push_back(commandLine);
            // Has to be sampled during the call: once the run is over the engine is stopped
            // anyway, and a later look would say nothing about the time the helper worked.
            engineRunningForHelper = isam::IsamInitialised();
            if (helperLines) {
                // Behaves like the helper process, which shares only the log file with the tool.
                // The line is added on disk alone, so it reaches tool->lines() only if the tool
                // loads the log again after the helper has ended.
                std::vector<std::string> lines = LoadLogLines(folder());
                lines.push_back(helper("Washing data..."));
                SaveLogLines(folder(), lines);
            }
            exitCode = helperExitCode;
            error = helperError;
            return helperError.empty();
        };
    }
    void TearDown() override {
        // The tool goes before the base fixture is torn down, the reverse of SetUp. While it lives
        // it receives the calls of the free function RebuildProgressCallback, so it must not
        // outlast its test.
        tool.reset();
        RepairFixture::TearDown();
    }
    // Only the presence of the file counts, since runProcess is replaced and the script is never
    // executed.
    void installHelper() { writeFile(helperFolder / "SkyldeHelper", "#!/bin/sh\n"); }
    // Writes a small AIS set through the engine itself. The ASSERT macros leave only this helper,
    // not the calling test, so after a failed build the test body carries on and reports follow-up
    // failures.
    void buildAis(int records) {
        fs::create_directories(folder() / "Replay");
        ASSERT_EQ(isam::InitISAM(18, 40, 8), 0);
        ASSERT_EQ(isam::IsamCreateSet(AisSetAt(folder() / "Replay" / "aisinfo")), 0);
        for (int i = 1; i <= records; ++i) {
            std::array<std::uint8_t, kAisRecordSize> r{};
            // The running number makes each record different: record 3 holds the integer 3 in
            // bytes 2 to 5. All bytes but these and the four letters at 18 stay zero.
            std::memcpy(r.data() + 2, &i, 4);
            std::memcpy(r.data() + 18, "SHIP", 4);
            ASSERT_EQ(isam::IsamAddRecord(kAisFile, r), 0);
        }
        // The engine has to be stopped here, because RunRepair starts it itself and aborts when it
        // is already running.
        isam::CloseISAM();
    }
    // The contents reappear as numbers in the log: the track's three points give 'point.dat' 3
    // records, the track and the symbol give 'id.dat' 2, and the check counts 1 valid track and 1
    // valid symbol.
    void buildSound() {
        DatabaseBuilder db(folder(), true);
        db.polyline(kObjectTrack, 1001, 3);
        db.object(kObjectSymbol, 20001);
        db.text(1001, 0, "track");
    }
    // Track 1001 is made like the sound one. Track 1002 is put together from separate object and
    // point calls, and it is this one that makes the consistency check report problems and the
    // tool call the helper.
    void buildWithProblems() {
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 3);
        db.object(kObjectTrack, 1002, 1, kBaseLatitude + 1);
        db.points(1002, {1});
    }

    // Declared before tool, which keeps a pointer to it: members are destroyed in reverse order,
    // so the view outlives the tool even if TearDown did not run.
    FakeView view;
    fs::path helperFolder;
    std::unique_ptr<RepairTool> tool;
    std::vector<std::string> commands;
    // The defaults describe a helper that starts, writes its line and succeeds; a test changes
    // only what should go wrong.
    int helperExitCode = 0;
    std::string helperError;
    bool helperLines = true;
    // Starts as true so that the check for false can pass only if the runner was really called
    // with the engine stopped.
    bool engineRunningForHelper = true;
};

TEST_F(RepairToolTest, WithoutUserDataTwoLinesAndTheFinalPage) {
    tool->ButtonStartClick();
    const std::vector<std::string> expected{stamped("Searching for user data in '" + folder().string() + "/'"),
                                            stamped("Orveld / Mirrow user data not found.")};
    // The same two lines are expected in the tool, in the view and on disk, so the log file is
    // complete even when the run ends before any repair.
    EXPECT_EQ(tool->lines(), expected);
    EXPECT_EQ(view.memo, expected);
    EXPECT_EQ(logFile(), expected);
    EXPECT_EQ(view.page, RepairPage::Error);
    EXPECT_EQ(view.finalText,
              "Cound not find any user data. Please check that you are running this utility from the correct directory");
}

TEST_F(RepairToolTest, AnyOneDataFileCountsAsUserData) {
    // Each pass uses a fresh folder holding a single file, which proves that each of the five is
    // enough alone. The content "x" is no valid data file: presence decides, not content.
    for (const char* file : {"Data_A/point.dat", "Data_A/id.dat", "Data_A/info.dat", "Data_A/seadpt.dat",
                             "Replay/aisinfo.dat"}) {
        testing::TempProgramFolder other;
        other.writeFile(file, "x");
        EXPECT_TRUE(UserDataPresent(other.path())) << file;
        EXPECT_EQ(AisFilePresent(other.path()), std::string(file) == "Replay/aisinfo.dat") << file;
    }
    testing::TempProgramFolder other;
    // An index alone does not count. The repair rebuilds indexes from the .dat files, so without
    // one of those there is nothing to work on.
    other.writeFile("Data_A/point.idx", "x");
    EXPECT_FALSE(UserDataPresent(other.path()));
    testing::TempProgramFolder upper;
    upper.writeFile("DATA_A/ID.DAT", "x");   // found whatever the letter case
    EXPECT_TRUE(ObjectFilesPresent(upper.path()));
}

TEST_F(RepairToolTest, UserDataLeadsToTheBackupPage) {
    home.writeFile("Replay/aisinfo.dat", "x");
    tool->ButtonStartClick();
    EXPECT_EQ(view.page, RepairPage::Backup);
    // One line is the search line alone; the "not found" line must not follow it.
    EXPECT_EQ(tool->lines().size(), 1u);
}

TEST_F(RepairToolTest, SkippingTheBackupAsksTwice) {
    buildSound();
    tool->ButtonStartClick();
    // No to the first question ends the handler before the second is asked, so this click adds one
    // box and the next click, with Yes and Cancel, adds two: three in all.
    answers = {os::MessageResult::No};
    tool->ButtonSkipBackupClick();
    answers = {os::MessageResult::Yes, os::MessageResult::Cancel};
    tool->ButtonSkipBackupClick();
    EXPECT_EQ(view.page, RepairPage::Backup);
    // Declining either question logs nothing. The skip is written down only once both have been
    // accepted, so the log never claims a run that did not start.
    EXPECT_EQ(tool->lines().size(), 1u);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to continue without\nbacking up your user data?");
    EXPECT_EQ(boxes[0].caption, "Skip backup");
    EXPECT_EQ(boxes[0].buttons, os::MessageButtons::YesNo);
    EXPECT_EQ(boxes[2].text, "The user data will now be inspected and repaired.");
    EXPECT_EQ(boxes[2].caption, "Ready to begin");
    EXPECT_EQ(boxes[2].buttons, os::MessageButtons::OkCancel);

    answers = {os::MessageResult::Yes, os::MessageResult::Ok};
    tool->ButtonSkipBackupClick();
    EXPECT_EQ(tool->lines()[1], stamped("Backup of user data skipped."));
    EXPECT_EQ(tool->lines()[2], stamped("Removing .idx files"));
    // The Error page doubles as the final page: a successful run ends there as well, and only the
    // text tells the outcome.
    EXPECT_EQ(view.page, RepairPage::Error);
    EXPECT_EQ(view.finalText, "Repair process complete.");
}

TEST_F(RepairToolTest, BackupAsksBeforeOverwritingAndNoChoosesAgain) {
    buildSound();
    // SQLite keeps recent changes in a -wal file beside the database, so a backup without it could
    // lack data. The test therefore expects it to be copied along with point.dat.
    home.writeFile("Data_A/point.dat-wal", "log of the point set");
    testing::TempProgramFolder full, empty;
    full.writeFile("Data_A/id.dat", "an older backup");
    // The first folder holds an id.dat and triggers the overwrite question; No leads back to the
    // dialog. The second is empty and is used without asking, so the other answer, Cancel, goes to
    // "Ready to begin".
    view.folders = {full.path(), empty.path()};
    answers = {os::MessageResult::No, os::MessageResult::Cancel};
    tool->ButtonDoBackupClick();
    EXPECT_EQ(view.browsed, 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The selected folder already contains user data. Overwrite?");
    EXPECT_EQ(boxes[0].caption, "Overwrite existing user data?");
    EXPECT_EQ(boxes[0].buttons, os::MessageButtons::YesNo);
    EXPECT_EQ(boxes[1].caption, "Ready to begin");
    EXPECT_EQ(tool->lines(),
              (std::vector<std::string>{stamped("User data backup to '" + empty.path().string() + "/' succeeded.")}));
    EXPECT_EQ(view.page, RepairPage::Welcome);   // Cancel: no run
    for (const char* file : {"Data_A/point.dat", "Data_A/point.dat-wal", "Data_A/id.dat", "Data_A/info.dat",
                             "Data_A/seadpt.dat", "Data_A/seadpt.idx"})
        EXPECT_EQ(empty.readFile(file), home.readFile(file)) << file;
    // Without an AIS file in the source no Replay folder is created in the backup.
    EXPECT_FALSE(empty.exists("Replay"));
    // The refused folder must be untouched, which means that the question comes before anything is
    // written.
    EXPECT_EQ(full.readFile("Data_A/id.dat"), "an older backup");

    // Cancelling the folder dialog ends the handler.
    boxes.clear();
    // Both queued folders are used up, so the view now returns nothing. No error box may appear,
    // since giving up the choice is not a failed backup.
    tool->ButtonDoBackupClick();
    EXPECT_TRUE(boxes.empty());
}

// SQLite reads a -wal file as part of the database it lies beside. An older log next to a newly
// copied point.dat would join two states, so leftovers that have no counterpart in the source must
// be removed, not just left unwritten.
TEST_F(RepairToolTest, BackupNeverMixesAnOldSetWithANewOne) {
    buildSound();
    testing::TempProgramFolder backup;
    backup.writeFile("Data_A/point.dat", "old backup");
    backup.writeFile("Data_A/point.dat-wal", "old backup's log");
    backup.writeFile("Data_A/point.idx-wal", "old backup's index log");
    std::string error;
    ASSERT_TRUE(CopyUserDataToBackup(folder(), backup.path(), error)) << error;
    EXPECT_EQ(backup.readFile("Data_A/point.dat"), home.readFile("Data_A/point.dat"));
    EXPECT_FALSE(backup.exists("Data_A/point.dat-wal"));
    EXPECT_FALSE(backup.exists("Data_A/point.idx-wal"));
    // extension() returns only the last part of a name, so a file called point.dat.copy is caught
    // here as well.
    for (const auto& entry : fs::recursive_directory_iterator(backup.path()))
        EXPECT_NE(entry.path().extension(), ".copy") << entry.path();   // no work copies left

    // With source and target the same, clearing old files from the target would hit the originals,
    // so the call has to refuse and say why.
    EXPECT_FALSE(CopyUserDataToBackup(folder(), folder(), error));
    EXPECT_EQ(error, "The backup folder is the program folder.");
}

TEST_F(RepairToolTest, FailedBackupIsLoggedAndTheBackupPageStays) {
    buildSound();
    testing::TempProgramFolder blocked;
    // A plain file named Data_A makes creating the folder fail whatever the user's rights are,
    // which a write-protected folder would not do for an administrator.
    blocked.writeFile("Data_A", "a file where the folder goes");
    tool->ButtonStartClick();
    view.folders = {blocked.path()};
    tool->ButtonDoBackupClick();
    // The error is a sentence with its own full stop, placed inside the brackets, so the line ends
    // in ".)." by design of the expected text.
    EXPECT_EQ(tool->lines().back(), stamped("Backup of user data to '" + blocked.path().string() +
                                            "/' failed (Failed to create '" + (blocked.path() / "Data_A").string() +
                                            "' subdirectory.)."));
    // Just one box: a plain file called Data_A does not count as user data, so no overwrite
    // question comes before the failure message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Backup of user data to the specified directory failed.\nPlease select a different directory.");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].buttons, os::MessageButtons::Ok);
    // Staying on this page lets the user pick another folder at once; the repair must not begin
    // after a failed backup.
    EXPECT_EQ(view.page, RepairPage::Backup);
}

TEST_F(RepairToolTest, OnlyTheAisFileIsBackedUpAndRebuilt) {
    buildAis(3);
    testing::TempProgramFolder backup;
    std::string error;
    ASSERT_TRUE(CopyUserDataToBackup(folder(), backup.path(), error)) << error;
    EXPECT_TRUE(backup.exists("Replay/aisinfo.dat"));
    EXPECT_TRUE(backup.exists("Replay/aisinfo.idx"));
    // Only folders with something to copy are created, so a missing Data_A is no error for the
    // backup.
    EXPECT_FALSE(backup.exists("Data_A"));

    tool->RunRepair();
    // With no id.dat the consistency check cannot open its file and logs error 12. That does not
    // turn the run into a failure: the AIS file was rebuilt and the closing line still says
    // complete.
    const std::vector<std::string> expected{
        stamped("Removing .idx files"),
        stamped("Initializing database engine."),
        stamped("Collecting data file information."),
        stamped("'aisinfo.dat' contains 3 records"),
        stamped("Starting processing of 'aisinfo.dat'."),
        stamped("Rebuilding aisinfo.idx"),   // the engine's reports: start and end of a small file
        stamped("Rebuilt aisinfo.idx"),
        stamped("Rebuild of 'aisinfo.dat' succeeded."),
        stamped("Completed database integrity fixes, checking for data consistency."),
        stamped("Error during database integrity check (Open ID datafile error 12)."),
        stamped("Repair process complete."),
        stamped("Shutting down the database engine."),
    };
    EXPECT_EQ(tool->lines(), expected);
    EXPECT_EQ(logFile(), tool->lines());
    EXPECT_TRUE(home.exists("Replay/aisinfo.idx"));
    EXPECT_FALSE(home.exists("Data_A"));
    // The maximum is 4 and the position ends at 3, so the bar stops one short of full here.
    EXPECT_EQ(view.progressMax, 1 + 3);
    EXPECT_EQ(view.progress, 3);   // two reports and the file's own step
    EXPECT_EQ(view.labels.front(), "Removing .idx files");
    // The label joins the file's name without extension, the engine's message and ". Please
    // wait."; the prefix "Rebuil" fits both "Rebuilding" and "Rebuilt".
    EXPECT_NE(std::find_if(view.labels.begin(), view.labels.end(),
                           [](const std::string& l) { return l.rfind("aisinfo: Rebuil", 0) == 0 && l.find(". Please wait.") != std::string::npos; }),
              view.labels.end());
    // A check that could not run is not the same as one that found problems, so the helper is not
    // called.
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(isam::IsamInitialised());
}

TEST_F(RepairToolTest, SoundDatabaseRunsWithoutTheHelperAndCleansUp) {
    buildSound();
    // An empty status file gets a single line in the log instead of a dump between hyphens, and is
    // deleted all the same.
    home.writeFile("CTSTATUS.FCS", "");
    // Two different names with the same extension show that clean-up goes by ".$$$", and keep.txt
    // shows that it spares other files in the folder.
    home.writeFile("ctree.$$$", "x");
    home.writeFile("B.$$$", "x");
    home.writeFile("keep.txt", "x");
    tool->RunRepair();
    // 'info.dat' and 'seadpt.dat' get a compressing step after the rebuild, the other two do not.
    // No helper is installed in this test, and a sound database must not produce a line about it.
    const std::vector<std::string> expected{
        stamped("Removing .idx files"),
        stamped("Initializing database engine."),
        stamped("Collecting data file information."),
        stamped("'point.dat' contains 3 records"),
        stamped("'id.dat' contains 2 records"),
        stamped("'info.dat' inspected"),
        stamped("'seadpt.dat' inspected"),
        stamped("Starting processing of 'point.dat'."),
        stamped("Rebuild of 'point.dat' succeeded."),
        stamped("Starting processing of 'id.dat'."),
        stamped("Rebuild of 'id.dat' succeeded."),
        stamped("Starting processing of 'info.dat'."),
        stamped("Rebuild of 'info.dat' succeeded, compressing."),
        stamped("Successfully compressed 'info.dat'."),
        stamped("Starting processing of 'seadpt.dat'."),
        stamped("Rebuild of 'seadpt.dat' succeeded, compressing."),
        stamped("Successfully compressed 'seadpt.dat'."),
        stamped("(CTSTATUS.FCS is empty)"),
        stamped("Completed database integrity fixes, checking for data consistency."),
        stamped("Checking parent/children - wait !"),
        stamped("Checking for orphans - wait !"),
        "-----",
        "Database contains:",
        "1 valid tracks",
        "0 valid routes",
        "0 valid lines",
        "1 valid symbols",
        "0 valid circles",
        "0 valid rectangles",
        "",
        "-----",
        stamped("Consistency check found no problems."),
        stamped("Repair process complete."),
        stamped("Shutting down the database engine."),
    };
    EXPECT_EQ(withoutEngineMessages(tool->lines()), expected);
    EXPECT_EQ(view.memo, tool->lines());
    // The maximum is 21 here. The wizard test in RepairWindowsTest.cpp, whose builder is not
    // passed true, expects 15.
    EXPECT_EQ(view.progressMax, 1 + 3 + 5 + 6 + 6);
    EXPECT_GT(view.repaints, 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(home.exists("CTSTATUS.FCS"));
    EXPECT_FALSE(home.exists("ctree.$$$"));
    EXPECT_FALSE(home.exists("B.$$$"));
    EXPECT_TRUE(home.exists("keep.txt"));
    // The run begins by removing the indexes, so finding all four afterwards shows that they were
    // built again.
    for (const char* idx : {"Data_A/point.idx", "Data_A/id.idx", "Data_A/info.idx", "Data_A/seadpt.idx"})
        EXPECT_TRUE(home.exists(idx)) << idx;
}

TEST_F(RepairToolTest, DuplicatesPurgedAreNotedBeforeTheSuccessLine) {
    buildSound();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder() / "Data_A" / "point.dat").c_str(), &db), SQLITE_OK);
    // Copies the data of the first record into a new row, so point.dat holds four rows, two of
    // them alike. Only data is named, which leaves the new row's pos to the table.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO records(data) SELECT data FROM records ORDER BY pos LIMIT 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the run so that this connection cannot hold the file while the tool rebuilds
    // it.
    sqlite3_close(db);
    tool->RunRepair();
    const std::vector<std::string> lines = withoutEngineMessages(tool->lines());
    const auto at = std::find(lines.begin(), lines.end(), stamped("Starting processing of 'point.dat'."));
    // Stops the test here if the line is missing, because the next two checks step on from this
    // iterator.
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), stamped("Duplicate records successfully purged."));
    EXPECT_EQ(*(at + 2), stamped("Rebuild of 'point.dat' succeeded."));
}

TEST_F(RepairToolTest, StatusFileIsCopiedIntoTheLogAndDeleted) {
    home.writeFile("CTSTATUS.FCS", "first line\r\nsecond line\r\n");
    tool->DumpEngineStatusFile();
    // The dump is framed by 75 hyphens and its lines carry no stamp. The CR LF pairs are stripped
    // and the last one adds no blank line: empty line, heading, hyphens, two lines and hyphens
    // make 6.
    const std::string hyphens(75, '-');
    EXPECT_EQ(tool->lines(), (std::vector<std::string>{"", "Contents of CTSTATUS.FCS:", hyphens, "first line",
                                                      "second line", hyphens}));
    EXPECT_FALSE(home.exists("CTSTATUS.FCS"));
    tool->DumpEngineStatusFile();   // none: nothing
    EXPECT_EQ(tool->lines().size(), 6u);
}

TEST_F(RepairToolTest, ProblemsRunTheHelperWithTheEngineStoppedAndReloadTheLog) {
    buildWithProblems();
    installHelper();
    tool->RunRepair();
    ASSERT_EQ(commands.size(), 1u);
    // The path is quoted because the folder may contain blanks. "DoRebuild" must be passed, since
    // the helper does nothing when started without it.
    EXPECT_EQ(commands[0], "\"" + (helperFolder / "SkyldeHelper").string() + "\" DoRebuild");
    // Helper and tool work on the same files from two processes, so the tool's engine must be
    // stopped before the helper starts.
    EXPECT_FALSE(engineRunningForHelper);
    const std::vector<std::string> lines = tool->lines();
    const auto washing = std::find(lines.begin(), lines.end(), helper("Washing data..."));
    ASSERT_NE(washing, lines.end());
    // The neighbours on both sides are checked: the helper's line has to lie between the tool's
    // announcement and its verdict, which fails if the tool carries on with its old list.
    EXPECT_EQ(*(washing - 1), stamped("Consistency check uncovered problems, running data wash helper..."));
    EXPECT_EQ(*(washing + 1), stamped("Data wash helper succeeded."));
    EXPECT_EQ(*(washing + 2), stamped("Repair process complete."));
    EXPECT_EQ(washing + 3, lines.end());   // the engine was stopped before the helper
    EXPECT_EQ(view.memo, lines);
    EXPECT_EQ(view.labels.back(), "Washing data. This will take time, please wait!");
    EXPECT_EQ(logFile(), lines);
}

TEST_F(RepairToolTest, HelperResultsAreJudged) {
    struct Case {
        int exitCode;
        std::string runError;
        bool installed;
        std::string line;
        std::string last;   // a wash that did not happen leaves the problems: the run failed
    };
    // In the third case the exit code is 0 but the call itself failed: the error decides, and a 0
    // that was never really obtained must not pass for success.
    const Case cases[] = {
        {0, "", true, "Data wash helper succeeded.", "Repair process complete."},
        {1, "", true, "Data wash helper failed (exit code 1).", "Repair process failed (the data wash helper failed)."},
        {0, "Executed command but couldn't get exit code.", true, "Executed command but couldn't get exit code.",
         "Repair process failed (the data wash helper failed)."},
        {0, "", false, "'" + (helperFolder / "SkyldeHelper").string() + "' is missing, cannot fix the uncovered data problems.",
         "Repair process failed (the data wash helper is missing)."},
    };
    // Built once for all cases: no helper really repairs anything here, so each pass meets the
    // same problems again.
    buildWithProblems();
    for (const Case& c : cases) {
        // On the first pass there is no such file; remove then returns false without throwing.
        fs::remove(helperFolder / "SkyldeHelper");
        if (c.installed) installHelper();
        helperExitCode = c.exitCode;
        helperError = c.runError;
        helperLines = false;
        // A fresh tool per case keeps the failure state of one run out of the next. The runner set
        // in SetUp went with the old tool, so it has to be set again.
        tool = std::make_unique<RepairTool>(folder(), helperFolder, &view);
        const auto runner = [this](const std::string& commandLine, int& exitCode, std::string& error) {
            commands.push_back(commandLine);
            exitCode = helperExitCode;
            error = helperError;
            return helperError.empty();
        };
        tool->runProcess = runner;
        tool->RunRepair();
        const std::vector<std::string>& lines = tool->lines();
        ASSERT_GE(lines.size(), 2u);
        // Counted from the end: the engine was stopped before the helper, so no shutdown line
        // follows, and the verdict on the helper is always last but one.
        EXPECT_EQ(lines[lines.size() - 2], stamped(c.line)) << c.line;
        EXPECT_EQ(lines.back(), stamped(c.last));
        EXPECT_EQ(tool->RepairFailed(), c.last != "Repair process complete.");
        // The first 20 characters, "Repair process compl" or "Repair process faile", are enough to
        // tell the outcomes apart and leave the rest of the page text free to differ from the log.
        EXPECT_EQ(view.finalText.rfind(c.last.substr(0, 20), 0), 0u) << view.finalText;
    }
}

// An index file that cannot be set aside stops the run before anything is changed, and the log and the
// final page name the system's reason (found 2026-12: on a read-only Data_A the run only said that it
// failed).
TEST_F(RepairToolTest, IndexFilesThatStayAbortTheRunWithTheReason) {
    const struct {
        const char* what;
        // The folder is not empty, so it can be neither deleted like a file nor replaced by a
        // rename.
        const char* inTheWay;   // a folder with a file inside, made at this path below Data_A
        std::string reason;
    } cases[] = {
        {"a folder in place of the index", "point.idx", "it is not a file"},
        {"a folder where the index would wait", "point.idx.$$$", std::make_error_code(std::errc::is_a_directory).message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buildSound();
        // An unrelated work file, there to show that clean-up also happens when the run is
        // aborted.
        home.writeFile("x.$$$", "x");
        // In the first case this deletes the real index so that a folder can take its name; in the
        // second there is nothing to delete and point.idx stays a file.
        fs::remove(folder() / "Data_A" / c.inTheWay);
        fs::create_directories(folder() / "Data_A" / c.inTheWay / "inside");
        tool = std::make_unique<RepairTool>(folder(), helperFolder, &view);
        tool->RunRepair();
        // The message names point.idx in both cases, even when the obstacle is at point.idx.$$$,
        // since the index is what could not be moved away.
        const std::string error = "Failed to delete point.idx: " + c.reason;
        // The run ends before the engine is started, so neither a start nor a shutdown line may
        // appear.
        EXPECT_EQ(tool->lines(), (std::vector<std::string>{stamped("Removing .idx files"),
                                                          stamped("Failed to delete .idx files (" + error + ")."),
                                                          stamped("User data repair aborted.")}));
        EXPECT_EQ(view.finalText, "Failed to remove the old .idx files, the repair process has been aborted.\n" + error + ".");
        EXPECT_EQ(view.page, RepairPage::Error);
        EXPECT_FALSE(home.exists("x.$$$"));
        // In the first case this is the folder, in the second the untouched index file.
        EXPECT_TRUE(home.exists("Data_A/point.idx")) << "left where it was";
        // Clears the obstacle so that buildSound starts from nothing on the next pass.
        fs::remove_all(folder() / "Data_A");
    }
}

TEST_F(RepairToolTest, EngineThatWillNotStartAbortsTheRun) {
    buildSound();
    // Starting the engine beforehand makes the tool's own InitISAM fail with 60, a simple way to
    // get a start failure.
    ASSERT_EQ(isam::InitISAM(18, 20, 8), 0);
    tool->RunRepair();
    EXPECT_EQ(tool->lines(), (std::vector<std::string>{stamped("Removing .idx files"), stamped("Initializing database engine."),
                                                      stamped("Failed to initialze database engine (InitISAM ERROR 60)."),
                                                      stamped("User data repair aborted.")}));
    EXPECT_EQ(view.finalText, "Failed to initialize the database engine, the repair process has been aborted.");
    EXPECT_TRUE(isam::IsamInitialised());   // not the tool's to stop
}

TEST_F(RepairToolTest, RefusesWhileTheChartProgramRuns) {
    buildSound();
    // Registers a window under the chart program's class and title, which is how the tool notices
    // it. The registration lasts as long as this variable, so it covers both clicks below.
    os::WindowRegistration quarn3(kApplicationWindowClass, kApplicationTitle);
    ASSERT_TRUE(quarn3.registered());
    tool->ButtonStartClick();
    EXPECT_EQ(view.page, RepairPage::Welcome);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Orveld is running. Please close Orveld before you inspect and repair its user data.");
    EXPECT_EQ(tool->lines(), (std::vector<std::string>{stamped(boxes[0].text)}));
    tool->ButtonDoBackupClick();
    // The refusal comes before the folder dialog, so the user is not asked for a target that
    // cannot be used.
    EXPECT_EQ(view.browsed, 0);
}

TEST_F(RepairToolTest, ProgressCallbackAdvancesLabelsAndLogsOnlyMessages) {
    // The free function passes the call on to the living tool. An 'm' event is a message: it is
    // logged, sets the label and moves the position by one.
    RebuildProgressCallback(0, 'm', "nobody listens");   // the tool listens
    EXPECT_EQ(tool->lines().size(), 1u);
    tool->RebuildProgressCallback(50, 'x', "other event");
    EXPECT_EQ(tool->lines().size(), 1u);
    // Both calls repaint, yet the position is 1 and the label is still the first one: the 'x'
    // event only refreshes the window.
    EXPECT_EQ(view.repaints, 2);
    EXPECT_EQ(tool->progressPosition(), 1);
    // Nothing stands before the colon because no file is being processed; during a run the file's
    // name would be there, as in "aisinfo: ".
    EXPECT_EQ(view.labels.back(), ": nobody listens. Please wait.");
    // The callback must forget the tool when it is destroyed, or the next call would reach a
    // deleted object. The second reset in TearDown then has nothing left to do.
    tool.reset();
    RebuildProgressCallback(0, 'm', "no window");   // nothing happens without a tool
}

}  // namespace
}  // namespace orveld::repair
