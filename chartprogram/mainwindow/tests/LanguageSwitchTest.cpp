// The language switch over stand-in windows: the read rule (present text, "!" or a fixed English default), the
// rebuilt and composed lists and texts, the line breaks of LanguageTexts, the calls into other windows and a
// switch repeated.
#include "chartprogram/mainwindow/LanguageSwitch.h"

#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/tests/FakeLanguageTargets.h"
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace orveld {
namespace {

using testing::FakeLanguageTargets;

// Names one text of the main window, with the part defaulting to its caption and the index to 0:
// main("txAlert") is {"TForm1", "txAlert", TextPart::Caption, 0}. Texts of other windows are
// written out as full TextTarget values in the tests below.
constexpr TextTarget main(std::string_view control, TextPart part = TextPart::Caption, int index = 0) {
    return {"TForm1", control, part, index};
}

// The tests put the texts they need into t, set the settings in in, call run() with the lines of a
// language file and read t and LanguageText back. Both t and in outlive a run, so a second run()
// in one test meets the texts the first one left, as a second language switch in a running program
// would.
class LanguageSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts behind LanguageText belong to the process, not to this object. They are reset
        // before and after a test so that a "!" or a default read here cannot be an entry left by
        // another test.
        resetLanguageTextsForTesting();
        // The main window with a few controls and lists as they stand before the first switch.
        t.put(main("txAlert"), "Alerts");
        t.put(main("btnAlert"), "Show");
        // An empty text still makes the control exist. Without this line the hint would be skipped
        // as absent and could not take a text from the file.
        t.put(main("btnAlert", TextPart::Hint), "");
        t.put(main("Notice", TextPart::Hint), "Help / message area");
        t.put(main("btnLiList", TextPart::Hint), "List");
        t.put(main("btnPickRt", TextPart::Hint), "");
        t.put(main("gbF1"), "Keys");
        // The entry "old" shows whether a list is rebuilt: it must be gone after a run, where a
        // list merely appended to would still begin with it.
        t.putList("TForm1", "cmbSetup", {"old"});
        t.putList("TForm1", "cmbAux", {"old"});
        t.putList("TForm1", "rgDataData", {"old"});
        t.putList("TForm1", "F1Text", {});
        t.put(main("F1Panel"), "");
        // The selection stands on the third entry, not the first, so that a translation in place
        // which lost it would be noticed.
        t.putList("TForm1", "Daylight", {"?", "2", "3"}, 2);
        t.putList("TForm1", "Daylight2", {"?", "2", "3"}, 2);
        t.putList("TForm1", "cmbCpaPos", {"Manual", "Dangers", "All active"}, 0);
        t.put(main("btnWpSpd"), "Planned");
        t.windows = {"TForm1"};
    }
    void TearDown() override { resetLanguageTextsForTesting(); }

    // Parses the text into a new file object and runs the switch on it. An empty text is a file
    // without keys, which is a different case from no file at all; the latter is tested by passing
    // nullptr to RunLanguageSwitch directly.
    void run(std::string_view text) {
        m_file = os::IniFile::fromText(text);
        RunLanguageSwitch(m_file.get(), in, t);
    }

    FakeLanguageTargets t;
    LanguageSwitchInputs in;
    std::unique_ptr<os::IniFile> m_file;
};

TEST_F(LanguageSwitchTest, WithoutAFileEveryReadTakesItsDefault) {
    RunLanguageSwitch(nullptr, in, t);
    // The two kinds of default differ in what they do to a text already there: txAlert keeps
    // "Alerts", while the hint of btnLiList loses its "List" to "!" two lines further down.
    EXPECT_EQ(t.get(main("txAlert")), "Alerts");               // the present text
    EXPECT_EQ(t.get(main("btnLiList", TextPart::Hint)), "!");   // default "!"
    EXPECT_EQ(LanguageText("Notice", "1"), "!");
    EXPECT_EQ(LanguageText("AuxText", "40"), "The route has been saved as");
    // The blank at the end belongs to the default text, and the comparison is exact, so trimming
    // the entry would fail here.
    EXPECT_EQ(LanguageText("AuxText", "42"), "No valid routes were found to import in ");
    EXPECT_EQ(LanguageText("PraduSync", "1"), "A chart update has been received, apply it now?");
    EXPECT_EQ(LanguageText("ListDlg", "10b"), "map center");
    EXPECT_EQ(t.list("TForm1", "cmbAux").items, (std::vector<std::string>{"!", "!", "!", "!", "Export DB Status"}));
    // The link addresses in the inputs are empty, so no station entries stand between "from file"
    // and "Delete".
    EXPECT_EQ(t.list("TForm1", "rgDataData").items, (std::vector<std::string>{"to file", "from file", "Delete"}));
}

TEST_F(LanguageSwitchTest, TextsOfTheFileReplaceAndAMissingKeyKeepsThePreviousLanguage) {
    // In the section Nmea, key 14 is the caption of btnAlert and h14 its hint; the prefix h marks
    // a hint in the ToolBar section too.
    run("[Nmea]\n13=Alarmer\n14=Vis\nh14=Vis alarmlisten\n");
    EXPECT_EQ(t.get(main("txAlert")), "Alarmer");
    EXPECT_EQ(t.get(main("btnAlert")), "Vis");
    run("[Nmea]\n13=Alerts\n");   // no key 14: btnAlert keeps the text of the language before
    EXPECT_EQ(t.get(main("txAlert")), "Alerts");
    EXPECT_EQ(t.get(main("btnAlert")), "Vis");
    EXPECT_EQ(t.get(main("txWind")), "<absent>");   // a control that does not exist is skipped
}

// Of the eight entries just the third has an English default of its own; the others fall to "!".
// The old entry of the list is gone and the selection is back on the first.
TEST_F(LanguageSwitchTest, SetupListWithoutKey2hReadsLoadChartsAndBangs) {
    run("[MenuSetup]\n1=Setup\n");
    const auto& setup = t.list("TForm1", "cmbSetup");
    EXPECT_EQ(setup.items, (std::vector<std::string>{"!", "!", "Load Charts", "!", "!", "!", "!", "!"}));
    EXPECT_EQ(setup.rows, 8);
    EXPECT_EQ(setup.selected, 0);
    // The row count is set on its own and does not follow the number of entries: cmbAux has five
    // entries in the test without a file, yet six rows.
    EXPECT_EQ(t.list("TForm1", "cmbAux").rows, 6);
}

// A link counts from ten characters on, as the first two rows show with nine and ten. Link 6 is
// named by export_id and link 5 by export_id2; an empty name gives "to 1" or "to 2". With both
// links set, "A" and an empty second name give "to A", "to 2".
TEST_F(LanguageSwitchTest, DataDirectionsNameTheStationsOfTheLinks) {
    const struct {
        std::string link6, link5, exportId, exportId2;
        std::vector<std::string> expected;
    } cases[] = {
        {"123456789", "1234567890", "BRIDGE", "", {"to file", "from file", "Delete"}},   // 9 characters: no station
        {"1234567890", "", "BRIDGE", "", {"to file", "from file", "to BRIDGE", "Delete"}},
        {"1234567890", "", " ", "", {"to file", "from file", "to 1", "Delete"}},          // a single blank: key 2c
        {"1234567890", "", "", "", {"to file", "from file", "to 1", "Delete"}},
        {"1234567890", "1234567890", "A", "", {"to file", "from file", "to A", "to 2", "Delete"}},
        {"1234567890", "1234567890", "A", "WING", {"to file", "from file", "to A", "to WING", "Delete"}},
        {"", "1234567890", "A", "WING", {"to file", "from file", "Delete"}},   // link 5 counts only with link 6
    };
    // The rows share one list, so a run has to rebuild it completely: the last row expects three
    // entries after the row before has left five.
    for (const auto& c : cases) {
        in.tcp_adr_6 = c.link6;
        in.tcp_adr_5 = c.link5;
        in.export_id = c.exportId;
        in.export_id2 = c.exportId2;
        run("");
        // The two link texts are printed on a failure, because the line number alone would not
        // tell which row failed.
        EXPECT_EQ(t.list("TForm1", "rgDataData").items, c.expected) << c.link6 << "/" << c.link5;
        EXPECT_EQ(t.list("TForm1", "rgDataData").selected, 1);
    }
}

TEST_F(LanguageSwitchTest, BarsBecomeLineBreaksOnlyInTheFirstEntries) {
    // The bar is replaced by a carriage return, a line feed and one blank, so "Update|now?"
    // becomes "Update\r\n now?". Entry 5 of AuxText and entry 1 of PraduSync are converted, while
    // 40 and 2 keep their bar as plain text.
    run("[AuxText]\n5=A file has arrived.|Load it now?\n40=Saved|as\n[PraduSync]\n1=Update|now?\n2=Charts|unavailable\n");
    EXPECT_EQ(LanguageText("AuxText", "5"), "A file has arrived.\r\n Load it now?");
    EXPECT_EQ(LanguageText("AuxText", "40"), "Saved|as");
    EXPECT_EQ(LanguageText("PraduSync", "1"), "Update\r\n now?");
    EXPECT_EQ(LanguageText("PraduSync", "2"), "Charts|unavailable");
}

TEST_F(LanguageSwitchTest, KeyboardHelpHoldsFortyTwoEntries) {
    // Key 1 is the caption of the group box, not a list entry. The list takes keys 2 to 43, which
    // makes 43 - 2 + 1 = 42 entries, with key n at index n - 2. Key 3 is missing, so index 1 reads
    // "!".
    run("[F1Text]\n1=Keyboard help\n2=F1 Help\n43=Last\n");
    const auto& help = t.list("TForm1", "F1Text");
    // The size is asserted, not just expected, because front() and back() on an empty list would
    // be undefined.
    ASSERT_EQ(help.items.size(), 42u);
    EXPECT_EQ(help.items.front(), "F1 Help");
    EXPECT_EQ(help.items[1], "!");
    EXPECT_EQ(help.items.back(), "Last");
    EXPECT_EQ(t.get(main("gbF1")), "Keyboard help");
    EXPECT_EQ(t.heights.at("TForm1|F1Panel"), 697);
}

TEST_F(LanguageSwitchTest, TrackTimeSpansStartWithTheSettingAndItsUnitWord) {
    // The unit words are fields of the track window that the switch fills from keys 23k and 23kb.
    // They are put here first because a target that does not exist is skipped.
    t.put({"TTrackDlg", "HourText", TextPart::Field}, "hour");
    t.put({"TTrackDlg", "HoursText", TextPart::Field}, "hours");
    t.putList("TTrackDlg", "cbTimeLast", {"a", "b", "c"}, 2);
    const std::string file = "[TrackDlg]\n23k=hour\n23kb=hours\n23a=6 hours\n23j=All\n";
    // The first entry is the number of the setting followed by a unit word: 1.0 gives "1 hour"
    // with the singular, 2.0 gives "2 hours" with the plural. The number is written without
    // decimals.
    in.tracks_hours_option_value = 1.0;
    run(file);
    // This is a copy of the entries, so the second run below does not change what was checked
    // here.
    auto items = t.list("TTrackDlg", "cbTimeLast").items;
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "1 hour");
    EXPECT_EQ(items[1], "6 hours");
    EXPECT_EQ(items[2], "!");
    EXPECT_EQ(items.back(), "All");
    // The index 2 is kept although the list grew from three entries to ten, so the selection goes
    // by position and not by text.
    EXPECT_EQ(t.list("TTrackDlg", "cbTimeLast").selected, 2);   // the remembered position
    in.tracks_hours_option_value = 2.0;
    run(file);
    EXPECT_EQ(t.list("TTrackDlg", "cbTimeLast").items.front(), "2 hours");
}

TEST_F(LanguageSwitchTest, RouteEditorColumnNineReadsRotInEveryLanguage) {
    // Columns 4 to 12 start as "x" to tell the three cases apart: column 4 takes key 11 of the
    // file, column 9 gets the fixed word "ROT", and column 10 has no key in this file and keeps
    // its present text.
    for (int c = 4; c <= 12; ++c) t.put({"TWpDlg", "Grid", TextPart::Column, c}, "x");
    run("[WpDlg]\n11=Fart\n");
    EXPECT_EQ(t.get({"TWpDlg", "Grid", TextPart::Column, 4}), "Fart");
    EXPECT_EQ(t.get({"TWpDlg", "Grid", TextPart::Column, 9}), "ROT");
    EXPECT_EQ(t.get({"TWpDlg", "Grid", TextPart::Column, 10}), "x");
}

TEST_F(LanguageSwitchTest, WindowRefreshesRunAsTheWindowsShow) {
    // A window can exist without being visible. This list makes the four windows exist, while
    // visibleWindows stays empty for the first run, so the test can separate the refreshes that
    // depend on visibility from the one that does not.
    t.windows = {"TForm1", "TAlarmDlg", "TBrgList", "TWpDlg"};
    t.put({"TAlarmDlg", "Grid", TextPart::Column, 0}, "");
    t.put({"TBrgList", "btnExport"}, "Export");
    t.put({"TBrgList", "ExportText", TextPart::Field}, "");
    t.put({"TBrgList", "ImportText", TextPart::Field}, "");
    t.put({"TDbObj", "btnImport"}, "Import");
    run("[AlarmDlg]\n1=Object\n[BrgList]\n9=Eksport\n");
    EXPECT_EQ(t.get({"TAlarmDlg", "Grid", TextPart::Column, 0}), "Object");
    // The alert window is hidden: no FormShow; the bearing list is refilled in any case.
    const auto called = [this](std::string_view window, std::string_view method) {
        return std::count_if(t.calls.begin(), t.calls.end(),
                             [&](const FakeLanguageTargets::Call& c) { return c.window == window && c.method == method; });
    };
    EXPECT_EQ(called("TAlarmDlg", "FormShow"), 0);
    EXPECT_EQ(called("TBrgList", "FillGrid"), 1);
    EXPECT_EQ(called("TWpDlg", "FillGrid"), 0);
    EXPECT_EQ(t.get({"TBrgList", "ExportText", TextPart::Field}), "Eksport");
    // No key of this file sets ImportText; it ends with the word put on btnImport of TDbObj above.
    EXPECT_EQ(t.get({"TBrgList", "ImportText", TextPart::Field}), "Import");
    t.visibleWindows = {"TAlarmDlg", "TWpDlg"};
    // The log is emptied so that the counts of 1 below cannot include the calls of the first run.
    t.calls.clear();
    run("");
    EXPECT_EQ(called("TAlarmDlg", "FormShow"), 1);
    EXPECT_EQ(called("TWpDlg", "btnKbdClick"), 1);
    // This must stop the test on failure, since the search below is dereferenced without a check
    // against the end of the log.
    ASSERT_EQ(called("TWpDlg", "FillGrid"), 1);
    const auto fill = std::find_if(t.calls.begin(), t.calls.end(), [](const auto& c) { return c.method == "FillGrid" && c.window == "TWpDlg"; });
    EXPECT_EQ(fill->argument, 1);
}

TEST_F(LanguageSwitchTest, TheSameLanguageTwiceGivesTheSameState) {
    const std::string file = "[Nmea]\n13=Alarmer\n[ToolBar]\n2a=Dag\n2b=Skumring\n2c=Natt\n[MenuSetup]\n2a=Skip\n";
    run(file);
    // Both results of the first run are kept as copies, since the second run works on the same
    // objects. Texts composed from what a control already shows are the ones that could differ the
    // second time, for example by gaining a second prefix.
    const FakeLanguageTargets once = t;
    const auto texts = LanguageTexts();
    run(file);
    EXPECT_TRUE(t == once);
    EXPECT_EQ(LanguageTexts(), texts);
    // The lists translated in place keep their selection; the twin follows.
    EXPECT_EQ(t.list("TForm1", "Daylight").items, (std::vector<std::string>{"Dag", "Skumring", "Natt"}));
    EXPECT_EQ(t.list("TForm1", "Daylight2").items, t.list("TForm1", "Daylight").items);
    EXPECT_EQ(t.list("TForm1", "Daylight").selected, 2);
}

TEST_F(LanguageSwitchTest, TrackToRouteChoosesThePickHint) {
    const std::string file = "[BtnHint]\n11=Pick route\n11b=Pick track for a route\n";
    // The same file is used for both runs, so the change from key 11 to key 11b comes from the
    // trackToRoute setting alone.
    run(file);
    EXPECT_EQ(t.get(main("btnPickRt", TextPart::Hint)), "Pick route");
    in.trackToRoute = true;
    run(file);
    EXPECT_EQ(t.get(main("btnPickRt", TextPart::Hint)), "Pick track for a route");
}

TEST_F(LanguageSwitchTest, RadarTargetHintsStartWithTheSensorAndNeverGrow) {
    t.put(main("Arpa1Btn", TextPart::Hint), "Arpa 1");
    t.put(main("Arpa1Btn2", TextPart::Hint), "Arpa 1");
    // The blank between the two words comes from the sensor text itself; the switch joins "X-band
    // " and "targets" without adding one.
    in.sensor_txt_8 = "X-band ";
    run("[ToolBar]\nh14=targets\n");
    EXPECT_EQ(t.get(main("Arpa1Btn", TextPart::Hint)), "X-band targets");
    EXPECT_EQ(t.get(main("Arpa1Btn2", TextPart::Hint)), "X-band targets");
    run("");   // the key missing: the hint stays as it is
    run("");
    // If a missing key put the sensor text before the present hint, the two runs above would have
    // made it "X-band X-band X-band targets".
    EXPECT_EQ(t.get(main("Arpa1Btn", TextPart::Hint)), "X-band targets");
}

TEST_F(LanguageSwitchTest, RadarButtonHintFollowsTheVideoSources) {
    t.put(main("RadarBtn", TextPart::Hint), "Radar overlay");
    t.put(main("RadarBtn2", TextPart::Hint), "");
    // With these two sources both radar buttons get the composed English hint, and the file's h7
    // is not used. The second button starts with an empty hint and ends with the same text as the
    // first.
    in.ecdis_video_source = 4;
    in.other_video_source = 2;
    run("[ToolBar]\nh7=Radar\n");
    EXPECT_EQ(t.get(main("RadarBtn", TextPart::Hint)), "Left:Radar overlay, Right:Video toggle");
    EXPECT_EQ(t.get(main("RadarBtn2", TextPart::Hint)), "Left:Radar overlay, Right:Video toggle");
    // With the other source at -1 the hint comes from h7 again, so the composed text of the run
    // before does not stay.
    in.other_video_source = -1;
    run("[ToolBar]\nh7=Radar\n");
    EXPECT_EQ(t.get(main("RadarBtn", TextPart::Hint)), "Radar");
}

TEST_F(LanguageSwitchTest, SetupPortCaptionNamesTheOwnAddress) {
    // An empty control name means the window itself, so this is the title of TSetupPort.
    t.put({"TSetupPort", ""}, "Nmea data inputs");
    in.ownAddress = "10.0.0.5";
    run("[SetupPort]\n1=Nmea data inputs\n");
    EXPECT_EQ(t.get({"TSetupPort", ""}), "Nmea data inputs (own IP:10.0.0.5)");
    in.routeReplication = true;
    run("");
    EXPECT_EQ(t.get({"TSetupPort", ""}), "! (own IP:10.0.0.5, replication)");
}

TEST_F(LanguageSwitchTest, PlannedSpeedButtonAndCpaListFollowTheSettings) {
    in.plannedSpeedColours = {RgbColour(1, 2, 3), RgbColour(4, 5, 6)};
    run("[AuxText]\n31=Planned speed\n32=Current speed\n");
    EXPECT_EQ(t.get(main("btnWpSpd")), "Planned speed");
    EXPECT_FALSE(t.colours.at("TForm1|btnWpSpd").has_value());   // the system colours
    EXPECT_EQ(t.list("TForm1", "cmbCpaPos").selected, 0);
    // Two settings change at once but reach different controls: wp_eta_curr moves the button from
    // key 31 to key 32 and gives it its own colours, and ais_show_cpa moves the CPA list from
    // entry 0 to entry 1.
    in.wp_eta_curr = true;
    in.ais_show_cpa = true;
    run("[AuxText]\n31=Planned speed\n32=Current speed\n");
    EXPECT_EQ(t.get(main("btnWpSpd")), "Current speed");
    EXPECT_EQ(t.colours.at("TForm1|btnWpSpd"), in.plannedSpeedColours);
    EXPECT_EQ(t.list("TForm1", "cmbCpaPos").selected, 1);
    // ais_show_cpa is still set, so this also shows which setting wins: with both on, the list
    // stands on entry 2.
    in.targets_cpa_pos_all = true;
    run("");
    EXPECT_EQ(t.list("TForm1", "cmbCpaPos").selected, 2);
}

TEST_F(LanguageSwitchTest, CopyDateFormatTakesTheSortListsSecondEntry) {
    t.put(main("dtCopyFrom", TextPart::DisplayFormat), "dd.MM.yy");
    t.putList("TDbObj", "cmbSort", {"name", "x", "c", "d", "e"});
    // The quotes let the value carry blanks and a tab at its ends. The switch trims it to
    // "modified", adds one blank and wraps it in single quotes, which mark literal text in a date
    // format; then it appends dd.MMM.yy. The format put above is replaced, not extended.
    run("[ListDlg]\n8b=\"  modified \t\"\n");
    EXPECT_EQ(t.get(main("dtCopyFrom", TextPart::DisplayFormat)), "'modified 'dd.MMM.yy");
}

// An accepted name gets ".lng" appended. An empty name and names with a slash or a backslash fall
// back to english.lng, so these entries cannot point to a file in another folder.
TEST(LanguageFileName, PlainEntriesOnly) {
    EXPECT_EQ(LanguageFileName("norsk"), "norsk.lng");
    EXPECT_EQ(LanguageFileName(""), "english.lng");
    EXPECT_EQ(LanguageFileName("../etc/passwd"), "english.lng");
    EXPECT_EQ(LanguageFileName("a\\b"), "english.lng");
}

}  // namespace
}  // namespace orveld
