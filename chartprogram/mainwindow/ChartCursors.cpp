/*
 * Turns the chart's cursor codes into Qt cursors. ChartCursorShape() uses a system shape where one
 * fits, otherwise asks ChartCursorPicture() for a drawn image and adds the hot spot, and falls
 * back to a cross when there is no image. LoadChartCursors() registers the results under their
 * codes. The drawn pictures share one 32 by 32 pixel grid, so the hot spots must be changed
 * together with the drawing.
 */
#include "chartprogram/mainwindow/ChartCursors.h"

#include "chartprogram/mainwindow/SchemeCursors.h"

#include "chartprogram/overlays/ChartInput.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <cmath>

namespace orveld {

namespace {

constexpr int kSize = 32;

// An arrow from the centre towards the edge in the direction (dx, dy), black with a white rim so that it
// shows on day and night charts alike.
void drawArrow(QPainter& p, int dx, int dy)
{
    const QPointF c(15.5, 15.5);
    const double len = std::hypot(dx, dy);
    // Dividing by the length makes diagonal arrows as long as straight ones. For north, (0, -1),
    // the tip lies at (15.5, 1.5), the head's corners at x 7.5 and 23.5 on y 12.5, and the tail at
    // y 23.5, since y grows downwards.
    const QPointF u(dx / len, dy / len), n(-u.y(), u.x());
    const QPointF tip = c + u * 14.0, base = c + u * 3.0, tail = c - u * 8.0;
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(base + n * 8.0);
    head.lineTo(base - n * 8.0);
    head.closeSubpath();
    // The wide white pass must come first; the narrower black one on top then leaves a rim of 1.5
    // pixels along each side of the shaft.
    for (int pass = 0; pass < 2; ++pass) {
        const QColor colour = pass == 0 ? Qt::white : Qt::black;
        p.setPen(QPen(colour, pass == 0 ? 6 : 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(tail, base);
        p.setPen(QPen(colour, pass == 0 ? 3 : 1));
        p.setBrush(colour);
        p.drawPath(head);
    }
}

// Draws a cross in the same two passes. The gap leaves 4 pixels free on each side of the centre,
// so the point aimed at stays visible, and the ring has a radius of 8.
void drawCross(QPainter& p, bool ring, bool gap)
{
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3 : 1));
        p.setBrush(Qt::NoBrush);
        const int g = gap ? 4 : 0;
        p.drawLine(QPointF(1, 15.5), QPointF(15.5 - g, 15.5));
        p.drawLine(QPointF(15.5 + g, 15.5), QPointF(30, 15.5));
        p.drawLine(QPointF(15.5, 1), QPointF(15.5, 15.5 - g));
        p.drawLine(QPointF(15.5, 15.5 + g), QPointF(15.5, 30));
        if (ring) p.drawEllipse(QPointF(15.5, 15.5), 8, 8);
    }
}

}  // namespace

QImage ChartCursorPicture(int cursor)
{
    // A null image means there is no picture for the code, here and in the default case below;
    // ChartCursorShape() relies on it.
    if (cursor < kCursorDelete) return {};
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (cursor) {
    case kCursorMoveN: drawArrow(p, 0, -1); break;
    case kCursorMoveNE: drawArrow(p, 1, -1); break;
    case kCursorMoveE: drawArrow(p, 1, 0); break;
    case kCursorMoveSE: drawArrow(p, 1, 1); break;
    case kCursorMoveS: drawArrow(p, 0, 1); break;
    case kCursorMoveSW: drawArrow(p, -1, 1); break;
    case kCursorMoveW: drawArrow(p, -1, 0); break;
    case kCursorMoveNW: drawArrow(p, -1, -1); break;
    case kCursorEcdis: drawCross(p, true, true); break;
    case kCursorEcs: drawCross(p, false, true); break;
    case kCursorDelete:
    case kCursorDelArea:
        for (int pass = 0; pass < 2; ++pass) {
            p.setPen(QPen(pass == 0 ? QColor(Qt::white) : QColor(200, 0, 0), pass == 0 ? 5 : 3));
            p.drawLine(6, 6, 25, 25);
            p.drawLine(25, 6, 6, 25);
            // The area variant is the same red cross with a square around it.
            if (cursor == kCursorDelArea) {
                p.setBrush(Qt::NoBrush);
                p.drawRect(2, 2, 27, 27);
            }
        }
        break;
    case kCursorCut:
        for (int pass = 0; pass < 2; ++pass) {
            p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 4 : 2));
            p.setBrush(Qt::NoBrush);
            p.drawLine(4, 4, 22, 22);
            p.drawLine(28, 4, 10, 22);
            p.drawEllipse(QPointF(8, 25), 4, 4);
            p.drawEllipse(QPointF(24, 25), 4, 4);
        }
        break;
    case kCursorHook:
        for (int pass = 0; pass < 2; ++pass) {
            p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 5 : 3));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(16, 30), QPointF(16, 10));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right, so
            // this is the upper half of the ellipse. It runs from the shank at (16, 9) over to the
            // hook's point at (4, 9).
            p.drawArc(QRectF(4, 2, 12, 14), 0, 180 * 16);
        }
        break;
    default: return {};
    }
    return img;
}

QCursor ChartCursorShape(int cursor)
{
    switch (cursor) {
    case kCursorArrow: return QCursor(Qt::ArrowCursor);
    case kCursorDrag: return QCursor(Qt::DragMoveCursor);
    case kCursorHelp: return QCursor(Qt::WhatsThisCursor);
    default: break;
    }
    // An unknown code ends up here too and gets the cross, so callers receive a usable cursor for
    // any number.
    const QImage img = ChartCursorPicture(cursor);
    if (img.isNull()) return QCursor(Qt::CrossCursor);
    // Edge arrows aim at the edge they pan to; the others at their centre.
    int hx = 15, hy = 15;
    switch (cursor) {
    case kCursorMoveN: hy = 1; break;
    case kCursorMoveNE: hx = 30, hy = 1; break;
    case kCursorMoveE: hx = 30; break;
    case kCursorMoveSE: hx = 30, hy = 30; break;
    case kCursorMoveS: hy = 30; break;
    case kCursorMoveSW: hx = 1, hy = 30; break;
    case kCursorMoveW: hx = 1; break;
    case kCursorMoveNW: hx = 1, hy = 1; break;
    // The hook catches with the free end of its arc, so the hot spot sits there and not at the
    // centre.
    case kCursorHook: hx = 5, hy = 9; break;
    default: break;
    }
    return QCursor(QPixmap::fromImage(img), hx, hy);
}

void LoadChartCursors()
{
    // Each number is both the slot and the code passed to ChartCursorShape(), so a new cursor code
    // must be added here as well. The shapes are built from QPixmap, which needs the GUI
    // application to exist first.
    for (const int n : {5, 6, 7, 8, 9, 10, 17, 18, 19, 20, 21, 22, 23, 24, 25}) SetScreenCursor(n, ChartCursorShape(n));
}

}  // namespace orveld
