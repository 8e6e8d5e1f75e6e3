// TWaitWin: the wait window that stands in for the hidden main window while a chart database is installed
// or updated: caption "Orveld SETUP", a picture, the bold header, the text and a progress bar 0..100 that
// the chart engine's progress events move (UpdateWaitProgress).
//
// Thread safety: main thread.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

class QLabel;
class QProgressBar;

namespace orveld::setup {

class TWaitWin : public QDialog {
    Q_OBJECT
public:
    explicit TWaitWin(QWidget* parent = nullptr);

    QLabel* Picture = nullptr;
    QLabel* WaitHeader = nullptr;
    QLabel* WaitText = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // Sets header and text, the bar to 0, centres, shows and paints at once.
    void ShowWait(const std::string& header, const std::string& text);
    // Sets the bar and paints it at once; nothing when hidden or outside 0..100.
    void UpdateProgress(int percent);
};

// The program's wait window (set by the main window); UpdateWaitProgress moves its bar.
void SetWaitWindow(TWaitWin* window);
void UpdateWaitProgress(int percent);

}  // namespace orveld::setup
