/*
 * A topmost tool window shows one picture stretched over a label, with buttons and the mouse wheel
 * to zoom. The caller sets the picture before showing the window, because the show event derives
 * the opening width from the stored pixmap. Zooming then works from the label's current size and
 * resizes the whole window, keeping its lower edge at the screen height. Removing the link is
 * delegated to a callback and closes the window.
 */
#include "chartprogram/catalogue/TObjPic.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace orveld {

namespace {

constexpr int kShownHeight = 537;
constexpr int kFrameWidth = 12;
constexpr int kFrameHeight = 37;

int screenHeight(const QWidget& w)
{
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 1080;
}

}  // namespace

TObjPic::TObjPic(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ObjPic"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);   // stretched
    // An explicit minimum overrides the label's size hint, which follows the pixmap; without it
    // the window could not shrink below a large picture.
    Image1->setMinimumSize(1, 1);
    layout->addWidget(Image1, 1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("+"), this);
    Button2 = new QPushButton(QStringLiteral("-"), this);
    ButtonRemovePic = new QPushButton(QStringLiteral("Remove Picture"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setDefault(true);
    for (QPushButton* b : {Button1, Button2, ButtonRemovePic, ButtonClose}) row->addWidget(b);
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonRemovePic, &QPushButton::clicked, this, [this] { ButtonRemovePicClick(); });
}

// Keeps the unscaled pixmap for its proportions; a window already shown is not resized.
void TObjPic::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    Image1->setPixmap(picture);
}

int TObjPic::ShownWidth(int pictureWidth, int pictureHeight)
{
    // A picture without height gives no ratio: the window opens as wide as it is high, less its frame.
    if (pictureHeight <= 0) return 500 + kFrameWidth;
    // Divided as floats, since integers would truncate 800 / 600 to 1. That picture gives 1.333 *
    // 500 + 12, rounded to 679.
    const float ratio = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    return static_cast<int>(std::lround(static_cast<double>(ratio) * 500.0 + kFrameWidth));
}

int TObjPic::left() const
{
    // The callback is tested first because calling an empty std::function throws.
    return wideScreen && wideScreen() ? 82 : 0;
}

int TObjPic::minimumButtonsWidth() const
{
    return Button2->sizeHint().width() + ButtonClose->sizeHint().width() + ButtonRemovePic->sizeHint().width();
}

void TObjPic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set before the geometry, as both the width below and later zoom steps are clamped to it.
    setMinimumWidth(minimumButtonsWidth());
    const int width = std::max(ShownWidth(m_picture.width(), m_picture.height()), minimumWidth());
    setGeometry(left(), screenHeight(*this) - kShownHeight, width, kShownHeight);
}

void TObjPic::scale(double factor)
{
    const QSize image = Image1->size();
    // An image label of 600 x 400 enlarged by 1.2 gives a window 732 wide and 517 high. The clamp
    // affects width only, so a narrow picture is stretched sideways.
    const int h = static_cast<int>(std::lround(image.height() * factor + kFrameHeight));
    const int w = std::max(static_cast<int>(std::lround(image.width() * factor + kFrameWidth)), minimumWidth());
    setGeometry(left(), screenHeight(*this) - h, w, h);
}

void TObjPic::Button1Click()
{
    // Tested before the step, so a window exactly 900 high still grows past the limit.
    if (height() > 900) return;
    scale(1.2);
}

void TObjPic::Button2Click()
{
    if (height() < 200) return;
    // The reciprocal of 1.2, so one step down undoes the factor of one step up.
    scale(5.0 / 6.0);
}

void TObjPic::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0) Button1Click();
    else Button2Click();
    event->accept();
}

void TObjPic::ButtonRemovePicClick()
{
    // Without a callback nothing is asked and the window stays open, as it does after "No".
    if (!removeLink) return;
    const bool yes = confirmRemovalForTesting ? confirmRemovalForTesting()
                                    : QMessageBox::question(this, QStringLiteral("Remove Picture link?"),
                                                            QStringLiteral("Are you sure you want to remove this picture link?"),
                                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    removeLink();
    close();
}

}  // namespace orveld
