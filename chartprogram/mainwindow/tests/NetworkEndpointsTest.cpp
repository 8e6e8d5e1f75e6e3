// The main window's network endpoints on real loopback sockets: UDP and TCP sensor links, the radar
// split, the heading server, the composer's outbox, and the FTP exchange with Python's ftplib, curl and
// a second station of our own.
#include "testing/WaitUntil.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"

#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/net/FtpClient.h"
#include "platform/net/FtpServer.h"
#include "platform/os/MessageBox.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace orveld {
namespace {

namespace fs = std::filesystem;

using testing::waitUntil;

// Serves the event loop for the full time, with no condition to end it early. It suits steps where
// nothing observable may happen; where a result is expected, waitUntil is quicker and reports
// failure.
void settle(int ms = 50) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Binding to port 0 lets the system pick a free port. The socket closes on return, so the number
// is not reserved and should be used soon.
std::uint16_t freeUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// Same method as freeUdpPort, with a listening socket. Because the listener is gone on return, the
// number also serves as a port on which nobody answers.
std::uint16_t freeTcpPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Fixture for tests whose endpoints work on program-wide state: request flags, settings, route
// buffers, the outbox. That state is reset before and after each test, and whatever the endpoints
// log or show is collected in logged and boxes for the test to check.
class NetworkEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        // The heading test points this at a window on its own stack, which no longer exists when
        // TearDown runs; the pointer is cleared before anything else is reset.
        sensorLinks().mainWindow = nullptr;
        reset();
    }
    // Shared by SetUp and TearDown, so a test neither inherits state nor leaves any behind.
    // Program-wide state touched by a new test needs its reset added here.
    static void reset() {
        resetRequestFlagsForTesting();
        resetMainWindowStateForTesting();
        resetDataPanelsForTesting();
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        resetRouteBuffersForTesting();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        networkOutbox().reset();
    }
    // Returns a fresh set by value, so a test can add or replace hooks without affecting another
    // station. The lambdas capture this, so endpoints built with them must not outlive the
    // fixture.
    NetworkEndpointHooks hooks() {
        NetworkEndpointHooks h;
        h.DataFolder = [this] { return (home.path() / "Data").string(); };
        h.Log = [this](const std::string& t) { logged.push_back(t); };
        // Warnings go into the same list as the message boxes, so a test that counts boxes sees
        // both routes to the screen.
        h.ShowWarning = [this](const std::string& text, const std::string& caption) {
            boxes.push_back({text, caption});
        };
        return h;
    }
    testing::TempProgramFolder home;
    // Endpoints are handed this table and must be gone before it. Those local to a test are, and
    // so is the one in FtpStation, because members of a derived class are destroyed before those
    // of its base.
    PortTable ports;
    std::vector<os::MessageBoxRequest> boxes;
    std::vector<std::string> logged;
};

TEST_F(NetworkEndpointsTest, UdpLinkDropsShortAndSentencelessDatagramsAndKeepsTextFromTheDollar) {
    NetworkEndpointSettings s;
    s.linkEnabled[0] = true;
    s.linkAddress[0] = "0.0.0.0";
    s.linkPort[0] = freeUdpPort();
    NetworkEndpoints net(s, hooks(), ports);
    net.OpenNetworkInput();
    // Links are numbered from 1 in NetLinkIsUdp and LinkOpen, but from 0 in the settings arrays
    // and LinkText, so link 1 is entry 0 everywhere else.
    ASSERT_TRUE(net.NetLinkIsUdp(1));
    ASSERT_TRUE(net.LinkOpen(1));
    QUdpSocket sender;
    const auto port = static_cast<quint16>(s.linkPort[0]);
    sender.writeDatagram("12345678", QHostAddress::LocalHost, port);                  // 8 bytes
    // At 23 characters this one is long enough, so it must be counted under the missing sentence
    // start and not under the short datagrams.
    sender.writeDatagram("no sentence in this one", QHostAddress::LocalHost, port);   // no "$" or "!"
    // The leading "xx" must be cut off: the expected buffer starts at the dollar sign. The line
    // end stays, since it separates this sentence from the next in the buffer.
    sender.writeDatagram("xx$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                         QHostAddress::LocalHost, port);
    sender.writeDatagram("!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n", QHostAddress::LocalHost, port);
    // UDP tells the sender nothing, so the test waits for both effects: two drops counted and the
    // last sentence stored. Waiting for the text alone would leave the counters unproved.
    ASSERT_TRUE(waitUntil([&] { return net.counters().droppedShort + net.counters().droppedNoSentence == 2 &&
                                       ports.LinkText(0).find("!AIVDM") != std::string::npos; }));
    EXPECT_EQ(ports.LinkText(0),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
              "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n");
    EXPECT_EQ(net.counters().droppedShort, 1u);
    EXPECT_EQ(net.counters().droppedNoSentence, 1u);
}

TEST_F(NetworkEndpointsTest, AllowListKeepsStrangersOffUdpLinks) {
    NetworkEndpointSettings s;
    s.linkEnabled[0] = true;
    s.linkAddress[0] = "0.0.0.0";
    s.linkPort[0] = freeUdpPort();
    s.allowList = {"127.0.0.5"};
    NetworkEndpoints net(s, hooks(), ports);
    net.OpenNetworkInput();
    QUdpSocket stranger, friendly;
    // Each sender binds to its own loopback address, because the source address is the only thing
    // that tells the two datagrams apart for the allow list.
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.4"), 0));
    ASSERT_TRUE(friendly.bind(QHostAddress("127.0.0.5"), 0));
    stranger.writeDatagram("$GPZDA,1,2,3,4*00\r\n", QHostAddress::LocalHost, static_cast<quint16>(s.linkPort[0]));
    friendly.writeDatagram("$GPZDA,5,6,7,8*00\r\n", QHostAddress::LocalHost, static_cast<quint16>(s.linkPort[0]));
    // Waiting for the refusal count as well as the text makes sure the stranger's datagram has
    // been handled before the buffer is compared; otherwise it could still arrive after the check.
    ASSERT_TRUE(waitUntil([&] { return !ports.LinkText(0).empty() && net.counters().refusedPeers == 1; }));
    EXPECT_EQ(ports.LinkText(0), "$GPZDA,5,6,7,8*00\r\n");
}

TEST_F(NetworkEndpointsTest, RadarSplitBySenderAndBufferLimits) {
    struct Case {
        const char* sender;
        int channel;
    };
    // Two senders lead to each radar channel and others give 0. The last case is an IPv4 address
    // in its IPv6-mapped form, which must give the same channel as the plain form.
    for (const Case& c : {Case{"172.31.3.6", 1}, Case{"192.168.31.101", 1}, Case{"172.31.3.7", 2},
                          Case{"192.168.31.102", 2}, Case{"192.168.31.103", 0}, Case{"127.0.0.1", 0},
                          Case{"::ffff:192.168.31.102", 2}})
        EXPECT_EQ(RadarChannelOfSender(QHostAddress(c.sender)), c.channel) << c.sender;

    // Channel 1 and 2 go to buffers 4 and 5, other senders to the link's own.
    NetworkCounters counters;
    const std::string sentence = "$RATTM,01,2.5,45.0,T,10.0,90.0,T,1.0,5.0,N,TGT,T,,,A*00\r\n";
    EXPECT_EQ(NetIntake(ports, 2, sentence, 1, counters), 4);
    EXPECT_EQ(NetIntake(ports, 2, sentence, 2, counters), 5);
    EXPECT_EQ(NetIntake(ports, 2, sentence, 0, counters), 2);
    // A buffer holding more than 131,072 characters takes nothing new (radar channels too); drops counted.
    for (const int buffer : {0, 5}) {
        const int channel = buffer == 5 ? 2 : 0;
        // Fills the buffer to exactly the limit. Buffer 5 already holds the sentence stored for
        // channel 2 above, so only the difference is added; buffer 0 starts empty.
        ports.AppendLinkText(buffer, std::string(kNetLinkBufferLimit - ports.LinkText(buffer).size(), 'x'));
        // The size is tested before the text is added, so a buffer may end up over the limit by
        // one intake: 131,072 characters plus this 57-character sentence make 131,129. Only the
        // next call finds it too full.
        EXPECT_NE(NetIntake(ports, 0, sentence, channel, counters), -1);   // exactly at the limit: taken
        const std::size_t before = ports.LinkText(buffer).size();
        const std::uint64_t dropped = counters.droppedCharacters;
        EXPECT_EQ(NetIntake(ports, 0, sentence, channel, counters), -1);
        EXPECT_EQ(ports.LinkText(buffer).size(), before);
        // A refused sentence is dropped whole and the counter grows by its full length, 57 here,
        // not by one per sentence.
        EXPECT_EQ(counters.droppedCharacters - dropped, sentence.size());
    }
}

TEST_F(NetworkEndpointsTest, RadarPortDatagramFromAnotherSenderKeepsTheLinksBuffer) {
    NetworkEndpointSettings s;
    s.linkEnabled[1] = true;
    s.linkAddress[1] = "0.0.0.0";
    s.linkPort[1] = freeUdpPort();
    // The link listens on the port marked as the radar's, but the datagram comes from the local
    // host, which is channel 0. The port alone must not divert text to buffers 4 and 5; the sender
    // decides.
    s.udpFromRadarPort = s.linkPort[1];
    NetworkEndpoints net(s, hooks(), ports);
    net.OpenNetworkInput();
    QUdpSocket sender;
    sender.writeDatagram("$RAOSD,1,A,2,B,3,B,4,5,N*00\r\n", QHostAddress::LocalHost, static_cast<quint16>(s.linkPort[1]));
    ASSERT_TRUE(waitUntil([&] { return !ports.LinkText(1).empty(); }));
    EXPECT_TRUE(ports.LinkText(4).empty());
    EXPECT_TRUE(ports.LinkText(5).empty());
}

TEST_F(NetworkEndpointsTest, TcpLinkGetsKeepAliveEachMinuteAndReopensAMinuteAfterAnOverlongLine) {
    // Starts at half past the minute, so the first tick and the first change of minute are
    // separate events, 30 ticks apart.
    testing::FakeClock clock{os::SystemTime{2026, 3, 0, 15, 10, 0, 30, 0}};
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    NetworkEndpointSettings s;
    s.linkEnabled[2] = true;
    s.linkAddress[2] = "127.0.0.1";
    s.linkPort[2] = peer.serverPort();
    NetworkEndpoints net(s, hooks(), ports);
    SupervisionHooks sh;
    // The link is opened through the supervision's hook and not by the test, so both the first
    // opening and the later reopening follow the minute step under test.
    sh.OpenNetworkInput = [&net] { net.OpenNetworkInput(); };
    OwnShipStep own;
    Supervision sup(std::move(sh), own);
    // Ticks first and advances the clock afterwards, so a tick sees the time before its own step.
    // Starting at 10:00:30, the first call ticks at :30, the next 29 at :31 to :59, and the one
    // after that at 10:01:00.
    auto second = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            sup.Tick();
            clock.advanceMs(1000);
            settle(5);
        }
    };
    second();   // the first minute step opens the link
    // The connection may already be pending, because settle has served the event loop, or may
    // still be on its way; both cases are accepted.
    ASSERT_TRUE(waitUntil([&] { return peer.hasPendingConnections() || peer.waitForNewConnection(10); }));
    std::unique_ptr<QTcpSocket> conn(peer.nextPendingConnection());
    ASSERT_TRUE(conn);
    EXPECT_FALSE(net.NetLinkIsUdp(3));
    std::string received;
    // Appends to what came before, since TCP may deliver text in pieces. Comparing the whole sum
    // also shows a keep-alive sent too early or twice.
    auto read = [&] { received += conn->readAll().toStdString(); };
    second(29);   // 10:00:59: still the first minute
    read();
    EXPECT_EQ(received, "");
    second();     // 10:01:00
    ASSERT_TRUE(waitUntil([&] { read(); return received == "<<>>"; }));
    second(60);   // 10:02:00
    ASSERT_TRUE(waitUntil([&] { read(); return received == "<<>><<>>"; }));

    // Text arrives line by line; an over-long line closes the link until the next minute.
    conn->write("$IIDBT,1.0,f,0.3,M,0.2,F*00\r\n");
    ASSERT_TRUE(waitUntil([&] { return ports.LinkText(2) == "$IIDBT,1.0,f,0.3,M,0.2,F*00\r\n"; }));
    // No line end is sent, so the receiver can only act on the length: ten bytes beyond the limit
    // must close the link instead of letting the unfinished line grow.
    conn->write(QByteArray(static_cast<int>(kNetLineLimit) + 10, 'a'));
    ASSERT_TRUE(waitUntil([&] { return net.counters().lineLimitCloses == 1; }));
    EXPECT_FALSE(net.LinkOpen(3));
    EXPECT_TRUE(waitUntil([&] { return conn->state() == QAbstractSocket::UnconnectedState; }));
    // These ticks run from 10:02:01 to 10:02:30, within the same minute, so the link has to stay
    // closed and the peer must see no new connection.
    second(30);
    EXPECT_FALSE(net.LinkOpen(3));
    EXPECT_FALSE(peer.hasPendingConnections());
    second(30);   // 10:03:00: opened again
    EXPECT_TRUE(net.LinkOpen(3));
    EXPECT_TRUE(waitUntil([&] { return peer.hasPendingConnections() || peer.waitForNewConnection(10); }));
}

// The port table's heading repeat reaches the endpoints through the sensor main window.
struct HeadingWindow final : SensorMainWindow {
    // Must be set before the window is registered with the sensor links, as the forwarding methods
    // use it without a null check.
    NetworkEndpoints* net = nullptr;
    bool StartupComplete() const override { return true; }
    bool ConningClientConnected() const override { return net->HeadingClientsPresent(); }
    bool SendToHeadingClients(std::string_view text) override { return net->SendToHeadingClients(text); }
    void CloseTcpServer() override { net->CloseHeadingServer(); }
};

TEST_F(NetworkEndpointsTest, HeadingServerSendsTheSameHeadingToTwoClientsAndRefusesAThird) {
    NetworkEndpointSettings s;
    s.conningIp = true;
    s.ownAddress = "127.0.0.1";
    s.headingPort = freeTcpPort();
    NetworkEndpoints net(s, hooks(), ports);
    // Opening the network input also starts the heading server when conningIp is set; the port
    // reads 0 as long as it is not listening.
    net.OpenNetworkInput();
    ASSERT_NE(net.HeadingServerPort(), 0);
    EXPECT_FALSE(net.HeadingClientsPresent());
    QTcpSocket a, b, c;
    std::string ra, rb, rc;
    a.connectToHost(QHostAddress::LocalHost, net.HeadingServerPort());
    ASSERT_TRUE(waitUntil([&] { ra += a.readAll().toStdString(); return ra == "Welcome to TcpSrv\r\n"; }));
    b.connectToHost(QHostAddress::LocalHost, net.HeadingServerPort());
    ASSERT_TRUE(waitUntil([&] { rb += b.readAll().toStdString(); return rb == "Welcome to TcpSrv\r\n"; }));
    c.connectToHost(QHostAddress::LocalHost, net.HeadingServerPort());
    // The third client is accepted, told why and then closed. It therefore gets a readable answer
    // instead of a refused connection, and the first two stay connected.
    ASSERT_TRUE(waitUntil([&] { rc += c.readAll().toStdString(); return rc == "Sorry, too many clients\r\n"; }));
    EXPECT_TRUE(waitUntil([&] { return c.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(net.HeadingClientsPresent());

    HeadingWindow window;
    window.net = &net;
    sensorLinks().mainWindow = &window;
    ownShipState().heading = 123.4;
    // Takes the heading from the own-ship state and passes it through the registered window to the
    // endpoints, so both must be set before this call.
    ports.RepeatHeadingToClients();
    // Clearing after the send loses nothing: the sockets have not been read since, so the strings
    // hold only the greetings.
    ra.clear();
    rb.clear();
    ASSERT_TRUE(waitUntil([&] {
        ra += a.readAll().toStdString();
        rb += b.readAll().toStdString();
        return ra.find('\n') != std::string::npos && rb.find('\n') != std::string::npos;
    }));
    // Only the part up to the asterisk is fixed here; comparing the two clients next covers the
    // rest of the line.
    EXPECT_EQ(ra.rfind("$EIHDT,123.4,T*", 0), 0u) << ra;
    EXPECT_EQ(ra, rb);
    a.disconnectFromHost();
    b.disconnectFromHost();
    // The server learns of the closed connections through the event loop, so the change is waited
    // for and not read at once.
    EXPECT_TRUE(waitUntil([&] { return !net.HeadingClientsPresent(); }));
}

// Found 2026-12: a second quarn3 on one computer told only "The bound address is already in use", under the
// caption of a component name. The operator is told which server, which port, and where the port is set.
TEST_F(NetworkEndpointsTest, APortInUseNamesTheServerThePortAndItsSetting) {
    QTcpServer holder;   // another program on this computer
    // Holds its port for the whole test, so each attempt below to listen on the same address and
    // port must fail.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const int taken = holder.serverPort();
    const std::string inUse = "TCP port " + std::to_string(taken) + ": The bound address is already in use.\nAnother program on "
                              "this computer already uses the port";
    // One row per server: how its port is set, how it is opened, and the caption, server name and
    // setting the operator has to find in the message. A further listening server can be covered
    // by adding a row.
    const struct {
        const char* name;
        std::function<void(NetworkEndpointSettings&)> set;
        std::function<void(NetworkEndpoints&)> open;
        const char* caption;
        const char* server;
        const char* setting;
    } cases[] = {
        {"FTP", [&](NetworkEndpointSettings& s) { s.ftpPort = taken; }, [](NetworkEndpoints& n) { EXPECT_FALSE(n.StartFtpServer()); },
         "FtpServer1", "The FTP server (FtpServer1) could not open ", "The port is the setting ftp_port in [Setup] of Mirrow.ini"},
        {"heading",
         [&](NetworkEndpointSettings& s) {
             s.conningIp = true;
             s.headingPort = taken;
         },
         [](NetworkEndpoints& n) {
             n.OpenNetworkInput();
             EXPECT_EQ(n.HeadingServerPort(), 0);
         },
         "WSocketServer1", "The heading server (WSocketServer1) could not open ", "conning_ip in [NmeaPort] of Mirrow.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool service : {false, true}) {
            boxes.clear();
            logged.clear();
            NetworkEndpointSettings s;
            s.ownAddress = "127.0.0.1";
            c.set(s);
            NetworkEndpointHooks h = hooks();
            // The hook is asked by the endpoints when they report, so the flag is captured by
            // value and stays fixed for this pass.
            h.ServiceMode = [service] { return service; };
            NetworkEndpoints net(s, h, ports);
            c.open(net);
            // Always in the log (once, beside what the server itself logs); on the screen in service mode
            // only, as every socket error.
            std::vector<std::string> told;
            for (const std::string& line : logged)
                if (line.find(c.server) != std::string::npos) told.push_back(line);
            ASSERT_EQ(told.size(), 1u);
            // The log line is searched anywhere, as it may carry more than the message; the box
            // text further down must start with it.
            EXPECT_NE(told[0].find(std::string(c.server) + inUse), std::string::npos) << told[0];
            EXPECT_NE(told[0].find(c.setting), std::string::npos) << told[0];
            ASSERT_EQ(boxes.size(), service ? 1u : 0u);
            if (!service) continue;
            EXPECT_EQ(boxes[0].caption, c.caption);
            EXPECT_EQ(boxes[0].text.rfind(std::string(c.server) + inUse, 0), 0u) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(c.setting), std::string::npos) << boxes[0].text;
        }
    }
}

TEST(NetworkListenFailures, TheTextSaysWhatTheReasonMeans) {
    // Port 21 with an access error gets the extra line about ports below 1024, while 2021 with the
    // same error does not. An empty reason leaves out the colon, and a reason that already ends in
    // a full stop, as "Unknown error." does, gets no second one.
    const struct {
        int port, error;
        const char* reason;
        const char* text;
    } cases[] = {
        {21, QAbstractSocket::SocketAccessError, "The address is protected",
         "X could not open TCP port 21: The address is protected.\nPorts below 1024 may be opened only with the administrator's "
         "rights on this computer.\nS"},
        {2021, QAbstractSocket::SocketAccessError, "The address is protected", "X could not open TCP port 2021: The address is protected.\nS"},
        {2006, QAbstractSocket::UnknownSocketError, "", "X could not open TCP port 2006.\nS"},
        {2006, QAbstractSocket::UnknownSocketError, "Unknown error.", "X could not open TCP port 2006: Unknown error.\nS"},
    };
    for (const auto& c : cases) EXPECT_EQ(ListenFailureText("X", "TCP", c.port, c.error, c.reason, "S"), c.text);
}

TEST_F(NetworkEndpointsTest, ComposerBytesReachTheSocketsThroughTheMainThread) {
    NetworkEndpointSettings s;
    s.conningIp = true;
    s.ownAddress = "127.0.0.1";
    s.headingPort = freeTcpPort();
    s.routeToRadarLocalIp = "127.0.0.1";
    s.routeToRadarAddress = "127.0.0.1";
    QUdpSocket radar;
    ASSERT_TRUE(radar.bind(QHostAddress::LocalHost, 0));
    s.routeToRadarPort = radar.localPort();
    NetworkEndpoints net(s, hooks(), ports);
    // The link to the radar counts as connected only after OpenNetworkInput, although its address
    // and port were in the settings from the start.
    EXPECT_FALSE(net.outbox().RouteToRadarConnected());
    net.OpenNetworkInput();
    EXPECT_TRUE(net.outbox().RouteToRadarConnected());
    QTcpSocket client;
    std::string got;
    client.connectToHost(QHostAddress::LocalHost, net.HeadingServerPort());
    ASSERT_TRUE(waitUntil([&] { got += client.readAll().toStdString(); return !got.empty(); }));
    got.clear();
    // The sends must return on the composer's thread without waiting for the main one: the main
    // thread is blocked in join() meanwhile, so a send that needed its event loop would never
    // finish.
    std::thread composer([&net] {
        OutputNetwork& out = net.outbox();
        EXPECT_TRUE(out.SendToConningClients("$PZQNC,1*00\r\n"));
        EXPECT_TRUE(out.SendToRouteRadar("$GPRTE,1,1,c,R*00\r\n"));
    });
    composer.join();
    // Only now does the event loop run again and move the queued bytes to the sockets, where the
    // client and the radar receive them unchanged.
    ASSERT_TRUE(waitUntil([&] { got += client.readAll().toStdString(); return got == "$PZQNC,1*00\r\n"; }));
    ASSERT_TRUE(waitUntil([&] { return radar.hasPendingDatagrams(); }));
    EXPECT_EQ(radar.receiveDatagram().data().toStdString(), "$GPRTE,1,1,c,R*00\r\n");
}

// ---- FTP ----------------------------------------------------------------------------------------------------

bool havePython(const char* module) {
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString("import ") + module});
    // A blocking wait is enough here, because an import does not talk to our sockets, unlike the
    // runs below.
    p.waitForFinished();
    return p.exitCode() == 0;
}

// Runs a Python script with the arguments while the event loop serves our sockets; its output.
std::string runPython(const std::string& script, const QStringList& args, int ms = 20000) {
    QProcess p;
    QStringList all{"-c", QString::fromStdString(script)};
    all << args;
    p.start("/usr/bin/python3", all);
    // The server under test lives in this thread, so the loop has to keep running while the script
    // talks to it; a blocking wait would stall both sides. When the time runs out, whatever was
    // printed so far is returned.
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

// As runPython, for any program found by name. A program that cannot be started gives empty
// output, which is why the curl tests look for "curl" in the version text before they go on.
std::string runProgram(const QString& program, const QStringList& args, int ms = 20000) {
    QProcess p;
    p.start(program, args);
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

// Adds a running FTP server to the fixture, with the imports it triggers recorded as path and
// sender. Tests call startServer first; port() and net are of no use before that.
struct FtpStation : NetworkEndpointsTest {
    std::vector<std::pair<std::string, std::string>> imports;
    int alertsCleared = 0;
    std::unique_ptr<NetworkEndpoints> net;
    void startServer(const std::string& otherStation) {
        fs::create_directories(home.path() / "Data");
        NetworkEndpointSettings s;
        s.ownAddress = "127.0.0.1";
        s.ftpPort = freeTcpPort();
        s.ftpUser = "Tr%62Xm";
        s.ftpPassword = "pW4#tz&";
        s.otherStation = otherStation;
        NetworkEndpointHooks h = hooks();
        h.ImportReceivedTransfer = [this](const std::string& path, const std::string& sender) {
            imports.emplace_back(path, sender);
            // Plays the importing side, which accepts a package from the partner alone. The
            // endpoints act on this answer: true sets TransferFromStation, false counts a refused
            // transfer.
            return sender == "127.0.0.10";
        };
        h.ClearBackupLinkAlert = [this] { ++alertsCleared; };
        net = std::make_unique<NetworkEndpoints>(s, h, ports);
        ASSERT_TRUE(net->StartFtpServer());
    }
    QString port() const { return QString::number(net->settings().ftpPort); }
};

// Each session binds to the source address given as third argument, so the server takes it for the
// partner. Results are printed as marker words with the three-digit reply code, which the test
// then searches for. While f and g are open a third session is tried; ending f with quit is what
// releases the import.
constexpr const char* kFtplibScript = R"(
import ftplib, io, sys
host, port, source = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def session():
    f = ftplib.FTP(timeout=10, source_address=(source, 0))
    f.connect(host, port)
    return f
# A wrong user name is refused at USER, before any password.
f = session()
try:
    f.sendcmd('USER nobody')
    print('USER-ACCEPTED')
except ftplib.error_perm as e:
    print('USER-REFUSED', str(e)[:3])
f.close()
f = session()
f.login('Tr%62Xm', 'pW4#tz&')
f.storbinary('STOR TransferData.zip', io.BytesIO(b'PK-package-bytes'))
for name in ['../evil.zip', '..', 'a/b.zip']:
    try:
        f.storbinary('STOR ' + name, io.BytesIO(b'x'))
        print('STORED', name)
    except ftplib.error_perm as e:
        print('REFUSED', name, str(e)[:3])
f.storbinary('STOR notes.txt', io.BytesIO(b'hello'))
g = session()
try:
    h = session()
    print('THIRD', h.getwelcome()[:3])
except (ftplib.error_temp, EOFError, ConnectionError) as e:
    print('THIRD-REFUSED', str(e)[:3])
f.quit()
g.close()
print('DONE')
)";

TEST_F(FtpStation, FtplibUploadsArePlacedAndThePackageImportedOnDisconnect) {
    if (!havePython("ftplib")) GTEST_SKIP() << "no /usr/bin/python3";
    startServer("127.0.0.10");
    const std::string out = runPython(kFtplibScript, {"127.0.0.1", port(), "127.0.0.10"});
    EXPECT_NE(out.find("USER-REFUSED 530"), std::string::npos) << out;
    // Each of the names would leave the data folder or enter a subfolder, so the reply must be 553
    // and the file must not be stored.
    for (const char* name : {"../evil.zip", "..", "a/b.zip"})
        EXPECT_NE(out.find(std::string("REFUSED ") + name + " 553"), std::string::npos) << out;
    EXPECT_NE(out.find("THIRD"), std::string::npos) << out;
    // How the third session is turned away is left open, by a reply or by a closed connection; it
    // just must not be greeted with 220.
    EXPECT_EQ(out.find("THIRD 220"), std::string::npos) << out;
    EXPECT_NE(out.find("DONE"), std::string::npos) << out;
    ASSERT_TRUE(waitUntil([&] { return !imports.empty(); }));
    // Two files were uploaded but only the package leads to an import. The other is kept under its
    // name with "Received" in front.
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].first, (home.path() / "Data" / "TransferData.zip").string());
    EXPECT_EQ(imports[0].second, "127.0.0.10");
    EXPECT_TRUE(net->TransferFromStation());
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
    EXPECT_EQ(home.readFile("Data/TransferData.zip"), "PK-package-bytes");
    EXPECT_EQ(home.readFile("Data/Receivednotes.txt"), "hello");
    // This is where "../evil.zip" would have landed if the name had been joined to the data folder
    // as it stands.
    EXPECT_FALSE(fs::exists(home.path() / "evil.zip"));
    EXPECT_EQ(alertsCleared, 2);
    EXPECT_EQ(net->ftpServer()->counters().refusedNames, 3u);
}

TEST_F(FtpStation, CurlUploadsAndStrangersAreClosed) {
    if (runProgram("curl", {"--version"}).find("curl") == std::string::npos) GTEST_SKIP() << "no curl";
    startServer("127.0.0.10");
    // Lies outside the data folder, so a file of that name in Data can only have come through the
    // server.
    const fs::path package = home.path() / "TransferData.zip";
    std::ofstream(package, std::ios::binary) << "zip-from-curl";
    // The closing slash makes curl store the file under its local name. User and password go
    // through -u, because characters such as % and # have a meaning of their own in a URL.
    const QString url = "ftp://127.0.0.1:" + port() + "/";
    // From the partner station: stored and imported when the session ends.
    std::string out = runProgram("curl", {"-sS", "--interface", "127.0.0.10", "-u", "Tr%62Xm:pW4#tz&", "-T",
                                          QString::fromStdString(package.string()), url});
    // With -sS curl prints nothing but errors, so empty output means that the upload succeeded.
    EXPECT_EQ(out, "");
    ASSERT_TRUE(waitUntil([&] { return !imports.empty(); }));
    EXPECT_EQ(imports[0].second, "127.0.0.10");
    EXPECT_EQ(home.readFile("Data/TransferData.zip"), "zip-from-curl");
    // A stranger is closed before the greeting and counted.
    out = runProgram("curl", {"-sS", "--interface", "127.0.0.3", "-u", "Tr%62Xm:pW4#tz&", "-T",
                              QString::fromStdString(package.string()), url});
    EXPECT_NE(out, "");
    EXPECT_GE(net->counters().refusedPeers, 1u);
    // A wrong password stores nothing.
    fs::remove(home.path() / "Data" / "TransferData.zip");
    out = runProgram("curl", {"-sS", "--interface", "127.0.0.10", "-u", "Tr%62Xm:wrong", "-T",
                              QString::fromStdString(package.string()), url});
    EXPECT_NE(out.find("530"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(home.path() / "Data" / "TransferData.zip"));
}

TEST_F(FtpStation, PackageFromAnAllowedAddressThatIsNotThePartnerIsNotImported) {
    if (runProgram("curl", {"--version"}).find("curl") == std::string::npos) GTEST_SKIP() << "no curl";
    startServer("127.0.0.10");
    // Changed after the server has started and still in force for the next connection. The address
    // may now connect, but it is not the partner's.
    net->settings().allowList = {"127.0.0.7"};
    const fs::path package = home.path() / "TransferData.zip";
    std::ofstream(package, std::ios::binary) << "zip";
    (void)runProgram("curl", {"-sS", "--interface", "127.0.0.7", "-u", "Tr%62Xm:pW4#tz&", "-T",
                              QString::fromStdString(package.string()), "ftp://127.0.0.1:" + port() + "/"});
    ASSERT_TRUE(waitUntil([&] { return !imports.empty(); }));
    EXPECT_EQ(imports[0].second, "127.0.0.7");   // the import refuses it
    // Being allowed to connect is not enough: the import's refusal leaves the flag unset and is
    // counted.
    EXPECT_FALSE(net->TransferFromStation());
    EXPECT_EQ(net->counters().refusedTransfers, 1u);
}

TEST_F(FtpStation, OurClientSendsThePackageToAnotherStation) {
    // Station B listens on 127.0.0.10 and knows A (127.0.0.11) as its partner.
    fs::create_directories(home.path() / "Data");
    NetworkEndpointSettings b;
    // Both stations run in one process and use the same port number, so they differ only by
    // loopback address. That works because station A never starts a server of its own.
    b.ownAddress = "127.0.0.10";
    b.ftpPort = freeTcpPort();
    b.ftpUser = "Tr%62Xm";
    b.ftpPassword = "pW4#tz&";
    b.otherStation = "127.0.0.11";
    NetworkEndpointHooks hb = hooks();
    hb.ImportReceivedTransfer = [this](const std::string& path, const std::string& sender) {
        imports.emplace_back(path, sender);
        return true;
    };
    NetworkEndpoints stationB(b, hb, ports);
    ASSERT_TRUE(stationB.StartFtpServer());

    // Station A keeps its package in a separate folder, since both sets of hooks name the same
    // data folder and the received copy must not be mistaken for the source.
    QTemporaryDir aFolder;
    const fs::path package = fs::path(aFolder.path().toStdString()) / "TransferData.zip";
    std::ofstream(package, std::ios::binary) << std::string(100000, 'p');
    NetworkEndpointSettings a;
    a.ownAddress = "127.0.0.11";
    a.ftpPort = b.ftpPort;
    a.ftpUser = b.ftpUser;
    a.ftpPassword = b.ftpPassword;
    a.otherStation = "127.0.0.10";
    NetworkEndpointHooks ha = hooks();
    ha.TransferPackagePath = [&] { return package.string(); };
    int selected = 0;
    ha.SelectDataDirectionItem = [&](int item) { selected = item; };
    NetworkEndpoints stationA(a, ha, ports);

    // Only starts the transfer: it returns before anything has been sent, and the event loop in
    // the wait below does the work. That is why the second call is certain to find a transfer
    // running.
    ASSERT_TRUE(stationA.PrepareTransferFtpClient());
    EXPECT_FALSE(stationA.PrepareTransferFtpClient());   // a transfer is running
    ASSERT_TRUE(waitUntil([&] { return !imports.empty(); })) << (logged.empty() ? "" : logged.back())
                                                                     << (boxes.empty() ? "" : boxes.back().text);
    // The client must connect from station A's own address; from another loopback address B would
    // not recognise its partner.
    EXPECT_EQ(imports[0].second, "127.0.0.11");
    EXPECT_EQ(home.readFile("Data/TransferData.zip"), std::string(100000, 'p'));
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(mainWindowState().supervision.FtpQuitCountdown.running());
    EXPECT_TRUE(boxes.empty());
    // Done: another transfer may start.
    EXPECT_TRUE(waitUntil([&] { return !stationA.ftpClient()->connected(); }));
    EXPECT_TRUE(stationA.PrepareTransferFtpClient());
}

TEST_F(FtpStation, NineCharacterAddressMeansNoStationAndAnAbsentStationIsReported) {
    NetworkEndpointSettings a;
    // An address of nine characters stands for no partner. All three results follow from that: an
    // empty address, no transfer, and even a peer with exactly this address is not accepted. The
    // other tests use partner addresses of at least ten characters for this reason.
    a.otherStation = "127.0.0.1";   // 9 characters
    NetworkEndpoints station(a, hooks(), ports);
    EXPECT_EQ(station.PartnerStationAddress(), "");
    EXPECT_FALSE(station.PrepareTransferFtpClient());
    EXPECT_FALSE(station.AcceptedStationPeer(QHostAddress("127.0.0.1")));

    // A station that does not answer: "Other Orveld not available." and the count-down cleared.
    a.otherStation = "127.0.0.10";
    a.ftpPort = freeTcpPort();   // nobody listens
    NetworkEndpoints lonely(a, hooks(), ports);
    // Still true, because the connection is only being attempted; that nobody answers becomes
    // known later and is reported in a box.
    ASSERT_TRUE(lonely.PrepareTransferFtpClient());
    ASSERT_TRUE(waitUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0].text, "Other Orveld not available.");
    EXPECT_FALSE(mainWindowState().supervision.FtpQuitCountdown.running());
}

TEST_F(FtpStation, CountDownRunningOutDropsTheTransferAndWarns) {
    // A server that greets and then says nothing more.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress("127.0.0.10"), 0));
    // The greeting gets the client past connecting, and the silence afterwards leaves it waiting
    // for a reply, so only the count-down can end the transfer.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { silent.nextPendingConnection()->write("220 hello\r\n"); });
    NetworkEndpointSettings a;
    a.otherStation = "127.0.0.10";
    a.ftpPort = silent.serverPort();
    a.ftpUser = "u";
    NetworkEndpoints station(a, hooks(), ports);
    ASSERT_TRUE(station.PrepareTransferFtpClient());
    Delay& countdown = mainWindowState().supervision.FtpQuitCountdown;
    ASSERT_TRUE(waitUntil([&] { return countdown.running(); }));
    // Nothing ticks the count-down in this test, so it still has its full starting value.
    EXPECT_EQ(countdown.value(), kFtpTransferSeconds);
    EXPECT_FALSE(station.PrepareTransferFtpClient());
    // The supervision counts it down; at 0 its hook drops the client.
    countdown.Arm(1);
    ASSERT_TRUE(countdown.Tick());
    station.FtpQuit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Other Orveld not available.");
    EXPECT_FALSE(station.ftpClient()->connected());
    // The dropped client must not count as a transfer still running, or the operator could not try
    // again.
    EXPECT_TRUE(station.PrepareTransferFtpClient());
}

TEST(NetworkAddresses, ListsAndStationAddresses) {
    // Blanks, commas and semicolons all separate, also in combination, and blanks at either end
    // produce no empty entries.
    EXPECT_EQ(SplitAddressList(" 10.0.0.1, 10.0.0.2;10.0.0.3  "), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_TRUE(SplitAddressList("").empty());
    EXPECT_EQ(StationAddressOrNone("192.168.1.5"), "192.168.1.5");
    // Nine characters again, so this valid address counts as no station, while the eleven
    // characters above are kept.
    EXPECT_EQ(StationAddressOrNone("10.0.0.12"), "");
    EXPECT_TRUE(SameHost(QHostAddress("::ffff:10.0.0.12"), "10.0.0.12"));
    // Text that is no address, or is empty, does not match the host, so a partner that is not set
    // cannot let a peer in by accident.
    EXPECT_FALSE(SameHost(QHostAddress("10.0.0.12"), "not an address"));
    EXPECT_FALSE(SameHost(QHostAddress("10.0.0.12"), ""));
}

}  // namespace
}  // namespace orveld
