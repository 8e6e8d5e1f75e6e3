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
#include <dirent.h>
#include <fcntl.h>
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
// liveness probe of find() or of a receiver proving a sender.
constexpr char kMagic[4] = {'O', 'W', 'D', '1'};
constexpr char kNamedMagic[4] = {'O', 'W', 'D', '2'};
constexpr std::size_t kHeaderSize = 13;
constexpr std::size_t kNamedHeaderSize = 17;
constexpr int kSendTimeoutSeconds = 2;
constexpr const char* kNameSuffix = ".name";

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
// Busy: someone listens but its queue of unaccepted connections is full (its program is not taking them).
enum class Probe { Live, Foreign, Absent, Busy };

// The user the peer of a connected local socket runs as (the listener's, seen from the client).
bool peerUid(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    uid = cred.uid;
    return true;
}

// The process of the peer of a connected local socket; 0 when unknown.
pid_t peerPid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
    return cred.pid;
}

void removeNameFile(const std::string& socketPath) {
    if (!socketPath.empty()) ::unlink((socketPath + kNameSuffix).c_str());
}

// Connects to a registration; a socket file nobody listens on is a crashed program's and is removed
// (with its name file).
int connectTo(const std::string& path, Probe* probe) {
    *probe = Probe::Absent;
    if (path.empty()) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Connected without blocking: a registration whose program does not take its connections (busy in a
    // long step, or itself waiting on us) must not hang the caller; its full queue reads as busy.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == ECONNREFUSED) {
            ::unlink(path.c_str());
            removeNameFile(path);
        } else if (err == EAGAIN || err == EINPROGRESS) {
            *probe = Probe::Busy;
        }
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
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

bool sendAllToFile(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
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

void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

std::uint16_t getU16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

// One message; with `from` the named form, which waits for the receiver's reply byte.
bool sendMessage(std::string_view windowClass, std::string_view title, MessageKind kind, std::uint32_t id,
                 std::string_view bytes, const WindowName* from = nullptr, std::uint8_t* reply = nullptr) {
    if (bytes.size() > WindowDirectory::kMaxMessageBytes) return false;
    if (from && (from->windowClass.size() > WindowDirectory::kMaxNameBytes ||
                 from->title.size() > WindowDirectory::kMaxNameBytes))
        return false;
    Probe probe;
    const int fd = connectTo(WindowDirectory::socketPath(windowClass, title), &probe);
    if (fd < 0) return false;
    // A receiver that stops reading must not hang the sender.
    timeval tv{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::string msg(from ? kNamedMagic : kMagic, sizeof kMagic);
    msg += static_cast<char>(kind);
    putU32(msg, id);
    putU32(msg, static_cast<std::uint32_t>(bytes.size()));
    if (from) {
        putU16(msg, static_cast<std::uint16_t>(from->windowClass.size()));
        putU16(msg, static_cast<std::uint16_t>(from->title.size()));
        msg += from->windowClass;
        msg += from->title;
    }
    msg.append(bytes);
    bool ok = sendAll(fd, msg.data(), msg.size());
    if (ok && from) {
        // The receiver answers once its handler ran; a receiver that hangs is given up on.
        timeval wait{kReplyTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char answer = 0;
        ssize_t n;
        do {
            n = ::recv(fd, &answer, 1, 0);
        } while (n < 0 && errno == EINTR);
        ok = n == 1;
        if (ok && reply) *reply = static_cast<std::uint8_t>(answer);
    }
    ::close(fd);
    return ok;
}

// The sender of a named message, proven: its registration answers, runs as this user, and its
// listener is the process that sent (both seen through SO_PEERCRED).
CopyDataSender proveSender(const WindowDirectory::Message& message, qintptr connection) {
    CopyDataSender from;
    if (!message.named) return from;
    from.window = message.sender;
    const pid_t sending = peerPid(static_cast<int>(connection));
    if (sending <= 0) return from;
    Probe probe;
    const int fd = connectTo(WindowDirectory::socketPath(message.sender.windowClass, message.sender.title), &probe);
    if (fd < 0) return from;
    const pid_t listening = peerPid(fd);
    ::close(fd);
    from.proven = listening == sending;
    if (!from.proven)
        std::fprintf(stderr, "window directory: a message names \"%s\" but comes from another process\n",
                     message.sender.title.c_str());
    return from;
}

// The name file of a registration: class and title as registered, separated by a zero byte, written
// by temp file and rename so that a reader never sees half of it.
bool writeNameFile(const std::string& socketPath, const WindowName& name) {
    const std::string path = socketPath + kNameSuffix;
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string content = name.windowClass;
    content += '\0';
    content += name.title;
    const bool ok = sendAllToFile(fd, content);
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool peerIsSameUser(qintptr fd) {
    uid_t uid = 0;
    return peerUid(static_cast<int>(fd), uid) && uid == ::geteuid();
}

}  // namespace

struct WindowRegistration::Impl {
    WindowRegistration* owner = nullptr;
    std::string windowClass;
    std::string title;
    std::unique_ptr<QLocalServer> server;
    std::string path;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::unique_ptr<QLocalServer> listen(const std::string& newTitle, std::string& socketPath) {
        std::string error;
        const std::string dir = directoryInUse();
        if (!ensureDirectory(dir, error)) {
            std::fprintf(stderr, "window directory: %s\n", error.c_str());
            return nullptr;
        }
        socketPath = dir + "/" + socketName(windowClass, newTitle);
        Probe probe;
        const int fd = connectTo(socketPath, &probe);   // removes a stale socket
        if (fd >= 0 || probe == Probe::Busy) {
            if (fd >= 0) ::close(fd);
            std::fprintf(stderr, "window directory: \"%s\" is already registered\n", newTitle.c_str());
            return nullptr;
        }
        // Another user's listener in our own folder is no registration of ours: the name is free.
        if (probe == Probe::Foreign) ::unlink(socketPath.c_str());
        auto s = std::make_unique<QLocalServer>();
        s->setSocketOptions(QLocalServer::UserAccessOption);
        if (!s->listen(QString::fromLocal8Bit(socketPath.c_str()))) {
            std::fprintf(stderr, "window directory: cannot register \"%s\": %s\n", newTitle.c_str(),
                         s->errorString().toLocal8Bit().constData());
            return nullptr;
        }
        if (!writeNameFile(socketPath, WindowName{windowClass, newTitle}))
            std::fprintf(stderr, "window directory: the name of \"%s\" could not be written\n", newTitle.c_str());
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
            auto buffer = std::make_shared<Received>();
            QObject::connect(sock, &QLocalSocket::readyRead, sock, [this, sock, buffer] { read(sock, *buffer); });
            QObject::connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
            if (sock->bytesAvailable() > 0) read(sock, *buffer);
        }
    }

    // What one connection has sent so far.
    struct Received {
        QByteArray bytes;
        bool done = false;   // its message was taken; nothing more is read
    };

    void read(QLocalSocket* sock, Received& received) {
        if (received.done) {
            (void)sock->readAll();
            return;
        }
        QByteArray& buffer = received.bytes;
        buffer.append(sock->readAll());
        WindowDirectory::Message message;
        const auto status =
            WindowDirectory::readMessage(std::string_view(buffer.constData(), static_cast<std::size_t>(buffer.size())), message);
        if (status == WindowDirectory::ReadStatus::Incomplete) return;
        buffer.clear();
        if (status == WindowDirectory::ReadStatus::Malformed) {
            sock->abort();
            std::fprintf(stderr, "window directory: malformed message dropped\n");
            return;
        }
        // One message per connection: nothing more is read from it. A named sender keeps the connection
        // open for the reply; an anonymous one is let go at once.
        received.done = true;
        const CopyDataSender from = proveSender(message, sock->socketDescriptor());
        QPointer<QLocalSocket> replyTo;
        if (message.named) replyTo = sock;
        else sock->abort();
        // Delivered from the event loop, never from inside the socket's own signal, so a handler may
        // delete the registration; the server is the context, so the handler runs on the registration's
        // thread and not at all once the registration is gone.
        std::weak_ptr<bool> weak = alive;
        WindowRegistration* o = owner;
        QMetaObject::invokeMethod(
            server.get(),
            [weak, o, replyTo, from, message = std::move(message)] {
                std::uint8_t reply = 0;
                if (!weak.expired()) {
                    switch (message.kind) {
                    case MessageKind::CopyData:
                        if (auto handler = o->onCopyDataFrom) reply = handler(message.id, message.bytes, from);
                        else if (auto plain = o->onCopyData) plain(message.id, message.bytes);
                        break;
                    case MessageKind::Close:
                        if (auto handler = o->onCloseRequest) handler();
                        break;
                    case MessageKind::Activate:
                        if (auto handler = o->onActivateRequest) handler();
                        break;
                    }
                }
                if (replyTo) {
                    const char byte = static_cast<char>(reply);
                    replyTo->write(&byte, 1);
                    replyTo->flush();
                    replyTo->disconnectFromServer();
                }
            },
            Qt::QueuedConnection);
    }

    void stop() {
        if (!server) return;
        removeNameFile(path);
        server->close();   // removes the socket file
        server.reset();
        path.clear();
    }
};

WindowRegistration::WindowRegistration(std::string_view windowClass, std::string_view title)
    : d(std::make_unique<Impl>()) {
    d->owner = this;
    d->windowClass = std::string(windowClass);
    d->title = std::string(title);
    d->server = d->listen(d->title, d->path);
}

WindowRegistration::~WindowRegistration() {
    d->alive.reset();
    d->stop();
}

bool WindowRegistration::registered() const { return d->server != nullptr; }

WindowName WindowRegistration::name() const {
    return d->server ? WindowName{d->windowClass, d->title} : WindowName{};
}

bool WindowRegistration::setTitle(std::string_view title) {
    if (d->server && WindowDirectory::socketPath(d->windowClass, title) == d->path) {
        d->title = std::string(title);
        (void)writeNameFile(d->path, WindowName{d->windowClass, d->title});
        return true;
    }
    std::string newPath;
    auto server = d->listen(std::string(title), newPath);
    if (!server) return false;
    d->stop();
    d->server = std::move(server);
    d->path = std::move(newPath);
    d->title = std::string(title);
    return true;
}

namespace WindowDirectory {

bool find(std::string_view windowClass, std::string_view title) {
    Probe probe;
    const int fd = connectTo(socketPath(windowClass, title), &probe);
    if (fd >= 0) ::close(fd);
    return probe == Probe::Live || probe == Probe::Busy;
}

std::optional<WindowName> findMatching(std::string_view classPart, std::string_view titlePart) {
    const std::string dir = directoryInUse();
    if (dir.empty()) return std::nullopt;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string file = e->d_name;
            const std::size_t suffix = std::strlen(kNameSuffix);
            if (file.size() > suffix && file.compare(file.size() - suffix, suffix, kNameSuffix) == 0)
                names.push_back(file.substr(0, file.size() - suffix));
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::optional<WindowName> found;
    for (const std::string& socket : names) {
        const std::string path = dir + "/" + socket;
        const int nf = ::open((path + kNameSuffix).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (nf < 0) continue;
        char buffer[2 * kMaxNameBytes + 2];
        std::size_t have = 0;
        ssize_t n;
        while (have < sizeof buffer && (n = ::read(nf, buffer + have, sizeof buffer - have)) > 0)
            have += static_cast<std::size_t>(n);
        ::close(nf);
        const std::string_view content(buffer, have);
        const std::size_t zero = content.find('\0');
        if (zero == std::string_view::npos) continue;
        WindowName name{std::string(content.substr(0, zero)), std::string(content.substr(zero + 1))};
        if (name.windowClass.find(classPart) == std::string::npos || name.title.find(titlePart) == std::string::npos)
            continue;
        // The name must still stand for its socket, and someone must listen there.
        if (socketName(name.windowClass, name.title) != socket) continue;
        Probe probe;
        const int fd = connectTo(path, &probe);
        if (fd >= 0) ::close(fd);
        else if (probe != Probe::Busy) continue;
        found = std::move(name);
    }
    return found;
}

bool sendCopyData(std::string_view windowClass, std::string_view title, std::uint32_t id, std::string_view bytes) {
    return sendMessage(windowClass, title, MessageKind::CopyData, id, bytes);
}

bool sendCopyData(const WindowName& from, std::string_view windowClass, std::string_view title, std::uint32_t id,
                  std::string_view bytes, std::uint8_t* reply) {
    return sendMessage(windowClass, title, MessageKind::CopyData, id, bytes, &from, reply);
}

bool requestClose(std::string_view windowClass, std::string_view title) {
    return sendMessage(windowClass, title, MessageKind::Close, 0, {});
}

bool requestActivate(std::string_view windowClass, std::string_view title) {
    return sendMessage(windowClass, title, MessageKind::Activate, 0, {});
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
    const std::size_t start = std::min(received.size(), sizeof kMagic);
    const bool plain = std::memcmp(received.data(), kMagic, start) == 0;
    const bool named = std::memcmp(received.data(), kNamedMagic, start) == 0;
    // A wrong start is wrong however many bytes follow.
    if (!plain && !named) return ReadStatus::Malformed;
    if (received.size() < kHeaderSize) return ReadStatus::Incomplete;
    const char* p = received.data();
    const auto kind = static_cast<std::uint8_t>(p[4]);
    const std::uint32_t size = getU32(p + 9);
    if (size > kMaxMessageBytes || kind < static_cast<std::uint8_t>(MessageKind::CopyData) ||
        kind > static_cast<std::uint8_t>(MessageKind::Activate))
        return ReadStatus::Malformed;
    std::size_t header = kHeaderSize;
    std::uint16_t classLength = 0, titleLength = 0;
    if (named) {
        if (received.size() < kNamedHeaderSize) return ReadStatus::Incomplete;
        classLength = getU16(p + 13);
        titleLength = getU16(p + 15);
        if (classLength > kMaxNameBytes || titleLength > kMaxNameBytes) return ReadStatus::Malformed;
        header = kNamedHeaderSize + classLength + titleLength;
    }
    if (received.size() < header || received.size() - header < size) return ReadStatus::Incomplete;
    out.kind = static_cast<MessageKind>(kind);
    out.id = getU32(p + 5);
    out.named = named;
    out.sender = named ? WindowName{std::string(p + kNamedHeaderSize, classLength),
                                    std::string(p + kNamedHeaderSize + classLength, titleLength)}
                       : WindowName{};
    out.bytes.assign(p + header, size);
    return ReadStatus::Complete;
}

}  // namespace WindowDirectory

}  // namespace orveld::os
