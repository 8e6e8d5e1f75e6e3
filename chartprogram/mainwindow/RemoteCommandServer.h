// RemoteCommandServer (`ServerSocket3`): the TCP server on port 2006 through which another station
// fetches pictures and replicates route deletions. A request is one "$PZQN" text:
//   Q,1          screen capture: "$SCDMP,<size>\r\n" and the JPEG, then the connection is closed;
//   Q,2          centre the remote view (own ship, the main view's centre, or a given position);
//   Z,1          size and set up the remote view (clamped to the screen);
//   Z,2          the remote view's display parameters;
//   Z,3          centre on a point of the remote picture, optionally with a new scale;
//   Z,8,<id>     mark a replicated route (type 27) as deleted (type 28); only while replication is on.
// Q,2 and Z,1..Z,3 leave the picture to the 100 ms tick (ServeRemoteImage, step 11), which sends
// "\Screens\server.jpg" to every client and closes them.
//
// Only the station addresses and the allow-list are served (others closed and counted); at most
// 4 KiB of a read are looked at.
//
// Thread safety: main thread only.
//
// Example:
//   RemoteCommandServer server(hooks);
//   server.Start(accept, 2006);
//   server.ServerSocket3ClientRead(text, client);   // what the socket's read handler does
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/chartview/MapRecords.h"
#include "chartprogram/common/ClassOverrideTable.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtNetwork/QHostAddress>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTcpServer;
class QTcpSocket;

namespace orveld {

inline constexpr std::size_t kRemoteReadBytes = 4096;

// The remote chart view as the server sets it up (g_serv in the program; a fake in tests).
class RemoteViewControl {
public:
    virtual ~RemoteViewControl() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetCenter(GeoPoint centre) = 0;
    virtual void CenterOnScreenPoint(int x, int y) = 0;
    virtual void SetScale(double scale) = 0;
    virtual void SetRotation(double degrees) = 0;
    virtual void UseS52Presentation(bool s52) = 0;
    virtual void SetColourScheme(int scheme) = 0;
    virtual void SetDisplayCategory(int category) = 0;
    virtual void ApplyInitialValues(const TMapViewSettings& settings) = 0;
    virtual void SetClassOverrides(const ClassOverrideTable& table) = 0;
};

// ---- the request fields (pure; the fuzz target and the tests call them) ---------------------------------

// Q,2: mode, then latitude ddmm.mmm + N/S and longitude dddmm.mmm + E/W (degrees).
struct RemoteCentreRequest {
    int mode = 0;
    double latitude = 0;
    double longitude = 0;
};
// Z,1
struct RemoteSizeRequest {
    int s52 = 0;
    int colourScheme = 0;
    int width = 0;
    int height = 0;
    int scale = 0;
    int rotation = 0;
};
// Z,3
struct RemotePointRequest {
    int x = 0;
    int y = 0;
    int scaleFlag = 0;
    int scale = 0;
};
// Z,2: the display parameter block and the cable-and-pipe flag.
struct RemoteDisplayRequest {
    TMapViewSettings settings;
    int cablesAndPipes = 0;
};

// The request type letter and digit ("$PZQN" + letter at 5, digit at 7); empty without the prefix.
[[nodiscard]] std::optional<std::pair<char, char>> RemoteRequestType(std::string_view text);
// The field readers work on the text with its commas turned into blanks; missing fields count as 0.
[[nodiscard]] RemoteCentreRequest ParseRemoteCentre(std::string_view blanked);
[[nodiscard]] RemoteSizeRequest ParseRemoteSize(std::string_view blanked);
[[nodiscard]] RemotePointRequest ParseRemotePoint(std::string_view blanked);
[[nodiscard]] RemoteDisplayRequest ParseRemoteDisplay(std::string_view blanked);
// Every "$PZQNZ,8" of the text, in order: the route ids. Each occurrence is overwritten (so that it is
// not found again) as the program does.
[[nodiscard]] std::vector<std::uint32_t> TakeRouteDeletions(std::string& text);
// The Z,2 block's fixed values over the defaults (date window 0, option 5 = 1, options 15, 34, 39, 40,
// 41, 44, 54, 55 = 0).
void PrepareRemoteDisplayDefaults(TMapViewSettings& settings);
// The class overrides of Z,2: cables and pipes shown (0) or hidden (-1), M_QUAL hidden.
[[nodiscard]] ClassOverrideTable RemoteClassOverrides(int cablesAndPipes);
// JPEG bytes of a picture (default quality); empty when it cannot be encoded.
[[nodiscard]] std::string EncodeJpeg(const QImage& image);

struct RemoteCommandHooks : HookSet<RemoteCommandHooks> {
    std::function<QImage()> CaptureScreen;           // null image: cannot capture
    std::function<QSize()> ScreenSize;
    std::function<RemoteViewControl*()> RemoteView;  // g_serv
    std::function<GeoPoint()> OwnShipPos;
    std::function<GeoPoint()> MainViewCentre;
    std::function<int()> ColourScheme;               // the main colour scheme in use
    std::function<void(bool)> ShowIpRqPanel;
    std::function<void(int, int)> SizeServerBitmap;  // ServPanel and ServerBitmap
    std::function<QImage()> PaintRemoteView;         // the remote view's new picture (step 11)
    std::function<void(const QImage&)> ShowServerPicture;   // into ServBox
    std::function<std::string()> ScreensFolder;
    // Route replication and the route buffers.
    std::function<bool()> RouteReplicationActive;
    std::function<int()> ReplicationCountdown;
    std::function<std::uint32_t()> CurrentRouteId;
    std::function<bool(std::uint32_t, UserObjectRecord&)> ReadRouteRecord;
    std::function<bool(const UserObjectRecord&)> RewriteRouteRecord;
    std::function<bool()> ServiceMode;
    std::function<void(const std::string&, const std::string&)> ShowWarning;
    std::function<void(const std::string&)> Log;
};

struct RemoteCommandCounters {
    std::uint64_t refusedPeers = 0;
    std::uint64_t droppedBytes = 0;   // beyond 4 KiB in one read
    std::uint64_t socketErrors = 0;
    std::uint64_t clampedSizes = 0;
    std::uint64_t routesMarked = 0;
};

class RemoteCommandServer {
public:
    explicit RemoteCommandServer(RemoteCommandHooks hooks);
    ~RemoteCommandServer();
    RemoteCommandServer(const RemoteCommandServer&) = delete;
    RemoteCommandServer& operator=(const RemoteCommandServer&) = delete;

    [[nodiscard]] RemoteCommandHooks& hooks() { return m_hooks; }
    [[nodiscard]] const RemoteCommandCounters& counters() const { return m_counters; }

    // Listens on (address, port); acceptPeer decides who is served.
    bool Start(std::function<bool(const QHostAddress&)> acceptPeer, const QHostAddress& address, std::uint16_t port);
    void Stop();
    [[nodiscard]] std::uint16_t port() const;
    [[nodiscard]] int clientCount() const { return static_cast<int>(m_clients.size()); }

    // One read of a client (client may be null in tests: replies are then kept in lastReply()).
    void ServerSocket3ClientRead(std::string text, QTcpSocket* client);
    void ServerSocket3ClientError(const std::string& message);
    // Tick step 11: the remote view drew its picture.
    void ServeRemoteImage();

    [[nodiscard]] const std::string& lastReply() const { return m_lastReply; }

private:
    void accept();
    void commonStart(RemoteViewControl& view, bool colourStep);
    void reply(QTcpSocket* client, const std::string& bytes, bool close);
    void log(const std::string& text);

    RemoteCommandHooks m_hooks;
    RemoteCommandCounters m_counters;
    std::function<bool(const QHostAddress&)> m_acceptPeer;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QTcpServer> m_server;
    std::vector<QTcpSocket*> m_clients;
    std::string m_lastReply;
};

}  // namespace orveld
