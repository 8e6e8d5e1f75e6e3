// The check-waypoint panel pnChkWp of the main window: for a range of two waypoints of the monitored route,
// picked on the chart with the right button, it shows both ends ("WP%d", txChkWp3 and txChkWp4), the
// distance between them (txChkWp8), the time to go at the tool's speed (txChkWp7) and, while the route is
// monitored, the arrival time at each end (txChkWp5, txChkWp6; "---" for an end already passed). The speed
// is the up-down udChkWp (0.1 kn, 0 .. 1000) with its edit field edChkWp; its value lives in
// settingsTabState().udChkWp, where the typed field's key-up check puts it.
//
// GatherCheckWpInputs reads the monitored route, the route monitoring and the ETA list's time base into the
// bearing tools' Qt-free UpdateCheckWpPanel; the widget only shows the texts and turns its events into calls.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* panel = new CheckWpPanel(body);
//   panel->SetRange(2, 5);
//   panel->Fill(GatherCheckWpInputs(-1, panel->From(), panel->To()), /*editFieldFree=*/true);
#pragma once

#include "chartprogram/overlays/BearingTools.h"

#include <QtWidgets/QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orveld {

struct RouteMonitorState;
struct R_typ;

// The monitor's distance to the active waypoint (NM): its distance to the selected waypoint less the legs
// between the two; never below 0.
[[nodiscard]] double DistanceToActiveWaypointNm(const RouteMonitorState& st, const R_typ& r);

// The inputs of the panel's texts for the range first..last (waypoint indexes of Route1, -1 none) at the
// speed speed10 (0.1 kn; -1 the up-down's position): the legs' two length parts, whether the route is
// monitored, the active waypoint and the distance to it, the ship's clock and the ETA list's time base.
[[nodiscard]] CheckWpInputs GatherCheckWpInputs(int speed10, int first, int last);

// Milliseconds after the last key-up in a typed field before the speed field is rewritten.
inline constexpr int kCheckWpFieldGuardMs = 800;

class CheckWpPanel : public QFrame {
    Q_OBJECT
public:
    explicit CheckWpPanel(QWidget* parent = nullptr);

    [[nodiscard]] int From() const { return m_from; }
    [[nodiscard]] int To() const { return m_to; }
    void SetRange(int from, int to) {
        m_from = from;
        m_to = to;
    }
    // Shows the texts; the speed field only when editFieldFree (no key-up in the last 800 ms).
    void Fill(const CheckWpTexts& texts, bool editFieldFree);
    // The speed field gets the up-down's value back ("%.1f kn"), written only when its text differs: what was
    // typed and not taken is replaced (the supervision's edit-box restore).
    void RestoreSpeedText();

    QLabel* txChkWp3 = nullptr;
    QLabel* txChkWp4 = nullptr;
    QLabel* txChkWp5 = nullptr;
    QLabel* txChkWp6 = nullptr;
    QLabel* txChkWp7 = nullptr;
    QLabel* txChkWp8 = nullptr;
    QLineEdit* edChkWp = nullptr;
    QToolButton* udChkWpUp = nullptr;
    QToolButton* udChkWpDown = nullptr;

signals:
    // The up-down moved to a new position (0.1 kn, already kept in settingsTabState().udChkWp).
    void speedChanged(int position);
    // A key went up in the speed field (its text).
    void speedTyped(const QString& text);

private:
    void step(int delta);
    int m_from = -1;
    int m_to = -1;
};

}  // namespace orveld
