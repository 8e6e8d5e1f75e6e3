/*
 * Checks the ini reader and writer on text held in memory and on real files. Most tests parse a
 * text with fromText, ask for values or change them, and compare toText byte for byte, since lines
 * that were not edited must survive a rewrite. The later tests work in a temporary program folder
 * and cover saving, including the save that the destructor makes by itself. That save is why tests
 * that leave a failed change behind clear the file name before the object goes out of scope.
 */
#include "platform/os/IniFile.h"

#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <clocale>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orveld::os {
namespace {

using testing::TempProgramFolder;

// The blanks around Port_Baud_1, its value and the Options header are deliberate: lookups must
// ignore them, while an unedited line must keep them. WritesKeepEverythingElseInOrder spells out
// the whole text again, so a change here needs the same change there.
constexpr std::string_view kMirrow =
    "; written by Setup\r\n"
    "[NmeaPort]\r\n"
    "sensor_port_1=3\r\n"
    "  Port_Baud_1 = 2  \r\n"
    "export_id=  ABC def  \r\n"
    "hex=0x1F\r\n"
    "\r\n"
    "; options follow\r\n"
    "[ Options ]\r\n"
    "day_mode=1\r\n"
    "unknown_key=keep me\r\n";

TEST(IniFile, SectionsAndKeysIgnoreCaseAndBlanks) {
    auto ini = IniFile::fromText(kMirrow);
    EXPECT_EQ(ini->readInteger("nmeaport", "SENSOR_PORT_1", 0), 3);
    EXPECT_EQ(ini->readInteger("NmeaPort", "port_baud_1", 0), 2);
    EXPECT_EQ(ini->readString("NMEAPORT", "export_id", "x"), "ABC def");
    EXPECT_EQ(ini->readInteger("options", "Day_Mode", 0), 1);
    EXPECT_TRUE(ini->sectionExists("OPTIONS"));
    EXPECT_FALSE(ini->sectionExists("ShipData"));
    EXPECT_TRUE(ini->valueExists("Options", "UNKNOWN_KEY"));
    EXPECT_FALSE(ini->valueExists("Options", "sensor_port_1"));
    // Names come back in file order, in the file's spelling but without the blanks, so "[ Options
    // ]" is listed as "Options". The extra parentheses keep the macro from splitting the braces at
    // their comma.
    EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"NmeaPort", "Options"}));
    EXPECT_EQ(ini->readSection("nmeaport"),
              (std::vector<std::string>{"sensor_port_1", "Port_Baud_1", "export_id", "hex"}));
    EXPECT_EQ(ini->readSectionValues("Options"), (std::vector<std::string>{"day_mode=1", "unknown_key=keep me"}));
    EXPECT_TRUE(ini->readSection("absent").empty());
}

TEST(IniFile, NumbersReadLikeTheWindowsProfile) {
    // The two number defaults differ from every parsed result in the table, so a row showing -7 or
    // -7.5 means the text was rejected. Nothing is read in part: "12abc" gives -7, not 12, and
    // "1.5" as an integer gives -7, not 1.
    struct Case {
        const char* text;
        int asInt;           // default -7
        double asFloat;      // default -7.5
        bool asBool;         // default true
    };
    // Hexadecimal counts for integers only: "0x1F" reads as 31 but as a float falls back to -7.5.
    // Hex may fill all 32 bits, so 0xFFFFFFFF wraps to -1, whereas decimal 2147483648 is one past
    // the int range and is refused.
    const Case cases[] = {
        {"42", 42, 42.0, true},
        {"-15", -15, -15.0, true},
        {"+8", 8, 8.0, true},
        {"0", 0, 0.0, false},
        {"0x1F", 31, -7.5, true},
        {"0XfF", 255, -7.5, true},
        {"0xFFFFFFFF", -1, -7.5, true},      // the bits of a colour value
        {"$10", 16, -7.5, true},
        {"0x1FFFFFFFF", -7, -7.5, true},     // more than 32 bits
        {"0x", -7, -7.5, true},
        {"2147483647", 2147483647, 2147483647.0, true},
        {"2147483648", -7, 2147483648.0, true},   // out of int range
        {"12abc", -7, -7.5, true},
        {"1.5", -7, 1.5, true},
        {"-0.25", -7, -0.25, true},
        {"1e3", -7, 1000.0, true},
        {"1,5", -7, -7.5, true},             // point only, whatever the locale
        {"", -7, -7.5, true},
        {"true", -7, -7.5, true},
        {"nan", -7, -7.5, true},
        {"inf", -7, -7.5, true},
        {"--3", -7, -7.5, true},
        {"++3", -7, -7.5, true},
        {"\"12\"", 12, 12.0, true},     // enclosing quotes are dropped before the number is read
        {"'0x10'", 16, -7.5, true},
        {"\"12", -7, -7.5, true},
    };
    for (const auto& c : cases) {
        auto ini = IniFile::fromText(std::string("[S]\r\nk=") + c.text + "\r\n");
        EXPECT_EQ(ini->readInteger("S", "k", -7), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(ini->readFloat("S", "k", -7.5), c.asFloat) << c.text;
        EXPECT_EQ(ini->readBool("S", "k", true), c.asBool) << c.text;
        // The rows above use true as default and nearly all expect true; a missing key with
        // default false shows that the default itself is handed back.
        EXPECT_FALSE(ini->readBool("S", "missing", false)) << c.text;
    }
}

TEST(IniFile, StringsLoseBlanksAndOneEnclosingPairOfQuotes) {
    struct Case {
        const char* line;
        const char* value;
    };
    // Outer blanks go first, then one matching pair of quotes, so blanks inside the quotes stay. A
    // lone or mismatched quote is ordinary text, and the line splits at its first equals sign:
    // "k=a=b" has the value "a=b".
    const Case cases[] = {
        {"k=", ""},                       // present but empty: not the default
        {"k =  two words  ", "two words"},
        {"k=\"  kept blanks  \"", "  kept blanks  "},
        {"k='single'", "single"},
        {"k=\"\"quoted twice\"\"", "\"quoted twice\""},
        {"k=\"mixed'", "\"mixed'"},
        {"k=\"", "\""},
        {"k=a=b", "a=b"},
    };
    for (const auto& c : cases) {
        auto ini = IniFile::fromText(std::string("[S]\r\n") + c.line + "\r\n");
        // No row expects "def", so getting it would mean that the key was not found; "k=" must
        // give an empty string instead.
        EXPECT_EQ(ini->readString("S", "k", "def"), c.value) << c.line;
        EXPECT_EQ(ini->readSectionValues("S"), std::vector<std::string>{std::string("k=") + c.value}) << c.line;
    }
}

TEST(IniFile, FloatsUseAPointWhateverTheLocale) {
    // A locale with a decimal comma, when the machine has one, must change nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // Where this locale is not installed the call returns null and changes nothing, so the checks
    // then run in the current locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    auto ini = IniFile::fromText("");
    for (double v : {0.1, -123.456, 1e-7, 5e20, 1.0 / 3.0, 59.999999999}) {
        ini->writeFloat("F", "v", v);
        EXPECT_EQ(ini->readString("F", "v", "").find(','), std::string::npos);
        // Compared exactly, not nearly: the written text must carry enough digits to give back the
        // same double, even for 1.0 / 3.0.
        EXPECT_EQ(ini->readFloat("F", "v", 0.0), v);
    }
    ini->writeFloat("F", "v", 2.5);
    EXPECT_EQ(ini->readString("F", "v", ""), "2.5");
    // The locale belongs to the whole process, so it must be put back before other tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IniFile, WritesKeepEverythingElseInOrder) {
    auto ini = IniFile::fromText(kMirrow);
    EXPECT_FALSE(ini->modified());
    ini->writeInteger("NMEAPORT", "port_baud_1", 4);       // existing key: rewritten in place, its spelling kept
    ini->writeString("NmeaPort", "new_key", "v");           // new key: after the last key of the section
    ini->writeBool("ShipData", "flag", true);               // new section: at the end
    ini->writeInteger("Options", "day_mode", 1);            // same value: no change
    EXPECT_TRUE(ini->modified());
    // Only the edited line is normalised: "  Port_Baud_1 = 2  " becomes "Port_Baud_1=4", while
    // export_id keeps its blanks. The new key goes before the blank line that closes its section,
    // not after it.
    EXPECT_EQ(ini->toText(),
              "; written by Setup\r\n"
              "[NmeaPort]\r\n"
              "sensor_port_1=3\r\n"
              "Port_Baud_1=4\r\n"
              "export_id=  ABC def  \r\n"
              "hex=0x1F\r\n"
              "new_key=v\r\n"
              "\r\n"
              "; options follow\r\n"
              "[ Options ]\r\n"
              "day_mode=1\r\n"
              "unknown_key=keep me\r\n"
              "[ShipData]\r\n"
              "flag=1\r\n");
}

TEST(IniFile, UnchangedTextRoundTripsWithCrLf) {
    // A lone LF, a CR LF, a lone CR and the end of the text each end a line, so this gives four
    // lines, all written back with CR LF.
    auto ini = IniFile::fromText("[A]\nx=1\r\ny=2\rz=3");
    EXPECT_EQ(ini->toText(), "[A]\r\nx=1\r\ny=2\r\nz=3\r\n");
    // The UTF-8 byte order mark must not hide the first section header, yet it has to be there
    // again on output.
    auto bom = IniFile::fromText("\xEF\xBB\xBF[Options]\r\nday_mode=1\r\n");
    EXPECT_EQ(bom->readInteger("Options", "day_mode", 0), 1);
    EXPECT_EQ(bom->toText(), "\xEF\xBB\xBF[Options]\r\nday_mode=1\r\n");
}

TEST(IniFile, ValueWithLineBreakCannotForgeLines) {
    auto ini = IniFile::fromText("[Route]\r\n");
    ini->writeString("Route", "name", "Kiel\r\n[Options]\r\nday_mode=0");
    // Parsed afresh because only a second read shows whether the value broke out of its line. Each
    // CR and each LF has become one blank, hence the two blanks after "Kiel".
    auto again = IniFile::fromText(ini->toText());
    EXPECT_FALSE(again->sectionExists("Options"));
    EXPECT_EQ(again->readString("Route", "name", ""), "Kiel  [Options]  day_mode=0");
}

TEST(IniFile, BrokenLinesAreKeptAndTheRestReads) {
    std::string text =
        "garbage before any section\r\n"
        "x=1\r\n"
        "[Good]\r\n"
        "no equals sign\r\n"
        "[unterminated\r\n"
        "=value without key\r\n"
        "a=1\r\n"
        "bin\x01\xff\xfe=\x80\x81\r\n"
        "nul";
    // Appended separately because a NUL inside the literal would end the string there.
    text.push_back('\0');
    text += "key=2\r\n";
    text += std::string(200000, 'L') + "\r\n";
    text += "b=" + std::string(100000, '9') + "\r\n";
    text += "[Good2]\r\nc=3\r\n";
    auto ini = IniFile::fromText(text);
    // The unterminated header does not open a section, so the keys after it still belong to Good.
    EXPECT_EQ(ini->readInteger("Good", "a", 0), 1);
    EXPECT_EQ(ini->readInteger("Good", "b", -1), -1);       // a number far out of range
    EXPECT_EQ(ini->readInteger("Good2", "c", 0), 3);
    EXPECT_FALSE(ini->valueExists("Good", "x"));             // keys before any section are not read
    EXPECT_FALSE(ini->sectionExists("unterminated"));
    // The length 7 is given (3 + 1 + 3) because without it the key would stop at the NUL and be
    // "nul".
    EXPECT_EQ(ini->readString("Good", std::string("nul\0key", 7), ""), "2");
    EXPECT_EQ(ini->readString("Good", "bin\x01\xff\xfe", ""), "\x80\x81");
    // Nothing is lost on a round trip.
    auto again = IniFile::fromText(ini->toText());
    EXPECT_EQ(again->toText(), ini->toText());
    EXPECT_NE(ini->toText().find("no equals sign\r\n[unterminated\r\n=value without key\r\n"), std::string::npos);
}

// A file cut in the middle of a line or overwritten with garbage: the stray lines are found and a clean
// file keeps every readable key, comment and section.
TEST(IniFile, StrayLinesAreCountedAndDropped) {
    struct Case {
        const char* name;
        std::string text;
        int stray;
    };
    // A key line before the first section counts as stray too, so the second garbage case gives 2.
    // A key with an empty value and a "#" comment do not. The length 17 carries the two NUL bytes
    // into the text.
    const Case cases[] = {
        {"clean file with comments and blanks", "; c\r\n# c\r\n\r\n[A]\r\nk=1\r\n  \r\n; c\r\nm=\r\n", 0},
        {"cut in the middle of a key", "[NmeaPort]\r\nport_active_1=1\r\nsensor_po", 1},
        {"garbage before the first section", "\x7f\x45LF\x02\x01\r\nx=1\r\n[A]\r\nk=1\r\n", 2},
        {"unterminated section header", "[A]\r\nk=1\r\n[Sel\r\n", 1},
        {"control bytes inside a key line", std::string("[A]\r\nk=1\0\0\r\nm=2\r\n", 17), 1},
        {"value of high Windows-1252 bytes is no garbage", "[A]\r\nname=\xe6\xf8\xe5\r\n", 0},
    };
    for (const Case& c : cases) {
        auto ini = IniFile::fromText(c.text);
        EXPECT_EQ(ini->strayLineCount(), c.stray) << c.name;
        const std::string before = ini->toText();
        ini->dropStrayLines();
        EXPECT_EQ(ini->strayLineCount(), 0) << c.name;
        // Dropping marks the file as modified only when a line was really removed, so a clean file
        // is not rewritten for nothing.
        EXPECT_EQ(ini->modified(), c.stray > 0) << c.name;
        if (c.stray == 0) {
            EXPECT_EQ(ini->toText(), before) << c.name;
        }
    }
    auto ini = IniFile::fromText("junk\r\n[A]\r\n; kept\r\nk=1\r\nsensor_po\r\n[B]\r\nm=2\r\n");
    ini->dropStrayLines();
    EXPECT_EQ(ini->toText(), "[A]\r\n; kept\r\nk=1\r\n[B]\r\nm=2\r\n");
}

TEST(IniFile, DuplicateSectionsAndKeysFirstWins) {
    auto ini = IniFile::fromText("[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\nm=4\r\n");
    EXPECT_EQ(ini->readInteger("A", "k", 0), 1);
    // Sections whose names differ only in case read as one: m stands only under the second header,
    // "[a]".
    EXPECT_EQ(ini->readInteger("A", "m", 0), 4);
    EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"A"}));
    ini->deleteKey("A", "K");
    // Every duplicate has to go. If only the first k were removed, k=2 or k=3 would come to light
    // and the key would seem to return.
    EXPECT_FALSE(ini->valueExists("A", "k"));
    EXPECT_TRUE(ini->valueExists("A", "m"));
    ini->eraseSection("a");
    EXPECT_FALSE(ini->sectionExists("A"));
    EXPECT_EQ(ini->toText(), "");
}

TEST(IniFile, SaveWritesTheFileAndReloads) {
    TempProgramFolder home;
    home.writeFile("Mirrow.ini", std::string(kMirrow));
    {
        // The name differs from the file on disk in letter case; reopening by the exact path below
        // shows that the existing file was updated.
        IniFile ini(mapPath("mirrow.INI"));
        EXPECT_EQ(ini.readInteger("Options", "day_mode", 0), 1);
        EXPECT_TRUE(ini.save());   // nothing changed: nothing written
        ini.writeInteger("Options", "day_mode", 0);
        ASSERT_TRUE(ini.save()) << ini.lastError();
        EXPECT_FALSE(ini.modified());
        // Left unsaved on purpose: the end of this block destroys the object, and its destructor
        // must write the change.
        ini.writeString("Options", "later", "by destructor");
    }
    IniFile again(home.path() / "Mirrow.ini");
    EXPECT_EQ(again.readInteger("Options", "day_mode", 1), 0);
    EXPECT_EQ(again.readString("Options", "later", ""), "by destructor");
    EXPECT_EQ(again.readString("Options", "unknown_key", ""), "keep me");
    EXPECT_FALSE(home.exists("Mirrow.ini.tmp"));
}

TEST(IniFile, MissingFileIsEmptyAndCreatedOnSave) {
    TempProgramFolder home;
    IniFile ini(home.path() / "New.ini");
    EXPECT_TRUE(ini.readSections().empty());
    ini.writeInteger("S", "k", 5);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(home.readFile("New.ini"), "[S]\r\nk=5\r\n");
}

TEST(IniFile, SaveFailuresAreReported) {
    TempProgramFolder home;
    auto text = IniFile::fromText("[S]\r\n");
    text->writeInteger("S", "k", 1);
    // Text that came from memory has no file name, so there is nowhere to save. The change stays
    // pending, and the save succeeds once a name is set.
    EXPECT_FALSE(text->save());
    EXPECT_FALSE(text->lastError().empty());
    text->setFileName(home.path() / "From.ini");
    ASSERT_TRUE(text->save());
    EXPECT_EQ(home.readFile("From.ini"), "[S]\r\nk=1\r\n");

    // Saving does not create missing folders, and the error must name the path.
    IniFile nowhere(home.path() / "nofolder" / "x.ini");
    nowhere.writeInteger("S", "k", 1);
    EXPECT_FALSE(nowhere.save());
    EXPECT_NE(nowhere.lastError().find("nofolder"), std::string::npos);
    nowhere.deleteKey("S", "k");
    nowhere.setFileName({});   // nothing left to save at destruction
}

TEST(IniFile, UnreadableFileIsNeverOverwritten) {
    TempProgramFolder home;
    // Something that exists but cannot be read as a file (here a pipe) must survive a save.
    const auto pipe = home.path() / "Pipe.ini";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test rather
    // than fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        IniFile ini(pipe);
        ini.writeInteger("S", "k", 2);
        EXPECT_FALSE(ini.save());
        EXPECT_NE(ini.lastError().find("could not be read"), std::string::npos) << ini.lastError();
        // Without a name the destructor cannot try the refused save again.
        ini.setFileName({});
    }
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    // Still being a pipe matters: a save that renamed a new file over it would have left a regular
    // file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    if (::geteuid() == 0) return;   // root reads every file: the permission case needs a normal user
    home.writeFile("Locked.ini", "[S]\r\nk=1\r\nother=keep\r\n");
    const auto file = home.path() / "Locked.ini";
    ::chmod(file.c_str(), 0200);
    {
        // With mode 0200 the owner may write but not read, so the system would not stop an
        // overwrite. The refusal has to come from the failed read, or other=keep would be lost.
        IniFile ini(file);
        ini.writeInteger("S", "k", 2);
        EXPECT_FALSE(ini.save());
        ini.setFileName({});
    }
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(home.readFile("Locked.ini"), "[S]\r\nk=1\r\nother=keep\r\n");
}

}  // namespace
}  // namespace orveld::os
