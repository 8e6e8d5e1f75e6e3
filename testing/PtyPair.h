// Fixture: a pseudo-terminal pair standing in for a serial cable. The code under test opens
// slavePath() as its serial device; the test writes sentences into the master end and reads what
// the code sent from it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orveld::testing {

class PtyPair {
public:
    PtyPair();    // raw mode, non-blocking master
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    [[nodiscard]] const std::string& slavePath() const { return m_slavePath; }
    [[nodiscard]] int masterFd() const { return m_master; }
    // Writes all bytes into the master end.
    void write(std::string_view bytes) const;
    // Reads what arrived at the master end until `count` bytes came or the timeout ran out.
    [[nodiscard]] std::string read(std::size_t count, std::chrono::milliseconds timeout) const;
    // Reads whatever arrives until nothing more came for `quiet`.
    [[nodiscard]] std::string readAll(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) const;
    // Closes the slave end that keeps the pair alive (the device "vanishes" once the code closes it too).
    void closeSlaveKeeper();
    void closeMaster();

private:
    int m_master = -1;
    int m_slaveKeeper = -1;
    std::string m_slavePath;
};

}  // namespace orveld::testing
