/*
 * Checks the helpers that turn error codes, registry values and radar overlay events into texts or
 * message state. The first tests are tables of input and expected text, covering unknown input as
 * well as known. The radar overlay tests work on state shared by the process: an event changes it
 * only while a manager is marked as existing, and the tests read it back through
 * RadarOverlayMessageState().
 */
#include "chartprogram/startup/SystemTexts.h"

#include "chartprogram/common/NavFormat.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(WinSockErrorText, TextsOfTheTableAndUnknownCodes) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes without an entry get the "Error #:" form, whether they lie among the known ones, like
    // 10059, or outside them, like 10000 and 11005.
    const Case cases[] = {
        {10061, "#10061 Connection refused."},
        {10059, "Error #: 10059"},
        {10051, "#10051 Network is unreachable. "},   // trailing blank kept
        {10060, "#10060 Connection timed out. "},
        {10094, "#10094 Graceful shutdown in progress. "},
        {10013, "#10013 Permissin denied"},
        {10004, "#10004 Interrupted function call."},
        {11004, "#11004 Valid name, no data record of requested type."},
        {10092, "#10092 WINSOCK.DLL version out of range."},
        {0, "Error #: 0"},
        {-1, "Error #: -1"},
        {10000, "Error #: 10000"},
        {11005, "Error #: 11005"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that the text is replaced and not appended to.
        std::string out = "previous text";
        WinSockErrorText(c.code, out);
        EXPECT_EQ(out, c.text) << c.code;
        // The shared text buffer receives the same text, replacing a longer earlier one.
        std::snprintf(ScratchText, kScratchTextSize, "%s", std::string(200, 'x').c_str());
        WinSockErrorText(c.code);
        // Compares up to the terminator, so the new text must end properly and let none of the 200
        // x show behind it.
        EXPECT_STREQ(ScratchText, c.text) << c.code;
    }
}

TEST(FormatSystemError, SystemTextOrUnknown) {
    struct Case {
        int code;
        const char* text;
    };
    // The errno names are used because their numbers differ between systems. Codes the system does
    // not know give the bare word "Unknown", without the number.
    const Case cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ECONNREFUSED, "Connection refused"},
        {99999, "Unknown"},
        {-5, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSystemError(c.code), c.text) << c.code;
}

TEST(ReadRegistryString, StringValuesOrEmptyText) {
    testing::TempProgramFolder home;
    home.writeFile("registry.dat",
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\C-Map\\CM93v3]\r\n"
                   "\"DBPath\"=\"/opt/charts\"\r\n"
                   "\"Count\"=dword:00000002\r\n");
    // The machine registry is shared by the process, so it has to be read again to see the file
    // written above.
    os::Registry::machine().reload();

    struct Case {
        const char* key;
        const char* value;
        const char* text;
    };
    // Key paths are given without the HKEY_LOCAL_MACHINE root. A missing value, a missing key and
    // an empty key all give an empty text, so a caller cannot tell them apart.
    const Case cases[] = {
        {"SOFTWARE\\C-Map\\CM93v3", "DBPath", "/opt/charts"},
        {"software\\c-map\\cm93v3", "DBPath", "/opt/charts"},   // key paths ignore letter case
        {"SOFTWARE\\C-Map\\CM93v3", "Missing", ""},
        {"SOFTWARE\\NoSuchVendor", "DBPath", ""},
        {"", "DBPath", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadRegistryString(c.key, c.value), c.text) << c.key << " " << c.value;

    // A number where a string is expected is the registry's error and reaches the caller.
    EXPECT_THROW((void)ReadRegistryString("SOFTWARE\\C-Map\\CM93v3", "Count"), os::RegistryTypeError);
}

// Marks a manager as existing, as events are ignored otherwise, and takes the mark away again for
// later tests.
class RadarOverlayStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRadarOverlayMessages();
        SetRadarOverlayManagerExists(true);
    }
    void TearDown() override {
        SetRadarOverlayManagerExists(false);
        ResetRadarOverlayMessages();
    }
};

TEST_F(RadarOverlayStatusTest, EventsSetTheMessageState) {
    struct Case {
        std::int32_t event;
        std::int32_t state;
        bool switchOff;
    };
    // Only event 1 also asks for the overlay to be switched off. Unknown events leave the -1 that
    // a reset gives. Event 5 is tested separately, because it composes a text.
    const Case cases[] = {
        {0, 0, false}, {1, 99, true}, {6, 97, false}, {7, 96, false}, {8, 95, false},
        {2, -1, false}, {3, -1, false}, {4, -1, false}, {9, -1, false}, {-1, -1, false},
    };
    for (const auto& c : cases) {
        // Without this an unknown event would show the state of the row before.
        ResetRadarOverlayMessages();
        EXPECT_EQ(RadarOverlayStatus(c.event, 0, 0, 0, "text"), 0);
        const auto m = RadarOverlayMessageState();
        EXPECT_EQ(m.state, c.state) << c.event;
        EXPECT_EQ(m.switchOffRequested, c.switchOff) << c.event;
        EXPECT_EQ(m.errorText, "") << c.event;
    }
}

TEST_F(RadarOverlayStatusTest, ErrorEventComposesTheErrorText) {
    // The second and third arguments become the stage and error numbers in the text; the last one
    // may be null.
    RadarOverlayStatus(5, 2, 7, 0, nullptr);
    auto m = RadarOverlayMessageState();
    EXPECT_EQ(m.state, 98);
    EXPECT_EQ(m.errorText, "Radar overlay error: stage 2 error 7");

    RadarOverlayStatus(5, -3, 2147483647, 0, nullptr);
    EXPECT_EQ(RadarOverlayMessageState().errorText, "Radar overlay error: stage -3 error 2147483647");

    // Other events keep the last error text; an unknown event keeps the state too.
    RadarOverlayStatus(7, 0, 0, 0, nullptr);
    RadarOverlayStatus(42, 0, 0, 0, nullptr);
    m = RadarOverlayMessageState();
    // Event 7 set 96 and the unknown 42 left it there.
    EXPECT_EQ(m.state, 96);
    EXPECT_EQ(m.errorText, "Radar overlay error: stage -3 error 2147483647");
}

TEST_F(RadarOverlayStatusTest, IgnoredWhileNoManagerExists) {
    SetRadarOverlayManagerExists(false);
    // An ignored event returns 0 just like a handled one. Events 1 and 5 are used because they
    // would otherwise leave a switch-off request and an error text.
    EXPECT_EQ(RadarOverlayStatus(1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(RadarOverlayStatus(5, 2, 7, 0, nullptr), 0);
    const auto m = RadarOverlayMessageState();
    EXPECT_EQ(m.state, -1);
    EXPECT_FALSE(m.switchOffRequested);
    EXPECT_EQ(m.errorText, "");
}

}  // namespace
}  // namespace orveld
