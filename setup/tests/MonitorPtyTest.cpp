// The monitor on twelve serial ports (pseudo-terminals standing in for the cables) fed the real sensor
// logs of the shared test data: which rows come alive, the lamps, the checksum prefix of the selected port,
// the keep-alive frames to the display monitor and the alarm port's activity.
#include "setup/NmeaMonitor.h"

#include "SetupTestSupport.h"
#include "setup/PortConfig.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace orveld::setup {
namespace {

using testsupport::RecordingHost;

std::vector<std::string> logLines(const char* name) {
    std::vector<std::string> lines;
    std::ifstream in(orveld::testing::testDataFolder() / "nmea" / name);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

class TwelvePorts : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    std::vector<std::unique_ptr<orveld::testing::PtyPair>> pty;
    void SetUp() override {
        for (int n = 1; n <= 12; ++n) {
            pty.push_back(std::make_unique<orveld::testing::PtyPair>());
            serial::setDevicePath(n, pty.back()->slavePath());
        }
    }
    void TearDown() override { serial::clearDevicePaths(); }
};

TEST_F(TwelvePorts, RealLogsBringTheirRowsAliveAndNothingElse) {
    SetupSettings s;
    auto slot = [&](int sl, int port, int id) {
        s.setSlotPort(sl, static_cast<std::uint8_t>(port));
        s.setSlotId(sl, static_cast<std::uint8_t>(id));
    };
    slot(0, 1, 1);     // Position 1, GGA           <- COM1 saab-r4
    slot(2, 1, 10);    // COG/SOG 1, VTG
    slot(4, 1, 20);    // Heading 1, HDT
    slot(11, 1, 29);   // AIS (own-ship VDO)
    slot(3, 2, 10);    // COG/SOG 2, VTG            <- COM2 hemi
    slot(5, 2, 20);    // Heading 2, HDT
    slot(12, 3, 31);   // Depth, DBT                <- COM3 sounder
    slot(1, 4, 3);     // Position 2, RMC           <- COM4 humminbird
    slot(6, 5, 40);    // Water speed, VHW          <- COM5 ait250 (has none)
    slot(kSlotMonitorControl, 6, 48);               // COM6: the display monitor answers ACK
    slot(kSlotAlarm, 7, 17);                        // COM7: the alarm contact
    slot(kSlotControlUnit, 8, 47);                  // COM8: the keyboard bridge's port, never opened
    slot(7, 9, 9);     // Radar targets 1, TTM      <- COM9 rst39 (has none)
    slot(8, 9, 9);
    slot(13, 10, 39);  // Rel. wind, MWV            <- COM10 saab-r4 again (has none)
    slot(kSlotNavtex, 12, 37);                      // COM12 sounder: NAVTEX is never marked
    for (int p = 1; p <= 12; ++p) s.setBaudCode(p, kBaud4800);
    s.setBaudCode(6, kBaud9600);
    s.image.set(SettingsFields::port_alarm, std::uint8_t{6});

    SerialMonitorPorts ports;
    RecordingHost host;
    NmeaMonitor monitor(s, ports, host);
    monitor.setSelectedPort(0);

    const std::vector<std::vector<std::string>> feeds = {
        logLines("saab-r4.log"), logLines("hemi.log"), logLines("sounder.log"), logLines("humminbird-M37.log"),
        logLines("ait250.log"), {}, {}, logLines("saab-r4.log"), logLines("rst39.log"), logLines("saab-r4.log"),
        logLines("hemi.log"), logLines("sounder.log")};
    ASSERT_FALSE(feeds[0].empty()) << "test data missing";

    // A sentence damaged on the way, on the port on the screen.
    std::string damaged = feeds[0][5];
    damaged[10] = damaged[10] == '1' ? '2' : '1';

    monitor.Timer1Timer();   // the first tick opens the ports
    EXPECT_FALSE(monitor.portOpenFlag(7)) << "the keyboard bridge's port stays closed";
    for (int i = 0; i < 12; ++i)
        if (i != 7) {
            EXPECT_TRUE(monitor.portOpenFlag(i)) << "COM" << i + 1;
        }

    const int kTicks = 30;
    std::array<std::size_t, 12> next{};
    std::array<bool, 12> litOnce{};
    for (int tick = 0; tick < kTicks; ++tick) {
        for (int i = 0; i < 12; ++i) {
            std::string chunk;
            // About a second of a sensor: a few sentences each tick, well under 1023 bytes.
            for (int k = 0; k < 3 && !feeds[i].empty(); ++k) {
                chunk += feeds[i][next[i] % feeds[i].size()] + "\r\n";
                ++next[i];
            }
            if (i == 0 && tick == 3) chunk += damaged + "\r\n";
            if (i == 5) chunk = "\x06";                 // ACK from the display monitor
            if (i == 6 && tick % 5 == 0) chunk = "x";   // the alarm contact chatters
            if (!chunk.empty()) pty[static_cast<std::size_t>(i)]->write(chunk);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        monitor.Timer1Timer();
        for (int i = 0; i < 12; ++i) litOnce[i] = litOnce[i] || monitor.lampLit(i);
    }

    std::vector<int> active;
    for (int r = 1; r <= 25; ++r)
        if (monitor.rowActive(r)) active.push_back(r);
    EXPECT_EQ(active, (std::vector<int>{1, 2, 3, 4, 5, 6, 12, 13, 16, 17}));

    for (int i : {0, 1, 2, 3, 4, 6, 8, 9, 10, 11}) EXPECT_TRUE(litOnce[i]) << "lamp of COM" << i + 1;
    EXPECT_FALSE(litOnce[5]) << "answers without a line end complete no line: no flash";
    EXPECT_FALSE(litOnce[7]);

    // The port on the screen: its sentences, the damaged one behind the checksum it should have had.
    ASSERT_FALSE(host.sentenceLines.empty());
    std::size_t prefixed = 0;
    for (const auto& line : host.sentenceLines)
        if (line.rfind("(*", 0) == 0) {
            ++prefixed;
            EXPECT_EQ(line.substr(6), damaged);
        }
    EXPECT_EQ(prefixed, 1U);

    // Keep-alive to the display monitor: one frame a second (ten ticks), 9600 baud.
    const std::string frame("\x07\xFF" "MAN\x00\x1D", 7);
    // The three frames are awaited (a loaded machine holds them in the terminal layer a while); a
    // fourth would still arrive within the quiet window after them.
    std::string frames = pty[5]->read(3 * frame.size(), std::chrono::milliseconds(orveld::testing::kWaitMs));
    frames += pty[5]->readAll(std::chrono::milliseconds(50));
    EXPECT_EQ(frames, frame + frame + frame) << "31 ticks: three frames";
    monitor.CloseAllPorts();
}

// An adapter unplugged and plugged in again (the pseudo-terminal closed, a new one under COM1's device
// name): the port is failed while it is away and read again, without a new baud choice, when it is back.
TEST_F(TwelvePorts, AnUnpluggedAdapterIsFailedAndReadAgainWhenItIsBack) {
    SetupSettings s;
    s.setSlotPort(0, 1);   // Position 1, GGA on COM1
    s.setSlotId(0, 1);
    s.setBaudCode(1, kBaud4800);
    s.image.set(SettingsFields::port_alarm, std::uint8_t{255});
    SerialMonitorPorts ports;
    RecordingHost host;
    NmeaMonitor monitor(s, ports, host);
    const std::string gga = testsupport::withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    monitor.Timer1Timer();
    ASSERT_TRUE(monitor.portOpenFlag(0));
    pty[0]->write(gga + "\r\n");
    ASSERT_TRUE(orveld::testing::waitUntil([&] { monitor.Timer1Timer(); return monitor.rowActive(1); }));

    pty[0].reset();   // unplugged
    ASSERT_TRUE(orveld::testing::waitUntil([&] { monitor.Timer1Timer(); return monitor.portGone(0); }));
    EXPECT_TRUE(monitor.portFailed(0));
    EXPECT_FALSE(monitor.rowActive(1));
    for (int i = 0; i < 2 * serial::kReopenTicks; ++i) monitor.Timer1Timer();   // tried again, nothing there
    EXPECT_TRUE(monitor.portGone(0));

    pty[0] = std::make_unique<orveld::testing::PtyPair>();   // plugged in again
    serial::setDevicePath(1, pty[0]->slavePath());
    for (int i = 0; i < serial::kReopenTicks && monitor.portGone(0); ++i) monitor.Timer1Timer();
    ASSERT_FALSE(monitor.portGone(0)) << "opened again within one retry period";
    EXPECT_FALSE(monitor.portFailed(0));
    pty[0]->write(gga + "\r\n");
    EXPECT_TRUE(orveld::testing::waitUntil([&] { monitor.Timer1Timer(); return monitor.rowActive(1); }))
        << "read again without a new baud choice";
    monitor.CloseAllPorts();
}

// An adapter plugged in after Setup started: COM1's device name does not exist at the first tick and
// appears later (a link to a new pseudo-terminal, as udev makes one for a USB adapter). The port is opened
// within one retry period and read.
TEST_F(TwelvePorts, AnAdapterPluggedInAfterTheStartIsOpenedAndRead) {
    const std::filesystem::path device = home.path() / "ttyUSB0";
    serial::setDevicePath(1, device.string());
    SetupSettings s;
    s.setSlotPort(0, 1);   // Position 1, GGA on COM1
    s.setSlotId(0, 1);
    s.setBaudCode(1, kBaud4800);
    s.image.set(SettingsFields::port_alarm, std::uint8_t{255});
    SerialMonitorPorts ports;
    RecordingHost host;
    NmeaMonitor monitor(s, ports, host);
    monitor.Timer1Timer();
    ASSERT_TRUE(monitor.portFailed(0));
    for (int i = 0; i < 2 * serial::kReopenTicks; ++i) monitor.Timer1Timer();
    EXPECT_TRUE(monitor.portFailed(0)) << "nothing there yet";

    orveld::testing::PtyPair adapter;
    std::filesystem::create_symlink(adapter.slavePath(), device);
    for (int i = 0; i < serial::kReopenTicks && monitor.portFailed(0); ++i) monitor.Timer1Timer();
    ASSERT_FALSE(monitor.portFailed(0)) << "opened within one retry period";
    EXPECT_TRUE(monitor.portOpenFlag(0));
    adapter.write(testsupport::withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n");
    EXPECT_TRUE(orveld::testing::waitUntil([&] { monitor.Timer1Timer(); return monitor.rowActive(1); }));
    monitor.CloseAllPorts();
}

}  // namespace
}  // namespace orveld::setup
