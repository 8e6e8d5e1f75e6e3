/*
 * Paints the panel instruments and moves a frameless panel by mouse. The setters of the three
 * widgets only store values and ask for a repaint; paintEvent then works out the whole picture
 * from those values and the current widget size, so a resize needs no extra state. PanelDrag is no
 * widget: its owner passes events to handle(), which keeps the press point from one call to the
 * next.
 */
#include "chartprogram/tools/PanelInstruments.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QRubberBand>

#include <algorithm>
#include <cmath>

namespace orveld {

RotGauge::RotGauge(QWidget* parent) : QWidget(parent) { setObjectName("sRot"); }

void RotGauge::SetRange(int maximum, int majorTicks) {
    // At least 1, because paintEvent divides by the maximum; at least 2 ticks, because it divides
    // by m_ticks - 1.
    m_maximum = std::max(maximum, 1);
    m_ticks = std::max(majorTicks, 2);
    update();
}

void RotGauge::SetSection(double end1, double end2, QColor colour) {
    m_end1 = end1;
    m_end2 = end2;
    m_section = colour;
    update();
}

void RotGauge::SetTickColour(QColor colour) {
    m_tick = colour;
    update();
}

void RotGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pivot sits low in the widget, at 90% of its height, and the radius is limited by
    // whichever of half the width or the height is tighter.
    const double r = std::min(width() / 2.0, height() * 0.85) - 6;
    const QPointF c(width() / 2.0, height() * 0.9);
    // -maximum at the left, +maximum at the right, 0 straight up (Qt angles: 0 east, counter-clockwise).
    const auto qtAngle = [this](double value) { return 90.0 - std::clamp(value / m_maximum, -1.0, 1.0) * 90.0; };
    const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Equal ends mean an empty section, so a rate of 0 draws no band.
    if (m_end2 != m_end1) {
        QPen pen(m_section, 10, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        const double a1 = qtAngle(m_end1), a2 = qtAngle(m_end2);
        // drawArc counts in sixteenths of a degree. With a maximum of 60 and a section 0 to 30, a1
        // is 90 and a2 is 45: start 720, span 720. A section to the left gives a negative span,
        // which runs clockwise. The inset of 5 is half the pen width, so the band lies just inside
        // the scale.
        p.drawArc(arc.adjusted(5, 5, -5, -5), static_cast<int>(a2 * 16), static_cast<int>((a1 - a2) * 16));
    }
    p.setPen(QPen(m_tick, 2));
    p.drawArc(arc, 0, 180 * 16);
    QFont f = p.font();
    f.setPointSize(7);
    p.setFont(f);
    for (int i = 0; i < m_ticks; ++i) {
        // Ticks are spread evenly with one on each end: 7 ticks over 60 give -60, -40, -20, 0, 20,
        // 40, 60.
        const double value = -m_maximum + 2.0 * m_maximum * i / (m_ticks - 1);
        const double a = qtAngle(value) * M_PI / 180.0;
        // The sine is negated because widget y grows downwards.
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(c + dir * r, c + dir * (r - 10));
        p.drawText(QRectF(c + dir * (r - 24) - QPointF(15, 7), QSizeF(30, 14)), Qt::AlignCenter,
                   QString::number(std::lround(std::fabs(value))));
    }
    p.drawText(QRectF(0, c.y() - r * 0.55, width(), 14), Qt::AlignCenter, QStringLiteral("ROT"));
    p.drawText(QRectF(0, c.y() - r * 0.55 + 13, width(), 14), Qt::AlignCenter, QStringLiteral("x 1000"));
}

DirectionArrow::DirectionArrow(Direction direction, QWidget* parent) : QWidget(parent), m_direction(direction) {}

void DirectionArrow::SetActive(bool active) {
    // No repaint when the state is unchanged, so this may be called at every update.
    if (m_active == active) return;
    m_active = active;
    update();
}

void DirectionArrow::SetColours(QColor active, QColor inactive) {
    m_on = active;
    m_off = inactive;
    update();
}

void DirectionArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline within the widget.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPolygonF tri;
    switch (m_direction) {
    case Direction::Up: tri << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft(); break;
    case Direction::Down: tri << r.topLeft() << r.topRight() << QPointF(r.center().x(), r.bottom()); break;
    case Direction::Left: tri << QPointF(r.left(), r.center().y()) << r.topRight() << r.bottomRight(); break;
    case Direction::Right: tri << r.topLeft() << QPointF(r.right(), r.center().y()) << r.bottomLeft(); break;
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_active ? m_on : m_off);
    p.drawPolygon(tri);
}

WindArrow::WindArrow(QWidget* parent) : QWidget(parent) { setObjectName("sArrow"); }

void WindArrow::SetAngle(double degrees) {
    m_angle = degrees;
    update();
}

void WindArrow::SetPicture(int windClass, QColor colour) {
    // The class sets the shaft width in paintEvent, 3 for class 0 up to 10.5 for class 3.
    m_class = std::clamp(windClass, 0, 3);
    m_colour = colour;
    update();
}

void WindArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height()) / 2.0 - 3;
    p.translate(width() / 2.0, height() / 2.0);
    // The path below is laid out around the origin, so the translation must come before the
    // rotation for the arrow to turn about the widget's centre.
    p.rotate(m_angle);
    // The wind blows from the arrow's tail at the top down to its head at the centre; stronger classes
    // are drawn wider.
    const double w = 3 + 2.5 * m_class;
    QPainterPath path;
    path.moveTo(-w / 2, -s);
    path.lineTo(w / 2, -s);
    path.lineTo(w / 2, -s * 0.2);
    path.lineTo(w / 2 + 8, -s * 0.2);
    path.lineTo(0, s * 0.35);
    path.lineTo(-w / 2 - 8, -s * 0.2);
    path.lineTo(-w / 2, -s * 0.2);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_colour);
    p.drawPath(path);
}

void WindArrow::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the widget cancels the click.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

PanelDrag::PanelDrag(QWidget& panel, std::function<void()> activity, std::function<void()> moved)
    : m_panel(panel), m_activity(std::move(activity)), m_moved(std::move(moved)),
      m_outline(std::make_unique<QRubberBand>(QRubberBand::Rectangle)) {}

// Defined here because the header only forward-declares QRubberBand, and unique_ptr needs the full
// type to delete it.
PanelDrag::~PanelDrag() = default;

bool PanelDrag::handle(QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse == nullptr) return false;
    const QPoint at = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_activity) m_activity();
        m_press = at;
        break;
    case QEvent::MouseMove:
        if (m_activity) m_activity();
        if (dragging()) {
            // The panel stays put while the outline shows the offset: pressed at (100,100) and now
            // at (130,90), it is drawn 30 right and 10 up.
            m_outline->setGeometry(QRect(m_panel.frameGeometry().topLeft() + (at - m_press), m_panel.frameGeometry().size()));
            m_outline->show();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging()) {
            m_panel.move(m_panel.pos() + (at - m_press));
            // Ends the drag before the callback runs, so m_moved sees dragging() false. A press
            // and release without movement also gets here, with a zero offset.
            m_press = QPoint(-1, -1);
            m_outline->hide();
            if (m_moved) m_moved();
        }
        break;
    // Other mouse events, such as a double click, are left to the caller.
    default: return false;
    }
    return true;
}

}  // namespace orveld
