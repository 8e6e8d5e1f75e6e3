/*
 * Loads a recorded file into memory and plays it through the master side of a pseudo-terminal,
 * while readers use the slave side. Open must succeed before Run, which walks the stored lines,
 * pauses at each GGA that is not the first line of a lap, and restamps and writes every line.
 * Writing and pausing both empty the master's input as they go. The stop flag is shared with the
 * caller's thread and is never cleared, so a stopped player stays stopped.
 */
#include "testing/demo/DemoReplay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace orveld::demo {

namespace {

// Skips the "$" and a two-letter talker, so "$GPGGA,..." and "$GNGGA,..." both match.
bool isGga(const std::string& line) { return line.size() > 6 && line.compare(3, 3, "GGA") == 0; }

}  // namespace

// Splits the part before "*" at its commas, overwrites fields 6 to 9, then joins the fields and
// computes a new checksum. Short lines, other sentences and later parts of a message return early,
// untouched.
std::string StampNavtexReception(const std::string& line, const std::tm& utc) {
    if (line.size() < 7 || line[0] != '$' || line.compare(3, 4, "NRX,") != 0) return line;
    const std::size_t star = line.rfind('*');
    const std::string body = line.substr(0, star == std::string::npos ? line.size() : star);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Empty fields are kept, even after a trailing comma, so the field numbers used below stay
        // true.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // $--NRX, total, number, id, code, frequency, time, day, month, year, ...
    if (fields.size() < 10 || fields[2] != "001") return line;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
    fields[6] = text;
    std::snprintf(text, sizeof text, "%02d", utc.tm_mday);
    fields[7] = text;
    // tm_mon counts from 0 and tm_year from 1900: March 2026 is held as 2 and 126, and gives "03"
    // and "2026".
    std::snprintf(text, sizeof text, "%02d", utc.tm_mon + 1);
    fields[8] = text;
    std::snprintf(text, sizeof text, "%04d", utc.tm_year + 1900);
    fields[9] = text;
    std::string out = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) out += "," + fields[i];
    unsigned sum = 0;
    // The checksum is the XOR of the characters between "$" and "*", so it starts at index 1 and
    // runs before the "*" is added.
    for (std::size_t i = 1; i < out.size(); ++i) sum ^= static_cast<unsigned char>(out[i]);
    std::snprintf(text, sizeof text, "*%02X", sum);
    return out + text;
}

DemoReplay::DemoReplay(ReplayOptions options) : m_options(std::move(options)) {}

DemoReplay::~DemoReplay() {
    if (!m_options.link.empty() && !m_slavePath.empty()) {
        // Remove the link only when it still points at this player's terminal.
        char target[512] = {};
        // readlink adds no terminator, so the target's length comes from n.
        const ssize_t n = ::readlink(m_options.link.c_str(), target, sizeof target - 1);
        if (n > 0 && m_slavePath == std::string(target, static_cast<std::size_t>(n))) ::unlink(m_options.link.c_str());
    }
    if (m_slaveKeeper >= 0) ::close(m_slaveKeeper);
    if (m_master >= 0) ::close(m_master);
}

bool DemoReplay::Open() {
    std::ifstream in(m_options.file, std::ios::binary);
    if (!in) {
        m_error = "cannot read " + m_options.file;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) m_lines.push_back(line);
    }
    if (m_lines.empty()) {
        m_error = m_options.file + " holds no sentences";
        return false;
    }
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (name == nullptr) {
        m_error = "no slave name";
        return false;
    }
    m_slavePath = name;
    // The slave stays open here, so the terminal does not hang up while the program reopens its port.
    m_slaveKeeper = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (m_slaveKeeper >= 0) {
        // Without raw mode the terminal would echo the played lines back to the master and
        // translate their line ends.
        termios t{};
        if (::tcgetattr(m_slaveKeeper, &t) == 0) {
            ::cfmakeraw(&t);
            (void)::tcsetattr(m_slaveKeeper, TCSANOW, &t);
        }
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // symlink fails on an existing name, so an old link is removed first.
    if (!m_options.link.empty()) {
        ::unlink(m_options.link.c_str());
        if (::symlink(m_slavePath.c_str(), m_options.link.c_str()) != 0) {
            m_error = "cannot link " + m_options.link + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Ends when nothing is waiting, because Open made the master non-blocking; a blocking read would
// hang here.
void DemoReplay::drain() {
    char buf[4096];
    while (::read(m_master, buf, sizeof buf) > 0) {}
}

void DemoReplay::writeLine(const std::string& line) {
    const std::string bytes = line + "\r\n";
    std::size_t done = 0;
    // A full terminal (nobody reads) drops the rest of the line rather than blocking the player.
    for (int tries = 0; done < bytes.size() && tries < 50; ++tries) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full buffer or an interrupted call is retried, up to 50 passes with 2 ms sleeps, so a
        // stalled line costs roughly 100 ms. Other errors give up the line at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Sleeps in slices of at most 20 ms, so that Stop takes effect quickly and input keeps being
// drained. A pause of 0.005 s uses a 6 ms slice.
void DemoReplay::pause(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, static_cast<int>(seconds * 1000) + 1)));
    }
}

long DemoReplay::Run() {
    if (m_master < 0) return 0;
    // Speed 4 gives a 0.25 s pause; zero or a negative speed falls back to 1 s.
    const double step = m_options.speed > 0 ? 1.0 / m_options.speed : 1.0;
    long written = 0;
    do {
        bool first = true;
        for (const std::string& line : m_lines) {
            if (m_stop) return written;
            if (isGga(line) && !first) pause(step);
            first = false;
            // Read after the pause, so the stamp is the moment the line is sent.
            const std::time_t now = std::time(nullptr);
            std::tm utc{};
            ::gmtime_r(&now, &utc);
            writeLine(StampNavtexReception(line, utc));
            // Counts lines handed to writeLine, including those it dropped.
            ++written;
        }
        drain();
    } while (!m_options.once && !m_stop);
    return written;
}

}  // namespace orveld::demo
