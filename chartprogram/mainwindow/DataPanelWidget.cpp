/*
 * Lays out the column of ship data and copies the values of a DataPanels object into it. The
 * constructor builds the grid from top to bottom with a running row counter, and addValue enters
 * each value label in a map under its name; refresh later finds the labels by these names and
 * passes them to show with their PanelControl. Depth, wind and drift each have a one-line panel
 * and a taller one, hidden at first, in the next row. Three small widgets paint the wind image,
 * the depth history and the drift dial from values stored by their setters. Panels built elsewhere
 * go into rows kept free for PlaceInColumn.
 */
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/common/UiColours.h"

#include "chartprogram/mainwindow/CursorPanels.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace orveld {

namespace {

// The look until setColours is called, which replaces the whole sheet; a rule added here is lost
// then unless it is added there too.
constexpr const char* kPanelStyle =
    "QWidget#DataPanels { background: #d4d0c8; }"
    "QLabel { color: #101010; }"
    "QLabel[role=\"caption\"] { color: #404040; font-size: 8pt; }"
    "QLabel[role=\"value\"] { background: #f4f4f0; border: 1px solid #909090; padding: 1px 4px; }"
    "QLabel[role=\"value\"][warning=\"true\"] { background: #ffd24d; }"
    "QLabel[role=\"value\"]:disabled { color: #8c8c8c; }";

constexpr int kCaptionWidth = 48;      // the captions' column, so that the panels' lines keep the grid's
constexpr int kLargePanelHeight = 166; // the enlarged depth, wind and drift panels

}  // namespace

WindRoseBox::WindRoseBox(QWidget* parent) : QWidget(parent) {
    setObjectName("pbWind");
    setMinimumSize(64, 64);
    // The upper limit of 164 pixels fits into the fixed height of the enlarged panel, 166.
    setMaximumSize(164, 164);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WindRoseBox::setImage(const QImage& image) {
    m_image = image;
    // Only schedules a repaint; the drawing happens later in paintEvent from the stored image.
    update();
}

void WindRoseBox::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter p(this);
    // The image is drawn as the largest square that fits, centred across the width and set against
    // the top edge. A box of 164 by 120 gives a side of 120 drawn at x = 22.
    const int side = std::min(width(), height());
    // Smoothing is switched on only when the image has to be scaled; at its own size it is drawn
    // pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, side != m_image.width());
    p.drawImage(QRect((width() - side) / 2, 0, side, side), m_image);
}

DepthHistoryChart::DepthHistoryChart(QWidget* parent) : QWidget(parent) {
    setObjectName("DepthChart");
    setMinimumHeight(40);
}

void DepthHistoryChart::setHistory(const std::array<double, 73>& depths) {
    // The entries run from oldest to newest: the last one is drawn at the left edge, the first one
    // at the right.
    m_depths = depths;
    update();
}

void DepthHistoryChart::setAreaColour(const QColor& colour) {
    m_area = colour;
    update();
}

void DepthHistoryChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double deepest = *std::max_element(m_depths.begin(), m_depths.end());
    // The deepest entry is the divisor of the vertical scale, so a history without a positive
    // depth draws nothing. Written as a negation, the test also turns away a NaN.
    if (!(deepest > 0)) return;
    const double w = width() - 1, h = height() - 1;
    const int n = static_cast<int>(m_depths.size());
    // Newest at x = 0: entry n - 1 - k at k / (n - 1) of the width; the area hangs from the top edge.
    QPolygonF area;
    // The outline starts and ends on the top edge, so the closed polygon fills the space between
    // that edge and the depth curve.
    area << QPointF(0, 0);
    for (int k = 0; k < n; ++k) {
        // Negative entries count as 0 and stay on the top edge. With w = 144 each of the 73
        // entries lies 2 pixels from the next: k = 0 takes entry 72 at x = 0, k = 72 takes entry 0
        // at x = 144. A depth of 10 with a deepest of 20 reaches half the height.
        const double depth = std::max(0.0, m_depths[static_cast<std::size_t>(n - 1 - k)]);
        area << QPointF(w * k / (n - 1), h * depth / deepest);
    }
    area << QPointF(w, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(m_area);
    p.drawPolygon(area);
}

DriftDial::DriftDial(QWidget* parent) : QWidget(parent) {
    setObjectName("sDrift");
    setMinimumSize(64, 64);
    setMaximumSize(164, 164);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void DriftDial::setValues(double driftKnots, double headingDeg, double setDeg) {
    // refresh passes the values on each run, so unchanged ones return here and cost no repaint.
    if (driftKnots == m_drift && headingDeg == m_heading && setDeg == m_set) return;
    m_drift = driftKnots;
    m_heading = headingDeg;
    m_set = setDeg;
    update();
}

void DriftDial::paintEvent(QPaintEvent*) {
    // Painted from back to front: face, ticks, letters, the two pointers, then the number box over
    // the middle. Angles run clockwise from the top, so a point at distance d is x + d sin a, y -
    // d cos a, with the minus because y grows downwards; 90 degrees lies to the right.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    // The 4 pixels leave a margin of 2 on each side, so that the rim is not cut off: a widget of
    // 164 by 164 gives a radius of 80.
    const double side = std::min(width(), height()) - 4;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = side / 2.0;
    p.setPen(QPen(text, 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(c, r, r);
    // Ticks every 10 degrees, longer every 30; the cardinal letters inside.
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * M_PI / 180.0;
        const double inner = r - (deg % 30 == 0 ? 8 : 4);
        p.drawLine(QPointF(c.x() + inner * std::sin(a), c.y() - inner * std::cos(a)),
                   QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a)));
    }
    QFont small = font();
    small.setPointSize(7);
    p.setFont(small);
    const char* letters[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        // Each letter is centred in a 16 pixel box 16 pixels inside the rim, so at the four
        // cardinal points the box ends at r - 8, just where the long ticks begin.
        const QPointF at(c.x() + (r - 16) * std::sin(a), c.y() - (r - 16) * std::cos(a));
        p.drawText(QRectF(at.x() - 8, at.y() - 8, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters[i]));
    }
    // Draws a line along one bearing between two distances from the centre. A negative start lies
    // on the opposite side, which is how the heading line crosses the whole dial.
    const auto pointer = [&](double deg, const QColor& colour, double from, double to, double w) {
        const double a = deg * M_PI / 180.0;
        p.setPen(QPen(colour, w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + from * std::sin(a), c.y() - from * std::cos(a)),
                   QPointF(c.x() + to * std::sin(a), c.y() - to * std::cos(a)));
    };
    // Pointer 1 the heading (a thin line across), pointer 2 the set (a bold arrow outwards).
    pointer(m_heading, text, -(r - 10), r - 10, 1.5);
    const QColor setColour(0x10, 0x50, 0xC0);
    // The shaft ends inside the arrowhead, so that its round cap does not show. With a radius of
    // 80 it runs from 18 to 68, and the head from its base at 62 to its tip at 74.
    pointer(m_set, setColour, 18, r - 12, 4);
    {
        const double a = m_set * M_PI / 180.0;
        const QPointF tip(c.x() + (r - 6) * std::sin(a), c.y() - (r - 6) * std::cos(a));
        const double back = r - 18;
        // The base corners lie 0.12 radians, about 7 degrees, to either side of the set; at a
        // distance of 62 this makes the head about 15 pixels wide.
        const QPointF left(c.x() + back * std::sin(a - 0.12), c.y() - back * std::cos(a - 0.12));
        const QPointF right(c.x() + back * std::sin(a + 0.12), c.y() - back * std::cos(a + 0.12));
        p.setPen(Qt::NoPen);
        p.setBrush(setColour);
        p.drawPolygon(QPolygonF({tip, left, right}));
    }
    QFont big = font();
    big.setPointSize(11);
    big.setBold(true);
    p.setFont(big);
    // Pen and brush must be set again, as the arrowhead left no pen and a blue brush. The filled
    // box then covers the pointers where they pass behind the number.
    p.setPen(text);
    p.setBrush(palette().color(QPalette::Base));
    const QRectF centre(c.x() - 26, c.y() - 11, 52, 22);
    p.drawRect(centre);
    char value[32];
    std::snprintf(value, sizeof value, "%.1f", m_drift);
    p.drawText(centre, Qt::AlignCenter, QString::fromLatin1(value));
}

DataPanelWidget::DataPanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("DataPanels");
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 6, 4, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    int row = 0;
    // Puts a caption into the current row without moving on, so the caller must advance the row
    // after placing the value; line does this, and so does the clock below.
    const auto caption = [&](const char* text) {
        auto* c = new QLabel(QString::fromLatin1(text), this);
        c->setProperty("role", "caption");
        c->setFixedWidth(kCaptionWidth);
        grid->addWidget(c, row, 0);
    };
    const auto line = [&](const char* text, const char* name, int size, const char* extra = nullptr) {
        caption(text);
        grid->addWidget(addValue(name, size), row, 1);
        if (extra) grid->addWidget(addValue(extra, 9), row, 2);
        ++row;
    };
    line("Date", "TimeDateLabel", 10);
    caption("Time");
    {
        // Hours, separator and minutes sit in a small grid of their own without spacing, so that
        // they read as one time within a single cell of the column.
        auto* clock = new QWidget(this);
        auto* h = new QGridLayout(clock);
        h->setContentsMargins(0, 0, 0, 0);
        h->setHorizontalSpacing(0);
        h->addWidget(addValue("TimeHrLabel", 12), 0, 0);
        QLabel* sep = addValue("TimeSepLabel", 12);
        sep->setText(":");
        // The caption role takes the box of a value off the separator between the two figures.
        sep->setProperty("role", "caption");
        h->addWidget(sep, 0, 1);
        h->addWidget(addValue("TimeMinLabel", 12), 0, 2);
        grid->addWidget(clock, row++, 1);
    }
    // The own-ship panel and, in its place, the enlarged one: each a grid of caption, value and extra value.
    const auto shipPanel = [&](const char* name, std::initializer_list<std::tuple<const char*, const char*, int, const char*>> lines) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(name));
        auto* g = new QGridLayout(panel);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(3);
        int r = 0;
        for (const auto& [text, value, size, extra] : lines) {
            auto* c = new QLabel(QString::fromLatin1(text), panel);
            c->setProperty("role", "caption");
            c->setFixedWidth(kCaptionWidth);
            g->addWidget(c, r, 0);
            QLabel* v = addValue(value, size);
            // addValue creates the label as a child of the column; moved to the panel, it hides
            // and shows with it and is found by findChildren below.
            v->setParent(panel);
            // A value without an extra one takes the extra's column too: the wide positions then leave the
            // extras ("9 sat", the COG and SOG references) their room inside the column.
            g->addWidget(v, r, 1, 1, extra ? 1 : 2);
            if (extra) {
                QLabel* e = addValue(extra, 9);
                e->setParent(panel);
                g->addWidget(e, r, 2);
            }
            ++r;
        }
        g->setColumnStretch(1, 1);
        // Panel and labels alike send their presses to eventFilter, so a click anywhere on the
        // ship's values counts.
        panel->installEventFilter(this);
        for (QLabel* l : panel->findChildren<QLabel*>()) l->installEventFilter(this);
        // The row is not advanced here, so both ship panels go into the same cells; it moves on
        // only after the second one.
        grid->addWidget(panel, row, 0, 1, 4);
        return panel;
    };
    GpsPanel = shipPanel("GpsPanel", {{"Lat", "txLat", 13, nullptr},
                                      {"Lon", "txLon", 13, nullptr},
                                      {"Pos", "txGPS", 10, "txSats"},
                                      {"COG", "txCOG", 13, "txCOGref"},
                                      {"SOG", "txSOG", 13, "txSOGref"},
                                      {"HDG", "txHDT", 13, "txHDG2"},
                                      {"STW", "txSTW", 12, nullptr}});
    GpsPanelX = shipPanel("GpsPanelX", {{"COG", "txCOGX", 24, "txCOGrefX"},
                                        {"SOG", "txSOGX", 24, "txSOGrefX"},
                                        {"HDG", "txHDTX", 24, "txHDG2X"},
                                        {"STW", "txSTWX", 20, nullptr}});
    // Both panels share one place, so only one may show at a time; the column starts with the
    // normal one.
    GpsPanelX->hide();
    ++row;
    // The cursor panels (one shown at a time) share one place below the ship's values.
    cursorPanels = new CursorPanels(this);
    for (QFrame* panel : {cursorPanels->CursPanel, cursorPanels->CursPanelB, cursorPanels->CursPanelX, cursorPanels->CursPanelY})
        grid->addWidget(panel, row, 0, 1, 4);
    ++row;
    // The bearing panel with its bevel, the route panel with its bevel and the RidEzevuzu panel: rows kept
    // for the main window.
    m_firstPlaceRow = row;
    // Five rows stay empty here. PlaceInColumn adds the place's number to the first of them, so
    // the numbers must stay within 0 to 4; a 5 would land on the depth panel's row.
    row += 5;
    const auto arrowButton = [](QWidget* parent, const char* name, Qt::ArrowType arrow) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // A normal data panel: one line of the column with its caption, values and the button that opens the
    // enlarged variant.
    const auto rowPanel = [&](const char* name, const char* text, const char* value, int size, const char* extra,
                              const char* opener) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(name));
        auto* h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto* c = new QLabel(QString::fromLatin1(text), panel);
        c->setProperty("role", "caption");
        c->setFixedWidth(kCaptionWidth);
        h->addWidget(c);
        QLabel* v = addValue(value, size);
        v->setParent(panel);
        // The stretch gives the value the width that caption, extra value and button leave over.
        h->addWidget(v, 1);
        if (extra) {
            QLabel* e = addValue(extra, 9);
            e->setParent(panel);
            h->addWidget(e);
        }
        QToolButton* b = arrowButton(panel, opener, Qt::DownArrow);
        h->addWidget(b);
        grid->addWidget(panel, row++, 0, 1, 4);
        // Panel and button come back as a pair, so that std::tie can store both in the members in
        // one step.
        return std::pair{panel, b};
    };
    // An enlarged data panel: a fixed height, its content and the button that closes it at the top right.
    const auto largePanel = [&](const char* name, QWidget* content, const char* closer) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setFixedHeight(kLargePanelHeight);
        auto* h = new QGridLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        content->setParent(panel);
        // The content covers two rows, which leaves two cells beside it: the upper for the closing
        // button, the lower free for one more, used by the wind panel.
        h->addWidget(content, 0, 0, 2, 1);
        h->setColumnStretch(0, 1);
        QToolButton* b = arrowButton(panel, closer, Qt::UpArrow);
        h->addWidget(b, 0, 1, Qt::AlignTop);
        // Hidden until opened; a hidden widget takes no room in the grid, so the column stays
        // compact.
        panel->hide();
        grid->addWidget(panel, row++, 0, 1, 4);
        return std::pair{panel, b};
    };
    std::tie(DepthPanel, btnDepthDn) = rowPanel("DepthPanel", "Depth m", "txDpt", 13, nullptr, "btnDepthDn");
    {
        auto* big = new QWidget(this);
        auto* v = new QVBoxLayout(big);
        v->setContentsMargins(6, 4, 6, 4);
        auto* c = new QLabel(QStringLiteral("Depth m"), big);
        c->setProperty("role", "caption");
        v->addWidget(c);
        // Its name is not in the table of refresh; the text is copied there from txDpt.
        txDptX = addValue("txDptX", 40);
        txDptX->setParent(big);
        txDptX->setAlignment(Qt::AlignCenter);
        v->addWidget(txDptX, 1);
        DepthChart = new DepthHistoryChart(big);
        v->addWidget(DepthChart, 1);
        std::tie(DepthPanelX, btnDepthUp) = largePanel("DepthPanelX", big, "btnDepthUp");
    }
    std::tie(WindPanel, btnWindDn) = rowPanel("WindPanel", "Wind", "txWndDir", 11, "txWndSpd", "btnWindDn");
    {
        pbWind = new WindRoseBox(this);
        std::tie(WindPanelX, btnWindUp) = largePanel("WindPanelX", pbWind, "btnWindUp");
        btnTR = new QToolButton(WindPanelX);
        btnTR->setObjectName("btnTR");
        btnTR->setText(QStringLiteral("T"));
        // The cast relies on largePanel giving its panel a QGridLayout; if that layout type
        // changes, this line must change too.
        static_cast<QGridLayout*>(WindPanelX->layout())->addWidget(btnTR, 1, 1, Qt::AlignBottom);
    }
    std::tie(DriftPanel, btnDriftDn) = rowPanel("DriftPanel", "Set", "txDriftDir", 11, "txDriftSpd", "btnDriftDn");
    {
        sDrift = new DriftDial(this);
        std::tie(DriftPanelX, btnDriftUp) = largePanel("DriftPanelX", sDrift, "btnDriftUp");
    }
    line("D.R.", "txDRcrs", 10, "txDRspd");
    line("Trip NM", "iOdometer1", 10);
    grid->addWidget(addValue("pnChartTimer", 10), row++, 0, 1, 3);
    grid->addWidget(addValue("pnRadarMsg", 9), row++, 0, 1, 3);
    grid->addWidget(addValue("pnApMode", 9), row++, 0, 1, 3);
    // The row counter now stands one past the last line. The empty row there takes all spare
    // height, which keeps the panels together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    m_labels.at("TimeSepLabel")->setProperty("role", "caption");
    // These two texts are fixed; refresh only shows or hides the labels.
    m_labels.at("txHDG2")->setText("2");
    m_labels.at("txHDG2X")->setText("2");
}

bool DataPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (onGpsPanelClick) onGpsPanelClick();
        // The press is used up even when no callback is set, so it does not travel from a label to
        // the panel and count twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataPanelWidget::PlaceInColumn(DataColumnPlace place, QWidget* panel) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (grid == nullptr || panel == nullptr) return;
    // The panel becomes a child of this widget and stays hidden after placing; whoever placed it
    // has to show it. A null panel is ignored.
    panel->setParent(this);
    panel->hide();
    grid->addWidget(panel, m_firstPlaceRow + static_cast<int>(place), 0, 1, 4);
}

QLabel* DataPanelWidget::addValue(const char* name, int pointSize) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", "value");
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(pointSize >= 12);
    l->setFont(f);
    // The name is the key by which label and refresh find the widget, so it must be unique: a
    // second label of the same name would take the entry, and the first would no longer be
    // updated.
    m_labels[name] = l;
    return l;
}

void DataPanelWidget::setColours(const QColor& face, const QColor& text, const QColor& field, const QColor& dim,
                                 const QColor& warningBack, const QColor& warningText) {
    // The captions are dimmer than the values but still read on the face (the dim colour itself is a border's).
    const auto ui = [](const QColor& c) { return RgbColour(c.red(), c.green(), c.blue()); };
    // The dim colour goes through LegibleOn with the face as background, and only the result
    // serves the captions; the borders and disabled values below keep the dim colour itself.
    const UiColour captionUi = LegibleOn(ui(dim), {ui(face)});
    const QColor caption(RedOf(captionUi), GreenOf(captionUi), BlueOf(captionUi));
    // The new sheet replaces the old one as a whole, so each rule is written again, not just the
    // colours that differ. The places are filled by number, not by position: %7, the caption
    // colour, stands early in the text but comes last in the arguments, and %4 is used twice.
    setStyleSheet(QStringLiteral("QWidget#DataPanels { background: %1; }"
                                 "QLabel { color: %2; }"
                                 "QLabel[role=\"caption\"] { color: %7; font-size: 8pt; }"
                                 "QLabel[role=\"value\"] { background: %3; border: 1px solid %4; padding: 1px 4px; }"
                                 "QLabel[role=\"value\"][warning=\"true\"] { background: %5; color: %6; }"
                                 "QLabel[role=\"value\"]:disabled { color: %4; }")
                      .arg(face.name(), text.name(), field.name(), dim.name(), warningBack.name(), warningText.name(), caption.name()));
}

QLabel* DataPanelWidget::label(const std::string& name) const {
    const auto it = m_labels.find(name);
    // An unknown name gives null instead of adding an entry to the map, and show passes over a
    // null label.
    return it == m_labels.end() ? nullptr : it->second;
}

void DataPanelWidget::show(QLabel* l, const PanelControl& c) {
    if (!l) return;
    const QString text = os::toQString(c.text);
    // Text and hint are written only when they differ, so a refresh with the same values does not
    // make the layout work again.
    if (l->text() != text) l->setText(text);
    const QString hint = os::toQString(c.hint);
    if (l->toolTip() != hint) l->setToolTip(hint);
    l->setEnabled(c.enabled);
    l->setVisible(c.visible);
    // The offset is set as the whole left margin, not added to the present one, so repeated calls
    // do not push the text further.
    l->setContentsMargins(c.offsetX, 0, 0, 0);
    if (l->property("warning").toBool() != c.warningColours) {
        l->setProperty("warning", c.warningColours);
        // A style sheet does not look at a dynamic property again when it changes. Removing and
        // applying the style makes the warning selector match anew, and the test above limits this
        // cost to real changes.
        l->style()->unpolish(l);
        l->style()->polish(l);
    }
}

void DataPanelWidget::refresh(const DataPanels& p) {
    // The table ties each label's name to its control in p. It holds plain pointers, so it is good
    // only for the length of this call.
    const std::pair<const char*, const PanelControl*> controls[] = {
        {"TimeDateLabel", &p.TimeDateLabel}, {"TimeHrLabel", &p.TimeHrLabel},   {"TimeMinLabel", &p.TimeMinLabel},
        {"txLat", &p.txLat},                 {"txLon", &p.txLon},               {"txGPS", &p.txGPS},
        {"txSats", &p.txSats},               {"txCOG", &p.txCOG},               {"txCOGref", &p.txCOGref},
        {"txSOG", &p.txSOG},                 {"txSOGref", &p.txSOGref},         {"txHDT", &p.txHDT},
        {"txSTW", &p.txSTW},                 {"txDpt", &p.txDpt},               {"txDriftDir", &p.txDriftDir},
        {"txDriftSpd", &p.txDriftSpd},       {"txWndDir", &p.txWndDir},         {"txWndSpd", &p.txWndSpd},
        {"txDRcrs", &p.txDRcrs},             {"txDRspd", &p.txDRspd},           {"pnChartTimer", &p.pnChartTimer},
        {"pnRadarMsg", &p.pnRadarMsg},       {"pnApMode", &p.pnApMode},         {"txCOGX", &p.txCOGX},
        {"txCOGrefX", &p.txCOGrefX},         {"txSOGX", &p.txSOGX},             {"txSOGrefX", &p.txSOGrefX},
        {"txHDTX", &p.txHDTX},               {"txSTWX", &p.txSTWX},
    };
    for (const auto& [name, control] : controls) show(label(name), *control);
    // The large figure has no control of its own and follows the small one, so this must come
    // after the loop has updated txDpt. The constructor always registers txDpt, so that lookup is
    // not null.
    if (txDptX && txDptX->text() != label("txDpt")->text()) txDptX->setText(label("txDpt")->text());
    // In the order of setValues, the centre value is the drift in knots, pointer 1 the heading and
    // pointer 2 the set.
    if (sDrift) sDrift->setValues(p.sDrift.centre, p.sDrift.pointer1, p.sDrift.pointer2);
    // The separator blinks by visibility; keep its place in the clock.
    if (QLabel* sep = label("TimeSepLabel")) sep->setText(p.TimeSepLabel.visible ? ":" : " ");
    if (QLabel* second = label("txHDG2")) second->setVisible(p.txHDG2.visible);
    if (QLabel* second = label("txHDG2X")) second->setVisible(p.txHDG2X.visible);
    // Runs after the loop on purpose: show has set these two by their own controls, and the
    // visibility of pnDR then overrides it for both.
    for (const char* dr : {"txDRcrs", "txDRspd"})
        if (QLabel* l = label(dr)) l->setVisible(p.pnDR.visible);
    if (QLabel* trip = label("iOdometer1")) {
        char text[32];
        // One decimal place: 12.34 shows as "12.3".
        std::snprintf(text, sizeof text, "%.1f", p.iOdometer1);
        trip->setText(QString::fromLatin1(text));
    }
}

}  // namespace orveld
