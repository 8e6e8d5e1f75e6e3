// TReplayDlg ("Replay"): the replay window over the replay logic of Replay.h. A date (`dtDate`) and a
// time (`dtTime`) choose where play starts, "Show positions" (`btnStart`) loads that minute, "Start"
// (`btnSpd`, a toggle) plays, the track bar `tbSpd` chooses 1 to 60 times real speed (shown in `edSpd`
// as " x 1"), "Use DR" (`ckDR`) runs the own ship on between recorded minutes at x1. It stays on top;
// Enter runs "Show positions" and Space toggles "Start" while they are enabled. Hiding the window ends
// replay mode (the main window's "Replay situation" button pops up).
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TReplayDlg replay;
//   replay.show();                   // FormShow
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimeEdit;

namespace orveld {

class TReplayDlg : public QDialog {
    Q_OBJECT
public:
    explicit TReplayDlg(QWidget* parent = nullptr);
    ~TReplayDlg() override;

    QDateEdit* dtDate = nullptr;
    QTimeEdit* dtTime = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnSpd = nullptr;
    QSlider* tbSpd = nullptr;
    QLineEdit* edSpd = nullptr;
    QCheckBox* ckDR = nullptr;

    void FormShow();
    void FormHide();
    void btnStartClick();
    void tbSpdChange();
    void btnSpdClick();
    void dtTimeChange();
    // Shows the replay state (time, "Start", speed).
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeDateAndTime();
    bool m_refreshing = false;
};

}  // namespace orveld
