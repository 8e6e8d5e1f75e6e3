// NetworkEndpoints: the main window's network ends other than the remote command server -
//   links 1..4 (`WSocket1`..`WSocket4`): a UDP listener when the address is "0.0.0.0", else a TCP
//     client that gets "<<>>" once a minute; their text goes into the port table's link buffers;
//     datagrams on "udp_from_radar_port" are split by sender into the two radar channels;
//   `WSocket5`: the UDP sender of routes to the radars;
//   `WSocketServer1`: the heading server (port 2000, at most 2 clients) that repeats the heading;
//   `WSocket6`: the link to the other station's remote command server (port 2006);
//   `FtpServer1` / `FtpClient1`: the package exchange with the other station.
//
// The sentence composer runs on its own thread and reaches the heading clients and the radar sender
// through outbox() (an OutputNetwork): the bytes are queued under a lock and sent by the main thread;
// no socket is touched off the main thread.
//
// Outside input is checked here: a link buffer (radar channels included) takes new text only while it
// holds at most 131,072 characters (drops counted); the FTP server accepts only the two station
// addresses and the allow-list setting; an upload name is a plain base name; a package is imported
// only from the partner station; a UDP sensor link takes datagrams only from the allow-list when one
// is set. Socket errors are logged and counted; the FTP login is never logged or shown.
//
// Thread safety: main thread, except outbox() (any thread).
//
// Example:
//   NetworkEndpoints net(NetworkEndpointSettingsFromProgram(), hooks);
//   net.StartFtpServer();
//   net.OpenNetworkInput();            // once a minute from the supervision
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/OutputInterfaces.h"

#include <QtNetwork/QHostAddress>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace orveld {

class PortTable;
namespace net {
class FtpClient;
class FtpServer;
}

inline constexpr std::size_t kNetLinkBufferLimit = 131072;   // characters a link buffer may hold
inline constexpr std::size_t kNetDatagramBytes = 1025;
inline constexpr std::size_t kNetTcpReadBytes = 1024;
inline constexpr std::size_t kNetLineLimit = 65536;
inline constexpr int kStationLinkIdleSeconds = 60;
inline constexpr int kFtpTransferSeconds = 60;
// A station address shorter than this counts as not configured.
inline constexpr std::size_t kMinStationAddressLength = 10;

struct NetworkEndpointSettings {
    std::array<bool, 4> linkEnabled{};            // "port_active_13".."_16"
    std::array<std::string, 4> linkAddress;       // "tcp_adr_1".."_4"
    std::array<int, 4> linkPort{};                // "tcp_port_1".."_4"
    std::string otherStation;                     // "tcp_adr_6"
    std::string secondStation;                    // "tcp_adr_5"
    bool conningIp = false;
    std::string ownAddress = "0.0.0.0";
    int routeToRadarPort = 15003;
    std::string routeToRadarLocalIp = "0.0.0.0";
    std::string routeToRadarAddress = "255.255.255.255";
    int udpFromRadarPort = 10028;
    bool unit3 = false;
    int headingPort = 2000;
    int stationPort = 2006;                       // the other station's remote command server
    int ftpPort = 21;
    std::string ftpUser;
    std::string ftpPassword;
    std::vector<std::string> allowList;
};

// From the settings block and the main settings.
[[nodiscard]] NetworkEndpointSettings NetworkEndpointSettingsFromProgram();
// Splits "a, b c" into addresses.
[[nodiscard]] std::vector<std::string> SplitAddressList(std::string_view text);
// The address as configured, or "" when it is shorter than kMinStationAddressLength.
[[nodiscard]] std::string StationAddressOrNone(const std::string& address);
// The same host (IPv4-mapped addresses compare as IPv4); false for an unparsable text.
[[nodiscard]] bool SameHost(const QHostAddress& peer, const std::string& address);
// What the operator is told when a server or listener cannot open its port: which one (`server`, e.g.
// "The FTP server (FtpServer1)"), the protocol and port, the system's reason, what a port already in use or
// a protected port means, and `setting` (where the port is set, or that it is fixed). `error` is a
// QAbstractSocket::SocketError.
[[nodiscard]] std::string ListenFailureText(std::string_view server, std::string_view protocol, int port, int error,
                                            std::string_view reason, std::string_view setting);

// Radar channel of a datagram's sender on the radar port: 1, 2, or 0 (the link's own buffer).
[[nodiscard]] int RadarChannelOfSender(const QHostAddress& sender);

struct NetworkCounters {
    std::uint64_t droppedCharacters = 0;   // new text not taken by a full link buffer
    std::uint64_t droppedShort = 0;        // reads below 9 bytes
    std::uint64_t droppedNoSentence = 0;   // reads without "$" or "!"
    std::uint64_t refusedPeers = 0;        // closed or ignored: not a station nor on the allow-list
    std::uint64_t socketErrors = 0;
    std::uint64_t lineLimitCloses = 0;
    std::uint64_t refusedTransfers = 0;    // packages not imported (sender not the partner)
};

// Steps 3 to 5 of a link's data: drops reads below 9 bytes and those without "$" or "!", appends the
// text from there to link buffer (radar channel 1: buffer 4, 2: buffer 5, else `link` 0..3) while it
// holds at most kNetLinkBufferLimit characters. The buffer taken (0..5), or -1 when dropped.
int NetIntake(PortTable& ports, int link, std::string_view data, int radarChannel, NetworkCounters& counters);

// The composer's side: queued under a lock, sent on the main thread.
class NetworkOutbox final : public OutputNetwork {
public:
    bool SendToConningClients(std::string_view text) override;
    [[nodiscard]] bool RouteToRadarConnected() const override { return m_radarConnected.load(); }
    bool SendToRouteRadar(std::string_view bytes) override;

    void setRouteToRadarConnected(bool on) { m_radarConnected = on; }
    // Run (on the queuing thread, under the outbox lock) when the outbox went from empty to not empty;
    // it only posts work to the main thread. Empty: nothing is posted.
    void setWake(std::function<void()> wake);
    // Main thread: takes what is queued.
    void Take(std::vector<std::string>* conning, std::vector<std::string>* radar);
    // Tests: empties the queues and forgets the wake.
    void reset();

private:
    void queued(bool wasEmpty);
    std::function<void()> m_wake;
    mutable std::mutex m_lock;   // a leaf lock
    std::vector<std::string> m_conning;
    std::vector<std::string> m_radar;
    std::atomic<bool> m_radarConnected{false};
};

// The program's one outbox; it outlives the output threads and the endpoints.
[[nodiscard]] NetworkOutbox& networkOutbox();

struct NetworkEndpointHooks : HookSet<NetworkEndpointHooks> {
    std::function<bool()> ServiceMode;
    // Top-most task-modal warning box (text, caption).
    std::function<void(const std::string&, const std::string&)> ShowWarning;
    // The data tab's function list `rgDataData`: the item shown and selecting one.
    std::function<int()> DataDirectionItem;
    std::function<void(int)> SelectDataDirectionItem;
    // The import of a received package (the user-data import; true when imported).
    std::function<bool(const std::string& zipPath, const std::string& sender)> ImportReceivedTransfer;
    std::function<bool()> RouteReplicationActive;
    std::function<void()> ClearBackupLinkAlert;   // alert 539 of source 1539
    std::function<void()> RequestOverlayRedraw;
    // The package file kept by SendTransferData.
    std::function<std::string()> TransferPackagePath;
    // The folder "\Data\" of the program folder.
    std::function<std::string()> DataFolder;
    std::function<void(const std::string&)> Log;
};

class NetworkEndpoints {
public:
    NetworkEndpoints(NetworkEndpointSettings settings, NetworkEndpointHooks hooks, PortTable& ports);
    ~NetworkEndpoints();
    NetworkEndpoints(const NetworkEndpoints&) = delete;
    NetworkEndpoints& operator=(const NetworkEndpoints&) = delete;

    [[nodiscard]] NetworkEndpointSettings& settings() { return m_settings; }
    [[nodiscard]] NetworkEndpointHooks& hooks() { return m_hooks; }
    [[nodiscard]] const NetworkCounters& counters() const { return m_counters; }
    [[nodiscard]] NetworkOutbox& outbox() { return networkOutbox(); }

    // Opens what is closed: links 1..4, the radar sender, the heading server; "<<>>" to connected TCP
    // links. Once a minute from the supervision.
    void OpenNetworkInput();
    // The FTP server (start-up); false when its port cannot be bound.
    bool StartFtpServer();
    // Everything closed (exit).
    void CloseSockets();

    // ---- links ----------------------------------------------------------------------------------------
    [[nodiscard]] bool NetLinkIsUdp(int n) const;        // n 1..4
    [[nodiscard]] bool LinkOpen(int n) const;
    [[nodiscard]] std::uint16_t LinkLocalPort(int n) const;   // the bound UDP port (tests)
    void WSocketDataAvailable(int n);
    void WSocketLineLimitExceeded(int n);
    void WSocketSocksError(int n, const std::string& message);

    // ---- heading server -------------------------------------------------------------------------------
    [[nodiscard]] bool HeadingClientsPresent() const { return m_headingClientsPresent; }
    [[nodiscard]] std::uint16_t HeadingServerPort() const;
    // To every connected heading client; false when a send failed.
    bool SendToHeadingClients(std::string_view text);
    void CloseHeadingServer();

    // ---- radar sender -----------------------------------------------------------------------------------
    [[nodiscard]] bool RouteToRadarConnected() const;
    bool SendToRouteRadar(std::string_view bytes);
    // Sends what the composer queued (main thread; also run by the tick).
    void DrainOutbox();

    // ---- station link -----------------------------------------------------------------------------------
    [[nodiscard]] bool StationLinkConnected() const;
    bool StationLinkSend(std::string_view text);
    void ConnectStationLink();
    void CloseStationLink();

    // ---- FTP --------------------------------------------------------------------------------------------
    [[nodiscard]] std::string PartnerStationAddress() const;
    bool PrepareTransferFtpClient();
    // The supervision's FTP count-down ran out: the client is dropped and the operator warned.
    void FtpQuit();
    // A package upload completed in a session not yet ended.
    [[nodiscard]] bool TransferReceived() const { return !m_received.empty(); }
    [[nodiscard]] bool TransferFromStation() const { return m_transferFromStation; }
    [[nodiscard]] net::FtpServer* ftpServer() { return m_ftpServer.get(); }
    [[nodiscard]] net::FtpClient* ftpClient() { return m_ftpClient.get(); }
    // A peer the servers accept: a station address or one of the allow-list.
    [[nodiscard]] bool AcceptedStationPeer(const QHostAddress& peer) const;

private:
    void closeLink(int n);
    void linkLines(int n);
    void intake(int n, std::string_view data, int radarChannel);
    void headingClientConnect();
    void ftpRequestDone(int code, bool error, const std::string& message);
    void ftpClientConnect(int client);
    void ftpClientDisconnect(int client, const QHostAddress& peer);
    std::string ftpBuildFilePath(int client, const std::string& name);
    void socketError(const std::string& where, const std::string& message);
    void log(const std::string& text);
    [[nodiscard]] bool sensorPeerAllowed(const QHostAddress& peer) const;

    NetworkEndpointSettings m_settings;
    NetworkEndpointHooks m_hooks;
    PortTable& m_ports;
    NetworkCounters m_counters;
    std::unique_ptr<QObject> m_context;   // receiver of the sockets' signals; gone first
    std::array<std::unique_ptr<QUdpSocket>, 4> m_udp;
    std::array<std::unique_ptr<QTcpSocket>, 4> m_tcp;
    std::array<std::string, 4> m_lineBuffer;
    std::array<bool, 4> m_netLinkIsUdp{};
    std::unique_ptr<QUdpSocket> m_radarSender;
    std::unique_ptr<QTcpServer> m_headingServer;
    std::vector<QTcpSocket*> m_headingClients;
    bool m_headingClientsPresent = false;
    std::unique_ptr<QTcpSocket> m_stationLink;
    std::unique_ptr<net::FtpServer> m_ftpServer;
    std::unique_ptr<net::FtpClient> m_ftpClient;
    // Per FTP session: the package's upload started (pending) and completed (received), so that another
    // station connecting meanwhile does not cancel the import.
    std::map<int, bool> m_pending;
    std::map<int, std::string> m_received;
    bool m_transferFromStation = false;
    std::string m_importPath;
    std::string m_transferFile;
};

}  // namespace orveld
