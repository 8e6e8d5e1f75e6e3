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
#include <algorithm>
#include <mutex>
#include <pwd.h>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace orveld::os {

namespace {

using detail::foldAscii;
using WindowDirectory::MessageKind;

// One message per connection (WindowDirectory::readMessage); a connection that sends nothing is a
// liveness probe of find().
constexpr char kMagic[4] = {'O', 'W', 'D', '1'};
constexpr std::size_t kHeaderSize = 13;
constexpr int kSendTimeoutSeconds = 2;

std::mutex g_dirMutex;
std::string g_testDir;        // guarded by g_dirMutex
std::string g_testFallback;   // guarded by g_dirMutex
std::string g_lastLogged;     // guarded by g_dirMutex

// Logs a folder or peer problem once, not at every look-up.
void logOnce(const std::string& text) {
    {
        std::lock_guard lock(g_dirMutex);
        if (text == g_lastLogged) return;
        g_lastLogged = text;
    }
    std::fprintf(stderr, "window directory: %s\n", text.c_str());
}

std::string defaultDirectory() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/orveld-windows";
    return "/tmp/orveld-windows-" + std::to_string(::geteuid());
}

// In the user's home folder: private to the user, and the same for every program the user runs.
std::string defaultFallbackDirectory() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        std::vector<char> buffer(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.orveld-windows";
}

enum class FolderState { Ours, Absent, NotOurs };

// A folder we may use: a real folder (not a link) of this user that nobody else may enter.
FolderState inspectFolder(const std::string& dir, std::string& why) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT) return FolderState::Absent;
        why = dir + ": " + std::strerror(errno);
        return FolderState::NotOurs;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = dir + " is not a folder";
        return FolderState::NotOurs;
    }
    if (st.st_uid != ::geteuid()) {
        why = dir + " belongs to uid " + std::to_string(st.st_uid);
        return FolderState::NotOurs;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = dir + " is open to other users (mode " + mode + ")";
        return FolderState::NotOurs;
    }
    return FolderState::Ours;
}

// The folder in use. The default one when it is ours or absent (the first program creates it);
// otherwise the fallback. Every program of the user decides alike, so they still find one another.
std::string directoryInUse() {
    std::string primary, fallback;
    {
        std::lock_guard lock(g_dirMutex);
        primary = g_testDir;
        fallback = g_testFallback;
    }
    if (primary.empty()) primary = defaultDirectory();
    std::string why;
    if (inspectFolder(primary, why) != FolderState::NotOurs) return primary;
    if (fallback.empty()) fallback = defaultFallbackDirectory();
    logOnce(why + "; using " + (fallback.empty() ? std::string("no folder") : fallback) + " instead");
    return fallback;
}

// Creates the folder when absent and confirms it is ours. The fallback lives in the user's home, so a
// mode opened by mistake is closed again rather than the folder given up.
bool ensureDirectory(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no usable folder";
        return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    FolderState state = inspectFolder(dir, why);
    std::string fallback;
    {
        std::lock_guard lock(g_dirMutex);
        fallback = g_testFallback;
    }
    if (fallback.empty()) fallback = defaultFallbackDirectory();
    if (state == FolderState::NotOurs && dir == fallback) {
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            ::chmod(dir.c_str(), 0700) == 0)
            state = inspectFolder(dir, why);
    }
    if (state != FolderState::Ours) {
        error = why.empty() ? dir + " is not usable" : why;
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

// Live: a listener of this user answers. Foreign: a listener of another user answers (never talked
// to). Absent: nobody listens.
enum class Probe { Live, Foreign, Absent };

// The user the peer of a connected local socket runs as (the listener's, seen from the client).
bool peerUid(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    uid = cred.uid;
    return true;
}

// Connects to a registration; a socket file nobody listens on is a crashed program's and is removed.
int connectTo(const std::string& path, Probe* probe) {
    *probe = Probe::Absent;
    if (path.empty()) return -1;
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
    uid_t uid = 0;
    if (!peerUid(fd, uid) || uid != ::geteuid()) {
        logOnce(path + " is served by another user: ignored");
        ::close(fd);
        *probe = Probe::Foreign;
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

bool sendMessage(std::string_view windowClass, std::string_view title, MessageKind kind, std::uint32_t id,
                 std::string_view bytes) {
    if (bytes.size() > WindowDirectory::kMaxMessageBytes) return false;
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
    uid_t uid = 0;
    return peerUid(static_cast<int>(fd), uid) && uid == ::geteuid();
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
        const std::string dir = directoryInUse();
        if (!ensureDirectory(dir, error)) {
            std::fprintf(stderr, "window directory: %s\n", error.c_str());
            return nullptr;
        }
        socketPath = dir + "/" + socketName(windowClass, title);
        Probe probe;
        const int fd = connectTo(socketPath, &probe);   // removes a stale socket
        if (fd >= 0) {
            ::close(fd);
            std::fprintf(stderr, "window directory: \"%s\" is already registered\n", title.c_str());
            return nullptr;
        }
        // Another user's listener in our own folder is no registration of ours: the name is free.
        if (probe == Probe::Foreign) ::unlink(socketPath.c_str());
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
        WindowDirectory::Message message;
        const auto status =
            WindowDirectory::readMessage(std::string_view(buffer.constData(), static_cast<std::size_t>(buffer.size())), message);
        if (status == WindowDirectory::ReadStatus::Incomplete) return;
        buffer.clear();
        sock->abort();   // one message per connection
        if (status == WindowDirectory::ReadStatus::Malformed) {
            std::fprintf(stderr, "window directory: malformed message dropped\n");
            return;
        }
        // Delivered from the event loop, never from inside the socket's own signal, so a handler may
        // delete the registration.
        std::weak_ptr<bool> weak = alive;
        WindowRegistration* o = owner;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, o, message = std::move(message)] {
                if (weak.expired()) return;
                if (message.kind == MessageKind::CopyData) {
                    auto handler = o->onCopyData;
                    if (handler) handler(message.id, message.bytes);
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
    return sendMessage(windowClass, title, MessageKind::CopyData, id, bytes);
}

bool requestClose(std::string_view windowClass, std::string_view title) {
    return sendMessage(windowClass, title, MessageKind::Close, 0, {});
}

void setDirectoryForTesting(const std::string& folder, const std::string& fallbackFolder) {
    std::lock_guard lock(g_dirMutex);
    g_testDir = folder;
    g_testFallback = fallbackFolder;
    g_lastLogged.clear();
}

std::string directory() { return directoryInUse(); }

std::string socketPath(std::string_view windowClass, std::string_view title) {
    const std::string dir = directoryInUse();
    return dir.empty() ? std::string() : dir + "/" + socketName(windowClass, title);
}

ReadStatus readMessage(std::string_view received, Message& out) {
    if (received.size() < kHeaderSize) {
        // A wrong start is wrong however many bytes follow.
        const std::size_t n = std::min(received.size(), sizeof kMagic);
        return std::memcmp(received.data(), kMagic, n) == 0 ? ReadStatus::Incomplete : ReadStatus::Malformed;
    }
    const char* p = received.data();
    const auto kind = static_cast<std::uint8_t>(p[4]);
    const std::uint32_t size = getU32(p + 9);
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0 || size > kMaxMessageBytes ||
        (kind != static_cast<std::uint8_t>(MessageKind::CopyData) && kind != static_cast<std::uint8_t>(MessageKind::Close)))
        return ReadStatus::Malformed;
    if (received.size() - kHeaderSize < size) return ReadStatus::Incomplete;
    out.kind = static_cast<MessageKind>(kind);
    out.id = getU32(p + 5);
    out.bytes.assign(p + kHeaderSize, size);
    return ReadStatus::Complete;
}

}  // namespace WindowDirectory

}  // namespace orveld::os
