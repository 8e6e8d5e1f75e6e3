// Monitor calibration: the status panel from the Color folder's files, the test programs' command lines,
// a manual calibration package, and the chart engine's database tool.
#include "setup/CalibrationStatus.h"

#include "SetupTestSupport.h"
#include "setup/OutsidePrograms.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;
using testsupport::MessageRecorder;

// Each row states the files and the port flag, then the whole result expected from them. The
// status is settled by comparing the calibration name with the monitor type, yet the two need not
// be equal: "JH19T14MMD-A1" and "JH19T14MMD-auto" part after ten characters and still count as
// verified, while "abcdefghiX" against "ABCDEFGHIJ-cal" differs at the tenth and is wrong.
TEST(CalibrationStatus, PanelFromTheColourFiles) {
    struct Case {
        const char* name;
        // A second line is written after this text, so the expected shownType also proves that
        // just the first line of the file is taken as the type.
        const char* type;          // HattelandDisplayType.txt, nullptr: missing
        // A missing file and an empty "Type=" are different cases: the first gives an empty name
        // and "Wrong manual calibration file loaded!", the second gives "Unknown" and "Calibration
        // not performed!".
        const char* manual;        // Monitor.cfg [Monitor] Type line, nullptr: file missing
        // Written to disk as it stands, so it carries its own section header, unlike the manual
        // line. Its name replaces the manual one when both files exist; without Monitor.cfg it is
        // passed over and the shown name stays empty.
        const char* automatic;     // Auto_Monitor.cfg, nullptr: missing
        // When false, the missing serial line outranks the files: the first row has a matching
        // name and type and is still red.
        bool port;
        PanelColour panel;
        bool yellowText;
        const char* text;
        const char* shownName;
        const char* shownType;
    } const cases[] = {
        {"no monitor line", "JH19T14MMD", "Type=JH19T14MMD-x", nullptr, false, PanelColour::Red, true, "No serial line to monitor!",
         "JH19T14MMD-x", "JH19T14MMD"},
        {"no monitor file: the empty name holds no type", "JH19T14MMD", nullptr, nullptr, true, PanelColour::Red, true,
         "Wrong manual calibration file loaded!", "", "JH19T14MMD"},
        {"calibration name empty", "JH19T14MMD", "Type=", nullptr, true, PanelColour::Red, true, "Calibration not performed!", "Unknown",
         "JH19T14MMD"},
        {"type unknown", nullptr, "Type=ABCDEFGHIJ-cal", nullptr, true, PanelColour::Yellow, false,
         "Manual calibration loaded but not verified", "ABCDEFGHIJ-cal", "Unknown"},
        {"placeholder type", "JHxxT1xXXD", "Type=ABCDEFGHIJ-cal", nullptr, true, PanelColour::Yellow, false,
         "Manual calibration loaded but not verified", "ABCDEFGHIJ-cal", "Unknown"},
        {"placeholder type in another case", "jhxxt1xxxd rev2", "Type=X", nullptr, true, PanelColour::Yellow, false,
         "Manual calibration loaded but not verified", "X", "Unknown"},
        {"verified manual, case ignored", "abcdefghij", "Type=ABCDEFGHIJ-cal", nullptr, true, PanelColour::Green, false,
         "Manual calibration loaded and verified", "ABCDEFGHIJ-cal", "abcdefghij"},
        {"wrong manual", "abcdefghiX", "Type=ABCDEFGHIJ-cal", nullptr, true, PanelColour::Red, true, "Wrong manual calibration file loaded!",
         "ABCDEFGHIJ-cal", "abcdefghiX"},
        {"verified automatic", "JH19T14MMD-A1", "Type=old", "[Monitor]\r\nType=JH19T14MMD-auto\r\n", true, PanelColour::Green, false,
         "Automatic calibration loaded and verified", "JH19T14MMD-auto", "JH19T14MMD-A1"},
        {"wrong automatic", "JH23T14MMD", "Type=old", "[Monitor]\r\nType=JH19T14MMD-auto\r\n", true, PanelColour::Red, true,
         "Monitor contains wrong automatic calibration!", "JH19T14MMD-auto", "JH23T14MMD"},
        {"automatic without manual: name empty", "JH23T14MMD", nullptr, "[Monitor]\r\nType=JH23T14MMD-auto\r\n", true, PanelColour::Red,
         true, "Wrong manual calibration file loaded!", "", "JH23T14MMD"},
        {"automatic without manual, type unknown", nullptr, nullptr, "[Monitor]\r\nType=JH23T14MMD-auto\r\n", true, PanelColour::Yellow,
         false, "Manual calibration loaded but not verified", "", "Unknown"},
    };
    // A new program folder for each row keeps the files of one case out of the next, which matters
    // because an absent file is itself an input.
    for (const auto& c : cases) {
        orveld::testing::TempProgramFolder home;
        fs::create_directories(home.path() / "Color");
        if (c.type) home.writeFile("Color/HattelandDisplayType.txt", std::string(c.type) + "\r\nsecond line\r\n");
        // The [Sound] section after [Monitor] makes the reader pick its key from the right section
        // of a longer file.
        if (c.manual) home.writeFile("Color/Monitor.cfg", std::string("[Monitor]\r\n") + c.manual + "\r\n[Sound]\r\nMin=1\r\n");
        if (c.automatic) home.writeFile("Color/Auto_Monitor.cfg", c.automatic);
        const auto v = ShowCalibrationStatus(home.path() / "Color", c.port);
        // The checks below dereference v, so an empty result must end the test here. The row name
        // is streamed into each check because the line number alone would not tell which row
        // failed.
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(v->text, c.text) << c.name;
        EXPECT_EQ(v->panel, c.panel) << c.name;
        EXPECT_EQ(v->yellowText, c.yellowText) << c.name;
        EXPECT_EQ(v->name, c.shownName) << c.name;
        EXPECT_EQ(v->type, c.shownType) << c.name;
    }
}

// The flag picks the program, the number is passed on as text, and the code sets the second
// argument: 4 gives 19200, while 0 to 3 give 9600.
TEST(CalibrationStatus, TestProgramCommandLines) {
    EXPECT_EQ(MonitorTestCommand(false, 3, 4).program, "SComOrveld.exe");
    EXPECT_EQ(MonitorTestCommand(false, 3, 4).arguments, (std::vector<std::string>{"3", "19200"}));
    EXPECT_EQ(MonitorTestCommand(true, 11, 2).program, "CSComOrveld.exe");
    // The code is cast to int for the message because a std::uint8_t would be printed as a
    // character.
    for (std::uint8_t code : {0, 1, 2, 3})
        EXPECT_EQ(MonitorTestCommand(true, 11, code).arguments, (std::vector<std::string>{"11", "9600"})) << int(code);
}

// The return value carries three kinds of answer: -9997 for an empty program name, 0 for a program
// that cannot be found, and otherwise the exit code of the program, 7 for the script below.
TEST(CalibrationStatus, RunAndWaitStartsProgramsWithoutAShell) {
    orveld::testing::TempProgramFolder home;
    EXPECT_EQ(RunAndWait("", {}), -9997);
    EXPECT_EQ(RunAndWait("no-such-program-here", {"1"}), 0);
    // A program of the program folder, found also without ".exe"; arguments reach it unchanged.
    home.writeFile("SComOrveld", "#!/bin/sh\necho \"$1|$2\" > \"$(dirname \"$0\")/args.txt\"\nexit 7\n");
    // The script is started directly as a program, so it needs the execute permission.
    fs::permissions(home.path() / "SComOrveld", fs::perms::owner_all);
    // A shell would split the first argument at the semicolon and run "touch" as a second command.
    // Passed directly, the text arrives whole as $1, which the script writes to args.txt beside
    // itself.
    EXPECT_EQ(RunAndWait("SComOrveld.exe", {"3; touch injected", "9600"}), 7);
    EXPECT_EQ(home.readFile("args.txt"), "3; touch injected|9600\n");
    EXPECT_FALSE(home.exists("injected"));
}

// Writes the entries in the given order and under the given names, "../" included, so that a test
// can build packages an ordinary zip tool would not. It returns void because the ASSERT macros
// need that; a failed one leaves this helper but does not stop the calling test.
void makeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        // minizip takes the length as an unsigned int, hence the cast; the entries here are a few
        // bytes long.
        ASSERT_EQ(zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the central directory, without which a reader could not find the entries.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// One package mixes entries that must be installed with entries that must be left out, and is
// offered twice: first refused, then accepted. The old palette shows whether anything was written.
TEST(CalibrationStatus, ManualCalibrationPackage) {
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    ASSERT_TRUE(EnsureColorFolder(home.path()));
    home.writeFile("Color/HattelandDisplayType.txt", "JH19T14MMD");
    home.writeFile("Color/s52-day.pal", "old");
    // The palette and Monitor.cfg are to be taken over. The type file, the path leading out of the
    // folder and the .res file are not.
    makeZip(home.path() / "cal.czp", {{"s52-day.pal", "new day"},
                                      {"Monitor.cfg", "[Monitor]\r\nType=JH19T14MMD-manual\r\n"},
                                      {"HattelandDisplayType.txt", "forged"},
                                      {"../escape.pal", "x"},
                                      {"dta4.res", "x"}});
    // The queued answer serves the next question; the second call below has none queued and goes
    // ahead.
    messages.answers.push_back(os::MessageResult::No);
    EXPECT_FALSE(ConfirmAndInstallCalibration(home.path() / "cal.czp", home.path() / "Color"));
    EXPECT_EQ(home.readFile("Color/s52-day.pal"), "old") << "No changes nothing";
    EXPECT_TRUE(ConfirmAndInstallCalibration(home.path() / "cal.czp", home.path() / "Color"));
    EXPECT_EQ(messages.boxes.back().caption, "Completed");
    EXPECT_EQ(messages.boxes.back().text, "The color calibration files have been updated.");
    EXPECT_EQ(home.readFile("Color/s52-day.pal"), "new day");
    // The type is what a calibration is checked against, so a package able to replace it could
    // vouch for itself.
    EXPECT_EQ(home.readFile("Color/HattelandDisplayType.txt"), "JH19T14MMD");
    EXPECT_TRUE(home.exists("Color/newcolor.zip"));
    // From the Color folder, "../escape.pal" would land directly in the program folder, so that is
    // where the test looks.
    EXPECT_FALSE(home.exists("escape.pal"));
    EXPECT_FALSE(home.exists("Color/dta4.res"));
    // Reads the installed files back: the name JH19T14MMD-manual now fits the type JH19T14MMD that
    // was kept.
    const auto v = ShowCalibrationStatus(home.path() / "Color", true);
    EXPECT_EQ(v->text, "Manual calibration loaded and verified");

    home.writeFile("broken.czp", "not a zip");
    EXPECT_FALSE(ConfirmAndInstallCalibration(home.path() / "broken.czp", home.path() / "Color"));
    EXPECT_EQ(messages.boxes.back().caption, "Error Encountered");
    EXPECT_EQ(messages.boxes.back().text, "Setup was unable to install the color calibration file. Send it to Pradu AS for diagnosis.");
    // Called without the question, the installing step reports failure by its return value, both
    // for a missing package and for a missing target folder.
    EXPECT_FALSE(InstallColorCalibration(home.path() / "missing.czp", home.path() / "Color"));
    EXPECT_FALSE(InstallColorCalibration(home.path() / "cal.czp", home.path() / "NoColor"));
}

// A plain file already holds the name "Color", so no folder of that name can be created. The size
// is asserted before the box is indexed, and it also proves that the failure is reported once.
TEST(CalibrationStatus, ColourFolderThatCannotBeMadeIsReported) {
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    home.writeFile("Color", "a file standing where the folder should be");
    EXPECT_FALSE(EnsureColorFolder(home.path()));
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].text, "Color Calibration directory does not exist, and setup was unable to create it.");
    EXPECT_EQ(messages.boxes[0].caption, "Error Encountered");
}

TEST(CalibrationStatus, ChartEngineTool) {
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    std::vector<std::pair<fs::path, fs::path>> opened;
    // The second hook stands in for opening a program and records the program path and the working
    // folder, so nothing is really started.
    setOutsideProgramHooksForTesting(nullptr, [&](const fs::path& p, const fs::path& w) {
        opened.emplace_back(p, w);
        return true;
    });
    ChartEngineTool tool = FindChartEngineTool("Engine");
    EXPECT_FALSE(tool.chartManager);
    EXPECT_EQ(tool.ButtonCaption(), "Start C-Map GeoDatabase Administrator");
    // The question is answered first and the failure comes after it, which is why the error is the
    // last box and the question the first.
    EXPECT_FALSE(StartChartEngineTool(tool, true)) << "the tool does not exist";
    EXPECT_EQ(messages.boxes.back().text, "Could not start C-Map GeoDatabase Administrator.");
    EXPECT_EQ(messages.boxes.front().text,
              "We recommend that you use the Orveld Setup program to install chart Databases. \n\nContinue starting C-Map GeoDatabase Administrator?");

    home.writeFile("Engine/System/ChartManager.exe", "tool");
    // The tool has to be looked up again, since the earlier result was made before
    // ChartManager.exe existed. Its presence under System switches both the flag and the caption.
    tool = FindChartEngineTool("Engine");
    EXPECT_TRUE(tool.chartManager);
    EXPECT_EQ(tool.ButtonCaption(), "Start C-Map Chart Manager");
    messages.answers.push_back(os::MessageResult::No);
    EXPECT_FALSE(StartChartEngineTool(tool, true));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(StartChartEngineTool(tool, true));
    ASSERT_EQ(opened.size(), 1U);
    // The relative "Engine" is resolved against the program folder, and the tool runs in the
    // engine folder, not in the System folder that holds it.
    EXPECT_EQ(opened[0].second, home.path() / "Engine");
    EXPECT_FALSE(StartChartEngineTool(tool, false)) << "without the set-up manager";
    EXPECT_EQ(messages.boxes.back().text, "Could not start C-Map Chart Manager.");
    EXPECT_FALSE(StartChartEngineTool(FindChartEngineTool(""), true));
    // The hook refers to the local "opened", so it must be taken out before that vector goes away.
    setOutsideProgramHooksForTesting(nullptr, nullptr);
}

}  // namespace
}  // namespace orveld::setup
