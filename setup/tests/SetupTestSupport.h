// Shared helpers of the configuration program's tests: a fake set of serial ports, a recording monitor
// host, the message boxes a test has seen, and NMEA sentences with their checksum.
#pragma once

#include "platform/os/MessageBox.h"
#include "setup/NmeaMonitor.h"

#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace orveld::setup::testsupport {

// "*hh" of a sentence, computed here independently of the code under test.
inline std::string withChecksum(const std::string& body) {
    unsigned char x = 0;
    for (std::size_t i = 1; i < body.size(); ++i) x ^= static_cast<unsigned char>(body[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", x);
    return body + tail;
}

struct FakeMonitorPorts : MonitorPorts {
    struct Port {
        bool open = false;
        bool refuse = false;
        bool gone = false;        // the device vanished: status() says so, open() fails
        int baud = 0;
        std::string in;           // bytes waiting to be read
        std::uint32_t errors = 0; // reported (and cleared) by the next status()
        std::string out;          // bytes written
        bool dtr = true;
        int receivePurges = 0;
        int opens = 0;
    };
    std::array<Port, 12> p;

    bool open(int i, int baud) override {
        if (p[i].refuse || p[i].gone) return false;
        p[i].open = true;
        p[i].baud = baud;
        ++p[i].opens;
        return true;
    }
    void close(int i) override { p[i].open = false; }
    bool isOpen(int i) const override { return p[i].open; }
    Status status(int i) override {
        Status s;
        if (!p[i].open) return s;
        s.errors = p[i].errors;
        p[i].errors = 0;
        s.gone = p[i].gone;
        s.queued = static_cast<long>(p[i].in.size());
        return s;
    }
    long read(int i, char* buffer, std::size_t max) override {
        const std::size_t n = std::min(max, p[i].in.size());
        p[i].in.copy(buffer, n);
        p[i].in.erase(0, n);
        return static_cast<long>(n);
    }
    bool write(int i, std::string_view bytes) override {
        p[i].out.append(bytes);
        return true;
    }
    void purgeReceive(int i) override {
        p[i].in.clear();
        ++p[i].receivePurges;
    }
    void setDtr(int i, bool on) override { p[i].dtr = on; }
};

struct RecordingHost : MonitorHost {
    int refreshes = 0;
    std::vector<std::string> sentenceLines;
    std::array<std::string, 16> displayLines;
    int firstTicks = 0;
    void ShowSettings() override { ++refreshes; }
    void ShowSentenceLine(const std::string& s) override { sentenceLines.push_back(s); }
    void ShowDisplayLine(int line, const std::string& text) override { displayLines[static_cast<std::size_t>(line)] = text; }
    void FirstTick() override { ++firstTicks; }
};

// Records every message box and answers with the next queued answer (Yes/Ok when none is queued).
class MessageRecorder {
public:
    MessageRecorder() {
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (answers.empty()) return r.buttons == os::MessageButtons::YesNo ? os::MessageResult::Yes : os::MessageResult::Ok;
            const auto a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageRecorder() { os::setMessageBoxHandler(nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    [[nodiscard]] std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.caption);
        return out;
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.text);
        return out;
    }
    std::vector<os::MessageBoxRequest> boxes;
    std::deque<os::MessageResult> answers;
};

}  // namespace orveld::setup::testsupport
