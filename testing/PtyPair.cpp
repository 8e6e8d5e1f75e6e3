/*
 * Opens a pseudo-terminal pair and lets a test act as the device on the master end, while the code
 * under test opens the slave by its path. The master does not block, so the read and write calls
 * wait with poll().
 */
#include "testing/PtyPair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace orveld::testing {

PtyPair::PtyPair() {
    int slave = -1;
    char name[256] = {};
    termios tio{};
    // Raw mode stops the terminal layer from echoing bytes or translating line ends.
    cfmakeraw(&tio);
    if (openpty(&m_master, &slave, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
    m_slavePath = name;
    m_slaveKeeper = slave;   // keeps the pair open while the code under test reopens the slave
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    closeSlaveKeeper();
    closeMaster();
}

// A write may take only part of the bytes, so the loop goes on from done. When the buffer is full
// it waits up to 100 ms for room and tries again, with no overall limit.
void PtyPair::write(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            throw std::runtime_error("pty write failed");
        }
    }
}

// May return fewer bytes than count at the deadline or on an error, and also more, since each read
// takes whatever is there, up to 4096 bytes.
std::string PtyPair::read(std::size_t count, std::chrono::milliseconds timeout) const {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline test.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return out;
}

// The quiet time starts anew after each chunk: with 50 ms, bytes arriving every 30 ms keep it
// reading.
std::string PtyPair::readAll(std::chrono::milliseconds quiet) const {
    std::string out;
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void PtyPair::closeSlaveKeeper() {
    if (m_slaveKeeper >= 0) ::close(m_slaveKeeper);
    // The -1 makes a repeated call do nothing, so the destructor may follow a test that closed
    // this end itself.
    m_slaveKeeper = -1;
}

void PtyPair::closeMaster() {
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

}  // namespace orveld::testing
