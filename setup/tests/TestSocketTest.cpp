// The test socket against a local TCP server and a UDP sender on 127.0.0.1: what arrives reaches the
// monitor's network buffer and marks the row of the network input; states and errors are shown with the
// socket library's names and WinSock codes.
#include "setup/TestSocket.h"

#include "SetupTestSupport.h"
#include "setup/PortConfig.h"
#include "testing/WaitUntil.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace orveld::setup {
namespace {

using testsupport::FakeMonitorPorts;
using testsupport::RecordingHost;
using testsupport::withChecksum;

class TestSocketTest : public ::testing::Test {
protected:
    // Declaration order matters here. The monitor is built from settings, ports and host, and the
    // socket from the monitor, so each must exist before the next; destruction runs the other way
    // and takes the socket down before the monitor.
    SetupSettings settings;
    FakeMonitorPorts ports;
    RecordingHost host;
    NmeaMonitor monitor{settings, ports, host};
    TestSocket socket{monitor};
    std::vector<std::string> states;
    std::vector<std::string> errors;
    std::vector<int> lamps;
    void SetUp() override {
        settings.image.set(SettingsFields::port_alarm, std::uint8_t{255});
        settings.setSlotPort(0, 13);   // Position 1 on IP 1
        settings.setSlotId(0, 1);
        monitor.setSelectedPort(12);
        // The callbacks append in call order, so the tests read back() as the latest report and
        // front() as the first.
        socket.onStateText = [this](const std::string& s) { states.push_back(s); };
        socket.onErrorText = [this](const std::string& s) { errors.push_back(s); };
        socket.onLamp = [this](int l) { lamps.push_back(l); };
    }
};

// The sentence has no line ending of its own. The tests append CR LF when sending, which is why
// the expected buffer size counts two bytes more per sentence.
const std::string kGga = withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

TEST_F(TestSocketTest, TcpServerSentencesReachTheMonitor) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is read back through serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    socket.btnTestIpClick(TestSocket::Protocol::Tcp, "127.0.0.1", server.serverPort(), "0.0.0.0");
    // Client and server share this thread, so the short 10 ms wait alternates with the event
    // processing of qWaitFor and both ends of the connection can progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections() || server.waitForNewConnection(10); }, testing::kWaitMs));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    // The server can hold the accepted connection before the client has processed its own
    // connected event, so this needs a separate wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.connected(); }, testing::kWaitMs));
    EXPECT_NE(std::find(states.begin(), states.end(), "wsConnected"), states.end());
    peer->write(QByteArray::fromStdString(kGga + "\r\n" + kGga + "\r\n"));
    peer->flush();
    // TCP may deliver the two sentences in pieces, so the wait is for the full byte count and not
    // just for a buffer with something in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.networkBuffer().size() >= 2 * (kGga.size() + 2); }, testing::kWaitMs));
    // The tick is called by hand. It takes the buffered bytes and marks the row, so the buffer is
    // empty afterwards.
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1));
    EXPECT_TRUE(monitor.networkBuffer().empty());
    EXPECT_FALSE(lamps.empty());

    // "Test" again closes the socket.
    socket.btnTestIpClick(TestSocket::Protocol::Tcp, "127.0.0.1", server.serverPort(), "0.0.0.0");
    EXPECT_FALSE(socket.isOpen());
    EXPECT_EQ(states.back(), "wsClosed");
    EXPECT_EQ(lamps.back(), 2);
}

TEST_F(TestSocketTest, UdpDatagramsReachTheMonitor) {
    QUdpSocket probe;
    // The probe only finds a free port number; it has to be closed before the test socket can bind
    // the same port.
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    socket.btnTestIpClick(TestSocket::Protocol::Udp, "0.0.0.0", port, "127.0.0.1");
    ASSERT_TRUE(socket.isOpen());
    EXPECT_EQ(states.back(), "wsListening");
    QUdpSocket sender;
    const QByteArray datagram = QByteArray::fromStdString(kGga + "\r\n");
    ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
    // A datagram arrives whole, so a non-empty buffer already holds the complete sentence.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.networkBuffer().empty(); }, testing::kWaitMs));
    monitor.Timer1Timer();
    EXPECT_TRUE(monitor.rowActive(1));
    socket.Close();
}

TEST_F(TestSocketTest, RefusedConnectionIsShownWithItsWinSockCode) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // The port must be read before close(), because a closed server reports port 0.
    const quint16 port = server.serverPort();
    server.close();   // nobody listens there now
    socket.btnTestIpClick(TestSocket::Protocol::Tcp, "127.0.0.1", port, "0.0.0.0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, testing::kWaitMs));
    EXPECT_EQ(errors.front(), "Error 10061 - Connection refused");
    EXPECT_EQ(lamps.end()[-2] == 3 || lamps.back() == 3, true);
    socket.Close();
}

// Each call breaks one condition only: the first has a protocol but port 0, the second a usable
// port but no protocol. The empty state list shows that neither attempt got as far as reporting a
// state.
TEST_F(TestSocketTest, PortZeroOrNoProtocolDoesNothing) {
    socket.btnTestIpClick(TestSocket::Protocol::Tcp, "127.0.0.1", 0, "0.0.0.0");
    socket.btnTestIpClick(TestSocket::Protocol::None, "127.0.0.1", 10110, "0.0.0.0");
    EXPECT_FALSE(socket.isOpen());
    EXPECT_TRUE(states.empty());
}

TEST(TestSocketCodes, QtErrorsMapToWinSockNumbers) {
    EXPECT_EQ(WinSockCodeOfSocketError(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(WinSockCodeOfSocketError(QAbstractSocket::AddressInUseError), 10048);
    EXPECT_EQ(WinSockCodeOfSocketError(QAbstractSocket::SocketTimeoutError), 10060);
    EXPECT_EQ(WinSockCodeOfSocketError(QAbstractSocket::SocketAddressNotAvailableError), 10049);
    EXPECT_EQ(WinSockCodeOfSocketError(QAbstractSocket::SocketAccessError), 10013);
}

}  // namespace
}  // namespace orveld::setup
