/*
 * Collects the figures that the check-waypoint texts are worked out from and shows the finished
 * texts. GatherCheckWpInputs brings route, monitor, clock and settings together in one
 * CheckWpInputs, and the resulting CheckWpTexts come back through Fill, so the widget itself
 * computes no distance or time. The speed is kept in settingsTabState().udChkWp and not in the
 * widget: the arrows change it there and emit speedChanged, and RestoreSpeedText reads it back.
 * Typed text is only reported through speedTyped and is not stored here.
 */
#include "chartprogram/mainwindow/CheckWpPanel.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/EtaListModel.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

namespace F = SettingsFields;

constexpr double kUnixEpochDateValue = 25569.0;   // 1970-01-01 in days since 1899-12-30
constexpr int kMaxCheckWpSpeed = 1000;

// Listens for key releases rather than text changes, so the setText calls in Fill and
// RestoreSpeedText are not taken for typing. The panel is the parent and deletes the filter with
// itself.
class KeyUpFilter : public QObject {
public:
    KeyUpFilter(CheckWpPanel* panel, std::function<void(const QString&)> typed) : QObject(panel), m_typed(std::move(typed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) m_typed(edit->text());
        }
        // False passes the event on, so the edit field still handles its own keys.
        return false;
    }

private:
    std::function<void(const QString&)> m_typed;
};

QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    if (name != nullptr) l->setObjectName(name);
    return l;
}

}  // namespace

// Works back from the selected waypoint. With ActiveWp 2, SelectedWaypoint 4, 10 NM to the
// selected one and legs 2 and 3 of 3 and 4 NM, the result is 10 - 3 - 4 = 3 NM. When the selected
// waypoint is not beyond the active one, no leg is taken off.
double DistanceToActiveWaypointNm(const RouteMonitorState& st, const R_typ& r) {
    double d = st.DistToSelectedWp;
    // The clamped count bounds the index even if the route's count or the selected waypoint is out
    // of range.
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    for (int i = std::max(st.ActiveWp, 0); i < std::min(st.SelectedWaypoint, count); ++i) {
        const WP_typ& w = r.wp[static_cast<std::size_t>(i)];
        d -= double(w.turn_arc) + double(w.leg_straight);
    }
    // The leg lengths can add up to slightly more than the monitor's distance; a negative rest
    // would spoil the times worked out from it.
    return std::max(d, 0.0);
}

CheckWpInputs GatherCheckWpInputs(int speed10, int first, int last) {
    CheckWpInputs in;
    in.speedTenths = speed10;
    in.upDownPosition = settingsTabState().udChkWp;
    in.first = first;
    in.last = last;
    const R_typ& r = Route1();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    in.legLengthNm.reserve(static_cast<std::size_t>(count));
    // Entry i is the leg from waypoint i to i + 1, so n waypoints give n - 1 entries, and a route
    // of none or one gives an empty list.
    for (int i = 0; i + 1 < count; ++i) {
        const WP_typ& w = r.wp[static_cast<std::size_t>(i)];
        in.legLengthNm.push_back(double(w.turn_arc) + double(w.leg_straight));
    }
    const RouteMonitor& m = routeMonitor();
    in.routeActivated = mainWindowState().RouteActivated;
    in.activeWp = m.state.ActiveWp;
    // The monitor's distance to the active waypoint already holds the rest of the turn and the straight
    // part after it; counting the leg before the active waypoint again would put every ETA a leg late.
    in.inTurn = false;
    in.distanceToActiveNm = DistanceToActiveWaypointNm(m.state, r);
    // The ship's clock counts days, the inputs want Unix seconds: 25570.5 is 1.5 days after the
    // epoch, or 129600 s. Rounding matters because a second is not an exact fraction of a day in a
    // double, and truncation could lose one.
    in.now = static_cast<std::time_t>(std::llround((ShipZoneTime() - kUnixEpochDateValue) * 86400.0));
    in.etaBase = etaListModel().timeBase;
    const SettingsImage& s = settingsImage();
    // The narrowing casts bring back the sign of settings that may be read as unsigned: 65535
    // becomes -1 here, and 255 becomes -1 in the 8-bit field below.
    in.timeZoneTenMinutes = static_cast<std::int16_t>(s.get(F::time_zone));
    in.wpTEtaHours = static_cast<std::int8_t>(s.get(F::wp_t_eta));
    return in;
}

CheckWpPanel::CheckWpPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnChkWp");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(label(this, "txChkWp1", tr("Check WP")), 0, 0, 1, 3);
    txChkWp3 = label(this, "txChkWp3");
    txChkWp4 = label(this, "txChkWp4");
    txChkWp5 = label(this, "txChkWp5", QStringLiteral("---"));
    txChkWp6 = label(this, "txChkWp6", QStringLiteral("---"));
    grid->addWidget(txChkWp3, 1, 0);
    grid->addWidget(txChkWp5, 1, 1, 1, 2);
    grid->addWidget(txChkWp4, 2, 0);
    grid->addWidget(txChkWp6, 2, 1, 1, 2);
    grid->addWidget(label(this, "txChkWp2", tr("Dist")), 3, 0);
    txChkWp8 = label(this, "txChkWp8");
    grid->addWidget(txChkWp8, 3, 1, 1, 2);
    grid->addWidget(label(this, nullptr, tr("TTG")), 4, 0);
    txChkWp7 = label(this, "txChkWp7");
    grid->addWidget(txChkWp7, 4, 1, 1, 2);
    edChkWp = new QLineEdit(this);
    edChkWp->setObjectName("edChkWp");
    edChkWp->setFixedHeight(25);
    edChkWp->setFixedWidth(72);
    edChkWp->setMaxLength(9);
    grid->addWidget(edChkWp, 5, 0, 1, 2);
    udChkWpUp = new QToolButton(this);
    udChkWpUp->setObjectName("udChkWpUp");
    udChkWpUp->setArrowType(Qt::UpArrow);
    udChkWpUp->setFixedSize(20, 12);
    // A held arrow repeats its click, so step runs again for each further 0.1 kn.
    udChkWpUp->setAutoRepeat(true);
    udChkWpDown = new QToolButton(this);
    udChkWpDown->setObjectName("udChkWpDown");
    udChkWpDown->setArrowType(Qt::DownArrow);
    udChkWpDown->setFixedSize(20, 12);
    udChkWpDown->setAutoRepeat(true);
    // The two arrows get a grid of their own: 12 + 1 + 12 pixels make the same 25 as the height of
    // the edit field beside them.
    auto* arrows = new QWidget(this);
    auto* column = new QGridLayout(arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(udChkWpUp, 0, 0);
    column->addWidget(udChkWpDown, 1, 0);
    grid->addWidget(arrows, 5, 2);
    // Room for the longest time to go, so that no read-out is cut.
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("00 d 00 hr 00 min 00 s"));
    for (QLabel* l : {txChkWp5, txChkWp6, txChkWp7, txChkWp8}) l->setMinimumWidth(valueWidth);
    connect(udChkWpUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(udChkWpDown, &QToolButton::clicked, this, [this] { step(-1); });
    edChkWp->installEventFilter(new KeyUpFilter(this, [this](const QString& text) { emit speedTyped(text); }));
    adjustSize();
}

// Moves the shared position by delta within 0 .. 1000. At either end nothing changes and no signal
// goes out, so a held arrow does not cause needless refills.
void CheckWpPanel::step(int delta) {
    int& position = settingsTabState().udChkWp;
    const int next = std::clamp(position + delta, 0, kMaxCheckWpSpeed);
    if (next == position) return;
    // Stored before the signal, because a directly connected slot may call GatherCheckWpInputs,
    // which reads this same position.
    position = next;
    emit speedChanged(next);
}

// The position is in tenths of a knot, so 125 is written as "12.5 kn".
void CheckWpPanel::RestoreSpeedText() {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kn", settingsTabState().udChkWp * 0.1);
    const QString q = QString::fromLatin1(text);
    // Setting the text moves the cursor to the end and drops the selection, so an equal text is
    // left alone.
    if (edChkWp->text() != q) edChkWp->setText(q);
}

void CheckWpPanel::Fill(const CheckWpTexts& t, bool editFieldFree) {
    const auto set = [](QLabel* l, const std::string& text) {
        const QString q = QString::fromStdString(text);
        if (l->text() != q) l->setText(q);
    };
    set(txChkWp3, t.txChkWp3);
    set(txChkWp4, t.txChkWp4);
    set(txChkWp8, t.txChkWp8);
    set(txChkWp7, t.txChkWp7);
    set(txChkWp5, t.txChkWp5);
    set(txChkWp6, t.txChkWp6);
    // The speed field is skipped while the user is typing; otherwise a periodic refill would
    // overwrite a half-typed number.
    if (editFieldFree) {
        const QString q = QString::fromStdString(t.edChkWp);
        if (edChkWp->text() != q) edChkWp->setText(q);
    }
}

}  // namespace orveld
