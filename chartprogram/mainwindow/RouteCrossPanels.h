// The route panel and the cross-bearing entry panel of the main window, thin Qt over the editing state:
//   RoutePanelWidget  "RoutePanel" of the data column: range and bearing from the route panel's origin (the
//                     last placed or grabbed point) to the cursor: txRouteCrs (bearing), txRouteDst
//                     (distance) and the unit button btnRouteNm ("NM", "km" or "m"; a click switches metres).
//                     Its bevel RouteBevel stands below it and shows only with it.
//   CrossPanelWidget  "CrossPanel" floating on the chart box next to the first point of a bearing or line
//                     step: the edit edCross takes a cross bearing of up to 3 characters; every edit is
//                     handed on (typed) so that the line being drawn follows it. It remembers the position
//                     it was placed for and whether it was placed to the right (the vertical tool bar's
//                     placing), so that a change of the view moves it along.
// The widgets only show what they are given and report what is typed or clicked.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* route = new RoutePanelWidget(mainPanel);
//   route->SetReadout("045.0°", "1.25", "NM");
//   auto* cross = new CrossPanelWidget(chartBox);
//   cross->typed = [](const QString& text) { bearingToolState().edCross = text.toStdString(); };
//   cross->ShowAt(QPoint(100, 80), anchor, false);
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orveld {

class RoutePanelWidget : public QFrame {
public:
    explicit RoutePanelWidget(QWidget* parent = nullptr);
    // The unit caption is rewritten only when it changes.
    void SetReadout(const QString& bearing, const QString& distance, const QString& unit);
    // After a unit switch: the read-out shows "---" until the next cursor move fills it anew.
    void Blank(const QString& unit);

    std::function<void()> onUnit;   // btnRouteNm clicked

    QLabel* txRouteCrs = nullptr;
    QLabel* txRouteDst = nullptr;
    QToolButton* btnRouteNm = nullptr;
};

// The cross panel's top left beside the chart-box point of its origin: 48 right and 30 up when placed to
// the right (with the vertical tool bar), else 34 left and 4 down.
[[nodiscard]] QPoint CrossPanelPlace(QPoint origin, bool right);

class CrossPanelWidget : public QFrame {
public:
    explicit CrossPanelWidget(QWidget* parent = nullptr);
    // Places the panel's top left at `at` (chart-box pixels), empties the edit, shows the panel in front and
    // gives the edit the focus. anchor: the chart position the panel belongs to; right: the placing flag.
    void ShowAt(QPoint at, GeoPoint anchor, bool right);
    // Hides the panel and empties the edit.
    void Close();
    // Where the panel goes for the anchor's chart-box point p after a change of the view.
    [[nodiscard]] QPoint PlaceFor(QPoint p) const;
    [[nodiscard]] GeoPoint Anchor() const { return m_anchor; }
    [[nodiscard]] bool PlacedRight() const { return m_right; }
    // Shows text unless the edit already holds it (the cursor stays where the operator typed).
    void SetText(const QString& text);

    std::function<void(const QString&)> typed;

    QLineEdit* edCross = nullptr;

private:
    GeoPoint m_anchor{};
    bool m_right = false;
};

}  // namespace orveld
