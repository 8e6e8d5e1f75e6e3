// SkyldeHelper's window (unit Mainunit): a 53 by 53 borderless, stay-on-top spinner in the middle of the
// screen. 10 ms after it is created its timer runs the whole wash (repair::RunWash) and the window
// closes, which ends the program with the run's exit code. It continues data_repair.log: the lines of
// the file are read when the window is created.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::skyldehelper::TMainWin window(orveld::os::programFolder(), arguments);
//   window.show();
//   app.exec();
//   return window.exitCode();
#pragma once

#include <QtWidgets/QWidget>

#include <filesystem>
#include <string>
#include <vector>

class QFrame;
class QTimer;

namespace orveld::repair {
class LedSpiral;
}

namespace orveld::skyldehelper {

inline constexpr int kWindowSize = 53;
inline constexpr int kTimerIntervalMs = 10;

class TMainWin : public QWidget {
    Q_OBJECT
public:
    TMainWin(std::filesystem::path programFolder, std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~TMainWin() override;

    QFrame* PanelMain = nullptr;
    repair::LedSpiral* iLedSpiral = nullptr;
    QTimer* Timer = nullptr;

    void LogHelperLine(const std::string& message, bool timeStamp);
    void StepSpinner();
    void RunWash();
    void TimerTimer();

    [[nodiscard]] int exitCode() const { return m_exitCode; }

signals:
    // The run is over and the window closed (also when it was hidden for the message box, which would
    // not end the program by itself).
    void runFinished();

public:
    [[nodiscard]] const std::vector<std::string>& logLines() const { return m_lines; }


private:
    std::filesystem::path m_programFolder;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_lines;
    int m_exitCode = 0;
};

// The main window while it exists.
extern TMainWin* MainWin;

}  // namespace orveld::skyldehelper
