/*
 * Ties the radar simulator, its feeder, the overlay manager and the correction dialog to the main
 * window. Create builds them, RadarExecute starts and stops the overlay, and TickSecond feeds the
 * simulator and drives the message panel. m_running gates the periodic work, so that a stopped
 * overlay receives neither simulator data nor antenna positions from it. The panel's state lives
 * in a program-wide overlay message state, which the tick reads, counts down and writes back.
 */
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/UiColourApply.h"

#include <algorithm>

#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemTexts.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/RadarSceneBuilder.h"
#include "chartprogram/targets/TRadarDlg.h"
#include "platform/os/MessageBox.h"
#include "platform/radar/SimulatedRadar.h"

namespace orveld {
namespace {

namespace F = SettingsFields;

// Texts of the radar message panel and the seconds they stay.
struct RadarMessage {
    // Codes and remaining seconds share one number in TickSecond, so each code must stay above the
    // longest display time (now 95 against 60). Otherwise a countdown would run into a code and
    // show that message again.
    std::int32_t code;
    const char* text;   // null: the overlay's last error text
    std::int32_t seconds;
};
constexpr RadarMessage kMessages[] = {
    {99, "Radar overlay lost connection to radar", 10},
    {98, nullptr, 10},
    {97, "Radar overlay could not connect", 10},
    {96, "Radar overlay connecting", 60},
    {95, "Radar is in Stand-by", 10},
};

}  // namespace

// Only the hidden message label is built here. Until Create has run there is no manager, and the
// other methods check for that.
RadarWiring::RadarWiring(QWidget* messageParent, QWidget* dialogParent) : m_dialogParent(dialogParent)
{
    m_message = new QLabel(QStringLiteral("Radar overlay lost connection to radar"), messageParent);
    m_message->setObjectName("pnRadarMsg");
    SetSchemeStyleSheet(m_message, QStringLiteral("QLabel { color: {noticetext}; background: {notice}; padding: 1px 6px; }"));
    m_message->hide();
}

RadarWiring::~RadarWiring() { Destroy(); }

void RadarWiring::Create(MapView* mainView)
{
    // A second call changes nothing, not even the view.
    if (m_manager) return;
    m_view = mainView;
    m_simulator = std::make_unique<radar::SimulatedRadar>();
    radar::InstallRadarLibrary(m_simulator.get());
    m_feeder = std::make_unique<targets::SimulatedRadarFeeder>(*m_simulator);
    m_manager = std::make_unique<targets::RadarManager3>(m_simulator.get());
    SetRadarManager3(m_manager.get());
    // Cleared before the status callback is set, so that a state left from earlier is not shown as
    // news.
    ResetRadarOverlayMessages();
    SetRadarOverlayManagerExists(true);
    m_manager->SetStatusCallback(&RadarOverlayStatus);
    const SettingsImage& s = settingsImage();
    // The heading correction is stored in tenths of a degree: 125 becomes 12.5.
    m_manager->SetCorrection(0, s.get(F::radar_range), s.get(F::radar_head) * 0.1);
    m_manager->SetCorrection(1, s.get(F::radar_range2), s.get(F::radar_head2) * 0.1);
    m_manager->SelectSource(0, s.get(F::radar_select));
    m_manager->SelectSource(1, s.get(F::radar_select2));

    m_dialog = std::make_unique<targets::TRadarDlg>(m_dialogParent);
    // These look at the members when the dialog asks, not now, so the main window may assign them
    // after Create.
    m_dialog->serviceMode = [this] { return serviceMode && serviceMode(); };
    m_dialog->mainWindowHeight = [this] { return mainWindowHeight ? mainWindowHeight() : 0; };
    // All three values are copied before the first control changes, so nothing triggered by one
    // setValue can alter what the next control receives.
    const std::int32_t head = s.get(F::radar_head);
    const std::int32_t range = s.get(F::radar_range);
    const std::uint8_t select = s.get(F::radar_select);
    m_dialog->tbHead->setValue(head);
    m_dialog->tbRange->setValue(range);
    m_dialog->csSelect->setValue(select);
    updateSimulator();
}

// Needs an existing manager; RadarExecute calls it at each switch-on, so changed settings take
// effect then.
void RadarWiring::applyColourSettings()
{
    const SettingsImage& s = settingsImage();
    const bool highlight = s.get(F::radar_hicol);
    m_manager->SetHighlight(highlight);
    m_manager->SetUseColourFile(s.get(F::radar_multicol));
    // The opacity steps 4..10 (a stored value outside them is 10): tenths with the highlight colour, else
    // twentieths two steps higher.
    std::int32_t step = s.get(F::radar_transp);
    if (step < 4 || step > 10) step = 10;
    const std::int32_t position = step - 4;
    // Step 4 gives 0.4 with highlight and 6 * 0.05 = 0.3 without; step 10 gives 1.0 and 0.6. The
    // cap at 1.0 would matter only for a wider range of steps.
    const double factor = highlight ? (position + 4) * 0.1 : (position + 6) * 0.05;
    m_manager->SetTransparency(static_cast<float>(std::min(1.0, factor)));
}

bool RadarWiring::RadarExecute(bool down)
{
    if (!m_manager) {
        m_running = false;
        return false;
    }
    if (down) {
        MapView* view = MainChartView() ? MainChartView() : m_view;
        if (!view) {
            m_running = false;
            return false;
        }
        // The simulator gets the present ship, chart and targets before the overlay starts, rather
        // than at the next tick.
        updateSimulator();
        m_manager->Start(view, "");
        applyColourSettings();
        m_running = true;
        return true;
    }
    m_manager->Stop();
    if (m_dialog) m_dialog->hide();
    m_message->hide();
    m_running = false;
    return false;
}

void RadarWiring::ShowCorrectionDialog()
{
    if (!m_dialog) return;
    // Hiding comes before the service-mode test, so an open dialog can still be closed after
    // service mode has ended.
    if (m_dialog->isVisible()) {
        m_dialog->hide();
        return;
    }
    if (serviceMode && serviceMode()) {
        m_dialog->show();
        m_dialog->raise();
        return;
    }
    (void)os::showMessageBox("Option only allowed in Servicemode!", "Note !");
}

void RadarWiring::SetAntennaPosition(GeoPoint antenna)
{
    // A position that arrives while the overlay is off is dropped, not kept for the next start.
    if (m_manager && m_running) m_manager->SetRadarPosition(antenna);
}

void RadarWiring::updateSimulator()
{
    if (!m_simulator || !m_feeder) return;
    // The simulated antenna stands where the overlay draws it: at the own ship, else at the chart's centre.
    radar::SimOwnShip ship;
    // Without a source the ship counts as unknown and the chart's centre is used; with no view
    // either, the default position remains.
    const OwnShip own = ownShip ? ownShip() : OwnShip{};
    const MapView* view = MainChartView() ? MainChartView() : m_view;
    if (own.known) {
        ship = {GeoPoint{own.lon, own.lat}, own.headingDeg, own.courseDeg, own.speedKnots};
    } else if (view) {
        ship.position = GeoPoint{view->centreLon, view->centreLat};
    }
    m_feeder->Update(view, ship, targets);
}

void RadarWiring::ShowCycleTime()
{
    if (m_manager && m_dialog && m_dialog->isVisible())
        m_dialog->txTime->setText(QStringLiteral("%1 ms.").arg(static_cast<int>(m_manager->lastRenderMs.load())));
}

bool RadarWiring::TickSecond()
{
    if (!m_manager) return false;
    if (m_running) updateSimulator();
    ShowCycleTime();
    // The message panel: a state is shown once, then counts its seconds down.
    RadarOverlayMessage state = RadarOverlayMessageState();
    // The number is either a message code or the seconds left. Code 99 shows its text, becomes 10
    // and is stored as 9; the following ticks count down to 0, which hides the panel and stores
    // -1, the idle state.
    std::int32_t code = state.state;
    if (code >= 0) {
        for (const RadarMessage& m : kMessages) {
            if (m.code != code) continue;
            m_message->setText(QString::fromStdString(m.text ? std::string(m.text) : state.errorText));
            m_message->show();
            code = m.seconds;
            break;
        }
        if (code == 0) m_message->hide();
        SetRadarOverlayMessageState(code - 1);
        m_messageCountdown = code - 1;
    } else {
        m_messageCountdown = -1;
    }
    // The overlay ended by itself (connection lost while shown): its switch goes off.
    if (state.switchOffRequested) {
        // Cleared even when the overlay is already off, so that an old request cannot switch off
        // the next start.
        ClearRadarOverlaySwitchOff();
        if (m_running) {
            (void)RadarExecute(false);
            return true;
        }
    }
    return false;
}

// The order matters: drawing stops, the threads end, and only then is the view detached, when no
// thread can still be using it. The manager itself stays until Destroy.
void RadarWiring::EndThreads()
{
    if (!m_manager) return;
    m_manager->Stop();
    m_manager->EndThreads();
    // The views go after this (program end): the overlay must not reach back to them.
    m_manager->DetachView();
    m_running = false;
}

// May run twice, once called and once from the destructor; the second time finds nothing left to
// release. The message label is not touched, as its parent owns it.
void RadarWiring::Destroy()
{
    if (m_manager) {
        m_manager->Stop();
        m_manager->EndThreads();
        // The slot is emptied only if it still holds this manager, so another one registered since
        // then stays.
        if (orveld::RadarManager3() == m_manager.get()) SetRadarManager3(nullptr);
        SetRadarOverlayManagerExists(false);
        ResetRadarOverlayMessages();
        m_manager.reset();
    }
    m_dialog.reset();
    m_feeder.reset();
    // The simulator goes last because the manager and the feeder were built on it, and it leaves
    // the library slot before it is deleted.
    if (radar::InstalledRadarLibrary() == m_simulator.get()) radar::InstallRadarLibrary(nullptr);
    m_simulator.reset();
    m_running = false;
}

}  // namespace orveld
