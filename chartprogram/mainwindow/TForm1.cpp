#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/mainwindow/ChartAreaPlaceholder.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/Splash.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <exception>

namespace orveld {

namespace {
// Time a window manager gets to maximise the window before it is sized by hand.
constexpr int kMaximiseCheckMs = 500;
}  // namespace

MainTimers::MainTimers(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kCount; ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(QStringLiteral("iTimers1Timer%1").arg(i + 1));
        t->setInterval(kIntervalsMs[static_cast<std::size_t>(i)]);
        m_timers[static_cast<std::size_t>(i)] = t;
    }
}

QTimer* MainTimers::timer(int n) const {
    if (n < 1 || n > kCount) return nullptr;
    return m_timers[static_cast<std::size_t>(n - 1)];
}

void MainTimers::setEnabled(int n, bool on) {
    if (QTimer* t = timer(n)) {
        if (on && !t->isActive()) t->start();
        if (!on) t->stop();
    }
}

bool MainTimers::enabled(int n) const {
    const QTimer* t = timer(n);
    return t && t->isActive();
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle("Orveld");
    resize(1024, 700);

    MapPanel = new ChartAreaPlaceholder(this);
    MapPanel->setObjectName("MapPanel");
    setCentralWidget(MapPanel);

    iTimers1 = new MainTimers(this);
    connect(iTimers1->timer(1), &QTimer::timeout, this, &TForm1::iTimers1Timer1);
    connect(iTimers1->timer(2), &QTimer::timeout, this, &TForm1::iTimers1Timer2);
    connect(iTimers1->timer(3), &QTimer::timeout, this, &TForm1::iTimers1Timer3);
    connect(iTimers1->timer(4), &QTimer::timeout, this, &TForm1::iTimers1Timer4);
    connect(iTimers1->timer(5), &QTimer::timeout, this, &TForm1::iTimers1Timer5);

    auto& hooks = m_startup.hooks();
    hooks.initSessionState = [this] { InitSessionState(); };
    hooks.showInfo = [](std::string_view text) { SplashShowInfo(text); };
    hooks.finishStartup = [this] { finishStartup(); };
    hooks.fatalStop = [] { return FatalStop(); };
    // hooks.initSystem and hooks.systemInitialised: the system initialisation (InitSystem and its
    // SystemInitialised flag) plugs in here.
}

TForm1::~TForm1() = default;

void TForm1::InitSessionState() {
    SettingsStatus = kSettingsBeingApplied;
    if (applyStoredSettings) applyStoredSettings();
    SettingsStatus = -1;
    for (int n : {1, 2, 4, 5}) iTimers1->setEnabled(n, true);
}

void TForm1::FormShow() {
    if (m_shownOnce) return;
    m_shownOnce = true;
    for (int n = 1; n <= MainTimers::kCount; ++n) iTimers1->setEnabled(n, n == 3);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::finishStartup() {
    showMaximized();
    CloseSplash();
    // Without a window manager (a bare X server) nobody honours the maximised state: when the window
    // still does not fill the screen a little later, it takes the screen's room itself.
    QTimer::singleShot(kMaximiseCheckMs, this, [this] {
        QScreen* s = screen();
        if (!s) return;
        const QRect avail = s->availableGeometry();
        if (frameGeometry().width() < avail.width() * 9 / 10 || frameGeometry().height() < avail.height() * 9 / 10)
            setGeometry(avail);
    });
}

void TForm1::iTimers1Timer1() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
}

void TForm1::iTimers1Timer2() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
}

void TForm1::iTimers1Timer3() {
    // No exception leaves a timer handler: the application decides (settings recovery or report).
    try {
        m_startup.tick();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::iTimers1Timer4() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
}

void TForm1::iTimers1Timer5() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
}

}  // namespace orveld
