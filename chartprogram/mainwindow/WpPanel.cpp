#include "chartprogram/mainwindow/WpPanel.h"

#include "chartprogram/common/UiColours.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

namespace orveld {
namespace {

constexpr int kArrowBox = 45;

// The pictures are drawn in the interface colours of the colour scheme (the application palette carries
// the scheme's system colours), so they darken at night with the rest of the panel.
QColor buttonFace() { return QGuiApplication::palette().color(QPalette::Button); }
QColor windowText() { return QGuiApplication::palette().color(QPalette::WindowText); }
QColor qcolour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QLabel* value(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setMinimumWidth(70);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

void PaintCrs(QImage& box, double deviationDeg) {
    box.fill(buttonFace());
    // Vertices in polar form (radius in pixels, angle in radians) about (22, 22): an arrow pointing up.
    static constexpr double kVertices[5][2] = {
        {20, -1.5708}, {13, -0.9828}, {20.6155, 1.1903}, {20.6155, 1.9513}, {13, -2.1588}};
    const double turn = deviationDeg * 3.14159265358979323846 / 180.0;
    QPoint points[5];
    for (int k = 0; k < 5; ++k) {
        const double a = kVertices[k][1] + turn;
        points[k] = QPoint(static_cast<int>(std::cos(a) * kVertices[k][0] + 22),
                           static_cast<int>(std::sin(a) * kVertices[k][0] + 22));
    }
    QPainter p(&box);
    p.setPen(windowText());
    p.setBrush(windowText());
    p.drawPolygon(points, 5);
}

QColor CrossTrackBarColour() { return qcolour(paletteColours().UINFO); }

void paintXTE(QImage& box, double crossTrackNm, double xtdLimitHundredths) {
    box.fill(buttonFace());
    const int h = box.width() / 2;
    int length = h;
    if (xtdLimitHundredths != 0) {
        const double scaled = h * crossTrackNm * 100.0 / xtdLimitHundredths;
        // Truncated, and never beyond half the box on either side.
        length = static_cast<int>(std::clamp(scaled, -static_cast<double>(h), static_cast<double>(h)));
    }
    QPainter p(&box);
    p.setPen(Qt::NoPen);
    p.setBrush(CrossTrackBarColour());
    const int left = std::min(h, h - length), right = std::max(h, h - length);
    if (right > left) p.drawRect(left, 0, right - left, box.height());
    p.setPen(windowText());
    p.drawLine(h, 0, h, box.height());
}

WpPanel::WpPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("WpPanel");
    setFrameShape(QFrame::Panel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    m_name = new QLabel(this);
    m_name->setObjectName("pnRouteName");
    m_btnWpEta = new QPushButton(this);
    m_btnWpEta->setObjectName("btnWpEta");
    grid->addWidget(m_name, 0, 0, 1, 3);

    // The normal content: every value on a line of its own.
    pnWpCts = new QWidget(this);
    pnWpCts->setObjectName("pnWpCts");
    auto* normal = new QGridLayout(pnWpCts);
    normal->setContentsMargins(0, 0, 0, 0);
    m_cts = value(pnWpCts);
    m_next = value(pnWpCts);
    m_rot = value(pnWpCts);
    m_dtgWp = value(pnWpCts);
    m_dtgEnd = value(pnWpCts);
    m_ttg = value(pnWpCts);
    m_eta = value(pnWpCts);
    m_xte = value(pnWpCts);
    m_dev = value(pnWpCts);
    const struct {
        const char* caption;
        QLabel* label;
    } rows[] = {{"CTS", m_cts}, {"Next", m_next}, {"ROT", m_rot}, {"DTG WOL", m_dtgWp}, {"TTG", m_ttg},
                {"DTG", m_dtgEnd}, {"ETA", m_eta}, {"XTE", m_xte}, {"Dev", m_dev}};
    int row = 0;
    for (const auto& r : rows) {
        auto* caption = new QLabel(QString::fromUtf8(r.caption), pnWpCts);
        if (r.label == m_eta) {
            // The ETA caption names its time base and steps it on a click.
            caption->setObjectName("txWpEta");
            caption->setText(QStringLiteral("ETA:"));
            caption->setCursor(Qt::PointingHandCursor);
            txWpEta = caption;
        }
        normal->addWidget(caption, row, 0);
        normal->addWidget(r.label, row, 1);
        ++row;
    }
    normal->setColumnMinimumWidth(2, kArrowBox + 6);
    grid->addWidget(pnWpCts, 1, 0, 1, 3);

    // The enlarged content in the same place: the course to steer, the next course, the time to go and the
    // cross-track distance in large figures, with its own "Pos." button.
    pnWpCtsX = new QWidget(this);
    pnWpCtsX->setObjectName("pnWpCtsX");
    auto* large = new QGridLayout(pnWpCtsX);
    large->setContentsMargins(0, 0, 0, 0);
    const auto bigValue = [this](const char* name, int pointSize) {
        QLabel* l = value(pnWpCtsX);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setPointSize(pointSize);
        l->setFont(f);
        return l;
    };
    m_ctsCaptionX = new QLabel(pnWpCtsX);
    m_ctsCaptionX->setObjectName("boxCTSX");
    large->addWidget(m_ctsCaptionX, 0, 0, 1, 2);
    m_ctsX = bigValue("txCTSX", 22);
    large->addWidget(m_ctsX, 1, 0, 1, 2);
    const struct {
        const char* caption;
        QLabel* label;
    } largeRows[] = {{"Next", m_nextX = bigValue("txCTS2X", 14)},
                     {"ROT", m_rotX = bigValue("txROT", 12)},
                     {"TTG", m_ttgX = bigValue("txTTGX", 14)},
                     {"XTE", m_xteX = bigValue("txXTEX", 14)}};
    row = 2;
    for (const auto& r : largeRows) {
        large->addWidget(new QLabel(QString::fromUtf8(r.caption), pnWpCtsX), row, 0);
        large->addWidget(r.label, row, 1);
        ++row;
    }
    m_xteUnitX = new QLabel(pnWpCtsX);
    m_xteUnitX->setObjectName("txXTEXnm");
    large->addWidget(m_xteUnitX, row - 1, 2);
    btnPositionX = new QPushButton(QStringLiteral("Pos."), pnWpCtsX);
    btnPositionX->setObjectName("btnPositionX");
    btnPositionX->setCheckable(true);
    btnPositionX->setFocusPolicy(Qt::NoFocus);
    large->addWidget(btnPositionX, row, 2);
    large->setColumnMinimumWidth(2, kArrowBox + 6);
    pnWpCtsX->hide();
    grid->addWidget(pnWpCtsX, 1, 0, 1, 3);

    grid->addWidget(m_btnWpEta, 2, 0, 1, 2);
    btnWpSpd = new QPushButton(this);
    btnWpSpd->setObjectName("btnWpSpd");
    btnWpSpd->setFocusPolicy(Qt::NoFocus);
    btnPosition2 = new QPushButton(QStringLiteral("Pos."), this);
    btnPosition2->setObjectName("btnPosition2");
    btnPosition2->setCheckable(true);
    btnPosition2->setFocusPolicy(Qt::NoFocus);
    // A row of their own across the panel: in the grid the "Pos." button widened the arrow's column and
    // cut the values (the course to steer lost its degrees).
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnWpSpd, 1);
    buttons->addWidget(btnPosition2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowMinimumHeight(4, 24);
    // A click on the panel or one of its labels switches the content (the ETA caption has its own).
    installEventFilter(this);
    for (QLabel* l : findChildren<QLabel*>()) l->installEventFilter(this);
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WpPanel::ShowEnlarged(bool enlarged) {
    if (Enlarged() == enlarged) return;
    pnWpCts->setVisible(!enlarged);
    pnWpCtsX->setVisible(enlarged);
    // One "Pos." button at a time: the enlarged content holds its own.
    btnPosition2->setVisible(!enlarged);
    update();
}

bool WpPanel::Enlarged() const { return !pnWpCtsX->isHidden(); }

void WpPanel::Show(const WpPanelTexts& t) {
    m_texts = t;
    m_name->setText(QString::fromStdString(t.routeName));
    // A route identifier takes the scheme's highlight pair (black on yellow by day, dimmed at night).
    const UiColourPair& pair = UiColourScheme().StatePairs[7];
    m_name->setStyleSheet(t.routeNameHighlighted ? QStringLiteral("background: %1; color: %2;")
                                                       .arg(qcolour(pair.Background).name(), qcolour(pair.Text).name())
                                                 : QString());
    m_btnWpEta->setText(QString::fromStdString(t.btnWpEta));
    m_cts->setText(QString::fromStdString(t.ctsCaption + " " + t.txCTS));
    m_next->setText(QString::fromStdString(t.txCTS2));
    m_rot->setText(QString::fromStdString(t.txROT));
    m_dtgWp->setText(QString::fromStdString(t.txDTGwp + " NM"));
    m_dtgEnd->setText(QString::fromStdString(t.txDTGend + " NM"));
    m_ttg->setText(QString::fromStdString(t.txTTG));
    m_eta->setText(QString::fromStdString(t.txETA));
    m_eta->setStyleSheet(t.etaRtaColour ? "color: #c00000;" : "");
    m_xte->setText(QString::fromStdString(t.txXTE + " " + t.txXTEXnm));
    m_dev->setText(QString::fromStdString(t.txDev));
    m_ctsCaptionX->setText(QString::fromStdString(t.ctsCaption));
    m_ctsX->setText(QString::fromStdString(t.txCTS));
    m_nextX->setText(QString::fromStdString(t.txCTS2X));
    m_rotX->setText(QString::fromStdString(t.txROT));
    m_ttgX->setText(QString::fromStdString(t.txTTG));
    m_xteX->setText(QString::fromStdString(t.txXTE));
    m_xteUnitX->setText(QString::fromStdString(t.txXTEXnm));
    update();
}

bool WpPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == txWpEta) {
            if (onEtaLabelClick) onEtaLabelClick();
            return true;
        }
        if (watched == this || qobject_cast<QLabel*>(watched) != nullptr) {
            if (onPanelClick) onPanelClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void WpPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QImage arrow(kArrowBox, kArrowBox, QImage::Format_RGB32);
    PaintCrs(arrow, m_texts.deviation);
    QImage bar(width() - 16, 14, QImage::Format_RGB32);
    paintXTE(bar, m_texts.crossTrack, m_texts.xtdLimitHundredths);
    QPainter p(this);
    p.drawImage(width() - kArrowBox - 8, 30, arrow);
    p.drawImage(8, height() - 22, bar);
}

}  // namespace orveld
