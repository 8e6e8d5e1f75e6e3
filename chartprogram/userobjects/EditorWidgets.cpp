#include "chartprogram/userobjects/EditorWidgets.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QFontDatabase>

namespace orveld {

QFont RouteGridFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("Haettenschweiler"))) {
        QFont f(QStringLiteral("Haettenschweiler"));
        f.setPixelSize(17);
        return f;
    }
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setStretch(QFont::Condensed);
    f.setPixelSize(13);
    return f;
}


void KeyUpEdit::setTextQuietly(const QString& text) {
    if (this->text() == text) return;
    const QSignalBlocker block(this);
    setText(text);
}

void KeyUpEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (onKeyUp && !event->isAutoRepeat()) onKeyUp();
}

void KeyUpEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onEnter) onEnter();
}

void KeyUpEdit::wheelEvent(QWheelEvent* event) {
    if (onWheel && onWheel(event->angleDelta().y())) {
        event->accept();
        return;
    }
    QLineEdit::wheelEvent(event);
}

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        box->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] {
        if (onClick) onClick(true);
    });
    connect(down, &QToolButton::clicked, this, [this] {
        if (onClick) onClick(false);
    });
}

}  // namespace orveld
