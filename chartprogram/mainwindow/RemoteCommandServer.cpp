/*
 * Turns text requests arriving over TCP into screen captures, route deletion marks and set-up
 * calls on a remote chart view. A read passes from the socket handler to ServerSocket3ClientRead,
 * which classifies it by tag and hands the text to small parsers that leave missing fields at
 * their defaults. A screen capture is answered at once; view requests only prepare the view and
 * start a countdown in the shared RequestFlags. ServeRemoteImage finishes those later: it paints,
 * restores the station's colours, sends the JPEG to the connected clients and clears the
 * countdown. Start must succeed before clients can connect, and Stop drops them all.
 */
#include "chartprogram/mainwindow/RemoteCommandServer.h"

#include "chartprogram/mainwindow/NetworkEndpoints.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "platform/geodesy/Geodesy.h"

#include <QtCore/QBuffer>
#include <QtCore/QObject>
#include <QtGui/QImageWriter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orveld {

namespace {

constexpr std::uint16_t kRouteKind = 2;
constexpr std::uint16_t kReplicatedRoute = 27;
constexpr std::uint16_t kDeletedReplicatedRoute = 28;
// The comma belongs to the search text, so deletions have to be taken before the request's commas
// are turned into blanks.
constexpr std::string_view kRouteDeletion = "$PZQNZ,8";

// The same six characters as isspace in the C locale, but independent of the locale and well
// defined for negative char values.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads fields the way the request formats are read: "%*6s%*d" and then the fields; once a field
// fails, every later one is left as it is.
class FieldScanner {
public:
    // Only a view is kept, so the scanned text must outlive the scanner and stay unchanged while
    // it reads.
    explicit FieldScanner(std::string_view s) : m_s(s) {}

    // "%*6s%*d": the request's tag and its digit.
    FieldScanner& header() {
        // In "$PZQNZ 1 0 2" this takes "$PZQNZ" and then the 1, so the next read yields 0.
        skipWord(6);
        long long ignored = 0;
        (void)integer(ignored, INT_MAX);
        return *this;
    }
    bool skipWord(int width) {
        if (m_failed) return false;
        spaces();
        // Stops at the width or at a blank, whichever comes first; a word without characters is a
        // failure.
        int n = 0;
        while (m_at < m_s.size() && !blank(m_s[m_at]) && n < width) ++m_at, ++n;
        if (n == 0) m_failed = true;
        return !m_failed;
    }
    // %d (with a field width when given); held to the int range.
    template <class T>
    bool readInt(T& out, int width = INT_MAX) {
        long long v = 0;
        if (!integer(v, width)) return false;
        // Clamping keeps the cast defined: 99999999999 becomes INT_MAX instead of wrapping round.
        out = static_cast<T>(std::clamp<long long>(v, INT_MIN, INT_MAX));
        return true;
    }
    // %u of a 32-bit id; a larger number fails.
    bool readId(std::uint32_t& out) {
        long long v = 0;
        if (!integer(v, INT_MAX)) return false;
        // Zero is refused too, so a returned id is at least 1. The cap in integer() lies above
        // UINT32_MAX (4294967295), so an overlong number still ends up refused here.
        if (v <= 0 || v > static_cast<long long>(UINT32_MAX)) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    // %f; a value that is not finite fails.
    bool readFloat(double& out) {
        if (m_failed) return false;
        spaces();
        const char* begin = m_s.data() + m_at;
        const char* end = m_s.data() + m_s.size();
        double v = 0;
        const auto r = std::from_chars(begin, end, v);
        // from_chars accepts "inf" and "nan" as numbers, hence the extra finiteness test. It
        // ignores the locale, so the decimal separator is a point.
        if (r.ec != std::errc() || !std::isfinite(v)) {
            m_failed = true;
            return false;
        }
        m_at += static_cast<std::size_t>(r.ptr - begin);
        out = v;
        return true;
    }
    bool readFloat(float& out) {
        double v = 0;
        if (!readFloat(v)) return false;
        // The limit lies well inside the float range (about 3.4e38), so the narrowing below cannot
        // overflow.
        if (std::fabs(v) > 1e30) {
            m_failed = true;
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }
    // %1s
    bool readChar(char& out) {
        if (m_failed) return false;
        spaces();
        if (m_at >= m_s.size()) {
            m_failed = true;
            return false;
        }
        // Takes exactly one character, so a hemisphere letter is found whether it follows the
        // minutes directly, as in "30.5N", or after blanks.
        out = m_s[m_at++];
        return true;
    }

private:
    void spaces() {
        while (m_at < m_s.size() && blank(m_s[m_at])) ++m_at;
    }
    bool integer(long long& out, int width) {
        if (m_failed) return false;
        spaces();
        // Works on a copy of the position; m_at moves only once at least one digit was found.
        std::size_t at = m_at;
        int used = 0;
        bool negative = false;
        // The sign counts towards the width, as in scanf: with width 2, "-54" yields -5.
        if (at < m_s.size() && (m_s[at] == '-' || m_s[at] == '+') && used < width) {
            negative = m_s[at] == '-';
            ++at;
            ++used;
        }
        long long v = 0;
        int digits = 0;
        while (at < m_s.size() && m_s[at] >= '0' && m_s[at] <= '9' && used < width) {
            // Past this bound the value stops growing but the digits are still consumed, so v
            // cannot overflow and the next field starts after the whole number. The result is
            // already beyond int and 32-bit ids, so the callers clamp or refuse it.
            if (v < 100000000000LL) v = v * 10 + (m_s[at] - '0');
            ++at;
            ++used;
            ++digits;
        }
        if (digits == 0) {
            m_failed = true;
            return false;
        }
        m_at = at;
        out = negative ? -v : v;
        return true;
    }

    std::string_view m_s;
    std::size_t m_at = 0;
    bool m_failed = false;
};

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

// ---- fields -------------------------------------------------------------------------------------------------

std::optional<std::pair<char, char>> RemoteRequestType(std::string_view text) {
    if (text.substr(0, 5) != "$PZQN") return std::nullopt;
    // In "$PZQNZ,8" the letter is at 5, the comma at 6 and the digit at 7. A text too short for
    // either gets '\0', which matches no request.
    const char type = text.size() > 5 ? text[5] : '\0';
    const char digit = text.size() > 7 ? text[7] : '\0';
    return std::make_pair(type, digit);
}

RemoteCentreRequest ParseRemoteCentre(std::string_view blanked) {
    RemoteCentreRequest r;
    FieldScanner s(blanked);
    int latDeg = 0, lonDeg = 0;
    double latMin = 0, lonMin = 0;
    // A missing hemisphere letter stays blank and leaves the value positive, as north or east.
    char ns = ' ', ew = ' ';
    s.header();
    (void)(s.readInt(r.mode) && s.readInt(latDeg, 2) && s.readFloat(latMin) && s.readChar(ns) && s.readInt(lonDeg, 3) &&
           s.readFloat(lonMin) && s.readChar(ew));
    r.latitude = latDeg + latMin / 60.0;
    if (ns == 'S') r.latitude = -r.latitude;
    r.longitude = lonDeg + lonMin / 60.0;
    if (ew == 'W') r.longitude = -r.longitude;
    return r;
}

RemoteSizeRequest ParseRemoteSize(std::string_view blanked) {
    RemoteSizeRequest r;
    FieldScanner s(blanked);
    // The third field is read only to step over it, so that width and height come from the right
    // places.
    int ignored = 0;
    s.header();
    (void)(s.readInt(r.s52) && s.readInt(r.colourScheme) && s.readInt(ignored) && s.readInt(r.width) &&
           s.readInt(r.height) && s.readInt(r.scale) && s.readInt(r.rotation));
    return r;
}

// A request that ends after x and y leaves scaleFlag and scale at 0, which the caller takes as
// keeping the present scale.
RemotePointRequest ParseRemotePoint(std::string_view blanked) {
    RemotePointRequest r;
    FieldScanner s(blanked);
    s.header();
    (void)(s.readInt(r.x) && s.readInt(r.y) && s.readInt(r.scaleFlag) && s.readInt(r.scale));
    return r;
}

void PrepareRemoteDisplayDefaults(TMapViewSettings& v) {
    // The defaults are filled in first so that the fixed values below win over them.
    MapView::GetDefaultInitialValues(v);
    v.dateFrom = 0;
    v.dateTo = 0;
    v.simplifiedSymbols = 1;
    v.value15 = v.value34 = v.value39 = v.value40 = v.value41 = v.value44 = v.value54 = v.value55 = 0;
}

RemoteDisplayRequest ParseRemoteDisplay(std::string_view blanked) {
    RemoteDisplayRequest r;
    TMapViewSettings& v = r.settings;
    // Filled before reading, because the && chain stops at the first bad field: a request cut
    // short keeps these values for everything after the cut. The sixth field is read and dropped.
    PrepareRemoteDisplayDefaults(v);
    FieldScanner s(blanked);
    int ignored = 0;
    s.header();
    (void)(s.readFloat(v.shallowContour) && s.readFloat(v.safetyContour) && s.readFloat(v.deepContour) &&
           s.readFloat(v.safetyDepth) && s.readInt(v.value10) && s.readInt(ignored) && s.readInt(v.value22) &&
           s.readInt(v.value9) && s.readInt(v.value8) && s.readInt(v.value64) && s.readInt(v.value62) &&
           s.readInt(v.value17) && s.readInt(v.value19) && s.readInt(v.value14) && s.readInt(r.cablesAndPipes) &&
           s.readInt(v.value74) && s.readInt(v.value11) && s.readInt(v.value60));
    return r;
}

ClassOverrideTable RemoteClassOverrides(int cablesAndPipes) {
    ClassOverrideTable t;
    // Any non-zero flag shows the four classes, a negative one included; a missing flag was parsed
    // as 0 and hides them.
    const int shown = cablesAndPipes != 0 ? 0 : -1;
    for (const int code : {20 /*CBLARE*/, 22 /*CBLSUB*/, 92 /*PIPARE*/, 94 /*PIPSOL*/}) ClassOverrideEntry(t, code) = shown;
    ClassOverrideEntry(t, 308 /*M_QUAL*/) = -1;
    return t;
}

// Each hit is rewritten in place so that FieldScanner can read it: "$PZQNZ,8,1234" becomes "xxxxxZ
// 8 1234", header() skips "xxxxxZ" and 8, and readId yields 1234. An occurrence without a valid id
// is overwritten as well but adds nothing, and an id sent twice is returned twice.
std::vector<std::uint32_t> TakeRouteDeletions(std::string& text) {
    std::vector<std::uint32_t> ids;
    for (std::size_t at = text.find(kRouteDeletion); at != std::string::npos; at = text.find(kRouteDeletion, at)) {
        // Five characters replace five, so the offsets after this point stay valid.
        text.replace(at, 5, "xxxxx");
        text[at + 6] = ' ';
        // The text may end right after the 8, so this position has to be checked, whereas at + 6
        // lies inside the match.
        if (at + 8 < text.size()) text[at + 8] = ' ';
        FieldScanner s(std::string_view(text).substr(at));
        std::uint32_t id = 0;
        s.header();
        if (s.readId(id)) ids.push_back(id);
        at += kRouteDeletion.size();
    }
    return ids;
}

std::string EncodeJpeg(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named explicitly because a memory buffer has no file suffix from which the
    // writer could derive it.
    QImageWriter writer(&buffer, "JPEG");
    if (!writer.write(image)) return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// ---- server -------------------------------------------------------------------------------------------------

RemoteCommandServer::RemoteCommandServer(RemoteCommandHooks hooks)
    : m_hooks(std::move(hooks)), m_context(std::make_unique<QObject>()) {}

RemoteCommandServer::~RemoteCommandServer() {
    // The sockets and the server go first, while the members their handlers use still exist; the
    // context object that the connections are bound to goes last.
    Stop();
    m_context.reset();
}

void RemoteCommandServer::log(const std::string& text) {
    if (m_hooks.Log) m_hooks.Log(text);
}

bool RemoteCommandServer::Start(std::function<bool(const QHostAddress&)> acceptPeer, const QHostAddress& address,
                                std::uint16_t port) {
    // A second Start drops the earlier server and its clients before it listens again.
    Stop();
    m_acceptPeer = std::move(acceptPeer);
    m_server = std::make_unique<QTcpServer>();
    // The server class is not a QObject itself, so m_context serves as the receiver that ties the
    // lambdas to its lifetime.
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_context.get(), [this] { accept(); });
    if (!m_server->listen(address, port)) {
        // The message is built from m_server's error state, so it has to be made before the reset
        // below.
        ServerSocket3ClientError(ListenFailureText("The remote command server (ServerSocket3)", "TCP", port, m_server->serverError(),
                                                   m_server->errorString().toStdString(),
                                                   "The port is fixed (the other station asks on it). Until it is free, the other "
                                                   "station can neither see this station's pictures nor replicate routes to it."));
        m_server.reset();
        return false;
    }
    return true;
}

void RemoteCommandServer::Stop() {
    for (QTcpSocket* c : m_clients) {
        // Must come before abort(), which emits disconnected: that handler erases from m_clients
        // and would invalidate this loop.
        QObject::disconnect(c, nullptr, nullptr, nullptr);
        c->abort();
        c->deleteLater();
    }
    m_clients.clear();
    if (m_server) {
        QObject::disconnect(m_server.get(), nullptr, nullptr, nullptr);
        m_server->close();
        // Ownership passes to the event loop, so the server is not destroyed inside one of its own
        // signals.
        m_server.release()->deleteLater();
    }
}

// The port really in use, which matters when Start was given 0 and the system chose one; 0 when
// there is no server.
std::uint16_t RemoteCommandServer::port() const { return m_server ? m_server->serverPort() : 0; }

void RemoteCommandServer::accept() {
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* c = m_server->nextPendingConnection()) {
        // Pending sockets are children of the QTcpServer. Detaching them leaves their deletion to
        // this class, through deleteLater.
        c->setParent(nullptr);
        if (m_acceptPeer && !m_acceptPeer(c->peerAddress())) {
            ++m_counters.refusedPeers;
            log("connection from " + c->peerAddress().toString().toStdString() + " refused (not a station)");
            // No handlers are connected yet at this point, so the abort reaches none of the code
            // below.
            c->abort();
            c->deleteLater();
            continue;
        }
        m_clients.push_back(c);
        QObject::connect(c, &QTcpSocket::readyRead, m_context.get(), [this, c] {
            const QByteArray bytes = c->read(static_cast<qint64>(kRemoteReadBytes));
            const qint64 rest = c->bytesAvailable();
            // What exceeds the limit is counted and thrown away, so that it cannot arrive as a
            // request of its own: of 5000 waiting bytes, 4096 are used and 904 counted.
            if (rest > 0) {
                m_counters.droppedBytes += static_cast<std::uint64_t>(rest);
                (void)c->readAll();
            }
            if (bytes.isEmpty()) return;
            ServerSocket3ClientRead(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), c);
        });
        QObject::connect(c, &QTcpSocket::errorOccurred, m_context.get(), [this, c](QAbstractSocket::SocketError e) {
            // The other side closing the connection is a normal end and is not counted as an
            // error.
            if (e != QAbstractSocket::RemoteHostClosedError) ServerSocket3ClientError(c->errorString().toStdString());
        });
        QObject::connect(c, &QTcpSocket::disconnected, m_context.get(), [this, c] {
            // Removed from the list before deletion, so m_clients never keeps a pointer to a
            // deleted socket. deleteLater is needed because the socket is still emitting this
            // signal.
            std::erase(m_clients, c);
            QObject::disconnect(c, nullptr, nullptr, nullptr);
            c->deleteLater();
        });
    }
}

// Takes socket errors and also the listen failure from Start. Both are counted and logged, but the
// warning window is limited to service mode.
void RemoteCommandServer::ServerSocket3ClientError(const std::string& message) {
    ++m_counters.socketErrors;
    log(message);
    if (m_hooks.ServiceMode && m_hooks.ServiceMode() && m_hooks.ShowWarning)
        m_hooks.ShowWarning(message, "TCP/IP error ServerSocket3!");
}

void RemoteCommandServer::reply(QTcpSocket* client, const std::string& bytes, bool close) {
    // Recorded before the connection check, so the bytes are kept even without a client. Appending
    // keeps the size line and the JPEG of one capture together.
    m_lastReply += bytes;
    if (client == nullptr || client->state() != QAbstractSocket::ConnectedState) return;
    client->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (close) client->disconnectFromHost();   // after what was written
}

// Opens the view's update; each caller has to close it with EndUpdate. With colourStep the view
// takes the scheme stored by the last Z,1 request, unless the station already uses that scheme.
void RemoteCommandServer::commonStart(RemoteViewControl& view, bool colourStep) {
    RequestFlags& f = requestFlags();
    f.RemoteImageCountdown = 10;
    if (m_hooks.ShowIpRqPanel) m_hooks.ShowIpRqPanel(true);
    view.BeginUpdate();
    if (colourStep) {
        // The comparison is with the station's scheme, since ServeRemoteImage puts the view back
        // to it after each picture. With station 0 and remote 2 the view is set to 2 here and
        // returned to 0 there.
        const int scheme = m_hooks.ColourScheme ? m_hooks.ColourScheme() : paletteColours().ColourScheme;
        if (scheme != f.RemoteColourScheme) view.SetColourScheme(f.RemoteColourScheme);
    }
}

void RemoteCommandServer::ServerSocket3ClientRead(std::string text, QTcpSocket* client) {
    m_lastReply.clear();
    if (text.empty()) return;
    // The socket handler already keeps to this limit; the check covers direct callers.
    if (text.size() > kRemoteReadBytes) {
        m_counters.droppedBytes += text.size() - kRemoteReadBytes;
        text.resize(kRemoteReadBytes);
    }
    // Read before the deletion step, which overwrites the tag it is taken from.
    const auto type = RemoteRequestType(text);
    if (!type) return;
    // 2. Screen capture.
    if (type->first == 'Q' && type->second == '1') {
        const QImage screen = m_hooks.CaptureScreen ? m_hooks.CaptureScreen() : QImage();
        if (!screen.isNull()) {
            const std::string jpeg = EncodeJpeg(screen);
            char head[32];
            // The decimal size tells the client how many JPEG bytes follow. The longest line is 19
            // characters, so 32 bytes are enough.
            std::snprintf(head, sizeof head, "$SCDMP,%d\r\n", static_cast<int>(jpeg.size()));
            reply(client, head, false);
            if (!jpeg.empty()) reply(client, jpeg, true);
        }
    }
    // 3. Route deletions, only while replication is on.
    if (m_hooks.RouteReplicationActive && m_hooks.RouteReplicationActive()) {
        // This step does not depend on the type of the first request: the whole text is searched,
        // so one read can carry several deletions.
        const std::uint32_t current = m_hooks.CurrentRouteId ? m_hooks.CurrentRouteId() : 0;
        const int countdown = m_hooks.ReplicationCountdown ? m_hooks.ReplicationCountdown() : 0;
        for (const std::uint32_t id : TakeRouteDeletions(text)) {
            // The current route is left alone while the replication countdown is running.
            if (id == current && countdown > 0) continue;
            UserObjectRecord record;
            if (!m_hooks.ReadRouteRecord || !m_hooks.ReadRouteRecord(id, record)) continue;
            // The route being worked on is kept while its own record says it is not yet stored.
            if (id == current && (record.length() == 0 || record.pointCount() == 0)) continue;
            // The record must carry the requested id and still be a type 27 route. One already
            // stored as type 28 is passed over, so a repeated deletion does not mark it again.
            if (record.id() != id || record.kind() != kRouteKind || record.type() != kReplicatedRoute) continue;
            record.setType(kDeletedReplicatedRoute);
            if (m_hooks.RewriteRouteRecord && m_hooks.RewriteRouteRecord(record)) ++m_counters.routesMarked;
        }
    }
    // 4. The remote view.
    std::replace(text.begin(), text.end(), ',', ' ');
    RemoteViewControl* view = m_hooks.RemoteView ? m_hooks.RemoteView() : nullptr;
    if (view == nullptr) return;
    RequestFlags& f = requestFlags();
    if (type->first == 'Q' && type->second == '2') {
        const RemoteCentreRequest r = ParseRemoteCentre(text);
        // Modes 0 and 1 take the position from their hooks; other modes, or a missing hook, fall
        // through to the parsed position if it is within range. A refused one returns before
        // commonStart, so no picture becomes pending.
        GeoPoint centre;
        if (r.mode == 0 && m_hooks.OwnShipPos) centre = m_hooks.OwnShipPos();
        else if (r.mode == 1 && m_hooks.MainViewCentre) centre = m_hooks.MainViewCentre();
        else if (std::fabs(r.latitude) <= 90.0 && std::fabs(r.longitude) <= 180.0)
            centre = GeoPoint{deg2nrm(r.longitude), deg2nrm(r.latitude)};
        else {
            log("centre request off the world ignored");
            return;
        }
        commonStart(*view, true);
        view->SetCenter(centre);
        view->EndUpdate();
    } else if (type->first == 'Z' && type->second == '1') {
        RemoteSizeRequest r = ParseRemoteSize(text);
        // Kept in the shared flags rather than in the view, so later Q,2, Z,2 and Z,3 requests use
        // the same scheme.
        f.RemoteColourScheme = std::clamp(r.colourScheme, 0, 2);
        // The picture is never larger than this station's screen (nor smaller than a pixel).
        const QSize screen = m_hooks.ScreenSize ? m_hooks.ScreenSize() : QSize(1920, 1080);
        // The inner max keeps the upper bound at 1 or more, as std::clamp needs. On a screen 1920
        // wide, 4000 becomes 1920 and 0 becomes 1.
        const int w = std::clamp(r.width, 1, std::max(1, screen.width()));
        const int h = std::clamp(r.height, 1, std::max(1, screen.height()));
        if (w != r.width || h != r.height) {
            ++m_counters.clampedSizes;
            log("remote picture size " + std::to_string(r.width) + "x" + std::to_string(r.height) + " held to " +
                std::to_string(w) + "x" + std::to_string(h));
        }
        if (m_hooks.SizeServerBitmap) m_hooks.SizeServerBitmap(w, h);
        // The colour step is left out here because this branch sets the scheme itself, after
        // choosing the presentation.
        commonStart(*view, false);
        view->UseS52Presentation(r.s52 != 0);
        const int scheme = m_hooks.ColourScheme ? m_hooks.ColourScheme() : paletteColours().ColourScheme;
        if (scheme != f.RemoteColourScheme) view->SetColourScheme(f.RemoteColourScheme);
        // A scale of 0 or less keeps the present one, whereas rotation is applied every time, so a
        // missing field turns the view to 0.
        if (r.scale > 0) view->SetScale(r.scale);
        view->SetRotation(r.rotation);
        view->EndUpdate();
    } else if (type->first == 'Z' && type->second == '2') {
        const RemoteDisplayRequest r = ParseRemoteDisplay(text);
        commonStart(*view, true);
        view->SetDisplayCategory(r.settings.value10);
        view->ApplyInitialValues(r.settings);
        view->SetClassOverrides(RemoteClassOverrides(r.cablesAndPipes));
        view->EndUpdate();
    } else if (type->first == 'Z' && type->second == '3') {
        const RemotePointRequest r = ParseRemotePoint(text);
        commonStart(*view, true);
        // The point refers to the picture as the client sees it, so it is resolved before a new
        // scale changes what lies under it.
        view->CenterOnScreenPoint(r.x, r.y);
        if (r.scaleFlag > 0 && r.scale > 0) view->SetScale(r.scale);
        view->EndUpdate();
    }
}

void RemoteCommandServer::ServeRemoteImage() {
    RequestFlags& f = requestFlags();
    // A null picture does not end the step: nothing is saved or sent, but the colours are
    // restored, the countdown is cleared and the panel is hidden.
    const QImage picture = m_hooks.PaintRemoteView ? m_hooks.PaintRemoteView() : QImage();
    if (!picture.isNull() && m_hooks.ShowServerPicture) m_hooks.ShowServerPicture(picture);
    // The remote view goes back to this station's colours.
    const int scheme = m_hooks.ColourScheme ? m_hooks.ColourScheme() : paletteColours().ColourScheme;
    if (RemoteViewControl* view = m_hooks.RemoteView ? m_hooks.RemoteView() : nullptr; view && scheme != f.RemoteColourScheme)
        view->SetColourScheme(scheme);
    const std::string jpeg = EncodeJpeg(picture);
    if (!jpeg.empty() && m_hooks.ScreensFolder) {
        const std::filesystem::path folder(m_hooks.ScreensFolder());
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path file = folder / "server.jpg";
        // Written under a temporary name and then renamed, so that a reader of server.jpg does not
        // meet a half-written picture.
        const std::filesystem::path temp = folder / "server.jpg.tmp";
        {
            // The stream closes at the end of this block, which flushes the data before the
            // rename.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
        }
        // ec is reused here, so a folder that could not be created shows up as a failed rename and
        // is logged below.
        std::filesystem::rename(temp, file, ec);
        if (ec) log("Screens\\server.jpg not written: " + ec.message());
    }
    if (!jpeg.empty()) {
        // Iterates over a copy because closing a client can run the disconnected handler, which
        // erases from m_clients.
        const std::vector<QTcpSocket*> clients = m_clients;
        for (QTcpSocket* c : clients) reply(c, jpeg, true);
    }
    // Ends the wait that commonStart began.
    f.RemoteImageCountdown = 0;
    if (m_hooks.ShowIpRqPanel) m_hooks.ShowIpRqPanel(false);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::RemoteCommandHooks)
