/*
 * Builds the autopilot panel from Qt widgets at fixed positions and keeps them in step with the
 * AutopilotKnob member, which holds the state. Widget signals and the 100 ms timer call into the
 * knob, and Refresh then writes the knob's state back into the widgets. m_syncing is true while
 * code moves the dial or the slider, so their valueChanged handlers ignore those moves.
 * ApplyColourScheme builds the style strings that Refresh chooses from, so it has to run before
 * Refresh can show the right colours.
 */
#include "chartprogram/tools/TAPForm.h"

#include "chartprogram/tools/PanelInstruments.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/presentation/SkinArchive.h"
#include "chartprogram/tools/SkinShape.h"
#include "chartprogram/tools/ToolWindowHost.h"
#include "platform/os/Clock.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QDial>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtCore/QTimer>

#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

// The parent owns the label, so callers may keep the bare pointer without deleting it.
QLabel* label(QWidget* parent, const char* name, const QString& text, int pointSize) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The declaration ends in a semicolon so that a background can be appended to it, as
// ApplyColourScheme does.
QString css(UiColour c) { return QStringLiteral("color: rgb(%1,%2,%3);").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c)); }

}  // namespace

TAPForm::TAPForm(ToolWindowHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_host(host) {
    setObjectName("APForm");
    setWindowTitle(QStringLiteral("Autopilot"));
    setFixedSize(137, 370);
    setAutoFillBackground(true);
    // The picture is created first, so the later children are stacked above it although it covers
    // the whole panel.
    imgAP = label(this, "imgAP", {}, 8);
    imgAP->setGeometry(0, 0, 137, 370);
    imgAP->installEventFilter(this);
    iLabel1 = label(this, "iLabel1", QStringLiteral("Heading"), 8);
    iLabel1->setGeometry(8, 8, 121, 16);
    iHdg = label(this, "iHdg", QStringLiteral("---\u00B0"), 16);
    iHdg->setGeometry(8, 24, 121, 30);
    iLabel2 = label(this, "iLabel2", QStringLiteral("Set Course"), 8);
    iLabel2->setGeometry(8, 58, 121, 16);
    iSetCourse = label(this, "iSetCourse", QStringLiteral("---\u00B0"), 16);
    iSetCourse->setGeometry(8, 74, 121, 30);
    iKnob = new QDial(this);
    iKnob->setObjectName("iKnob");
    iKnob->setRange(-60, 60);
    iKnob->setSingleStep(1);
    iKnob->setPageStep(1);
    iKnob->setNotchesVisible(true);
    // Without wrapping the dial stops at its ends: a turn past 60 cannot jump to -60.
    iKnob->setWrapping(false);
    iKnob->setGeometry(18, 108, 101, 101);
    iLedPort = new QToolButton(this);
    iLedPort->setObjectName("iLedPort");
    iLedPort->setArrowType(Qt::LeftArrow);
    iLedPort->setGeometry(10, 214, 50, 28);
    iLedStbd = new QToolButton(this);
    iLedStbd->setObjectName("iLedStbd");
    iLedStbd->setArrowType(Qt::RightArrow);
    iLedStbd->setGeometry(77, 214, 50, 28);
    iLabel3 = label(this, "iLabel3", QStringLiteral("Set ROT"), 8);
    iLabel3->setGeometry(8, 250, 121, 16);
    iSetRot = label(this, "iSetRot", QStringLiteral("0\u00B0/m"), 16);
    iSetRot->setGeometry(8, 266, 121, 30);
    iSlider1 = new QSlider(Qt::Horizontal, this);
    iSlider1->setObjectName("iSlider1");
    iSlider1->setRange(0, 100);
    iSlider1->setSingleStep(1);
    iSlider1->setPageStep(10);
    iSlider1->setTickPosition(QSlider::TicksBelow);
    iSlider1->setGeometry(10, 304, 117, 36);
    // The timer starts here and hideEvent does not stop it, so the knob is also polled while the
    // panel is hidden.
    iTimers1 = new QTimer(this);
    iTimers1->setInterval(100);
    connect(iTimers1, &QTimer::timeout, this, [this] { iTimers1Timer1(); });
    iTimers1->start();
    // Without the m_syncing check, Refresh moving the dial would come back here as a new turn.
    connect(iKnob, &QDial::valueChanged, this, [this](int v) {
        if (m_syncing) return;
        knob.SetKnobPosition(v);
        Refresh();
    });
    connect(iKnob, &QDial::sliderPressed, this, [this] { knob.KnobMouseDown(); });
    connect(iKnob, &QDial::sliderReleased, this, [this] { knob.KnobMouseUp(); });
    // During a drag the slider is down, so only the position is passed on; the change ends with
    // SliderMouseUp on release.
    connect(iSlider1, &QSlider::valueChanged, this, [this](int v) {
        if (m_syncing) return;
        knob.SetSliderPosition(v);
        // A step of the keys or the wheel is a whole change: it is sent at once.
        if (!iSlider1->isSliderDown()) knob.SliderPositionChangeFinished();
        Refresh();
    });
    connect(iSlider1, &QSlider::sliderPressed, this, [this] { knob.SliderMouseDown(); });
    connect(iSlider1, &QSlider::sliderReleased, this, [this] {
        knob.SliderMouseUp();
        Refresh();
    });
    // The arrows act on the press, not the click, and hand over its tick count. Poll is given
    // counts of the same clock, so the knob can compare the two.
    connect(iLedStbd, &QToolButton::pressed, this, [this] {
        knob.ArrowDown(+1, os::clock().tickCountMs());
        Refresh();
    });
    connect(iLedPort, &QToolButton::pressed, this, [this] {
        knob.ArrowDown(-1, os::clock().tickCountMs());
        Refresh();
    });
    for (QToolButton* b : {iLedPort, iLedStbd}) connect(b, &QToolButton::released, this, [this] { knob.ArrowUp(); });
    knob.activity = [this] { m_host.ReportOperatorActivity(); };
    m_drag = std::make_unique<PanelDrag>(*this, [this] { m_host.ReportOperatorActivity(); }, [this] { m_host.RepaintChart(); });
    (void)ApplySkinShape("vok2.dat", "skin3CM.bmp");
    ApplyColourScheme();
    Refresh();
    // The face, figures and captions are the scheme's also when the scheme changes while the panel is open.
    FollowColourScheme(this, [this] { ApplyColourScheme(); });
}

TAPForm::~TAPForm() = default;

// The namespace prefix is needed: a bare ApplySkinShape would find this member, which does not
// take the widget argument.
bool TAPForm::ApplySkinShape(const std::string& archive, const std::string& entry) { return orveld::ApplySkinShape(this, archive, entry); }

void TAPForm::ApplyColourScheme() {
    const int scheme = m_host.ColourScheme();
    // If the skin cannot be loaded the picture is cleared, so the previous scheme's face does not
    // stay.
    if (LoadSkinImage(imgAP, "vok2.dat", scheme == 0 ? "skin3C1.bmp" : "skin3C3.bmp") != kSkinOk) imgAP->clear();
    // Scheme 0 keeps the heading digits at full strength; scheme 1 scales them by 0.7 and the
    // others by 0.6.
    const double f = scheme == 0 ? 1.0 : scheme == 1 ? 0.7 : 0.6;
    const UiColour labels = scheme == 0 ? 0x000000 : scheme == 1 ? 0x0067CE : 0x4080FF;
    const QString window = scheme == 0 ? QStringLiteral(" background-color: #182026; border-radius: 4px;")
                                       : QStringLiteral(" background-color: #080a0e; border-radius: 4px;");
    m_digits = css(ScaleColour(0x88DDDD, f)) + window;
    m_normal = (scheme == 0 ? css(0x00FFFF) : css(0x0080C0)) + window;
    m_editing = (scheme == 0 ? css(0xFF8000) : css(0x804000)) + window;
    for (QLabel* l : {iLabel1, iLabel2, iLabel3}) l->setStyleSheet(css(labels));
    // Refresh never styles the heading, so its colour is set here; the set course and rate get
    // theirs from Refresh below.
    iHdg->setStyleSheet(m_digits);
    Refresh();
}

// Sets the slider to ten steps per unit of tcRotMax, at most 100, and derives the tick spacing.
// For 5 the maximum is 50 with 6 major ticks and 1 minor between them, so the interval is 50 / (5
// * 2) = 5. Zero or a negative value gives a maximum of 1 and an interval of 1.
void TAPForm::SetSliderRange(int tcRotMax) {
    const int maximum = tcRotMax > 10 ? 100 : 10 * tcRotMax;
    const int major = (maximum == 20 || maximum == 70 || maximum == 100) ? 3 : (maximum == 40 || maximum == 80) ? 5 : maximum == 50 ? 6 : 4;
    const int minor = (maximum == 70 || maximum == 90) ? 2 : maximum == 100 ? 4 : 1;
    // Lowering the maximum can clamp the slider's value and emit valueChanged, which must not
    // count as an operator's change.
    m_syncing = true;
    iSlider1->setMaximum(std::max(maximum, 1));
    // Major ticks with minor ones between them.
    iSlider1->setTickInterval(std::max(1, maximum / std::max(1, (major - 1) * (minor + 1))));
    m_syncing = false;
    knob.sliderMaximum = iSlider1->maximum();
}

// Writes straight to the label, past the knob, rounded to whole degrees: 87.4 shows as 87. Until
// the first call the dashes stay.
void TAPForm::ShowHeading(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", degrees);
    iHdg->setText(QString::fromLatin1(text) + QChar(0x00B0));
}

void TAPForm::ShowSetCourse(double degrees) {
    knob.ShowSetCourse(degrees);
    Refresh();
}

void TAPForm::MoveRateSlider(int value) {
    knob.MoveRateSlider(value);
    Refresh();
}

// The knob is changed first; Refresh then moves the dial under m_syncing, so the position is not
// reported a second time.
void TAPForm::SetKnobPosition(int position) {
    knob.SetKnobPosition(position);
    Refresh();
}

void TAPForm::Refresh() {
    m_syncing = true;
    if (iKnob->value() != knob.knobPosition) iKnob->setValue(knob.knobPosition);
    // While the operator holds the slider it is left alone, or the timer's refresh could pull it
    // from under the mouse.
    if (!iSlider1->isSliderDown() && iSlider1->value() != knob.sliderPosition) iSlider1->setValue(knob.sliderPosition);
    m_syncing = false;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", knob.shownSetCourse);
    iSetCourse->setText(QString::fromLatin1(text) + QChar(0x00B0));
    iSetCourse->setStyleSheet(knob.setCourseEditing ? m_editing : m_normal);
    iSetRot->setText(QString::number(knob.shownSetRot) + QStringLiteral("\u00B0/m"));
    iSetRot->setStyleSheet(knob.setRotEditing ? m_editing : m_normal);
    const char* indicator = knob.inactiveIndicator == AutopilotKnob::Indicator::Green ? "#00c000"
                          : knob.inactiveIndicator == AutopilotKnob::Indicator::Red  ? "#e00000"
                                                                                      : "#808080";
    iKnob->setStyleSheet(QStringLiteral("QDial { background-color: %1; }").arg(QString::fromLatin1(indicator)));
}

// Changes the knob makes with time become visible in the same tick, because Refresh follows Poll.
void TAPForm::iTimers1Timer1() {
    knob.Poll(os::clock().tickCountMs());
    Refresh();
}

void TAPForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    navToolValues().autopilotPanelShown = true;
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window; the panel then keeps its place and colours.
    if (event->spontaneous()) return;
    ApplyColourScheme();
    iSetRot->setStyleSheet(m_normal);
    iSetCourse->setStyleSheet(m_normal);
    // Puts the panel's lower edge on the docking line: with the line at 1000 and a height of 370,
    // the top goes to 630.
    move(x(), m_host.DockedBottom() - frameGeometry().height());
    m_host.LayoutPanels();
}

void TAPForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    navToolValues().autopilotPanelShown = false;
    // The flag above is cleared for every hide, but the other panels are laid out again only when
    // the program hid this one.
    if (!event->spontaneous()) m_host.LayoutPanels();
}

// Returning true stops a mouse event the drag has used from reaching the picture; everything else
// takes the normal path.
bool TAPForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgAP && m_drag->handle(event)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
