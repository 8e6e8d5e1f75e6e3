/*
 * Draws a day's tide curve and a stream rose and runs the window that holds both, each on its own
 * page. ShowTideObject loads a station into one of two calculators, lends that calculator to the
 * page's diagram and shows the window; from then on UpdateForViewTime fills the panels and
 * repaints. The window owns the calculators, while the diagrams hold plain pointers that hiding
 * clears. The shared state is the chosen time, the GMT/local choice and a few flags: m_hasStation
 * lets updates through, m_busy silences the date pickers while code moves them, and
 * m_displayValues tells the regular values from those under the cursor.
 */
#include "chartprogram/tools/TTideWin.h"

#include "chartprogram/tools/WindowPlacement.h"
#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/UiColours.h"

#include <QtCore/QDate>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>
#include <cmath>

namespace orveld {

using chartengine::GeoObject;

namespace {

// 145 points make 144 steps of ten minutes: index 0 is the date's midnight, index 72 is noon and
// index 144 is the next midnight. Samples divides by 144 and the painter by kSamples - 1, so these
// must change together.
constexpr int kSamples = 24 * 6 + 1;   // every 10 minutes, both midnights

// The colour value holds red in its lowest byte, as 0x00BBGGRR: 0x0000A0FF gives red 255, green
// 160, blue 0. QColor's own integer constructor expects red and blue the other way round.
QColor FromUi(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Starts with the same "---" that later stands for a missing value, so a panel reads correctly
// before its first update. The fixed plain text format keeps Qt from reading any value as markup.
QLabel* Panel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(QStringLiteral("---"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(110);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A width of 0 leaves the button's width to the layout.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, int width = 0)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (width > 0) b->setFixedWidth(width);
    return b;
}

ChosenTideTime FromQDate(const QDate& d, double hours) { return {d.year(), d.month(), d.day(), hours}; }


// The Local and GMT buttons are greyed while the station gives no time difference, with GMT in force. A
// greyed radio button draws its dot in the greyed text colour on a field of nearly that colour: both buttons
// looked unchosen. Their dot takes the normal text colour of each scheme, their captions stay greyed.
class ChosenDotVisible final : public QObject {
public:
    // The window becomes the parent and deletes this object, so the caller keeps no pointer. The
    // buttons are only borrowed and must live as long as the window.
    ChosenDotVisible(QWidget* window, std::vector<QRadioButton*> buttons) : QObject(window), m_buttons(std::move(buttons))
    {
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange) apply();
        // The base class returns false, so the window still handles the palette change itself.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        // Starts from the application's palette each time, so a scheme change brings in all its
        // new colours and only the disabled Text role is replaced. The captions use another role,
        // WindowText, and are not touched.
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
        for (QRadioButton* b : m_buttons) b->setPalette(p);
    }
    std::vector<QRadioButton*> m_buttons;
};

}  // namespace

// ---- the diagrams ------------------------------------------------------------------------------------------------

TidalDiagram::TidalDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_axTide"));
    // Without tracking, Qt delivers mouse moves only while a button is held, and the read-out
    // under the cursor would need a drag.
    setMouseTracking(true);
    setMinimumSize(300, 200);
}

// Only lets go of the calculator, which the window owns and keeps for the next station. The notice
// stays, to be drawn over the empty diagram.
void TidalDiagram::Clear()
{
    m_hlw = nullptr;
    update();
}

void TidalDiagram::SetNotice(const std::string& text)
{
    // The window sets the notice at every update of the tide page; an unchanged text causes no
    // repaint here.
    if (text == m_notice) return;
    m_notice = text;
    update();
}

// Gives an empty list without a calculator, but 145 entries with one, even if all of them are
// nullopt. UpdateForViewTime relies on this difference. The events are in days, so step i lies i /
// 144 of a day after midnight: i = 36 is 06:00.
std::vector<std::optional<double>> TidalDiagram::Samples() const
{
    std::vector<std::optional<double>> out;
    if (!m_hlw) return out;
    const double day = m_start.date();
    for (int i = 0; i < kSamples; ++i) out.push_back(chartengine::TideHeightAt(m_hlw->Events(), day + i / 144.0));
    return out;
}

void TidalDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours[0]);
    // Leaves 30 pixels at the left for the height figures and 20 below for the hours.
    // mouseMoveEvent repeats these margins; if the two differ, the cursor reads another hour than
    // the one drawn under it.
    const QRectF area = QRectF(rect()).adjusted(30, 10, -10, -20);
    p.setPen(m_colours[2]);
    p.drawRect(area);
    for (int h = 0; h <= 24; h += 6) {
        const double x = area.left() + area.width() * h / 24.0;
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        p.drawText(QPointF(x - 8, height() - 4), QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    }
    const std::vector<std::optional<double>> samples = Samples();
    double lo = 0, hi = 1;
    bool any = false;
    for (const auto& s : samples)
        if (s) {
            // The first value found replaces both starting limits, so the 0 and 1 above never
            // widen the range of real heights.
            lo = any ? std::min(lo, *s) : *s;
            hi = any ? std::max(hi, *s) : *s;
            any = true;
        }
    if (!any) {
        // No values: the diagram says why, instead of standing empty.
        p.setPen(m_colours[2]);
        p.drawText(area.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(m_notice));
        return;
    }
    // Keeps the scale at least 0.5 high, so a flat series neither divides by zero nor fills the
    // diagram with tiny changes. Heights from 1.2 to 1.3 are drawn on a scale from 1.2 to 1.7, and
    // the upper figure reads 1.7.
    if (hi - lo < 0.5) hi = lo + 0.5;
    // Screen y grows downwards, so the lowest height falls on the area's bottom and the highest on
    // its top.
    const auto yOf = [&](double h) { return area.bottom() - (h - lo) / (hi - lo) * area.height(); };
    p.drawText(QPointF(2, yOf(hi) + 10), QString::number(hi, 'f', 1));
    p.drawText(QPointF(2, yOf(lo)), QString::number(lo, 'f', 1));
    QPainterPath curve;
    bool open = false;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        if (!samples[static_cast<std::size_t>(i)]) {
            // A missing height ends the current piece of the curve; the next value starts a new
            // one with moveTo, so no line is drawn across the gap.
            open = false;
            continue;
        }
        const QPointF pt(area.left() + area.width() * i / (kSamples - 1), yOf(*samples[static_cast<std::size_t>(i)]));
        if (open) curve.lineTo(pt);
        else curve.moveTo(pt);
        open = true;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colours[1], 2));
    p.drawPath(curve);
    // The one-pixel cursor line on a pixel's middle: between two pixels it came out half as strong in both.
    const double x = std::floor(area.left() + area.width() * m_start.hours / 24.0) + 0.5;
    p.setPen(QPen(m_colours[3], 1, Qt::DashLine));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
}

void TidalDiagram::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_hlw || !OnMouseAction) return;
    const QRectF area = QRectF(rect()).adjusted(30, 10, -10, -20);
    // Turns the mouse position back into an hour. In a diagram 300 wide the area is 260 wide, so x
    // = 160 gives (160 - 30) / 260 * 24 = 12. The limit of 23.99 keeps the time within the chosen
    // date, as 24 would already be the next one.
    const double hours = std::clamp((event->position().x() - area.left()) / area.width() * 24.0, 0.0, 23.99);
    const auto h = chartengine::TideHeightAt(m_hlw->Events(), m_start.date() + hours / 24.0);
    // Where the series has no height nothing is reported, and the panels keep their last text.
    if (h) OnMouseAction(m_start.year, m_start.month, m_start.day, hours, *h);
}

StreamDiagram::StreamDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_axStream"));
    setMouseTracking(true);
    setMinimumSize(300, 200);
}

void StreamDiagram::Clear()
{
    m_calc = nullptr;
    update();
}

void StreamDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours[0]);
    p.setRenderHint(QPainter::Antialiasing);
    // The lowest 20 pixels are kept for the hour scale, so the rose is centred in the height above
    // it.
    const QPointF centre(width() / 2.0, (height() - 20) / 2.0);
    const double radius = std::min(width(), height() - 20) / 2.0 - 10;
    p.setPen(m_colours[2]);
    p.drawEllipse(centre, radius, radius);
    for (int d = 0; d < 360; d += 30) {
        // Compass angles start at the top and run clockwise, hence (sin, -cos) with y downwards: 0
        // points up and 90 points right. The stream arrow uses the same rule.
        const double a = d * M_PI / 180.0;
        p.drawLine(centre + QPointF(std::sin(a), -std::cos(a)) * (radius - 6), centre + QPointF(std::sin(a), -std::cos(a)) * radius);
    }
    p.drawText(centre + QPointF(-4, -radius + 18), QStringLiteral("N"));
    p.drawLine(QPointF(10, height() - 10), QPointF(width() - 10, height() - 10));
    // Without a calculator, or when it refuses the time, the rose and the scale stand without an
    // arrow. The call sets the calculator's own time, so GetValues must come after it.
    if (!m_calc || m_calc->SetDateTime(m_start.year, m_start.month, m_start.day, m_start.hours) < 0) return;
    double speed = 0, direction = 0;
    int state = chartengine::kStreamNone;
    if (m_calc->GetValues(speed, direction, state) != com::S_OK) return;
    if (!m_flood && state == chartengine::kStreamFlood) return;   // the flood/ebb switch shows flood only while up
    const double a = direction * M_PI / 180.0;
    // The arrow has 0.3 of the radius even at speed 0, so its direction stays readable. It grows
    // by a fifth of the radius per unit of speed: speed 2 gives 0.7, and from 3.5 upwards it ends
    // at the circle.
    const double len = radius * std::min(1.0, 0.3 + speed / 5.0);
    const QPointF tip = centre + QPointF(std::sin(a), -std::cos(a)) * len;
    p.setPen(QPen(m_colours[1], 4));
    p.drawLine(centre, tip);
    // The head's base lies 14 pixels behind the tip, and its corners 7 pixels to each side, at
    // right angles to the arrow.
    const QPointF back = QPointF(std::sin(a), -std::cos(a)) * 14;
    const QPointF side = QPointF(std::cos(a), std::sin(a)) * 7;
    p.setBrush(m_colours[1]);
    p.drawPolygon(QPolygonF({tip, tip - back + side, tip - back - side}));
    // The time mark on the bottom scale comes after the early returns above, so it is drawn only
    // together with an arrow.
    const double x = 10 + (width() - 20) * m_start.hours / 24.0;
    p.setPen(QPen(m_colours[3], 2));
    p.drawLine(QPointF(x, height() - 16), QPointF(x, height() - 4));
}

void StreamDiagram::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_calc || !OnMouseAction) return;
    // Uses the 10 pixel margins of the bottom scale as painted. The lower limit of 1 keeps a very
    // narrow widget from dividing by zero or by a negative width.
    const double hours = std::clamp((event->position().x() - 10) / std::max(1, width() - 20) * 24.0, 0.0, 23.99);
    if (m_calc->SetDateTime(m_start.year, m_start.month, m_start.day, hours) < 0) return;
    double speed = 0, direction = 0;
    int state = chartengine::kStreamNone;
    // The result is kept until after the next call, which sets the calculator back to the chosen
    // time. That happens whether the reading succeeded or not, so a failed one does not leave the
    // hour under the cursor behind.
    const com::HRESULT hr = m_calc->GetValues(speed, direction, state);
    (void)m_calc->SetDateTime(m_start.year, m_start.month, m_start.day, m_start.hours);
    if (hr == com::S_OK) OnMouseAction(m_start.year, m_start.month, m_start.day, hours, speed, direction, state);
}

// ---- the window ----------------------------------------------------------------------------------------------------

TTideWin::TTideWin(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TTideWin"));
    resize(563, 262);
    // The order in which pages are added matters: index 0 is the tide page and index 1 the stream
    // page, and StreamPage and ShowTideObject use these numbers.
    pages = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // The station named in the window as in its caption: a bridge console may run without a window manager,
    // and then no title bar shows the caption.
    auto* station = new QLabel(this);
    station->setObjectName(QStringLiteral("m_lblStation"));
    QFont bold = station->font();
    bold.setBold(true);
    station->setFont(bold);
    outer->addWidget(station);
    outer->addWidget(pages);

    // The tide page.
    auto* tide = new QWidget;
    auto* tg = new QGridLayout(tide);
    m_axTide = new TidalDiagram(tide);
    tg->addWidget(m_axTide, 0, 0, 8, 1);
    const auto label = [](QWidget* parent, const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_dtpDate = new QDateEdit(tide);
    m_dtpDate->setObjectName(QStringLiteral("m_dtpDate"));
    m_dtpDate->setDisplayFormat(QStringLiteral("dd.MMM.yyyy"));
    m_btnPrevDate = Button(tide, "m_btnPrevDate", QStringLiteral("<"), 24);
    m_btnNextDate = Button(tide, "m_btnNextDate", QStringLiteral(">"), 24);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_btnPrevDate);
    dateRow->addWidget(m_dtpDate);
    dateRow->addWidget(m_btnNextDate);
    tg->addWidget(label(tide, "m_lblDate", QStringLiteral("Date")), 0, 1);
    tg->addLayout(dateRow, 0, 2);
    m_pnlMaxTide = Panel(tide, "m_pnlMaxTide");
    m_pnlMinTide = Panel(tide, "m_pnlMinTide");
    m_pnlCurTime = Panel(tide, "m_pnlCurTime");
    m_pnlCurTide = Panel(tide, "m_pnlCurTide");
    tg->addWidget(label(tide, "m_lblMaxTide", QStringLiteral("High Water")), 1, 1);
    tg->addWidget(m_pnlMaxTide, 1, 2);
    tg->addWidget(label(tide, "m_lblMinTide", QStringLiteral("Low Water")), 2, 1);
    tg->addWidget(m_pnlMinTide, 2, 2);
    tg->addWidget(label(tide, "m_lblTime", QStringLiteral("Time")), 3, 1);
    tg->addWidget(m_pnlCurTime, 3, 2);
    tg->addWidget(label(tide, "m_lblTide", QStringLiteral("Tide")), 4, 1);
    tg->addWidget(m_pnlCurTide, 4, 2);
    m_rbTimeLocal = new QRadioButton(QStringLiteral("Local"), tide);
    m_rbTimeLocal->setObjectName(QStringLiteral("m_rbTimeLocal"));
    m_rbTimeGMT = new QRadioButton(QStringLiteral("GMT"), tide);
    m_rbTimeGMT->setObjectName(QStringLiteral("m_rbTimeGMT"));
    // Matches the starting value of m_gmt. Radio buttons exclude each other only among those with
    // the same parent, so the pair on the stream page is a separate group and has to be kept in
    // step by code.
    m_rbTimeGMT->setChecked(true);
    auto* tideRadio = new QHBoxLayout;
    tideRadio->addWidget(m_rbTimeLocal);
    tideRadio->addWidget(m_rbTimeGMT);
    tg->addLayout(tideRadio, 5, 1, 1, 2);
    m_btnClose = Button(tide, "m_btnClose", QStringLiteral("Close"));
    tg->addWidget(m_btnClose, 7, 2);
    pages->addWidget(tide);

    // The stream page.
    auto* stream = new QWidget;
    auto* sg = new QGridLayout(stream);
    m_axStream = new StreamDiagram(stream);
    sg->addWidget(m_axStream, 0, 0, 8, 1);
    m_dtpDate2 = new QDateEdit(stream);
    m_dtpDate2->setObjectName(QStringLiteral("m_dtpDate2"));
    m_dtpDate2->setDisplayFormat(QStringLiteral("dd.MMM.yyyy"));
    m_btnPrevDate2 = Button(stream, "m_btnPrevDate2", QStringLiteral("<"), 24);
    m_btnNextDate2 = Button(stream, "m_btnNextDate2", QStringLiteral(">"), 24);
    auto* dateRow2 = new QHBoxLayout;
    dateRow2->addWidget(m_btnPrevDate2);
    dateRow2->addWidget(m_dtpDate2);
    dateRow2->addWidget(m_btnNextDate2);
    sg->addWidget(label(stream, "m_lblDate2", QStringLiteral("Start Date")), 0, 1);
    sg->addLayout(dateRow2, 0, 2);
    // Kept as a member, unlike the other captions, because UpdateForViewTime hides it together
    // with the button when there is no state to show.
    m_lblType = label(stream, "m_lblFloodEbb", QStringLiteral("Type"));
    m_btnFloodEbb = Button(stream, "m_btnFloodEbb", QStringLiteral("Flood"));
    // Up means that flood is shown, down that it is hidden. The caption does not tell the
    // position: it is overwritten with the stream's current state.
    m_btnFloodEbb->setCheckable(true);
    sg->addWidget(m_lblType, 1, 1);
    sg->addWidget(m_btnFloodEbb, 1, 2);
    m_pnlCurTime2 = Panel(stream, "m_pnlCurTime2");
    m_pnlStreamDirection = Panel(stream, "m_pnlStreamDirection");
    m_pnlStreamSpeed = Panel(stream, "m_pnlStreamSpeed");
    sg->addWidget(label(stream, "m_lblTime2", QStringLiteral("Time")), 2, 1);
    sg->addWidget(m_pnlCurTime2, 2, 2);
    sg->addWidget(label(stream, "m_lblStreamDirection", QStringLiteral("Direction")), 3, 1);
    sg->addWidget(m_pnlStreamDirection, 3, 2);
    sg->addWidget(label(stream, "m_lblStreamSpeed", QStringLiteral("Speed")), 4, 1);
    sg->addWidget(m_pnlStreamSpeed, 4, 2);
    m_rbTimeLocal2 = new QRadioButton(QStringLiteral("Local"), stream);
    m_rbTimeLocal2->setObjectName(QStringLiteral("m_rbTimeLocal2"));
    m_rbTimeGMT2 = new QRadioButton(QStringLiteral("GMT"), stream);
    m_rbTimeGMT2->setObjectName(QStringLiteral("m_rbTimeGMT2"));
    m_rbTimeGMT2->setChecked(true);
    auto* streamRadio = new QHBoxLayout;
    streamRadio->addWidget(m_rbTimeLocal2);
    streamRadio->addWidget(m_rbTimeGMT2);
    sg->addLayout(streamRadio, 5, 1, 1, 2);
    m_btnClose2 = Button(stream, "m_btnClose2", QStringLiteral("Close"));
    sg->addWidget(m_btnClose2, 7, 2);
    pages->addWidget(stream);

    new ChosenDotVisible(this, {m_rbTimeLocal, m_rbTimeGMT, m_rbTimeLocal2, m_rbTimeGMT2});
    connect(m_btnClose, &QPushButton::clicked, this, [this] { hide(); });
    connect(m_btnClose2, &QPushButton::clicked, this, [this] { hide(); });
    // Both pages' arrows step the tide page's picker; its dateChanged signal carries the new date
    // to the other one.
    connect(m_btnNextDate, &QPushButton::clicked, this, [this] { m_btnNextDateClick(); });
    connect(m_btnNextDate2, &QPushButton::clicked, this, [this] { m_btnNextDateClick(); });
    connect(m_btnPrevDate, &QPushButton::clicked, this, [this] { m_btnPrevDateClick(); });
    connect(m_btnPrevDate2, &QPushButton::clicked, this, [this] { m_btnPrevDateClick(); });
    // Listens to clicked, which setChecked does not emit, so code can check a button without
    // starting a time switch.
    connect(m_rbTimeGMT, &QRadioButton::clicked, this, [this] { m_rbTimeGMTClick(); });
    connect(m_rbTimeLocal, &QRadioButton::clicked, this, [this] { m_rbTimeLocalClick(); });
    connect(m_rbTimeGMT2, &QRadioButton::clicked, this, [this] {
        // The tide page's pair is the one ShowTideObject reads, so it is brought up to date before
        // the common handler runs.
        m_rbTimeGMT->setChecked(true);
        m_rbTimeGMTClick();
    });
    connect(m_rbTimeLocal2, &QRadioButton::clicked, this, [this] {
        m_rbTimeLocal->setChecked(true);
        m_rbTimeLocalClick();
    });
    connect(m_btnFloodEbb, &QPushButton::clicked, this, [this] { m_btnFloodEbbClick(); });
    // Ties the two pickers together in both directions. Setting the second one fires its own
    // signal, but by then the dates are equal and the exchange ends. While m_busy is set, neither
    // copies nor updates.
    const auto dateChanged = [this](QDateEdit* from, QDateEdit* to) {
        connect(from, &QDateEdit::dateChanged, this, [this, to](const QDate& d) {
            if (m_busy) return;
            if (to->date() != d) to->setDate(d);
            UpdateForViewTime();
        });
    };
    dateChanged(m_dtpDate, m_dtpDate2);
    dateChanged(m_dtpDate2, m_dtpDate);

    m_axTide->OnMouseAction = [this](int, int, int, double hours, double height) {
        showCursorColour(true);
        m_pnlCurTime->setText(QString::fromStdString(TideTimeText(hours)));
        m_pnlCurTide->setText(QString::fromStdString(TideHeightText(height)));
    };
    m_axStream->OnMouseAction = [this](int, int, int, double hours, double speed, double direction, int state) {
        showCursorColour(true);
        m_pnlCurTime2->setText(QString::fromStdString(TideTimeText(hours)));
        m_pnlStreamSpeed->setText(QString::fromStdString(StreamSpeedText(speed)));
        m_pnlStreamDirection->setText(QString::fromStdString(StreamDirectionText(direction)));
        m_btnFloodEbb->setText(QString::fromStdString(StreamStateText(state)));
    };
    // A mouse move over the window outside the diagrams puts the chosen values back.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_axTide && w != m_axStream) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    setMouseTracking(true);
}

TTideWin::~TTideWin() = default;

bool TTideWin::StreamPage() const { return pages->currentIndex() == 1; }

void TTideWin::refreshCaption()
{
    // LocalTimeLabel is optional; "(Local)" stands in when the program sets none.
    const QString caption = QString::fromStdString(TideCaption(m_stationName, m_gmt, LocalTimeLabel ? LocalTimeLabel() : "(Local)"));
    setWindowTitle(caption);
    if (auto* station = findChild<QLabel*>(QStringLiteral("m_lblStation"), Qt::FindDirectChildrenOnly)) station->setText(caption.trimmed());
}

// Moving the pickers would fire dateChanged and run UpdateForViewTime in the middle of a change,
// so m_busy covers both calls. It is false afterwards, whatever it was before.
void TTideWin::setChosenDate(const ChosenTideTime& t, bool movePickers)
{
    m_chosen = t;
    if (!movePickers) return;
    m_busy = true;
    m_dtpDate->setDate(QDate(t.year, t.month, t.day));
    m_dtpDate2->setDate(QDate(t.year, t.month, t.day));
    m_busy = false;
}

// Returns false, with nothing changed, only for an object that is neither a tide nor a stream
// station. A station without values still opens the window and gives true.
bool TTideWin::ShowTideObject(const GeoObject& station)
{
    const std::int32_t kind = chartengine::TideWindowClass(station.classCode);
    if (kind == 0) return false;
    m_busy = false;
    // The calculators are made at first use and kept for later stations.
    if (!m_hlw) m_hlw = std::make_unique<chartengine::TidalHlw>();
    if (!m_stream) m_stream = com::makeComObject<chartengine::StreamCalculator>();
    // Zero means no earlier display time, so the first update does not take the new station's date
    // for a step over midnight.
    m_lastDisplay = 0;
    m_stationName = station.attributeText(chartengine::kAttrObjectName);
    // Keeps the name as the station carries it, perhaps empty, before a general title replaces it;
    // the notice about missing heights is built from this one.
    m_givenName = m_stationName;
    m_stationAt = station.pointGeometry();
    if (m_stationName.empty()) m_stationName = kind == chartengine::kTideWindowTide ? "Tide Info" : "Stream Info";
    // The station's time difference: 0 when the object carries none (the series are UTC).
    m_difference = 0;
    // A difference that is not a number, or lies beyond 14 hours either way, counts as none: 20
    // leaves 0, which forces GMT and greys the buttons.
    if (const auto v = station.attribute(chartengine::kAttrStationTimeDifference))
        if (const auto d = v->toDouble(); d && std::isfinite(*d) && std::fabs(*d) <= 14) m_difference = *d;
    for (QRadioButton* b : {m_rbTimeLocal, m_rbTimeGMT, m_rbTimeLocal2, m_rbTimeGMT2}) b->setEnabled(m_difference != 0);
    if (m_difference == 0) {
        m_rbTimeGMT->setChecked(true);
        m_rbTimeGMT2->setChecked(true);
    }
    // Read from the button, as the checks above send no click. It must be settled before the
    // display time is turned into a date and hour below.
    m_gmt = m_rbTimeGMT->isChecked();
    const ChosenTideTime t = ChooseTideTime(DisplayTime ? DisplayTime() : 0, m_difference, m_gmt);
    const bool wasHidden = !isVisible();
    // Only a hidden window takes over the date of the display time. One already open keeps the
    // date picked by the user and changes just the station and the hour.
    if (wasHidden) setChosenDate(t, true);
    m_chosen.hours = t.hours;
    refreshCaption();

    // Holds back UpdateForViewTime until the new calculator, date and page are all in place.
    m_hasStation = false;
    if (kind == chartengine::kTideWindowTide) {
        m_axTide->Clear();
        // A station without values still opens: its name, "---" in the panels and an empty diagram.
        if (m_hlw->SetPort(station) >= 0) m_axTide->SetCalculator(m_hlw.get());
        // A station refused by SetPort leaves the diagram without a calculator after the Clear
        // above; its samples are then empty and the panels show "---".
        m_axTide->SetStartDate(m_chosen);
        pages->setCurrentIndex(0);
    } else {
        m_axStream->Clear();
        if (m_stream->SetStation(station) >= 0) {
            if (ReferenceTide) m_stream->SetReferenceTide(ReferenceTide(station));
            m_axStream->SetCalculator(m_stream.get());
        }
        m_axStream->SetFloodEbb(!m_btnFloodEbb->isChecked());
        m_axStream->SetStartDate(m_chosen);
        pages->setCurrentIndex(1);
    }
    // Must be set before the update below, which otherwise returns at once.
    m_hasStation = true;
    show();
    UpdateForViewTime();
    return true;
}

void TTideWin::ShowNoStation()
{
    // Keeps the regular updates from overwriting the "---" and the notice set here.
    m_hasStation = false;
    m_busy = false;
    m_lastDisplay = 0;
    m_stationName = "Tide Info";
    m_givenName.clear();
    m_stationAt.reset();
    m_axTide->Clear();
    m_axTide->SetNotice(kNoTideStationText);
    for (QLabel* l : {m_pnlCurTime, m_pnlCurTide, m_pnlMaxTide, m_pnlMinTide}) l->setText(QStringLiteral("---"));
    pages->setCurrentIndex(0);
    refreshCaption();
    show();
}

void TTideWin::showCursorColour(bool cursor)
{
    // The flag and the colour change together: coloured panels hold values under the cursor, and
    // the next UpdateForViewTime puts the regular ones back. An empty style sheet returns the
    // labels to their inherited colour.
    m_displayValues = !cursor;
    const QString style = cursor ? QStringLiteral("color: %1;").arg(m_cursorColour.name()) : QString();
    for (QLabel* l : {m_pnlCurTime, m_pnlCurTide, m_pnlCurTime2, m_pnlStreamDirection, m_pnlStreamSpeed}) l->setStyleSheet(style);
}

// Combines the pickers' date with the hour of the display time, then fills the panels of the page
// that is showing. A date the user picked therefore stays while the hour runs on.
void TTideWin::UpdateForViewTime()
{
    if (!m_hasStation) return;
    const ChosenTideTime t = ChooseTideTime(DisplayTime ? DisplayTime() : 0, m_difference, m_gmt);
    // The pickers follow the display time over midnight only while they show its date.
    if (m_lastDisplay != 0) {
        const ChosenTideTime last = ChooseTideTime(m_lastDisplay, m_difference, m_gmt);
        const QDate shown = m_dtpDate->date();
        // When the display time goes from 23:59 on the 3rd to 00:00 on the 4th, pickers showing
        // the 3rd move to the 4th; pickers showing the 10th stay there. Both times are converted
        // with the same zone, so midnight is that of the zone shown.
        if (shown == QDate(last.year, last.month, last.day) && QDate(t.year, t.month, t.day) != shown) setChosenDate(t, true);
    }
    m_chosen = FromQDate(m_dtpDate->date(), t.hours);
    m_lastDisplay = DisplayTime ? DisplayTime() : 0;
    if (!m_displayValues) showCursorColour(false);
    if (!StreamPage()) {
        m_axTide->SetStartDate(m_chosen);
        const std::vector<std::optional<double>> samples = m_axTide->Samples();
        // A date without heights: the diagram names the station taken and says so.
        const bool noHeights = std::none_of(samples.begin(), samples.end(), [](const auto& v) { return v.has_value(); });
        // none_of is also true for an empty list, so the notice covers a station without a
        // calculator as well as a date full of gaps. As soon as one height exists the notice is
        // cleared.
        m_axTide->SetNotice(noHeights ? TideNoHeightsText(m_givenName, m_stationAt) : std::string());
        if (samples.empty()) {
            // No values: the name, "---" in every value panel and the diagram's notice.
            m_pnlCurTime->setText(QString::fromStdString(TideTimeText(m_chosen.hours)));
            for (QLabel* l : {m_pnlCurTide, m_pnlMaxTide, m_pnlMinTide}) l->setText(QStringLiteral("---"));
        } else {
            const TidePanels p = ComputeTidePanels(*m_hlw, m_chosen);
            if (!p.ok) return;
            m_pnlCurTime->setText(QString::fromStdString(p.curTime));
            m_pnlCurTide->setText(QString::fromStdString(p.curTide));
            m_pnlMaxTide->setText(QString::fromStdString(p.maxTide));
            m_pnlMinTide->setText(QString::fromStdString(p.minTide));
        }
        // Needed because the tide diagram's SetStartDate does not repaint by itself.
        m_axTide->update();
    } else {
        m_axStream->SetStartDate(m_chosen);
        const StreamPanels p = ComputeStreamPanels(*m_stream, m_chosen);
        if (!p.ok) return;
        m_pnlCurTime2->setText(QString::fromStdString(p.curTime));
        m_pnlStreamSpeed->setText(QString::fromStdString(p.speed));
        m_pnlStreamDirection->setText(QString::fromStdString(p.direction));
        m_btnFloodEbb->setText(QString::fromStdString(p.state));
        m_lblType->setVisible(p.stateShown);
        m_btnFloodEbb->setVisible(p.stateShown);
        m_axStream->update();
    }
    m_displayValues = true;
}

void TTideWin::UpdateCurrentValues()
{
    // Does nothing while the regular values already stand, so it can be called at every mouse
    // move.
    if (m_displayValues || !m_hasStation) return;
    UpdateForViewTime();
}

void TTideWin::ApplyColours(const std::array<std::uint32_t, 8>& c)
{
    // c1 shadow, c2 face, c3 cursor values, c4 stream, c5 curve, c6 cursor line, c7 text, c8 highlight.
    m_cursorColour = FromUi(c[2]);
    // What the diagrams draw (the curve, the stream arrow, the cursor line, the frame and figures) must read
    // on their ground: the scheme's curve and text colours are dim at dusk and at night (dark green and dark
    // grey on the night face).
    const auto onGround = [&c](std::uint32_t colour) { return FromUi(LegibleOn(colour, {c[1]})); };
    // The order is the one the painters index: ground, curve or arrow, frame and figures, cursor
    // line. Text (c[6]) therefore comes before the cursor line (c[5]).
    m_axTide->SetColours({FromUi(c[1]), onGround(c[4]), onGround(c[6]), onGround(c[5])});
    m_axStream->SetColours({FromUi(c[1]), onGround(c[3]), onGround(c[6]), onGround(c[5])});
}

void TTideWin::m_btnNextDateClick()
{
    // The rest follows from the picker's signal: the other picker is set and the values are
    // updated. addDays carries over the ends of months and years.
    m_dtpDate->setDate(m_dtpDate->date().addDays(1));
}

void TTideWin::m_btnPrevDateClick()
{
    m_dtpDate->setDate(m_dtpDate->date().addDays(-1));
}

// Brings the stream page's buttons in line, then converts the chosen time if the zone really
// changes. With a difference of -2, 23:00 GMT on the 3rd is 01:00 local time on the 4th, so the
// pickers have to move as well.
void TTideWin::switchTime(bool gmt)
{
    if (m_busy) return;
    m_busy = true;
    m_rbTimeGMT2->setChecked(gmt);
    m_rbTimeLocal2->setChecked(!gmt);
    if (gmt != m_gmt) {
        // Must come before m_gmt changes, since m_chosen is still in the old zone.
        const ChosenTideTime converted = ConvertTideDate(m_chosen, m_difference, gmt);
        m_busy = false;
        if (converted.year != m_chosen.year || converted.month != m_chosen.month || converted.day != m_chosen.day)
            setChosenDate(converted, true);
        // Skips the midnight check in the update below, so the date just converted stands.
        m_lastDisplay = 0;
        // The caption and the update both read m_gmt, so it is set ahead of them.
        m_gmt = gmt;
        refreshCaption();
        UpdateForViewTime();
    }
    m_busy = false;
}

void TTideWin::m_rbTimeGMTClick() { switchTime(true); }
void TTideWin::m_rbTimeLocalClick() { switchTime(false); }

void TTideWin::m_btnFloodEbbClick()
{
    m_axStream->SetFloodEbb(!m_btnFloodEbb->isChecked());
    // Also writes the stream's state back on the button, whose caption follows the stream and not
    // the click.
    UpdateForViewTime();
}

void TTideWin::showEvent(QShowEvent* event)
{
    if (MainWindowRect) {
        const QRect main = MainWindowRect();
        // Keeps the window's left edge and passes the main window's lower edge as top + height:
        // 100 + 800 = 900, where QRect::bottom() would give 899.
        PlaceWindowFrame(*this, frameGeometry().left(), main.top() + main.height());
    }
    if (OnShown) OnShown();
    m_busy = false;
    // "Tide Info" (set 183) on while the window is shown.
    m_setDatabase.clear();
    if (TideInfoSet.State && TideInfoSet.Switch)
        for (const char* database : {"JeppesenPRIMAR", "Professional+"}) {
            const std::optional<bool> state = TideInfoSet.State(database);
            // Only a database without the set passes the search on to the next name. The first one
            // that has it ends the loop, even if its set was already on; m_setDatabase then stays
            // empty and hiding leaves the set on.
            if (!state) continue;
            if (!*state) {
                TideInfoSet.Switch(database, true);
                m_setDatabase = database;
            }
            break;
        }
    QWidget::showEvent(event);
}

// Takes the calculators from the diagrams and stops the updates, so a hidden window does no work.
// The calculators themselves stay, and ShowTideObject has to load a station again before values
// appear.
void TTideWin::hideEvent(QHideEvent* event)
{
    m_axTide->Clear();
    m_axStream->Clear();
    m_hasStation = false;
    // Switches off only what showEvent switched on, in the same database.
    if (!m_setDatabase.empty() && TideInfoSet.Switch) TideInfoSet.Switch(m_setDatabase, false);
    m_setDatabase.clear();
    if (OnHidden) OnHidden();
    QWidget::hideEvent(event);
}

bool TTideWin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (ReportActivity) ReportActivity();
        if (!m_displayValues) UpdateCurrentValues();
    }
    // The event is only observed and goes on to its widget, so buttons and pickers work as usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::TideInfoSetHooks)
