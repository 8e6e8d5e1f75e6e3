/*
 * Puts the controls of the replay window over the shared replay state and the Replay functions.
 * Date and time stay in the edits until "Show positions" copies them into the state; speed and
 * play go straight to the Replay functions. The state's `changed` callback leads back to Refresh,
 * which rewrites the controls with `m_refreshing` set so that their signals are not taken for user
 * input. Showing the window resets play, and hiding it releases the main window's replay button.
 */
#include "chartprogram/userobjects/TReplayDlg.h"

#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WindowPlacement.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>

#include <cmath>

namespace orveld {

TReplayDlg::TReplayDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ReplayDlg");
    setWindowTitle("Replay");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dtDate = new QDateEdit(this);
    dtDate->setObjectName("dtDate");
    dtDate->setDisplayFormat("dd.MM.yyyy");
    dtDate->setCalendarPopup(true);
    dtTime = new QTimeEdit(this);
    dtTime->setObjectName("dtTime");
    dtTime->setDisplayFormat("HH:mm");
    btnStart = new QPushButton("Show positions", this);
    btnStart->setObjectName("btnStart");
    btnSpd = new QPushButton(this);
    btnSpd->setObjectName("btnSpd");
    btnSpd->setCheckable(true);
    tbSpd = new QSlider(Qt::Horizontal, this);
    tbSpd->setObjectName("tbSpd");
    // The slider's position is an index into `kReplaySteps`, not the speed itself.
    tbSpd->setRange(0, int(kReplaySteps.size()) - 1);
    tbSpd->setPageStep(1);
    tbSpd->setTickPosition(QSlider::TicksBelow);
    tbSpd->setTickInterval(1);
    edSpd = new QLineEdit(this);
    edSpd->setObjectName("edSpd");
    edSpd->setReadOnly(true);
    edSpd->setMaximumWidth(60);
    ckDR = new QCheckBox("Use DR", this);
    ckDR->setObjectName("ckDR");
    ckDR->setChecked(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Date", this), 0, 0);
    grid->addWidget(dtDate, 0, 1);
    grid->addWidget(new QLabel("Time", this), 0, 2);
    grid->addWidget(dtTime, 0, 3);
    grid->addWidget(btnStart, 0, 4);
    grid->addWidget(btnSpd, 1, 0);
    grid->addWidget(tbSpd, 1, 1, 1, 2);
    grid->addWidget(edSpd, 1, 3);
    grid->addWidget(ckDR, 1, 4);

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnSpd, &QPushButton::clicked, this, [this] { btnSpdClick(); });
    connect(tbSpd, &QSlider::valueChanged, this, [this] { tbSpdChange(); });
    connect(dtTime, &QTimeEdit::timeChanged, this, [this] {
        if (!m_refreshing) dtTimeChange();
    });
    connect(ckDR, &QCheckBox::toggled, this, [](bool on) { replayState().useDeadReckoning = on; });

    // Created: step 60, not playing, today, speed position 0.
    ReplayState& s = replayState();
    s.playing = false;
    const os::SystemTime today = os::fromDateValue(ShipNow());
    dtDate->setDate(QDate(today.year, today.month, today.day));
    // Runs before `changed` is set, so the window is first refreshed by the direct call below.
    ReplaySetSpeed(0);
    s.changed = [this] { Refresh(); };
    btnSpd->setText(os::toQString(usertext::ReplayStart()));
    Refresh();
}

// The state outlives the window, and its callback holds a bare `this`.
TReplayDlg::~TReplayDlg() { replayState().changed = nullptr; }

void TReplayDlg::takeDateAndTime() {
    ReplayState& s = replayState();
    const QDate d = dtDate->date();
    s.year = d.year();
    s.month = d.month();
    s.day = d.day();
    const QTime t = dtTime->time();
    // Minutes since midnight: 14:30 becomes 870, and Refresh turns 870 back into 14 and 30.
    s.timeMinutes = t.hour() * 60 + t.minute();
}

void TReplayDlg::Refresh() {
    const ReplayState& s = replayState();
    m_refreshing = true;
    // The hour wraps at 24, so 1440 minutes show as 00:00 instead of making an invalid time.
    dtTime->setTime(QTime(s.timeMinutes / 60 % 24, s.timeMinutes % 60, 0).addSecs(s.timeSeconds));
    btnSpd->setEnabled(s.startEnabled);
    btnSpd->setChecked(s.startDown);
    edSpd->setText(QString(" x %1").arg(s.multiplier));
    ckDR->setEnabled(s.speedPosition == 0);
    // A moved slider sends valueChanged; tbSpdChange ignores it while `m_refreshing` is set.
    if (tbSpd->value() != s.speedPosition) tbSpd->setValue(s.speedPosition);
    const bool idle = !s.startDown;
    dtDate->setEnabled(idle);
    dtTime->setEnabled(idle);
    btnStart->setEnabled(idle);
    btnSpd->setText(os::toQString(s.startDown ? usertext::ReplayStop() : usertext::ReplayStart()));
    m_refreshing = false;
}

void TReplayDlg::FormShow() {
    const MainWindowPlacement p = userDataHost().Placement();
    adjustSize();
    // Bottom centre of the main window: at a width of 1920 a dialog of 500 starts 710 from its
    // left edge. A dialog wider than the main window starts at that edge.
    moveOnScreen(*this, QPoint(p.left + std::max(0, (p.width - width()) / 2), p.top + p.height - height()));
    userDataHost().PressTargetButtons();
    ReplayState& s = replayState();
    s.startEnabled = false;
    s.startDown = false;
    s.playing = false;
    Refresh();
    dtDate->setEnabled(true);
    dtTime->setEnabled(true);
    btnStart->setEnabled(true);
    tbSpd->setFocus();
    dtDate->setFocus();
}

void TReplayDlg::FormHide() { userDataHost().ReleaseReplayButton(); }

// The state must have the chosen date and minute before ReplayShowPositions runs.
void TReplayDlg::btnStartClick() {
    takeDateAndTime();
    ReplayShowPositions();
    Refresh();
}

void TReplayDlg::tbSpdChange() {
    if (m_refreshing) return;
    ReplaySetSpeed(tbSpd->value());
}

// A checkable button changes its state before clicked is sent, so isChecked already gives the new
// wish.
void TReplayDlg::btnSpdClick() { ReplaySetPlaying(btnSpd->isChecked()); }

// Switches the button off directly. Refresh would write the state's old time over the one just
// entered, as the state takes the new time in takeDateAndTime.
void TReplayDlg::dtTimeChange() {
    replayState().startEnabled = false;
    btnSpd->setEnabled(false);
}

void TReplayDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TReplayDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
}

// Both keys are taken before QDialog sees them, as its own handling of Enter presses a default
// button. With the button concerned disabled, the key goes on to QDialog.
void TReplayDlg::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnStart->isEnabled()) {
        btnStartClick();
        return;
    }
    if (event->key() == Qt::Key_Space && btnSpd->isEnabled()) {
        // setChecked sends no clicked signal, so the handler is called by hand after the change.
        btnSpd->setChecked(!btnSpd->isChecked());
        btnSpdClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace orveld
