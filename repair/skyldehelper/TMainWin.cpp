/*
 * Puts a small spinner on the screen and does the whole wash inside one timer tick. The
 * constructor builds the widgets, loads the log lines and starts the timer, whose tick can come
 * only once the event loop runs. The wash then holds the GUI thread until it returns, and its
 * progress steps come back through MainWin to turn the spinner.
 */
#include "repair/skyldehelper/TMainWin.h"

#include "repair/DataWash.h"
#include "repair/LedSpiral.h"
#include "repair/RepairLog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

namespace orveld::skyldehelper {

TMainWin* MainWin = nullptr;

TMainWin::TMainWin(std::filesystem::path programFolder, std::vector<std::string> arguments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_programFolder(std::move(programFolder)), m_arguments(std::move(arguments)) {
    setObjectName("MainWin");
    setWindowTitle(QStringLiteral("SkyldeHelper"));
    setFixedSize(kWindowSize, kWindowSize);
    PanelMain = new QFrame(this);
    PanelMain->setObjectName("PanelMain");
    PanelMain->setFrameShape(QFrame::Panel);
    PanelMain->setFrameShadow(QFrame::Raised);
    iLedSpiral = new repair::LedSpiral(PanelMain);
    auto* inner = new QVBoxLayout(PanelMain);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(iLedSpiral);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PanelMain);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(kWindowSize / 2, kWindowSize / 2));
    }

    m_lines = repair::LoadLogLines(m_programFolder);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(kTimerIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TMainWin::TimerTimer);
    Timer->start();

    MainWin = this;
    repair::SetStepProgressTarget([] {
        if (MainWin) MainWin->StepSpinner();
    });
}

TMainWin::~TMainWin() {
    // A window that is not the registered one leaves the progress target alone.
    if (MainWin == this) {
        MainWin = nullptr;
        repair::SetStepProgressTarget(nullptr);
    }
}

void TMainWin::LogHelperLine(const std::string& message, bool timeStamp) {
    repair::LogHelperLineTo(m_programFolder, &m_lines, timeStamp, message);
}

void TMainWin::StepSpinner() {
    iLedSpiral->setPosition(iLedSpiral->position() + 1);
    // repaint() draws at once; update() would wait for the event loop, which the running wash
    // holds up.
    repaint();
}

void TMainWin::RunWash() { m_exitCode = repair::RunWash(m_arguments, m_programFolder, m_lines, [this] { hide(); }); }

void TMainWin::TimerTimer() {
    // QTimer repeats, so it stops first: an event loop opened during the wash could otherwise
    // start a second wash.
    Timer->stop();
    RunWash();
    close();
    emit runFinished();
}

}  // namespace orveld::skyldehelper
