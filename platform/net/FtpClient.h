// FtpClient: the small FTP client that sends this station's package to the other station. Each call
// starts one request without waiting; when the request ends, onRequestDone reports the server's last
// reply code (220 after Open, 331/230 after User and Pass, 226 after Put, 221 after Quit), or an
// error (a reply of 400 and above, a socket error, or no reply within the time-out, 15 s by default).
// Put stores a file in binary passive mode; the data connection goes to the control connection's
// peer whatever address the passive reply names (the reply's port is used).
//
// Thread safety: main thread (Qt event loop) only. The password is never logged.
//
// Example:
//   orveld::net::FtpClient ftp;
//   ftp.onRequestDone = [&](int code, bool error, const std::string& why) { ... };
//   ftp.Open("192.168.1.20", 21);        // then User, Pass, Put, Quit as the codes come
#pragma once

#include <QtNetwork/QHostAddress>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTcpSocket;
class QTimer;

namespace orveld::net {

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setLocalAddress(const QHostAddress& address) { m_local = address; }

    // False when a request is running (nothing is started).
    bool Open(const std::string& host, std::uint16_t port);
    bool User(const std::string& name);
    bool Pass(const std::string& password);
    bool Put(const std::string& localFile, const std::string& remoteName);
    bool Quit();
    // Drops the connections at once (no request done is reported).
    void Abort();

    [[nodiscard]] bool connected() const;
    [[nodiscard]] bool requestRunning() const { return m_request != Request::None; }
    [[nodiscard]] int lastReplyCode() const { return m_lastCode; }
    [[nodiscard]] const std::string& lastError() const { return m_error; }

    // (last reply code, error, error text)
    std::function<void(int code, bool error, const std::string& message)> onRequestDone;

private:
    enum class Request { None, Open, User, Pass, Put, Quit };
    enum class PutStep { Type, Pasv, Stor, Sending, Closing };
    bool begin(Request r);
    void send(const std::string& line);
    void readControl();
    void onReply(int code, const std::string& text);
    void done(bool error, const std::string& message);
    void startData(std::uint16_t port);
    void sendFile();

    std::unique_ptr<QTcpSocket> m_control;
    std::unique_ptr<QTcpSocket> m_data;
    std::unique_ptr<QTimer> m_timer;
    QHostAddress m_local = QHostAddress::Any;
    int m_timeoutMs = 15000;
    Request m_request = Request::None;
    PutStep m_putStep = PutStep::Type;
    std::string m_input;
    int m_lastCode = 0;
    int m_pendingCode = 0;   // a reply code whose continuation lines are still coming
    std::string m_error;
    std::string m_localFile;
    std::string m_remoteName;
    bool m_dataClosed = false;
    bool m_finalReply = false;
};

}  // namespace orveld::net
