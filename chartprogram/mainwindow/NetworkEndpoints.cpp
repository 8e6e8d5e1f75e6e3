/*
 * Runs the program's network connections: four sensor links over UDP or TCP, a TCP server for
 * heading repeaters, a UDP sender to the radars, and a link, an FTP server and an FTP client for
 * the other station. Bytes from a sensor link go through intake to NetIntake, which appends them
 * to a text buffer of the port table. Outgoing texts may be queued from other threads in
 * NetworkOutbox; its wake posts DrainOutbox to the thread of the endpoints' context object, where
 * the sockets are used. OpenNetworkInput opens whatever is enabled and not yet open, and
 * CloseSockets takes everything down again.
 */
#include "chartprogram/mainwindow/NetworkEndpoints.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/net/FtpClient.h"
#include "platform/net/FtpServer.h"

#include <QtCore/QObject>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include <cstdio>
#include <filesystem>

namespace orveld {

namespace {

constexpr const char* kHeadingBanner = "Welcome to TcpSrv\r\n";
constexpr const char* kHeadingBusyBanner = "Sorry, too many clients\r\n";
// With two clients connected, a third gets the busy banner and is disconnected; see
// headingClientConnect.
constexpr int kHeadingMaxClients = 2;
// An upload under exactly this name counts as a transfer package; uploads under other names are
// stored but not imported.
constexpr const char* kTransferName = "TransferData.zip";
constexpr const char* kNotAvailable = "Other Orveld not available.";

// Frees a socket that may be inside one of its own signal handlers.
template <class S>
void dispose(std::unique_ptr<S>& socket) {
    // The order matters: abort() can emit disconnected or stateChanged, whose handlers would close
    // the same socket again, so the signals are cut first. The object itself is deleted only by
    // the event loop, because the caller may be running inside one of its signals. Afterwards the
    // pointer is null, which the rest of the class reads as "not open".
    if (!socket) return;
    QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
    socket->abort();
    socket.release()->deleteLater();
}

// Parses a numeric address only and looks up no names. An empty text or a host name gives a null
// address, which SameHost treats as no match.
QHostAddress addressOf(const std::string& text) {
    QHostAddress a;
    if (!a.setAddress(QString::fromStdString(text))) return {};
    return a;
}

// The caption of the transfer warning (language text 28).
std::string LanguageCaption28() {
    // A copy is returned, with a fixed caption in place of an empty language text.
    const std::string& text = LanguageTexts()[28];
    return text.empty() ? std::string("Orveld") : text;
}

// An IPv4 peer that arrives in IPv6-mapped form is written as plain IPv4, so the text has the same
// form as a configured address.
std::string peerText(const QHostAddress& peer) {
    bool v4 = false;
    const std::uint32_t ip = peer.toIPv4Address(&v4);
    return (v4 ? QHostAddress(ip) : peer).toString().toStdString();
}

}  // namespace

// ---- free functions ---------------------------------------------------------------------------------------

std::vector<std::string> SplitAddressList(std::string_view text) {
    // Separators in a row produce no empty entries: "a, b;;c" gives a, b and c. An empty text
    // gives an empty list, which sensorPeerAllowed reads as "no restriction".
    std::vector<std::string> out;
    std::string cur;
    for (const char ch : text) {
        if (ch == ',' || ch == ' ' || ch == ';' || ch == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(ch);
        }
    }
    // The last entry has no separator behind it, so it is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A text shorter than the minimum length counts as "no station configured" and becomes empty.
// Callers then need only test for empty, and SameHost never matches it.
std::string StationAddressOrNone(const std::string& address) {
    return address.size() < kMinStationAddressLength ? std::string() : address;
}

// Compares by value, not by text. An empty or unreadable configured address matches nobody, so an
// unset station never accepts a peer.
bool SameHost(const QHostAddress& peer, const std::string& address) {
    if (address.empty()) return false;
    const QHostAddress a = addressOf(address);
    if (a.isNull()) return false;
    // Both sides are reduced to IPv4 where possible, so a peer reported by a dual-stack socket as
    // IPv6-mapped equals the plain IPv4 setting.
    bool p4 = false, a4 = false;
    const std::uint32_t x = peer.toIPv4Address(&p4);
    const std::uint32_t y = a.toIPv4Address(&a4);
    if (p4 && a4) return x == y;
    return peer.isEqual(a, QHostAddress::TolerantConversion);
}

// Builds the message from the parts at hand. For server "X", TCP port 21 and reason "In use" it
// begins "X could not open TCP port 21: In use."; a reason that already ends with a full stop gets
// no second one. The hint for a busy port or a port below 1024 and the setting's line follow only
// when they apply.
std::string ListenFailureText(std::string_view server, std::string_view protocol, int port, int error, std::string_view reason,
                              std::string_view setting) {
    std::string text = std::string(server) + " could not open " + std::string(protocol) + " port " + std::to_string(port);
    text += reason.empty() ? std::string(".") : ": " + std::string(reason) + (reason.back() == '.' ? "" : ".");
    if (error == QAbstractSocket::AddressInUseError)
        text += "\nAnother program on this computer already uses the port (a second quarn3 started on it uses the same ports).";
    else if (error == QAbstractSocket::SocketAccessError && port > 0 && port < 1024)
        text += "\nPorts below 1024 may be opened only with the administrator's rights on this computer.";
    if (!setting.empty()) text += "\n" + std::string(setting);
    return text;
}

// Returns 1 or 2 for the fixed sender addresses of the two radar channels and 0 for any other
// sender. NetIntake uses 0 to mean "keep the link's own buffer".
int RadarChannelOfSender(const QHostAddress& sender) {
    for (const char* one : {"172.31.3.6", "192.168.31.101"})
        if (SameHost(sender, one)) return 1;
    for (const char* two : {"172.31.3.7", "192.168.31.102"})
        if (SameHost(sender, two)) return 2;
    return 0;
}

// Takes a snapshot: later changes of the settings do not reach endpoints already built from it.
// Members not assigned here, such as ownAddress, headingPort and stationPort, keep the defaults of
// the struct.
NetworkEndpointSettings NetworkEndpointSettingsFromProgram() {
    namespace F = SettingsFields;
    const SettingsImage& s = settingsImage();
    const MainSettings& m = mainSettings();
    NetworkEndpointSettings n;
    for (int k = 0; k < 4; ++k) {
        // The four links sit at different offsets in the image: link index 0 uses port_active 13
        // but tcp_adr 1 and tcp_port 1, and index 3 uses 16, 4 and 4.
        n.linkEnabled[std::size_t(k)] = s.get(F::port_active, 13 + k);
        n.linkAddress[std::size_t(k)] = s.get(F::tcp_adr, 1 + k);
        n.linkPort[std::size_t(k)] = s.get(F::tcp_port, 1 + k);
    }
    // The station addresses follow the four links in the same table, with the other station at 6
    // and the second one at 5.
    n.otherStation = s.get(F::tcp_adr, 6);
    n.secondStation = s.get(F::tcp_adr, 5);
    n.conningIp = s.get(F::conning_ip);
    n.routeToRadarPort = m.route_to_radar_port;
    n.routeToRadarLocalIp = m.route_to_radar_local_ip;
    n.udpFromRadarPort = m.udp_from_radar_port;
    n.unit3 = m.unit_3;
    n.ftpPort = m.ftp_port;
    n.ftpUser = m.ftp_user;
    n.ftpPassword = m.ftp_password;
    n.allowList = SplitAddressList(m.network_allow_list);
    return n;
}

// Appends received text to a port table buffer and returns the buffer index, or -1 when nothing
// was stored. Here link counts from 0. Of 12 bytes "xx$ABCDEFG" plus CR LF on link 0, the first
// two are cut off and 10 characters go to buffer 0.
int NetIntake(PortTable& ports, int link, std::string_view data, int radarChannel, NetworkCounters& counters) {
    if (data.size() < 9) {
        ++counters.droppedShort;
        return -1;
    }
    // Anything before the first start character is discarded. Only the first one is looked for, so
    // further sentences in the same data stay attached.
    const std::size_t start = data.find_first_of("$!");
    if (start == std::string_view::npos) {
        ++counters.droppedNoSentence;
        return -1;
    }
    // Radar data leaves the link's own buffer: channel 1 goes to buffer 4 and channel 2 to buffer
    // 5, whichever link received it. Other data stays at its link index, 0 to 3 for the four
    // links.
    const int buffer = radarChannel == 1 ? 4 : radarChannel == 2 ? 5 : link;
    if (buffer < 0 || buffer >= kLinkCount) return -1;
    const std::string_view text = data.substr(start);
    // The limit is tested before appending, so a buffer may pass it by one piece of data. After
    // that, input is dropped and its characters counted until the reader has emptied the buffer
    // far enough.
    if (ports.LinkText(buffer).size() > kNetLinkBufferLimit) {
        counters.droppedCharacters += text.size();
        return -1;
    }
    ports.AppendLinkText(buffer, text);
    return buffer;
}

// ---- outbox -----------------------------------------------------------------------------------------------

NetworkOutbox& networkOutbox() {
    static NetworkOutbox box;
    return box;
}

// Takes the lock, so once setWake(nullptr) returns no queueing thread is still inside the old
// wake. The destructor of NetworkEndpoints relies on this.
void NetworkOutbox::setWake(std::function<void()> wake) {
    std::lock_guard guard(m_lock);
    m_wake = std::move(wake);
}

// Called with the lock held, so a wake must only post work and must not call back into the outbox.
// Only the first text after an empty state wakes the main thread; later ones are taken along by
// the same drain.
void NetworkOutbox::queued(bool wasEmpty) {
    if (wasEmpty && m_wake) m_wake();
}

bool NetworkOutbox::SendToConningClients(std::string_view text) {
    std::lock_guard guard(m_lock);
    // Both queues count, because a single drain empties both. With one radar text already waiting,
    // a new conning text needs no second wake.
    const bool empty = m_conning.empty() && m_radar.empty();
    // A main thread that stopped draining must not let the queue grow without end.
    if (m_conning.size() >= 1000) return false;
    m_conning.emplace_back(text);
    queued(empty);
    return true;
}

// Refuses at once while no radar sender is open, so nothing piles up that could not be sent. True
// means queued, not sent.
bool NetworkOutbox::SendToRouteRadar(std::string_view bytes) {
    if (!m_radarConnected) return false;
    std::lock_guard guard(m_lock);
    const bool empty = m_conning.empty() && m_radar.empty();
    if (m_radar.size() >= 1000) return false;
    m_radar.emplace_back(bytes);
    queued(empty);
    return true;
}

// Takes both queues in one locked step, leaving them empty so that the next text queued triggers a
// new wake. Whatever the caller's vectors held before is discarded by the clear.
void NetworkOutbox::Take(std::vector<std::string>* conning, std::vector<std::string>* radar) {
    std::lock_guard guard(m_lock);
    conning->swap(m_conning);
    radar->swap(m_radar);
    m_conning.clear();
    m_radar.clear();
}

void NetworkOutbox::reset() {
    std::lock_guard guard(m_lock);
    m_conning.clear();
    m_radar.clear();
    m_wake = nullptr;
    m_radarConnected = false;
}

// ---- endpoints --------------------------------------------------------------------------------------------

NetworkEndpoints::NetworkEndpoints(NetworkEndpointSettings settings, NetworkEndpointHooks hooks, PortTable& ports)
    : m_settings(std::move(settings)), m_hooks(std::move(hooks)), m_ports(ports), m_context(std::make_unique<QObject>()) {
    m_ftpClient = std::make_unique<net::FtpClient>();
    m_ftpClient->onRequestDone = [this](int code, bool error, const std::string& message) {
        ftpRequestDone(code, error, message);
    };
    QObject* ctx = m_context.get();
    // The wake may run on any thread that queues a text. The queued call moves the work to the
    // thread of the context object, and calls still pending when that object is destroyed are
    // dropped by Qt.
    networkOutbox().setWake([this, ctx] {
        QMetaObject::invokeMethod(ctx, [this] { DrainOutbox(); }, Qt::QueuedConnection);
    });
}

NetworkEndpoints::~NetworkEndpoints() {
    // The wake goes first, so no other thread can post to a context that is about to go. The
    // context goes last; with it end the signal connections and queued drains that use this
    // object.
    networkOutbox().setWake(nullptr);
    CloseSockets();
    m_context.reset();
}

void NetworkEndpoints::log(const std::string& text) {
    // Hooks are optional: each one is tested before it is called in this class, and a missing one
    // is skipped or replaced by an empty or false answer.
    if (m_hooks.Log) m_hooks.Log(text);
}

// Each failure is counted and logged, but a warning is shown only in service mode.
void NetworkEndpoints::socketError(const std::string& where, const std::string& message) {
    ++m_counters.socketErrors;
    log(where + ": " + message);
    if (m_hooks.ServiceMode && m_hooks.ServiceMode() && m_hooks.ShowWarning) m_hooks.ShowWarning(message, where);
}

// Used for FTP clients, and for sensor senders once an allow list exists. Without a list only the
// two configured stations pass.
bool NetworkEndpoints::AcceptedStationPeer(const QHostAddress& peer) const {
    if (SameHost(peer, StationAddressOrNone(m_settings.otherStation))) return true;
    if (SameHost(peer, StationAddressOrNone(m_settings.secondStation))) return true;
    for (const std::string& a : m_settings.allowList)
        if (SameHost(peer, a)) return true;
    return false;
}

// Differs from AcceptedStationPeer in the empty case: with no allow list every sensor sender is
// taken. As soon as the list has one entry, only listed hosts and the two stations are.
bool NetworkEndpoints::sensorPeerAllowed(const QHostAddress& peer) const {
    if (m_settings.allowList.empty()) return true;
    return AcceptedStationPeer(peer);
}

void NetworkEndpoints::CloseSockets() {
    for (int n = 1; n <= 4; ++n) closeLink(n);
    CloseHeadingServer();
    dispose(m_radarSender);
    // Cleared together with the sender, so the outbox refuses radar texts instead of queueing them
    // for a socket that is gone.
    networkOutbox().setRouteToRadarConnected(false);
    CloseStationLink();
    if (m_ftpServer) m_ftpServer->Stop();
    m_ftpServer.reset();
    if (m_ftpClient) m_ftpClient->Abort();
}

// ---- links ------------------------------------------------------------------------------------------------

bool NetworkEndpoints::NetLinkIsUdp(int n) const { return n >= 1 && n <= 4 && m_netLinkIsUdp[std::size_t(n - 1)]; }

// Tells whether a socket object exists, not whether it is connected. A TCP link still connecting
// counts as open, which keeps OpenNetworkInput from starting a second attempt.
bool NetworkEndpoints::LinkOpen(int n) const {
    if (n < 1 || n > 4) return false;
    return m_udp[std::size_t(n - 1)] || m_tcp[std::size_t(n - 1)];
}

// Gives 0 for a TCP link or a closed one; only UDP links report their bound port.
std::uint16_t NetworkEndpoints::LinkLocalPort(int n) const {
    if (n < 1 || n > 4 || !m_udp[std::size_t(n - 1)]) return 0;
    return m_udp[std::size_t(n - 1)]->localPort();
}

// Expects n from 1 to 4 and does not test it; callers do. Closing a link that is not open does
// nothing harmful.
void NetworkEndpoints::closeLink(int n) {
    const std::size_t i = std::size_t(n - 1);
    dispose(m_udp[i]);
    dispose(m_tcp[i]);
    // The unfinished line goes too, or its first half would be joined to the first bytes of the
    // next connection.
    m_lineBuffer[i].clear();
}

// May be called repeatedly: it opens only what is missing, so a link that failed or was closed
// gets a new attempt at the next call. A failure of one endpoint is reported and the others are
// still tried.
void NetworkEndpoints::OpenNetworkInput() {
    QObject* ctx = m_context.get();
    for (int n = 1; n <= 4; ++n) {
        const std::size_t i = std::size_t(n - 1);
        if (!m_settings.linkEnabled[i]) continue;
        try {
            if (!LinkOpen(n)) {
                const std::string& address = m_settings.linkAddress[i];
                const int port = m_settings.linkPort[i];
                if (port <= 0 || port > 65535) {
                    socketError("WSocket" + std::to_string(n), "port " + std::to_string(port) + " is not valid");
                    continue;
                }
                // The any-address as remote address selects UDP reception on the configured port;
                // a real address makes the link a TCP client to that host.
                if (address == "0.0.0.0") {
                    m_netLinkIsUdp[i] = true;
                    auto udp = std::make_unique<QUdpSocket>();
                    if (!udp->bind(addressOf(m_settings.ownAddress), static_cast<quint16>(port),
                                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
                        const std::string k = std::to_string(n);
                        socketError("WSocket" + k,
                                    ListenFailureText("Network link " + k + " (WSocket" + k + ")", "UDP", port, udp->error(),
                                                      udp->errorString().toStdString(),
                                                      "The port is the setting tcp_port_" + k + " in [NmeaPort] of Mirrow.ini."));
                        continue;
                    }
                    QObject::connect(udp.get(), &QUdpSocket::readyRead, ctx, [this, n] { WSocketDataAvailable(n); });
                    m_udp[i] = std::move(udp);
                } else {
                    m_netLinkIsUdp[i] = false;
                    auto tcp = std::make_unique<QTcpSocket>();
                    QObject::connect(tcp.get(), &QTcpSocket::readyRead, ctx, [this, n] { WSocketDataAvailable(n); });
                    QObject::connect(tcp.get(), &QTcpSocket::errorOccurred, ctx, [this, n](QAbstractSocket::SocketError) {
                        // The text is copied out before WSocketSocksError closes the link, since
                        // closing takes the socket away. The fallback covers an error that arrives
                        // before the socket is stored in m_tcp.
                        const auto& s = m_tcp[std::size_t(n - 1)];
                        WSocketSocksError(n, s ? s->errorString().toStdString() : std::string("socket error"));
                    });
                    QObject::connect(tcp.get(), &QTcpSocket::disconnected, ctx, [this, n] { closeLink(n); });
                    const QHostAddress own = addressOf(m_settings.ownAddress);
                    // An own address of "any" or an unreadable one leaves the choice of the local
                    // interface to the system.
                    if (!own.isNull() && own != QHostAddress::AnyIPv4) (void)tcp->bind(own);
                    tcp->connectToHost(QString::fromStdString(address), static_cast<quint16>(port));
                    m_tcp[i] = std::move(tcp);
                }
            }
            // A link created just above is still connecting, so it gets these characters only at a
            // later call, once it is connected.
            if (!m_netLinkIsUdp[i] && m_tcp[i] && m_tcp[i]->state() == QAbstractSocket::ConnectedState)
                m_tcp[i]->write("<<>>");
        } catch (...) {
            // An exception while opening one link ends only that link; the loop goes on with the
            // next.
            closeLink(n);
        }
    }
    // The route sender to the radars.
    if (!m_radarSender) {
        auto udp = std::make_unique<QUdpSocket>();
        // Port 0 lets the system choose any free local port. Only after the bind succeeds is the
        // outbox told to accept radar texts.
        if (udp->bind(addressOf(m_settings.routeToRadarLocalIp), 0)) {
            m_radarSender = std::move(udp);
            networkOutbox().setRouteToRadarConnected(true);
        } else {
            socketError("WSocket5", udp->errorString().toStdString());
        }
    }
    // The heading server.
    if (m_settings.conningIp && !m_headingServer) {
        auto server = std::make_unique<QTcpServer>();
        if (server->listen(addressOf(m_settings.ownAddress), static_cast<quint16>(m_settings.headingPort))) {
            QObject::connect(server.get(), &QTcpServer::newConnection, ctx, [this] { headingClientConnect(); });
            m_headingServer = std::move(server);
        } else {
            socketError("WSocketServer1",
                        ListenFailureText("The heading server (WSocketServer1)", "TCP", m_settings.headingPort, server->serverError(),
                                          server->errorString().toStdString(),
                                          "The port is fixed; the setting conning_ip in [NmeaPort] of Mirrow.ini switches the "
                                          "server on and off."));
        }
    }
}

// Handles both kinds of link: a UDP datagram is passed on whole, while TCP bytes go through
// linkLines, because a stream may split a sentence anywhere.
void NetworkEndpoints::WSocketDataAvailable(int n) {
    if (n < 1 || n > 4) return;
    const std::size_t i = std::size_t(n - 1);
    if (m_udp[i]) {
        QUdpSocket& s = *m_udp[i];
        const bool radarPort = s.localPort() == m_settings.udpFromRadarPort;
        // Reads until nothing is pending, because Qt does not signal readyRead again while a
        // datagram is left waiting. A refused datagram is therefore also received first and then
        // skipped.
        while (m_udp[i] && s.hasPendingDatagrams()) {
            const QNetworkDatagram d = s.receiveDatagram(static_cast<qint64>(kNetDatagramBytes));
            if (!d.isValid()) break;
            if (!sensorPeerAllowed(d.senderAddress())) {
                ++m_counters.refusedPeers;
                continue;
            }
            const QByteArray bytes = d.data();
            // The sender decides the radar channel only on the port reserved for the radars;
            // elsewhere even a radar's address gives 0 and the data stays with its link.
            intake(n, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   radarPort ? RadarChannelOfSender(d.senderAddress()) : 0);
        }
        return;
    }
    if (m_tcp[i]) linkLines(n);
}

// Collects stream bytes and hands on only complete lines, including their line feed. With "$AB"
// kept from before and "C\n$D" arriving, "$ABC\n" goes to intake and "$D" stays for the next call.
void NetworkEndpoints::linkLines(int n) {
    const std::size_t i = std::size_t(n - 1);
    QTcpSocket& s = *m_tcp[i];
    const QByteArray bytes = s.readAll();
    std::string& buffer = m_lineBuffer[i];
    buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = buffer.find('\n', from);
        if (end == std::string::npos) break;
        intake(n, std::string_view(buffer).substr(from, end + 1 - from), 0);
        from = end + 1;
    }
    // Erased once after the loop, because the views passed to intake point into this buffer. The
    // length test that follows then sees only the unfinished rest, not the lines already handed
    // on.
    buffer.erase(0, from);
    if (buffer.size() > kNetLineLimit) WSocketLineLimitExceeded(n);
}

void NetworkEndpoints::intake(int n, std::string_view data, int radarChannel) {
    (void)NetIntake(m_ports, n - 1, data, radarChannel, m_counters);
}

// Closes the link rather than cutting the line; this also empties the line buffer. The link stays
// closed until OpenNetworkInput is called again.
void NetworkEndpoints::WSocketLineLimitExceeded(int n) {
    if (n < 1 || n > 4) return;
    ++m_counters.lineLimitCloses;
    log("WSocket" + std::to_string(n) + ": line too long, link closed until the next minute");
    closeLink(n);
}

void NetworkEndpoints::WSocketSocksError(int n, const std::string& message) {
    if (n < 1 || n > 4) return;
    // Closed before reporting, so the link is already in its final state when a warning is shown.
    closeLink(n);
    socketError("WSocket" + std::to_string(n), message);
}

// ---- heading server ---------------------------------------------------------------------------------------

std::uint16_t NetworkEndpoints::HeadingServerPort() const { return m_headingServer ? m_headingServer->serverPort() : 0; }

void NetworkEndpoints::headingClientConnect() {
    if (!m_headingServer) return;
    // One newConnection signal can stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* c = m_headingServer->nextPendingConnection()) {
        if (static_cast<int>(m_headingClients.size()) >= kHeadingMaxClients) {
            c->write(kHeadingBusyBanner);
            // disconnectFromHost sends the banner still in the buffer before closing, so the
            // socket deletes itself only once it is disconnected. It never enters
            // m_headingClients.
            QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            c->disconnectFromHost();
            continue;
        }
        m_headingClients.push_back(c);
        if (m_settings.conningIp) m_headingClientsPresent = true;
        c->write(kHeadingBanner);
        // What a repeater sends is read and dropped.
        QObject::connect(c, &QTcpSocket::readyRead, c, [c] { (void)c->read(1024 * 64); });
        QObject::connect(c, &QTcpSocket::disconnected, m_context.get(), [this, c] {
            // The pointer leaves the list before the socket is deleted, so SendToHeadingClients
            // cannot meet a dead one.
            std::erase(m_headingClients, c);
            c->deleteLater();
            if (m_headingClients.empty()) m_headingClientsPresent = false;
        });
    }
}

// Returns false if a write to any connected client failed; the remaining clients are still served.
// With no client the result is true.
bool NetworkEndpoints::SendToHeadingClients(std::string_view text) {
    bool ok = true;
    for (QTcpSocket* c : m_headingClients) {
        if (c->state() != QAbstractSocket::ConnectedState) continue;
        if (c->write(text.data(), static_cast<qint64>(text.size())) < 0) ok = false;
    }
    return ok;
}

void NetworkEndpoints::CloseHeadingServer() {
    for (QTcpSocket* c : m_headingClients) {
        // Without this, abort() would run the disconnected handler, which erases from the list
        // this loop is walking.
        QObject::disconnect(c, nullptr, nullptr, nullptr);
        c->abort();
        c->deleteLater();
    }
    m_headingClients.clear();
    m_headingClientsPresent = false;
    if (m_headingServer) {
        QObject::disconnect(m_headingServer.get(), nullptr, nullptr, nullptr);
        m_headingServer->close();
        m_headingServer.release()->deleteLater();
    }
}

// ---- radar sender -----------------------------------------------------------------------------------------

bool NetworkEndpoints::RouteToRadarConnected() const { return m_radarSender != nullptr; }

// True means the datagram was handed to the system, not that a radar received it.
bool NetworkEndpoints::SendToRouteRadar(std::string_view bytes) {
    if (!m_radarSender) return false;
    const qint64 sent = m_radarSender->writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()),
                                                     addressOf(m_settings.routeToRadarAddress),
                                                     static_cast<quint16>(m_settings.routeToRadarPort));
    if (sent < 0) {
        // The radar sender stays open: a failed datagram is counted and logged.
        ++m_counters.socketErrors;
        log("WSocket5: " + m_radarSender->errorString().toStdString());
        return false;
    }
    return true;
}

// The queues are taken under the lock but sent without it, so a slow socket does not hold up the
// threads that queue.
void NetworkEndpoints::DrainOutbox() {
    std::vector<std::string> conning, radar;
    networkOutbox().Take(&conning, &radar);
    for (const std::string& t : conning)
        if (!SendToHeadingClients(t)) ++m_counters.socketErrors;
    // The result is ignored because SendToRouteRadar counts and logs its own failures, whereas a
    // failed conning text is counted here, once per text.
    for (const std::string& t : radar) (void)SendToRouteRadar(t);
}

// ---- station link -----------------------------------------------------------------------------------------

bool NetworkEndpoints::StationLinkConnected() const {
    return m_stationLink && m_stationLink->state() == QAbstractSocket::ConnectedState;
}

// Does not connect by itself: without an established link it returns false and the text is not
// kept. A failed write closes the link, so a later ConnectStationLink can start afresh.
bool NetworkEndpoints::StationLinkSend(std::string_view text) {
    if (!StationLinkConnected()) return false;
    if (m_stationLink->write(text.data(), static_cast<qint64>(text.size())) < 0) {
        socketError("WSocket6", m_stationLink->errorString().toStdString());
        CloseStationLink();
        return false;
    }
    m_stationLink->flush();
    return true;
}

void NetworkEndpoints::ConnectStationLink() {
    // A link that is still connecting also counts, so repeated calls do not start parallel
    // attempts.
    if (m_stationLink) return;
    const std::string other = StationAddressOrNone(m_settings.otherStation);
    if (other.empty()) return;
    auto s = std::make_unique<QTcpSocket>();
    QObject* ctx = m_context.get();
    QObject::connect(s.get(), &QTcpSocket::stateChanged, ctx, [](QAbstractSocket::SocketState) {
        // Every change of state, connecting included, restarts the idle time. Closing through
        // dispose does not, since the signals are cut first.
        mainWindowState().supervision.LinkCloseCountdown.Arm(kStationLinkIdleSeconds);
    });
    QObject::connect(s.get(), &QTcpSocket::readyRead, ctx, [this] {
        // Incoming data is read only to be discarded, so it does not collect in the socket's
        // buffer.
        if (m_stationLink) (void)m_stationLink->readAll();
    });
    QObject::connect(s.get(), &QTcpSocket::errorOccurred, ctx, [this](QAbstractSocket::SocketError) {
        // Read before the close, which takes away the socket holding the text. The countdown is
        // cancelled as well, as no link is left for it to close.
        const std::string why = m_stationLink ? m_stationLink->errorString().toStdString() : std::string();
        CloseStationLink();
        mainWindowState().supervision.LinkCloseCountdown.Cancel();
        socketError("WSocket6", why);
    });
    const QHostAddress own = addressOf(m_settings.ownAddress);
    if (!own.isNull() && own != QHostAddress::AnyIPv4) (void)s->bind(own);
    s->connectToHost(QString::fromStdString(other), static_cast<quint16>(m_settings.stationPort));
    m_stationLink = std::move(s);
}

void NetworkEndpoints::CloseStationLink() { dispose(m_stationLink); }

// ---- FTP server -------------------------------------------------------------------------------------------

bool NetworkEndpoints::StartFtpServer() {
    if (m_ftpServer && m_ftpServer->listening()) return true;
    net::FtpServerOptions o;
    o.address = addressOf(m_settings.ownAddress);
    if (o.address.isNull()) o.address = QHostAddress::AnyIPv4;
    o.port = static_cast<std::uint16_t>(m_settings.ftpPort);
    o.user = m_settings.ftpUser;
    o.password = m_settings.ftpPassword;
    o.maxClients = 2;
    m_ftpServer = std::make_unique<net::FtpServer>(o);
    m_ftpServer->acceptPeer = [this](const QHostAddress& peer) {
        // Unlike the sensor links, an empty allow list does not open the server to everyone: only
        // the configured stations remain.
        const bool ok = AcceptedStationPeer(peer);
        if (!ok) ++m_counters.refusedPeers;
        return ok;
    };
    m_ftpServer->onClientConnect = [this](int client, const QHostAddress&) { ftpClientConnect(client); };
    m_ftpServer->onClientDisconnect = [this](int client, const QHostAddress& peer) { ftpClientDisconnect(client, peer); };
    m_ftpServer->buildFilePath = [this](int client, const std::string& name) { return ftpBuildFilePath(client, name); };
    m_ftpServer->onStorSessionClosed = [this](int client, const std::string& path, bool complete) {
        // Read before the entry is erased; false means the upload was some other file. A finished
        // package is only noted here, and its import waits until the client disconnects.
        const bool package = m_pending[client];
        m_pending.erase(client);
        // Only a complete upload counts: a broken one left the earlier package file as it was.
        if (!complete) return;
        if (package) m_received[client] = path;
        if (m_hooks.ClearBackupLinkAlert) m_hooks.ClearBackupLinkAlert();
    };
    m_ftpServer->onLog = [this](const std::string& text) { log(text); };
    if (!m_ftpServer->Start()) {
        socketError("FtpServer1",
                    ListenFailureText("The FTP server (FtpServer1)", "TCP", m_settings.ftpPort, m_ftpServer->lastListenError(),
                                      m_ftpServer->lastError(),
                                      "The port is the setting ftp_port in [Setup] of Mirrow.ini; the other station must use the "
                                      "same. Until the server listens, the other station cannot send its objects here."));
        return false;
    }
    return true;
}

void NetworkEndpoints::ftpClientConnect(int client) {
    // Clears leftovers, so a new session cannot inherit a package noted under the same client
    // number.
    m_pending.erase(client);
    m_received.erase(client);
}

std::string NetworkEndpoints::ftpBuildFilePath(int client, const std::string& name) {
    const std::string folder = m_hooks.DataFolder ? m_hooks.DataFolder() : std::string();
    // Without a data folder there is no place to store the file, and the path returned is empty.
    if (folder.empty()) return {};
    const std::filesystem::path data(folder);
    if (name == kTransferName) {
        m_importPath = (data / kTransferName).string();
        m_pending[client] = true;
        // An arriving package also prompts the link back to the sending side, if route replication
        // is active and none exists yet.
        if (!m_stationLink && m_hooks.RouteReplicationActive && m_hooks.RouteReplicationActive()) ConnectStationLink();
        return m_importPath;
    }
    return (data / ("Received" + name)).string();
}

void NetworkEndpoints::ftpClientDisconnect(int client, const QHostAddress& peer) {
    m_pending.erase(client);
    const auto it = m_received.find(client);
    // Most of this applies only to a session that completed a package; any other disconnect ends
    // here.
    if (it == m_received.end()) return;
    const std::string path = it->second;
    m_received.erase(it);
    const std::string partner = PartnerStationAddress();
    const bool fromPartner = SameHost(peer, partner);
    m_transferFromStation = m_settings.unit3 || fromPartner;
    // Imported only from the partner station (the import checks the sender again).
    const std::string sender = fromPartner ? partner : peerText(peer);
    // A missing import hook counts as refused, just like a false result.
    const bool imported = m_hooks.ImportReceivedTransfer && m_hooks.ImportReceivedTransfer(path, sender);
    if (!imported) {
        ++m_counters.refusedTransfers;
        log("Package from " + peerText(peer) + " not imported");
    }
    // Requested after a refused package too.
    requestFlags().OverlayRedrawRequest = true;
    if (m_hooks.RequestOverlayRedraw) m_hooks.RequestOverlayRedraw();
}

// ---- FTP client -------------------------------------------------------------------------------------------

std::string NetworkEndpoints::PartnerStationAddress() const { return StationAddressOrNone(m_settings.otherStation); }

// Starts a transfer and returns true once the connect is under way, not when the file has arrived.
// The remaining steps follow in ftpRequestDone, driven by the server's replies. False means a
// transfer is already running or no station is configured.
bool NetworkEndpoints::PrepareTransferFtpClient() {
    Delay& countdown = mainWindowState().supervision.FtpQuitCountdown;
    // A transfer runs from the connect on, also before the greeting arms the count-down.
    if (countdown.running() || m_ftpClient->requestRunning() || m_ftpClient->connected()) return false;
    // Item 3 sends to the second station; any other item, or no hook, sends to the other station.
    const bool second = m_hooks.DataDirectionItem && m_hooks.DataDirectionItem() == 3;
    const std::string host = StationAddressOrNone(second ? m_settings.secondStation : m_settings.otherStation);
    if (host.empty()) return false;
    // Kept in a member because the path is needed only later, when the login has succeeded.
    m_transferFile = m_hooks.TransferPackagePath ? m_hooks.TransferPackagePath() : std::string();
    const QHostAddress own = addressOf(m_settings.ownAddress);
    m_ftpClient->setLocalAddress(own.isNull() || own == QHostAddress::AnyIPv4 ? QHostAddress(QHostAddress::Any) : own);
    (void)m_ftpClient->Open(host, static_cast<std::uint16_t>(m_settings.ftpPort));
    return true;
}

// Each reply starts the next step: 220 sends the user name, 331 the password, 230 the file, and
// 226 ends the session. A server that answers the user name with 230 directly skips the password
// step. Other codes start nothing.
void NetworkEndpoints::ftpRequestDone(int code, bool error, const std::string& message) {
    Delay& countdown = mainWindowState().supervision.FtpQuitCountdown;
    if (error) {
        // Stopped first, so the same transfer does not also end as a timeout.
        countdown.Cancel();
        ++m_counters.socketErrors;
        log("FTP transfer failed: " + message);
        const bool service = m_hooks.ServiceMode && m_hooks.ServiceMode();
        if (m_hooks.ShowWarning) {
            std::string caption = LanguageCaption28();
            // Service mode shows the real message; otherwise a general text appears and the detail
            // is only in the log.
            m_hooks.ShowWarning(service ? message : kNotAvailable, caption);
        }
        m_ftpClient->Abort();
        return;
    }
    switch (code) {
    case 220:
        // The time runs from the greeting and covers login and upload together; it is not
        // restarted at the later steps.
        countdown.Arm(kFtpTransferSeconds);
        (void)m_ftpClient->User(m_settings.ftpUser);
        break;
    case 331: (void)m_ftpClient->Pass(m_settings.ftpPassword); break;
    case 230:
        (void)m_ftpClient->Put(m_transferFile, std::filesystem::path(m_transferFile).filename().string());
        break;
    case 226:
        // Quit is sent only while the countdown runs, and cancelling it keeps FtpQuit from
        // reporting a finished transfer as timed out.
        if (countdown.running()) {
            (void)m_ftpClient->Quit();
            countdown.Cancel();
        }
        if (m_hooks.SelectDataDirectionItem) m_hooks.SelectDataDirectionItem(1);
        break;
    default: break;
    }
}

// Ends a transfer that ran out of time. Unlike an error in ftpRequestDone, it counts no socket
// error and shows the general text in service mode too.
void NetworkEndpoints::FtpQuit() {
    m_ftpClient->Abort();
    log("FTP transfer timed out");
    if (m_hooks.ShowWarning) m_hooks.ShowWarning(kNotAvailable, LanguageCaption28());
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::NetworkEndpointHooks)
