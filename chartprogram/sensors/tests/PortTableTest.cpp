#include "chartprogram/sensors/PortTable.h"

#include "SensorTestSupport.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/WaitUntil.h"

#include <chrono>
#include <memory>
#include <thread>

namespace orveld {
namespace {

using testing::PtyPair;
using sensorinput::nmea;
using namespace std::chrono_literals;

class PortTableTest : public sensorinput::SensorFixture {
protected:
    void SetUp() override {
        SensorFixture::SetUp();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        table = std::make_unique<PortTable>();
    }
    void TearDown() override {
        table.reset();
        serial::clearDevicePaths();
        SensorFixture::TearDown();
    }
    // Maps COMn to a fresh pseudo-terminal and marks it active.
    PtyPair& attach(int comNumber) {
        ptys.push_back(std::make_unique<PtyPair>());
        serial::setDevicePath(comNumber, ptys.back()->slavePath());
        settingsImage().set(SettingsFields::port_active, comNumber, true);
        return *ptys.back();
    }
    long queued(int index) const { return table->Port(index) ? table->Port(index)->status().queuedBytes : 0; }
    // True once the bytes written are in the port's receive queue (the pty delivers asynchronously).
    bool arrived(int index, std::size_t written) const {
        return ORVELD_WAIT_UNTIL(queued(index) >= static_cast<long>(written));
    }
    // Waits for the bytes written, then polls until the port's receive queue is empty.
    void pollUntilDrained(int index, std::size_t written) {
        ASSERT_TRUE(arrived(index, written)) << "COM" << index + 1;
        for (int i = 0; i < 100 && queued(index) > 0; ++i) table->PollAll();
        ASSERT_EQ(queued(index), 0) << "COM" << index + 1;
    }

    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::unique_ptr<PortTable> table;
};

TEST(PortTableSettings, BaudCodesAndLineSettingsTexts) {
    EXPECT_EQ(BaudOfCode(1), 4800);
    EXPECT_EQ(BaudOfCode(2), 9600);
    EXPECT_EQ(BaudOfCode(3), 38400);
    EXPECT_EQ(BaudOfCode(4), 19200);
    EXPECT_EQ(BaudOfCode(7), 4800);
    EXPECT_EQ(ComLineSettingsText(0, 2), "COM1:9600,N,8,1");
    EXPECT_EQ(ComLineSettingsText(8, 1), "COM9:4800,N,8,1");
    EXPECT_EQ(ComLineSettingsText(9, 3), "baud=38400 parity=N data=8 stop=1");
    EXPECT_EQ(ComLineSettingsText(11, 4), "baud=19200 parity=N data=8 stop=1");
}

TEST_F(PortTableTest, StartUpOpensPortsInUseAndReportsFailures) {
    attach(1);
    settingsImage().set(SettingsFields::port_baud, 1, std::uint8_t{0});
    attach(2);
    settingsImage().set(SettingsFields::port_baud, 2, std::uint8_t{7});
    attach(4);
    sensor(28, 4);   // the console keypad's port stays closed
    settingsImage().set(SettingsFields::port_xmit, 6, std::int32_t{0x01});   // output only, device missing
    table->OpenComPortsAtStartup();

    EXPECT_TRUE(table->IsOpen(0));
    EXPECT_TRUE(table->IsOpen(1));
    EXPECT_EQ(table->Port(0)->baud(), 4800);
    EXPECT_EQ(settingsImage().get(SettingsFields::port_baud, 1), 1);
    EXPECT_EQ(settingsImage().get(SettingsFields::port_baud, 2), 1);
    EXPECT_FALSE(table->IsOpen(3));
    EXPECT_FALSE(table->HasHandle(3));
    EXPECT_FALSE(table->IsOpen(5));
    EXPECT_FALSE(table->IsOpen(2));
    const std::vector<std::string> splash = {"Open Comport 1", "Open Comport 2", "Open Comport 4", "Open Comport 6"};
    EXPECT_EQ(mainWindow.splash, splash);
    ASSERT_EQ(mainWindow.openErrors.size(), 1u);
    // The device behind COM6 follows the number (found 2026-12: the message named no device).
    EXPECT_EQ(mainWindow.openErrors[0], "Error open port: 6 (" + serial::devicePath(6) + ")|Serial COM");
    EXPECT_NE(serial::devicePath(6), "");

    table->aisSendPort = 3;
    table->navtexPort = 4;
    table->CloseComPorts();
    EXPECT_FALSE(table->IsOpen(0));
    EXPECT_FALSE(table->HasHandle(0));
    EXPECT_EQ(table->aisSendPort, -1);
    EXPECT_EQ(table->navtexPort, -1);
}

TEST_F(PortTableTest, ForwardingPortRunsAtTheMonitorPortsSpeed) {
    attach(3);
    settingsImage().set(SettingsFields::port_baud, 3, std::uint8_t{2});
    settingsImage().set(SettingsFields::port_baud, 5, std::uint8_t{3});
    sensor(30, 5);
    table->options().monitor_forward_port = 3;
    ASSERT_TRUE(table->OpenComPort(2));
    EXPECT_EQ(table->Port(2)->baud(), 38400);
    EXPECT_FALSE(table->OpenComPort(12));
    EXPECT_FALSE(table->OpenComPort(-1));
}

TEST_F(PortTableTest, SerialSentencesReachTheParserAndNewHeadingsTheHeadingClients) {
    PtyPair& pty = attach(1);
    sensor(5, 1, 20);
    mainWindow.conningClient = true;
    table->OpenComPortsAtStartup();
    pty.write(nmea("$HEHDT,123.4,T"));
    pollUntilDrained(0, nmea("$HEHDT,123.4,T").size());
    EXPECT_NEAR(ownShipState().heading, 123.4, 1e-4);
    ASSERT_FALSE(mainWindow.sentToClients.empty());
    EXPECT_EQ(mainWindow.sentToClients.back(), nmea("$EIHDT,123.4,T"));
    mainWindow.sendOk = false;
    pty.write(nmea("$HEHDT,001.0,T"));
    pollUntilDrained(0, nmea("$HEHDT,001.0,T").size());
    EXPECT_EQ(mainWindow.sentToClients.back(), nmea("$EIHDT,001.0,T"));
    EXPECT_EQ(mainWindow.serverClosed, 1);

    std::thread reader([&] { EXPECT_EQ(pty.read(19, 2s), nmea("$IIHDT,001.0,T")); });
    EXPECT_TRUE(table->WriteToPort(0, nmea("$IIHDT,001.0,T")));
    reader.join();
    EXPECT_FALSE(table->WriteToPort(4, "x"));
}

TEST_F(PortTableTest, AlarmRelayContactSilencesOrAcknowledgesAndNeverReachesTheParser) {
    PtyPair& pty = attach(1);
    sensor(5, 1, 20);
    settingsImage().set(SettingsFields::port_alarm, std::uint8_t{0});
    settingsImage().set(SettingsFields::alarm_com_type, std::int16_t{0});
    table->OpenComPortsAtStartup();
    pty.write(nmea("$HEHDT,123.4,T"));
    pollUntilDrained(0, nmea("$HEHDT,123.4,T").size());
    EXPECT_EQ(ownShipState().heading, 0.0);
    ASSERT_FALSE(mainWindow.acknowledged.empty());
    EXPECT_EQ(mainWindow.acknowledged[0], std::make_tuple(1, 1, 0));
    EXPECT_EQ(alerts.count('A'), 0);

    settingsImage().set(SettingsFields::remote_silence, true);
    pty.write("x");
    pollUntilDrained(0, 1);
    EXPECT_GE(alerts.count('A'), 1);
}

TEST_F(PortTableTest, MonitorPortsGoToTheMonitorReplyParser) {
    PtyPair& monitor = attach(2);
    PtyPair& forward = attach(3);
    sensor(30, 2);
    table->options().monitor_forward_port = 3;
    table->OpenComPortsAtStartup();
    monitor.write("AB");
    forward.write("CD");
    // Both have arrived before the first poll, which reads every port.
    ASSERT_TRUE(arrived(2, 2));
    pollUntilDrained(1, 2);
    pollUntilDrained(2, 0);
    ASSERT_EQ(mainWindow.monitorReplies.size(), 2u);
    EXPECT_EQ(mainWindow.monitorReplies[0], std::make_tuple(1, std::string("AB"), 0));
    EXPECT_EQ(mainWindow.monitorReplies[1], std::make_tuple(2, std::string("CD"), 1));
}

TEST_F(PortTableTest, LinksShareTheRepeatBudgetAndTheRestWaitsForTheNextTick) {
    std::string sentence = nmea("$HEHDT,100.00000000000000,T");
    ASSERT_EQ(sentence.size(), 32u);   // 32 sentences per 1024-character chunk
    std::string big;
    while (big.size() < 200 * 1024) big += sentence;
    table->AppendLinkText(0, big);
    for (int link = 1; link < kLinkCount; ++link) table->AppendLinkText(link, big.substr(0, 3000));
    table->PollAll();
    // This tick: one call for every link and the shared 128 further ones for the busy link.
    EXPECT_EQ(inputParser().stats(12).sentences, (1u + 128u) * 32u);
    for (int link = 1; link < kLinkCount; ++link) {
        EXPECT_EQ(inputParser().stats(12 + link).sentences, 32u) << link;
        EXPECT_EQ(table->LinkText(link).size(), 3000u - 1024u) << link;
    }
    EXPECT_EQ(table->LinkText(0).size(), big.size() - 129u * 1024u);
    EXPECT_EQ(table->LinkOverflowCount(0), 0u);
    // The next tick takes the rest: nothing was lost.
    table->PollAll();
    EXPECT_EQ(inputParser().stats(12).sentences, 200u * 32u);
    for (int link = 0; link < kLinkCount; ++link) EXPECT_TRUE(table->LinkText(link).empty()) << link;
    EXPECT_FALSE(table->PollTcpBuffer(0));
    EXPECT_FALSE(table->PollTcpBuffer(6));
}

TEST_F(PortTableTest, ALinkKeepsAtMost128KiBForTheNextTickAndCountsTheRest) {
    const std::string sentence = nmea("$HEHDT,100.00000000000000,T");
    std::string flood;
    while (flood.size() < 400 * 1024) flood += sentence;
    table->AppendLinkText(0, flood);
    table->PollAll();
    EXPECT_EQ(table->LinkText(0).size(), kLinkBacklogBytes);
    EXPECT_EQ(table->LinkOverflowCount(0), 400u * 1024u - 129u * 1024u - kLinkBacklogBytes);
    // Whole sentences again after the cut (the cut falls on a sentence boundary here).
    EXPECT_EQ(table->LinkText(0).substr(0, sentence.size()), sentence);
    // Between two ticks a link takes at most four times that.
    std::string more = flood + flood;
    table->AppendLinkText(1, more);
    EXPECT_EQ(table->LinkText(1).size(), kLinkBufferBytes);
    EXPECT_EQ(table->LinkOverflowCount(1), more.size() - kLinkBufferBytes);
}

TEST_F(PortTableTest, NewFixReachesTheMainWindowOnlyWithASensorAsPositionSource) {
    sensor(1, 13, 1);   // position 1: GGA on network link 1
    const std::string gga = nmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    table->AppendLinkText(0, gga);
    table->PollAll();
    EXPECT_EQ(mainWindow.newFixes, 1);
    mainWindow.choice = 2;   // dead reckoning: the fix is stored but not announced
    table->AppendLinkText(0, gga);
    table->PollAll();
    EXPECT_EQ(mainWindow.newFixes, 1);
    EXPECT_EQ(ownShipState().positionSlot[0].fixQuality, 1);
}

// Found 2026-12: an unplugged USB adapter left its port closed until a restart and nothing said so. The
// vanished device is told, polls never crash, and the port is reopened when the device is back.
TEST_F(PortTableTest, VanishedDeviceIsToldAndReopenedWhenItReturns) {
    attach(1);
    sensor(5, 1, 20);   // heading 1: HDT on COM1
    table->OpenComPortsAtStartup();
    ASSERT_TRUE(table->IsOpen(0));
    ptys.clear();   // the adapter is unplugged
    ASSERT_TRUE(ORVELD_WAIT_UNTIL((table->PollAll(), table->DeviceGone(0)))) << "the vanished device was noticed";
    EXPECT_FALSE(table->HasHandle(0)) << "the dead handle is closed";
    EXPECT_TRUE(table->IsOpen(0)) << "the port stays in use, waiting for its device";
    EXPECT_FALSE(table->WriteToPort(0, nmea("$IIHDT,1.0,T")));
    for (int i = 0; i < 3 * kReopenTicks; ++i) table->PollAll();   // nothing there: tried again, no crash
    EXPECT_TRUE(table->DeviceGone(0));

    // The adapter is plugged in again (the installation's device name maps to it again).
    PtyPair& back = attach(1);
    for (int i = 0; i <= kReopenTicks; ++i) table->PollAll();
    ASSERT_FALSE(table->DeviceGone(0)) << "reopened within one retry period";
    ASSERT_TRUE(table->HasHandle(0));
    const std::string hdt = nmea("$HEHDT,234.5,T");
    back.write(hdt);
    pollUntilDrained(0, hdt.size());
    EXPECT_NEAR(ownShipState().heading, 234.5, 1e-4) << "the sensor is back";
    table->CloseComPorts();
    EXPECT_FALSE(table->DeviceGone(0));
}

}  // namespace
}  // namespace orveld
