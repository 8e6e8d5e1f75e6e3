// The remote command server: requests over real loopback sockets and straight into the read handler,
// with a recording stand-in for the remote chart view and a small route store.
#include "testing/WaitUntil.h"
#include "chartprogram/mainwindow/RemoteCommandServer.h"

#include "chartprogram/mainwindow/RequestFlags.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QImageReader>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cmath>
#include <map>

namespace orveld {
namespace {

using testing::waitUntil;

// Writes the name of every call into calls and keeps the last arguments in fields. open goes up in
// BeginUpdate and down in EndUpdate, so 0 after a request means the two were paired. scheme and
// category start at -1 so that a request setting 0 can be told from no call.
struct FakeView final : RemoteViewControl {
    std::vector<std::string> calls;
    GeoPoint centre{};
    int pointX = 0, pointY = 0;
    double scale = 0, rotation = 0;
    bool s52 = false;
    int scheme = -1, category = -1;
    TMapViewSettings applied;
    ClassOverrideTable overrides;
    int open = 0;
    void BeginUpdate() override { ++open; calls.push_back("Begin"); }
    void EndUpdate() override { --open; calls.push_back("End"); }
    void SetCenter(GeoPoint c) override { centre = c; calls.push_back("SetCenter"); }
    void CenterOnScreenPoint(int x, int y) override { pointX = x; pointY = y; calls.push_back("CenterOnScreenPoint"); }
    void SetScale(double s) override { scale = s; calls.push_back("SetScale"); }
    void SetRotation(double r) override { rotation = r; calls.push_back("SetRotation"); }
    void UseS52Presentation(bool on) override { s52 = on; calls.push_back("UseS52"); }
    void SetColourScheme(int s) override { scheme = s; calls.push_back("SetColourScheme"); }
    void SetDisplayCategory(int c) override { category = c; calls.push_back("SetDisplayCategory"); }
    void ApplyInitialValues(const TMapViewSettings& v) override { applied = v; calls.push_back("ApplyInitialValues"); }
    void SetClassOverrides(const ClassOverrideTable& t) override { overrides = t; calls.push_back("SetClassOverrides"); }
};

// Builds a route record for the store. With the default length 120 and 5 points the server takes
// the record as complete; the deletion test passes 0 points to get one it must skip.
UserObjectRecord route(std::uint32_t id, std::uint16_t type, std::uint16_t length = 120, std::uint16_t points = 5) {
    UserObjectRecord r;
    r.setKind(kObjectRoute);
    r.setId(id);
    r.setType(type);
    r.setLength(length);
    r.setPointCount(points);
    return r;
}

// The hooks capture this, so a server may not outlive the fixture. The tests keep theirs as locals
// of the test body, which end before the fixture does.
class RemoteCommandServerTest : public ::testing::Test {
protected:
    // The request flags are shared by the whole process, so they are cleared on both sides of a
    // test; a count-down left at 10 would otherwise be seen by the next one.
    void SetUp() override { resetRequestFlagsForTesting(); }
    void TearDown() override { resetRequestFlagsForTesting(); }

    // Builds the hooks from the fixture's members. Most lambdas read those members when called, so
    // a test may change scheme, current or replication after the server was made and the server
    // sees the new value.
    RemoteCommandHooks hooks() {
        RemoteCommandHooks h;
        // 320 x 200 here against 200 x 100 in PaintRemoteView: the size of a decoded picture tells
        // which of the two hooks produced it.
        h.CaptureScreen = [] {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(QColor(10, 120, 200));
            return image;
        };
        // The upper limit for a requested bitmap; the size test expects larger requests to come
        // out as exactly this.
        h.ScreenSize = [] { return QSize(1920, 1080); };
        h.RemoteView = [this]() -> RemoteViewControl* { return &view; };
        // Own ship lies at 58 N 5 E and the main view at 57 N 4 E, so the latitude alone shows
        // which source a centre request used.
        h.OwnShipPos = [] { return GeoPoint{deg2nrm(5.0), deg2nrm(58.0)}; };
        h.MainViewCentre = [] { return GeoPoint{deg2nrm(4.0), deg2nrm(57.0)}; };
        h.ColourScheme = [this] { return scheme; };
        h.ShowIpRqPanel = [this](bool on) { panelShown = on; };
        h.SizeServerBitmap = [this](int w, int h2) { bitmap = QSize(w, h2); };
        h.PaintRemoteView = [] {
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            return image;
        };
        h.ScreensFolder = [this] { return (home.path() / "Screens").string(); };
        h.RouteReplicationActive = [this] { return replication; };
        h.ReplicationCountdown = [this] { return countdown; };
        h.CurrentRouteId = [this] { return current; };
        // An unknown id gives false and leaves out as it was. find is used because operator[]
        // would create the record that was asked for.
        h.ReadRouteRecord = [this](std::uint32_t id, UserObjectRecord& out) {
            const auto it = routes.find(id);
            if (it == routes.end()) return false;
            out = it->second;
            return true;
        };
        // operator[] also inserts, so a rewrite for an id that was never stored would show up as a
        // new entry; the deletion test checks that for 999.
        h.RewriteRouteRecord = [this](const UserObjectRecord& r) {
            routes[r.id()] = r;
            return true;
        };
        h.Log = [this](const std::string& t) { logged.push_back(t); };
        return h;
    }

    testing::TempProgramFolder home;
    FakeView view;
    int scheme = 0;
    bool panelShown = false;
    QSize bitmap;
    // On by default, since the deletion marks depend on it; the case that wants it off sets it
    // itself.
    bool replication = true;
    int countdown = 0;
    std::uint32_t current = 0;
    std::map<std::uint32_t, UserObjectRecord> routes;
    std::vector<std::string> logged;
};

TEST_F(RemoteCommandServerTest, ScreenCaptureOverASocketGivesTheSizeLineAndAJpegThenCloses) {
    RemoteCommandServer server(hooks());
    // Port 0 lets the system choose a free port, which the client then reads from server.port().
    // This keeps tests from colliding with each other or with a running program. The predicate
    // admits every peer.
    ASSERT_TRUE(server.Start([](const QHostAddress&) { return true; }, QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("$PZQNQ,1\r\n");
    QByteArray got;
    // The answer may come in several pieces, so each poll appends what has arrived until the
    // server closes the connection. The closing is part of what is tested: without it the wait
    // fails.
    ASSERT_TRUE(waitUntil([&] {
        got += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    }));
    // Bytes that arrived between the last poll's read and the change of state are still in the
    // socket's buffer and are fetched here.
    got += client.readAll();
    const int end = got.indexOf("\r\n");
    ASSERT_GT(end, 0);
    const std::string head = got.left(end).toStdString();
    ASSERT_EQ(head.rfind("$SCDMP,", 0), 0u);
    // "$SCDMP," is 7 characters long, so the number starts at index 7.
    const int size = std::stoi(head.substr(7));
    // end is the index of the carriage return; end + 2 skips the line break, and all that follows
    // must be exactly as long as the size line says.
    const QByteArray jpeg = got.mid(end + 2);
    EXPECT_EQ(jpeg.size(), size);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(320, 200));
}

// Found 2026-12: a second quarn3 on one computer told only "The bound address is already in use".
TEST_F(RemoteCommandServerTest, APortInUseNamesTheServerAndThePort) {
    QTcpServer holder;   // another program on this computer
    // Listening on port 0 gives a port that is certainly taken, so the server's own attempt on the
    // same number has to fail.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    std::vector<std::pair<std::string, std::string>> shown;
    RemoteCommandHooks h = hooks();
    h.ServiceMode = [] { return true; };
    h.ShowWarning = [&](const std::string& text, const std::string& caption) { shown.emplace_back(text, caption); };
    RemoteCommandServer server(h);
    EXPECT_FALSE(server.Start({}, QHostAddress::LocalHost, holder.serverPort()));
    // Exactly one warning for one failed start; the text goes to both the box and the log.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "TCP/IP error ServerSocket3!");
    const std::string head = "The remote command server (ServerSocket3) could not open TCP port " + std::to_string(holder.serverPort()) +
                             ": The bound address is already in use.\nAnother program on this computer already uses the port";
    // rfind with position 0 tests only the beginning of the text, so the wording after the head
    // may vary. The later find looks for the advice anywhere.
    EXPECT_EQ(shown[0].first.rfind(head, 0), 0u) << shown[0].first;
    EXPECT_NE(shown[0].first.find("The port is fixed"), std::string::npos) << shown[0].first;
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), shown[0].first);
}

TEST_F(RemoteCommandServerTest, StrangersAreClosedAndCounted) {
    RemoteCommandServer server(hooks());
    ASSERT_TRUE(server.Start([](const QHostAddress& p) { return p == QHostAddress("127.0.0.10"); },
                             QHostAddress::AnyIPv4, 0));
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, server.port());
    // Waits for both effects together, because the client's socket and the server's counter need
    // not change in the same turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState && server.counters().refusedPeers == 1; }));
    QTcpSocket station;
    // bind fixes the source address and therefore has to come before connectToHost; otherwise this
    // client would look like the stranger.
    station.bind(QHostAddress("127.0.0.10"));
    station.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 1; }));
}

// Goes straight into the read handler with a null socket, so no connection is needed. The field
// after the request type chooses the centre: 2 the position in the request, 0 own ship, 1 the main
// view.
TEST_F(RemoteCommandServerTest, CentreRequestsOnAPositionOwnShipOrTheMainView) {
    RemoteCommandServer server(hooks());
    scheme = 0;
    requestFlags().RemoteColourScheme = 2;
    // Positions are degrees and minutes run together: 5930.000 is 59 + 30/60 = 59.5 degrees, and
    // 01045.500 is 10 + 45.5/60, about 10.758 degrees.
    server.ServerSocket3ClientRead("$PZQNQ,2,2,5930.000,N,01045.500,E\r\n", nullptr);
    EXPECT_NEAR(nrm2deg(view.centre.y), 59.5, 1e-6);
    EXPECT_NEAR(nrm2deg(view.centre.x), 10.0 + 45.5 / 60.0, 1e-6);
    EXPECT_EQ(view.open, 0);
    EXPECT_EQ(view.scheme, 2);   // the colour step: the client's scheme differs from ours
    EXPECT_EQ(requestFlags().RemoteImageCountdown, 10);
    EXPECT_TRUE(panelShown);
    // S and W turn the sign: 3345.500 S becomes -(33 + 45.5/60), about -33.758, and 07030.000 W
    // becomes -70.5.
    server.ServerSocket3ClientRead("$PZQNQ,2,2,3345.500,S,07030.000,W\r\n", nullptr);
    EXPECT_NEAR(nrm2deg(view.centre.y), -(33 + 45.5 / 60.0), 1e-6);
    EXPECT_NEAR(nrm2deg(view.centre.x), -70.5, 1e-6);
    // The selector 0 wins over the position that is still in the text: the centre is own ship's
    // 58.0, not 59.5.
    server.ServerSocket3ClientRead("$PZQNQ,2,0,5930.000,N,01045.500,E\r\n", nullptr);
    EXPECT_NEAR(nrm2deg(view.centre.y), 58.0, 1e-6);
    server.ServerSocket3ClientRead("$PZQNQ,2,1\r\n", nullptr);
    EXPECT_NEAR(nrm2deg(view.centre.y), 57.0, 1e-6);
    // Off the world: nothing happens.
    view.calls.clear();
    // 9930.000 would be 99.5 degrees, beyond the pole. The request has to be dropped before
    // BeginUpdate, as the empty call list shows.
    server.ServerSocket3ClientRead("$PZQNQ,2,2,9930.000,N,01045.500,E\r\n", nullptr);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(RemoteCommandServerTest, PointRequestRecentresAndTakesTheScaleOnlyWithItsFlag) {
    RemoteCommandServer server(hooks());
    // The fields after the type are x, y, the scale flag and the scale. With flag 0 the 50000 is
    // ignored and scale keeps its initial 0.
    server.ServerSocket3ClientRead("$PZQNZ,3,100,200,0,50000\r\n", nullptr);
    EXPECT_EQ(view.pointX, 100);
    EXPECT_EQ(view.pointY, 200);
    EXPECT_EQ(view.scale, 0);
    server.ServerSocket3ClientRead("$PZQNZ,3,120,80,1,50000\r\n", nullptr);
    EXPECT_EQ(view.pointX, 120);
    EXPECT_EQ(view.scale, 50000);
    EXPECT_EQ(view.open, 0);
}

TEST_F(RemoteCommandServerTest, SizeRequestSetsUpTheViewAndIsHeldToTheScreen) {
    RemoteCommandServer server(hooks());
    // After the type come the S-52 switch, the colour scheme, a further field, width, height,
    // scale and rotation. 800 x 600 fits the screen, so nothing is counted as clamped.
    server.ServerSocket3ClientRead("$PZQNZ,1,1,1,0,800,600,25000,45\r\n", nullptr);
    EXPECT_EQ(bitmap, QSize(800, 600));
    EXPECT_TRUE(view.s52);
    EXPECT_EQ(requestFlags().RemoteColourScheme, 1);
    EXPECT_EQ(view.scheme, 1);
    EXPECT_EQ(view.scale, 25000);
    EXPECT_EQ(view.rotation, 45);
    EXPECT_EQ(server.counters().clampedSizes, 0u);
    // 99999999999 does not fit in 32 bits, so it also checks that a large number does not wrap
    // round. Both sides are cut to 1920 x 1080, yet the counter rises by one for the request, not
    // by one for each side.
    server.ServerSocket3ClientRead("$PZQNZ,1,0,0,0,100000,99999999999,25000,0\r\n", nullptr);
    EXPECT_EQ(bitmap, QSize(1920, 1080));
    EXPECT_EQ(server.counters().clampedSizes, 1u);
    // The lower limit is 1 x 1: -5 and 0 both become 1. Scale and rotation are missing from the
    // text, and the update pairs must still balance.
    server.ServerSocket3ClientRead("$PZQNZ,1,0,0,0,-5,0\r\n", nullptr);
    EXPECT_EQ(bitmap, QSize(1, 1));
    EXPECT_EQ(view.open, 0);
}

TEST_F(RemoteCommandServerTest, DisplayRequestFillsTheBlockAndTheCableOverrides) {
    RemoteCommandServer server(hooks());
    // Several numbers equal the digits in the name of the field they belong to (22, 9, 64, 14, 74,
    // 60), so reading one field too early or too late shows up. The 3 is used twice, as display
    // category and as value10.
    server.ServerSocket3ClientRead("$PZQNZ,2,2.0,10.0,30.0,12.5,3,9,22,9,8,64,62,17,19,14,1,74,11,60\r\n", nullptr);
    EXPECT_EQ(view.category, 3);
    EXPECT_FLOAT_EQ(view.applied.shallowContour, 2.0f);
    EXPECT_FLOAT_EQ(view.applied.safetyContour, 10.0f);
    EXPECT_FLOAT_EQ(view.applied.deepContour, 30.0f);
    EXPECT_FLOAT_EQ(view.applied.safetyDepth, 12.5f);
    EXPECT_EQ(view.applied.value10, 3);
    EXPECT_EQ(view.applied.value22, 22);
    EXPECT_EQ(view.applied.value9, 9);
    EXPECT_EQ(view.applied.value64, 64);
    EXPECT_EQ(view.applied.value14, 14);
    EXPECT_EQ(view.applied.value74, 74);
    EXPECT_EQ(view.applied.value60, 60);
    EXPECT_EQ(view.applied.simplifiedSymbols, 1);
    EXPECT_EQ(view.applied.dateFrom, 0);
    // With the 1 before 74 in the request, code 20 gets override 0. -1 means no override, as for
    // 308, which the request doesn't touch.
    EXPECT_EQ(GetClassOverride(view.overrides, 20), 0);
    EXPECT_EQ(GetClassOverride(view.overrides, 308), -1);
    // The same request with that one field at 0. All four cable codes must be back at -1, so the
    // overrides of the previous request may not linger.
    server.ServerSocket3ClientRead("$PZQNZ,2,2.0,10.0,30.0,12.5,3,9,22,9,8,64,62,17,19,14,0,74,11,60\r\n", nullptr);
    for (const int code : {20, 22, 92, 94}) EXPECT_EQ(GetClassOverride(view.overrides, code), -1) << code;
}

TEST_F(RemoteCommandServerTest, RouteDeletionMarks) {
    // One run of the deletion requests: the replication state, the current route with its record,
    // and the ids whose type should change from 27 to 28. Marking keeps the record in the store.
    struct Case {
        const char* name;
        bool replication;
        int countdown;
        std::uint32_t current;
        UserObjectRecord currentRecord;
        std::vector<std::uint32_t> marked;
    };
    const std::vector<Case> cases = {
        {"two in one read mark both", true, 0, 0, route(700, 27), {501, 502}},
        {"replication off changes nothing", false, 0, 0, route(700, 27), {}},
        {"the current route is skipped while the count-down runs", true, 5, 501, route(501, 27), {502}},
        {"the current route's own record with no points is skipped", true, 0, 501, route(501, 27, 120, 0), {502}},
        {"the current route with its record complete is marked", true, 0, 501, route(501, 27), {501, 502}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routes.clear();
        // 501 is replaced by the case's own record only when it is the current route. With current
        // at 0, the route(700, ...) in the table is never stored.
        routes[501] = c.current == 501 ? c.currentRecord : route(501, 27);
        routes[502] = route(502, 27);
        routes[503] = route(503, 30);   // not a replicated route
        replication = c.replication;
        countdown = c.countdown;
        current = c.current;
        RemoteCommandServer server(hooks());
        // Four requests in one read, so the handler has to go through the whole text. 503 has
        // another type and 999 doesn't exist; neither may change or stop the rest.
        server.ServerSocket3ClientRead("$PZQNZ,8,501\r\n$PZQNZ,8,502\r\n$PZQNZ,8,503\r\n$PZQNZ,8,999\r\n", nullptr);
        for (const std::uint32_t id : {501u, 502u}) {
            const bool want = std::find(c.marked.begin(), c.marked.end(), id) != c.marked.end();
            EXPECT_EQ(routes[id].type(), want ? 28 : 27) << id;
        }
        EXPECT_EQ(routes[503].type(), 30);
        // count is used here because routes[999] would itself create the entry.
        EXPECT_EQ(routes.count(999), 0u);
        EXPECT_TRUE(view.calls.empty());
    }
}

TEST_F(RemoteCommandServerTest, FieldReadersTakeWhatIsThere) {
    // Four requests with no separators between them. 17 and 4000000000 are taken, the latter above
    // the signed 32-bit limit; x is no number, and 4294967296 is 2^32, one more than an unsigned
    // 32-bit id can hold.
    std::string text = "$PZQNZ,8,17$PZQNZ,8,x$PZQNZ,8,4294967296$PZQNZ,8,4000000000";
    EXPECT_EQ(TakeRouteDeletions(text), (std::vector<std::uint32_t>{17, 4000000000u}));
    // The rejected requests are cut out of the text too, so they are not looked at again.
    EXPECT_EQ(text.find("$PZQNZ,8"), std::string::npos);
    EXPECT_FALSE(RemoteRequestType("$GPZQNQ,1"));
    EXPECT_EQ(RemoteRequestType("$PZQNQ,1")->first, 'Q');
    // Blanks separate fields as well as commas do, and a field that is absent stays 0, as width
    // does here.
    const RemoteSizeRequest s = ParseRemoteSize("$PZQNZ 1 1 2");
    EXPECT_EQ(s.s52, 1);
    EXPECT_EQ(s.colourScheme, 2);
    EXPECT_EQ(s.width, 0);
    // "59nan" must not turn into a NaN latitude, since comparisons with NaN are false and could
    // let it slip past a range check.
    const RemoteCentreRequest c = ParseRemoteCentre("$PZQNQ 2 2 59nan N");
    EXPECT_TRUE(std::isfinite(c.latitude));
    const RemotePointRequest p = ParseRemotePoint("$PZQNZ 3 -5 7");
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 7);
}

TEST_F(RemoteCommandServerTest, TickPictureGoesToEveryClientAndToScreensServerJpg) {
    RemoteCommandServer server(hooks());
    ASSERT_TRUE(server.Start([](const QHostAddress&) { return true; }, QHostAddress::LocalHost, 0));
    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, server.port());
    b.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 2; }));
    // Only one client asks, yet the picture goes to both that are connected.
    a.write("$PZQNQ,2,1\r\n");
    // The raised count-down shows that the server has handled the request. Changing scheme or
    // serving the picture earlier would race with the socket.
    ASSERT_TRUE(waitUntil([&] { return requestFlags().RemoteImageCountdown == 10; }));
    scheme = 2;   // this station went to night meanwhile: the remote view gets it back
    server.ServeRemoteImage();
    QByteArray ga, gb;
    ASSERT_TRUE(waitUntil([&] {
        ga += a.readAll();
        gb += b.readAll();
        return a.state() == QAbstractSocket::UnconnectedState && b.state() == QAbstractSocket::UnconnectedState;
    }));
    ga += a.readAll();
    gb += b.readAll();
    EXPECT_EQ(ga, gb);
    QImage decoded;
    // The whole answer is decoded as it stands: unlike the screen capture, this picture has no
    // size line in front of it.
    ASSERT_TRUE(decoded.loadFromData(ga, "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(200, 100));
    EXPECT_TRUE(home.exists("Screens/server.jpg"));
    // Serving ends the request: the count-down is cleared and the panel is hidden again.
    EXPECT_EQ(requestFlags().RemoteImageCountdown, 0);
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(view.scheme, 2);
}

TEST_F(RemoteCommandServerTest, OversizeReadIsCutAtFourKilobytes) {
    RemoteCommandServer server(hooks());
    // The request is 18 characters long and the blanks add 10000, so 10018 - kRemoteReadBytes
    // bytes are dropped and counted. The request stands at the front and is still carried out.
    std::string text = "$PZQNZ,3,10,20,0,0" + std::string(10000, ' ');
    server.ServerSocket3ClientRead(text, nullptr);
    EXPECT_EQ(server.counters().droppedBytes, 10000u + 18u - kRemoteReadBytes);
    EXPECT_EQ(view.pointX, 10);
}

}  // namespace
}  // namespace orveld
