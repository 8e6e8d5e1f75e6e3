/*
 * Uploads files over FTP on Qt sockets, driven by signals, so it needs a running event loop.
 * begin() admits one request at a time and records it in m_request; readControl() cuts the
 * server's bytes into replies, onReply() moves the request on, and done() ends it and calls
 * onRequestDone. The usual order is Open, User, Pass, Put and Quit, each started after the one
 * before has reported. A request that returns false was not started and reports nothing; one that
 * returns true may already have reported before it returns.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/FtpProtocol.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace orveld::net {

namespace {

constexpr std::size_t kMaxReplyLine = 4096;

// Handlers are detached first so that abort() cannot call back into the client. Deletion is
// deferred because this can run inside a signal of the same socket. The pointer is null
// afterwards, which other methods test for.
void cut(std::unique_ptr<QTcpSocket>& socket) {
    if (!socket) return;
    QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
    socket->abort();
    socket.release()->deleteLater();
}

}  // namespace

FtpClient::FtpClient() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        if (m_request == Request::None) return;
        // Abort() clears m_request, and done() ignores calls without a request, so one is put back
        // for the report. Both sockets are gone by then, so the caller must Open again.
        Abort();
        m_request = Request::Put;   // done() reports and resets
        done(true, "Time-out");
    });
}

FtpClient::~FtpClient() {
    // Cleared first so that nothing can be reported while the client is being destroyed.
    m_request = Request::None;
    cut(m_data);
    cut(m_control);
}

bool FtpClient::connected() const { return m_control && m_control->state() == QAbstractSocket::ConnectedState; }

// Claims the client for one request and starts its time limit. Callers test the connection first,
// so a call refused for that reason does not leave m_request set.
bool FtpClient::begin(Request r) {
    if (m_request != Request::None) return false;
    m_request = r;
    m_error.clear();
    m_timer->start(m_timeoutMs);
    return true;
}

void FtpClient::send(const std::string& line) {
    if (!m_control) return;
    m_control->write(line.data(), static_cast<qint64>(line.size()));
    m_control->write("\r\n", 2);
}

bool FtpClient::Open(const std::string& host, std::uint16_t port) {
    if (connected() || !begin(Request::Open)) return false;
    // An earlier socket that has lost its connection may still be held here, since connected()
    // looks at the state and not just the pointer.
    cut(m_control);
    // Left-over bytes or an open multi-line reply from the old connection would otherwise be taken
    // for part of the new server's greeting.
    m_input.clear();
    m_pendingCode = 0;
    m_control = std::make_unique<QTcpSocket>();
    QTcpSocket* c = m_control.get();
    QObject::connect(c, &QTcpSocket::readyRead, c, [this] { readControl(); });
    QObject::connect(c, &QTcpSocket::errorOccurred, c, [this](QAbstractSocket::SocketError e) {
        // After QUIT a server may simply close the connection, so that counts as success.
        if (m_request == Request::Quit && e == QAbstractSocket::RemoteHostClosedError) {
            done(false, {});
            return;
        }
        const std::string why = m_control ? m_control->errorString().toStdString() : std::string("socket error");
        if (m_request != Request::None) done(true, why);
        else m_error = why;
    });
    QObject::connect(c, &QTcpSocket::disconnected, c, [this] {
        // If errorOccurred has already ended the request, m_request is None and neither branch
        // reports again.
        if (m_request == Request::Quit) done(false, {});
        else if (m_request != Request::None) done(true, "Connection closed by the server");
    });
    if (m_local != QHostAddress::Any && !c->bind(m_local)) {
        done(true, "Cannot bind the local address");
        // True although the bind failed: the request had started, and done() has reported its
        // failure.
        return true;
    }
    c->connectToHost(QString::fromStdString(host), port);
    return true;
}

bool FtpClient::User(const std::string& name) {
    if (!connected() || !begin(Request::User)) return false;
    send("USER " + name);
    return true;
}

bool FtpClient::Pass(const std::string& password) {
    if (!connected() || !begin(Request::Pass)) return false;
    send("PASS " + password);
    return true;
}

bool FtpClient::Put(const std::string& localFile, const std::string& remoteName) {
    if (!connected() || !begin(Request::Put)) return false;
    m_localFile = localFile;
    m_remoteName = remoteName;
    m_putStep = PutStep::Type;
    m_dataClosed = false;
    m_finalReply = false;
    if (!QFile::exists(QString::fromStdString(localFile))) {
        done(true, "Local file not found");
        return true;
    }
    send("TYPE I");
    return true;
}

bool FtpClient::Quit() {
    if (!connected() || !begin(Request::Quit)) return false;
    send("QUIT");
    return true;
}

// Drops everything without calling onRequestDone; a caller waiting for the report will not get
// one.
void FtpClient::Abort() {
    m_timer->stop();
    m_request = Request::None;
    cut(m_data);
    cut(m_control);
}

// Ends the running request exactly once; later calls find None and return. An error closes the
// data connection but not the control connection, so another Put can follow a failed one if the
// server is still connected.
void FtpClient::done(bool error, const std::string& message) {
    if (m_request == Request::None) return;
    m_timer->stop();
    const Request was = m_request;
    // Cleared before the callback, so that onRequestDone can start the next request; begin() would
    // refuse it otherwise.
    m_request = Request::None;
    if (error) {
        m_error = message;
        cut(m_data);
    }
    if (was == Request::Quit) cut(m_control);
    if (onRequestDone) onRequestDone(m_lastCode, error, message);
}

void FtpClient::readControl() {
    if (!m_control) return;
    const QByteArray bytes = m_control->readAll();
    m_input.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (;;) {
        // A reply line ends with LF (CR LF or a bare LF).
        const std::size_t end = m_input.find('\n');
        if (end == std::string::npos) break;
        std::string line = m_input.substr(0, end);
        m_input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto r = ParseFtpReplyLine(line);
        // For example, "230-Welcome" sets m_pendingCode to 230, lines such as "Hello" are then
        // skipped, and "230 Done" ends the reply and reaches onReply().
        if (m_pendingCode != 0) {
            // Inside a multi-line reply only "ddd " with the same code ends it.
            if (r && r->code == m_pendingCode && r->last) {
                m_pendingCode = 0;
                onReply(r->code, r->text);
            }
        } else if (r) {
            if (!r->last) m_pendingCode = r->code;
            else onReply(r->code, r->text);
        }
        // onReply() can lead to a Quit ending or to a callback that aborts, and both remove the
        // control socket.
        if (!m_control) return;
    }
    // What is left here has no line end yet. The limit keeps a server that never sends one from
    // filling memory.
    if (m_input.size() > kMaxReplyLine) {
        Abort();
        m_request = Request::Put;
        done(true, "Reply line too long");
    }
}

void FtpClient::onReply(int code, const std::string& text) {
    m_lastCode = code;
    if (m_request == Request::None) return;   // an unasked reply (421 before closing, say)
    // The limit starts afresh with each reply, so it bounds the wait for the next reply and not
    // the whole request.
    m_timer->start(m_timeoutMs);
    if (code >= 400) {
        done(true, std::to_string(code) + " " + text);
        return;
    }
    switch (m_request) {
    case Request::Open:
        if (code == 220) done(false, {});
        break;
    case Request::User:
    case Request::Pass:
        // Success here includes 331, which asks for a password, as well as 230. The callback gets
        // the code and has to tell them apart.
        if (code >= 200) done(false, {});
        break;
    case Request::Quit:
        if (code >= 200) done(false, {});
        break;
    case Request::Put:
        switch (m_putStep) {
        case PutStep::Type:
            if (code == 200) {
                m_putStep = PutStep::Pasv;
                send("PASV");
            }
            break;
        case PutStep::Pasv:
            if (code == 227) {
                const auto a = ParsePassiveReply(text);
                if (!a) {
                    done(true, "Bad passive reply");
                    return;
                }
                startData(a->port);
            }
            break;
        case PutStep::Stor:
            if (code == 150 || code == 125) {
                m_putStep = PutStep::Sending;
                sendFile();
            }
            break;
        case PutStep::Sending:
        case PutStep::Closing:
            if (code == 226 || code == 250) {
                m_finalReply = true;
                // The final reply and the closing of the data connection can come in either order;
                // whichever is second ends the Put. The other half is in the disconnected handler
                // of startData().
                if (m_dataClosed || !m_data) done(false, {});
            }
            break;
        }
        break;
    case Request::None: break;
    }
}

void FtpClient::startData(std::uint16_t port) {
    cut(m_data);
    m_data = std::make_unique<QTcpSocket>();
    QTcpSocket* d = m_data.get();
    QObject::connect(d, &QTcpSocket::connected, d, [this] {
        // STOR goes out only once the data connection stands, and the step is changed first so
        // that onReply() then waits for 150 or 125.
        m_putStep = PutStep::Stor;
        send("STOR " + m_remoteName);
    });
    QObject::connect(d, &QTcpSocket::errorOccurred, d, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        // Once the file has been handed over, data errors are left to the server's final reply,
        // where a code of 400 or more fails the Put.
        if (m_request == Request::Put && m_putStep != PutStep::Closing)
            done(true, m_data ? m_data->errorString().toStdString() : std::string("data connection error"));
    });
    QObject::connect(d, &QTcpSocket::disconnected, d, [this] {
        m_dataClosed = true;
        if (m_finalReply) done(false, {});
    });
    // From the control connection's own address (the server takes data only from its peer), directly to
    // the control peer: the reply's address is not followed elsewhere.
    if (m_control->localAddress() != QHostAddress::Any && !m_control->localAddress().isNull())
        (void)d->bind(m_control->localAddress());
    d->connectToHost(m_control->peerAddress(), port);
}

void FtpClient::sendFile() {
    QFile f(QString::fromStdString(m_localFile));
    if (!f.open(QIODevice::ReadOnly)) {
        done(true, "Local file cannot be read");
        return;
    }
    while (!f.atEnd()) {
        // write() only queues the bytes; the socket sends them later from the event loop, so the
        // queued file takes up memory until then.
        const QByteArray chunk = f.read(64 * 1024);
        if (chunk.isEmpty()) break;
        m_data->write(chunk);
    }
    // Set before disconnectFromHost(), whose signals may arrive during the call. That call lets
    // the queued bytes go out before it closes.
    m_putStep = PutStep::Closing;
    m_data->disconnectFromHost();
    // With nothing left to send, as for an empty file, the socket may be closed already; the final
    // reply can then end the Put by itself.
    if (m_data && m_data->state() == QAbstractSocket::UnconnectedState) m_dataClosed = true;
}

}  // namespace orveld::net
