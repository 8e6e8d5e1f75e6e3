/*
 * Runs one Session per control connection, driven by Qt socket signals. Bytes from the control
 * socket are cut into lines by readControl and acted on by command; PASV opens a one-shot listener
 * and STOR names the target. The upload starts in startStor once both the STOR and the data
 * connection are there, in whichever order they come. From then on readData moves bytes into the
 * temporary file until finishStor renames it or abortStor removes it. Handlers hold a session's id
 * and look it up in m_sessions, and drop marks a session as closing before it is erased later from
 * the event loop.
 */
#include "platform/net/FtpServer.h"

#include "platform/net/FtpProtocol.h"

#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <filesystem>
#include <system_error>

namespace orveld::net {

namespace {

// Deletes a socket outside its own signal handlers' reach (signals cut first).
void dispose(QTcpSocket*& socket) {
    // abort() can emit disconnected at once, which would lead back into drop or finishStor, so the
    // signals are cut before it. deleteLater lets this run inside one of the socket's own
    // handlers, and the null pointer makes a second call harmless.
    if (socket == nullptr) return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

void dispose(QTcpServer*& server) {
    if (server == nullptr) return;
    QObject::disconnect(server, nullptr, nullptr, nullptr);
    server->close();
    server->deleteLater();
    server = nullptr;
}

}  // namespace

// The state of one client, owned by m_sessions. The sockets are raw pointers because they must go
// through dispose, not a plain delete. file is set only while the temporary file is being written,
// and storPending and storing are not both true: startStor turns the first into the second.
struct FtpServer::Session {
    int id = 0;
    QHostAddress peer;
    QTcpSocket* control = nullptr;
    std::string input;
    bool userOk = false;
    bool loggedIn = false;
    bool closing = false;
    QTcpServer* passive = nullptr;
    QTcpSocket* data = nullptr;
    bool storPending = false;   // STOR arrived before the data connection
    bool storing = false;
    std::string target;         // the final path
    std::string temp;           // where the bytes go until complete
    std::unique_ptr<QFile> file;
    std::uint64_t received = 0;

    ~Session() {
        dispose(data);
        dispose(passive);
        dispose(control);
        // An open file here means the upload did not finish. finishStor resets file before it
        // renames, so a completed upload is not touched.
        if (file) {
            file->close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
        }
    }
};

FtpServer::FtpServer(FtpServerOptions options) : m_options(std::move(options)) {}

FtpServer::~FtpServer() { Stop(); }

// command compares against these values at each USER and PASS, so a change counts for later logins
// while a session already logged in stays so.
void FtpServer::setCredentials(std::string user, std::string password) {
    m_options.user = std::move(user);
    m_options.password = std::move(password);
}

bool FtpServer::Start() {
    // Already listening: the call succeeds and the running listener and its sessions are left
    // alone.
    if (m_server && m_server->isListening()) return true;
    m_server = std::make_unique<QTcpServer>();
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
    if (!m_server->listen(m_options.address, m_options.port)) {
        // The error must be read before the reset below, which destroys the server object that
        // holds it.
        m_lastError = m_server->errorString().toStdString();
        m_lastListenError = static_cast<int>(m_server->serverError());
        log("FTP server cannot listen on port " + std::to_string(m_options.port) + ": " + m_lastError);
        ++m_counters.socketErrors;
        m_server.reset();
        return false;
    }
    return true;
}

void FtpServer::Stop() {
    // Sessions go before the listener, which is the context object of their handlers. Their
    // signals are cut on the way, so the owner gets no onClientDisconnect or onStorSessionClosed
    // for them.
    m_sessions.clear();
    if (m_server) m_server->close();
    m_server.reset();
}

bool FtpServer::listening() const { return m_server && m_server->isListening(); }

std::uint16_t FtpServer::port() const { return m_server ? m_server->serverPort() : 0; }

int FtpServer::clientCount() const {
    int n = 0;
    // A closing session stays in the map until the event loop erases it, but its place is already
    // free for a new client.
    for (const auto& [id, s] : m_sessions)
        if (!s->closing) ++n;
    return n;
}

void FtpServer::log(const std::string& text) {
    if (onLog) onLog(text);
}

void FtpServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The listener is the parent of its pending sockets; taking the socket out leaves its
        // deletion to the session or to dispose.
        socket->setParent(nullptr);
        const QHostAddress peer = socket->peerAddress();
        if (acceptPeer && !acceptPeer(peer)) {
            ++m_counters.refusedPeers;
            log("FTP connection from " + peer.toString().toStdString() + " refused (not a station)");
            dispose(socket);
            continue;
        }
        if (clientCount() >= m_options.maxClients) {
            ++m_counters.refusedClients;
            // Owned by the listener, so that it goes with the server if the peer never closes.
            socket->setParent(m_server.get());
            socket->write("421 Too many connections.\r\n");
            socket->flush();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        auto session = std::make_unique<Session>();
        Session& s = *session;
        // Ids count upwards and are not reused after a drop, so a late signal of an erased session
        // finds no entry instead of reaching a newer client. This is why the handlers below
        // capture the id and not the Session.
        s.id = m_nextId++;
        s.peer = peer;
        s.control = socket;
        m_sessions[s.id] = std::move(session);
        const int id = s.id;
        QObject::connect(socket, &QTcpSocket::readyRead, m_server.get(), [this, id] {
            if (auto it = m_sessions.find(id); it != m_sessions.end()) readControl(*it->second);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, m_server.get(), [this, id] { drop(id); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, m_server.get(), [this, id](QAbstractSocket::SocketError e) {
            // The remote end closing is a normal end: disconnected follows and calls drop, without
            // counting an error.
            if (e == QAbstractSocket::RemoteHostClosedError) return;
            ++m_counters.socketErrors;
            drop(id);
        });
        if (onClientConnect) onClientConnect(id, peer);
        reply(s, m_options.banner);
    }
}

void FtpServer::drop(int id) {
    auto it = m_sessions.find(id);
    if (it == m_sessions.end() || it->second->closing) return;
    Session& s = *it->second;
    // Set before the owner is called, so that a further signal from the same socket, such as
    // disconnected after an error, returns above and the owner hears of the disconnect once.
    s.closing = true;
    if (s.storing || s.storPending) {
        // The control connection went while the data was still coming: the upload is not complete.
        if (onStorSessionClosed && s.storing) onStorSessionClosed(id, s.target, false);
    }
    const QHostAddress peer = s.peer;
    if (onClientDisconnect) onClientDisconnect(id, peer);
    // Freed from the event loop: this may run inside one of the session's socket handlers.
    QMetaObject::invokeMethod(m_server.get(), [this, id] { m_sessions.erase(id); }, Qt::QueuedConnection);
}

void FtpServer::reply(Session& s, const std::string& text) {
    if (s.control == nullptr || s.closing) return;
    s.control->write(text.data(), static_cast<qint64>(text.size()));
    s.control->write("\r\n", 2);
}

void FtpServer::readControl(Session& s) {
    if (s.closing || s.control == nullptr) return;
    const QByteArray bytes = s.control->readAll();
    s.input.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (;;) {
        // One read may bring several commands or only part of one. Complete lines are taken off
        // the front, and the rest waits in input for the next readyRead.
        const std::size_t end = s.input.find('\n');
        if (end == std::string::npos) break;
        std::string line = s.input.substr(0, end);
        s.input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        command(s, line);
        // The command may have closed the session, as QUIT can when the socket disconnects at
        // once. The Session still exists here because drop erases it later.
        if (s.closing) return;
    }
    // What is left has no line end yet. Giving up above 512 bytes keeps a peer that sends no line
    // end from growing the buffer on and on. The reply has to come before drop, as reply() is
    // silent once closing is set.
    if (s.input.size() > kFtpMaxCommandLine) {
        reply(s, "500 Command line too long.");
        s.control->flush();
        drop(s.id);
    }
}

void FtpServer::command(Session& s, const std::string& line) {
    const auto c = ParseFtpCommandLine(line);
    if (!c) {
        reply(s, "500 Syntax error, command unrecognized.");
        return;
    }
    const std::string& v = c->verb;
    if (v == "USER") {
        // A new USER ends the earlier login even when the name is wrong. With no user name
        // configured, no name matches and nobody can log in.
        s.loggedIn = false;
        s.userOk = !m_options.user.empty() && c->argument == m_options.user;
        if (s.userOk) {
            reply(s, "331 User name okay, need password.");
        } else {
            ++m_counters.refusedLogins;
            reply(s, "530 Not logged in.");
        }
        return;
    }
    if (v == "PASS") {
        if (s.userOk && c->argument == m_options.password) {
            s.loggedIn = true;
            reply(s, "230 User logged in, proceed.");
        } else {
            // A wrong password also uses up the accepted name, so the client has to send USER
            // again before another try.
            s.userOk = false;
            ++m_counters.refusedLogins;
            reply(s, "530 Login incorrect.");
        }
        return;
    }
    if (v == "QUIT") {
        reply(s, "221 Goodbye.");
        s.control->flush();
        s.control->disconnectFromHost();
        return;
    }
    if (v == "NOOP") {
        reply(s, "200 OK.");
        return;
    }
    // USER, PASS, QUIT and NOOP are handled above; whatever else comes before the login gets 530,
    // unknown verbs included.
    if (!s.loggedIn) {
        reply(s, "530 Not logged in.");
        return;
    }
    if (v == "TYPE") {
        if (c->argument == "I" || c->argument == "i") reply(s, "200 Type set to I.");
        else reply(s, "504 Only binary type is served.");
        return;
    }
    if (v == "PASV") {
        openPassive(s);
        return;
    }
    if (v == "STOR") {
        if (s.storing || s.storPending) {
            reply(s, "425 A transfer is running.");
            return;
        }
        const std::string& name = c->argument;
        std::string target;
        // target stays empty when the name fails the test, when no buildFilePath is set, or when
        // the owner returns "", and all three end in the same 553. This comes before the PASV
        // check, so a bad name gets 553 even without a data connection.
        if (IsSafeUploadName(name) && buildFilePath) target = buildFilePath(s.id, name);
        if (target.empty()) {
            ++m_counters.refusedNames;
            log("FTP upload name refused");
            reply(s, "553 File name not allowed.");
            return;
        }
        if (s.passive == nullptr && s.data == nullptr) {
            reply(s, "425 Use PASV first.");
            return;
        }
        s.target = target;
        s.temp = target + ".part";
        s.storPending = true;
        // With the data connection already open the upload starts now; otherwise acceptData starts
        // it when the peer connects.
        if (s.data != nullptr) startStor(s);
        return;
    }
    reply(s, "502 Command not implemented.");
}

void FtpServer::openPassive(Session& s) {
    dispose(s.data);
    dispose(s.passive);
    const QHostAddress local = s.control->localAddress();
    bool v4 = false;
    const std::uint32_t ipv4 = local.toIPv4Address(&v4);
    // A 227 reply has room for four address bytes only, so a control connection over plain IPv6
    // cannot be served.
    if (!v4) {
        reply(s, "425 Cannot open passive connection.");
        return;
    }
    s.passive = new QTcpServer();
    // Port 0 lets the system choose a free port, which the 227 reply then names. Listening on the
    // control connection's local address makes the port reachable where the client already reached
    // us.
    if (!s.passive->listen(local, 0)) {
        ++m_counters.socketErrors;
        dispose(s.passive);
        reply(s, "425 Cannot open passive connection.");
        return;
    }
    const int id = s.id;
    QObject::connect(s.passive, &QTcpServer::newConnection, m_server.get(), [this, id] {
        if (auto it = m_sessions.find(id); it != m_sessions.end() && !it->second->closing) acceptData(*it->second);
    });
    reply(s, PassiveReplyText(ipv4, s.passive->serverPort()));
}

void FtpServer::acceptData(Session& s) {
    while (s.passive != nullptr) {
        QTcpSocket* socket = s.passive->nextPendingConnection();
        if (socket == nullptr) break;
        socket->setParent(nullptr);
        // Only the control connection's own peer may open the data connection.
        bool same = false;
        {
            // The same peer may appear as plain IPv4 on one socket and as IPv4 mapped into IPv6 on
            // the other, so both are compared as IPv4 numbers when they convert.
            bool a = false, b = false;
            const std::uint32_t x = socket->peerAddress().toIPv4Address(&a);
            const std::uint32_t y = s.peer.toIPv4Address(&b);
            same = a && b ? x == y : socket->peerAddress() == s.peer;
        }
        if (!same || s.data != nullptr) {
            // The passive listener stays open after a refusal, so the right peer can still
            // connect.
            ++m_counters.refusedData;
            dispose(socket);
            continue;
        }
        s.data = socket;
        const int id = s.id;
        QObject::connect(socket, &QTcpSocket::readyRead, m_server.get(), [this, id] {
            if (auto it = m_sessions.find(id); it != m_sessions.end() && !it->second->closing) readData(*it->second);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, m_server.get(), [this, id] {
            if (auto it = m_sessions.find(id); it != m_sessions.end() && !it->second->closing) finishStor(*it->second);
        });
        // One data connection per PASV.
        dispose(s.passive);
        if (s.storPending) startStor(s);
    }
}

void FtpServer::startStor(Session& s) {
    s.storPending = false;
    s.storing = true;
    s.received = 0;
    s.file = std::make_unique<QFile>(QString::fromStdString(s.temp));
    // Truncate clears what an earlier, interrupted upload to the same name may have left.
    if (!s.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        s.file.reset();
        s.storing = false;
        dispose(s.data);
        log("FTP upload cannot be written: " + s.temp);
        reply(s, "553 Cannot write the file.");
        return;
    }
    reply(s, "150 Opening BINARY mode data connection.");
    // Bytes that came before storing was set were left in the socket by readData, and may bring no
    // further readyRead, so they are fetched here.
    readData(s);
    // The peer may have sent a small file and closed already. No disconnected signal would follow
    // then, so the upload is finished here. s.data is null when readData has just aborted.
    if (s.data != nullptr && s.data->state() != QAbstractSocket::ConnectedState) finishStor(s);
}

void FtpServer::readData(Session& s) {
    if (!s.storing || s.data == nullptr || !s.file) return;
    const QByteArray bytes = s.data->readAll();
    s.received += static_cast<std::uint64_t>(bytes.size());
    // Counted before writing, so the block that crosses the limit does not reach the file; an
    // upload of exactly maxUploadBytes passes.
    if (s.received > m_options.maxUploadBytes) {
        ++m_counters.oversizeUploads;
        log("FTP upload above the size limit dropped");
        abortStor(s, "552 Exceeded storage allocation.");
        return;
    }
    if (s.file->write(bytes) != bytes.size()) abortStor(s, "451 Local error in writing the file.");
}

void FtpServer::abortStor(Session& s, const char* text) {
    // The data socket goes first, so that no more bytes arrive for a file being removed. The
    // session is idle again before the client and the owner are told, and the control connection
    // stays open.
    dispose(s.data);
    if (s.file) s.file->close();
    s.file.reset();
    std::error_code ec;
    std::filesystem::remove(s.temp, ec);
    s.storing = false;
    reply(s, text);
    if (onStorSessionClosed) onStorSessionClosed(s.id, s.target, false);
}

void FtpServer::finishStor(Session& s) {
    // A data connection that ends with no upload running is just let go, and the next STOR needs a
    // new PASV.
    if (!s.storing) {
        dispose(s.data);
        return;
    }
    // The close of the data connection marks the end of the file, and the last bytes may still be
    // unread. Reading them can abort the upload, hence the second look at storing.
    readData(s);
    if (!s.storing) return;
    dispose(s.data);
    // Writes are buffered, so a full disk may show only here; the result decides whether the file
    // may take its final name.
    const bool flushed = s.file->flush();
    s.file->close();
    s.file.reset();
    s.storing = false;
    std::error_code ec;
    // The target name appears only with the whole content behind it, and a file already there is
    // replaced.
    if (flushed) std::filesystem::rename(s.temp, s.target, ec);
    if (!flushed || ec) {
        std::filesystem::remove(s.temp, ec);
        ++m_counters.socketErrors;
        reply(s, "451 Local error in writing the file.");
        if (onStorSessionClosed) onStorSessionClosed(s.id, s.target, false);
        return;
    }
    reply(s, "226 Transfer complete.");
    if (onStorSessionClosed) onStorSessionClosed(s.id, s.target, true);
}

}  // namespace orveld::net
