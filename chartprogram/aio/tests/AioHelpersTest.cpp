/*
 * Checks the small AIO helpers one by one: time texts, monitor sizes from EDID records, colour
 * comparison, layer options and the readers of catalogue entries. Most tests run a table of cases
 * through one function, with output variables preset to a value the function would not produce, so
 * that an untouched output can be told from a written one. The monitor tests build EDID records in
 * memory and lay them out as connector folders below a temporary DRM root.
 */
#include <cmath>
#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

#include "chartprogram/aio/AIOLayerOptions.h"
#include "chartprogram/aio/AioHelpers.h"
#include "testing/TempProgramFolder.h"

namespace orveld::davodo {
namespace {

namespace fs = std::filesystem;

// Gives the milliseconds since 1 January 1970 for a date and time taken as UTC. For 7 March 2011
// era is 5, yoe 11, doy 6 and doe 4023, so days is 5 * 146097 + 4023 - 719468 = 15040.
sdk::SDKTime timeOf(int y, int mo, int d, int h, int mi, int s)
{
    // Days from civil.
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return ((days * 24 + h) * 60 + mi) * 60'000LL + s * 1000LL;
}

TEST(SdkTimeText, PartsAndHyphens)
{
    struct Case {
        sdk::SDKAny value;
        // Each of the low six bits switches one part on: 0x07 leaves the date alone, and 0x3E,
        // without bit 0, loses the year. A part that is off is written as a hyphen.
        std::uint64_t mask;
        const wchar_t* text;
    };
    const auto march = sdk::SDKAny::fromTime(timeOf(2011, 3, 7, 14, 5, 9));
    const Case cases[] = {
        {march, 0x3F, L"7.3.2011; 14:5:9"},
        {march, 0x07, L"7.3.2011; -:-:-"},
        {march, 0x00, L"-.-.-;-:-:-"},
        {march, 0xFFFFFFC0ull | 0x3F, L"7.3.2011; 14:5:9"},   // bits above the six are not looked at
        {march, 0x3E, L"7.3.-;14:5:9"},                        // no year: "-;" without a blank
        {sdk::SDKAny::fromTime(timeOf(2012, 1, 1, 8, 0, 0)), 0x3F, L"1.1.2012; 8:0:0"},
        {sdk::SDKAny::fromTime(std::numeric_limits<std::int64_t>::max() / 2), 0x3F, L""},   // out of range
        {sdk::SDKAny::fromInt64(timeOf(2011, 3, 7, 0, 0, 0)), 0x3F, L""},                   // not a time value
        {sdk::SDKAny{}, 0x3F, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(SDKTimeToText(c.value, c.mask), c.text) << static_cast<int>(c.mask);
}

// A 128-byte EDID record of "DEL4079" with the image size w x h cm and a correct checksum.
std::string edid(int w, int h, bool goodChecksum = true)
{
    // The record has its full 128 bytes from the start; tests that need a short one cut it with
    // substr.
    std::string e(128, '\0');
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) e[static_cast<std::size_t>(i)] = static_cast<char>(header[i]);
    e[8] = static_cast<char>(0x10);
    e[9] = static_cast<char>(0xAC);
    e[10] = static_cast<char>(0x79);
    // The product number is stored low byte first, so 0x79 and 0x40 read as 4079.
    e[11] = static_cast<char>(0x40);
    e[21] = static_cast<char>(w);
    e[22] = static_cast<char>(h);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += static_cast<unsigned char>(e[static_cast<std::size_t>(i)]);
    // The last byte brings the sum of all 128 bytes to a multiple of 256. The outer remainder
    // turns 256 into 0 when the sum is already a multiple, and a bad checksum is simply one too
    // high.
    e[127] = static_cast<char>((256 - sum % 256) % 256 + (goodChecksum ? 0 : 1));
    return e;
}

class MonitorSizeTest : public ::testing::Test {
protected:
    // The root is redirected for each test and reset in TearDown, so no test reads the monitors of
    // the machine it runs on.
    void SetUp() override { setDrmRootForTesting(home.path() / "drm"); }
    void TearDown() override { setDrmRootForTesting({}); }
    void connector(const std::string& name, const char* status, const char* enabled, const std::string& record)
    {
        // The status and enabled texts end in a line feed, as the kernel's own files do, so the
        // reader has to cope with it; the EDID bytes are written as they are.
        home.writeFile("drm/" + name + "/status", std::string(status) + "\n");
        home.writeFile("drm/" + name + "/enabled", std::string(enabled) + "\n");
        home.writeFile("drm/" + name + "/edid", record);
    }
    testing::TempProgramFolder home;
};

TEST_F(MonitorSizeTest, EdidIdentifierAndSize)
{
    EXPECT_EQ(EdidMonitorId(edid(52, 29)), "DEL4079");
    struct Case {
        std::string record;
        bool ok;
        int w, h;
    };
    const Case cases[] = {
        {edid(52, 29), true, 52, 29},
        {edid(52, 0), false, 52, 0},   // a size of 0: false, the bytes still handed out
        {edid(52, 29).substr(0, 100), false, 0, 0},
        {edid(52, 29, false), false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a refused record still sets both sizes to 0.
        std::int32_t w = -1, h = -1;
        EXPECT_EQ(EdidImageSize(c.record, &w, &h), c.ok) << c.record.size();
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(MonitorSizeTest, FirstConnectedAndEnabledConnector)
{
    std::int32_t w = -1, h = -1;
    // Only inactive or detached monitors: false, both 0.
    connector("card0-DP-1", "disconnected", "disabled", edid(60, 34));
    connector("card0-HDMI-A-1", "connected", "disabled", edid(60, 34));
    EXPECT_FALSE(GetMonitorSize("card0", &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    connector("card0-HDMI-A-2", "connected", "enabled", edid(52, 29));
    // A second card with another size proves that the connector is chosen by the adapter's name
    // and not just as the first active one.
    connector("card1-DP-1", "connected", "enabled", edid(30, 20));
    DisplayDevice device;
    ASSERT_TRUE(FindAttachedMonitor("card0", &device));
    EXPECT_EQ(device.name, "card0-HDMI-A-2");
    EXPECT_TRUE(GetMonitorSize("card0", &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(52, 29));
    EXPECT_TRUE(GetMonitorSize(std::wstring(L"card1"), &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(30, 20));
    // A short record, an unknown card and an adapter name that is a path give false.
    connector("card2-DP-1", "connected", "enabled", edid(52, 29).substr(0, 20));
    // Joined to the root without a check, "../drm/card0" would lead back to the active connector
    // of card0, so a false result shows that the name itself is refused.
    for (const char* adapter : {"card2", "card9", "../drm/card0", ""}) {
        EXPECT_FALSE(GetMonitorSize(adapter, &w, &h)) << adapter;
        EXPECT_EQ(w, 0);
    }
}

TEST(SdkColours, EqualWithinOneStepOfASingleFloat)
{
    struct Case {
        SDKColor a, b;
        bool equal;
    };
    // Floats from 0.5 up to 1 lie 2^-24 apart, so the first pair differs by exactly one step. The
    // third pair differs in alpha alone and is unequal.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f + std::ldexp(1.0f, -24), 1}, true},
        {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5001f, 1}, false},
        {{0, 0, 0, 0}, {0, 0, 0, 1}, false},
        {{1, 0, 0, 1}, {1, 0, 0, 1}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ColoursEqual(c.a, c.b), c.equal);
}

TEST(AioLayerOptions, SwitchesAndSelection)
{
    AIOLayerOptions o;
    for (int i = 0; i < AIOLayerOptions::kCount; ++i) EXPECT_TRUE(o.Get(static_cast<AIOLayerOptions::Option>(i)));
    EXPECT_EQ(o.SetDisplayOptions(true, false, true, false, true, false, false), 0);
    EXPECT_FALSE(o.Get(AIOLayerOptions::kPreliminary));
    EXPECT_TRUE(o.Get(AIOLayerOptions::kEnPreliminary));
    EXPECT_FALSE(o.GetTextsEnabled());
    sdk::gdb::ObjectID id{1, 1};
    EXPECT_EQ(o.GetSelectedFeature(&id), 0);
    // Before any selection the id reads 0xFFFFFFFF, 0; the preset 1, 1 shows that the call wrote
    // it.
    EXPECT_EQ(id, (sdk::gdb::ObjectID{0xFFFFFFFFu, 0}));
    o.SetSelectedFeature({5, 2});
    EXPECT_EQ(o.GetSelectedFeature(&id), 0);
    EXPECT_EQ(id, (sdk::gdb::ObjectID{5, 2}));
    o.ClearSelectedFeature();
    EXPECT_EQ(o.GetSelectedFeature(&id), 0);
    EXPECT_EQ(id, sdk::gdb::ObjectID{});
    EXPECT_NE(o.GetSelectedFeature(nullptr), 0);
}

// A catalogue entry with fixed values; value 99 fails with its own code.
class FakeEntry final : public sdk::SdkComponentBase, public sdk::gdb::ICatalogEntry {
public:
    std::map<std::int32_t, sdk::SDKAny> values;
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    sdk::SDKResult GetValue(std::int32_t value, sdk::SDKAny& out) override
    {
        if (value == 99) return sdk::kSdkUnknownError;
        auto it = values.find(value);
        if (it == values.end()) return sdk::kSdkNotFound;
        out = it->second;
        return sdk::kSdkOk;
    }

protected:
    ISDKComponent* interfaceFor(const sdk::SdkId&) override { return nullptr; }
};

TEST(CatalogueEntryValues, IntegerAndTextReadings)
{
    sdk::SDKRefPtr<FakeEntry> e(new FakeEntry);
    // Reals are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, while NaN is refused. The
    // character U+0141 is narrowed to its low byte 0x41, which is why entry 3 reads as "A".
    e->values = {{1, sdk::SDKAny::fromReal(sdk::kAnyFloat, 2.9)},         {2, sdk::SDKAny::fromReal(sdk::kAnyDouble, -2.9)},
                 {3, sdk::SDKAny::fromWideString(L"\u0141")},             {4, sdk::SDKAny{}},
                 {5, sdk::SDKAny::fromReal(sdk::kAnyDouble, std::nan(""))}, {6, sdk::SDKAny::fromNumber(sdk::kAnyInt32Value, 1234)}};
    struct IntCase {
        std::int32_t value;
        sdk::SDKResult result;
        std::int32_t out;
    };
    for (const IntCase& c : {IntCase{1, sdk::kSdkOk, 2}, IntCase{2, sdk::kSdkOk, -2}, IntCase{3, sdk::kSdkCannotPerform, 77},
                             IntCase{4, sdk::kSdkCannotPerform, 77}, IntCase{5, sdk::kSdkCannotPerform, 77},
                             IntCase{6, sdk::kSdkOk, 1234}, IntCase{99, sdk::kSdkUnknownError, 77}, IntCase{7, sdk::kSdkNotFound, 77}}) {
        // The preset 77 must survive each failure: an unsuitable kind gives kSdkCannotPerform,
        // whereas the entry's own code for 99 or a missing value is passed through.
        std::int32_t out = 77;
        EXPECT_EQ(GetEntryInt(e.get(), c.value, out), c.result) << c.value;
        EXPECT_EQ(out, c.out) << c.value;
    }
    std::string text = "unchanged";
    EXPECT_EQ(GetEntryString(e.get(), 3, text), sdk::kSdkOk);
    EXPECT_EQ(text, "A");
    text = "unchanged";
    EXPECT_EQ(GetEntryString(e.get(), 6, text), sdk::kSdkCannotPerform);
    EXPECT_EQ(GetEntryString(e.get(), 4, text), sdk::kSdkCannotPerform);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(GetEntryString(nullptr, 3, text), sdk::kSdkWrongArgument);
    std::int32_t n = 0;
    EXPECT_EQ(GetEntryInt(nullptr, 3, n), sdk::kSdkWrongArgument);
}

}  // namespace
}  // namespace orveld::davodo
