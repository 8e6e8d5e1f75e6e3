/*
 * Tests the conversion from the profile's text to the bytes of the written files, then the card
 * detection and the finished program's exit status. ProfileSpec holds a valid profile, of which a
 * test changes a field before text() joins it; the Converter fixture saves that text in a
 * temporary program folder and converts it with a detector of its own. FakeSys builds small sysfs
 * trees for the real detector. The write hook and the message box handler outlive the call that
 * sets them, so the tests take them off again when done.
 */
#include "colourconverter/DisplayProfileConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "chartprogram/presentation/ColorCalibrator.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

namespace orveld::colourconverter {
namespace {

// A display profile as the display maker's calibration writes it, field by field.
struct ProfileSpec {
    // Of these 46 characters the last ten are "5-06 12:00", so both halves that convertText checks
    // are non-blank.
    std::string header = "Hatteland Display calibration 2024-05-06 12:00";
    // "HD19" picks the model lines and "19T21" the BackMin=16 line.
    std::string type = "HD19T21 MMD-xxx";
    // A list, though one line is the rule, so that a test can add a second one and see it refused.
    std::vector<std::string> card = {"Matrox Parhelia LX"};
    std::string libraryName = "[Presentation Library]";
    std::vector<std::string> library = {"C:\\S52\\Pslb03_4.dai"};
    // Exactly the six lines that are required, so taking one away is an error. Tests change them
    // by index: 0 brightness, 1 contrast, 2 colour temperature, 3 to 5 the levels.
    std::vector<std::string> osd = {"BRT=50", "CNT=60", "COLTEMP=6500K", "R=-20", "G=0", "B=5"};
    std::vector<std::string> brt = {"DAY;200", "DUSK;120", "NIGHT;40"};
    // Day, dusk and night, 63 lines each.
    std::vector<std::string> modes[3];
    bool withOsd = true;
    bool withBrt = true;

    ProfileSpec()
    {
        // Each mode follows its own formula, so tables that were mixed up or shifted would show.
        // The values stay within 255: the last night line, with i = 62, is "62;0;231".
        for (int i = 0; i < 63; ++i) {
            modes[0].push_back(std::to_string(i) + ";" + std::to_string(i + 1) + ";" + std::to_string(i + 2));
            modes[1].push_back(std::to_string(100 + i) + ";50;" + std::to_string(i));
            modes[2].push_back(std::to_string(i) + ";0;" + std::to_string(200 + i / 2));
        }
    }

    std::string text() const
    {
        // The empty line after the type lies outside a section and is skipped by the parser.
        std::string s = header + "\r\n" + type + "\r\n\r\n";
        auto section = [&s](const std::string& name, const std::vector<std::string>& lines) {
            s += name + "\r\n";
            for (const auto& l : lines) s += l + "\r\n";
            // The empty line closes the section; without it the next header would drop the section
            // unread.
            s += "\r\n";
        };
        section("[Graphical Interface]", card);
        section(libraryName, library);
        if (withOsd) section("[OSD]", osd);
        section("[DAY]", modes[0]);
        section("[DUSK]", modes[1]);
        section("[NIGHT]", modes[2]);
        if (withBrt) section("[BRT]", brt);
        return s;
    }
};

// The profile's default card is the second name, so a match requires looking beyond the first.
bool anyCard(std::vector<std::string>& names)
{
    names = {"Intel UHD Graphics 630", "Matrox Parhelia LX"};
    return true;
}
bool noCard(std::vector<std::string>&) { return false; }

const char* kAutoFiles[] = {"Color/Auto_Monitor.cfg", "Color/Auto_S52-DAY.PAL", "Color/Auto_S52-DUSK.PAL", "Color/Auto_S52-NIGHT.PAL"};

// A new fixture object is made for each test, so no test sees the files of another.
class Converter : public ::testing::Test {
protected:
    // Replaces the profile but leaves the Auto_ files of an earlier call in place, so repeated
    // calls in one test also cover the replacing and removing of an old set.
    int convert(const std::string& profileText, bool anyGraphicsCard = true, const GraphicsCardDetector& detector = anyCard)
    {
        home.writeFile("Color/HattelandDisplayProfile.ini", profileText);
        return ConvertDisplayProfile(profile(), anyGraphicsCard, detector);
    }
    std::string profile() const { return (home.path() / "Color/HattelandDisplayProfile.ini").string(); }
    // Counts how many of the four output files exist: 4 after a good run, 0 after a refused
    // profile.
    int autoFiles() const
    {
        int n = 0;
        for (const char* f : kAutoFiles) n += home.exists(f) ? 1 : 0;
        return n;
    }

    testing::TempProgramFolder home;
};

TEST_F(Converter, WritesTheMonitorFileAndTheThreeTables)
{
    ASSERT_EQ(convert(ProfileSpec().text()), kProfileConverted);
    // The whole file is compared, so the order of the lines and their ends count too. 6500K gives
    // Coltemp=2, and the levels -20, 0 and 5 appear as 108, 128 and 133.
    EXPECT_EQ(home.readFile("Color/Auto_Monitor.cfg"),
              "[Monitor]\r\nScreentype=0\r\nType=HD19T21 MMD-xxx\r\nBackDay=200\r\nBackDusk=120\r\nBackNight=40\r\n"
              "Brightness=50\r\nContrast=60\r\nColtemp=2\r\nRedLevel=108\r\nGreenLevel=128\r\nBlueLevel=133\r\n"
              "ResFact=68\r\nScreenSize=19,2\r\nAspectX=4\r\nAspectY=3\r\nBackMin=16\r\n");
    const std::string day = home.readFile("Color/Auto_S52-DAY.PAL");
    // The last three numbers are the first day colour, "0;1;2"; what stands before them comes from
    // the fixed table.
    const std::string head = "\r\n\r\n\r\nTable: DAY\r\n\r\nNODTA;na;0.2800;0.3100;40.;0;1;2\r\n";
    EXPECT_EQ(day.substr(0, head.size()), head);
    const std::string night = home.readFile("Color/Auto_S52-NIGHT.PAL");
    // 37 is the length of the expected last line with its CR LF.
    EXPECT_EQ(night.substr(night.size() - 37), "BKAJ2;na;0.2800;0.3100;0.1;62;0;231\r\n");
    for (const char* f : {"Color/Auto_S52-DAY.PAL", "Color/Auto_S52-DUSK.PAL", "Color/Auto_S52-NIGHT.PAL"}) {
        const std::string t = home.readFile(f);
        // Five lines of heading plus 63 colours make 68.
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 68) << f;
        EXPECT_EQ(std::count(t.begin(), t.end(), '\r'), 68) << f;
    }
    // The chart program takes them as its calibrated colours.
    std::vector<tagCALCOLOR> colours;
    ASSERT_EQ(GetCalibratedTable(3, &colours, false), 0);
    ASSERT_EQ(colours.size(), 63u);
    EXPECT_EQ(colours[0], (tagCALCOLOR{0, 100u | 50u << 8}));
    EXPECT_EQ(colours[62], (tagCALCOLOR{62, 162u | 50u << 8 | 62u << 16}));
}

TEST_F(Converter, MonitorModelsAndColourTemperatures)
{
    // tail is the expected end of the file, so a row may start at the first line it cares about.
    // Since it must reach the end, a row without BackMin also shows that none was written.
    struct Case {
        const char* type;
        const char* coltemp;
        const char* tail;
    } cases[] = {
        {"HD20T17", "7000", "Coltemp=4\r\nRedLevel=108\r\nGreenLevel=128\r\nBlueLevel=133\r\nResFact=84\r\nBackMin=52\r\n"},
        {"XX99", "9500K", "Coltemp=0\r\nRedLevel=108\r\nGreenLevel=128\r\nBlueLevel=133\r\nResFact=84\r\n"},
        {"jh19T14", "8000", "Coltemp=1\r\nRedLevel=108\r\nGreenLevel=128\r\nBlueLevel=133\r\nResFact=68\r\nScreenSize=19,2\r\nAspectX=4\r\nAspectY=3\r\nBackMin=27\r\n"},
        {"JH19", "5000", "Coltemp=3\r\nRedLevel=108\r\nGreenLevel=128\r\nBlueLevel=133\r\nResFact=68\r\nScreenSize=19,2\r\nAspectX=4\r\nAspectY=3\r\n"},
        {"JH23T14", "6500", "ResFact=68\r\nScreenSize=23,2\r\nAspectX=4\r\nAspectY=3\r\nBackMin=17\r\n"},
        {"HD24T21", "6500", "ResFact=93\r\nResFactMap=60\r\nScreenSize=24,2\r\nAspectX=16\r\nAspectY=9\r\nBackMin=15\r\n"},
        {"HD26T21", "6500", "ResFact=80\r\nResFactMap=60\r\nScreenSize=26,2\r\nAspectX=16\r\nAspectY=10\r\nBackMin=10\r\n"},
        {"HD2", "6500", "BlueLevel=133\r\nResFact=84\r\n"},
    };
    for (const auto& c : cases) {
        ProfileSpec spec;
        spec.type = c.type;
        spec.osd[2] = std::string("COLTEMP=") + c.coltemp;
        ASSERT_EQ(convert(spec.text()), kProfileConverted) << c.type;
        const std::string monitor = home.readFile("Color/Auto_Monitor.cfg");
        const std::string tail = c.tail;
        // Guards the unsigned subtraction in the next line.
        ASSERT_GE(monitor.size(), tail.size());
        EXPECT_EQ(monitor.substr(monitor.size() - tail.size()), tail) << c.type;
    }
}

TEST_F(Converter, MissingProfileRemovesTheOldFiles)
{
    for (const char* f : kAutoFiles) home.writeFile(f, "old");
    // Removal has to ignore letter case, or this file would survive beside the manual calibration.
    home.writeFile("Color/auto_s52-day.pal", "old, other letter case");
    EXPECT_EQ(ConvertDisplayProfile(profile(), true, anyCard), kNoProfile);
    EXPECT_EQ(autoFiles(), 0);
    EXPECT_FALSE(home.exists("Color/auto_s52-day.pal"));
    // A folder that does not exist gives the same result as a missing file: there is nothing to
    // remove and no exception gets out.
    EXPECT_EQ(ConvertDisplayProfile((home.path() / "nowhere/x.ini").string(), true, anyCard), kNoProfile);
}

TEST_F(Converter, FaultyProfilesAreRefusedAndLeaveNoFiles)
{
    // Each row spoils one thing in an otherwise valid profile, so the result can be traced to it.
    // "R=-9999" equals the mark for an unread level, "SHARPNESS 5" keeps the count of six lines
    // but leaves blue unread, and "[Other]" is ignored, so the library name stays empty.
    struct Case {
        const char* what;
        std::function<void(ProfileSpec&)> change;
        int result;
    } cases[] = {
        {"62 day colours", [](ProfileSpec& p) { p.modes[0].pop_back(); }, kProfileFormatError},
        {"a level of 256", [](ProfileSpec& p) { p.modes[1][5] = "0;0;256"; }, kProfileFormatError},
        {"two numbers", [](ProfileSpec& p) { p.modes[2][0] = "10;20"; }, kProfileFormatError},
        {"four numbers", [](ProfileSpec& p) { p.modes[0][62] = "10;20;30;40"; }, kProfileFormatError},
        {"no number", [](ProfileSpec& p) { p.modes[0][1] = "10;x;30"; }, kProfileFormatError},
        {"negative level", [](ProfileSpec& p) { p.modes[0][1] = "10;-1;30"; }, kProfileFormatError},
        {"short header", [](ProfileSpec& p) { p.header = "0123456789"; }, kProfileFormatError},
        {"header without text before its last ten", [](ProfileSpec& p) { p.header = "   2024-05-06"; }, kProfileFormatError},
        {"header ending in blanks", [](ProfileSpec& p) { p.header = "Hatteland          "; }, kProfileFormatError},
        {"no monitor type", [](ProfileSpec& p) { p.type = "  "; }, kProfileFormatError},
        {"two graphics cards", [](ProfileSpec& p) { p.card.push_back("Other"); }, kProfileFormatError},
        {"five OSD lines", [](ProfileSpec& p) { p.osd.pop_back(); }, kProfileFormatError},
        {"brightness -1", [](ProfileSpec& p) { p.osd[0] = "BRT=-1"; }, kProfileFormatError},
        {"contrast no number", [](ProfileSpec& p) { p.osd[1] = "CNT=high"; }, kProfileFormatError},
        {"red -9999", [](ProfileSpec& p) { p.osd[3] = "R=-9999"; }, kProfileFormatError},
        {"empty colour temperature", [](ProfileSpec& p) { p.osd[2] = "COLTEMP= "; }, kProfileFormatError},
        {"no [OSD]", [](ProfileSpec& p) { p.withOsd = false; }, kProfileFormatError},
        {"no blue level", [](ProfileSpec& p) { p.osd[5] = "SHARPNESS 5"; }, kProfileFormatError},
        {"no [BRT]", [](ProfileSpec& p) { p.withBrt = false; }, kProfileFormatError},
        {"backlight 256", [](ProfileSpec& p) { p.brt[2] = "NIGHT;256"; }, kProfileFormatError},
        {"backlight empty", [](ProfileSpec& p) { p.brt[1] = "DUSK;"; }, kProfileFormatError},
        {"other presentation library", [](ProfileSpec& p) { p.library = {"C:\\S52\\Pslb03_3.dai"}; }, kWrongPresentationLibrary},
        {"no presentation library", [](ProfileSpec& p) { p.libraryName = "[Other]"; }, kWrongPresentationLibrary},
    };
    for (const auto& c : cases) {
        // The previous round removed these files; without writing them anew, finding none
        // afterwards would prove nothing.
        for (const char* f : kAutoFiles) home.writeFile(f, "old");
        ProfileSpec spec;
        c.change(spec);
        EXPECT_EQ(convert(spec.text()), c.result) << c.what;
        EXPECT_EQ(autoFiles(), 0) << c.what;
    }
    // The closing line break adds no second line, so this profile has one line and lacks a monitor
    // type.
    EXPECT_EQ(convert("only one line\r\n"), kEmptyProfile);
    EXPECT_EQ(convert(""), kEmptyProfile);
    EXPECT_EQ(autoFiles(), 0);
}

TEST_F(Converter, SectionRules)
{
    // A section followed directly by another header is dropped unread; other sections are ignored, and so are
    // lines between an evaluated section and the next header.
    ProfileSpec spec;
    std::string text = spec.text();
    // Evaluated, "[DAY]" with the line "1;2" would be a format error; the header right behind it
    // drops it. "stray line" follows the empty line that ends the notes and so belongs to no
    // section.
    text.insert(text.find("[DAY]"), "[DAY]\r\n1;2\r\n[Service notes]\r\nanything\r\n\r\nstray line\r\n");
    EXPECT_EQ(convert(text), kProfileConverted);
    // Case aside in keys, section names and the library file; lines beyond the 63rd are not used; CR and LF
    // line ends work alike.
    spec.type = "hd19t21";
    spec.libraryName = "[presentation lib version]";
    spec.library = {"D:\\PRESLIB\\PSLB03_4.DAI.bak"};
    // Seven lines are more than required, and the one without a known key is ignored.
    spec.osd = {"brt=50", "cnt=60", "coltemp=6500", "r=-20", "g=0", "b=5", "unknown line"};
    // The blanks around 200 are trimmed once the key is gone, and the fourth line is beyond the
    // three that are read.
    spec.brt = {"day; 200 ", "Dusk;120", "NIGHT;40", "extra"};
    // This is the 64th day line, so its content is not checked.
    spec.modes[0].push_back("not a colour at all");
    std::string lf = spec.text();
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    ASSERT_EQ(convert(lf), kProfileConverted);
    // The type is written in the letter case of the profile, although the model is matched without
    // regard to it.
    EXPECT_NE(home.readFile("Color/Auto_Monitor.cfg").find("Type=hd19t21\r\nBackDay=200\r\n"), std::string::npos);
    EXPECT_NE(home.readFile("Color/Auto_Monitor.cfg").find("BackMin=16\r\n"), std::string::npos);
    std::string cr = spec.text();
    // With LF removed, a lone CR ends the lines, and two in a row make the empty line that closes
    // a section.
    cr.erase(std::remove(cr.begin(), cr.end(), '\n'), cr.end());
    EXPECT_EQ(convert(cr), kProfileConverted);
    // A section that is the end of the file is evaluated too.
    std::string last = ProfileSpec().text();
    // Cuts the final CR LF, which was the empty line behind "[BRT]"; the section must then be
    // closed by the end of the text, or the backlight levels would be missing.
    last.resize(last.size() - 2);
    EXPECT_EQ(convert(last), kProfileConverted);
}

TEST_F(Converter, GraphicsCards)
{
    // Accepting any card still requires that one is found.
    EXPECT_EQ(convert(ProfileSpec().text(), true, noCard), kWrongGraphicsCard);
    EXPECT_EQ(autoFiles(), 0);
    // Matching is asked for: one detected name must contain the profile's card, letter case aside.
    ProfileSpec spec;
    spec.card = {"parhelia"};
    EXPECT_EQ(convert(spec.text(), false), kProfileConverted);
    spec.card = {"Radeon"};
    EXPECT_EQ(convert(spec.text(), false), kWrongGraphicsCard);
    // The same profile converts once matching is switched off.
    EXPECT_EQ(convert(spec.text(), true), kProfileConverted);
}

bool refuseSecondWrite(const char* step, const std::filesystem::path&)
{
    // The count lives as long as the process, so this hook fits one use: the first "write" step
    // passes, and from the second on every step is refused.
    static int writes = 0;
    if (std::string_view(step) == "write") ++writes;
    return writes < 2;
}

TEST_F(Converter, AFailedWriteLeavesNoHalfSet)
{
    home.writeFile("Color/HattelandDisplayProfile.ini", ProfileSpec().text());
    os::setWriteHookForTesting(&refuseSecondWrite);
    std::string failure;
    const int result = ConvertDisplayProfile(profile(), true, anyCard, &failure);
    // Taken off right after the call, so that it does not disturb later writes.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(result, kCalibrationWriteError);
    // The day table is the second file written, so the failure must name it.
    EXPECT_NE(failure.find("Auto_S52-DAY.PAL"), std::string::npos) << failure;
    // The first file had been written only under its temporary name, so no Auto_ file may appear.
    EXPECT_EQ(autoFiles(), 0);
}

// The sample profile the README offers for a first run converts, on any graphics card.
TEST_F(Converter, TheSampleProfileConverts)
{
    std::string sample;
    ASSERT_TRUE(os::readWholeFile(ORVELD_SAMPLE_PROFILE, sample));
    EXPECT_EQ(convert(sample, true), kProfileConverted);
    EXPECT_EQ(autoFiles(), 4);
    // The type starts with "SAMP", which matches no model, so this profile takes the common
    // branch.
    EXPECT_NE(home.readFile("Color/Auto_Monitor.cfg").find("Type=SAMPLE-19"), std::string::npos);
}

bool refuseEveryWrite(const char*, const std::filesystem::path&) { return false; }
// How many "write" steps may still pass; set before each run.
int g_writesAllowed = 0;
bool refuseAfterAllowedWrites(const char* step, const std::filesystem::path&)
{
    // Steps other than "write" pass without using up the count, because the second half is then
    // not evaluated. Starting at 2, the comparisons are 2 > 0, 1 > 0 and 0 > 0, so the third write
    // is refused.
    return std::string_view(step) != "write" || g_writesAllowed-- > 0;
}

// Found in use: on a Color folder that could not be written, the run said "Exception occurred while
// parsing monitor calibration." and a failed run took the last good Auto_ files away, so the chart
// program fell back on the manual calibration without a word.
TEST_F(Converter, AFailedWriteKeepsTheLastGoodSetAndSaysSo)
{
    ASSERT_EQ(convert(ProfileSpec().text()), kProfileConverted);
    std::vector<std::string> good;
    for (const char* f : kAutoFiles) good.push_back(home.readFile(f));
    ProfileSpec other;
    // Other backlight levels give a different monitor file; with equal content, an overwritten set
    // could not be told from a kept one.
    other.brt = {"DAY;180", "DUSK;100", "NIGHT;30"};
    home.writeFile("Color/HattelandDisplayProfile.ini", other.text());

    std::vector<os::MessageBoxRequest> boxes;
    // The handler refers to the local list, so it has to be taken off before the test ends.
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    // The first hook stops the run at the first file, the second when two temporary files already
    // exist and have to be cleaned up.
    for (auto* hook : {&refuseEveryWrite, &refuseAfterAllowedWrites}) {
        boxes.clear();
        g_writesAllowed = 2;   // two new files written, the third refused
        os::setWriteHookForTesting(hook);
        const int result = RunPirnel(anyCard);
        os::setWriteHookForTesting(nullptr);
        EXPECT_EQ(result, kCalibrationWriteError);
        for (std::size_t i = 0; i < good.size(); ++i) EXPECT_EQ(home.readFile(kAutoFiles[i]), good[i]) << kAutoFiles[i];
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Calibration Error");
        EXPECT_NE(boxes[0].text.find("could not be written"), std::string::npos) << boxes[0].text;
        // The message must be the one for a failed write, not the one for kConversionError, which
        // speaks of parsing.
        EXPECT_EQ(boxes[0].text.find("parsing"), std::string::npos) << boxes[0].text;
        for (const auto& e : std::filesystem::directory_iterator(home.path() / "Color"))
            EXPECT_NE(e.path().extension(), ".new") << "left behind: " << e.path();
    }
    os::setMessageBoxHandler(nullptr);
    // A profile that converts replaces the set.
    ASSERT_EQ(convert(other.text()), kProfileConverted);
    std::vector<std::string> now;
    for (const char* f : kAutoFiles) now.push_back(home.readFile(f));
    // Only the monitor file differs, which is enough to make the two lists unequal.
    EXPECT_NE(now, good);
}

// A profile that is there but cannot be read says nothing about the calibration: the run fails with a
// box that names the file, and the set of the last good run stays (a folder in its place once gave 0, no
// box and no Auto_ files).
TEST_F(Converter, AnUnreadableProfileFailsAndKeepsTheLastGoodSet)
{
    // make puts something other than a plain file in the profile's place, and reason is the part
    // of the failure text expected for it.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& profile)> make;
        const char* reason;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "is a folder"},
        {"a folder of another letter case",
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p.parent_path() / "hattelanddisplayprofile.INI"); },
         "is a folder"},
        {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a plain file"},
    };
    // A good set has to exist first, since the test is about keeping it.
    ASSERT_EQ(convert(ProfileSpec().text()), kProfileConverted);
    std::vector<std::string> good;
    for (const char* f : kAutoFiles) good.push_back(home.readFile(f));
    std::vector<os::MessageBoxRequest> boxes;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    for (const auto& c : cases) {
        // Both spellings are cleared, because the round before may have left either one and the
        // next object needs the place free.
        std::filesystem::remove_all(profile());
        std::filesystem::remove_all(home.path() / "Color/hattelanddisplayprofile.INI");
        c.make(profile());
        boxes.clear();
        // For the pipe, coming back at all is part of the test: opening a pipe without a writer
        // for reading would block.
        EXPECT_EQ(RunPirnel(anyCard), kConversionError) << c.what;
        for (std::size_t i = 0; i < good.size(); ++i) EXPECT_EQ(home.readFile(kAutoFiles[i]), good[i]) << c.what << ": " << kAutoFiles[i];
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, "Calibration Error");
        EXPECT_NE(boxes[0].text.find("Exception occurred while parsing monitor calibration."), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << c.what << ": " << boxes[0].text;
        // The second row's folder is spelt in another letter case, so the text is lowered before
        // the file name is looked for.
        std::string folded = boxes[0].text;
        std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        EXPECT_NE(folded.find("hattelanddisplayprofile.ini"), std::string::npos) << boxes[0].text;
    }
    os::setMessageBoxHandler(nullptr);
}

TEST_F(Converter, PirnelShowsTheMessageOfAFailure)
{
    std::vector<os::MessageBoxRequest> boxes;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    ProfileSpec spec;
    // 62 night colours make a format error.
    spec.modes[2].pop_back();
    home.writeFile("color/hattelanddisplayprofile.ini", spec.text());   // found whatever its letter case
    EXPECT_EQ(RunPirnel(anyCard), kProfileFormatError);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Calibration Error");
    // The whole text is compared: a format error sets no failure detail, so no second line follows
    // the message.
    EXPECT_EQ(boxes[0].text, "Format error reading monitor calibration.");
    boxes.clear();
    home.writeFile("color/hattelanddisplayprofile.ini", ProfileSpec().text());
    EXPECT_EQ(RunPirnel(anyCard), kProfileConverted);
    EXPECT_TRUE(home.exists("color/Auto_Monitor.cfg"));
    // Success must stay silent.
    EXPECT_TRUE(boxes.empty());
    os::setMessageBoxHandler(nullptr);

    // The results are written as plain numbers, not constants, because they are also the program's
    // exit codes and a changed constant should fail here.
    struct Case {
        int result;
        const char* text;
    } messages[] = {
        {-1, "Monitor does not contain calibration for the graphics card used in this computer."},
        {-2, "Monitor does not contain calibration for the correct presentation library."},
        {-3, "Monitor contains an empty calibration profile!"},
        {-4, "Format error reading monitor calibration."},
        {-98, "Memory allocation error."},
        {-99, "Exception occurred while parsing monitor calibration."},
        {-5, "The monitor calibration files could not be written; the files of the last good run were kept."},
        {0, ""},
        {1, ""},
    };
    for (const auto& m : messages) EXPECT_EQ(ConvertResultMessage(m.result), m.text);
}

// A sysfs tree: PCI functions with class, vendor and device, DRM cards linking to their devices.
class FakeSys {
public:
    explicit FakeSys(const std::filesystem::path& root) : m_root(root) { std::filesystem::create_directories(root); }
    void pci(const std::string& slot, const char* cls, const char* vendor, const char* device) const
    {
        // These are real folders, not links; resolving such a path still gives the same folder
        // that a card's device link leads to.
        const auto dir = m_root / "bus/pci/devices" / slot;
        std::filesystem::create_directories(dir);
        write(dir / "class", cls);
        write(dir / "vendor", vendor);
        write(dir / "device", device);
    }
    void drm(const std::string& card, const std::filesystem::path& device) const
    {
        const auto dir = m_root / "class/drm" / card;
        std::filesystem::create_directories(dir);
        // The detector resolves this link to decide whether the card is one of the PCI displays it
        // has listed.
        std::filesystem::create_directory_symlink(device, dir / "device");
    }
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        // The closing line break is there for the detector to strip, since it reads these files by
        // lines.
        std::ofstream(file) << text << "\n";
    }

private:
    std::filesystem::path m_root;
};

TEST(GraphicsCards, DetectedFromPciAndDrmDevices)
{
    testing::TempProgramFolder home;
    const auto root = home.path() / "sys";
    FakeSys sys(root);
    sys.pci("0000:00:02.0", "0x030000", "0x102b", "0x0532");
    sys.pci("0000:00:03.0", "0x020000", "0x8086", "0x1000");   // a network controller
    // Another subclass, but the base class is still 03, so it counts as a display.
    sys.pci("0000:01:00.0", "0x038000", "0x102b", "0x0540");
    sys.drm("card0", root / "bus/pci/devices/0000:00:02.0");   // the PCI card again
    // This device lies outside the PCI tree, so its card can be named only by its driver.
    FakeSys::write(root / "devices/platform/gpu/uevent", "DRIVER=vc4\nOF_NAME=gpu");
    sys.drm("card1", root / "devices/platform/gpu");
    sys.drm("card1-HDMI-A-1", root / "devices/platform/gpu");   // a connector, no card
    // The list has a vendor ahead of the wanted one, a subsystem line with two tabs to be skipped,
    // and a class section that ends the search.
    FakeSys::write(home.path() / "pci.ids", "# list\n1002  ATI\n\t0001  Something\n102b  Matrox Electronics Systems Ltd.\n"
                                            "\t0532  MGA G200eW WPCM450\n\t\t1028 0235  a subsystem\n\t0540  Matrox MP-PCIe-2364 board\n"
                                            "8086  Intel Corporation\nC 03  Display controller\n");
    // The old entry must be gone after the call.
    std::vector<std::string> names = {"stale"};
    // The first list does not exist, so the names have to come from the second.
    ASSERT_TRUE(DetectGraphicsCards(names, {root, {home.path() / "missing.ids", home.path() / "pci.ids"}}));
    // The order of a directory walk is unspecified, so both sides are compared sorted.
    std::sort(names.begin(), names.end());
    // Three names for two PCI displays and one DRM card: device 0540 contains the Matrox
    // MP-PCIe-2364 name and is renamed, card0 repeats device 0532, and the network controller and
    // the connector are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Matrox Electronics Systems Ltd. MGA G200eW WPCM450", "Matrox Parhelia LX", "vc4"}));

    // Without a name list the numbers name the card.
    ASSERT_TRUE(DetectGraphicsCards(names, {root, {}}));
    EXPECT_NE(std::find(names.begin(), names.end(), "PCI display controller 102b:0532"), names.end());

    // No graphics card at all.
    const auto empty = home.path() / "empty";
    std::filesystem::create_directories(empty);
    EXPECT_FALSE(DetectGraphicsCards(names, {empty, {}}));
    // The names of the call before are cleared even though the result is false.
    EXPECT_TRUE(names.empty());
}

TEST(Pirnel, ExitStatusIsTheResultsLowByte)
{
    // status is the result modulo 256: -1 gives 255, -4 gives 252 and -99 gives 157.
    struct Case {
        const char* what;
        std::string profile;   // empty: none
        bool card;
        int status;
        bool profileIsFolder = false;   // with an older set of Auto_ files beside it
    } cases[] = {
        {"no profile", "", true, 0},
        {"converted", ProfileSpec().text(), true, 1},
        {"no graphics card", ProfileSpec().text(), false, 255},
        {"wrong presentation library", [] { ProfileSpec p; p.library = {"x.dai"}; return p.text(); }(), true, 254},
        {"empty profile", "one line", true, 253},
        {"format error", [] { ProfileSpec p; p.modes[0].pop_back(); return p.text(); }(), true, 252},
        {"profile is a folder", "", true, 157, true},
    };
    for (const auto& c : cases) {
        testing::TempProgramFolder home;
        if (!c.profile.empty()) home.writeFile("Color/HattelandDisplayProfile.ini", c.profile);
        if (c.profileIsFolder) {
            std::filesystem::create_directories(home.path() / "Color/HattelandDisplayProfile.ini");
            for (const char* f : kAutoFiles) home.writeFile(f, "last good");
        }
        std::filesystem::create_directories(home.path() / "sys");
        // Without this device the sysfs tree stays empty and no card is found, whatever hardware
        // the test machine has.
        if (c.card) FakeSys(home.path() / "sys").pci("0000:00:02.0", "0x030000", "0x102b", "0x0532");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVELD_HOME", QString::fromStdString(home.path().string()));
        env.insert("ORVELD_SYSFS_ROOT", QString::fromStdString((home.path() / "sys").string()));
        // Lets the program create its QApplication on a machine without a window system.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess pirnel;
        pirnel.setProcessEnvironment(env);
        pirnel.start(PIRNEL_PATH, {});
        ASSERT_TRUE(pirnel.waitForFinished(orveld::testing::scaledMs(60000))) << c.what;
        EXPECT_EQ(pirnel.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(pirnel.exitCode(), c.status) << c.what << ": " << pirnel.readAllStandardError().toStdString();
        // The monitor file exists after a conversion, or because it was there before and a folder
        // in the profile's place must not remove it.
        EXPECT_EQ(home.exists("Color/Auto_Monitor.cfg"), c.status == 1 || c.profileIsFolder) << c.what;
    }
}

}  // namespace
}  // namespace orveld::colourconverter
