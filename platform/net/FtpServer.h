// FtpServer: the small FTP server through which another station uploads its package of user data.
// It speaks the subset of FtpProtocol.h: USER, PASS, TYPE I, PASV, STOR, NOOP and QUIT; every other
// command is refused ("502"). The user name is checked before the password is asked for. Data
// connections are passive only and taken only from the address of the control connection's peer.
// Uploads go to a temporary file beside the target and are renamed when complete; an upload above
// the size limit is dropped. At most maxClients control connections at a time; a peer the owner's
// acceptPeer refuses is closed at once and counted.
//
// The owner decides where a file goes (buildFilePath, "" refuses the name) and hears of connects,
// disconnects and finished uploads. The name handed to buildFilePath has passed IsSafeUploadName.
//
// Thread safety: main thread (Qt event loop) only. The credentials are never logged or echoed.
//
// Example:
//   orveld::net::FtpServer server({QHostAddress::Any, 21, user, password});
//   server.buildFilePath = [](int, const std::string& name) { return "/data/Received" + name; };
//   server.Start();
#pragma once

#include <QtNetwork/QHostAddress>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QTcpServer;

namespace orveld::net {

struct FtpServerOptions {
    QHostAddress address = QHostAddress::Any;
    std::uint16_t port = 21;
    std::string user;
    std::string password;
    std::string banner = "220 ICS Orveld FTP Server ready.";
    int maxClients = 2;
    std::uint64_t maxUploadBytes = 64ull * 1024 * 1024;
};

struct FtpServerCounters {
    std::uint64_t refusedPeers = 0;      // closed because acceptPeer refused the address
    std::uint64_t refusedClients = 0;    // closed because maxClients were connected
    std::uint64_t refusedLogins = 0;     // wrong user name or password
    std::uint64_t refusedNames = 0;      // upload names refused
    std::uint64_t refusedData = 0;       // data connections from another address
    std::uint64_t oversizeUploads = 0;
    std::uint64_t socketErrors = 0;
};

class FtpServer {
public:
    explicit FtpServer(FtpServerOptions options);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Listens; false when the port cannot be bound (lastError() says why).
    bool Start();
    // Closes the listener and every client.
    void Stop();
    [[nodiscard]] bool listening() const;
    [[nodiscard]] std::uint16_t port() const;   // the bound port (the one chosen when options.port is 0)
    [[nodiscard]] int clientCount() const;
    [[nodiscard]] const FtpServerCounters& counters() const { return m_counters; }
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }
    // The kind of the last failure to listen (QAbstractSocket::SocketError; -1 none).
    [[nodiscard]] int lastListenError() const { return m_lastListenError; }
    void setCredentials(std::string user, std::string password);

    // Owner's decisions and events.
    std::function<bool(const QHostAddress& peer)> acceptPeer;           // unset: every peer
    std::function<void(int client, const QHostAddress& peer)> onClientConnect;
    std::function<void(int client, const QHostAddress& peer)> onClientDisconnect;
    std::function<std::string(int client, const std::string& name)> buildFilePath;   // "" refuses
    std::function<void(int client, const std::string& path, bool complete)> onStorSessionClosed;
    std::function<void(const std::string& message)> onLog;

    struct Session;

private:
    void accept();
    void readControl(Session& s);
    void command(Session& s, const std::string& line);
    void openPassive(Session& s);
    void acceptData(Session& s);
    void startStor(Session& s);
    void readData(Session& s);
    void finishStor(Session& s);
    void abortStor(Session& s, const char* reply);
    void reply(Session& s, const std::string& text);
    void drop(int id);
    void log(const std::string& text);

    FtpServerOptions m_options;
    std::unique_ptr<QTcpServer> m_server;
    std::map<int, std::unique_ptr<Session>> m_sessions;
    int m_nextId = 1;
    FtpServerCounters m_counters;
    std::string m_lastError;
    int m_lastListenError = -1;
};

}  // namespace orveld::net
