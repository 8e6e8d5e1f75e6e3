/*
 * Checks a registry kept as a text file in .reg format: lookup without regard to case, typed
 * values, key trees, and saving on each change. Callers give key paths without the root name,
 * which appears in the file only. Many tests open a second Registry on the same file to show that
 * a result reached the disk and not just memory. The shared machine and user stores are tested
 * last, since they depend on the current program folder.
 */
#include "platform/os/Registry.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld::os {
namespace {

using testing::TempProgramFolder;

// SOFTWARE and C-Map have no header line of their own and exist only through the deeper keys. The
// "@" line is the unnamed value. On disk KeyPath is written with doubled backslashes and escaped
// quotes, and reads back as C:\Keys "quoted".
constexpr std::string_view kStore =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\C-Map\\CM93v3]\r\n"
    "\"DBPath\"=\"/opt/charts\"\r\n"
    "\"Count\"=dword:00000002\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\C-Map\\CM93v3\\Enum]\r\n"
    "\"KeyPath\"=\"C:\\\\Keys \\\"quoted\\\"\"\r\n"
    "\"SystemID\"=dword:FFFFFFFF\r\n";

TEST(Registry, ReadsValuesWhateverTheCaseOfPathAndName) {
    TempProgramFolder home;
    home.writeFile("registry.dat", std::string(kStore));
    Registry reg(home.path() / "registry.dat");
    EXPECT_EQ(reg.readString("software\\c-map\\cm93V3", "dbpath"), "/opt/charts");
    // Leading, doubled and trailing backslashes are ignored when a path is split into its
    // components.
    EXPECT_EQ(reg.readString("\\SOFTWARE\\\\C-Map\\CM93v3\\", "DBPath"), "/opt/charts");
    // An empty name asks for the unnamed value, the "@" line.
    EXPECT_EQ(reg.readString("SOFTWARE\\C-Map\\CM93v3", ""), "default");
    EXPECT_EQ(reg.readDword("SOFTWARE\\C-Map\\CM93v3", "COUNT"), 2u);
    EXPECT_EQ(reg.readString("SOFTWARE\\C-Map\\CM93v3\\Enum", "KeyPath"), "C:\\Keys \"quoted\"");
    EXPECT_EQ(reg.readDword("SOFTWARE\\C-Map\\CM93v3\\Enum", "SystemID"), 0xFFFFFFFFu);
    EXPECT_TRUE(reg.lastError().empty()) << reg.lastError();
}

TEST(Registry, MissingGivesEmptyAndWrongTypeRaises) {
    TempProgramFolder home;
    home.writeFile("registry.dat", std::string(kStore));
    Registry reg(home.path() / "registry.dat");
    // An empty string means absent here, so readString cannot tell a missing value from an empty
    // one; valueExists can. readDword has nullopt for this, as 0 is a valid number.
    EXPECT_EQ(reg.readString("SOFTWARE\\C-Map\\CM93v3", "absent"), "");
    EXPECT_EQ(reg.readString("SOFTWARE\\No\\Such\\Key", "DBPath"), "");
    EXPECT_EQ(reg.readDword("SOFTWARE\\C-Map\\CM93v3", "absent"), std::nullopt);
    EXPECT_THROW((void)reg.readString("SOFTWARE\\C-Map\\CM93v3", "Count"), RegistryTypeError);
    EXPECT_THROW((void)reg.readDword("SOFTWARE\\C-Map\\CM93v3", "DBPath"), RegistryTypeError);
    // A file that does not exist is an empty store and not an error, so a first start has nothing
    // to report.
    Registry none(home.path() / "absent.dat");
    EXPECT_EQ(none.readString("SOFTWARE\\C-Map\\CM93v3", "DBPath"), "");
    EXPECT_TRUE(none.lastError().empty());
}

TEST(Registry, KeysAndSubKeys) {
    TempProgramFolder home;
    home.writeFile("registry.dat", std::string(kStore));
    Registry reg(home.path() / "registry.dat");
    EXPECT_TRUE(reg.keyExists("SOFTWARE"));   // implied by a deeper key
    EXPECT_TRUE(reg.keyExists("software\\C-MAP"));
    // Components are compared whole: C-Ma is a prefix of C-Map but not a key.
    EXPECT_FALSE(reg.keyExists("SOFTWARE\\C-Ma"));
    // Gives direct children only, by bare name, in the letters of the file.
    EXPECT_EQ(reg.subKeys("SOFTWARE"), (std::vector<std::string>{"C-Map"}));
    EXPECT_EQ(reg.subKeys("SOFTWARE\\C-Map\\CM93v3"), (std::vector<std::string>{"Enum"}));
    EXPECT_TRUE(reg.subKeys("SOFTWARE\\C-Map\\CM93v3\\Enum").empty());
    // The names come in file order, with the unnamed value as an empty string.
    EXPECT_EQ(reg.valueNames("software\\c-map\\cm93v3"), (std::vector<std::string>{"DBPath", "Count", ""}));
    EXPECT_TRUE(reg.valueExists("SOFTWARE\\C-Map\\CM93v3\\Enum", "systemid"));
}

TEST(Registry, CreateKeyMakesAnEmptyKeyThatTheFileKeeps) {
    TempProgramFolder home;
    {
        Registry reg(home.path() / "registry.dat");
        // An empty path names the root, which is not a key that can be created.
        EXPECT_FALSE(reg.createKey(""));
        EXPECT_TRUE(reg.createKey("SOFTWARE\\C-Map\\Orveld\\Updates"));
        EXPECT_TRUE(reg.createKey("software\\c-map\\orveld\\updates"));   // already there
    }
    // A key without values must still get its header line in the file, or it would be lost here.
    Registry again(home.path() / "registry.dat");
    EXPECT_TRUE(again.keyExists("SOFTWARE\\C-Map\\Orveld\\Updates"));
    EXPECT_TRUE(again.valueNames("SOFTWARE\\C-Map\\Orveld\\Updates").empty());
}

TEST(Registry, GarbageLinesAreSkippedReportedAndKept) {
    TempProgramFolder home;
    std::string text =
        "junk before any key\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
        "\"good\"=\"1\"\r\n"
        "\"broken=\"x\r\n"
        "\"num\"=dword:123456789\r\n"
        "\"bin\"=hex:01,02\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\B\r\n"
        "\"open\"=\"no end\r\n";
    // The zero byte is added as a char, because a literal passed as a C string would end at it.
    text += std::string("\"nul\"=\"a") + '\0' + "b\"\r\n";
    text += "[HKEY_CURRENT_USER\\Other]\r\n\"foreign\"=\"v\"\r\n";
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\C]\r\n\"last\"=dword:7\r\n";
    home.writeFile("registry.dat", text);
    Registry reg(home.path() / "registry.dat");
    EXPECT_EQ(reg.readString("SOFTWARE\\A", "good"), "1");
    // Found under A although it follows the broken B header. The explicit length 3 keeps the byte
    // after the zero in the expected string.
    EXPECT_EQ(reg.readString("SOFTWARE\\A", "nul"), std::string("a\0b", 3));
    // One hex digit is enough for a dword, while the nine digits of "num" do not fit 32 bits and
    // leave that value out.
    EXPECT_EQ(reg.readDword("SOFTWARE\\C", "last"), 7u);
    EXPECT_FALSE(reg.valueExists("SOFTWARE\\A", "num"));
    // A key under another root does not belong to this store, yet its lines must survive a save.
    EXPECT_FALSE(reg.valueExists("Other", "foreign"));
    const std::string err = reg.lastError();
    EXPECT_NE(err.find("line 1:"), std::string::npos) << err;
    EXPECT_NE(err.find("line 4:"), std::string::npos) << err;
    EXPECT_NE(err.find("more"), std::string::npos) << err;   // the list stays short

    // A write keeps every line it did not understand.
    ASSERT_TRUE(reg.writeDword("SOFTWARE\\A", "new", 1));
    const std::string saved = home.readFile("registry.dat");
    for (const char* kept : {"junk before any key", "\"broken=\"x", "\"bin\"=hex:01,02", "[HKEY_CURRENT_USER\\Other]",
                             "\"foreign\"=\"v\"", "\"open\"=\"no end"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
    // Reading the saved file again shows that the kept lines still do not disturb the values
    // around them.
    Registry again(home.path() / "registry.dat");
    EXPECT_EQ(again.readDword("SOFTWARE\\A", "new"), 1u);
    EXPECT_EQ(again.readDword("SOFTWARE\\C", "last"), 7u);
}

TEST(Registry, WritesAreSavedAtOnceInRegFormat) {
    TempProgramFolder home;
    Registry reg(home.path() / "registry.dat");
    ASSERT_TRUE(reg.writeString("SOFTWARE\\C-Map\\CM93v3", "DBPath", "/opt/charts"));
    ASSERT_TRUE(reg.writeDword("software\\c-map\\cm93v3", "Count", 2));
    // Replaces the first value, since names match in any case: it keeps its place before Count but
    // takes the new spelling, while the key keeps its first one. The line break is stored as the
    // escapes \r\n, so the value stays on one line.
    ASSERT_TRUE(reg.writeString("SOFTWARE\\C-Map\\CM93v3", "dbpath", "C:\\x \"y\"\r\nz"));
    EXPECT_EQ(home.readFile("registry.dat"),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\C-Map\\CM93v3]\r\n"
              "\"dbpath\"=\"C:\\\\x \\\"y\\\"\\r\\nz\"\r\n"
              "\"Count\"=dword:00000002\r\n");
    Registry again(home.path() / "registry.dat");
    EXPECT_EQ(again.readString("SOFTWARE\\C-Map\\CM93v3", "DBPATH"), "C:\\x \"y\"\r\nz");
    EXPECT_FALSE(reg.writeString("", "x", "y"));   // values live under a key
}

TEST(Registry, DeleteValueAndKeyWithSubKeys) {
    TempProgramFolder home;
    home.writeFile("registry.dat", std::string(kStore));
    Registry reg(home.path() / "registry.dat");
    EXPECT_TRUE(reg.deleteValue("SOFTWARE\\C-Map\\CM93v3", "count"));
    // False means there was nothing to delete; the second call finds the value already gone.
    EXPECT_FALSE(reg.deleteValue("SOFTWARE\\C-Map\\CM93v3", "count"));
    // C-Map has no header line of its own, so the delete has to work on the path and take CM93v3
    // and Enum with it.
    EXPECT_TRUE(reg.deleteKey("software\\c-map"));
    EXPECT_FALSE(reg.keyExists("SOFTWARE\\C-Map\\CM93v3\\Enum"));
    EXPECT_FALSE(reg.deleteKey("SOFTWARE\\C-Map"));
    // An empty path is refused rather than taken as the whole store.
    EXPECT_FALSE(reg.deleteKey(""));
    Registry again(home.path() / "registry.dat");
    EXPECT_FALSE(again.keyExists("SOFTWARE\\C-Map"));
}

TEST(Registry, FailedSaveChangesNothing) {
    TempProgramFolder home;
    // The parent folder is missing, so opening works as an empty store but saving cannot.
    Registry reg(home.path() / "nofolder" / "registry.dat");
    EXPECT_FALSE(reg.writeString("SOFTWARE\\A", "v", "x"));
    // The value must not stay in memory after a failed save, or readers would see something the
    // file never held.
    EXPECT_FALSE(reg.valueExists("SOFTWARE\\A", "v"));
    EXPECT_NE(reg.lastError().find("nofolder"), std::string::npos) << reg.lastError();
}

TEST(Registry, MachineStoreFollowsTheProgramFolder) {
    {
        TempProgramFolder home;
        // The file name is also matched whatever its case.
        home.writeFile("Registry.DAT", std::string(kStore));
        EXPECT_EQ(Registry::machine().readString("SOFTWARE\\C-Map\\CM93v3", "DBPath"), "/opt/charts");
    }
    TempProgramFolder other;
    // The new folder alone makes the store drop the old values; no reload is called here.
    EXPECT_EQ(Registry::machine().readString("SOFTWARE\\C-Map\\CM93v3", "DBPath"), "");
    ASSERT_TRUE(Registry::user().writeDword("Software\\Orveld", "x", 1));
    EXPECT_TRUE(other.exists("registry-user.dat"));
    EXPECT_NE(other.readFile("registry-user.dat").find("[HKEY_CURRENT_USER\\Software\\Orveld]"), std::string::npos);
    other.writeFile("registry.dat", "[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"w\"\r\n");
    // The folder is unchanged and the file was written past the store, so the test asks for a
    // fresh read explicitly.
    Registry::machine().reload();
    EXPECT_EQ(Registry::machine().readString("K", "v"), "w");
}

}  // namespace
}  // namespace orveld::os
