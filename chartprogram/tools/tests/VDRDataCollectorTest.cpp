/*
 * Pins down a message that lists charts, from its text to its delivery. Two tests call the
 * composers directly: one builds the chart lines, the other wraps a text between a nine-byte
 * header and a closing zero byte. The other two drive VDRDataCollector through its hooks. The
 * first of these uses a Fixture whose lambdas answer from plain fields and store what is sent; the
 * second keeps most default hooks and lets a registered receiver take the bytes. Expected texts
 * and bytes are spelled out in full, so a change of format fails here.
 */
#include "chartprogram/tools/VDRDataCollector.h"

#include "platform/os/WindowDirectory.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

// 17 + 24 = 41 characters with the line ends, which the length check in the collector test relies
// on.
constexpr const char* kIdentifiers = "identifier=VDRI\r\nidentifier.version=1.0\r\n";
// 15 March 2016 and 2 April 2016 as OLE dates.
constexpr double k20160315 = 42444.0;
// The .75 is 18:00. The expected text shows 20160402, so the time of day is dropped and not
// rounded up to the next day.
constexpr double k20160402 = 42462.75;

// Update number 0 with date 0 stands for a chart without an update.
TMapLegendData chart(std::string name, int edition, double editionDate, int update, double updateDate)
{
    TMapLegendData d;
    d.dataSet = std::move(name);
    d.editionNumber = edition;
    d.editionDate = editionDate;
    d.updateNumber = update;
    d.updateDate = updateDate;
    return d;
}

TEST(VdrChartText, ListsEachChartInThreeLines)
{
    struct Case {
        const char* what;
        std::vector<TMapLegendData> charts;
        std::string expected;
    };
    // Whole strings are compared, so the order of the lines and the CR LF after the last one count
    // too. Chart numbers start at 1.
    const std::vector<Case> cases = {
        {"empty list", {}, kIdentifiers},
        {"edition 3, no update: the update line carries the edition date",
         {chart("NO4D0712.000", 3, k20160315, 0, 0)},
         std::string(kIdentifiers) + "chart.chart1=NO4D0712\r\nchart.chart1.edition=3/20160315\r\nchart.chart1.update=0/20160315\r\n"},
        {"edition 0: nothing after the equals sign, the update line follows",
         {chart("GB100001.000", 0, k20160315, 0, 0)},
         std::string(kIdentifiers) + "chart.chart1=GB100001\r\nchart.chart1.edition=\r\nchart.chart1.update=0/20160315\r\n"},
        {"an update with its own date; the list order numbers the charts",
         {chart("A.000", 1, k20160315, 0, 0), chart("B", 2, k20160315, 4, k20160402)},
         std::string(kIdentifiers) + "chart.chart1=A\r\nchart.chart1.edition=1/20160315\r\nchart.chart1.update=0/20160315\r\n"
             "chart.chart2=B\r\nchart.chart2.edition=2/20160315\r\nchart.chart2.update=4/20160402\r\n"},
        {"\".000\" twice: both removed",
         {chart("X.000Y.000", 1, k20160315, 0, 0)},
         std::string(kIdentifiers) + "chart.chart1=XY\r\nchart.chart1.edition=1/20160315\r\nchart.chart1.update=0/20160315\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeVdrChartText(c.charts), c.expected) << c.what;
}

TEST(VdrRecord, HeaderBytes)
{
    // Differs from the sensor times in every date and time field, so a wrong source shows. The
    // last expected byte is 44 in every case, 300 - 256: the low byte of this clock's
    // milliseconds, even where the sensor supplies the rest.
    const VdrTime clock{2026, 12, 15, 20, 31, 7, 300};
    struct Case {
        const char* what;
        int counter;
        VdrTime sensor;
        std::vector<int> bytes1to8;
    };
    const std::vector<Case> cases = {
        {"counter -1, sensor 2016", -1, {2016, 3, 4, 5, 6, 7, 0}, {0, 16, 3, 4, 5, 6, 7, 44}},
        {"counter 0", 0, {2016, 3, 4, 5, 6, 7, 0}, {1, 16, 3, 4, 5, 6, 7, 44}},
        {"counter 30", 30, {2016, 3, 4, 5, 6, 7, 0}, {1, 16, 3, 4, 5, 6, 7, 44}},
        {"counter 31", 31, {2016, 3, 4, 5, 6, 7, 0}, {0, 16, 3, 4, 5, 6, 7, 44}},
        {"sensor 1999: year byte 0", 0, {1999, 12, 31, 23, 59, 58, 0}, {1, 0, 12, 31, 23, 59, 58, 44}},
        {"two-digit sensor year is taken as it is", 0, {16, 1, 2, 3, 4, 5, 0}, {1, 16, 1, 2, 3, 4, 5, 44}},
        {"sensor year 0: the clock", 0, {0, 3, 4, 5, 6, 7, 0}, {1, 26, 12, 15, 20, 31, 7, 44}},
        {"sensor month 0: the clock", 0, {2016, 0, 4, 5, 6, 7, 0}, {1, 26, 12, 15, 20, 31, 7, 44}},
        {"sensor day 0: the clock", 0, {2016, 3, 0, 5, 6, 7, 0}, {1, 26, 12, 15, 20, 31, 7, 44}},
    };
    for (const Case& c : cases) {
        const std::string r = ComposeVdrRecord("ab", c.counter, c.sensor, clock);
        // An assertion that stops the test, because the reads below need the full length: tab, 8
        // header bytes, "ab" and the zero byte make 12.
        ASSERT_EQ(r.size(), 12u) << c.what;
        EXPECT_EQ(r[0], '\t') << c.what;
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(static_cast<std::uint8_t>(r[i]), c.bytes1to8[i - 1]) << c.what << ", byte " << i;
        // The explicit length 3 keeps the zero byte in the expected string; without it the string
        // would end after "ab".
        EXPECT_EQ(r.substr(9), std::string("ab\0", 3)) << c.what;
    }
}

// The lambdas hold a pointer to the fixture, so it must outlive the collectors built from hooks().
// They read the flags when called, which lets a test flip a flag after the collector exists.
struct Fixture {
    std::vector<TMapLegendData> charts;
    bool legend = true;
    bool receiver = true;
    std::vector<std::pair<std::uint32_t, std::string>> sent;
    VdrHooks hooks()
    {
        VdrHooks h;
        // Null means no legend window. An empty list is a different case and still produces a
        // record.
        h.Charts = [this] { return legend ? &charts : nullptr; };
        h.MainWindowExists = [] { return true; };
        h.ActivityCounter = [] { return 0; };
        h.SensorTime = [] { return VdrTime{}; };
        h.UtcClock = [] { return VdrTime{2026, 1, 2, 3, 4, 5, 600}; };
        h.ReceiverPresent = [this] { return receiver; };
        // Copies the bytes, since the view need not stay valid after the call.
        h.Send = [this](std::uint32_t id, std::string_view b) { sent.emplace_back(id, std::string(b)); };
        return h;
    }
};

TEST(VDRDataCollector, SendsOnlyWithReceiverAndLegend)
{
    Fixture f;
    VDRDataCollector vdr(f.hooks());
    vdr.SendChartInfo();
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].first, 377u);
    // Tab, 8 header bytes, 41 characters and the zero byte: 1 + 8 + 41 + 1 = 51.
    EXPECT_EQ(f.sent[0].second.size(), 51u) << "41 characters of text + 10";
    EXPECT_EQ(static_cast<std::uint8_t>(f.sent[0].second[8]), 600 % 256);

    f.receiver = false;
    // A new collector, because the first one already holds a record and could not show that none
    // was built.
    VDRDataCollector quiet(f.hooks());
    quiet.SendChartInfo();
    EXPECT_EQ(f.sent.size(), 1u) << "no receiver: nothing sent";
    EXPECT_TRUE(quiet.LastRecord().empty()) << "no receiver: nothing built";

    // The receiver comes back first, so the missing legend is the sole reason left for not
    // sending.
    f.receiver = true;
    f.legend = false;
    quiet.SendChartInfo();
    EXPECT_EQ(f.sent.size(), 1u) << "no legend window: nothing sent";
}

TEST(VDRDataCollector, ATestReceiverGetsTheRecordThroughTheWindowDirectory)
{
    testing::TempProgramFolder home;
    os::WindowDirectory::setDirectoryForTesting((home.path() / "w").string(), (home.path() / "f").string());
    std::vector<std::pair<std::uint32_t, std::string>> received;
    {
        os::WindowRegistration receiver("TMainWin", "Pradu Screen Sender");
        ASSERT_TRUE(receiver.registered());
        receiver.onCopyData = [&](std::uint32_t id, const std::string& bytes) { received.emplace_back(id, bytes); };
        // Sending and receiver detection stay the real ones; just the chart list and the main
        // window are replaced.
        VdrHooks h = DefaultVdrHooks();
        std::vector<TMapLegendData> charts{chart("NO4D0712.000", 3, k20160315, 0, 0)};
        h.Charts = [&] { return &charts; };
        h.MainWindowExists = [] { return true; };
        VDRDataCollector vdr(h);
        vdr.SendChartInfo();
        // The handler need not have run when SendChartInfo returns, so wait for it before
        // counting.
        EXPECT_TRUE(ORVELD_WAIT_UNTIL(!received.empty()));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].first, 377u);
        EXPECT_EQ(received[0].second, vdr.LastRecord());
        EXPECT_NE(received[0].second.find("chart.chart1=NO4D0712\r\n"), std::string::npos);
        EXPECT_EQ(received[0].second.back(), '\0');
    }
    // Comes after the inner block, so the receiver's registration has ended before the directory
    // setting changes.
    os::WindowDirectory::setDirectoryForTesting("");
}

}  // namespace
}  // namespace orveld
