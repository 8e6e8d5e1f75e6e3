#include "setup/TWaitWin.h"

#include "platform/os/TextCodec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace orveld::setup {

namespace {

TWaitWin* g_waitWindow = nullptr;

// How long showing the wait window may wait for the window system to map it.
constexpr qint64 kExposeWaitMs = 2000;

// A chart disc drawn in code: the picture beside the texts.
QPixmap discPicture() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(170, 200, 230));
    p.drawEllipse(4, 4, 56, 56);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(26, 26, 12, 12);
    p.setPen(QPen(QColor(20, 90, 160), 2));
    p.drawArc(12, 12, 40, 40, 30 * 16, 100 * 16);
    return pm;
}

}  // namespace

TWaitWin::TWaitWin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("WaitWin");
    setWindowTitle("Orveld SETUP");
    setCursor(Qt::WaitCursor);
    setModal(false);
    Picture = new QLabel(this);
    Picture->setPixmap(discPicture());
    WaitHeader = new QLabel(this);
    WaitHeader->setObjectName("WaitHeader");
    QFont bold = WaitHeader->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    WaitHeader->setFont(bold);
    WaitText = new QLabel(this);
    WaitText->setObjectName("WaitText");
    WaitText->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(true);
    auto* texts = new QVBoxLayout;
    texts->addWidget(WaitHeader);
    texts->addWidget(WaitText);
    auto* top = new QHBoxLayout;
    top->addWidget(Picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar);
    setFixedSize(460, 170);
}

void TWaitWin::ShowWait(const std::string& header, const std::string& text) {
    WaitHeader->setText(os::toQString(header));
    WaitText->setText(os::toQString(text));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // The operation that follows blocks the event loop, and the main window is hidden: unless the window
    // system has mapped this window before, the screen stays black (or shows an unpainted frame) until the
    // operation ends. Wait (briefly) for the window to be exposed, then paint it.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    ProgressBar->setValue(0);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TWaitWin::UpdateProgress(int percent) {
    if (!isVisible() || percent < 0 || percent > 100) return;
    ProgressBar->setValue(percent);
    ProgressBar->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SetWaitWindow(TWaitWin* window) { g_waitWindow = window; }

void UpdateWaitProgress(int percent) {
    if (g_waitWindow) g_waitWindow->UpdateProgress(percent);
}

}  // namespace orveld::setup
