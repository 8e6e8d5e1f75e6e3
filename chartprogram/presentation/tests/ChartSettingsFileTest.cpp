// ChartSettings.ini: reading and writing the five stored override sets, the case-blind keys shared by the
// Inland ENC classes and their S-57 twins, clamping, kept hand-made keys and failed writes.
#include "chartprogram/presentation/ChartSettingsFile.h"

#include "chartprogram/presentation/ClassOverrideSets.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace orveld {
namespace {

// Gives each test its own temporary program folder, so a settings file written by one test is not
// there for the next.
class ChartSettingsFileTest : public ::testing::Test {
protected:
    // The write hook, the override sets and the settings outlive a single test. Clearing them here
    // also covers a test that an ASSERT ended early, for example between setting the hook and
    // removing it.
    void TearDown() override {
        os::setWriteHookForTesting(nullptr);
        resetClassOverrideSetsForTesting();
        resetChartSettingsForTesting();
    }
    std::filesystem::path file() const { return home.path() / "ChartSettings.ini"; }
    testing::TempProgramFolder home;
};

int entriesOf(const os::IniFile& ini, const char* section) { return static_cast<int>(ini.readSection(section).size()); }

TEST_F(ChartSettingsFileTest, TheFileLiesInTheProgramFolder) {
    EXPECT_EQ(ChartSettingsFileName(), home.path() / "ChartSettings.ini");
}

// A missing file counts as a successful read of an empty one: the result is true, the 1 set
// beforehand is gone, and reading leaves no file behind.
TEST_F(ChartSettingsFileTest, NoFileReadsAllZeroAndMakesNoFile) {
    ClassOverrideTable t;
    ClassOverrideEntry(t, 75) = 1;   // every entry is overwritten by a read
    EXPECT_TRUE(ReadClassOverrides(t, file(), "0"));
    EXPECT_FALSE(AnyClassOverrideSet(t));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// The one key ACHBRT must fill the entries of class 3 and class 17000. The count of two non-zero
// entries shows that no other class picked the value up.
TEST_F(ChartSettingsFileTest, ASharedKeyGivesBothClassesItsValue) {
    home.writeFile("ChartSettings.ini", "[2]\r\nACHBRT=-1\r\n");
    ClassOverrideTable t;
    ASSERT_TRUE(ReadClassOverrides(t, file(), "2"));
    EXPECT_EQ(GetClassOverride(t, 3), -1);
    EXPECT_EQ(GetClassOverride(t, 17000), -1);
    int nonZero = 0;
    for (std::int32_t v : t.entries) nonZero += v != 0;
    EXPECT_EQ(nonZero, 2);
}

// Hexadecimal is accepted with "$" or "0x" and taken as a signed 32-bit number, so 0xFFFFFFFF is
// -1 and $FFFFFFFE is -2, clamped to -1. Decimal numbers too large for 32 bits keep their sign
// when clamped. Text that is a number only in part, such as "1.5" or "12abc", gives 0 and not its
// leading digits.
TEST_F(ChartSettingsFileTest, ValuesAreClampedAndNonNumbersReadZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"7", 1},        {"-3", -1},       {"x", 0},          {"1", 1},          {"-1", -1},
        {"0", 0},        {"$1", 1},        {"0x10", 1},       {"0xFFFFFFFF", -1}, {"$FFFFFFFE", -1},
        {"1.5", 0},      {"", 0},          {" 1 ", 1},        {"+1", 1},          {"99999999999999", 1},
        {"-99999999999999", -1},            {"0x123456789", 1}, {"0xZZ", 0},       {"--1", 0},
        {"$", 0},        {"-0", 0},         {"12abc", 0},
    };
    // Each text goes through the file and straight through the converter, so both paths must
    // agree.
    for (const auto& c : cases) {
        home.writeFile("ChartSettings.ini", std::string("[1]\r\nLIGHTS=") + c.text + "\r\n");
        ClassOverrideTable t;
        ASSERT_TRUE(ReadClassOverrides(t, file(), "1"));
        EXPECT_EQ(GetClassOverride(t, 75), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ClassOverrideValueFromText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST_F(ChartSettingsFileTest, KeysAndSectionsMatchWithoutRegardToCase) {
    home.writeFile("ChartSettings.ini", "[3]\r\nadmare=-1\r\nLights=1\r\n");
    ClassOverrideTable t;
    ASSERT_TRUE(ReadClassOverrides(t, file(), "3"));
    EXPECT_EQ(GetClassOverride(t, 1), -1);
    EXPECT_EQ(GetClassOverride(t, 75), 1);
}

// Zeros are written out, not left away. The 208 keys are fewer than the table's entries because a
// class and its twin share one key.
TEST_F(ChartSettingsFileTest, AnAllZeroSetIsWrittenInFull) {
    ClassOverrideTable t;
    ASSERT_TRUE(WriteClassOverrides(t, file(), "0"));
    const os::IniFile ini(file());
    EXPECT_EQ(entriesOf(ini, "0"), 208);
    for (const std::string& key : ini.readSection("0")) EXPECT_EQ(ini.readString("0", key, "?"), "0") << key;
    // Position order; the S-57 spelling of a shared key, which is written first, stays.
    const auto keys = ini.readSection("0");
    EXPECT_EQ(keys.front(), "ADMARE");
    EXPECT_EQ(keys.back(), "unkobj");
}

// Both twins are written to the same key, the S-57 class first, so the Inland ENC value replaces
// it and both read back the same. The pair -1 and 0 gives 0, which shows that the later value wins
// even when it is zero.
TEST_F(ChartSettingsFileTest, TheInlandEncTwinWinsTheSharedEntry) {
    const struct {
        std::int32_t s57;
        std::int32_t inland;
        std::int32_t readBack;
    } cases[] = {{-1, 0, 0}, {0, -1, -1}, {1, -1, -1}, {-1, 1, 1}};
    for (const auto& c : cases) {
        ClassOverrideTable t;
        ClassOverrideEntry(t, 3) = c.s57;
        ClassOverrideEntry(t, 17000) = c.inland;
        ASSERT_TRUE(WriteClassOverrides(t, file(), "4"));
        ClassOverrideTable back;
        ASSERT_TRUE(ReadClassOverrides(back, file(), "4"));
        EXPECT_EQ(GetClassOverride(back, 3), c.readBack) << c.s57 << " " << c.inland;
        EXPECT_EQ(GetClassOverride(back, 17000), c.readBack) << c.s57 << " " << c.inland;
    }
}

// The position of the S-57 class an Inland ENC class 17000-17018 repeats (its key in other letter case).
int s57TwinOf(int position) {
    const std::string_view twin = ClassOverrideKey(position);
    // The S-57 classes take positions 1 to 184; the repeated Inland ENC classes follow from 185.
    for (int q = 1; q < 185; ++q) {
        const std::string_view key = ClassOverrideKey(q);
        // The sizes are compared first because this form of std::equal reads as many characters
        // from the twin as the key has. The casts keep toupper defined for chars above 127.
        if (key.size() == twin.size() && std::equal(key.begin(), key.end(), twin.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return q;
    }
    // Positions start at 1, so 0 can stand for "no twin"; the caller must check it before it
    // subtracts 1 for the index.
    return 0;
}

TEST_F(ChartSettingsFileTest, EveryValueRoundTripsAndHandMadeEntriesSurvive) {
    home.writeFile("ChartSettings.ini", "; kept\r\n[1]\r\nMYOWN=7\r\nLIGHTS=1\r\n[Other]\r\nx=y\r\n");
    ClassOverrideTable t;
    // The values cycle through 0, 1 and -1 for positions 1, 2 and 3, so each permitted value
    // occurs many times.
    for (int p = 1; p <= kClassOverrideCount; ++p) t.entries[static_cast<std::size_t>(p - 1)] = (p % 3) - 1;
    // What a read gives back: each shared entry holds the Inland ENC class's value.
    ClassOverrideTable expected = t;
    // Positions 185 to 203 are classes 17000 to 17018. Position 185 holds (185 % 3) - 1 = 1, so
    // its S-57 twin is expected to read back 1 whatever was set for it.
    for (int p = 185; p <= 203; ++p) {
        const int q = s57TwinOf(p);
        ASSERT_NE(q, 0) << ClassOverrideKey(p);
        expected.entries[static_cast<std::size_t>(q - 1)] = t.entries[static_cast<std::size_t>(p - 1)];
    }
    ASSERT_TRUE(WriteClassOverrides(t, file(), "1"));
    ClassOverrideTable back;
    ASSERT_TRUE(ReadClassOverrides(back, file(), "1"));
    EXPECT_EQ(back.entries, expected.entries);
    const os::IniFile ini(file());
    EXPECT_EQ(ini.readString("1", "MYOWN", ""), "7");
    EXPECT_EQ(ini.readString("Other", "x", ""), "y");
    // The 208 keys of a full set plus MYOWN; LIGHTS was there already and is overwritten, not
    // added a second time.
    EXPECT_EQ(entriesOf(ini, "1"), 209);
    EXPECT_NE(home.readFile("ChartSettings.ini").find("; kept"), std::string::npos);
}

TEST_F(ChartSettingsFileTest, AFailedWriteIsReportedAndAnUnreadableFileIsNotRead) {
    // The hook makes the write fail without touching the disk. It is removed before the folder
    // case below, so that the failures there come from the folder itself.
    os::setWriteHookForTesting([](const char*, const std::filesystem::path&) { return false; });
    ClassOverrideTable t;
    EXPECT_FALSE(WriteClassOverrides(t, file(), "0"));
    os::setWriteHookForTesting(nullptr);
    EXPECT_FALSE(std::filesystem::exists(file()));

    // A folder where the file should be: it cannot be read, and the table keeps what it held.
    std::filesystem::create_directory(file());
    ClassOverrideEntry(t, 75) = 1;
    // Unlike a missing file, an unreadable one gives false and leaves the table alone, so a caller
    // can tell the two apart.
    EXPECT_FALSE(ReadClassOverrides(t, file(), "0"));
    EXPECT_EQ(GetClassOverride(t, 75), 1);
    EXPECT_FALSE(WriteClassOverrides(t, file(), "0"));
}

TEST_F(ChartSettingsFileTest, AllFiveSetsGoToTheirOwnSections) {
    auto& sets = ClassOverrideSets();
    // Sets 0, 2 and 4 hold 1 and sets 1 and 3 hold -1, so a set stored in its neighbour's section
    // would show.
    for (int i = 0; i < 5; ++i) ClassOverrideEntry(sets[static_cast<std::size_t>(i)], 75) = (i % 2) ? -1 : 1;
    {
        os::IniFile ini(file());
        // This call only fills the ini object; save puts it on disk, and the file is then opened
        // afresh to check what was stored.
        WriteAllClassOverrides(ini);
        ASSERT_TRUE(ini.save());
    }
    const os::IniFile written(file());
    EXPECT_EQ(written.readSections(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // Without this reset the sets would still hold the values from above and the check would pass
    // even if nothing were read. The reference taken at the start is used again afterwards, so the
    // reset has to keep the same array.
    resetClassOverrideSetsForTesting();
    ReadAllClassOverrides(written);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetClassOverride(sets[static_cast<std::size_t>(i)], 75), (i % 2) ? -1 : 1) << i;
}

}  // namespace
}  // namespace orveld
