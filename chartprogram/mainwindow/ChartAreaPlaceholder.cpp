/*
 * Paints a tinted panel with grid lines and a centred message from two stored settings; the
 * setters only store their value and call update(), which queues the repaint.
 */
#include "chartprogram/mainwindow/ChartAreaPlaceholder.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

namespace orveld {

ChartAreaPlaceholder::ChartAreaPlaceholder(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 150);
}

void ChartAreaPlaceholder::setNote(const QString& note) {
    m_note = note;
    update();
}

void ChartAreaPlaceholder::setCompact(bool compact) {
    m_compact = compact;
    update();
}

void ChartAreaPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // S-52 day "no data" is a neutral grey; the sea tint shows the area is the chart's.
    p.fillRect(rect(), QColor(163, 180, 183));
    p.setPen(QPen(QColor(120, 138, 142), 1));
    const int step = 80;
    // Starting half a step in keeps lines off the left edge: a width of 200 gets them at 40 and
    // 120.
    for (int x = step / 2; x < width(); x += step) p.drawLine(x, 0, x, height());
    for (int y = step / 2; y < height(); y += step) p.drawLine(0, y, width(), y);
    QFont f = font();
    f.setPointSize(m_compact ? 8 : 12);
    p.setFont(f);
    p.setPen(QColor(60, 70, 75));
    p.drawText(rect(), Qt::AlignCenter, m_compact ? "Overview" : "No chart loaded");
    if (!m_note.isEmpty()) {
        f.setPointSize(m_compact ? 7 : 10);
        p.setFont(f);
        // Centring in a rectangle whose top is lowered by 50 moves the text down by half of that,
        // 25 pixels.
        p.drawText(rect().adjusted(0, m_compact ? 30 : 50, 0, 0), Qt::AlignCenter, m_note);
    }
    if (m_compact) {
        p.setPen(QPen(QColor(60, 70, 75), 2));
        // The inset keeps the two-pixel frame from being cut off at the widget's edge.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

}  // namespace orveld
