/*
 * Keeps one file-backed memory segment per path that several processes map and use as a mailbox.
 * Opening checks or sets up the file under a file lock; afterwards values and two ring queues are
 * read and written through the mapping, guarded by a mutex inside the segment. Status and window
 * handle count only while a process holds a byte lock on the file, so their readers ask for that
 * lock first and then read the value. Command puts and takes look at the queue count before they
 * touch the mutex. When opening fails the mapping stays null, and operations then fail or read 0.
 */
#include "platform/keyboard/mailbox/KeyboardMailbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orveld::keyboard {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'K', 'B', 'M', 'B', 'X'};

// The shared layout. Change kMailboxLayoutVersion with every change here: a process of another
// version then leaves the segment alone instead of misreading it.
struct Segment {
    // open() reads the magic, version and size with pread before it maps anything, so these three
    // fields must keep their offsets 0, 8 and 12 in every layout.
    char magic[8];
    std::uint32_t layoutVersion;
    std::uint32_t segmentSize;
    pthread_mutex_t mutex;             // process-shared, robust; guards everything below
    std::int32_t status;
    std::int32_t portRequest;
    std::int32_t error;
    std::int32_t heartbeat;
    std::int64_t windowHandle;
    // Both queues are rings: head is the index of the oldest entry, and the next free slot is
    // (head + count) % size. With head 62 and count 3 of 64 texts, the next one goes to slot 1.
    std::uint32_t textHead;
    std::uint32_t textCount;
    std::uint32_t textOverflow;
    std::uint32_t commandHead;
    std::uint32_t commandCount;        // also read without the mutex (std::atomic_ref): empty-queue fast path
    std::uint32_t commandOverflow;     // counted with std::atomic_ref, also outside the mutex
    char texts[kTextQueueSize][kMailboxTextBuffer];
    std::int32_t commands[kCommandQueueSize];
};
// An atomic_ref that is not lock-free may fall back on a lock private to one process, which would
// not exclude the other processes mapping the segment.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free, "the command count is read without the mutex");
// 8 + 2 * 4 = 16 bytes: magic, version and size.
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 2 * sizeof(std::uint32_t);

// Byte locks that stand for a holder's life (open-file-description locks: the kernel drops them
// when the holder's process ends, however it ends).
constexpr off_t kStatusHolderByte = 0;
// The locks are advisory and do not touch the content, so these bytes may lie inside the magic.
constexpr off_t kWindowHolderByte = 1;

constexpr long kLockWaitMs = 200;
constexpr int kLockSpins = 200;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool isFrameByte(char c) { return c == '\x02' || c == '\x03' || c == '\x1c'; }

// The segment's folder must be this user's and closed to others.
bool ensureFolder(const std::string& folder, std::string& error) {
    // An existing folder is accepted here because the checks below decide whether it will do. Only
    // the last level is created; the parent must exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link standing at this path is refused even when
    // it leads to a folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = folder + " is not a folder of this user";
        return false;
    }
    // 077 covers the rights of group and others: a folder with mode 0755 gives 055 here and is
    // narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "cannot restrict " + folder;
        return false;
    }
    return true;
}

// Compares only the start of the last path component, so both default forms match:
// "orveld-keyboard" and, for uid 1000, "orveld-keyboard-1000".
bool isTheDefaultFolder(const std::string& folder) {
    const auto slash = folder.find_last_of('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    return name.rfind("orveld-keyboard", 0) == 0;
}

}  // namespace

std::string defaultMailboxPath() {
    // A relative or empty value is passed over like an unset one, and the path under /tmp carries
    // the uid to keep users apart.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run == '/')
        return std::string(run) + "/orveld-keyboard/mailbox";
    return "/tmp/orveld-keyboard-" + std::to_string(::getuid()) + "/mailbox";
}

struct KeyboardMailbox::Impl {
    std::string path;
    std::string error;
    // Stays open as long as the mapping, because heldByLiveProcess() asks about the byte locks
    // through it. The holder descriptors below are separate opens of the same file.
    int fd = -1;
    Segment* seg = nullptr;
    mutable std::mutex holderMutex;
    int statusHolder = -1;   // guarded by holderMutex; open while this process holds the status
    int windowHolder = -1;   // guarded by holderMutex; open while this process holds the window handle

    bool open();
    bool initialise();
    void close();

    // The segment's mutex; false when it cannot be had within kLockWaitMs (a holder that is stopped
    // must not hang the chart program's main thread) or at all. Every holder keeps it for a few
    // instructions, so a short spin first saves the other side a sleep in the kernel.
    bool lock() const {
        // Starts as EBUSY so that the loop runs at least once; any other result, EOWNERDEAD
        // included, ends the spin.
        int r = EBUSY;
        for (int spin = 0; spin < kLockSpins && r == EBUSY; ++spin) {
            r = ::pthread_mutex_trylock(&seg->mutex);
            if (r == EBUSY) cpuRelax();
        }
        if (r == EBUSY) {
            timespec deadline{};
            ::clock_gettime(CLOCK_REALTIME, &deadline);
            // pthread_mutex_timedlock wants an absolute CLOCK_REALTIME time with tv_nsec below one
            // second. From 900000000 ns, adding 200 ms gives 1100000000, which becomes one more
            // second and 100000000 ns.
            deadline.tv_nsec += kLockWaitMs * 1000000L;
            deadline.tv_sec += deadline.tv_nsec / 1000000000L;
            deadline.tv_nsec %= 1000000000L;
            r = ::pthread_mutex_timedlock(&seg->mutex, &deadline);
        }
        if (r == EOWNERDEAD) {
            // Its holder died inside: indices may be half-written. Bring them back in range.
            seg->textHead %= kTextQueueSize;
            seg->textCount = std::min<std::uint32_t>(seg->textCount, kTextQueueSize);
            seg->commandHead %= kCommandQueueSize;
            // Stored atomically because putCommand() and takeCommand() read this count without the
            // mutex.
            std::atomic_ref<std::uint32_t>(seg->commandCount)
                .store(std::min<std::uint32_t>(seg->commandCount, kCommandQueueSize), std::memory_order_release);
            ::pthread_mutex_consistent(&seg->mutex);
            // With EOWNERDEAD the caller already owns the mutex. It has to be marked consistent
            // before it is unlocked, otherwise it becomes permanently unusable for everyone.
            return true;
        }
        return r == 0;
    }
    void unlock() const { ::pthread_mutex_unlock(&seg->mutex); }

    // Asks whether a write lock on the byte would meet a conflict; the kernel sets l_type to
    // F_UNLCK when it would not. This process's own hold also counts, since it belongs to another
    // open file description than fd. A failed query reads as not held.
    bool heldByLiveProcess(off_t byte) const {
        // Zeroed as a whole because the open-file-description lock commands require l_pid to be 0.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
        return fl.l_type != F_UNLCK;
    }

    // Makes this process the holder of that byte; false while another live process holds it.
    bool takeHold(int& holder, off_t byte) {
        // Already holding is success, so a later non-zero put by the same object just changes the
        // value. Callers hold holderMutex.
        if (holder >= 0) return true;
        // The lock belongs to this open file description, so a fresh open lets one hold end
        // without touching the other or fd. O_CLOEXEC keeps a program started by exec from
        // inheriting the descriptor and prolonging the hold.
        const int h = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (h < 0) return false;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        // F_OFD_SETLK does not wait: a byte locked elsewhere fails at once.
        if (::fcntl(h, F_OFD_SETLK, &fl) != 0) {
            ::close(h);
            return false;
        }
        holder = h;
        return true;
    }
    // Closing the descriptor is what drops the byte lock; without a hold this does nothing.
    static void giveUp(int& holder) {
        if (holder >= 0) ::close(holder);
        holder = -1;
    }
};

// Runs only inside open() under the exclusive flock, on an empty file or one whose magic is still
// blank.
bool KeyboardMailbox::Impl::initialise() {
    if (::ftruncate(fd, static_cast<off_t>(sizeof(Segment))) != 0) {
        error = "cannot size " + path + ": " + std::strerror(errno);
        return false;
    }
    void* p = ::mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        error = "cannot map " + path + ": " + std::strerror(errno);
        return false;
    }
    auto* s = static_cast<Segment*>(p);
    // Clears whatever a creator that died halfway left behind, and keeps the magic blank until the
    // end.
    std::memset(static_cast<void*>(s), 0, sizeof(Segment));
    pthread_mutexattr_t attr;
    ::pthread_mutexattr_init(&attr);
    ::pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int r = ::pthread_mutex_init(&s->mutex, &attr);
    ::pthread_mutexattr_destroy(&attr);
    // The file now has its full size but a blank magic, which the next opener recognises and sets
    // up again.
    if (r != 0) {
        ::munmap(p, sizeof(Segment));
        error = "cannot set up the mailbox lock";
        return false;
    }
    s->layoutVersion = kMailboxLayoutVersion;
    s->segmentSize = sizeof(Segment);
    // The magic last: a segment is only taken for one once everything else stands.
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(s->magic, kMagic, sizeof kMagic);
    seg = s;
    return true;
}

bool KeyboardMailbox::Impl::open() {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        struct stat st {};
        // A default folder is checked on every open. Any other folder is taken as it is when it
        // exists, and created and checked when it does not.
        if (isTheDefaultFolder(folder) || ::stat(folder.c_str(), &st) != 0) {
            if (!ensureFolder(folder, error)) return false;
        }
    }
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checks the opened descriptor and not the path, so the answer is about the very file that
    // gets mapped.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        error = path + " is not a mailbox of this user";
        return false;
    }
    // One opener at a time sets a new segment up.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    bool ok = false;
    // The size is read again under the lock, because another opener may have set the segment up
    // while this one waited.
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + path;
    } else if (st.st_size == 0) {
        ok = initialise();
    } else {
        char header[kHeaderSize] = {};
        const ssize_t n = ::pread(fd, header, sizeof header, 0);
        std::uint32_t version = 0;
        std::uint32_t size = 0;
        // Copied out of the byte array, which need not be aligned for a 32-bit read.
        std::memcpy(&version, header + sizeof kMagic, sizeof version);
        std::memcpy(&size, header + sizeof kMagic + sizeof version, sizeof size);
        const bool blankMagic = std::all_of(header, header + sizeof kMagic, [](char c) { return c == 0; });
        if (n == static_cast<ssize_t>(sizeof header) && blankMagic &&
            st.st_size == static_cast<off_t>(sizeof(Segment))) {
            ok = initialise();   // its creator died before finishing it; nobody can be using it
        } else if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
            // Magic, version and size are tested in this order because version and size mean
            // nothing without the magic, and another layout may well have another size.
            error = path + " is not a keyboard mailbox";
        } else if (version != kMailboxLayoutVersion) {
            error = path + " has mailbox layout " + std::to_string(version) + ", this program " +
                    std::to_string(kMailboxLayoutVersion);
        } else if (size != sizeof(Segment) || st.st_size < static_cast<off_t>(sizeof(Segment))) {
            // Touching mapped pages beyond the end of a short file would raise SIGBUS, so the real
            // file size is tested as well as the recorded one.
            error = path + " has a mailbox of the wrong size";
        } else {
            void* p = ::mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p == MAP_FAILED) {
                error = "cannot map " + path + ": " + std::strerror(errno);
            } else {
                seg = static_cast<Segment*>(p);
                ok = true;
            }
        }
    }
    ::flock(fd, LOCK_UN);
    return ok;
}

// Also cleans up after an open() that failed halfway, so each resource is tested before it is
// released.
void KeyboardMailbox::Impl::close() {
    {
        std::lock_guard lock(holderMutex);
        giveUp(statusHolder);
        giveUp(windowHolder);
    }
    // Only this process's view goes away. The mutex in the segment is not destroyed, since other
    // processes may be using it.
    if (seg) ::munmap(seg, sizeof(Segment));
    seg = nullptr;
    if (fd >= 0) ::close(fd);
    fd = -1;
}

KeyboardMailbox::KeyboardMailbox(std::string path) : d(std::make_unique<Impl>()) {
    d->path = path.empty() ? defaultMailboxPath() : std::move(path);
    if (!d->open()) {
        std::fprintf(stderr, "keyboard mailbox: %s\n", d->error.c_str());
        d->close();
    }
}

KeyboardMailbox::~KeyboardMailbox() { d->close(); }

bool KeyboardMailbox::usable() const { return d->seg != nullptr; }
const std::string& KeyboardMailbox::path() const { return d->path; }
std::string KeyboardMailbox::lastError() const { return d->error; }

// The number stays in the segment after a crash, so the byte lock is asked first. A lock that
// cannot be had also reads as 0.
std::int32_t KeyboardMailbox::status() const {
    if (!usable() || !d->heldByLiveProcess(kStatusHolderByte)) return 0;
    if (!d->lock()) return 0;
    const std::int32_t v = d->seg->status;
    d->unlock();
    return v;
}

bool KeyboardMailbox::putStatus(std::int32_t status) {
    if (!usable()) return false;
    // Held to the end, so threads of this process cannot interleave taking the hold, writing the
    // value and giving the hold up.
    std::lock_guard hold(d->holderMutex);
    if (status != 0) {
        if (!d->takeHold(d->statusHolder, kStatusHolderByte)) return false;
    } else if (d->statusHolder < 0 && d->heldByLiveProcess(kStatusHolderByte)) {
        return false;   // another live bridge's status
    }
    if (!d->lock()) return false;
    d->seg->status = status;
    d->unlock();
    // The hold goes only after the 0 is stored. The other way round, a new holder could put its
    // status in between and have it overwritten by this 0.
    if (status == 0) Impl::giveUp(d->statusHolder);
    return true;
}

bool KeyboardMailbox::putPortRequest(std::int32_t port) {
    if (!usable() || !d->lock()) return false;
    d->seg->portRequest = port;
    d->unlock();
    return true;
}

std::int32_t KeyboardMailbox::takePortRequest() {
    if (!usable() || !d->lock()) return 0;
    // Reading and clearing happen under one lock, so two takers cannot both get a request. After
    // puts of 3 and 5, the first take gives 5 and the next 0.
    const std::int32_t v = std::exchange(d->seg->portRequest, 0);
    d->unlock();
    return v;
}

bool KeyboardMailbox::putError(std::int32_t error) {
    if (!usable() || !d->lock()) return false;
    d->seg->error = error;
    d->unlock();
    return true;
}

// Not tied to a live holder: the last value put stays until another put replaces it.
std::int32_t KeyboardMailbox::error() const {
    if (!usable() || !d->lock()) return 0;
    const std::int32_t v = d->seg->error;
    d->unlock();
    return v;
}

bool KeyboardMailbox::putText(const char* text) {
    if (!usable() || text == nullptr) return false;
    // Looks at no more than 111 bytes: a result of 111 already means too long, and 110 is the
    // longest text accepted.
    const std::size_t len = ::strnlen(text, kMaxMailboxText + 1);
    // An empty text is refused because takeText() could not tell its length 0 from an empty queue.
    if (len == 0 || len > static_cast<std::size_t>(kMaxMailboxText)) return false;
    if (std::any_of(text, text + len, isFrameByte)) return false;
    if (!d->lock()) return false;
    Segment& s = *d->seg;
    if (s.textCount >= static_cast<std::uint32_t>(kTextQueueSize)) {
        ++s.textOverflow;
        d->unlock();
        return false;
    }
    char* slot = s.texts[(s.textHead + s.textCount) % kTextQueueSize];
    std::memcpy(slot, text, len);
    slot[len] = '\0';
    ++s.textCount;
    d->unlock();
    return true;
}

int KeyboardMailbox::takeText(char* buffer) {
    if (buffer == nullptr) return 0;
    // Terminated first, so the caller has an empty string on the later returns of 0.
    buffer[0] = '\0';
    if (!usable() || !d->lock()) return 0;
    Segment& s = *d->seg;
    if (s.textCount == 0) {
        d->unlock();
        return 0;
    }
    const char* slot = s.texts[s.textHead % kTextQueueSize];
    // Limited to 110 even if a slot lacks its terminator, so text and closing zero fit the
    // 111-byte buffer.
    const std::size_t len = ::strnlen(slot, kMaxMailboxText);
    std::memcpy(buffer, slot, len);
    buffer[len] = '\0';
    s.textHead = (s.textHead + 1) % kTextQueueSize;
    --s.textCount;
    d->unlock();
    return static_cast<int>(len);
}

bool KeyboardMailbox::putCommand(std::int32_t command) {
    if (!usable()) return false;
    // Counts as success although nothing is queued.
    if (command == 0) return true;
    Segment& s = *d->seg;
    std::atomic_ref<std::uint32_t> count(s.commandCount);
    // A full queue is refused without the lock, so a writer retrying does not crowd out the reader.
    if (count.load(std::memory_order_acquire) >= static_cast<std::uint32_t>(kCommandQueueSize)) {
        std::atomic_ref<std::uint32_t>(s.commandOverflow).fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!d->lock()) return false;
    // Read again under the mutex, as other writers may have filled the queue since the first look.
    // Relaxed is enough here because the mutex gives the ordering.
    const std::uint32_t n = count.load(std::memory_order_relaxed);
    if (n >= static_cast<std::uint32_t>(kCommandQueueSize)) {
        std::atomic_ref<std::uint32_t>(s.commandOverflow).fetch_add(1, std::memory_order_relaxed);
        d->unlock();
        return false;
    }
    // With head 250 and 10 waiting, 260 % 256 puts the command into slot 4. The count is raised
    // only after the slot is written.
    s.commands[(s.commandHead + n) % kCommandQueueSize] = command;
    count.store(n + 1, std::memory_order_release);
    d->unlock();
    return true;
}

std::int32_t KeyboardMailbox::takeCommand() {
    if (!usable()) return 0;
    // A reader polls this many times a second: an empty queue is answered without the lock.
    if (std::atomic_ref<std::uint32_t>(d->seg->commandCount).load(std::memory_order_acquire) == 0) return 0;
    if (!d->lock()) return 0;
    Segment& s = *d->seg;
    std::atomic_ref<std::uint32_t> count(s.commandCount);
    const std::uint32_t n = count.load(std::memory_order_relaxed);
    std::int32_t command = 0;
    // Another reader may have taken the last command between the look without the lock and this
    // one; the result is then 0.
    if (n > 0) {
        command = s.commands[s.commandHead % kCommandQueueSize];
        s.commandHead = (s.commandHead + 1) % kCommandQueueSize;
        count.store(n - 1, std::memory_order_release);
    }
    d->unlock();
    return command;
}

bool KeyboardMailbox::putWindowHandle(std::intptr_t handle) {
    if (!usable()) return false;
    std::lock_guard hold(d->holderMutex);
    if (handle != 0) {
        if (!d->takeHold(d->windowHolder, kWindowHolderByte)) return false;
    } else if (d->windowHolder < 0 && d->heldByLiveProcess(kWindowHolderByte)) {
        return false;
    }
    if (!d->lock()) return false;
    d->seg->windowHandle = static_cast<std::int64_t>(handle);
    // Withdrawing the handle also clears the heartbeat, so the next holder does not start with the
    // old one.
    if (handle == 0) d->seg->heartbeat = 0;
    d->unlock();
    // Given up after the write, for the same reason as in putStatus().
    if (handle == 0) Impl::giveUp(d->windowHolder);
    return true;
}

std::intptr_t KeyboardMailbox::windowHandle() const {
    if (!usable() || !d->heldByLiveProcess(kWindowHolderByte)) return 0;
    if (!d->lock()) return 0;
    const auto v = static_cast<std::intptr_t>(d->seg->windowHandle);
    d->unlock();
    return v;
}

// Needs no hold on the window byte, but heartbeat() shows the value only while some live process
// has one.
bool KeyboardMailbox::putHeartbeat(std::int32_t beat) {
    if (!usable() || !d->lock()) return false;
    d->seg->heartbeat = beat;
    d->unlock();
    return true;
}

std::int32_t KeyboardMailbox::heartbeat() const {
    if (!usable() || !d->heldByLiveProcess(kWindowHolderByte)) return 0;
    if (!d->lock()) return 0;
    const std::int32_t v = d->seg->heartbeat;
    d->unlock();
    return v;
}

std::uint32_t KeyboardMailbox::textOverflows() const {
    if (!usable() || !d->lock()) return 0;
    const std::uint32_t v = d->seg->textOverflow;
    d->unlock();
    return v;
}

std::uint32_t KeyboardMailbox::commandOverflows() const {
    if (!usable()) return 0;
    // Read without the mutex, matching the atomic increments in putCommand(); textOverflow is a
    // plain field and needs the lock.
    return std::atomic_ref<std::uint32_t>(d->seg->commandOverflow).load(std::memory_order_relaxed);
}

void KeyboardMailbox::lockAndAbandonForTesting() {
    // While the locking thread lives, other callers give up after the spin and 200 ms; once it has
    // ended, the next one gets EOWNERDEAD and repairs the indices.
    if (usable()) (void)d->lock();
}

std::shared_ptr<KeyboardMailbox> processMailbox() {
    static std::mutex mutex;
    static std::shared_ptr<KeyboardMailbox> box;   // guarded by mutex
    static std::string runtimeDir;                 // guarded by mutex
    const char* env = std::getenv("XDG_RUNTIME_DIR");
    const std::string_view now = env != nullptr ? env : "";
    std::lock_guard lock(mutex);
    // An unset and an empty variable compare equal. The box is kept while the value stays the
    // same, even an unusable one, so opening is not retried on each call.
    if (!box || now != runtimeDir) {
        runtimeDir = std::string(now);
        box.reset();   // gives up what this process held in the previous segment
        box = std::make_shared<KeyboardMailbox>();
    }
    // The caller shares ownership: if another thread switches the folder meanwhile, the old
    // mailbox and its holds last until the last such pointer is gone.
    return box;
}

}  // namespace orveld::keyboard
