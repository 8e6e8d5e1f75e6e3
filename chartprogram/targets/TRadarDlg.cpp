/*
 * Turns changes of the sliders and the channel box into stored radar settings and calls to the
 * radar manager. A control's valueChanged signal runs its handler, which asks chosenRadar which
 * radar is meant, stores the raw value in the shared settings image and passes it to the manager
 * if one exists. The two radar buttons work the other way: they load stored values into the
 * controls, which fires the same handlers. The checked state of those buttons therefore decides
 * where a change lands. Showing the dialog also places it and sets its focus.
 */
#include "chartprogram/targets/TRadarDlg.h"

#include <cstdio>

#include <QtGui/QShowEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/targets/RadarManager3.h"

namespace orveld::targets {
namespace {

namespace F = SettingsFields;

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect where)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(where);
    return l;
}

QSlider* slider(QWidget* parent, const char* name, int low, int high, int ticks, QRect where)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(low, high);
    // A page step of 1 makes Page Up or a click on the groove move as finely as an arrow key: 0.1
    // degree on the heading slider, 1 metre on the range slider.
    s->setPageStep(1);
    s->setSingleStep(1);
    s->setTickInterval(ticks);
    s->setTickPosition(QSlider::TicksBelow);
    s->setValue(0);
    s->setGeometry(where);
    return s;
}

}  // namespace

TRadarDlg::TRadarDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("RadarDlg");
    setWindowTitle(QStringLiteral("Radar overlay correction"));
    setFixedSize(322, 113);

    Label1 = label(this, "Label1", QStringLiteral("Heading"), {8, 10, 52, 16});
    Label2 = label(this, "Label2", QStringLiteral("Range"), {8, 44, 52, 16});
    Label3 = label(this, "Label3", QStringLiteral("Radar"), {8, 82, 52, 16});
    tbHead = slider(this, "tbHead", -100, 100, 10, {60, 4, 190, 28});
    tbRange = slider(this, "tbRange", -200, 200, 20, {60, 38, 190, 28});
    // The bytes C2 B0 are the UTF-8 degree sign, hence fromUtf8 here and in tbHeadChange.
    txHead = label(this, "txHead", QString::fromUtf8(" 0.0 \xC2\xB0"), {256, 10, 62, 16});
    txRange = label(this, "txRange", QStringLiteral(" 0 m."), {256, 44, 62, 16});
    csSelect = new QSpinBox(this);
    csSelect->setObjectName("csSelect");
    csSelect->setRange(1, 8);
    csSelect->setValue(1);
    csSelect->setGeometry(60, 78, 50, 24);
    btnRadar1 = new QToolButton(this);
    btnRadar1->setObjectName("btnRadar1");
    btnRadar1->setText(QStringLiteral("1"));
    btnRadar1->setCheckable(true);
    btnRadar1->setChecked(true);
    btnRadar1->setGeometry(120, 78, 24, 24);
    // Hiding a button does not change its checked state, so the first radar is the one edited
    // until button 2 is checked.
    btnRadar1->hide();
    btnRadar2 = new QToolButton(this);
    btnRadar2->setObjectName("btnRadar2");
    btnRadar2->setText(QStringLiteral("2"));
    btnRadar2->setCheckable(true);
    btnRadar2->setGeometry(146, 78, 24, 24);
    btnRadar2->hide();
    auto* group = new QButtonGroup(this);
    // Exclusive grouping keeps just one button down, which lets chosenRadar look at button 1
    // alone.
    group->setExclusive(true);
    group->addButton(btnRadar1);
    group->addButton(btnRadar2);
    txTime = label(this, "txTime", QStringLiteral("--- ms."), {190, 82, 60, 16});
    txTime->hide();
    txSkip = label(this, "txSkip", QStringLiteral("skip: --"), {256, 82, 60, 16});
    txSkip->hide();

    // Connected last, so the start values set above reach no handler and construction does not
    // overwrite stored settings with zeros.
    connect(tbHead, &QSlider::valueChanged, this, &TRadarDlg::tbHeadChange);
    connect(tbRange, &QSlider::valueChanged, this, &TRadarDlg::tbRangeChange);
    connect(csSelect, &QSpinBox::valueChanged, this, &TRadarDlg::csSelectChange);
    connect(btnRadar1, &QToolButton::clicked, this, &TRadarDlg::btnRadar1Click);
    connect(btnRadar2, &QToolButton::clicked, this, &TRadarDlg::btnRadar2Click);
}

int TRadarDlg::chosenRadar() const { return btnRadar1->isChecked() ? 0 : 1; }

// The slider and the setting both count tenths of a degree; the manager and the label get degrees.
// Position -37 is stored as -37, passed on as -3.7 and shown as " -3.7 °".
void TRadarDlg::tbHeadChange()
{
    SettingsImage& s = settingsImage();
    const int radar = chosenRadar();
    const std::int32_t position = tbHead->value();
    s.set(radar == 0 ? F::radar_head : F::radar_head2, position);
    if (RadarManager3* manager = RadarManager3Instance())
        manager->SetCorrection(radar, s.get(radar == 0 ? F::radar_range : F::radar_range2), position * 0.1);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.1f \xC2\xB0", position * 0.1);
    text = buf;
    txHead->setText(QString::fromUtf8(text.c_str()));
}

// SetCorrection takes range and heading together, so the heading is read back from the settings
// and scaled again: a stored 15 goes out as 1.5 degrees beside the new range in metres.
void TRadarDlg::tbRangeChange()
{
    SettingsImage& s = settingsImage();
    const int radar = chosenRadar();
    const std::int32_t position = tbRange->value();
    s.set(radar == 0 ? F::radar_range : F::radar_range2, position);
    if (RadarManager3* manager = RadarManager3Instance())
        manager->SetCorrection(radar, position, s.get(radar == 0 ? F::radar_head : F::radar_head2) * 0.1);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.0f m.", static_cast<double>(position));
    text = buf;
    txRange->setText(QString::fromUtf8(text.c_str()));
}

void TRadarDlg::csSelectChange()
{
    const int radar = chosenRadar();
    // The spin box range of 1 to 8 makes this narrowing to eight bits lossless.
    const auto channel = static_cast<std::uint8_t>(csSelect->value());
    settingsImage().set(radar == 0 ? F::radar_select : F::radar_select2, channel);
    if (RadarManager3* manager = RadarManager3Instance()) manager->SelectSource(radar, channel);
}

// Button 1 is already down when clicked arrives, so the handlers fired by setValue write to the
// first radar's settings. A control that already holds the stored value emits nothing and its
// handler does not run. A stored value outside a control's range is clamped first.
void TRadarDlg::btnRadar1Click()
{
    const SettingsImage& s = settingsImage();
    const std::int32_t head = s.get(F::radar_head);
    const std::int32_t range = s.get(F::radar_range);
    const std::uint8_t select = s.get(F::radar_select);
    tbHead->setValue(head);
    tbRange->setValue(range);
    csSelect->setValue(select);
}

// Relies on button 2 being checked before the first setValue; otherwise the handlers would store
// the second radar's values under the first radar.
void TRadarDlg::btnRadar2Click()
{
    const SettingsImage& s = settingsImage();
    const std::int32_t head = s.get(F::radar_head2);
    const std::int32_t range = s.get(F::radar_range2);
    const std::uint8_t select = s.get(F::radar_select2);
    tbHead->setValue(head);
    tbRange->setValue(range);
    csSelect->setValue(select);
}

void TRadarDlg::FormShow()
{
    // With a main window height of 800 the dialog, 113 high, moves to y = 687 and keeps its x.
    // Without the callback it stays where it is.
    if (mainWindowHeight) move(x(), mainWindowHeight() - height());
    csSelect->setEnabled(serviceMode && serviceMode());
    txTime->setVisible(true);
    if (tbHead->isVisible() && tbRange->isVisible()) {
        // The heading slider takes the focus last and so keeps it: the arrow keys adjust the
        // heading first.
        tbRange->setFocus();
        tbRange->update();
        tbHead->setFocus();
        tbHead->update();
    }
}

void TRadarDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

}  // namespace orveld::targets
