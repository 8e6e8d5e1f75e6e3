// Skylde's wizard window (unit Mainunit): the welcome, backup, progress and final pages above the log
// memo. The wizard's logic is repair::RepairTool; this window shows its pages, progress and log and
// forwards the buttons. One program-wide reference (MainWin) serves the engine's progress callback.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::skylde::TMainWin window(orveld::os::programFolder(), helperFolder);
//   window.show();
#pragma once

#include "repair/RepairTool.h"

#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace orveld::repair {
class LedSpiral;
}

namespace orveld::skylde {

inline constexpr int kWindowWidth = 608;
inline constexpr int kMinimumHeight = 220;
inline constexpr int kPageControlHeight = 145;

class TMainWin : public QWidget, public repair::RepairView {
    Q_OBJECT
public:
    TMainWin(std::filesystem::path programFolder, std::filesystem::path helperFolder, QWidget* parent = nullptr);
    ~TMainWin() override;

    // Controls, named as the window names them.
    QStackedWidget* PageControl = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QWidget* TabSheetWelcome = nullptr;
    QWidget* TabSheetBackup = nullptr;
    QWidget* TabSheetError = nullptr;
    QWidget* TabSheetProgress = nullptr;
    QLabel* LabelWelcome = nullptr;
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonQuit = nullptr;
    QCheckBox* CheckBoxDetailedLog = nullptr;
    QLabel* LabelBackup = nullptr;
    QPushButton* ButtonDoBackup = nullptr;
    QPushButton* ButtonSkipBackup = nullptr;
    QLabel* LabelError = nullptr;
    QPushButton* ButtonExit2 = nullptr;
    QLabel* LabelProgress = nullptr;
    QProgressBar* ProgressBar = nullptr;
    repair::LedSpiral* iLedSpiral = nullptr;

    void ButtonStartClick();
    void ButtonSkipBackupClick();
    void ButtonDoBackupClick();
    void ButtonQuitClick();
    void ShowFinalPage(const std::string& message);
    void LogLine(const std::string& message, bool timeStamp);
    void DumpEngineStatusFile();
    void RunRepair();
    // The size the window may take: width held at 608, height at least 220.
    static bool FormCanResize(int& newWidth, int& newHeight);

    [[nodiscard]] repair::RepairTool& tool() { return *m_tool; }
    // Tests replace the folder dialog.
    std::function<std::optional<std::filesystem::path>()> browseForFolderForTesting;

    // RepairView
    void ShowPage(repair::RepairPage page) override;
    void SetFinalText(const std::string& text) override;
    void SetLabelProgress(const std::string& text) override;
    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;
    void Repaint() override;
    void LogChanged(const std::vector<std::string>& lines) override;
    std::optional<std::filesystem::path> BrowseForFolder() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page area keeps its height and grows when the shown page's text needs more.
    void fitPageControl();
    std::unique_ptr<repair::RepairTool> m_tool;
    std::size_t m_shownLines = 0;
};

// The main window while it exists.
extern TMainWin* MainWin;

}  // namespace orveld::skylde
