// The built-in English language file shipped in data/default: the sections the program reads, and the
// texts that the program's own defaults give, byte for byte.
#include "chartprogram/startup/LanguageFiles.h"
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orveld {
namespace {

std::filesystem::path englishFile() {
    return std::filesystem::path(ORVELD_DEFAULT_DATA_DIR) / "english.lng";
}

TEST(EnglishLanguageFile, HoldsEverySectionTheProgramReads) {
    ASSERT_TRUE(std::filesystem::exists(englishFile())) << englishFile();
    const os::IniFile lng(englishFile());
    for (const char* section :
         {"PopUps", "Nmea", "ToolBar", "MenuAis", "MenuSafety", "MenuLog", "MenuBoat", "MenuChart", "MenuSetup",
          "MenuData", "BtnHint", "PanelHint", "ArpaDlg", "ListDlg", "PosDlg", "QueryDlg", "SimDlg", "SymbolDlg",
          "TrackDlg", "TideDlg", "SarDlg", "WpDlg", "ReplayDlg", "MarCalc", "SetupPort", "WeatherDlg", "CRoutesDlg",
          "Docking", "FormMU", "BrgList", "AlarmDlg", "ScreenDlg", "PraduSync", "Notice", "AuxText", "F1Text",
          "C-Map", "Server", "Load bmp", "db GetCtInfo ERROR"})
        EXPECT_TRUE(lng.sectionExists(section)) << section;
    for (int k = 2; k <= 43; ++k) EXPECT_TRUE(lng.valueExists("F1Text", std::to_string(k))) << k;
    EXPECT_FALSE(lng.valueExists("AuxText", "30"));
    EXPECT_FALSE(lng.valueExists("MenuChart", "1e"));
}

TEST(EnglishLanguageFile, CarriesTheProgramsOwnTexts) {
    const os::IniFile lng(englishFile());
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    } const cases[] = {
        {"PraduSync", "1", "A chart update has been received, apply it now?"},
        {"PraduSync", "8", "Charts are being chekced for updates, making this function unavailable right"},
        {"PraduSync", "9", "now. Please try again in a couple of minutes."},
        {"AuxText", "40", "The route has been saved as"},
        {"AuxText", "42", "No valid routes were found to import in"},   // the reader trims the trailing blank
        {"ListDlg", "10a", "modified"},
        {"ListDlg", "10b", "map center"},
        {"AlarmDlg", "1", "Alert object type (Right click: Center)"},
        {"MenuSetup", "2h", "Load Charts"},
        {"MenuData", "2a", "to file"},
        {"MenuData", "2d", "Delete"},
        {"ToolBar", "h7c", "Left:Radar overlay, Right:Video toggle"},
        // The colour-scheme and orientation lists name their entries (placeholders told the operator nothing).
        {"ToolBar", "2a", "Day"},
        {"ToolBar", "2c", "Night"},
        {"ToolBar", "3a", "North up"},
        {"ToolBar", "3e", "Radar 2"},
        {"Nmea", "h3", "Cursor position, Bearing and distanse"},
        {"ScreenDlg", "4", "Take Screenshot"},
        // The bearing list's column titles (the switch sets them over the window's own).
        {"BrgList", "1", "Note"},
        {"BrgList", "4", "LOP"},
        // The calculator's and the docking panel's own texts.
        {"MarCalc", "1", "Maritime calculations"},
        {"MarCalc", "15", "Select EP for DR"},
        {"Docking", "3", "Drag          Wind         Circle"},
    };
    for (const auto& c : cases) EXPECT_EQ(lng.readString(c.section, c.key, "?"), c.text) << c.section << " " << c.key;
    EXPECT_NE(LanguageMessageText(englishFile(), "C-Map", 102), "Error:102");
    EXPECT_EQ(LanguageMessageText(englishFile(), "C-Map", 999), "Error:999");
}

}  // namespace
}  // namespace orveld
