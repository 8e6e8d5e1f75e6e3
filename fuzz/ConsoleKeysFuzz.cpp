// Both console keyboard handlers over any sequence of command words, third-kind bit codes and times: each
// record of 9 bytes is a kind (even: a command word of the console keyboard through the keypad input with
// its adjustment codes, odd: a bit code of the third kind), a 32-bit word, a 16-bit pause in milliseconds
// (the 20 ms ticks that pass afterwards) and the keypad target and status bits. Stand-in controls accept
// every action. Looks for crashes and for counters and EBL/VRM values out of their ranges.
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/mainwindow/ConsoleKeys.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/sensors/ConsoleKeypad.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace orveld;

// The keypad input's host: the next command word and the EBL/VRM values of the bearing tools.
class FuzzKeypadHost final : public ConsoleKeypadHost {
public:
    explicit FuzzKeypadHost(ConsoleKeys& keys) : m_keys(keys) {}
    std::int32_t NextCommand() override { return std::exchange(word, 0); }
    void HandleConsoleKey(int code, int value) override { m_keys.HandleConsoleKey(code, value); }
    bool EblAdjusting(int n) const override { return bearingToolState().ebl[static_cast<std::size_t>(n & 1)].ledLit; }
    float EblBearing(int n) const override { return static_cast<float>(bearingToolState().ebl[static_cast<std::size_t>(n & 1)].value); }
    void SetEbl(int n, float bearing, const std::string&) override {
        bearingToolState().ebl[static_cast<std::size_t>(n & 1)].value = ClampEblBearing(bearing);
    }
    bool VrmAdjusting(int n) const override { return bearingToolState().vrm[static_cast<std::size_t>(n & 1)].ledLit; }
    float VrmRange(int n) const override { return static_cast<float>(bearingToolState().vrm[static_cast<std::size_t>(n & 1)].value); }
    void SetVrm(int n, float range, const std::string&) override { bearingToolState().vrm[static_cast<std::size_t>(n & 1)].value = range; }
    double PixelsPerNm() const override { return 80; }
    std::int32_t word = 0;

private:
    ConsoleKeys& m_keys;
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetMainWindowStateForTesting();
    resetRequestFlagsForTesting();
    resetBearingToolStateForTesting();

    std::set<std::string> down;
    int scaleIndex = 10;
    int daylight = 0, dispMode = 0, page = 0;
    std::uint32_t kind3Code = 0;
    int kind3Status = 0;
    ConsoleKeyHooks h;
    h.Run = [](std::string_view) {};
    h.ButtonDown = [&](std::string_view n) { return down.count(std::string(n)) > 0; };
    h.ButtonEnabled = [](std::string_view) { return true; };
    h.SetButton = [&](std::string_view n, bool d) {
        if (d) down.insert(std::string(n));
        else down.erase(std::string(n));
    };
    h.Shown = [&](std::string_view n) { return (std::hash<std::string_view>{}(n) + size) % 3 == 0; };
    h.ScaleIndex = [&] { return scaleIndex; };
    h.ApplyScaleIndex = [&](int i) { scaleIndex = i; };
    h.AcknowledgeAlerts = [&](int, int, int) { return (size & 1) != 0; };
    h.DaylightIndex = [&] { return daylight; };
    h.SetDaylightIndex = [&](int i) { daylight = i; };
    h.DispModeIndex = [&] { return dispMode; };
    h.SetDispModeIndex = [&](int i) { dispMode = i; };
    h.ToolPage = [&] { return page; };
    h.SetToolPage = [&](int p) { page = p; };
    h.StoredFunction = [&](int f) { return static_cast<int>(size % 23) - f; };
    h.KeypadStatus = [&] { return kind3Status; };
    h.KeypadKey = [&] { return static_cast<int>(kind3Code); };
    ConsoleKeys keys(std::move(h));
    FuzzKeypadHost host(keys);
    SecondaryTimers timers;

    for (std::size_t at = 0; at + 9 <= size; at += 9) {
        const std::uint8_t* r = data + at;
        std::uint32_t word = 0;
        std::memcpy(&word, r + 1, 4);
        std::uint16_t pauseMs = 0;
        std::memcpy(&pauseMs, r + 5, 2);
        MainWindowState& w = mainWindowState();
        ConsoleKeyMode = r[7] & 3;
        if ((r[0] & 1) == 0) {
            host.word = static_cast<std::int32_t>(word);
            (void)ProcessKeypadInput(host);
        } else {
            kind3Code = word;
            kind3Status = 4 | ((r[8] & 1) ? 0x200 : 0) | ((r[8] & 2) ? 0x400 : 0);
            (void)keys.PollConsoleKeyboard();
        }
        for (int t = 0; t < pauseMs / 20 && t < 200; ++t) {
            timers.ThreadTimer20ms();
            if (requestFlags().AckKeyGuard > 0 && t % 5 == 4) --requestFlags().AckKeyGuard;
        }
        const SecondaryTimerState& s = w.timers;
        check(s.KeyRepeatGuard >= 0 && s.KeyRepeatGuard <= kKeyRepeatGuardTicks);
        check(s.KeyRepeatWindow >= 0 && s.KeyRepeatWindow <= 25);
        check(s.KeyRepeatCount >= 0 && s.KeyRepeatCount <= 5);
        check(scaleIndex >= 0 && scaleIndex <= 19);
        check(daylight >= 0 && daylight <= 2 && dispMode >= 0 && dispMode <= 3 && page >= 0 && page <= 5);
        check(requestFlags().AckKeyGuard >= 0 && requestFlags().AckKeyGuard <= kAckKeyGuardTicks);
        const BearingToolState& b = bearingToolState();
        check(b.SelectedEblVrm >= 0 && b.SelectedEblVrm <= 4);
        for (const EblVrmMarker& m : b.ebl) check(m.value >= 0 && m.value <= 360.0);
        for (const EblVrmMarker& m : b.vrm) check(std::isfinite(m.value) && m.value >= 0);
    }
    return 0;
}
