// The console keyboard of the main window: the keyboard texts of the 10 s tick and of the exit
// command, and the console keypad, whose queued commands are drained every 20 ms while a console
// keyboard is present (the third keyboard kind is polled by the main window's own 20 ms tick,
// SecondaryTimers). It is the keypad's host: the EBL/VRM values it turns are
// the bearing tools' (bearingToolState()), the brilliance and radar sliders the main window's (hooks,
// plain values here when unset); every other key goes to handleConsoleKey.
//
// Thread safety: main thread only; the texts go to the library under MonitorSection(), which the
// display-monitor thread shares.
// Ownership: the keyboard output is borrowed (the process-wide library keyboard by default).
//
// Example:
//   KeyboardWiring keys;
//   keys.sendMonitorCommand = [&](int c) { monitor.SendMonitorCommand(c); };
//   keys.Start();          // 20 ms keypad tick, only with a console keyboard
//   keys.TenSecondTick();  // "A07,0"
#pragma once

#include "chartprogram/common/OutputInterfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace orveld {

inline constexpr int kKeypadTickMs = 20;
// A library that never reports an empty queue must not hold the main thread: the rest waits for
// the next tick.
inline constexpr int kMaxKeypadCommandsPerTick = 256;
inline constexpr int kExitBacklightLevel = 10;

// The console keyboard through the keyboard library (one per process).
[[nodiscard]] KeyboardOutput& consoleKeyboard();

class KeyboardWiring final : public ConsoleKeypadHost {
public:
    // Reads whether a console keyboard is present: construct after the libraries were bound.
    explicit KeyboardWiring(KeyboardOutput* keyboard = &consoleKeyboard());
    ~KeyboardWiring() override;
    KeyboardWiring(const KeyboardWiring&) = delete;
    KeyboardWiring& operator=(const KeyboardWiring&) = delete;

    // Starts the 20 ms keypad tick when a console keyboard is present; Stop() ends it.
    void Start();
    void Stop();
    [[nodiscard]] bool TickRunning() const;

    // The 20 ms tick: takes every queued command (at most kMaxKeypadCommandsPerTick).
    void KeypadTick();
    // The 10 s tick: "A07,0" with a console keyboard.
    void TenSecondTick();
    // The exit's two texts, sent at their steps of the exit: the backlight "A01,010", later "A02,6,1".
    void ExitBacklightText();
    void ExitModeText();

    // Where the other actions go (empty: not wired).
    std::function<void(int code, int value)> handleConsoleKey;
    std::function<void(int command)> sendMonitorCommand;
    std::function<void()> refreshDisplay;
    std::function<double()> pixelsPerNm;
    // The brightness panel and the radar overlay's sliders when the main window has them (the monitor
    // control and the overlay buttons); unset, plain values kept here stand in.
    std::function<bool()> brillPanelVisible;
    std::function<void()> daylightDropDown;
    std::function<int()> brillPosition;
    std::function<void(int)> setBrillPosition;
    std::function<bool()> radarPanelVisible;
    std::function<int()> radarTransPosition;
    std::function<void(int)> setRadarTransPosition;
    std::function<int()> radarHiLiPosition;

    // ConsoleKeypadHost
    [[nodiscard]] std::int32_t NextCommand() override;
    void ReportOperatorActivity() override;
    void HandleConsoleKey(int code, int value) override;
    void RefreshDisplay() override;
    [[nodiscard]] bool EblAdjusting(int n) const override;
    [[nodiscard]] float EblBearing(int n) const override;
    void SetEbl(int n, float bearing, const std::string& readout) override;
    [[nodiscard]] bool VrmAdjusting(int n) const override;
    [[nodiscard]] float VrmRange(int n) const override;
    [[nodiscard]] bool VrmMetric(int n) const override;
    [[nodiscard]] std::string VrmUnitCaption(int n) const override;
    void SetVrmUnitCaption(int n, const std::string& caption) override;
    void SetVrm(int n, float range, const std::string& readout) override;
    [[nodiscard]] double PixelsPerNm() const override;
    [[nodiscard]] bool BrillPanelVisible() const override { return brillPanelVisible ? brillPanelVisible() : m_brillPanelVisible; }
    void DaylightDropDown() override {
        if (daylightDropDown) daylightDropDown();
        else m_brillPanelVisible = true;
    }
    [[nodiscard]] int BrillPosition() const override { return brillPosition ? brillPosition() : m_brill; }
    void SetBrillPosition(int position) override {
        if (setBrillPosition) setBrillPosition(position);
        else m_brill = position;
    }
    void SendMonitorCommand(int command) override;
    [[nodiscard]] bool KeypadPresent() const override;
    [[nodiscard]] int BacklightLevel() const override { return m_backlight; }
    void SetBacklightLevel(int level) override { m_backlight = level; }
    void PutKeyboardString(const std::string& text) override;
    [[nodiscard]] bool RadarPanelVisible() const override { return radarPanelVisible ? radarPanelVisible() : m_radarPanelVisible; }
    [[nodiscard]] int RadarTransPosition() const override { return radarTransPosition ? radarTransPosition() : m_radarTrans; }
    void SetRadarTransPosition(int position) override {
        if (setRadarTransPosition) setRadarTransPosition(position);
        else m_radarTrans = position;
    }
    [[nodiscard]] int RadarHiLiPosition() const override { return radarHiLiPosition ? radarHiLiPosition() : m_radarHiLi; }
    // radar_transp of the settings.
    void SetRadarTransp(int value) override;

    // The EBL and VRM values the keypad turns are the bearing tools' (bearingToolState()).
    void setBrillPanelVisible(bool visible) { m_brillPanelVisible = visible; }
    void setRadarPanelVisible(bool visible) { m_radarPanelVisible = visible; }
    void setRadarHiLiPosition(int position) { m_radarHiLi = position; }
    [[nodiscard]] int radarTransp() const { return m_radarTransp; }

private:
    KeyboardOutput* m_keyboard;
    bool m_present;                    // console keyboard seen when the window was set up
    std::unique_ptr<QTimer> m_tick;
    bool m_brillPanelVisible = false;
    int m_brill = 0;
    int m_backlight = 200;
    bool m_radarPanelVisible = false;
    int m_radarTrans = 0;
    int m_radarHiLi = 0;
    int m_radarTransp = 4;
};

}  // namespace orveld
