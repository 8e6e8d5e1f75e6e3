/*
 * Builds the small controls of the setup window; none of them reads or writes the settings itself.
 * A click on UpDown only proposes a number through a signal and leaves accepting it to the
 * receiver. ShipPictureWidget repaints from its own copy of the marks, Lamp shows a state as its
 * background colour, and DriveComboBox lets its owner refresh the list before it opens.
 */
#include "setup/SetupWidgets.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orveld::setup {

UpDown::UpDown(int minimum, int maximum, QWidget* parent) : QWidget(parent), m_min(minimum), m_max(maximum), m_value(minimum) {
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (auto* b : {up, down}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    setFixedSize(16, 22);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setPosition(int value) { m_value = std::clamp(value, m_min, m_max); }

void UpDown::setRange(int minimum, int maximum) {
    m_min = minimum;
    // Reversed ends collapse onto the lower one, since std::clamp is undefined when low exceeds
    // high: setRange(5, 3) gives 5..5. The position is then pulled into the new range without
    // changed() being emitted.
    m_max = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_min, m_max);
}

// The position does not move here: the receiver of changed() has to call setPosition() with what
// it accepts, or the next click offers the same number again. At an end of the range nothing is
// emitted.
void UpDown::step(int delta) {
    const int next = std::clamp(m_value + delta, m_min, m_max);
    if (next != m_value) emit changed(next);
}

ShipPictureWidget::ShipPictureWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("imgShip");
    setFixedSize(kShipPictureWidth + 40, kShipPictureLength + 20);
}

void ShipPictureWidget::setMarks(const ShipPicture& marks) {
    m_marks = marks;
    update();
}

void ShipPictureWidget::paintShip(QPainter& p, QPoint o, const ShipPicture& m) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The hull: a pointed bow, straight sides, a square stern.
    QPainterPath hull;
    const double w = kShipPictureWidth, l = kShipPictureLength;
    hull.moveTo(o.x() + w / 2, o.y());
    hull.cubicTo(o.x() + w * 0.95, o.y() + l * 0.12, o.x() + w, o.y() + l * 0.25, o.x() + w, o.y() + l * 0.35);
    hull.lineTo(o.x() + w, o.y() + l);
    hull.lineTo(o.x(), o.y() + l);
    hull.lineTo(o.x(), o.y() + l * 0.35);
    hull.cubicTo(o.x(), o.y() + l * 0.25, o.x() + w * 0.05, o.y() + l * 0.12, o.x() + w / 2, o.y());
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(225, 228, 232));
    // On the pixels' middles: a one-pixel outline between two pixels came out as two pale grey ones.
    hull.translate(0.5, 0.5);
    p.drawPath(hull);
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    p.drawLine(o + QPoint(29, 4), o + QPoint(29, kShipPictureLength - 2));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    auto at = [&](const ShipMark& mk) { return o + QPoint(mk.across, mk.along); };
    const QPoint c = at(m.conning);
    p.drawEllipse(c, 5, 5);
    p.drawEllipse(c, 3, 3);
    const QPoint g1 = at(m.gps1);
    p.drawLine(g1 + QPoint(-6, 0), g1 + QPoint(6, 0));
    p.drawLine(g1 + QPoint(0, -6), g1 + QPoint(0, 6));
    // One pixel off both ways, so that the second cross still shows where both antennas have the
    // same position.
    const QPoint g2 = at(m.gps2) + QPoint(1, 1);
    p.drawLine(g2 + QPoint(-6, 0), g2 + QPoint(6, 0));
    p.drawLine(g2 + QPoint(0, -6), g2 + QPoint(0, 6));
    // Only the distance from the bow counts here; m.depth.across is not read.
    const QPoint d = o + QPoint(25, m.depth.along);
    p.drawEllipse(QRect(d.x(), d.y() - 2, 8, 4));
    const QPoint r1 = at(m.radar1);
    p.drawLine(r1 + QPoint(-7, 0), r1 + QPoint(7, 0));
    p.drawEllipse(r1, 3, 3);
    const QPoint r2 = at(m.radar2);
    p.drawLine(r2 + QPoint(-7, 0), r2 + QPoint(7, 0));
    p.drawEllipse(r2, 2, 2);
    p.restore();
}

void ShipPictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Half of the 40 and 20 pixels added in the constructor, which leaves an even margin for marks
    // that overhang the hull.
    paintShip(p, QPoint(20, 10), m_marks);
}

Lamp::Lamp(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setFixedSize(28, 18);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setColour(kButtonFace);
}

void Lamp::setColour(const QColor& colour) {
    // The constructor's first call gets past this test because a default QColor is invalid and so
    // differs from kButtonFace.
    if (colour == m_colour) return;
    m_colour = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

void DriveComboBox::showPopup() {
    // Has to run before the base class opens the list, so that the rebuilt items are the ones
    // shown. An unset function is skipped, as calling it would throw.
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
}

}  // namespace orveld::setup
