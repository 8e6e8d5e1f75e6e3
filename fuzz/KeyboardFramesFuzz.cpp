// Console keyboard bytes into the keyboard bridge's pump: arbitrary bytes, cut into ticks of
// arbitrary size (the pump reads at most 120 a tick and keeps the rest), with mailbox texts between
// them. The bridge must never crash, every key command it passes must keep its command within
// 0..32767 (the word's sign bit clear) and the pointer must stay on the desktop.
//
// Input: [tick sizes...] where each tick is one length byte followed by that many bytes; a length
// byte with the top bit set queues the next (length & 0x7F) bytes as a mailbox text instead.
#include "keyboardbridge/KeyboardBridge.h"
#include "platform/os/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using namespace orveld::lumvar;

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

class Mailbox final : public BridgeMailbox {
public:
    std::int32_t RAVKGetStat() override { return status; }
    std::int32_t RAVKPutStat(std::int32_t s) override { return status = s, 0; }
    std::int32_t RAVKPutSPort(std::int32_t p) override { return port = p, 0; }
    std::int32_t RAVKGetSPort() override { return std::exchange(port, 0); }
    std::int32_t RAVKPutError(std::int32_t) override { return 0; }
    std::int32_t RAVKGetString(char* buffer) override {
        if (texts.empty()) return 0;
        const std::string t = texts.front().substr(0, 110);
        texts.pop_front();
        std::memcpy(buffer, t.data(), t.size());
        buffer[t.size()] = '\0';
        return static_cast<std::int32_t>(t.size());
    }
    std::int32_t RAVKPutString(const char* text) override {
        texts.emplace_back(text);
        return 0;
    }
    std::int32_t RAVKPutCmd(std::int32_t command) override {
        if (command < 0) std::abort();   // a command above 32767 spilled into the sign bit
        return 0;
    }
    std::intptr_t GHnd1() override { return 0; }

    std::int32_t status = 0;
    std::int32_t port = 0;
    std::deque<std::string> texts;
};

class Line final : public SerialLine {
public:
    bool open(int) override { return m_open = true; }
    void close() override { m_open = false; }
    [[nodiscard]] bool isOpen() const override { return m_open; }
    [[nodiscard]] long waiting() override { return static_cast<long>(incoming.size()); }
    long read(char* buffer, std::size_t maxBytes) override {
        const std::size_t n = std::min(maxBytes, incoming.size());
        std::memcpy(buffer, incoming.data(), n);
        incoming.erase(0, n);
        return static_cast<long>(n);
    }
    bool write(std::string_view) override { return true; }
    [[nodiscard]] std::string lastError() const override { return {}; }
    std::string incoming;

private:
    bool m_open = false;
};

class Pointer final : public PointerDevice {
public:
    [[nodiscard]] bool available() const override { return true; }
    [[nodiscard]] std::string unavailableReason() const override { return {}; }
    bool position(int& px, int& py) override {
        px = x;
        py = y;
        return true;
    }
    void moveTo(int px, int py) override {
        if (px < 0 || px > kDesktopWidth || py < 0 || py > kDesktopHeight) std::abort();
        x = px;
        y = py;
    }
    void click(PointerButton) override {}
    void wheel(int amount) override {
        if (amount != 120 && amount != -120) std::abort();
    }
    bool desktopSize(int& w, int& h) override {
        w = kDesktopWidth;
        h = kDesktopHeight;
        return true;
    }
    int x = 960;
    int y = 540;
};

struct Nothing final : AutostartEntry, ChartProgramCloser, BridgeWaiter {
    [[nodiscard]] bool registered() const override { return false; }
    bool add(const std::string&, const std::string&) override { return true; }
    bool remove() override { return true; }
    bool requestClose() override { return true; }
    void waitMs(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lumvar.ini goes into a private program folder, removed again at the end.
    static char folder[] = "/tmp/fuzz-keyboardframes-XXXXXX";
    if (::mkdtemp(folder) != nullptr) {
        orveld::os::setProgramFolder(folder);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mailbox mailbox;
    Line line;
    Pointer pointer;
    Nothing nothing;
    BridgeParts parts;
    parts.mailbox = &mailbox;
    parts.line = &line;
    parts.pointer = &pointer;
    parts.autostart = &nothing;
    parts.closer = &nothing;
    parts.waiter = &nothing;
    KeyboardBridge bridge(parts);
    if (!bridge.FormCreate()) return 0;
    bridge.setDebugLog(true);
    mailbox.port = 4;
    bridge.Timer2Timer();

    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t head = data[i++];
        const std::size_t n = std::min<std::size_t>(head & 0x7F, size - i);
        const std::string chunk(reinterpret_cast<const char*>(data + i), n);
        i += n;
        if (head & 0x80)
            mailbox.texts.push_back(chunk);
        else
            line.incoming += chunk;
        bridge.Timer1Timer();
    }
    for (int t = 0; t < 8; ++t) bridge.Timer1Timer();   // what is left, and the repeat window
    return 0;
}
