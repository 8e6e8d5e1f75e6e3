/*
 * Drives one Linux terminal device through termios and ioctl calls, and keeps a process-wide map
 * from COM numbers to device paths. A path from devicePath() goes to open(), which claims the
 * device, sets raw mode through setBaud(), empties the queues and takes the error counter baseline
 * through status(). Reading, writing and line control then share m_fd, where -1 means closed. When
 * one of these calls fails in the system, fail() keeps the error text and notes a vanished device
 * in m_gone for status() to return.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orveld::serial {

namespace {

std::mutex g_mapMutex;
std::map<int, std::string> g_devicePaths;   // guarded by g_mapMutex

// B0 doubles as the answer for a speed not listed here, which is how isSupportedBaud() and
// setBaud() refuse it; as a real setting B0 would hang up the line.
speed_t speedCode(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// Errors that mark the device itself as lost; others, such as ENOTTY from a driver without error
// counters, leave m_gone as it was.
bool isGoneErrno(int e) { return e == EIO || e == ENXIO || e == ENODEV || e == EBADF || e == EPIPE; }

}  // namespace

std::string devicePath(int comNumber) {
    if (comNumber < kFirstCom || comNumber > kLastCom) return {};
    {
        std::lock_guard lock(g_mapMutex);
        auto it = g_devicePaths.find(comNumber);
        if (it != g_devicePaths.end()) return it->second;
    }
    // COM numbers start at 1 and ttyS numbers at 0: COM3 without a mapping becomes /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

void setDevicePath(int comNumber, const std::string& path) {
    if (comNumber < kFirstCom || comNumber > kLastCom) return;
    std::lock_guard lock(g_mapMutex);
    if (path.empty()) g_devicePaths.erase(comNumber);
    else g_devicePaths[comNumber] = path;
}

void clearDevicePaths() {
    std::lock_guard lock(g_mapMutex);
    g_devicePaths.clear();
}

void mapSerialDevicesFromEnvironment() {
    for (int n = kFirstCom; n <= kLastCom; ++n) {
        const std::string name = "ORVELD_COM" + std::to_string(n);
        if (const char* path = std::getenv(name.c_str()); path != nullptr && *path != '\0') setDevicePath(n, path);
    }
}

bool isSupportedBaud(int baud) { return speedCode(baud) != B0; }

SerialPort::~SerialPort() { close(); }

void SerialPort::fail(const char* what) {
    // errno is saved first, because building the message may change it.
    const int e = errno;
    m_lastError = std::string(what) + ": " + std::strerror(e);
    if (isGoneErrno(e)) m_gone = true;
}

bool SerialPort::open(const std::string& path, int baud) {
    // The old device is closed before the new path is checked, so a failed open() never leaves it
    // open.
    close();
    m_lastError.clear();
    if (path.empty()) {
        m_lastError = "no device";
        return false;
    }
    if (!isSupportedBaud(baud)) {
        m_lastError = "unsupported baud rate " + std::to_string(baud);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(("open " + path).c_str());
        return false;
    }
    // Exclusive: TIOCEXCL makes a second open fail with EBUSY (root is let through by the kernel);
    // the advisory lock also stops a second open by root or by this process.
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCEXCL) != 0) {
        m_lastError = "not a serial device: " + path;
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError = "device in use: " + path;
        ::close(fd);
        return false;
    }
    // From here on setBaud(), status() and close() work on m_fd; the exits above had to close the
    // local descriptor themselves.
    m_fd = fd;
    m_path = path;
    m_gone = false;
    m_haveCounts = false;
    if (!setBaud(baud)) {
        const std::string err = m_lastError;
        close();
        m_lastError = err;
        return false;
    }
    // What the line held before the port was ours is not this session's: the port starts empty, as a freshly
    // opened COM port does. Bytes that arrive from here on are kept until read.
    tcflush(m_fd, TCIOFLUSH);
    (void)status();   // takes the error counter baseline
    return true;
}

void SerialPort::close() {
    // The exclusive mark belongs to the terminal, not to this descriptor, so it is lifted before
    // the descriptor is closed.
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    // m_path and m_lastError are left alone and can still be read after closing.
    m_fd = -1;
    m_baud = 0;
    m_gone = false;
    m_haveCounts = false;
}

bool SerialPort::setBaud(int baud) {
    if (m_fd < 0) {
        m_lastError = "port closed";
        return false;
    }
    const speed_t code = speedCode(baud);
    if (code == B0) {
        m_lastError = "unsupported baud rate " + std::to_string(baud);
        return false;
    }
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) {
        fail("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once with whatever has arrived, even nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        fail("tcsetattr");
        return false;
    }
    // Recorded only once the settings were accepted, so after a refusal baud() still gives the
    // previous speed.
    m_baud = baud;
    return true;
}

SerialStatus SerialPort::status() {
    SerialStatus st;
    if (m_fd < 0) {
        st.deviceGone = m_gone;
        return st;
    }
    int queued = 0;
    if (::ioctl(m_fd, FIONREAD, &queued) != 0) {
        fail("FIONREAD");
        queued = 0;
    }
    st.queuedBytes = queued > 0 ? queued : 0;

    serial_icounter_struct c{};
    if (::ioctl(m_fd, TIOCGICOUNT, &c) == 0) {
        // An error shows as a counter that differs from the last call: with m_frame 5 and c.frame
        // 7, framingError is set and 7 becomes the new baseline, so the next call reports only
        // newer errors. Without a baseline, as in the call from open(), no flag is set.
        if (m_haveCounts) {
            st.framingError = c.frame != m_frame;
            st.overrun = c.overrun != m_overrun;
            st.parityError = c.parity != m_parity;
            st.breakDetected = c.brk != m_brk;
            st.receiveOverflow = c.buf_overrun != m_bufOverrun;
        }
        m_frame = c.frame;
        m_overrun = c.overrun;
        m_parity = c.parity;
        m_brk = c.brk;
        m_bufOverrun = c.buf_overrun;
        m_haveCounts = true;
    } else if (isGoneErrno(errno)) {
        m_gone = true;
    }
    // A pseudo-terminal whose other end closed reports POLLHUP; an unplugged adapter the same.
    pollfd p{m_fd, POLLIN, 0};
    // The zero timeout only samples the state. Queued bytes hold back the hang-up here, so a
    // caller can read them before it marks the device as gone; once set, m_gone lasts until
    // close().
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && st.queuedBytes == 0) {
        m_gone = true;
    }
    st.deviceGone = m_gone;
    return st;
}

long SerialPort::read(char* buffer, std::size_t maxBytes) {
    if (m_fd < 0) {
        m_lastError = "port closed";
        return -1;
    }
    if (maxBytes == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, maxBytes);
        // A count of 0 can mean an empty queue or a terminal that was hung up; status() tells the
        // two apart.
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        fail("read");
        return -1;
    }
}

bool SerialPort::write(std::string_view bytes, int timeoutMs) {
    if (m_fd < 0) {
        m_lastError = "port closed";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    // The driver may take only part of the buffer, so each pass offers the rest from done on. Time
    // is checked only when it takes nothing: even with timeoutMs 0 one attempt is made, and an
    // empty buffer succeeds at once.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail("write");
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_lastError = "write timed out after " + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes";
            return false;
        }
        // Waits for room at most 50 ms at a time: with 120 ms left it polls for 50, with 20 left
        // for 20. The result is not needed, as the next write shows any error.
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    return true;
}

bool SerialPort::setDtr(bool on) {
    if (m_fd < 0) return false;
    int bits = TIOCM_DTR;
    // TIOCMBIS and TIOCMBIC change just the bits passed, so RTS keeps its state.
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        fail(on ? "set DTR" : "clear DTR");
        return false;
    }
    return true;
}

bool SerialPort::setRts(bool on) {
    if (m_fd < 0) return false;
    int bits = TIOCM_RTS;
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        fail(on ? "set RTS" : "clear RTS");
        return false;
    }
    return true;
}

bool SerialPort::setBreak(bool on) {
    if (m_fd < 0) return false;
    if (::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) != 0) {
        fail(on ? "set break" : "clear break");
        return false;
    }
    return true;
}

void SerialPort::purge(bool input, bool output) {
    if (m_fd < 0 || (!input && !output)) return;
    // Flushed output is dropped, not sent.
    tcflush(m_fd, input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH));
}

}  // namespace orveld::serial
