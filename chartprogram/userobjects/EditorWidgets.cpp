/*
 * Builds the fonts and small input widgets of the route editing windows. The widgets turn Qt
 * events into optional std::function callbacks, each tested before it is called, so an owner sets
 * only those it needs. In UpDown a button click runs through step and setPosition, so `changing`
 * is called before `clicked`.
 */
#include "chartprogram/userobjects/EditorWidgets.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QFontDatabase>

#include <algorithm>

namespace orveld {

QFont CondensedFont(int haettenschweilerPixels) {
    if (QFontDatabase::hasFamily(QStringLiteral("Haettenschweiler"))) {
        QFont f(QStringLiteral("Haettenschweiler"));
        f.setPixelSize(haettenschweilerPixels);
        return f;
    }
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setStretch(QFont::Condensed);
    // Integer arithmetic: 17 gives 13 and 10 gives 7. The lower bound of 1 is there because Qt
    // wants a pixel size above 0.
    f.setPixelSize(std::max(1, haettenschweilerPixels * 13 / 17));
    return f;
}

QFont RouteGridFont() { return CondensedFont(17); }

UpDown::UpDown(int minimum, int maximum, QWidget* parent, bool wrap)
    : QWidget(parent), m_min(minimum), m_max(maximum), m_position(minimum), m_wrap(wrap) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* b = new QToolButton(this);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        column->addWidget(b);
        // The direction is captured by value, since the loop variable is gone when a click
        // arrives.
        QObject::connect(b, &QToolButton::clicked, this, [this, up] { step(up ? 1 : -1); });
    }
}

void UpDown::setPosition(int value) {
    // Worked out before m_position changes, as it compares with the old position. Setting the
    // current value again counts as direction 1.
    const int direction = (value < m_min || value > m_max) ? 0 : (value >= m_position ? 1 : 2);
    if (direction != 0) m_position = value;
    // A refused value is reported too, with direction 0, while position() keeps the old one.
    if (changing) changing(value, direction);
}

void UpDown::step(int delta) {
    int next = m_position + delta;
    if (m_wrap && next > m_max) next = m_min;
    else if (m_wrap && next < m_min) next = m_max;
    next = std::clamp(next, m_min, m_max);
    // At an end without wrap the clamp gives back the old position, and neither callback runs.
    if (next == m_position) return;
    setPosition(next);
    if (clicked) clicked();
}


void KeyUpEdit::setTextQuietly(const QString& text) {
    if (this->text() == text) return;
    // Blocks the edit's signals until return, so slots on textChanged do not take this for a
    // change to handle.
    const QSignalBlocker block(this);
    setText(text);
}

void KeyUpEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // A held key produces repeated release events; only the real release is reported.
    if (onKeyUp && !event->isAutoRepeat()) onKeyUp();
}

void KeyUpEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onEnter) onEnter();
}

void KeyUpEdit::wheelEvent(QWheelEvent* event) {
    // A turn the callback does not take goes on to the normal line edit handling.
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
        // Clicking an arrow leaves the keyboard focus in the edit.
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
