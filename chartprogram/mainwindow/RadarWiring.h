// The main window's side of the radar overlay: the start-up step that creates the overlay manager on the
// simulated radar (installed as the program's radar library) with the stored corrections and channels and
// loads the correction dialog; the overlay's switch (RadarExecute, until the tool-bar buttons exist the View
// menu's "Radar overlay"); the correction dialog's menu entry (only in service mode); the radar antenna's
// position every 100 ms; once a second the simulated radar's own ship, chart and targets, and the radar
// message panel, which shows the overlay's state (connecting, stand-by, lost, errors) for its seconds and
// switches the overlay off when it ended by itself.
//
// Lifetime: Create at start-up after the chart views; EndThreads before the chart views are shut down (so
// that no radar thread meets a view being taken apart), Destroy (or the destructor) after them; the manager
// leaves the program-wide slot then.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   RadarWiring radar(statusBar(), this);
//   radar.Create(g_map());
//   radarAction->setChecked(radar.RadarExecute(true));
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QWidget;

namespace orveld {

class MapView;
class TargetTable;
namespace radar {
class SimulatedRadar;
}
namespace targets {
class RadarManager3;
class SimulatedRadarFeeder;
class TRadarDlg;
}  // namespace targets

class RadarWiring {
public:
    // messageParent: where the radar message panel is shown (the status bar); dialogParent: the correction
    // dialog's owner.
    RadarWiring(QWidget* messageParent, QWidget* dialogParent);
    ~RadarWiring();
    RadarWiring(const RadarWiring&) = delete;
    RadarWiring& operator=(const RadarWiring&) = delete;

    // Start-up step: simulator, manager with the status callback, corrections (radar_head x 0.1 degrees,
    // radar_range metres; radar_head2, radar_range2), channels (radar_select, radar_select2), dialog controls.
    void Create(MapView* mainView);
    // The overlay switched on (started on the main chart view, with the stored highlight, colour-file and
    // opacity settings) or off (stopped, dialog and message hidden). Returns the switch's state: without a
    // manager it springs back (false).
    bool RadarExecute(bool down);
    [[nodiscard]] bool Running() const { return m_running; }
    // The setup menu's entry of the correction dialog: hides a visible dialog; shows it in service mode;
    // else "Option only allowed in Servicemode!" ("Note !").
    void ShowCorrectionDialog();
    // The own-ship step: while the overlay runs, the radar antenna's position (engine units).
    void SetAntennaPosition(GeoPoint antenna);
    // The one-second tick: the simulated radar follows the own ship, the chart and the targets; the radar
    // message panel; the correction dialog's render time. Returns true when the overlay switched itself off (the caller releases its switch).
    bool TickSecond();
    // The correction dialog's "%d ms." of the overlay's last cycle, while the dialog shows.
    void ShowCycleTime();
    void EndThreads();
    void Destroy();

    // What the wiring reads of the main window and the sensors (empty: none).
    std::function<bool()> serviceMode;
    std::function<int()> mainWindowHeight;
    // Own ship: position (engine units) with whether it is known, heading, course and speed.
    struct OwnShip {
        bool known = false;
        std::int32_t lon = 0;
        std::int32_t lat = 0;
        double headingDeg = 0;
        double courseDeg = 0;
        double speedKnots = 0;
    };
    std::function<OwnShip()> ownShip;
    const TargetTable* targets = nullptr;

    [[nodiscard]] targets::RadarManager3* Manager() const { return m_manager.get(); }
    [[nodiscard]] radar::SimulatedRadar* Simulator() const { return m_simulator.get(); }
    [[nodiscard]] targets::TRadarDlg* Dialog() const { return m_dialog.get(); }
    [[nodiscard]] QLabel* MessagePanel() const { return m_message; }
    // The panel's state: the seconds it still shows (-1 hidden).
    [[nodiscard]] std::int32_t MessageCountdown() const { return m_messageCountdown; }

private:
    void updateSimulator();
    void applyColourSettings();

    QWidget* m_dialogParent = nullptr;
    MapView* m_view = nullptr;
    std::unique_ptr<radar::SimulatedRadar> m_simulator;
    std::unique_ptr<targets::RadarManager3> m_manager;
    std::unique_ptr<targets::SimulatedRadarFeeder> m_feeder;
    std::unique_ptr<targets::TRadarDlg> m_dialog;
    QLabel* m_message = nullptr;   // owned by its parent
    std::int32_t m_messageCountdown = -1;
    bool m_running = false;
};

}  // namespace orveld
