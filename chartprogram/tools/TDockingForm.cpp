/*
 * Builds every widget of both faces once, and arrangeFace then shows one set and hides the other
 * according to the docking flag. Update() steps the computation, publishes its results to the
 * shared navigation values and goes on to the labels, lights and gauge if the panel is visible.
 * The anchor face gets its data from the two sliders and UpdateAnchorWatch, which change the watch
 * object and then redraw through showPlot. Showing the panel leads through showEvent to FormShow,
 * which colours, places, arranges and refreshes it in that order. The m_syncing flag separates
 * slider moves made by the code from those made by the operator.
 */
#include "chartprogram/tools/TDockingForm.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/presentation/SkinArchive.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/PanelInstruments.h"
#include "chartprogram/tools/SkinShape.h"
#include "chartprogram/tools/ToolWindowHost.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 530;

QColor colourOf(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The format must hold exactly one conversion for a double. Text beyond 31 characters is cut off
// by snprintf, not written past the buffer.
QString number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int pointSize, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

}  // namespace

TDockingForm::TDockingForm(ToolWindowHost& host, AnchorAlertSink* alerts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), watch(alerts), m_host(host) {
    setObjectName("DockingForm");
    setWindowTitle(QStringLiteral("Docking conning"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    imgCentre = label(this, "imgCentre", {}, 8);
    imgCentre->setGeometry(0, 0, kWidth, kHeight);
    imgCentre->installEventFilter(this);
    iLabel1 = label(this, "iLabel1", QStringLiteral("HDT"), 10, true);
    iHdt = label(this, "iHdt", QStringLiteral("---"), 26, true);
    iHdt->setAlignment(Qt::AlignCenter);
    sRot = new RotGauge(this);
    iRot = label(this, "iRot", QStringLiteral("0"), 14, true);
    iRot->setAlignment(Qt::AlignCenter);
    iSog = label(this, "iSog", QStringLiteral("0.0"), 16, true);
    iSog->setAlignment(Qt::AlignCenter);
    iTransBow = label(this, "iTransBow", QStringLiteral("0.0"), 14, true);
    iTransStern = label(this, "iTransStern", QStringLiteral("0.0"), 14, true);
    for (QLabel* l : {iTransBow, iTransStern}) l->setAlignment(Qt::AlignCenter);
    using D = DirectionArrow::Direction;
    iLedForward = new DirectionArrow(D::Up, this);
    iLedBackward = new DirectionArrow(D::Down, this);
    iLedPortBow = new DirectionArrow(D::Left, this);
    iLedStbdBow = new DirectionArrow(D::Right, this);
    iLedPortStern = new DirectionArrow(D::Left, this);
    iLedStbdStern = new DirectionArrow(D::Right, this);
    const char* names[6] = {"iLedForward", "iLedBackward", "iLedPortBow", "iLedStbdBow", "iLedPortStern", "iLedStbdStern"};
    int k = 0;
    // The names are paired with the arrows by position through k, so both lists must keep the same
    // order.
    for (DirectionArrow* a : {iLedForward, iLedBackward, iLedPortBow, iLedStbdBow, iLedPortStern, iLedStbdStern})
        a->setObjectName(QString::fromLatin1(names[k++]));
    sArrow = new WindArrow(this);
    sArrow->setToolTip(QStringLiteral("Click to toggle True / Relative"));
    iLabel2 = label(this, "iLabel2", QStringLiteral("T"), 12, true);
    iLabel2->setToolTip(QStringLiteral("Click to toggle True / Relative"));
    // A QLabel has no clicked signal, so the labels that act as buttons send their mouse events
    // through eventFilter.
    iLabel2->installEventFilter(this);
    iWind = label(this, "iWind", QStringLiteral("0.0 m/s"), 14, true);
    iWind->setToolTip(QStringLiteral("Click to toggle m/s / knots / Beaufort"));
    iWind->installEventFilter(this);
    // The anchor-watch face.
    pnBow = new QWidget(this);
    pnBow->setObjectName("pnBow");
    PlotBow = label(pnBow, "PlotBow", {}, 8);
    PlotBow->setGeometry(0, 0, kAnchorPlotSize, kAnchorPlotSize);
    iDrift = label(this, "iDrift", QStringLiteral("0"), 14, true);
    iRange = label(this, "iRange", QStringLiteral("10"), 14, true);
    for (QLabel* l : {iDrift, iRange}) l->installEventFilter(this);
    iLabel3 = label(this, "iLabel3", QStringLiteral("Drag          Wind         Circle"), 9);
    ssMode = new QSlider(Qt::Vertical, this);
    ssMode->setObjectName("ssMode");
    ssMode->setRange(0, 3);   // Alarm, Warn, View, Off from the top
    // A vertical QSlider normally has its maximum at the top; inverted, position 0 is at the top.
    // The inverted controls below make the keys and the wheel match, so Page Up also moves the
    // knob upwards.
    ssMode->setInvertedAppearance(true);
    ssMode->setInvertedControls(true);
    ssMode->setPageStep(1);
    ssMode->setTickPosition(QSlider::TicksRight);
    // Set before the signal is connected, so the starting position does not run the mode handler.
    ssMode->setValue(3);
    ssRange = new QSlider(Qt::Vertical, this);
    ssRange->setObjectName("ssRange");
    ssRange->setRange(0, 11);   // 1000 m at the top, 10 m at the bottom
    ssRange->setInvertedAppearance(true);
    ssRange->setInvertedControls(true);
    ssRange->setPageStep(1);
    ssRange->setTickPosition(QSlider::TicksRight);
    ssRange->setValue(11);
    btnClear = new QPushButton(QStringLiteral("Clear"), this);
    btnClear->setObjectName("btnClear");
    btnMove = new QToolButton(this);
    btnMove->setObjectName("btnMove");
    btnMove->setText(QStringLiteral("Move"));
    btnMove->setCheckable(true);
    // The sliders' scales: the modes from the top, and the radius from 1000 m down to 10 m.
    for (const auto& [text, y] : {std::pair{"Alarm", 146}, std::pair{"Warn", 170}, std::pair{"View", 194}, std::pair{"Off", 218},
                                  std::pair{"1000", 252}, std::pair{"10", 336}}) {
        // These captions have no member pointer; the anchorFace property is how arrangeFace finds
        // them again. Their places follow the slider geometry set there: both sliders start at x
        // 240 and are 22 wide, so the text starts at 262, and the radius slider runs from y 252 to
        // 352, where the "10" caption (336 + 16) ends.
        QLabel* l = label(this, "", QString::fromLatin1(text), 8);
        l->setGeometry(262, y, 38, 16);
        l->setProperty("anchorFace", true);
    }
    // Under m_syncing the knob moves without the change counting as the operator's. The range
    // slider below has no such guard, so its handler also runs for values set by code.
    connect(ssMode, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing) ssModePositionChangeUser(v);
    });
    connect(ssRange, &QSlider::valueChanged, this, [this](int v) { ssRangePositionChange(v); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(sArrow, &WindArrow::clicked, this, [this] { sArrowClick(); });
    computation = DockingComputation{};
    m_drag = std::make_unique<PanelDrag>(*this, [this] { m_host.ReportOperatorActivity(); }, [this] { m_host.RepaintChart(); });
    (void)ApplySkinShape("vok2.dat", "skin3BM.bmp");
    // The slider was already at 11 when its signal was connected, so nothing has filled in the
    // radius figure or the plot yet. The call also reaches m_host.RequestChartRedraw(), so the
    // host must be able to take that while this constructor runs.
    ssRangePositionChange(11);
    arrangeFace();
    // The face, figures and captions are the scheme's also when the scheme changes while the panel is open.
    FollowColourScheme(this, [this] { ApplyColourScheme(); });
}

// Defined here and not in the header because unique_ptr needs the full PanelDrag type to delete
// it, and the header just declares the name.
TDockingForm::~TDockingForm() = default;

bool TDockingForm::ApplySkinShape(const std::string& archive, const std::string& entry) {
    // The namespace qualifier is needed: inside the class the plain name finds this two-argument
    // member, which hides the free function.
    return orveld::ApplySkinShape(this, archive, entry);
}

// Widgets used by both faces (heading and its caption, wind arrow, wind figure and the T/R letter)
// are in neither visibility list and simply get new places. A new widget for one face has to join
// that face's list as well as its geometry block, or it stays visible on the other.
void TDockingForm::arrangeFace() {
    const bool d = docking;
    for (QWidget* w : std::initializer_list<QWidget*>{iLedForward, iLedBackward, iLedPortBow, iLedStbdBow, iLedPortStern,
                                                      iLedStbdStern, iTransBow, iTransStern, iSog, iRot, sRot})
        w->setVisible(d);
    for (QWidget* w : std::initializer_list<QWidget*>{pnBow, ssMode, ssRange, iDrift, iRange, btnClear, btnMove, iLabel3})
        w->setVisible(!d);
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->property("anchorFace").toBool()) w->setVisible(!d);
    if (d) {
        iLabel1->setGeometry(20, 30, 60, 20);
        iHdt->setGeometry(20, 54, 260, 40);
        sRot->setGeometry(20, 96, 260, 130);
        iRot->setGeometry(100, 226, 100, 24);
        iLedPortBow->setGeometry(12, 254, 24, 22);
        iTransBow->setGeometry(38, 252, 80, 26);
        iLedStbdBow->setGeometry(120, 254, 24, 22);
        iLedPortStern->setGeometry(12, 284, 24, 22);
        iTransStern->setGeometry(38, 282, 80, 26);
        iLedStbdStern->setGeometry(120, 284, 24, 22);
        iLedForward->setGeometry(208, 236, 36, 18);
        iSog->setGeometry(176, 256, 100, 28);
        iLedBackward->setGeometry(208, 286, 36, 18);
        sArrow->setGeometry(110, 300, 80, 70);
        iLabel2->setGeometry(20, 370, 30, 24);
        iWind->setGeometry(80, 374, 160, 30);
    } else {
        iLabel1->setGeometry(20, 50, 60, 20);
        iHdt->setGeometry(20, 74, 200, 40);
        pnBow->setGeometry(6, 120, kAnchorPlotSize, kAnchorPlotSize);
        btnMove->setGeometry(240, 64, 54, 24);
        btnClear->setGeometry(240, 92, 54, 24);
        ssMode->setGeometry(240, 146, 22, 92);
        ssRange->setGeometry(240, 252, 22, 100);
        sArrow->setGeometry(115, 406, 70, 50);
        iLabel3->setGeometry(14, 460, 280, 18);
        iLabel2->setGeometry(96, 480, 14, 24);
        iDrift->setGeometry(10, 484, 80, 30);
        iWind->setGeometry(112, 484, 100, 30);
        iRange->setGeometry(220, 484, 70, 30);
    }
    // The picture covers the whole panel, so it has to be at the bottom of the stacking order or
    // it would hide the instruments.
    imgCentre->lower();
}

// Scheme 0 is day; 1 and above are the darker ones. Besides the style sheets this reloads the wind
// arrow and the plot, since their pixels are coloured when they are made and would otherwise keep
// the previous scheme.
void TDockingForm::ApplyColourScheme() {
    const int scheme = m_host.ColourScheme();
    // If the picture fails to load, the label is emptied so that the last scheme's picture does
    // not stay behind the new colours.
    if (LoadSkinImage(imgCentre, "vok2.dat", scheme == 0 ? "skin3B1.bmp" : "skin3B3.bmp") != kSkinOk) imgCentre->clear();
    const double f = scheme == 0 ? 1.0 : scheme == 1 ? 0.6 : 0.5;
    m_digits = colourOf(ScaleColour(0x88DDDD, f));
    m_rotColour = colourOf(ScaleColour(0x27C29C, f));
    // The figures stand on dark instrument windows.
    const QString digits = QStringLiteral("color: %1; background-color: %2; border-radius: 4px;")
                               .arg(m_digits.name(), scheme == 0 ? QStringLiteral("#182026") : QStringLiteral("#080a0e"));
    for (QLabel* l : {iHdt, iSog, iTransBow, iTransStern, iRot, iWind, iDrift, iRange}) l->setStyleSheet(digits);
    // The captions stand on the skin's face: black by day, the figures' colour after dark.
    for (QLabel* l : {iLabel1, iLabel2, iLabel3})
        l->setStyleSheet(scheme == 0 ? QStringLiteral("color: black;") : QStringLiteral("color: %1;").arg(m_digits.name()));
    const QColor active = scheme == 0 ? QColor(0, 220, 0) : QColor(0, 130, 0);
    const QColor inactive = scheme == 0 ? QColor(128, 128, 128) : QColor(70, 70, 70);
    for (DirectionArrow* a : {iLedForward, iLedBackward, iLedPortBow, iLedStbdBow, iLedPortStern, iLedStbdStern})
        a->SetColours(active, inactive);
    sRot->SetTickColour(scheme == 0 ? Qt::black : QColor(160, 160, 160));
    LoadWindSymbol();
    showPlot();
    update();
}

void TDockingForm::LoadWindSymbol() {
    // The wind-arrow pictures of day, dusk and night, recoloured: 0x00BFBF, 0x007F7F, 0x005E5E.
    static const QColor kColours[3] = {QColor(0, 0xBF, 0xBF), QColor(0, 0x7F, 0x7F), QColor(0, 0x5E, 0x5E)};
    // The clamp keeps the index inside the three colours; a scheme of 5 would use the last one.
    const int scheme = std::clamp(m_host.ColourScheme(), 0, 2);
    // windClass is -1 until the first wind has been shown; picture 0 stands in until then.
    sArrow->SetPicture(std::max(windClass, 0), kColours[scheme]);
}

// The range is 20 times the setting up to 15 and a fixed 360 above it: 15 gives 300, 16 gives 360.
// The tick step grows with the range, and the + 1 counts the tick at the far end: a setting of 4
// gives 80 with 80 / 5 + 1 = 17 ticks, 10 gives 200 with 200 / 20 + 1 = 11.
void TDockingForm::SetRotRange(int tcRotMax) {
    const int m = tcRotMax > 15 ? 360 : 20 * tcRotMax;
    const int ticks = m < 100 ? m / 5 + 1 : m < 200 ? m / 10 + 1 : m < 300 ? m / 20 + 1 : m / 30 + 1;
    sRot->SetRange(m, ticks);
}

void TDockingForm::RestoreWatch(int mode, int rangeIndex) {
    m_syncing = true;
    // The saved mode counts the other way from the slider: mode 0 becomes position 3 (Off) and
    // mode 3 becomes position 0 (Alarm). The guard keeps ssModePositionChangeUser from running, so
    // a restored mode is not reported as operator activity.
    ssMode->setValue(3 - std::clamp(mode, 0, 3));
    m_syncing = false;
    ssRange->setValue(std::clamp(rangeIndex, 0, 11));
    // setValue signals a change only if the value differs. Restoring 11 on a slider already at 11
    // would do nothing, so the handler is called directly; for other values it runs twice with the
    // same position.
    ssRangePositionChange(ssRange->value());
    watch.dotHidden = mode == 0;
}

void TDockingForm::Update() {
    OwnShipState& own = ownShipState();
    const SettingsImage& s = settingsImage();
    const DockingStepInputs in{static_cast<double>(s.get(SettingsFields::boat_length)), routeMonitor().state.ToWpAbeam,
                               sensorTimeouts().value(4), sensorTimeouts().value(5)};
    const DockingStepResult r = computation.Update(own, in);
    NavToolValues& v = navToolValues();
    // Replaces just the conning panel's own bits; the rest of the word belongs to others and is
    // kept.
    v.ConningStatusBits = (v.ConningStatusBits & ~kConningPanelBits) | r.conningBits;
    v.SmoothedRateOfTurn = r.smoothedRateOfTurn;
    // The shared values above are written before this test, so they stay current while the panel
    // is hidden. Anything that must run every second belongs above this line.
    if (!isVisible()) return;
    // Without a fresh heading the course in use takes its place, both for the figure, whose
    // caption then changes to COG, and for the wind arrow.
    const double heading = own.headingFresh > 0 ? own.heading : own.courseInUse;
    if (docking) {
        const bool hdt = own.headingFresh > 0;
        // The format pads to three whole digits, so 7.5 is shown as 007.5.
        iHdt->setText(number("%05.1f", hdt ? own.heading : own.courseInUse) + QChar(0x00B0));
        iLabel1->setText(hdt ? QStringLiteral("HDT") : QStringLiteral("COG"));
        // The speeds are shown without sign; the lights below give the direction. They are driven
        // by the same bits that were published above, so panel and status word agree.
        iSog->setText(number("%.1f", std::fabs(r.longitudinal)));
        iTransBow->setText(number("%.1f", std::fabs(r.bow)));
        iTransStern->setText(number("%.1f", std::fabs(r.stern)));
        iLedForward->SetActive((r.conningBits & kConningAhead) != 0);
        iLedBackward->SetActive((r.conningBits & kConningAstern) != 0);
        iLedStbdBow->SetActive((r.conningBits & kConningBowStarboard) != 0);
        iLedPortBow->SetActive((r.conningBits & kConningBowPort) != 0);
        iLedStbdStern->SetActive((r.conningBits & kConningSternStarboard) != 0);
        iLedPortStern->SetActive((r.conningBits & kConningSternPort) != 0);
        // The coloured section runs between zero and the rate of turn, on whichever side it lies:
        // -12 gives -12 to 0, and 8 gives 0 to 8.
        sRot->SetSection(std::min(r.rateOfTurn, 0.0), std::max(r.rateOfTurn, 0.0), m_rotColour);
        iRot->setText(number("%.0f", r.rateOfTurn));
    }
    showWind(heading);
}

void TDockingForm::showWind(double headingInUse) {
    const OwnShipState& own = ownShipState();
    // The picture follows the true wind's class even while the figure shows relative wind, and is
    // reloaded just when the class changes. windClass must be set before LoadWindSymbol, which
    // reads it.
    const int cls = WindClass(own.trueWindSpeed);
    if (cls != windClass) {
        windClass = cls;
        LoadWindSymbol();
    }
    const double w = WindInUnit(relativeWind ? own.relativeWindSpeed : own.trueWindSpeed, windUnit);
    static const char* const kUnits[3] = {" m/s", " kn", " B"};
    iWind->setText(QString::fromStdString(WindText(w)) + QString::fromLatin1(kUnits[std::clamp(windUnit, 0, 2)]));
    sArrow->SetAngle(WindArrowAngle(relativeWind, own.relativeWindAngle, headingInUse, own.trueWindDirection));
}

void TDockingForm::ShowFace(bool dockingFace) {
    // Set before show(), because FormShow arranges the panel by this flag. A panel already visible
    // gets no new show event, so FormShow is then called directly.
    docking = dockingFace;
    if (!isVisible()) show();
    else FormShow();
}

// The plot in the scheme's brightness: its day colours (an orange ring, a white anchor) would glare at night.
void TDockingForm::showPlot() {
    const int scheme = m_host.ColourScheme();
    if (scheme == 0) {
        PlotBow->setPixmap(QPixmap::fromImage(watch.PlotBow));
        return;
    }
    // Each colour channel is multiplied by the factor and cut to a whole number; at 0.4 a full 255
    // becomes 102.
    const double f = scheme == 1 ? 0.6 : 0.4;
    // The pixels are edited as QRgb, which needs the 32-bit format. The dimming works on a
    // separate image, so watch.PlotBow keeps its day colours and is not dimmed again at the next
    // call.
    QImage dim = watch.PlotBow.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < dim.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dim.scanLine(y));
        for (int x = 0; x < dim.width(); ++x)
            line[x] = qRgb(static_cast<int>(qRed(line[x]) * f), static_cast<int>(qGreen(line[x]) * f), static_cast<int>(qBlue(line[x]) * f));
    }
    PlotBow->setPixmap(QPixmap::fromImage(dim));
}

// A true result means the watch has gone off by itself. The slider then follows to Off under
// m_syncing, so that the move is not handled as a choice by the operator.
void TDockingForm::UpdateAnchorWatch(GeoPoint bow) {
    if (watch.UpdateAnchorWatch(bow)) {
        // View with the bow far away: the watch switched itself off.
        m_syncing = true;
        ssMode->setValue(3);
        m_syncing = false;
    }
    iDrift->setText(number("%.0f", watch.driftMetres));
    showPlot();
}

void TDockingForm::ssModePositionChangeUser(int position) {
    m_host.ReportOperatorActivity();
    watch.ModeChangedByUser(position, overlayContext().state.BowPosition);
    iDrift->setText(number("%.0f", watch.driftMetres));
    showPlot();
    m_host.RequestChartRedraw();
}

// Also runs from the constructor and RestoreWatch, which is why it reports no operator activity.
// The radius is read back after RangeChanged, as the watch turns the slider step into metres.
void TDockingForm::ssRangePositionChange(int position) {
    watch.RangeChanged(position);
    iRange->setText(QString::number(watch.rangeMetres));
    showPlot();
    m_host.RequestChartRedraw();
}

void TDockingForm::btnClearClick() {
    watch.Clear();
    showPlot();
}

void TDockingForm::sArrowClick() {
    relativeWind = !relativeWind;
    iLabel2->setText(relativeWind ? QStringLiteral("R") : QStringLiteral("T"));
    // Refreshes through Update(), so the click takes effect at once, but it also runs a
    // computation step.
    Update();
}

void TDockingForm::iWindClick() {
    windUnit = (windUnit + 1) % 3;
    Update();
}

bool TDockingForm::MoveDown() const { return btnMove->isChecked(); }

// The button and the watch's flag are cleared together; otherwise one could say a move is pending
// while the other does not.
void TDockingForm::ReleaseMove() {
    btnMove->setChecked(false);
    watch.moving = false;
}

// Also called directly by ShowFace for a panel that is already visible, so each step must bear
// repeating. The panel is moved before LayoutPanels so that the host works with its new place:
// with a docked bottom of 1000 and a height of 530 the top goes to 470.
void TDockingForm::FormShow() {
    ApplyColourScheme();
    const int bottom = m_host.DockedBottom();
    move(x(), bottom - frameGeometry().height());
    m_host.LayoutPanels();
    arrangeFace();
    // The docking face has no Move button, so a pending move could not be cancelled there.
    if (docking) ReleaseMove();
    showPlot();
    Update();
}

void TDockingForm::FormHide() {
    if (onHidden) onHidden();
    m_host.LayoutPanels();
    ReleaseMove();
}

void TDockingForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on minimise and restore. They
    // change neither face nor place, so just the program's own show() runs FormShow; hideEvent
    // makes the same distinction.
    if (!event->spontaneous()) FormShow();
}

void TDockingForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void TDockingForm::keyPressEvent(QKeyEvent* event) {
    m_host.ReportOperatorActivity();
    // While the monitor shows another video input, the first key just brings the picture back and
    // is used up, so that it has no unseen effect.
    if (m_host.MonitorVideoSwitched()) {
        m_host.RestoreMonitorVideoInput();
        return;
    }
    if (event->key() == Qt::Key_F4) {
        hide();
        return;
    }
    m_host.ForwardKey(event);
}

// Returning true ends the event here. Presses on the background picture go to the drag helper, and
// what it does not take gets the normal handling.
bool TDockingForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == iLabel2 && event->type() == QEvent::MouseButtonRelease) {
        sArrowClick();
        return true;
    }
    if ((watched == iWind || watched == iDrift || watched == iRange) && event->type() == QEvent::MouseButtonRelease) {
        iWindClick();
        return true;
    }
    if (watched == imgCentre && m_drag->handle(event)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
