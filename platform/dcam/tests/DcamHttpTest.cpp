// The HTTP transport against a GRIB filter service on 127.0.0.1 that serves the public test data.
#include "platform/dcam/DcamControl.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamFulfil.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/IDCAMControl.h"
#include "platform/dcam/tests/DcamTestSupport.h"
#include "platform/os/Clock.h"
#include "testing/FakeClock.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace orveld::dcam {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::kRequestId;

// A minimal HTTP/1.1 server: one request per connection, answered by a function of the URL.
class FilterServer {
public:
    // Tests fill this by position, as in {200, "", "x", true}, so the order of the fields matters.
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool stall = false;   // accept the request and never answer
    };

    // Qt delivers these signals from the event loop of the thread that owns the server, so
    // requests are answered while a test lets events run. Several connections may be waiting for
    // one signal, hence the loop.
    FilterServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { onRead(s); });
            }
        });
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. If
        // listening fails, port() returns 0, which the fixture checks.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // The path is there to be ignored: the requests must arrive at the filter path of the product,
    // with just scheme, host and port taken from this address.
    [[nodiscard]] std::string host() const { return "http://127.0.0.1:" + std::to_string(port()) + "/datacenterx/DataCenter.asmx"; }

    // Called once for a complete request header. When it is not set, the answer is status 200 with
    // an empty body.
    std::function<Reply(const QUrl&)> respond;
    // URLs in order of arrival. A request is noted before it is answered, so a stalled one counts
    // as well.
    std::vector<QUrl> gets;

private:
    // A request may arrive in several pieces, so the bytes are gathered per socket and nothing is
    // answered until the blank line that ends the header is there. The requests are expected to be
    // GETs, so no body is read.
    void onRead(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        // The request line reads like "GET /path HTTP/1.1", so the second word is the target.
        // value(1) gives an empty array instead of failing when the line has no second word.
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        const QByteArray target = first.value(1);
        // A client that talks to a proxy sends the full URL as the target, and a direct one sends
        // the path alone. Taking both lets the same class play the data centre or a proxy; the
        // host "server" is a filler that makes the path a complete URL.
        const QUrl url = target.startsWith("http") ? QUrl(QString::fromLatin1(target)) : QUrl("http://server" + QString::fromLatin1(target));
        gets.push_back(url);
        const Reply r = respond ? respond(url) : Reply{};
        // The socket stays open, so the client sees neither data nor a closed connection and has
        // to run into its own timeout.
        if (r.stall) return;
        // The reason phrase matters because the error texts repeat it, as in "HTTP 502 Bad
        // Gateway".
        static const std::map<int, const char*> reasons = {{200, "OK"},          {403, "Forbidden"},         {404, "Not Found"},
                                                           {405, "Method Not Allowed"}, {500, "Internal Server Error"}, {502, "Bad Gateway"},
                                                           {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " " + (reasons.count(r.status) ? reasons.at(r.status) : "Status") +
                          "\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        s->write(head + r.body);
        // Qt closes the connection after the pending bytes have been written, so the reply just
        // queued is not cut off.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// Real GRIB data, so that the check of received parts accepts it. An unreadable test file gives an
// empty array, which the transfer then refuses as an empty answer.
QByteArray Grib() {
    auto bytes = ReadWholeFile(orveld::testing::testDataFolder() / "grib" / "regular_latlon_surface.grib2", 1 << 20);
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

// Gives each test a temporary folder, a server that answers with good GRIB data and a clock that
// stands still. Most tests follow the same path: make() a control, send a request, follow() it to
// its end, then look at the state and at the URLs the server noted.
class DcamHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.port() != 0);
        m_root = m_dir.path().toStdString();
        // The control keeps its queue and its Work folder here, while replies are fetched into
        // folders next to it.
        m_folder = m_root / "Weather" / "DCAM";
        // 15 December 2026, 20:00:05 UTC: the newest 6-hourly run is 18Z.
        m_clock.setUtc(os::SystemTime{2026, 12, 2, 15, 20, 0, 5, 0});
        // The clock is set for the whole process and points into this fixture, so TearDown has to
        // take it out before the fixture is destroyed.
        os::setClockForTesting(&m_clock);
        m_server.respond = [](const QUrl&) { return FilterServer::Reply{200, Grib()}; };
    }
    void TearDown() override { os::setClockForTesting(nullptr); }

    // Returns a control that is initialised and set to reach the fixture's server directly. Init
    // comes first because it tells the control its folder.
    com::ComPtr<IDCAMControl> make(std::vector<std::pair<std::string, std::string>> config = {}) {
        auto c = CreateDCAMControl();
        EXPECT_EQ(c->Init(u"{SYSTEM}", ToUtf16(m_folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
        // The defaults go in front, so a pair from the caller with the same id comes after them.
        // The test that passes its own HttpHost depends on the later value taking effect.
        config.insert(config.begin(), {{"ProtocolType", "1"}, {"HttpHost", m_server.host()}, {"HTTPProxyType", "1"}});
        EXPECT_EQ(c->SetConfiguration(ToUtf16(test::Configuration(config))), com::S_OK);
        return c;
    }
    // Peeking leaves the request in place, so it can be repeated at will. If the answer cannot be
    // parsed, an empty document is returned, and the caller's comparison fails instead of the
    // program.
    RequestDocument peek(IDCAMControl& c) {
        std::u16string text;
        EXPECT_EQ(c.PeekResponse(text), com::S_OK);
        return ParseRequestDocument(Answer(text)).value_or(RequestDocument{});
    }
    // Polls as the weather window does until the request is complete or failed; the percentages seen.
    std::vector<int> follow(IDCAMControl& c) {
        std::vector<int> seen;
        EXPECT_TRUE(orveld::testing::waitUntil(
            [&] {
                const RequestDocument s = peek(c);
                // Noted when it changes, so the list holds the steps of the progress and not one
                // entry per poll.
                if (seen.empty() || seen.back() != s.percentage) seen.push_back(s.percentage);
                return s.state == kStateComplete || s.state == kStateFailed;
            },
            orveld::testing::kWaitMs, "the request to end"));
        return seen;
    }

    // Declared first and so destroyed last: the folder is removed after the server and the clock
    // are gone.
    QTemporaryDir m_dir;
    fs::path m_root;
    fs::path m_folder;
    orveld::testing::FakeClock m_clock;
    FilterServer m_server;
};

// One day in steps of 6 hours gives the hours 0, 6, 12, 18 and 24: both ends count, so five parts
// and not four.
TEST_F(DcamHttpTest, OneDaySixHourlyTwoParametersIsFiveFilterRequests) {
    auto c = make();
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    // Nothing has been fetched when SendRequest returns; the transfer moves on while follow() lets
    // events run.
    EXPECT_EQ(peek(*c).percentage, 0);
    const std::vector<int> seen = follow(*c);
    const RequestDocument state = peek(*c);
    ASSERT_EQ(state.state, kStateComplete) << state.error;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // Progress must not run backwards, though it may skip values between two polls.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(FormatDateTimeText(state.startDate), "2026-12-15T18:00:00Z");

    ASSERT_EQ(m_server.gets.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QUrl& u = m_server.gets[i];
        EXPECT_EQ(u.path(), "/cgi-bin/filter_gfs_0p25.pl");
        const QUrlQuery q(u);
        char file[64];
        // The forecast hour has three digits: index 1 gives f006 and index 4 gives f024.
        std::snprintf(file, sizeof file, "gfs.t18z.pgrb2.0p25.f%03zu", i * 6);
        EXPECT_EQ(q.queryItemValue("file", QUrl::FullyDecoded).toStdString(), file);
        EXPECT_EQ(q.queryItemValue("dir", QUrl::FullyDecoded), "/gfs.20261215/18/atmos");
        // The two objects asked for turn into three variables, because wind is made of an east
        // part and a north part.
        EXPECT_EQ(q.queryItemValue("var_UGRD"), "on");
        EXPECT_EQ(q.queryItemValue("var_VGRD"), "on");
        EXPECT_EQ(q.queryItemValue("var_PRMSL"), "on");
        EXPECT_EQ(q.queryItemValue("lev_10_m_above_ground"), "on");
        EXPECT_EQ(q.queryItemValue("lev_mean_sea_level"), "on");
        // A variable that was not asked for must not be in the URL, or the data centre would send
        // more than the user chose.
        EXPECT_FALSE(q.hasQueryItem("var_TMP"));
        EXPECT_EQ(q.queryItemValue("leftlon"), "-20");
        EXPECT_EQ(q.queryItemValue("rightlon"), "10");
        EXPECT_EQ(q.queryItemValue("toplat"), "60");
        EXPECT_EQ(q.queryItemValue("bottomlat"), "40");
    }
    // The product's parts joined, in hour order, into one GRIB file in the request's folder.
    const fs::path target = m_root / "Weather" / "WeatherGeoDBs" / kRequestId;
    std::u16string doc = ToUtf16(test::NewerRequest());
    ASSERT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::S_OK);
    const QByteArray one = Grib();
    // The server sends the same file five times, so the joined result is five copies end to end.
    // GRIB messages may simply follow one another, so no header has to be rewritten.
    EXPECT_EQ(ReadWholeFile(target / "GFS.grb", 1 << 24), (one + one + one + one + one).toStdString());
    EXPECT_EQ(CheckGribFile(target / "GFS.grb"), "");
}

TEST_F(DcamHttpTest, AcrossTheDateLineTheRightLongitudeGoesPast180) {
    auto c = make();
    // The area runs from 170 east to 170 west. Adding 360 to -170 gives 190, so left stays below
    // right and the strip is 20 degrees wide, not 340. Steps of 12 hours over one day make the
    // three parts 0, 12 and 24.
    const std::string products =
        "<Product Period=\"1\" TimeStep=\"12\" id=\"2\"><Coverage East=\"-170.0\" North=\"10.0\" South=\"-10.0\" West=\"170.0\"/>"
        "<Object id=\"11\"/></Product>";
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest(kRequestId, "grib", products))), com::S_OK);
    follow(*c);
    ASSERT_EQ(m_server.gets.size(), 3u);
    const QUrlQuery q(m_server.gets[0]);
    EXPECT_EQ(m_server.gets[0].path(), "/cgi-bin/filter_gfswave.pl");
    EXPECT_EQ(q.queryItemValue("leftlon"), "170");
    EXPECT_EQ(q.queryItemValue("rightlon"), "190");
    EXPECT_EQ(q.queryItemValue("var_HTSGW"), "on");
    EXPECT_EQ(q.queryItemValue("dir", QUrl::FullyDecoded), "/gfs.20261215/18/wave/gridded");
}

TEST_F(DcamHttpTest, AMissingNewestRunFallsBackToAnEarlierOne) {
    m_server.respond = [](const QUrl& u) {
        const QString dir = QUrlQuery(u).queryItemValue("dir", QUrl::FullyDecoded);
        // With slashes on both sides the hour matches the run folder and not digits inside the
        // date, as in "/gfs.20261215/18/atmos".
        if (dir.contains("/18/") || dir.contains("/12/")) return FilterServer::Reply{404, "not found"};
        return FilterServer::Reply{200, Grib()};
    };
    auto c = make();
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    follow(*c);
    const RequestDocument state = peek(*c);
    ASSERT_EQ(state.state, kStateComplete) << state.error;
    // The start date in the state is that of the run actually used, not of the newest one that was
    // tried.
    EXPECT_EQ(FormatDateTimeText(state.startDate), "2026-12-15T06:00:00Z");
    ASSERT_EQ(m_server.gets.size(), 7u);   // 18Z and 12Z refused once, then five parts of 06Z
    EXPECT_EQ(QUrlQuery(m_server.gets.back()).queryItemValue("dir", QUrl::FullyDecoded), "/gfs.20261215/06/atmos");
}

// From 18Z on the 15th the runs tried are 12Z, 06Z and 00Z and then 18Z of the 14th. A run is
// given up at its first refused part, so five runs cost five requests.
TEST_F(DcamHttpTest, FourRunsBackIsTheLimit) {
    m_server.respond = [](const QUrl&) { return FilterServer::Reply{404, "not found"}; };
    auto c = make();
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    follow(*c);
    const RequestDocument state = peek(*c);
    EXPECT_EQ(state.state, kStateFailed);
    EXPECT_NE(state.error.find("HTTP 404"), std::string::npos) << state.error;
    EXPECT_EQ(m_server.gets.size(), 5u);   // the newest run and four before it
    EXPECT_EQ(QUrlQuery(m_server.gets.back()).queryItemValue("dir", QUrl::FullyDecoded), "/gfs.20261214/18/atmos");
}

TEST_F(DcamHttpTest, FailuresEndInTheFailedStateWithAText) {
    // Listening and closing again yields a port on which, for the moment, nobody listens, so a
    // connection to it is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refusedPort = std::to_string(closed.serverPort());
    const std::string refusedHost = "http://127.0.0.1:" + refusedPort + "/x";
    closed.close();
    // Takes connections and never answers (nothing is read from its queue).
    QTcpServer silent;
    // The system completes connections for a listening socket by itself, so the client gets
    // connected and then waits for an answer.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const std::string silentPort = std::to_string(silent.serverPort());
    // A proxy that answers every request itself as a gateway that cannot reach the data centre.
    FilterServer gateway;
    gateway.respond = [](const QUrl&) { return FilterServer::Reply{502, "<html>Bad Gateway</html>", "text/html"}; };
    const std::string gatewayPort = std::to_string(gateway.port());
    // The error is the start of the expected text, not all of it, since the check below compares a
    // prefix. The reply is used by the fixture's server, and the config replaces single defaults.
    struct Case {
        const char* name;
        FilterServer::Reply reply;
        std::vector<std::pair<std::string, std::string>> config;
        std::string error;
    };
    const Case cases[] = {
        {"an error page served as data", {200, "<!DOCTYPE html>\n<html><body>Service unavailable</body></html>", "text/html"}, {}, "<!DOCTYPE html>"},
        {"a text error", {200, "data file is not present: /gfs.20261215/18\nmore", "text/plain"}, {}, "data file is not present: /gfs.20261215/18"},
        {"a cut GRIB message", {200, Grib().left(600)}, {}, "The forecast data ends inside a GRIB message."},
        {"an empty answer", {200, ""}, {}, "The data centre sent no forecast data."},
        {"a server error", {500, "oops"}, {}, "The data centre answered HTTP 500"},
        {"a stalled server", {200, "", "x", true}, {{"HttpTimeout", "1"}}, "The data centre did not answer within 1 seconds."},
        {"a refused connection", {}, {{"HttpHost", refusedHost}}, "The data centre 127.0.0.1 refused the connection."},
        {"not an http address", {}, {{"HttpHost", "ftp://example.invalid/"}}, "The data centre address is not an http or https address."},
        // Through a set proxy that cannot be reached, the proxy is named, not the data centre behind it.
        {"a proxy that refuses", {}, {{"HTTPProxyType", "3"}, {"HTTPProxyServer", "127.0.0.1"}, {"HTTPProxyPort", refusedPort}},
         "The proxy server 127.0.0.1:" + refusedPort + " could not be reached: it refused the connection."},
        {"a proxy not found", {}, {{"HTTPProxyType", "3"}, {"HTTPProxyServer", "proxy.invalid"}, {"HTTPProxyPort", "3128"}},
         "The proxy server proxy.invalid:3128 could not be reached: it was not found."},
        {"a proxy that does not answer", {}, {{"HTTPProxyType", "3"}, {"HTTPProxyServer", "127.0.0.1"}, {"HTTPProxyPort", silentPort}, {"HttpTimeout", "1"}},
         "The proxy server 127.0.0.1:" + silentPort + " did not answer within 1 seconds: it could not be reached, or the data centre 127.0.0.1 behind it did not answer."},
        {"a proxy whose gateway fails", {}, {{"HTTPProxyType", "3"}, {"HTTPProxyServer", "127.0.0.1"}, {"HTTPProxyPort", gatewayPort}},
         "The data centre answered HTTP 502 Bad Gateway."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Captures the case by reference, which holds because follow() ends the request before the
        // loop moves on.
        m_server.respond = [&](const QUrl&) { return k.reply; };
        auto config = k.config;
        auto c = make();
        if (!config.empty()) {
            config.insert(config.begin(), {{"ProtocolType", "1"}, {"HttpHost", m_server.host()}, {"HTTPProxyType", "1"}});
            // Goes through a map so that each id occurs once, with the value of the case written
            // over the default.
            std::map<std::string, std::string> merged;
            for (auto& [id, v] : config) merged[id] = v;
            // Set before SendRequest, so the transfer starts with the settings of the case and not
            // with those from make().
            ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({merged.begin(), merged.end()}))), com::S_OK);
        }
        ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
        follow(*c);
        const RequestDocument state = peek(*c);
        EXPECT_EQ(state.state, kStateFailed);
        EXPECT_EQ(state.error.rfind(k.error, 0), 0u) << state.error;
        EXPECT_LT(state.percentage, 100);
        // The name stands for product 1, hour 000. A refused body must not stay behind under the
        // name of a fetched part.
        EXPECT_FALSE(fs::exists(m_folder / "Work" / kRequestId / "part-1-000.grb"));
    }
}

// A subscription over HTTP is answered from the product list only once the data centre answers at its
// address (a page, or "not found" or "not allowed" for its bare address); when it cannot be reached the
// subscription fails with the reason a data request gives, and ContinueRequest tries again with the settings
// then. A proxy that answers in the data centre's place (refusing the request, or as a gateway that cannot
// reach it) is no answer of the data centre: found in use, such a subscription was "successfully downloaded".
TEST_F(DcamHttpTest, ASubscriptionOverHttpIsAnsweredOnlyOnceTheDataCentreIsReached) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refusedPort = std::to_string(closed.serverPort());
    closed.close();
    // A proxy that answers every request itself with the status the case gives (with a page as the data
    // centre's when it is 200).
    FilterServer standIn;
    ASSERT_NE(standIn.port(), 0);
    // The lambda below holds a reference to this, so a new value set in the loop takes effect
    // without replacing the lambda.
    int proxyStatus = 200;
    standIn.respond = [&](const QUrl&) { return FilterServer::Reply{proxyStatus, "<html>proxy error</html>", "text/html"}; };
    const auto proxy = [](const std::string& server, const std::string& port) {
        return std::vector<std::pair<std::string, std::string>>{{"HTTPProxyType", "3"}, {"HTTPProxyServer", server}, {"HTTPProxyPort", port}};
    };
    const auto standInProxy = proxy("127.0.0.1", std::to_string(standIn.port()));
    struct Case {
        const char* name;
        int status;          // the data centre's, or the stand-in proxy's when the case uses it
        std::vector<std::pair<std::string, std::string>> config;
        std::string error;   // empty: answered
    };
    // Statuses 200, 404 and 405 count as reaching the data centre, while 403, 502, 503 and 504
    // fail. The status does not show who sent it, so 403 ends in the same error from the data
    // centre as from the proxy.
    const Case cases[] = {
        {"the data centre answers", 200, {}, ""},
        {"the data centre answers that its address serves nothing", 404, {}, ""},
        {"the data centre answers that its address takes no such request", 405, {}, ""},
        {"the data centre's page through a proxy", 200, standInProxy, ""},
        {"a proxy that refuses", 200, proxy("127.0.0.1", refusedPort),
         "The proxy server 127.0.0.1:" + refusedPort + " could not be reached: it refused the connection."},
        {"a proxy not found", 200, proxy("proxy.invalid", "3128"), "The proxy server proxy.invalid:3128 could not be reached: it was not found."},
        {"a data centre that refuses", 200, {{"HttpHost", "http://127.0.0.1:" + refusedPort + "/x"}}, "The data centre 127.0.0.1 refused the connection."},
        {"a data centre that refuses the request", 403, {}, "The data centre answered HTTP 403 Forbidden."},
        {"a proxy that refuses the request itself", 403, standInProxy, "The data centre answered HTTP 403 Forbidden."},
        {"a proxy whose gateway fails", 502, standInProxy, "The data centre answered HTTP 502 Bad Gateway."},
        {"a proxy that cannot serve", 503, standInProxy, "The data centre answered HTTP 503 Service Unavailable."},
        {"a proxy whose gateway times out", 504, standInProxy, "The data centre answered HTTP 504 Gateway Timeout."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool throughStandIn = k.config == standInProxy;
        proxyStatus = k.status;
        standIn.gets.clear();
        m_server.gets.clear();
        m_server.respond = [&](const QUrl&) { return FilterServer::Reply{throughStandIn ? 200 : k.status, "page"}; };
        // Wipes the queue and work files of the previous case before make() starts a control on
        // the same folder; the request would otherwise meet its own earlier state.
        fs::remove_all(m_folder);
        std::map<std::string, std::string> merged = {{"ProtocolType", "1"}, {"HttpHost", m_server.host()}, {"HTTPProxyType", "1"}};
        for (const auto& [id, v] : k.config) merged[id] = v;
        auto c = make();
        ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({merged.begin(), merged.end()}))), com::S_OK);
        const std::string request = test::NewerSubscriptionRequest();
        ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
        follow(*c);
        RequestDocument state = peek(*c);
        const fs::path target = m_root / "Weather" / "Subscription";
        std::u16string doc = ToUtf16(request);
        if (k.error.empty()) {
            EXPECT_EQ(state.state, kStateComplete) << state.error;
            EXPECT_EQ(state.percentage, 100);
            ASSERT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::S_OK);
            EXPECT_TRUE(fs::exists(target / "Subscription.xml"));
            // The failing cases check that no Subscription.xml exists in this same folder, so the
            // file must not be left for them.
            fs::remove_all(target);
            continue;
        }
        EXPECT_EQ(state.state, kStateFailed);
        EXPECT_EQ(state.error, k.error);
        EXPECT_LT(state.percentage, 100);
        // A failed request has nothing to hand over: the call is refused and no file is written.
        EXPECT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::E_UNEXPECTED);
        EXPECT_FALSE(fs::exists(target / "Subscription.xml"));
        if (throughStandIn) {
            // Exactly one request also shows that a refusal is not followed by another try; it
            // takes ContinueRequest for that.
            EXPECT_EQ(standIn.gets.size(), 1u) << "the request went to the proxy";
            EXPECT_TRUE(m_server.gets.empty()) << "the proxy answered itself";
        }

        // The user mends the settings and continues: the subscription is answered.
        m_server.respond = [](const QUrl&) { return FilterServer::Reply{200, "page"}; };
        ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"ProtocolType", "1"}, {"HttpHost", m_server.host()}, {"HTTPProxyType", "1"}}))),
                  com::S_OK);
        // The same request goes out again with the settings just stored, without a new
        // SendRequest, and the old error must be gone from the state afterwards.
        ASSERT_EQ(c->ContinueRequest(), com::S_OK);
        follow(*c);
        state = peek(*c);
        EXPECT_EQ(state.state, kStateComplete) << state.error;
        EXPECT_EQ(state.error, "");
    }
}

// The limit is inclusive: with a body of n bytes, a cap of n - 1 fails and a cap of n passes. The
// error names the cap, not the size of the body.
TEST_F(DcamHttpTest, APartLargerThanTheCapFailsAndOneOfExactlyTheCapIsTaken) {
    EXPECT_EQ(MaxPartBytes(), 512ULL * 1024 * 1024);
    const auto size = static_cast<std::uint64_t>(Grib().size());
    struct Case {
        std::uint64_t cap;
        int state;
    };
    for (const Case& k : {Case{size - 1, kStateFailed}, Case{size, kStateComplete}}) {
        SCOPED_TRACE(k.cap);
        SetMaxPartBytesForTesting(k.cap);
        auto c = make();
        ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
        follow(*c);
        const RequestDocument state = peek(*c);
        // Zero brings back the built-in limit. The cap is shared by the whole process, so it is
        // put back before the results are checked, and the last line of the test confirms it.
        SetMaxPartBytesForTesting(0);
        EXPECT_EQ(state.state, k.state) << state.error;
        if (k.state == kStateFailed) {
            EXPECT_EQ(state.error, "The forecast part is larger than " + std::to_string(size - 1) + " bytes.");
            EXPECT_FALSE(fs::exists(m_folder / "Work" / kRequestId / "part-1-000.grb"));
        }
    }
    EXPECT_EQ(MaxPartBytes(), 512ULL * 1024 * 1024);
}

TEST_F(DcamHttpTest, ProxyPasswordStaysOutOfErrorsAndState) {
    // The transfer has to fail, because a state without an error text would prove nothing about
    // what error texts contain.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string proxyPort = std::to_string(closed.serverPort());
    closed.close();
    auto c = make();
    ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"ProtocolType", "1"}, {"HttpHost", "http://user:pw@127.0.0.1:9/"},
                                                               {"HTTPProxyType", "3"}, {"HTTPProxyServer", "127.0.0.1"},
                                                               {"HTTPProxyPort", proxyPort}, {"HTTPProxyAuthType", "1"},
                                                               {"HTTPProxyUser", "mate"}, {"HTTPProxyPassword", "s3cret"}}))),
              com::S_OK);
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    follow(*c);
    std::u16string text;
    ASSERT_EQ(c->PeekResponse(text), com::S_OK);
    const std::string state = Answer(text);
    // Makes sure that the request did fail before the searches for the passwords count for
    // anything.
    EXPECT_NE(state.find("State=\"4\""), std::string::npos) << state;
    EXPECT_EQ(state.find("s3cret"), std::string::npos);
    // The data centre address carries a user and a password too; "pw@" would show up if the
    // address were quoted as it was entered.
    EXPECT_EQ(state.find("pw@"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(m_folder / "Queue.xml", 1 << 20).value_or("").find("s3cret"), std::string::npos);
}

TEST_F(DcamHttpTest, ARequestInterruptedByClosingTheControlResumesAfterInit) {
    // Read by the server's lambda through a reference, so clearing it later lets hour 12 through.
    bool hold = true;
    m_server.respond = [&](const QUrl& u) {
        const QString file = QUrlQuery(u).queryItemValue("file", QUrl::FullyDecoded);
        if (hold && file.endsWith("f012")) return FilterServer::Reply{200, "", "x", true};
        return FilterServer::Reply{200, Grib()};
    };
    {
        auto c = make();
        ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
        // The third request is the one for hour 12, which stalls. Two of five parts are then
        // finished, which is the 40 percent checked next.
        ASSERT_TRUE(ORVELD_WAIT_UNTIL(m_server.gets.size() == 3));
        EXPECT_EQ(peek(*c).percentage, 40);
    }   // the program closes mid-download
    hold = false;
    // Built without make() on purpose of the check: no configuration is set here, so the server
    // address has to come from what the first control stored in the folder, and Init alone has to
    // take up the request.
    auto c = CreateDCAMControl();
    ASSERT_EQ(c->Init(u"{SYSTEM}", ToUtf16(m_folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
    follow(*c);
    const RequestDocument state = peek(*c);
    ASSERT_EQ(state.state, kStateComplete) << state.error;
    ASSERT_EQ(m_server.gets.size(), 6u);   // hours 12, 18 and 24 again, not 0 and 6
    for (std::size_t i = 3; i < 6; ++i) {
        // Index 3 gives 12, index 4 gives 18 and index 5 gives 24, so the finished hours 0 and 6
        // are not fetched twice.
        EXPECT_EQ(QUrlQuery(m_server.gets[i]).queryItemValue("file", QUrl::FullyDecoded).toStdString(),
                  "gfs.t18z.pgrb2.0p25.f0" + std::to_string(12 + 6 * (i - 3)));
    }
}

TEST_F(DcamHttpTest, ContinueRequestTriesAFailedTransferAgainWithTheNewSettings) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refusedHost = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x";
    closed.close();
    // The caller's address follows the default one in the list, so the transfer goes to the
    // refused port.
    auto c = make({{"HttpHost", refusedHost}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    follow(*c);
    EXPECT_EQ(peek(*c).state, kStateFailed);
    // The user corrects the address and continues.
    ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"HttpHost", m_server.host()}, {"HTTPProxyType", "1"}}))), com::S_OK);
    // The failed request is taken up again under its own id; a success has to clear the earlier
    // error as well.
    ASSERT_EQ(c->ContinueRequest(), com::S_OK);
    follow(*c);
    const RequestDocument state = peek(*c);
    EXPECT_EQ(state.state, kStateComplete);
    EXPECT_EQ(state.error, "");
}

// Follows a request that travels as a file: the control writes it to a folder, the tool ashore
// fetches the data and packs an archive, and the control takes the archive in. Both sides share
// the fixture's server and clock here, but not their settings.
TEST_F(DcamHttpTest, RequestFilesFulfilledAshoreComeBackAsReplyArchives) {
    const fs::path carried = m_root / "usb";
    test::RecordingSink sink;
    sink.requestFolder = carried.string();
    fs::create_directories(carried);
    auto c = CreateDCAMControl();
    ASSERT_EQ(c->Init(u"{SYSTEM}", ToUtf16(m_folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
    std::uint32_t cookie = 0;
    // The sink must be connected before SendRequest, as it names the folder into which the request
    // file is written.
    ASSERT_EQ(c->Advise(&sink, cookie), com::S_OK);
    ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"ProtocolType", "5"}}))), com::S_OK);
    const std::string request = test::NewerRequest(kRequestId, "grib");
    ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    // The file name uses the first eight hex digits of the request id.
    const fs::path requestFile = carried / "WeatherRequest-0F8A2C4E.xml";
    ASSERT_TRUE(fs::exists(requestFile));

    // Ashore: the same filter service, reached by the tool.
    DcamSettings ashore = *ParseConfigurationDocument(DefaultConfigurationDocument());
    ashore.httpHost = m_server.host();
    ashore.proxyType = 1;
    // Returns when the archive is finished. The filter server lives on this same thread, so the
    // call has to let events run while it waits, or the server could never answer.
    const FulfilResult done = FulfilRequestFile(requestFile, carried, ashore, DefaultProducts());
    ASSERT_TRUE(done.ok) << done.error;
    EXPECT_EQ(done.archive, carried / (std::string(kRequestId) + ".jwp"));
    EXPECT_EQ(m_server.gets.size(), 5u);

    ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(done.archive.string())), com::S_OK);
    const RequestDocument state = peek(*c);
    EXPECT_EQ(state.percentage, 100);
    EXPECT_EQ(FormatDateTimeText(state.startDate), "2026-12-15T18:00:00Z");
    std::u16string doc = ToUtf16(request);
    ASSERT_EQ(c->GetResponse(doc, ToUtf16((m_root / "Weather").string())), com::S_OK);
    // In this format the reply is a single file placed straight in the folder. Its name carries
    // the clock's time, 20:00:05, and not the 18:00 of the forecast run.
    EXPECT_EQ(CheckGribFile(m_root / "Weather" / "2026-12-15_20-00-05_GFS.prognosis.grb"), "");

    // A request the service cannot serve: the archive carries the error to the ship.
    m_server.respond = [](const QUrl&) { return FilterServer::Reply{500, "down"}; };
    // Sends the same id once more, which starts it afresh although the first round was already
    // fetched.
    ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    const FulfilResult failed = FulfilRequestFile(requestFile, carried, ashore, DefaultProducts());
    EXPECT_FALSE(failed.ok);
    // A failure ashore still makes an archive, so the reason reaches the control, where it puts
    // the request in the failed state.
    ASSERT_FALSE(failed.archive.empty());
    ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(failed.archive.string())), com::S_OK);
    const RequestDocument after = peek(*c);
    EXPECT_EQ(after.state, kStateFailed);
    EXPECT_EQ(after.error.rfind("The data centre answered HTTP 500", 0), 0u) << after.error;
    EXPECT_FALSE(FulfilRequestFile(m_root / "nothing.xml", carried, ashore, DefaultProducts()).ok);
}

TEST_F(DcamHttpTest, WithoutAutomaticSendingTheTransferWaitsForContinue) {
    auto c = make({{"HttpAutoSendReceive", "false"}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    // Here the wait is meant to run out: 300 milliseconds pass with events handled and no request
    // may arrive.
    EXPECT_FALSE(orveld::testing::waitUntil([&] { return !m_server.gets.empty(); }, 300));
    EXPECT_EQ(peek(*c).state, kStateSent);
    ASSERT_EQ(c->ContinueRequest(), com::S_OK);
    follow(*c);
    EXPECT_EQ(peek(*c).state, kStateComplete);
    EXPECT_EQ(m_server.gets.size(), 5u);
}

// Needs no server or fixture, because planning and URL building work on their arguments alone.
TEST(DcamHttpPlan, PartsAndRuns) {
    auto doc = ParseRequestDocument(test::NewerRequest());
    ASSERT_TRUE(doc);
    const RequestPlan plan = PlanRequest(*doc, DefaultProducts());
    ASSERT_EQ(plan.parts.size(), 5u);
    EXPECT_EQ(plan.parts.back().hour, 24);
    // A time exactly on a run belongs to that run, and one second earlier belongs to the run
    // before. The second argument steps further back: 01:00 falls in the 00Z run, and one run
    // before that is 18Z of the previous day.
    EXPECT_EQ(FormatDateTimeText(RunAtOrBefore(*ParseDateTimeText("2026-12-15T18:00:00Z"))), "2026-12-15T18:00:00Z");
    EXPECT_EQ(FormatDateTimeText(RunAtOrBefore(*ParseDateTimeText("2026-12-15T17:59:59Z"))), "2026-12-15T12:00:00Z");
    EXPECT_EQ(FormatDateTimeText(RunAtOrBefore(*ParseDateTimeText("2026-12-15T01:00:00Z"), 1)), "2026-12-14T18:00:00Z");
    // The host's path, user and password never reach the filter URL.
    const QUrl url = BuildPartUrl("https://user:pw@example.org:8443/datacenterx/DataCenter.asmx", *DefaultProducts().find(1),
                                  doc->products[0], 6, 46006.75);
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "example.org");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), "/cgi-bin/filter_gfs_0p25.pl");
    EXPECT_TRUE(url.userInfo().isEmpty());
    // An address that is neither http nor https gives an invalid URL, so callers have to check the
    // result before using it.
    EXPECT_FALSE(BuildPartUrl("file:///etc/passwd", *DefaultProducts().find(1), doc->products[0], 6, 46006.75).isValid());
}

}  // namespace
}  // namespace orveld::dcam
