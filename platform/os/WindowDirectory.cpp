#include "platform/os/WindowDirectory.h"

#include "platform/os/detail/AsciiCase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace orveld::os {

namespace {

using detail::foldAscii;

// One message per connection, little-endian:
//   "OWD1"  magic
//   u8      kind: 1 copy-data, 2 close request
//   u32     id (copy-data)
//   u32     byte count, then the bytes
// A connection that sends nothing is a liveness probe of find().
constexpr char kMagic[4] = {'O', 'W', 'D', '1'};
constexpr std::size_t kHeaderSize = 13;
constexpr std::uint32_t kMaxPayload = 16u * 1024u * 1024u;
constexpr std::uint8_t kKindCopyData = 1;
constexpr std::uint8_t kKindClose = 2;
constexpr int kSendTimeoutSeconds = 2;

std::mutex g_dirMutex;
std::string g_testDir;   // guarded by g_dirMutex

std::string directory() {
    {
        std::lock_guard lock(g_dirMutex);
        if (!g_testDir.empty()) return g_testDir;
    }
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/orveld-windows";
    return "/tmp/orveld-windows-" + std::to_string(::getuid());
}

// The folder must be ours and closed to others, so that no other user can plant or read sockets.
bool ensureDirectory(const std::string& dir, std::string& error) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = dir + " is not a folder of this user";
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        error = "cannot restrict " + dir;
        return false;
    }
    return true;
}

// FNV-1a over the folded names: a short fixed-length file name whatever the title holds.
std::string socketName(std::string_view windowClass, std::string_view title) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (char c : s) {
            h ^= static_cast<unsigned char>(foldAscii(c));
            h *= 1099511628211ull;
        }
    };
    mix(windowClass);
    h ^= 0x1F;   // separator: ("ab","c") differs from ("a","bc")
    h *= 1099511628211ull;
    mix(title);
    char buf[32];
    std::snprintf(buf, sizeof buf, "w-%016llx", static_cast<unsigned long long>(h));
    return buf;
}

enum class Probe { Live, Absent };

// Connects to a registration; a socket file nobody listens on is a crashed program's and is removed.
int connectTo(const std::string& path, Probe* probe) {
    *probe = Probe::Absent;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == ECONNREFUSED) ::unlink(path.c_str());
        return -1;
    }
    *probe = Probe::Live;
    return fd;
}

bool sendAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t getU32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

bool sendMessage(std::string_view windowClass, std::string_view title, std::uint8_t kind, std::uint32_t id,
                 std::string_view bytes) {
    if (bytes.size() > kMaxPayload) return false;
    Probe probe;
    const int fd = connectTo(WindowDirectory::socketPath(windowClass, title), &probe);
    if (fd < 0) return false;
    // A receiver that stops reading must not hang the sender.
    timeval tv{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::string msg(kMagic, sizeof kMagic);
    msg += static_cast<char>(kind);
    putU32(msg, id);
    putU32(msg, static_cast<std::uint32_t>(bytes.size()));
    msg.append(bytes);
    const bool ok = sendAll(fd, msg.data(), msg.size());
    ::close(fd);
    return ok;
}

bool peerIsSameUser(qintptr fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

}  // namespace

struct WindowRegistration::Impl {
    WindowRegistration* owner = nullptr;
    std::string windowClass;
    std::unique_ptr<QLocalServer> server;
    std::string path;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::unique_ptr<QLocalServer> listen(const std::string& title, std::string& socketPath) {
        std::string error;
        const std::string dir = directory();
        if (!ensureDirectory(dir, error)) {
            std::fprintf(stderr, "window directory: %s\n", error.c_str());
            return nullptr;
        }
        socketPath = WindowDirectory::socketPath(windowClass, title);
        Probe probe;
        const int fd = connectTo(socketPath, &probe);   // removes a stale socket
        if (fd >= 0) {
            ::close(fd);
            std::fprintf(stderr, "window directory: \"%s\" is already registered\n", title.c_str());
            return nullptr;
        }
        auto s = std::make_unique<QLocalServer>();
        s->setSocketOptions(QLocalServer::UserAccessOption);
        if (!s->listen(QString::fromLocal8Bit(socketPath.c_str()))) {
            std::fprintf(stderr, "window directory: cannot register \"%s\": %s\n", title.c_str(),
                         s->errorString().toLocal8Bit().constData());
            return nullptr;
        }
        QObject::connect(s.get(), &QLocalServer::newConnection, s.get(), [this, srv = s.get()] { accept(srv); });
        return s;
    }

    void accept(QLocalServer* srv) {
        while (QLocalSocket* sock = srv->nextPendingConnection()) {
            if (!peerIsSameUser(sock->socketDescriptor())) {
                std::fprintf(stderr, "window directory: message from another user dropped\n");
                sock->abort();
                sock->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(sock, &QLocalSocket::readyRead, sock, [this, sock, buffer] { read(sock, *buffer); });
            QObject::connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
            if (sock->bytesAvailable() > 0) read(sock, *buffer);
        }
    }

    void read(QLocalSocket* sock, QByteArray& buffer) {
        buffer.append(sock->readAll());
        if (buffer.size() < static_cast<qsizetype>(kHeaderSize)) return;
        const char* p = buffer.constData();
        const std::uint8_t kind = static_cast<std::uint8_t>(p[4]);
        const std::uint32_t size = getU32(p + 9);
        if (std::memcmp(p, kMagic, sizeof kMagic) != 0 || size > kMaxPayload ||
            (kind != kKindCopyData && kind != kKindClose)) {
            std::fprintf(stderr, "window directory: malformed message dropped\n");
            buffer.clear();
            sock->abort();
            return;
        }
        if (buffer.size() < static_cast<qsizetype>(kHeaderSize + size)) return;
        const std::uint32_t id = getU32(p + 5);
        std::string bytes(p + kHeaderSize, size);
        buffer.clear();
        sock->abort();   // one message per connection
        // Delivered from the event loop, never from inside the socket's own signal, so a handler may
        // delete the registration.
        std::weak_ptr<bool> weak = alive;
        WindowRegistration* o = owner;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, o, kind, id, bytes = std::move(bytes)] {
                if (weak.expired()) return;
                if (kind == kKindCopyData) {
                    auto handler = o->onCopyData;
                    if (handler) handler(id, bytes);
                } else {
                    auto handler = o->onCloseRequest;
                    if (handler) handler();
                }
            },
            Qt::QueuedConnection);
    }

    void stop() {
        if (!server) return;
        server->close();   // removes the socket file
        server.reset();
        path.clear();
    }
};

WindowRegistration::WindowRegistration(std::string_view windowClass, std::string_view title)
    : d(std::make_unique<Impl>()) {
    d->owner = this;
    d->windowClass = std::string(windowClass);
    d->server = d->listen(std::string(title), d->path);
}

WindowRegistration::~WindowRegistration() {
    d->alive.reset();
    d->stop();
}

bool WindowRegistration::registered() const { return d->server != nullptr; }

bool WindowRegistration::setTitle(std::string_view title) {
    if (d->server && WindowDirectory::socketPath(d->windowClass, title) == d->path) return true;
    std::string newPath;
    auto server = d->listen(std::string(title), newPath);
    if (!server) return false;
    d->stop();
    d->server = std::move(server);
    d->path = std::move(newPath);
    return true;
}

namespace WindowDirectory {

bool find(std::string_view windowClass, std::string_view title) {
    Probe probe;
    const int fd = connectTo(socketPath(windowClass, title), &probe);
    if (fd >= 0) ::close(fd);
    return probe == Probe::Live;
}

bool sendCopyData(std::string_view windowClass, std::string_view title, std::uint32_t id, std::string_view bytes) {
    return sendMessage(windowClass, title, kKindCopyData, id, bytes);
}

bool requestClose(std::string_view windowClass, std::string_view title) {
    return sendMessage(windowClass, title, kKindClose, 0, {});
}

void setDirectoryForTesting(const std::string& folder) {
    std::lock_guard lock(g_dirMutex);
    g_testDir = folder;
}

std::string socketPath(std::string_view windowClass, std::string_view title) {
    return directory() + "/" + socketName(windowClass, title);
}

}  // namespace WindowDirectory

}  // namespace orveld::os
