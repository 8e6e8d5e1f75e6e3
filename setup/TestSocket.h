// TestSocket: the one network test socket of the "Nmea Data" page (the "Test" button of a network input
// row), over Qt Network: a TCP connection to the row's address and port, or a UDP listener on the port;
// what arrives is handed to the NMEA monitor's network buffer. Lines end in CR LF (at most 65536
// characters a line); each received piece is at most 1024 bytes. State changes and errors are reported
// with the socket library's state names and WinSock error codes (mapped from Qt's errors).
//
// Thread safety: main thread (the socket's events come through the main loop).
//
// Example:
//   TestSocket socket(monitor);
//   socket.onStateText = [&](const std::string& s) { tx15->setText(...); };
//   socket.btnTestIpClick(TestSocket::Protocol::Tcp, "127.0.0.1", 10110, "0.0.0.0");
#pragma once

#include "setup/NmeaMonitor.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <string>

class QAbstractSocket;

namespace orveld::setup {

// The WinSock number of a Qt socket error (QAbstractSocket::SocketError); 10004x numbers Qt has no
// equivalent for are given as 10060 (timed out) or the nearest listed code.
[[nodiscard]] int WinSockCodeOfSocketError(int qtSocketError);

class TestSocket : public QObject {
    Q_OBJECT
public:
    enum class Protocol { None, Tcp, Udp };

    explicit TestSocket(NmeaMonitor& monitor, QObject* parent = nullptr);
    ~TestSocket() override;

    // "Test": closes an open socket, or opens one (TCP connects, UDP listens) when closed. A port of 0 does
    // nothing. The network buffer is emptied.
    void btnTestIpClick(Protocol protocol, const std::string& address, int port, const std::string& localAddress);
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] bool connected() const;
    void Close();

    // What the page shows.
    std::function<void(const std::string&)> onStateText;    // display line 15
    std::function<void(const std::string&)> onErrorText;    // display line 14
    std::function<void(int)> onLamp;                        // pnIp: 0 button face, 1 lime, 2 grey, 3 red
    std::function<void(bool)> onTestPanel;                  // pnTest: true cream (open), false button face

private:
    void changeState(SocketState s);
    void dataAvailable();
    NmeaMonitor& m_monitor;
    std::unique_ptr<QAbstractSocket> m_socket;
    Protocol m_protocol = Protocol::None;
    bool m_lampOn = false;
};

}  // namespace orveld::setup
