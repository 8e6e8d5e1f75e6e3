// The network ends in the running main window over the test charts: the start-up starts the FTP server
// (on the port of the settings) and the remote command server, whose requests set up the real third
// chart view g_serv, whose new picture the 100 ms tick sends; the supervision's minute opens the links;
// the exit closes everything.
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"

#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/ExitSequence.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/RemoteCommandServer.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/net/FtpServer.h"

namespace orveld::mainwindowtest {
namespace {

class NetworkProgramTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        // A free FTP port and this computer as an allowed peer; no sensor links.
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                         "[SelectedChartDBs]\r\nTestENC=1\r\n[Setup]\r\nmonitor_alarm=0\r\nftp_port=0\r\n"
                                         "network_allow_list=127.0.0.1\r\n");
    }
};

TEST_F(NetworkProgramTest, RemoteRequestsSetUpTheThirdViewAndTheTickSendsItsPicture) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(waitFor([&] { return form.networkEndpoints() != nullptr; }));
    NetworkEndpoints* net = form.networkEndpoints();
    RemoteCommandServer* remote = form.remoteCommandServer();
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(net->ftpServer(), nullptr);
    EXPECT_TRUE(net->ftpServer()->listening());
    EXPECT_NE(net->ftpServer()->port(), 0);
    EXPECT_TRUE(net->AcceptedStationPeer(QHostAddress("127.0.0.1")));
    EXPECT_EQ(net->settings().ftpUser, "Tr%62Xm");
    // The hooks of the loop reach the endpoints.
    EXPECT_TRUE(form.supervision().hooks().OpenNetworkInput);
    EXPECT_TRUE(form.supervision().hooks().FtpQuit);
    EXPECT_TRUE(form.mainTick().hooks().ServeRemoteImage);
    EXPECT_TRUE(form.exitSequence().hooks().CloseSockets);
    // The transfer reads the data tab's function list and a finished transfer chooses item 1 again.
    DataTabState& data = dataTabState();
    ASSERT_GE(data.functionItems.size(), 3u);
    data.functionItem = 2;
    EXPECT_EQ(net->hooks().DataDirectionItem(), 2);
    net->hooks().SelectDataDirectionItem(1);
    EXPECT_EQ(data.functionItem, 1);
    net->hooks().SelectDataDirectionItem(99);   // no such item: the choice stays
    EXPECT_EQ(data.functionItem, 1);

    MapView* serv = form.g_serv();
    ASSERT_NE(serv, nullptr);
    remote->ServerSocket3ClientRead("$PZQNZ,1,1,0,0,99999,99999,25000,0\r\n", nullptr);
    EXPECT_LE(form.ServerBitmap.width(), mainWindowState().ScreenWidth > 0 ? mainWindowState().ScreenWidth : 1920);
    EXPECT_LT(form.ServerBitmap.width(), 99999);
    remote->ServerSocket3ClientRead("$PZQNQ,2,2,5930.000,N,01045.500,E\r\n", nullptr);
    double scale = 0, rotation = 0;
    std::int32_t lon = 0, lat = 0;
    std::uint32_t dataScale = 0;
    serv->GetViewState(&scale, &lon, &lat, &rotation, &dataScale);
    EXPECT_NEAR(nrm2deg(lat), 59.5, 1e-5);
    EXPECT_NEAR(nrm2deg(lon), 10.0 + 45.5 / 60.0, 1e-5);
    remote->ServerSocket3ClientRead("$PZQNZ,3,10,10,1,50000\r\n", nullptr);
    EXPECT_DOUBLE_EQ(serv->GetScale(), 50000.0);
    EXPECT_EQ(requestFlags().RemoteImageCountdown, 10);

    // The view's new picture: the tick's step 11 writes and sends it (the start-up's first picture of the
    // view may have been written already).
    std::filesystem::remove(home.path() / "Screens" / "server.jpg");
    ASSERT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return home.exists("Screens/server.jpg") && requestFlags().RemoteImageCountdown == 0;
    }));
    EXPECT_EQ(requestFlags().RemoteImageCountdown, 0);
    QImage picture;
    EXPECT_TRUE(picture.load(QString::fromStdString((home.path() / "Screens" / "server.jpg").string())));

    // The exit's socket step closes the servers.
    form.exitSequence().hooks().CloseSockets();
    EXPECT_EQ(net->ftpServer(), nullptr);
    EXPECT_EQ(remote->port(), 0);
}

}  // namespace
}  // namespace orveld::mainwindowtest
