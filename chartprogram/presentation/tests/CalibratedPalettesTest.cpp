#include "chartprogram/presentation/CalibratedPalettes.h"

#include <gtest/gtest.h>

#include <map>

#include "ColourFiles.h"
#include "chartprogram/presentation/ColorCalibrator.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

using testsupport::palText;

// A program folder with the six S-52 and INT-1 tables (levels from 10, 20, 30 for S-52 day, dusk, night and
// 40, 50, 60 for INT-1), a monitor file, and the chart manager's presentation list made by the real library.
class PaletteWorld {
public:
    PaletteWorld()
    {
        home.writeFile("Color/S52-DAY.PAL", palText("DAY", 10));
        home.writeFile("Color/S52-DUSK.PAL", palText("DUSK", 20));
        home.writeFile("Color/S52-NIGHT.PAL", palText("NIGHT", 30));
        home.writeFile("Color/INT1-DAY.PAL", palText("DAY", 40));
        home.writeFile("Color/INT1-DUSK.PAL", palText("DUSK", 50));
        home.writeFile("Color/INT1-NIGHT.PAL", palText("NIGHT", 60));
        home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=255\r\nBackDusk=255\r\nBackNight=255\r\n");
        folder = (home.path() / "Color").string() + "/";
    }

    void add(const std::string& name)
    {
        TMapSymbolization s{nullptr, name, {}, chartengine::defaultTopicId()};
        if (chartengine::isKnownPresentationName(name)) {
            EXPECT_EQ(library.Create(s.topicId, name, 3779.5, 3779.5, s.presentation), com::S_OK);
        }
        list.push_back(s);
    }

    // The presentation's registry subkey and, when colours are given, its palette file "<pres>/<palette>.pal".
    void registerPalette(const std::string& name, const std::string& paletteName, const std::string& fileText = {})
    {
        const std::string key = "SOFTWARE\\C-Map\\Topics\\{4c0d7c80-be95-11d2-8d71-008048c219d3}\\Pres\\" + name;
        const std::string dir = "pres-" + name;
        ASSERT_TRUE(os::Registry::machine().writeString(key, "Path", (home.path() / dir).string()));
        ASSERT_TRUE(os::Registry::machine().writeString(key, "Name", paletteName));
        if (!fileText.empty()) home.writeFile(dir + "/" + paletteName + ".pal", fileText);
    }

    com::HRESULT write(const char* file, bool calibrate) { return WriteCalibratedPalettes(folder + file, folder, &list, calibrate); }
    std::string text(const char* file) const { return home.readFile(std::string("Color/") + file); }
    std::unique_ptr<os::IniFile> ini(const char* file) const { return os::IniFile::fromText(text(file)); }

    testing::TempProgramFolder home;
    chartengine::PresentationLibrary library;
    std::vector<TMapSymbolization> list;
    std::string folder;
};

std::string rgbList(std::initializer_list<std::array<int, 3>> colours)
{
    std::string s;
    for (const auto& c : colours) s += "RGB(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ");";
    return s;
}

// The colour list a table written by palText gives, sorted by token index (all 63 known tokens).
std::string tableList(int base)
{
    std::string s;
    for (int i = 0; i < 63; ++i) s += rgbList({{std::min(base + i, 255), std::min(base + i + 1, 255), std::min(base + i + 2, 255)}});
    return s;
}

// Key names of a section in file order.
std::vector<std::string> keysOf(const os::IniFile& ini, const char* section) { return ini.readSection(section); }

TEST(CalibratedPalettes, RefusesBadArgumentsAndMissingFilesWithoutTouchingTheOldFile)
{
    PaletteWorld w;
    w.add("S52");
    w.home.writeFile("Color/Orveld.pal", "old");
    const std::vector<TMapSymbolization> empty;
    EXPECT_EQ(WriteCalibratedPalettes(w.folder + "Orveld.pal", w.folder, &empty, true), com::E_INVALIDARG);
    EXPECT_EQ(WriteCalibratedPalettes(w.folder + "Orveld.pal", w.folder, nullptr, true), com::E_INVALIDARG);
    EXPECT_EQ(WriteCalibratedPalettes("", w.folder, &w.list, true), com::E_INVALIDARG);
    EXPECT_EQ(WriteCalibratedPalettes(w.folder + "Orveld.pal", "", &w.list, true), com::E_INVALIDARG);
    EXPECT_EQ(w.text("Orveld.pal"), "old");

    // One INT-1 table missing stops the standard file too, although it reads none of them.
    std::filesystem::remove(w.home.path() / "Color/INT1-NIGHT.PAL");
    w.home.writeFile("Color/Standard.pal", "old standard");
    EXPECT_EQ(w.write("Standard.pal", false), com::E_ABORT);
    EXPECT_EQ(w.write("Orveld.pal", true), com::E_ABORT);
    EXPECT_EQ(w.text("Standard.pal"), "old standard");
    EXPECT_EQ(w.text("Orveld.pal"), "old");

    w.home.writeFile("Color/INT1-NIGHT.PAL", palText("NIGHT", 60));
    std::filesystem::remove(w.home.path() / "Color/Monitor.cfg");
    EXPECT_EQ(w.write("Orveld.pal", true), com::E_ABORT);
    EXPECT_EQ(w.text("Orveld.pal"), "old");
}

TEST(CalibratedPalettes, CalibratedS52AndCMapSectionsComeFromTheColourTables)
{
    PaletteWorld w;
    for (const char* name : {"S52", "GeoImage", "C-Map"}) w.add(name);
    // The monitor-calibrated day table is preferred; without a calibrated dusk table the plain one is used.
    w.home.writeFile("Color/Auto_S52-DAY.PAL", palText("DAY", 100));
    w.home.writeFile("Color/Auto_S52-NIGHT.PAL", palText("NIGHT", 150));
    w.home.writeFile("Color/Orveld.pal", "[Old]\r\nColors=1\r\n");
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);

    const std::string text = w.text("Orveld.pal");
    const auto ini = w.ini("Orveld.pal");
    EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"S52", "CMap"}));   // no "GeoImage", nothing old
    const std::vector<std::string> order = {"Colors", "Day Bright", "Dusk", "Day Whiteback", "Night", "Day Blackback"};
    EXPECT_EQ(keysOf(*ini, "S52"), order);
    EXPECT_EQ(keysOf(*ini, "CMap"), order);
    EXPECT_EQ(ini->readInteger("S52", "Colors", 0), 63);
    EXPECT_EQ(ini->readString("S52", "Day Bright", ""), tableList(100));
    EXPECT_EQ(ini->readString("S52", "Dusk", ""), tableList(20));
    EXPECT_EQ(ini->readString("S52", "Day Whiteback", ""), tableList(20));
    EXPECT_EQ(ini->readString("S52", "Night", ""), tableList(150));
    EXPECT_EQ(ini->readString("S52", "Day Blackback", ""), tableList(150));
    EXPECT_EQ(ini->readString("CMap", "Day Bright", ""), tableList(40));
    EXPECT_EQ(ini->readString("CMap", "Night", ""), tableList(60));
    EXPECT_NE(text.find("[S52]\r\nColors=63\r\nDay Bright=RGB(100,101,102);RGB(101,102,103);"), std::string::npos);
}

TEST(CalibratedPalettes, UnknownTokensSortFirstAndCount)
{
    PaletteWorld w;
    w.add("S52");
    auto tokens = testsupport::tokenNames();
    tokens.insert(tokens.begin() + 5, "XXXXX");   // a token outside the list, between CHGRF and CHRED
    w.home.writeFile("Color/Auto_S52-DAY.PAL", palText("DAY", 0, tokens));
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    const auto ini = w.ini("Orveld.pal");
    EXPECT_EQ(ini->readInteger("S52", "Colors", 0), 64);
    const std::string day = ini->readString("S52", "Day Bright", "");
    EXPECT_EQ(day.substr(0, 27), "RGB(5,6,7);RGB(0,1,2);RGB(1");   // index -1 before index 0
}

TEST(CalibratedPalettes, AnUnreadableCalibratedTableEndsTheWalk)
{
    PaletteWorld w;
    for (const char* name : {"CSI", "S52", "C-Map"}) w.add(name);
    w.home.writeFile("Color/Auto_S52-DUSK.PAL", palText("DUSK", 0, {"NODTA", "CHBLK"}));   // no BKAJ2 line
    ASSERT_EQ(w.write("Orveld.pal", true), com::E_FAIL);
    const auto ini = w.ini("Orveld.pal");
    // The presentation before keeps its section, "S52" what it had before the dusk table, "CMap" nothing.
    EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"CSI", "S52"}));
    EXPECT_EQ(keysOf(*ini, "S52"), (std::vector<std::string>{"Colors", "Day Bright"}));
    EXPECT_EQ(keysOf(*ini, "CSI").size(), 6u);
}

TEST(CalibratedPalettes, BacklightCompensationRaisesTheValue)
{
    PaletteWorld w;
    w.add("CSI");
    // Greys stay grey; each palette type takes its backlight level: Day Bright the day level, Day
    // Blackback and Dusk the dusk level, Day Whiteback and Night the night level.
    w.registerPalette("CSI", "CSIPal",
                      "[CSIPal]\r\nColors=3\r\nDay Bright=RGB(80,80,80);RGB(100,100,100);RGB(80,40,0);\r\n"
                      "Day Blackback=RGB(3,3,3);RGB(5,5,5);\r\nDusk=RGB(3,3,3);\r\nDay Whiteback=RGB(200,200,200);\r\n"
                      "Night=RGB(200,200,200);RGB(0,0,0);\r\n");
    w.home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=85\r\nBackDusk=170\r\nBackNight=240\r\n");
    ASSERT_EQ(w.write("Standard.pal", false), com::S_OK);
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);

    const auto calibrated = w.ini("Orveld.pal");
    EXPECT_EQ(keysOf(*calibrated, "CSIPal"), (std::vector<std::string>{"Colors", "Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night"}));
    EXPECT_EQ(calibrated->readInteger("CSIPal", "Colors", 0), 3);
    EXPECT_EQ(calibrated->readString("CSIPal", "Day Bright", ""), rgbList({{240, 240, 240}, {255, 255, 255}, {240, 120, 0}}));
    EXPECT_EQ(calibrated->readString("CSIPal", "Day Blackback", ""), rgbList({{4, 4, 4}, {8, 8, 8}}));   // 4.5 and 7.5: even
    EXPECT_EQ(calibrated->readString("CSIPal", "Dusk", ""), rgbList({{4, 4, 4}}));
    EXPECT_EQ(calibrated->readString("CSIPal", "Day Whiteback", ""), rgbList({{212, 212, 212}}));   // 212.5
    EXPECT_EQ(calibrated->readString("CSIPal", "Night", ""), rgbList({{212, 212, 212}, {0, 0, 0}}));
    // The standard file keeps the colours as they are.
    const auto standard = w.ini("Standard.pal");
    EXPECT_EQ(standard->readString("CSIPal", "Day Bright", ""), rgbList({{80, 80, 80}, {100, 100, 100}, {80, 40, 0}}));
    EXPECT_EQ(standard->readString("CSIPal", "Day Whiteback", ""), rgbList({{200, 200, 200}}));

    // Level 90: the factor lies just below 255/90, so 9 becomes 25 (25.4999...), not 26.
    w.home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=90\r\n");
    w.registerPalette("CSI", "CSIPal", "[CSIPal]\r\nColors=1\r\nDay Bright=RGB(9,9,9);\r\n");
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    EXPECT_EQ(w.ini("Orveld.pal")->readString("CSIPal", "Day Bright", ""), rgbList({{25, 25, 25}}));
}

TEST(CalibratedPalettes, MonitorLevelsFromTheAutomaticMonitorFileOnly)
{
    PaletteWorld w;
    w.add("CSI");
    w.registerPalette("CSI", "CSIPal", "[CSIPal]\r\nColors=1\r\nDay Bright=RGB(80,80,80);\r\nDusk=RGB(80,80,80);\r\nNight=RGB(80,80,80);\r\n");
    // Auto_Monitor.cfg wins; its missing dusk level is 255 although monitor.cfg has one.
    w.home.writeFile("Color/Auto_Monitor.cfg", "[Monitor]\r\nBackDay=170\r\nBackNight=0\r\n");
    w.home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=85\r\nBackDusk=85\r\nBackNight=85\r\n");
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    auto ini = w.ini("Orveld.pal");
    EXPECT_EQ(ini->readString("CSIPal", "Day Bright", ""), rgbList({{120, 120, 120}}));
    EXPECT_EQ(ini->readString("CSIPal", "Dusk", ""), rgbList({{80, 80, 80}}));
    EXPECT_EQ(ini->readString("CSIPal", "Night", ""), rgbList({{80, 80, 80}}));   // level 0 counts as 255

    // Levels that are empty, no integer or beyond 255 count as 255 as well.
    std::filesystem::remove(w.home.path() / "Color/Auto_Monitor.cfg");
    w.home.writeFile("Color/monitor.cfg", "[monitor]\r\nbackday=\r\nBackDusk=abc\r\nBackNight=300\r\n");
    std::filesystem::remove(w.home.path() / "Color/Monitor.cfg");
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    ini = w.ini("Orveld.pal");
    for (const char* key : {"Day Bright", "Dusk", "Night"}) EXPECT_EQ(ini->readString("CSIPal", key, ""), rgbList({{80, 80, 80}})) << key;
}

TEST(CalibratedPalettes, FullBacklightGivesTheStandardColours)
{
    PaletteWorld w;
    for (const char* name : {"S52", "C-Map", "CSI", "SeaRoutes"}) w.add(name);
    ASSERT_EQ(w.write("Standard.pal", false), com::S_OK);
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    const auto standard = w.ini("Standard.pal");
    const auto calibrated = w.ini("Orveld.pal");
    // Without registry entries the presentations' own colours come from the engine under their names.
    EXPECT_EQ(standard->readSections(), (std::vector<std::string>{"S52", "C-Map", "CSI", "SeaRoutes"}));
    EXPECT_EQ(calibrated->readSections(), (std::vector<std::string>{"S52", "CMap", "CSI", "SeaRoutes"}));
    for (const char* section : {"CSI", "SeaRoutes"}) {
        EXPECT_EQ(calibrated->readSectionValues(section), standard->readSectionValues(section)) << section;
        EXPECT_EQ(standard->readInteger(section, "Colors", 0), 63);
    }
    // The engine's colours, in palette order, one "RGB(r,g,b);" each.
    std::vector<chartengine::tagCMColorEntry> night(63);
    ASSERT_EQ(w.list[2].presentation->GetColours(4, 63, night.data()), com::S_OK);
    std::string expected;
    for (const auto& e : night) expected += rgbList({{chartengine::redOf(e.colour), chartengine::greenOf(e.colour), chartengine::blueOf(e.colour)}});
    EXPECT_EQ(standard->readString("CSI", "Night", ""), expected);
}

TEST(CalibratedPalettes, OwnPalettesFromTheRegistryFileThenTheEngine)
{
    PaletteWorld w;
    for (const char* name : {"S52", "C-Map", "CSI", "SeaRoutes", "TestS52"}) w.add(name);
    // Without calibration "S52" and "C-Map" are palettes like any other, under their registry palette names.
    w.registerPalette("S52", "S52Pal", "[S52Pal]\r\nColors=2\r\nDay Bright=RGB(1,2,3);RGB(4,5,6);\r\nDusk=RGB(7,8,9);RGB(1,1,1);\r\n");
    w.registerPalette("C-Map", "CMapPal");   // a palette name without a file: the engine's colours under it
    // 40 colours in the file against the engine's 63: the types the file lacks stay out.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "RGB(1,1,1);";
    w.registerPalette("CSI", "CSIPal", "[CSIPal]\r\nColors=40\r\nDay Bright=" + forty + "\r\n");
    // An empty "Day Bright": "Colors" 0 at first, then the engine's count, and every type from the engine.
    w.registerPalette("SeaRoutes", "SeaPal", "[SeaPal]\r\nColors=63\r\nDay Bright=\r\n");
    // 63 colours in the file: the engine adds what the file lacks, after the file's keys.
    std::string full;
    for (int i = 0; i < 63; ++i) full += "RGB(2,2,2);";
    w.registerPalette("TestS52", "TestPal", "[TestPal]\r\nColors=63\r\nDusk=" + full + "\r\n");
    ASSERT_EQ(w.write("Standard.pal", false), com::S_OK);

    const auto ini = w.ini("Standard.pal");
    EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"S52Pal", "CMapPal", "CSIPal", "SeaPal", "TestPal"}));
    // The S52 file gives two colours; the engine's 63 do not fit them, so only the file's types are there.
    EXPECT_EQ(keysOf(*ini, "S52Pal"), (std::vector<std::string>{"Colors", "Day Bright", "Dusk"}));
    EXPECT_EQ(ini->readString("S52Pal", "Dusk", ""), "RGB(7,8,9);RGB(1,1,1);");
    EXPECT_EQ(keysOf(*ini, "CMapPal"), (std::vector<std::string>{"Colors", "Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night"}));
    EXPECT_EQ(keysOf(*ini, "CSIPal"), (std::vector<std::string>{"Colors", "Day Bright"}));
    EXPECT_EQ(ini->readInteger("CSIPal", "Colors", 0), 40);
    EXPECT_EQ(ini->readInteger("SeaPal", "Colors", 0), 63);
    EXPECT_EQ(keysOf(*ini, "SeaPal"), (std::vector<std::string>{"Colors", "Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night"}));
    EXPECT_EQ(keysOf(*ini, "TestPal"), (std::vector<std::string>{"Colors", "Dusk", "Day Bright", "Day Blackback", "Day Whiteback", "Night"}));
    EXPECT_EQ(ini->readString("TestPal", "Dusk", ""), full);
}

TEST(CalibratedPalettes, PresentationsSharingAPaletteNameShareOneSection)
{
    PaletteWorld w;
    for (const char* name : {"SeaRoutes", "TestS52"}) w.add(name);
    w.registerPalette("SeaRoutes", "Shared", "[Shared]\r\nColors=2\r\nDay Bright=RGB(1,1,1);RGB(2,2,2);\r\nNight=RGB(3,3,3);RGB(4,4,4);\r\n");
    w.registerPalette("TestS52", "Shared", "[Shared]\r\nColors=2\r\nDay Bright=RGB(9,9,9);RGB(8,8,8);\r\n");
    ASSERT_EQ(w.write("Standard.pal", false), com::S_OK);
    const auto ini = w.ini("Standard.pal");
    EXPECT_EQ(ini->readSections(), std::vector<std::string>{"Shared"});
    EXPECT_EQ(ini->readString("Shared", "Day Bright", ""), "RGB(9,9,9);RGB(8,8,8);");   // the later one's
    EXPECT_EQ(ini->readString("Shared", "Night", ""), "RGB(3,3,3);RGB(4,4,4);");       // kept from the earlier
}

TEST(CalibratedPalettes, ColourFolderNamesIgnoreLetterCase)
{
    PaletteWorld w;
    w.add("S52");
    std::filesystem::rename(w.home.path() / "Color/S52-DUSK.PAL", w.home.path() / "Color/s52-dusk.pal");
    std::filesystem::rename(w.home.path() / "Color/Monitor.cfg", w.home.path() / "Color/MONITOR.CFG");
    ASSERT_EQ(w.write("Orveld.pal", true), com::S_OK);
    EXPECT_EQ(w.ini("Orveld.pal")->readString("S52", "Dusk", ""), tableList(20));
}

}  // namespace
}  // namespace orveld
