// MapView: foreground painting of the front picture with the danger and highlight overlays (main thread).
#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld {

// Shows the front picture in the window, with the overlays drawn on a copy so that the picture
// itself stays clean for the next paint. Until the view is initialised, Paint prepares a plain
// background picture itself; afterwards it signals wakeEvent when the front picture no longer fits
// the view and shows that picture only if its size equals the client area. PaintView joins picture
// and overlays in an off-screen image and copies the result to the painter in one step, holding
// the picture lock throughout. The overlays draw through the transform set here, whose y axis
// points up from the given origin.
void MapView::SetupCentredDC(QPainter* dc, std::int32_t originX, std::int32_t originY)
{
    if (!dc) return;
    dc->setTransform(QTransform(1, 0, 0, -1, originX, originY));
}

void MapView::FillBackground(QPainter* dc, const WinRect* rect)
{
    if (!dc) return;
    const QSize screen = ScreenSize();
    const WinRect r = rect ? *rect : WinRect{0, 0, screen.width(), screen.height()};
    // QRect takes its bottom-right point as inclusive, while right and bottom of a WinRect lie
    // just outside it, hence the -1: 0 to 100 fills 100 pixels.
    dc->fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).normalized(), BackgroundColour());
}

int MapView::Paint(QPainter* dc)
{
    if (!dc || !window) return 1;
    const QSize screen = window->ScreenSize();
    if (screen.width() > 0 && screen.height() > 0) {
        screenWidthCache = screen.width();
        screenHeightCache = screen.height();
    }
    WinRect client;
    (void)clientRect(&client);
    if (initialised && symbolisation && canvasProjection) {
        if (!bkDrawing && !sceneMatchesView(front, client) && wakeEvent) wakeEvent->set();
        bool sameSize = false;
        {
            // The lock covers only this check and is let go before the radar's imageLock is taken,
            // so that imageLock comes before the picture lock PaintView takes. PaintView therefore
            // tests the image for null again.
            const auto lock = LockPicture();
            sameSize = front.width == client.right - client.left && front.height == client.bottom - client.top && !front.image.isNull();
        }
        if (sameSize) {
            RadarOverlayManager* radar = radarOverlay != 0 ? RadarManager3() : nullptr;
            std::unique_lock<std::recursive_mutex> image;
            if (radar) image = std::unique_lock(radar->imageLock);
            PaintView(dc);
        }
        return 0;
    }
    bool prepared = false;
    {
        const auto lock = LockPicture();
        bool needsDrawing = true;
        QImage* picture = front.Prepare(ScreenSize(), client, {centreLon, centreLat}, scale, rotation, static_cast<std::int32_t>(ppmX), palette, 0,
                                          &needsDrawing);
        if (picture) {
            QPainter p(picture);
            FillBackground(&p, &client);
            prepared = true;
        }
    }
    if (prepared) {
        PaintView(dc);
    } else {
        dc->save();
        dc->resetTransform();
        dc->fillRect(QRect(0, 0, client.right - client.left, client.bottom - client.top), QGuiApplication::palette().button());
        dc->restore();
    }
    return 0;
}

void MapView::PaintView(QPainter* dc)
{
    const auto lock = LockPicture();
    if (front.image.isNull()) return;
    if (!dc) {
        if (window) window->Invalidate();
        return;
    }
    const WinRect s{0, 0, front.width, front.height};
    if (clearBeforePaint) {
        dc->save();
        dc->resetTransform();
        FillBackground(dc, &s);
        dc->restore();
    }
    WinRect logical;
    QPoint origin;
    CentredClientRect(s, &logical, &origin);
    const QSize screen = ScreenSize();
    // The compose image is kept between calls and replaced only when it is too small in one
    // direction. An 800 by 600 picture on a 1920 by 1080 screen makes it 1920 by 1080, so resizing
    // within the screen needs no new one.
    const QSize needed(std::max(screen.width(), front.width), std::max(screen.height(), front.height));
    // 32 bits like the pictures: the copies stay plain memory copies.
    if (compose.isNull() || compose.width() < needed.width() || compose.height() < needed.height())
        compose = QImage(needed, QImage::Format_RGB32);
    if (compose.isNull()) return;
    {
        QPainter cp(&compose);
        cp.setCompositionMode(QPainter::CompositionMode_Source);
        cp.drawImage(QPoint(0, 0), front.image);
        cp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        SetupCentredDC(&cp, origin.x(), origin.y());
        foreground.dc = &cp;
        foreground.rect = logical;
        foreground.projection = canvasProjection;
        foreground.viewport = canvasViewport;
        foreground.info = front.info;
        try {
            std::unique_lock<std::recursive_mutex> danger;
            if (dangerObjectsLock) danger = std::unique_lock(*dangerObjectsLock);
            PaintDangerObjects(&cp, logical.left, logical.top, logical.right, logical.bottom, foreground);
        } catch (...) {
            // A failing overlay never stops the chart from being shown.
        }
        try {
            PaintHighlight(&cp, logical.left, logical.top, logical.right, logical.bottom, foreground);
        } catch (...) {
        }
        // cp ends with this block, so foreground must not keep a pointer to it. The two catch
        // blocks let this line be reached even when an overlay throws.
        foreground.dc = nullptr;
    }
    dc->save();
    dc->resetTransform();
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    // compose can be larger than the front picture, so only the part the picture covers is copied.
    dc->drawImage(QPoint(0, 0), compose, QRect(0, 0, front.width, front.height));
    dc->restore();
}

}  // namespace orveld
