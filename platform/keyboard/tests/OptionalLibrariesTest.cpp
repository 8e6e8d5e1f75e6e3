#include "platform/keyboard/OptionalLibraries.h"

#include "platform/os/OptionalLibrary.h"
#include "testing/TempProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace orveld::keyboard {
namespace {

using testing::TempProgramFolder;

// Installs the fake variant under the file name the program would find.
void install(const TempProgramFolder& home, const char* variant, const char* fileName) {
    std::filesystem::copy_file(std::filesystem::path(ORVELD_KEYBOARD_FAKE_DIR) / (std::string("fake_") + variant + ".so"),
                               home.path() / fileName);
}

// What the installed library under that name recorded.
std::string logOf(const char* name) {
    os::OptionalLibrary lib(name);   // the same loaded object as the binding's
    const char* log = lib.symbol<const char*>("fake_log");
    return log ? std::string(log) : std::string("<not loaded>");
}

constexpr std::intptr_t kWindow = 4711;

TEST(OptionalLibraries, NoneInstalledMeansEverythingOff) {
    TempProgramFolder home;
    const auto& libs = BindOptionalLibraries(kWindow);
    EXPECT_FALSE(libs.keyMailbox);
    EXPECT_FALSE(libs.stationLink);
    EXPECT_FALSE(libs.eventLog);
    EXPECT_FALSE(libs.keyboard);
    EXPECT_FALSE(libs.camera);
    EXPECT_FALSE(libs.lampInterface);
    EXPECT_EQ(libs.S4UB, nullptr);
    EXPECT_EQ(libs.RAVKGetCmd, nullptr);
    EXPECT_FALSE(libs.consoleKeyboardPresent());
    EXPECT_FALSE(libs.lampKeyboardPresent());
    EXPECT_EQ(&optionalLibraries(), &libs);
}

TEST(OptionalLibraries, CompleteLibrariesAreBoundAndGreeted) {
    TempProgramFolder home;
    install(home, "ovkey", "libOvkey9x.so");
    install(home, "veslo", "VESLO.so");
    install(home, "elog", "liborveldelog.so");   // found whatever the case
    const auto& libs = BindOptionalLibraries(kWindow);
    ASSERT_TRUE(libs.keyMailbox);
    ASSERT_TRUE(libs.stationLink);
    ASSERT_TRUE(libs.eventLog);
    EXPECT_EQ(logOf("Ovkey9x"), "SHnd1(4711)");       // the window handle, once at binding
    EXPECT_EQ(logOf("VESLO"), "TPutWPos(0,18)");      // once at binding
    libs.S4UB(1);
    libs.tePutMessage("Route saved");
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(libs.TGetMark(&a, &b), 1);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(libs.TGetActive(), 2);
    EXPECT_EQ(libs.TPutActive, nullptr);               // optional and absent: the link stays on
    EXPECT_EQ(logOf("Ovkey9x"), "SHnd1(4711)S4UB(1)");
    EXPECT_EQ(logOf("OrveldELog"), "tePutMessageRoute saved");
    EXPECT_FALSE(libs.keyboard);                       // ravk not installed
    BindOptionalLibraries(kWindow);                    // leave nothing bound to this folder
}

TEST(OptionalLibraries, MissingRequiredEntrySwitchesTheFeatureOff) {
    TempProgramFolder home;
    install(home, "ovkey_half", "libOvkey9x.so");      // _S4UB without _SHnd1
    install(home, "veslo_no_active", "libVESLO.so");   // no _TGetActive
    install(home, "ovkey", "libOrveldELog.so");        // a library without _tePutMessage
    const os::OptionalLibrary pinned("VESLO");         // keeps its log alive after the binding lets go
    const auto& libs = BindOptionalLibraries(kWindow);
    EXPECT_FALSE(libs.keyMailbox);
    EXPECT_EQ(libs.S4UB, nullptr);                     // no half-bound feature
    EXPECT_FALSE(libs.stationLink);
    EXPECT_EQ(libs.TPutWPos, nullptr);
    EXPECT_EQ(logOf("VESLO"), "");                     // nothing sent to a link that is off
    EXPECT_FALSE(libs.eventLog);
    EXPECT_EQ(libs.tePutMessage, nullptr);
    BindOptionalLibraries(kWindow);
}

TEST(OptionalLibraries, KeyboardLibraryFeatures) {
    struct Case {
        const char* variant;
        bool camera;
        bool lamp;
    };
    for (const auto& c : {Case{"ravk_no_camera", false, true}, Case{"ravk_no_lamp", true, false}}) {
        TempProgramFolder home;
        install(home, c.variant, "libravk.so");
        const auto& libs = BindOptionalLibraries(kWindow);
        EXPECT_TRUE(libs.keyboard) << c.variant;
        EXPECT_TRUE(libs.consoleKeyboardPresent()) << c.variant;
        ASSERT_NE(libs.RAVKGetCmd, nullptr);
        EXPECT_EQ(libs.RAVKGetCmd(), (7 << 16) | 3);
        EXPECT_EQ(libs.RAVKPutString, nullptr);          // absent entry of a present library
        EXPECT_EQ(libs.camera, c.camera) << c.variant;
        EXPECT_EQ(libs.RAVNGetStat != nullptr, c.camera) << c.variant;
        EXPECT_EQ(libs.lampInterface, c.lamp) << c.variant;
        EXPECT_EQ(libs.lampKeyboardPresent(), c.lamp) << c.variant;
        EXPECT_EQ(libs.RAVBPutLedCmd != nullptr, c.lamp) << c.variant;
        if (c.lamp) {
            EXPECT_EQ(libs.RAVBGetKB(), 0x41);
        }
        if (c.camera) {
            EXPECT_EQ(libs.RAVNGetError(), 5);
        }
        BindOptionalLibraries(kWindow);
    }
}

}  // namespace
}  // namespace orveld::keyboard
