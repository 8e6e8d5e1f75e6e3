/*
 * Opens and closes one TCP or UDP socket and passes the bytes it receives to the NMEA monitor.
 * btnTestIpClick works as a switch: it closes an open socket, otherwise it creates one and
 * connects its signals to the callbacks. TCP state changes arrive through Qt's stateChanged
 * signal, while the UDP path reports its states by direct calls. dataAvailable then reads
 * according to the protocol stored when the socket was opened.
 */
#include "setup/TestSocket.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

namespace orveld::setup {

// Errors without a case of their own, such as TLS failures, give 10004.
int WinSockCodeOfSocketError(int qtSocketError) {
    switch (static_cast<QAbstractSocket::SocketError>(qtSocketError)) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10053;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::SocketResourceError: return 10055;
    default: return 10004;
    }
}

TestSocket::TestSocket(NmeaMonitor& monitor, QObject* parent) : QObject(parent), m_monitor(monitor) {}

TestSocket::~TestSocket() {
    // The socket member is destroyed after this body and may still emit signals while closing;
    // disconnecting first keeps them from reaching a half-destroyed object.
    if (m_socket) m_socket->disconnect(this);
}

// Also true during host lookup, connecting and closing. A refused connection leaves m_socket set
// but unconnected, so the next click opens a new socket.
bool TestSocket::isOpen() const { return m_socket && m_socket->state() != QAbstractSocket::UnconnectedState; }

bool TestSocket::connected() const {
    // A listening UDP socket never reaches ConnectedState here; being bound is its equivalent.
    return m_socket && (m_socket->state() == QAbstractSocket::ConnectedState || m_socket->state() == QAbstractSocket::BoundState);
}

void TestSocket::changeState(SocketState s) {
    if (onStateText) onStateText(SocketStateName(s));
    // The other states change the text but leave the lamp as it was.
    if (s == SocketState::Opened && onLamp) onLamp(0);
    if (s == SocketState::Closed && onLamp) onLamp(2);
}

void TestSocket::Close() {
    if (!m_socket) return;
    m_socket->abort();
    m_socket.reset();
    m_protocol = Protocol::None;
    // A UDP socket has no stateChanged handler, so its Closed report comes from here.
    changeState(SocketState::Closed);
    if (onTestPanel) onTestPanel(false);
}

void TestSocket::btnTestIpClick(Protocol protocol, const std::string& address, int port, const std::string& localAddress) {
    if (port <= 0 || port > 65535) return;
    m_monitor.ClearNetworkBuffer();
    if (isOpen()) {
        Close();
        return;
    }
    if (protocol == Protocol::None) return;
    m_protocol = protocol;
    if (protocol == Protocol::Tcp) {
        auto* tcp = new QTcpSocket();
        // The socket has no QObject parent, so the unique_ptr is its owner; reset also deletes an
        // unconnected socket left from an earlier attempt.
        m_socket.reset(tcp);
        // This must stay above the 65536 bytes that dataAvailable waits for, or an overlong line
        // would fill the buffer and never be read.
        tcp->setReadBufferSize(65536 * 2);
        // Connected before connectToHost, so that the first state changes are reported too.
        connect(tcp, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            switch (s) {
            case QAbstractSocket::HostLookupState: changeState(SocketState::Opened); break;
            case QAbstractSocket::ConnectingState: changeState(SocketState::Connecting); break;
            case QAbstractSocket::ConnectedState: changeState(SocketState::Connected); break;
            case QAbstractSocket::UnconnectedState: changeState(SocketState::Closed); break;
            default: break;
            }
        });
        connect(tcp, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (onLamp) onLamp(3);
            if (onErrorText) onErrorText(SessionErrorText(WinSockCodeOfSocketError(e)));
        });
        connect(tcp, &QIODevice::readyRead, this, &TestSocket::dataAvailable);
        const QHostAddress local(QString::fromStdString(localAddress));
        // Binds only for a specific local address; port 0 lets the system choose the local port.
        if (!local.isNull() && local != QHostAddress::AnyIPv4) tcp->bind(local, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        tcp->connectToHost(QString::fromStdString(address), static_cast<quint16>(port));
    } else {
        auto* udp = new QUdpSocket();
        m_socket.reset(udp);
        changeState(SocketState::Opened);
        connect(udp, &QIODevice::readyRead, this, &TestSocket::dataAvailable);
        QHostAddress local(QString::fromStdString(localAddress));
        if (local.isNull()) local = QHostAddress::AnyIPv4;
        // For UDP, port is the local port to listen on and the address argument is not used.
        // ShareAddress allows other sockets to bind the same port.
        if (udp->bind(local, static_cast<quint16>(port), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            changeState(SocketState::Listening);
        } else {
            if (onLamp) onLamp(3);
            if (onErrorText) onErrorText(SessionErrorText(WinSockCodeOfSocketError(udp->error())));
        }
    }
    if (onTestPanel) onTestPanel(true);
}

void TestSocket::dataAvailable() {
    if (!m_socket) return;
    auto handle = [this](const QByteArray& bytes) {
        if (m_monitor.NetworkDataAvailable(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            // The lamp alternates between 1 and 0 with each piece the monitor accepts, so it
            // blinks while data flows.
            m_lampOn = !m_lampOn;
            if (onLamp) onLamp(m_lampOn ? 1 : 0);
        }
    };
    // Pending datagrams are drained in one go, because Qt may not signal readyRead again while one
    // is unread. Bytes of a datagram beyond 1024 are dropped.
    if (m_protocol == Protocol::Udp) {
        auto* udp = static_cast<QUdpSocket*>(m_socket.get());
        while (udp->hasPendingDatagrams()) handle(udp->receiveDatagram(1024).data());
        return;
    }
    // Line mode: whole lines (CR LF), at most 1024 bytes a piece; a line longer than 65536 characters is
    // taken as it stands.
    while (m_socket->canReadLine() || m_socket->bytesAvailable() > 65536) handle(m_socket->readLine(1025));
}

}  // namespace orveld::setup
