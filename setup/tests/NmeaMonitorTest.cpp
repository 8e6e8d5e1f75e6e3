// The NMEA input monitor over fake ports: which rows a sentence marks (a table of sentences, checks and
// configurations), the checksum rule of the selected port, the parser's comma and length rules, the row
// counters and the page, the alarm and monitor-control ports, the keep-alive frame, the network buffer,
// the display lines and the log.
#include "setup/NmeaMonitor.h"

#include "SetupTestSupport.h"
#include "setup/PortConfig.h"
#include "platform/os/OptionalLibrary.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld::setup {
namespace {

using testsupport::FakeMonitorPorts;
using testsupport::RecordingHost;
using testsupport::withChecksum;

// One line of port configuration. `slot` counts from 0 and the row it marks is mostly `slot + 1`,
// so {4, 1, 20} lights row 5; slot 28 lights row 19. `port` counts from 1, while the monitor's own
// calls take indexes from 0: port 1 is ParseChunk index 0, and port 13 is the network input at
// index 12.
struct Slot {
    int slot;
    std::uint8_t port;
    std::uint8_t id;
};

// A record without an alarm port (a zero record would make COM1 the alarm port).
struct Settings : SetupSettings {
    // `port_alarm` counts ports from 0, unlike setSlotPort: COM7 is 6 here and 7 in the slot. 255
    // lies beyond the indexes used by the tests, so no port is held back from parsing when the
    // tick reads it.
    Settings() { image.set(SettingsFields::port_alarm, std::uint8_t{255}); }
};

// The monitor is built from the three members above it, so it has to stay declared last: members
// are constructed in order of declaration and destroyed in reverse. Each test gets a fresh set,
// with all row counters at -1.
class MonitorTest : public ::testing::Test {
protected:
    Settings settings;
    FakeMonitorPorts ports;
    RecordingHost host;
    NmeaMonitor monitor{settings, ports, host};

    // Runs after the monitor has been built and still takes effect, because the monitor looks at
    // the settings when it works, not when it is constructed. Slots not named in the list keep
    // what they had.
    void configure(std::initializer_list<Slot> config) {
        for (const auto& s : config) {
            settings.setSlotPort(s.slot, s.port);
            settings.setSlotId(s.slot, s.id);
        }
    }
    // Rows whose counter was set by the last sentences.
    std::vector<int> marked() const {
        // Compares with the full value instead of asking rowActive, so it finds rows set since the
        // last count-down. After a tick on the NMEA page a row marked in that tick already stands
        // at 14 and is no longer listed.
        std::vector<int> rows;
        for (int r = 1; r <= 20; ++r)
            if (monitor.counter(r) == NmeaMonitor::kActiveTicks) rows.push_back(r);
        return rows;
    }
};

// 65 characters long: 62 of text and the "*hh" that withChecksum adds. Tests rely on the last two
// characters being the checksum digits and on the text being longer than the 30 characters at
// which they cut it.
const std::string kGga = withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// Works on a copy and changes only the last checksum digit, so the text before it stays equal to
// the good sentence. The digit is certain to differ: '0' becomes '1' and anything else becomes
// '0'. The argument must not be empty.
std::string badChecksum(std::string s) {
    s.back() = s.back() == '0' ? '1' : '0';
    return s;
}

// Table test of the step from a sentence to its rows. A row is marked only if its slot names the
// port, its id accepts the sentence type and the fields pass that type's checks; the refused cases
// each break one of these and expect an empty or shorter list.
TEST_F(MonitorTest, EachSentenceMarksTheRowsConfiguredForIt) {
    struct Case {
        const char* name;
        // Usually port 1, which is the index 0 the loop feeds. The case on port 2 therefore has
        // the right id and still expects no row.
        std::vector<Slot> config;
        // Sent with a line end added by the loop. An empty field counts as "0" and does not shift
        // the ones after it: an empty latitude still leaves longitude minutes of 31.000, so the
        // position is taken, while 4800.000 with 01100.000 has both minutes zero and is refused.
        std::string sentence;
        std::vector<int> rows;
    } const cases[] = {
        {"GGA on position 1 and 2", {{0, 1, 1}, {1, 1, 1}}, kGga, {1, 2}},
        {"GGA on another port", {{0, 2, 1}}, kGga, {}},
        {"GGA for a row set to GLL", {{0, 1, 2}}, kGga, {}},
        {"GGA with both minutes zero", {{0, 1, 1}}, withChecksum("$GPGGA,123519,4800.000,N,01100.000,E,1,08,0.9,545.4,M,46.9,M,,"), {}},
        {"GGA with a wrong hemisphere", {{0, 1, 1}}, withChecksum("$GPGGA,123519,4807.038,X,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), {}},
        {"GGA with an empty latitude keeps its field places", {{0, 1, 1}}, withChecksum("$GPGGA,123519,,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), {1}},
        {"GGA of another talker", {{0, 1, 1}}, withChecksum("$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), {1}},
        {"GNS", {{0, 1, 0}, {1, 1, 1}}, withChecksum("$GPGNS,123519,4807.038,N,01131.000,E,AA,08,0.9,545.4,46.9,,"), {1}},
        {"GLL mode A", {{0, 1, 2}}, withChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A,A"), {1}},
        {"GLL mode D", {{1, 1, 2}}, withChecksum("$ECGLL,5119.881,N,00125.169,E,164326,A,D"), {2}},
        {"GLL mode N", {{0, 1, 2}}, withChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A,N"), {}},
        {"GLL without mode", {{0, 1, 2}}, withChecksum("$INGLL,4426.1130,N,07140.5579,W,194102,A"), {}},
        {"VTG", {{2, 1, 10}, {3, 1, 10}}, withChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"), {3, 4}},
        {"VTG course beyond 360", {{2, 1, 10}}, withChecksum("$GPVTG,361.0,T,034.4,M,005.5,N,010.2,K"), {}},
        {"RMC on position and course rows", {{0, 1, 3}, {1, 1, 5}, {2, 1, 11}, {3, 1, 14}},
         withChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), {1, 2, 3, 4}},
        {"RMC void", {{0, 1, 3}}, withChecksum("$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), {}},
        {"RMC with a course beyond 360 marks position only", {{0, 1, 3}, {2, 1, 11}},
         withChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,400.0,230394,003.1,W"), {1}},
        {"TTM tracked", {{7, 1, 9}, {8, 1, 9}}, withChecksum("$RATTM,11,1.5,45.0,T,10.0,90.0,T,0.5,2.0,N,TGT11,T,,123519,A"), {8, 9}},
        {"TTM query counts as tracked", {{7, 1, 9}}, withChecksum("$RATTM,11,1.5,45.0,T,10.0,90.0,T,0.5,2.0,N,TGT11,Q,,123519,A"), {8}},
        {"TTM lost", {{7, 1, 9}}, withChecksum("$RATTM,11,1.5,45.0,T,10.0,90.0,T,0.5,2.0,N,TGT11,L,,123519,A"), {8}},
        {"TTM target 100", {{7, 1, 9}}, withChecksum("$RATTM,100,1.5,45.0,T,10.0,90.0,T,0.5,2.0,N,TGT,T,,123519,A"), {}},
        {"TTM at zero distance", {{7, 1, 9}}, withChecksum("$RATTM,11,0.0,45.0,T,10.0,90.0,T,0.5,2.0,N,TGT11,T,,123519,A"), {}},
        {"TTM in kilometres", {{7, 1, 9}}, withChecksum("$RATTM,11,1.5,45.0,T,10.0,90.0,T,0.5,2.0,K,TGT11,T,,123519,A"), {}},
        {"TTD", {{7, 1, 50}, {8, 1, 50}}, withChecksum("!RATTD,1A,2,1,1HAA"), {8, 9}},
        {"HDT", {{4, 1, 20}, {5, 1, 25}}, withChecksum("$HEHDT,274.07,T"), {5, 6}},
        {"HDT magnetic", {{4, 1, 20}}, withChecksum("$HEHDT,274.07,M"), {}},
        {"empty HDT reads as 0", {{4, 1, 20}}, withChecksum("$GPHDT,,T"), {5}},
        {"DPT", {{12, 1, 30}}, withChecksum("$INDPT,2.3,0.0"), {13}},
        {"DBT for a DPT row", {{12, 1, 30}}, withChecksum("$SDDBT,7.7,f,2.3,M,1.3,F"), {}},
        {"DBT", {{12, 1, 31}}, withChecksum("$SDDBT,7.7,f,2.3,M,1.3,F"), {13}},
        {"RSD on the port", {{9, 1, 19}, {10, 1, 19}}, withChecksum("$RARSD,0,0,0,0,1.0,45.0,2.0,90.0,0.5,0,N,S"), {10, 11}},
        {"OSD", {{2, 1, 12}, {4, 1, 21}, {6, 1, 41}}, withChecksum("$INOSD,82.7,A,82.1,B,12.1,B,10,0.1,N"), {3, 5, 7}},
        {"VHW", {{4, 1, 22}, {6, 1, 40}}, withChecksum("$VWVHW,82.7,T,80.1,M,12.1,N,22.4,K"), {5, 7}},
        {"THS", {{5, 1, 24}}, withChecksum("$HETHS,274.07,A"), {6}},
        {"MWV on the port", {{13, 1, 39}}, withChecksum("$WIMWV,214.8,R,0.1,K,A"), {14}},
        {"WPL on the port", {{14, 1, 8}}, withChecksum("$GPWPL,4917.16,N,12310.64,W,003"), {15}},
        {"RTE on the port", {{14, 1, 8}}, withChecksum("$GPRTE,2,1,c,0,W1,W2"), {15}},
        {"VBW valid", {{6, 1, 42}}, withChecksum("$VDVBW,12.1,0.1,A,12.2,0.1,A,0.0,V,0.0,V"), {7}},
        {"VBW invalid", {{6, 1, 42}}, withChecksum("$VDVBW,12.1,0.1,V,12.2,0.1,A,0.0,V,0.0,V"), {}},
        {"VDM on the AIS port", {{11, 1, 29}}, "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", {12}},
        {"VDO with !", {{0, 1, 4}, {2, 1, 13}, {4, 1, 23}, {11, 1, 29}}, "!AIVDO,1,1,,B,13`kvwO005wJnb0Lfo:@7P8F05`L,0*5B", {1, 3, 5, 12}},
        {"VDO with $ is no sentence of the table", {{0, 1, 4}, {11, 1, 29}}, withChecksum("$AIVDO,1,1,,B,13`kvwO005wJnb0Lfo:@7P8F05`L,0"), {}},
        {"track control 2025", {{28, 1, 38}}, withChecksum("$PANZS,1,2,3"), {19}},
        {"track control 5500", {{28, 1, 46}}, withChecksum("$PANZS,1,2,3"), {19}},
        {"track control Emri", {{28, 1, 45}}, withChecksum("$PESSD,1,2,3"), {19}},
        {"track control AP80", {{28, 1, 26}}, withChecksum("$AGHTD,V,1,2,3"), {19}},
        {"proprietary 2000 marks water speed and depth, then wind", {{6, 1, 43}, {12, 1, 32}, {13, 1, 39}},
         withChecksum("$PZQNC,1,2,3"), {7, 13, 14}},
        {"proprietary 2000 without its depth row leaves wind", {{6, 1, 43}, {13, 1, 39}}, withChecksum("$PZQNC,1,2,3"), {7}},
        {"MTW is known and marks nothing", {{0, 1, 1}, {12, 1, 30}}, withChecksum("$INMTW,21.5,C"), {}},
        {"unknown sentence", {{0, 1, 1}}, withChecksum("$GPZDA,123519,01,01,2020,00,00"), {}},
        {"no checksum is accepted unchecked", {{4, 1, 20}}, "$HEHDT,274.07,T", {5}},
        {"navtex, camera and options are never marked", {{25, 1, 37}, {26, 1, 35}, {21, 1, 49}}, withChecksum("$CRNRX,1,1,0"), {}},
    };
    for (const auto& c : cases) {
        // A new monitor for each case, otherwise a row marked by one sentence would still stand in
        // the next one's list. No tick runs here and ParseChunk is called directly, so the alarm
        // port setting that Settings switches off does not come into play.
        Settings s;
        FakeMonitorPorts fp;
        RecordingHost h;
        NmeaMonitor m(s, fp, h);
        for (const auto& slot : c.config) {
            s.setSlotPort(slot.slot, slot.port);
            s.setSlotId(slot.slot, slot.id);
        }
        // The result counts completed sentences, not marked rows: an unknown or refused sentence
        // gives 1 as well. This separates a sentence that was read and turned down from one that
        // never got through the parser.
        EXPECT_EQ(m.ParseChunk(0, c.sentence + "\r\n"), 1) << c.name;
        std::vector<int> rows;
        for (int r = 1; r <= 20; ++r)
            if (m.counter(r) == NmeaMonitor::kActiveTicks) rows.push_back(r);
        EXPECT_EQ(rows, c.rows) << c.name << ": " << c.sentence;
    }
}

// The same damaged sentence goes to an unselected and to a selected port. Only the selected one
// compares the checksum, so a maintainer must not expect a marked row on another port to mean that
// its checksum was right.
TEST_F(MonitorTest, ChecksumIsHeldOnlyOnTheSelectedPort) {
    configure({{0, 1, 1}, {1, 2, 1}});
    settings.setBaudCode(1, kBaud4800);
    const std::string bad = badChecksum(kGga);
    // Index 1 is COM2. Row 2 is set up for that port with the same id, so the expected {1} also
    // shows that the sentence on COM1 does not reach it.
    monitor.setSelectedPort(1);   // another port is on the screen
    monitor.ParseChunk(0, bad + "\r\n");
    EXPECT_EQ(marked(), std::vector<int>{1}) << "an unselected port is evaluated whatever its checksum";
    EXPECT_TRUE(host.sentenceLines.empty());

    // A second monitor, because row 1 of the first is already marked and could not show that the
    // bad sentence leaves the counter alone.
    Settings s2;
    FakeMonitorPorts p2;
    RecordingHost h2;
    NmeaMonitor m2(s2, p2, h2);
    s2.setSlotPort(0, 1);
    s2.setSlotId(0, 1);
    // Without a baud code a selected serial port hands no line to the host, and the size check on
    // sentenceLines below would fail.
    s2.setBaudCode(1, kBaud4800);
    m2.setSelectedPort(0);
    m2.ParseChunk(0, bad + "\r\n");
    // -1 is the counter of a row that has not been marked; a row that ran out after being active
    // is a different state with the same dark display.
    EXPECT_EQ(m2.counter(1), -1) << "the selected port's sentence with a bad checksum marks nothing";
    ASSERT_EQ(h2.sentenceLines.size(), 1U);
    // The checksum the sentence should have carried. The display puts it in front as "(*hh) ", six
    // characters, and leaves the received text unchanged behind it, wrong digit included.
    const std::string good = kGga.substr(kGga.size() - 2);
    EXPECT_EQ(h2.sentenceLines[0], "(*" + good + ") " + bad) << "the whole line, its last character included";
    m2.ParseChunk(0, kGga + "\r\n");
    EXPECT_EQ(m2.counter(1), NmeaMonitor::kActiveTicks);
    EXPECT_EQ(h2.sentenceLines.back(), kGga);
}

TEST_F(MonitorTest, SelectedPortWithoutBaudShowsNoLineButNetworkInputsDo) {
    configure({{0, 1, 1}});
    monitor.setSelectedPort(0);
    monitor.ParseChunk(0, kGga + "\r\n");
    EXPECT_TRUE(host.sentenceLines.empty());
    // Index 12 is a network input, which has no baud to choose, so its lines are shown without a
    // code. Row 1 is set up for COM1 only: what is displayed does not depend on a row being
    // configured for the input.
    monitor.setSelectedPort(12);
    monitor.ParseChunk(12, kGga + "\r\n");
    EXPECT_EQ(host.sentenceLines, std::vector<std::string>{kGga});
}

TEST_F(MonitorTest, SentencesSpanChunksAndANewDollarChunkAbandonsTheOldOne) {
    configure({{0, 1, 1}, {4, 1, 20}});
    // No line end yet, so the count is 0 and the parser keeps the 30 characters for this port. The
    // next chunk starts with ".000,E", not with a start character, and is joined to them.
    EXPECT_EQ(monitor.ParseChunk(0, kGga.substr(0, 30)), 0);
    EXPECT_EQ(monitor.ParseChunk(0, kGga.substr(30) + "\r\n"), 1);
    EXPECT_EQ(marked(), std::vector<int>{1});

    Settings s;
    FakeMonitorPorts fp;
    RecordingHost h;
    NmeaMonitor m(s, fp, h);
    s.setSlotPort(0, 1);
    s.setSlotId(0, 1);
    s.setSlotPort(4, 1);
    s.setSlotId(4, 20);
    // A GGA cut off, then a chunk starting with "$": the GGA is given up, the HDT counts.
    m.ParseChunk(0, kGga.substr(0, 30));
    // The rest of the GGA follows the HDT in the same chunk. If the parser had kept the first 30
    // characters aside, this tail would complete them and mark row 1; as it is, the tail has no
    // start character of its own and counts for nothing.
    m.ParseChunk(0, withChecksum("$HEHDT,274.07,T") + "\r\n" + kGga.substr(30) + "\r\n");
    EXPECT_EQ(m.counter(5), NmeaMonitor::kActiveTicks);
    EXPECT_EQ(m.counter(1), -1);
}

// The limit applies to the text as the parser stores it, not as it arrives, and a dropped sentence
// must not spoil the one after it.
TEST_F(MonitorTest, SentencesOf160CharactersOrMoreAreDropped) {
    configure({{0, 1, 1}});
    // Fills the last field with ones. For 159 the body has 63 characters, so 93 ones and "*hh"
    // make 63 + 93 + 3 = 159. The field before it is "0" instead of empty, so the stored length
    // equals the sent length. Lengths below 66 would wrap the unsigned subtraction.
    auto padded = [](std::size_t length) {
        std::string body = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,0,";
        body += std::string(length - body.size() - 3, '1');
        return withChecksum(body);   // "*hh" makes it `length` characters
    };
    ASSERT_EQ(padded(159).size(), 159U);
    monitor.ParseChunk(0, padded(159) + "\r\n");
    EXPECT_EQ(marked(), std::vector<int>{1});
    Settings s;
    FakeMonitorPorts fp;
    RecordingHost h;
    NmeaMonitor m(s, fp, h);
    s.setSlotPort(0, 1);
    s.setSlotId(0, 1);
    m.ParseChunk(0, padded(160) + "\r\n");
    EXPECT_EQ(m.counter(1), -1);
    // An empty field is stored as "0": a 159-character text with one is 160 when stored.
    std::string withEmpty = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    // Here 62 characters, 94 ones and "*hh" give 159. The ones go behind the last comma, so
    // exactly one empty field remains; its stored "0" brings the text to 160 and over the limit.
    withEmpty = withChecksum(withEmpty + std::string(159 - withEmpty.size() - 3, '1'));
    ASSERT_EQ(withEmpty.size(), 159U);
    m.ParseChunk(0, withEmpty + "\r\n");
    EXPECT_EQ(m.counter(1), -1);
    // The parser recovers at the next sentence.
    m.ParseChunk(0, kGga + "\r\n");
    EXPECT_EQ(m.counter(1), NmeaMonitor::kActiveTicks);
}

// Follows one row's counter through its life. The tick that reads the sentence sets 15 and counts
// down in the same pass to 14; the row is active down to 1 and dark at 0.
TEST_F(MonitorTest, RowsStayActiveFifteenTicksOnTheNmeaPageOnly) {
    configure({{0, 1, 1}});
    monitor.Timer1Timer();   // first tick opens the ports
    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1));
    EXPECT_TRUE(monitor.lampLit(0));
    // Starts at 1 for the tick of arrival. The bound of 100 in the loop only ends the test with a
    // wrong count, instead of hanging, should the row never go dark.
    int activeTicks = 1;
    while (monitor.rowActive(1) && activeTicks < 100) {
        monitor.Timer1Timer();
        EXPECT_FALSE(monitor.lampLit(0)) << "a lamp flashes for one tick";
        if (monitor.rowActive(1)) ++activeTicks;
    }
    EXPECT_EQ(activeTicks, 14);   // active from the tick of arrival; off on the 15th

    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1));
    // Switched off after the tick of arrival, so the counter is caught at 14. The 40 ticks that
    // follow are far more than it would need to run out, and after switching back exactly 14 ticks
    // bring it to 0.
    monitor.nmeaPageActive = false;
    for (int i = 0; i < 40; ++i) monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1)) << "counters stand still on other pages";
    EXPECT_EQ(monitor.counter(1), 14);
    monitor.nmeaPageActive = true;
    for (int i = 0; i < 14; ++i) monitor.Timer1Timer();
    EXPECT_FALSE(monitor.rowActive(1));
    EXPECT_GT(host.refreshes, 0);
}

// Opening is the work of the first tick, not of the constructor, so the settings can still be
// changed up to that point. The port of the control unit slot is skipped, and one that refuses
// does not keep those after it from being opened.
TEST_F(MonitorTest, FirstTickOpensEveryPortButTheKeyboardsAtItsBaud) {
    configure({{kSlotControlUnit, 5, 47}});
    settings.setBaudCode(1, kBaud38400);
    settings.setBaudCode(2, kBaud19200);
    settings.setBaudCode(3, kBaud9600);
    settings.image.set(SettingsFields::port_alarm, std::uint8_t{6});
    // Index 9 is COM10. COM11 and COM12 are expected open below, which shows that the loop over
    // the ports goes on after a refusal.
    ports.p[9].refuse = true;
    monitor.Timer1Timer();
    EXPECT_EQ(host.firstTicks, 1);
    for (int i = 0; i < 12; ++i) {
        const bool expected = i != 4 && i != 9;
        EXPECT_EQ(monitor.portOpenFlag(i), expected) << "COM" << i + 1;
    }
    EXPECT_EQ(ports.p[0].baud, 38400);
    EXPECT_EQ(ports.p[1].baud, 19200);
    EXPECT_EQ(ports.p[2].baud, 9600);
    EXPECT_EQ(ports.p[3].baud, 4800);   // no code: 4800
    EXPECT_FALSE(ports.p[6].dtr) << "the alarm port's DTR is cleared";
    EXPECT_TRUE(ports.p[0].dtr);
    // A second tick must not report a first tick to the host again.
    monitor.Timer1Timer();
    EXPECT_EQ(host.firstTicks, 1);
}

// Found in use: a USB adapter unplugged and plugged in again left its rows dark without a word, and nothing
// was read until the baud was chosen again. A vanished device makes its port failed at once and is tried
// again every serial::kReopenTicks ticks; a port opened again for a new rate takes its flags from the
// result, so a device that came back is read from then on.
TEST_F(MonitorTest, AVanishedDeviceFailsItsPortAndIsReadAgainWhenItIsBack) {
    // COM2 serves as the control: it carries its own row, and the loss of COM1 must leave that row
    // and the port's flags as they were.
    configure({{0, 1, 1}, {4, 1, 20}, {1, 2, 1}});   // Position 1 GGA and Heading 1 HDT on COM1, Position 2 on COM2
    settings.setBaudCode(1, kBaud38400);
    monitor.Timer1Timer();
    ports.p[0].in = kGga + "\r\n";
    ports.p[1].in = kGga + "\r\n";
    monitor.Timer1Timer();
    ASSERT_TRUE(monitor.rowActive(1));
    ASSERT_TRUE(monitor.rowActive(2));

    ports.p[0].gone = true;   // unplugged
    // Taken before the tick that notices the loss, since earlier ticks may already have refreshed
    // the grid; only the increase proves a redraw for this event.
    const int refreshes = host.refreshes;
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.portFailed(0));
    EXPECT_TRUE(monitor.portGone(0));
    EXPECT_FALSE(ports.p[0].open) << "the dead handle is closed";
    EXPECT_FALSE(monitor.rowActive(1)) << "its rows go dark at once";
    EXPECT_EQ(monitor.counter(1), -1);
    EXPECT_GT(host.refreshes, refreshes) << "the grid is drawn again";
    EXPECT_TRUE(monitor.rowActive(2)) << "another port's row is not touched";
    EXPECT_FALSE(monitor.portFailed(1));

    const int opens = ports.p[0].opens;
    // Three full periods contain several attempts whatever point the retry count stands at. The
    // number of opens stays the same because the fake counts only successful ones.
    for (int i = 0; i < 3 * serial::kReopenTicks; ++i) monitor.Timer1Timer();
    EXPECT_TRUE(monitor.portGone(0)) << "nothing there: still failed";
    EXPECT_EQ(ports.p[0].opens, opens) << "a refused attempt opens nothing";

    ports.p[0].gone = false;   // plugged in again
    // The device may return at any point of the retry period, so the loop allows one whole period
    // and stops at the tick that opens the port. Leaving early keeps the following checks close to
    // that event.
    for (int i = 0; i < serial::kReopenTicks && monitor.portGone(0); ++i) monitor.Timer1Timer();
    EXPECT_FALSE(monitor.portGone(0)) << "opened again within one retry period";
    EXPECT_FALSE(monitor.portFailed(0));
    EXPECT_TRUE(ports.p[0].open);
    EXPECT_EQ(ports.p[0].baud, 38400) << "at the port's own rate";
    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1)) << "its data is read again";

    // A failed port opened again for a new rate, its device back, is read from then on.
    ports.p[1].gone = true;
    monitor.Timer1Timer();
    ASSERT_TRUE(monitor.portFailed(1));
    ports.p[1].gone = false;
    // The new rate must be in the settings before ReopenMonitorPort, which takes it from there. No
    // tick runs between this call and the checks, so the cleared flags are the work of the call
    // and not of the periodic retry.
    settings.setBaudCode(2, kBaud9600);
    monitor.ReopenMonitorPort(1);
    EXPECT_FALSE(monitor.portFailed(1));
    EXPECT_FALSE(monitor.portGone(1));
    EXPECT_TRUE(monitor.portOpenFlag(1));
    EXPECT_EQ(ports.p[1].baud, 9600);
    ports.p[1].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(2));
    // COM3 was open since the first tick. Choosing a rate may therefore turn a working port into a
    // failed one, and the open flag has to go down together with it.
    ports.p[2].refuse = true;
    monitor.ReopenMonitorPort(2);
    EXPECT_TRUE(monitor.portFailed(2)) << "a port that does not open again says so";
    EXPECT_FALSE(monitor.portOpenFlag(2));
}

// Found in use: a USB adapter plugged in after Setup started was never opened; its row stayed "failed"
// while an adapter that was unplugged and plugged in again came back. A port that does not open at the
// first tick is tried on the same pace as a vanished one; one given to the console keyboard meanwhile is
// left to the keyboard bridge.
TEST_F(MonitorTest, ADeviceThatAppearsAfterTheStartIsOpenedAndRead) {
    configure({{0, 1, 1}});   // Position 1, GGA on COM1
    settings.setBaudCode(1, kBaud38400);
    ports.p[0].refuse = true;   // not there yet
    ports.p[4].refuse = true;
    monitor.Timer1Timer();
    ASSERT_TRUE(monitor.portFailed(0));
    // The two flags differ: portFailed covers a port that is not open though it should be,
    // portGone only one that was open and lost its device. Both kinds are retried.
    EXPECT_FALSE(monitor.portGone(0)) << "it never was there";
    for (int i = 0; i < 3 * serial::kReopenTicks; ++i) monitor.Timer1Timer();
    EXPECT_TRUE(monitor.portFailed(0)) << "nothing there: still failed";

    ports.p[0].refuse = false;   // plugged in
    ports.p[4].refuse = false;
    // COM5 failed at the first tick and waits for its retry. When that falls due the monitor looks
    // at the slot again, leaves the port closed and drops the failed flag, as a port of the
    // keyboard bridge is not the monitor's to report.
    settings.setSlotPort(kSlotControlUnit, 5);   // COM5 is given to the console keyboard meanwhile
    const int refreshes = host.refreshes;
    // Ends on COM1 alone, so the checks on COM5 at the end also require that its flag was cleared
    // by the time COM1 was opened.
    for (int i = 0; i < serial::kReopenTicks && monitor.portFailed(0); ++i) monitor.Timer1Timer();
    EXPECT_FALSE(monitor.portFailed(0)) << "opened within one retry period";
    EXPECT_TRUE(monitor.portOpenFlag(0));
    EXPECT_TRUE(ports.p[0].open);
    EXPECT_EQ(ports.p[0].baud, 38400) << "at the port's own rate";
    EXPECT_GT(host.refreshes, refreshes) << "the grid is drawn again";
    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1)) << "its data is read";

    EXPECT_FALSE(ports.p[4].open) << "the keyboard bridge's port is not taken";
    EXPECT_FALSE(monitor.portFailed(4));
    EXPECT_FALSE(monitor.portOpenFlag(4));
}

// The alarm port is watched for line activity, not for text: a receive error or a waiting byte
// marks row 17, and the input is thrown away so that it does not show as new activity at the next
// reading.
TEST_F(MonitorTest, AlarmPortShowsActivityOnBreaksAndBytesAndIsPurged) {
    // The same port entered twice, counted from 1 in the slot and from 0 in `port_alarm`.
    settings.setSlotPort(kSlotAlarm, 7);
    settings.image.set(SettingsFields::port_alarm, std::uint8_t{6});
    monitor.Timer1Timer();
    EXPECT_FALSE(monitor.ReadMonitorPort(6));
    // ReadMonitorPort is called without a tick, so row 17 still holds the full value when it is
    // compared below.
    ports.p[6].errors = kCeBreak;   // a break with nothing waiting
    EXPECT_TRUE(monitor.ReadMonitorPort(6));
    EXPECT_EQ(monitor.counter(17), NmeaMonitor::kActiveTicks);
    EXPECT_EQ(ports.p[6].receivePurges, 1);
    ports.p[6].in = kGga + "\r\n";   // stray bytes: activity, nothing parsed
    EXPECT_TRUE(monitor.ReadMonitorPort(6));
    EXPECT_TRUE(ports.p[6].in.empty());
    // A full transmit buffer says nothing about the contact on the receiving side and must not
    // light the row.
    ports.p[6].errors = kCeTxFull;   // not a receive error
    EXPECT_FALSE(monitor.ReadMonitorPort(6));
}

TEST_F(MonitorTest, MonitorControlPortAnswersMarkItsRowAndGetsTheKeepAliveEachSecond) {
    configure({{kSlotMonitorControl, 3, 48}});
    monitor.Timer1Timer();
    // A single byte without a line end. It completes no sentence, so the row has to be marked from
    // the raw input before or beside the parser.
    ports.p[2].in = std::string("\x06");
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(16));
    // With the opening tick and the one that read the answer this makes ten, which is when the
    // first frame is due.
    for (int i = 0; i < 8; ++i) monitor.Timer1Timer();
    // Seven bytes, one of them zero. The length has to be passed: built from the bare literal the
    // string would end at the zero byte after "MAN" and hold only five.
    const std::string frame("\x07\xFF" "MAN\x00\x1D", 7);
    EXPECT_EQ(ports.p[2].out, frame) << "after ten ticks";
    for (int i = 0; i < 10; ++i) monitor.Timer1Timer();
    EXPECT_EQ(ports.p[2].out, frame + frame);
    ports.p[2].in = std::string("\x15");   // NAK counts as well, also inside a sentence
    monitor.Timer1Timer();
    // One below the full value because the tick that read the byte also counted the row down,
    // provided the NMEA page is active.
    EXPECT_EQ(monitor.counter(16), NmeaMonitor::kActiveTicks - 1);
    // Released for the test program: no keep-alive while the program has the port.
    EXPECT_EQ(monitor.ReleaseMonitorPortForTest(), 2);
    // Ten ticks are a whole keep-alive period, so a monitor that still served the port would have
    // added a frame to this text.
    const auto before = ports.p[2].out;
    for (int i = 0; i < 10; ++i) monitor.Timer1Timer();
    EXPECT_FALSE(ports.p[2].open);
    EXPECT_EQ(ports.p[2].out, before);
    // Showing the page again is what takes the port back after the test program; the ticks above
    // did not reopen it.
    monitor.TabSheet1Show();
    EXPECT_TRUE(ports.p[2].open);
}

TEST_F(MonitorTest, LineErrorsAreShownAtTheEndOfTheSelectedPortsNextSentence) {
    // The errors are a bit mask, and their names are joined without separators, so several at once
    // read as one word: break, frame and parity give "BreakFrameParity".
    EXPECT_EQ(LineErrorText(kCeBreak | kCeFrame | kCeRxParity), "Error: BreakFrameParity");
    EXPECT_EQ(LineErrorText(kCeIoe | kCeMode | kCeOverrun | kCeRxOver | kCeTxFull), "Error: I/OModeOverrunRxoverrunTxfull");
    configure({{0, 1, 1}});
    settings.setBaudCode(1, kBaud4800);
    monitor.setSelectedPort(0);
    monitor.log.visible = true;
    monitor.log.Clear("COM 1  4800 baud, today");
    monitor.Timer1Timer();
    // Errors and sentence arrive in the same reading. The error text is held until the sentence is
    // complete, which is why it stands behind it in the log: header, blank line, sentence, error
    // make four lines.
    ports.p[0].errors = kCeFrame | kCeOverrun;
    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_EQ(host.displayLines[15], "Error: FrameOverrun");
    ASSERT_EQ(monitor.log.lines.size(), 4U);
    EXPECT_EQ(monitor.log.lines[2], kGga);
    EXPECT_EQ(monitor.log.lines[3], "Error: FrameOverrun");
}

// No baud code is set here. That keeps the lines from the host's display but not from the log,
// which needs only the selected port and `visible`.
TEST_F(MonitorTest, LogHoldsSentencesOrRawChunksUpToItsLimit) {
    configure({{0, 1, 1}});
    monitor.setSelectedPort(0);
    monitor.log.visible = true;
    monitor.log.limit = 10;
    monitor.log.Clear("COM 1  4800 baud, today");
    const std::string bad = badChecksum(kGga);
    monitor.ParseChunk(0, bad + "\r\n");
    // 21 sentences are offered and eight fit below the two header lines. The damaged first one is
    // still at index 2, so a full log turns new lines away and keeps the oldest.
    for (int i = 0; i < 20; ++i) monitor.ParseChunk(0, kGga + "\r\n");
    ASSERT_EQ(monitor.log.lines.size(), 10U) << "two header lines and eight data lines";
    EXPECT_EQ(monitor.log.lines[1], " ");
    // The log puts the right checksum behind the line, whereas the display puts it in front.
    EXPECT_EQ(monitor.log.lines[2], bad + " CRC error(*" + kGga.substr(kGga.size() - 2) + ")");
    EXPECT_EQ(monitor.log.lines[3], kGga);

    monitor.log.raw = true;
    monitor.log.limit = 50;
    monitor.log.Clear("h");
    // Raw text is taken from what a port delivers, so the ports must be open before input is
    // placed; this tick opens them.
    monitor.Timer1Timer();
    ports.p[0].in = kGga + "\r\n" + kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_EQ(monitor.log.lines.size(), 4U) << "a raw chunk is added as it came, line by line";
    EXPECT_EQ(monitor.log.lines[3], kGga);
    monitor.log.visible = false;
    ports.p[0].in = kGga + "\r\n";
    monitor.Timer1Timer();
    EXPECT_EQ(monitor.log.lines.size(), 4U);
}

// The flag selects the form: a serial header uses the baud and leaves address and port number out,
// a network header does the reverse.
TEST(NmeaLogBuffer, HeaderOfSerialAndNetworkInputs) {
    EXPECT_EQ(NmeaLogBuffer::Header("COM 3", false, "4800", "", 0, "Monday, 5 January 2026", "10:11:12"),
              "COM 3  4800 baud, Monday, 5 January 2026 10:11:12");
    EXPECT_EQ(NmeaLogBuffer::Header("IP 1", true, "", "192.168.1.5", 10110, "Monday", "10:11:12"),
              "IP 1: addr. 192.168.1.5  port 10110, Monday 10:11:12");
}

TEST_F(MonitorTest, NetworkBufferTakesPiecesFromTheFirstStartCharacterAndIsDrainedEachTick) {
    configure({{0, 13, 1}});
    EXPECT_FALSE(monitor.NetworkDataAvailable("$GPGGA,"));   // 8 bytes or fewer: dropped
    EXPECT_FALSE(monitor.NetworkDataAvailable("no start character here"));
    EXPECT_TRUE(monitor.NetworkDataAvailable("garbage" + kGga + "\r\n"));
    // The seven characters in front of the first start character are gone, while the line end
    // stays, as the parser needs it to complete the sentence.
    EXPECT_EQ(monitor.networkBuffer(), kGga + "\r\n");
    // Only a selected network input reads the buffer; the tick empties it either way.
    monitor.setSelectedPort(0);
    // Row 1 listens to the network input, yet stays at -1 because a serial port is selected. The
    // data is discarded, not kept for a later selection.
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.networkBuffer().empty());
    EXPECT_EQ(monitor.counter(1), -1);
    monitor.setSelectedPort(12);
    std::string many;
    // 20 times 67 characters make 1340, passed on as 1024 and 316. The second piece begins 19
    // characters into a sentence and is still accepted, since it holds a start character further
    // on.
    for (int i = 0; i < 20; ++i) many += kGga + "\r\n";   // more than one 1023-character piece
    while (!many.empty()) {
        const auto piece = many.substr(0, 1024);
        many.erase(0, piece.size());
        ASSERT_TRUE(monitor.NetworkDataAvailable(piece));
    }
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1));
    // The buffer is capped at 8192 characters.
    for (int i = 0; i < 20; ++i) (void)monitor.NetworkDataAvailable(std::string(1000, '$'));
    EXPECT_LT(monitor.networkBuffer().size(), 8192U + 1024U);
    // Long enough and starting with "$", so only the full buffer can be the reason for refusing
    // it.
    EXPECT_FALSE(monitor.NetworkDataAvailable("$" + std::string(100, 'x')));
}

// Two ranges apply. Index 12 is good for parsing, as a network input, but has no serial port
// behind it, so reading and opening refuse it.
TEST_F(MonitorTest, IndexesOutsideTheParsersAreRefused) {
    EXPECT_EQ(monitor.ParseChunk(-1, kGga + "\r\n"), 0);
    EXPECT_EQ(monitor.ParseChunk(17, kGga + "\r\n"), 0);
    EXPECT_EQ(monitor.ParsePortMonitorSentence(100), 0);
    EXPECT_FALSE(monitor.ReadMonitorPort(12));
    EXPECT_FALSE(monitor.OpenMonitorPort(12));
}

// Both ends belong to the range: a heading of exactly 360 is accepted as well as 0.
TEST(NmeaMonitorAngles, OutOfRangeBelowZeroAndAbove360) {
    EXPECT_FALSE(NmeaMonitor::AngleOutOfRange(0.0f));
    EXPECT_FALSE(NmeaMonitor::AngleOutOfRange(360.0f));
    EXPECT_TRUE(NmeaMonitor::AngleOutOfRange(360.01f));
    EXPECT_TRUE(NmeaMonitor::AngleOutOfRange(-0.01f));
}

// The keyboard bridge's state through a stand-in of the mailbox library.
class KeyboardLibraryTest : public ::testing::Test {
protected:
    // Declared in the fixture so that the program folder exists before a KeyboardLibrary looks for
    // its library, and so that one test's copy does not turn up in the next.
    orveld::testing::TempProgramFolder home;
    void install() {
        // Must run before the first tick of a monitor with a keyboard. The file name has to match
        // the "ravk" under which the library is asked for.
        std::filesystem::copy_file(ORVELD_SETUP_FAKE_RAVK, home.path() / "libravk.so");
    }
    static void setStat(int value) {
        os::OptionalLibrary lib("ravk");
        auto* stat = lib.symbol<int*>("fake_stat");
        ASSERT_NE(stat, nullptr);
        *stat = value;
    }
    static std::string log() {
        os::OptionalLibrary lib("ravk");
        const char* text = lib.symbol<const char*>("fake_log");
        // The text is copied into the returned string before `lib` goes out of scope, so no
        // pointer into the library leaves this function.
        return text ? text : "<none>";
    }
};

// The control unit row has no port data to live on; each tick takes it from the bridge's status.
// Of the values tried, 2 lights row 18 and 1 puts it out at the next tick, without the usual
// run-down of the counter.
TEST_F(KeyboardLibraryTest, ControlUnitRowFollowsTheBridgesStatus) {
    install();
    Settings s;
    FakeMonitorPorts fp;
    RecordingHost h;
    KeyboardLibrary keyboard;
    NmeaMonitor m(s, fp, h, &keyboard);
    s.setSlotPort(kSlotControlUnit, 4);
    m.Timer1Timer();
    ASSERT_TRUE(keyboard.loaded());
    EXPECT_TRUE(keyboard.hasPutSPort());
    EXPECT_FALSE(m.rowActive(18));
    EXPECT_FALSE(m.portOpenFlag(3)) << "the keyboard bridge keeps its port";
    setStat(2);
    m.Timer1Timer();
    EXPECT_TRUE(m.rowActive(18));
    setStat(1);
    m.Timer1Timer();
    EXPECT_FALSE(m.rowActive(18));
    EXPECT_TRUE(keyboard.PutSPort(4));
    EXPECT_EQ(log(), "PutSPort(4)");
    setStat(0);
}

// No install() here. A missing library is an ordinary state: the status reads 0, PutSPort returns
// false, and the tick runs on with row 18 dark.
TEST_F(KeyboardLibraryTest, WithoutTheLibraryTheRowIsNeverMarked) {
    Settings s;
    FakeMonitorPorts fp;
    RecordingHost h;
    KeyboardLibrary keyboard;
    NmeaMonitor m(s, fp, h, &keyboard);
    s.setSlotPort(kSlotControlUnit, 4);
    m.Timer1Timer();
    EXPECT_FALSE(keyboard.loaded());
    EXPECT_EQ(keyboard.GetStat(), 0);
    EXPECT_FALSE(keyboard.PutSPort(4));
    EXPECT_FALSE(m.rowActive(18));
}

// The number is part of every error text; a code without a wording of its own, such as 11001,
// gives the number alone with no dash behind it.
TEST(SocketTexts, StateNamesAndErrorTexts) {
    EXPECT_EQ(SocketStateName(SocketState::Connected), "wsConnected");
    EXPECT_EQ(SocketStateName(SocketState::SocksConnected), "wsSocsConnected");
    EXPECT_EQ(SocketStateName(SocketState::Closed), "wsClosed");
    EXPECT_EQ(SessionErrorText(10061), "Error 10061 - Connection refused");
    EXPECT_EQ(SessionErrorText(10065), "Error 10065 - No route to host");
    EXPECT_EQ(SessionErrorText(11001), "Error 11001");
}

}  // namespace
}  // namespace orveld::setup
