// TForm1, the main window of quarn3: for now its frame (title "Orveld", the chart area), its five
// timers iTimers1 1..5 and the start-up carried by timer 3. The subsystems fill it as they come.
// Timer intervals: 1 = 100 ms (ports and alerts), 2 = 200 ms, 3 = 1 s (start-up and supervision),
// 4 = 10 s (saving), 5 = 5 s. When the window is shown only timer 3 runs; InitSessionState starts the
// others. Every timer does nothing while FormsCreated is clear.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto form = std::make_unique<orveld::TForm1>();
//   form->startupHooks().initSystem = [] { orveld::InitSystem(); };
//   form->show();
#pragma once

#include "chartprogram/mainwindow/StartupSequence.h"

#include <QtWidgets/QMainWindow>

#include <array>
#include <functional>

class QTimer;

namespace orveld {

// The main window's five form timers, numbered 1..5 as the handlers are.
class MainTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 5;
    static constexpr std::array<int, kCount> kIntervalsMs = {100, 200, 1000, 10000, 5000};

    explicit MainTimers(QObject* parent = nullptr);
    // Timer n (1..5); nullptr outside that range.
    [[nodiscard]] QTimer* timer(int n) const;
    void setEnabled(int n, bool enabled);
    [[nodiscard]] bool enabled(int n) const;

private:
    std::array<QTimer*, kCount> m_timers{};
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MainTimers* iTimers1 = nullptr;
    QWidget* MapPanel = nullptr;   // chart area

    // Where the start-up steps of other parts plug in (InitSystem, FatalStop, SystemInitialised ...).
    StartupHooks& startupHooks() { return m_startup.hooks(); }
    [[nodiscard]] const StartupSequence& startup() const { return m_startup; }
    // The start-up-complete flag (SaveSettings writes nothing while it is false).
    [[nodiscard]] bool startupComplete() const { return m_startup.startupComplete(); }

    // Applies the stored settings to the main window's controls; it raises when they cannot be
    // applied. Set by the settings code; empty: nothing to apply.
    std::function<void()> applyStoredSettings;

    // Start-up step: applies the stored settings (SettingsStatus 99 meanwhile), starts the timers.
    void InitSessionState();
    // On show: only timer 3 runs.
    void FormShow();

    void iTimers1Timer1();
    void iTimers1Timer2();
    void iTimers1Timer3();
    void iTimers1Timer4();
    void iTimers1Timer5();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finishStartup();

    StartupSequence m_startup;
    bool m_shownOnce = false;
};

}  // namespace orveld
