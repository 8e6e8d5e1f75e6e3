/*
 * Checks that OptionalLibrary finds a library by its bare name in the program folder, and that an
 * absent, damaged or badly named one leaves an object that reports itself as not loaded. Each test
 * creates its TempProgramFolder before the library object, because the lookup depends on that
 * folder.
 */
#include "platform/os/OptionalLibrary.h"

#include "testing/TempProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orveld::os {
namespace {

using testing::TempProgramFolder;

void installTestLibrary(const TempProgramFolder& home, const char* fileName) {
    std::filesystem::copy_file(ORVELD_OS_TESTLIB, home.path() / fileName);
}

TEST(OptionalLibrary, AbsentLibraryIsOff) {
    TempProgramFolder home;
    OptionalLibrary lib("ravk");
    EXPECT_FALSE(lib.loaded());
    EXPECT_EQ(lib.symbol<int (*)()>("_RAVKGetStat"), nullptr);
    EXPECT_NE(lib.lastError().find("ravk"), std::string::npos) << lib.lastError();
}

TEST(OptionalLibrary, LoadsByNameFromTheProgramFolderWhateverTheCase) {
    // A fresh folder for each spelling, so a copy from an earlier pass cannot satisfy the lookup.
    for (const char* file : {"libDemo.so", "demo.so", "LIBDEMO.SO"}) {
        TempProgramFolder home;
        installTestLibrary(home, file);
        OptionalLibrary lib("demo");
        ASSERT_TRUE(lib.loaded()) << file << ": " << lib.lastError();
        auto answer = lib.symbol<int (*)()>("answer");
        ASSERT_NE(answer, nullptr) << file;
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(lib.rawSymbol("question"), nullptr);   // a missing entry is simply absent
        EXPECT_EQ(lib.rawSymbol(""), nullptr);
    }
}

TEST(OptionalLibrary, BrokenFileOrNameIsOffWithAReason) {
    TempProgramFolder home;
    home.writeFile("libbroken.so", "this is not a shared library");
    OptionalLibrary broken("broken");
    EXPECT_FALSE(broken.loaded());
    EXPECT_FALSE(broken.lastError().empty());

    // With this file and the sub folder in place, "sub/../libinside" leads to a real library, so
    // the refusal must come from the name itself.
    installTestLibrary(home, "libinside.so");
    std::filesystem::create_directory(home.path() / "sub");
    for (const char* name : {"", "../inside", "sub/../libinside", "."}) {
        OptionalLibrary lib(name);
        EXPECT_FALSE(lib.loaded()) << name;
    }
}

}  // namespace
}  // namespace orveld::os
