/*
 * Paints the start-up picture once, when the window is constructed, and keeps it, so that later
 * paint events only copy it to the screen. Two labels lie over it: the progress text, changed by
 * callers during start-up, and the version text, worked out anew at each show from the installed
 * probe. The free functions reach the window through a guarded pointer, so they can be called
 * before it exists and after it is gone.
 */
#include "chartprogram/startup/Splash.h"

#include "platform/os/TextCodec.h"

#include <QtCore/QPointF>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>

#include <cmath>
#include <numbers>
#include <utility>

namespace orveld {

QPointer<TfrmSplash> frmSplash;

namespace {

// A function-local static is built on first use, so a probe can be installed even while other
// statics are being initialised. The reference lets the setter and the reader share one object.
std::function<int()>& engineVersionProbe() {
    static std::function<int()> probe;
    return probe;
}

// The labels' cream colour.
const QColor kCream(255, 251, 208);

// Replaces every ".x." (any letter case) left to right, without overlaps, as the version rule wants.
std::string replaceVersionMarker(std::string text, std::string_view by) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The length test comes first and keeps the two look-ahead reads inside the text. The dot
        // of "Ver." is followed by a space and is copied as it stands.
        if (i + 3 <= text.size() && text[i] == '.' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            text[i + 2] == '.') {
            out += by;
            // The closing dot is consumed with the marker, so ".x.x." becomes ".2.x." and not
            // ".2.2.".
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Works in coordinates centred on the rose, with angles clockwise from north. As y grows
// downwards, a direction is (sin a, -cos a): 90 degrees gives (radius, 0), to the right. The saved
// painter state keeps the shift of origin from reaching later drawing.
void drawCompassRose(QPainter& p, QPointF centre, double radius) {
    p.save();
    p.translate(centre);
    p.setPen(QPen(QColor(255, 251, 208, 150), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), radius, radius);
    p.drawEllipse(QPointF(0, 0), radius * 0.82, radius * 0.82);
    // Ticks every 10 degrees, longer every 30.
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * std::numbers::pi / 180.0;
        const double inner = (deg % 30 == 0) ? radius * 0.82 : radius * 0.9;
        p.drawLine(QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                   QPointF(std::sin(a) * radius, -std::cos(a) * radius));
    }
    // Eight-point star: cardinal points long, intercardinal short, each half lit and half shaded.
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4.0;
        // Even k are north, east, south and west; odd k lie between them.
        const double len = (k % 2 == 0) ? radius * 0.78 : radius * 0.45;
        const double w = radius * 0.11;
        const QPointF tip(std::sin(a) * len, -std::cos(a) * len);
        // Base corner a quarter turn anticlockwise from the tip; for north it is (-w, 0). The
        // right corner is its mirror image through the centre, so the two triangles share the
        // middle line.
        const QPointF left(std::sin(a - std::numbers::pi / 2) * w, -std::cos(a - std::numbers::pi / 2) * w);
        const QPointF right(-left.x(), -left.y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 251, 208, k == 0 ? 255 : 220));
        p.drawPolygon(QPolygonF({QPointF(0, 0), tip, left}));
        p.setBrush(QColor(150, 120, 60, 220));
        p.drawPolygon(QPolygonF({QPointF(0, 0), tip, right}));
    }
    QFont f("DejaVu Sans", 9, QFont::Bold);
    p.setFont(f);
    p.setPen(kCream);
    p.drawText(QRectF(-10, -radius - 16, 20, 14), Qt::AlignCenter, "N");
    p.restore();
}

}  // namespace

void SetEngineVersionProbe(std::function<int()> probe) {
    engineVersionProbe() = std::move(probe);
}

int SplashEngineVersion() {
    const auto& probe = engineVersionProbe();
    // Calling an empty std::function would throw, hence the test.
    return probe ? probe() : kUnknownEngineVersion;
}

std::string SplashVersionText(int engineVersion) {
    return replaceVersionMarker("Ver. 4.7.x.31", engineVersion >= kEngineVersionSecondGeneration ? ".2." : ".1.");
}

QImage TfrmSplash::splashPicture() {
    QImage img(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Deep sea at the bottom, lighter towards the horizon.
    QLinearGradient sea(0, 0, 0, kSplashHeight);
    sea.setColorAt(0.0, QColor(22, 64, 104));
    sea.setColorAt(1.0, QColor(6, 22, 44));
    // A new QImage has undefined pixels; this fill covers all of them before anything is drawn on
    // top.
    p.fillRect(img.rect(), sea);

    // Graticule of a Mercator chart: meridians evenly spaced, parallels drawing apart northwards.
    p.setPen(QPen(QColor(120, 170, 210, 60), 1));
    for (int x = 19; x < kSplashWidth; x += 40) p.drawLine(x, 0, x, kSplashHeight);
    for (int k = 0; k < 8; ++k) {
        // The square term widens the gaps: y runs 268, 233.1, 196.4 and so on. At k = 7 it is
        // -14.1, above the picture, and that line is left out.
        const double y = kSplashHeight - 18 - k * 34.0 - k * k * 0.9;
        if (y > 0) p.drawLine(QPointF(0, y), QPointF(kSplashWidth, y));
    }

    // A stretch of coast with a shallow-water band, in chart colours.
    QPainterPath land;
    land.moveTo(0, 0);
    land.lineTo(150, 0);
    land.cubicTo(140, 30, 175, 45, 150, 70);
    land.cubicTo(130, 92, 95, 80, 80, 110);
    land.cubicTo(66, 138, 30, 132, 0, 150);
    land.closeSubpath();
    // The wide stroke goes first. The land filled over it hides the inner half, which leaves about
    // 5 pixels of shallow water outside the coast.
    p.setPen(QPen(QColor(115, 182, 239, 120), 10));
    p.setBrush(Qt::NoBrush);
    p.drawPath(land);
    p.setPen(QPen(QColor(60, 50, 30), 1.5));
    p.setBrush(QColor(201, 185, 122));
    p.drawPath(land);

    // A planned route with its waypoints and the own ship on it.
    const QPointF wps[] = {{30, 236}, {140, 196}, {230, 170}, {275, 128}};
    p.setPen(QPen(QColor(255, 128, 60, 200), 2, Qt::DashLine));
    for (std::size_t i = 0; i + 1 < std::size(wps); ++i) p.drawLine(wps[i], wps[i + 1]);
    p.setPen(QPen(QColor(255, 128, 60), 1.5));
    for (const auto& wp : wps) p.drawEllipse(wp, 5, 5);
    {
        p.save();
        // On the first leg, heading along it (bearing of (110, -40) is about 70 degrees).
        p.translate(85, 216);
        // The origin is now the midpoint of the first leg, (30, 236) to (140, 196). The hull is
        // defined with its bow upwards, and a positive angle turns it clockwise on screen.
        p.rotate(70);
        QPolygonF hull({QPointF(0, -14), QPointF(6, -4), QPointF(6, 12), QPointF(-6, 12), QPointF(-6, -4)});
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 251, 208));
        p.drawPolygon(hull);
        p.restore();
    }

    drawCompassRose(p, QPointF(350, 205), 55);

    // The name of the system.
    QFont title("DejaVu Serif", 34, QFont::Bold);
    p.setFont(title);
    // The dark copy is drawn first, 2 pixels right and down, and serves as the shadow of the cream
    // title.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QRectF(172, 22, 260, 50), Qt::AlignRight | Qt::AlignVCenter, "ORVELD");
    p.setPen(kCream);
    p.drawText(QRectF(170, 20, 260, 50), Qt::AlignRight | Qt::AlignVCenter, "ORVELD");
    QFont sub("DejaVu Sans", 9);
    p.setFont(sub);
    p.setPen(QColor(200, 220, 235));
    p.drawText(QRectF(170, 68, 260, 16), Qt::AlignRight | Qt::AlignVCenter, "Chart display and navigation");

    p.setPen(QPen(QColor(255, 251, 208, 180), 1));
    p.setBrush(Qt::NoBrush);
    // An outlined rectangle reaches one pixel beyond its width and height, so it is shrunk by one
    // to keep the right and bottom edges visible.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(splashPicture()) {
    setObjectName("frmSplash");
    // Without this, closing the splash while it is the last visible window could end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The form takes the picture's height.
    setFixedSize(kSplashWidth, m_picture.height());

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(9);

    // Placeholder text; FormShow() replaces it before the window is seen.
    txVer = new QLabel("Ver. 4.7.1", this);
    txVer->setObjectName("txVer");
    txVer->setFont(bold);
    txVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txVer->setGeometry(kSplashWidth - 10 - 200, 88, 200, 18);

    txInfo = new QLabel("Process start", this);
    txInfo->setObjectName("txInfo");
    txInfo->setFont(bold);
    txInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txInfo->setGeometry(10, m_picture.height() - 26, 300, 18);

    for (QLabel* label : {txVer, txInfo}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kCream);
        label->setPalette(pal);
    }

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without a primary screen the position is left to the window system.
        const QRect avail = screen->geometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::ShowInfo(std::string_view text) {
    // Text sent while the window is hidden is dropped, not kept for the next show.
    if (isVisible()) txInfo->setText(os::toQString(text));
    txInfo->repaint();
}

void TfrmSplash::btnOKClick() {
    close();
}

void TfrmSplash::FormShow() {
    txVer->setText(os::toQString(SplashVersionText(SplashEngineVersion())));
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

void TfrmSplash::showEvent(QShowEvent* event) {
    // The version is asked for at show time, so a probe installed after construction still counts.
    QWidget::showEvent(event);
    FormShow();
}

void TfrmSplash::mousePressEvent(QMouseEvent* event) {
    // A click on the picture dismisses it.
    if (event->button() == Qt::LeftButton) btnOKClick();
}

void SplashShowInfo(std::string_view text) {
    if (frmSplash) frmSplash->ShowInfo(text);
}

void DestroySplash() {
    // An empty pointer yields null here, and deleting null does nothing.
    delete frmSplash.data();
    frmSplash = nullptr;
}

void CloseSplash() {
    if (frmSplash) frmSplash->close();
}

}  // namespace orveld
