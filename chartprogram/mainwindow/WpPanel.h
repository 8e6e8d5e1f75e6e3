// The waypoint panel (WpPanel) of the main window: route monitoring's texts (route name, waypoint
// button, course to steer, next course, rate of turn, distances, time to go, ETA, cross-track distance,
// course deviation), the course-deviation arrow (PaintCrs, 45 x 45 pixels) and the cross-track bar
// (paintXTE). It only shows what RouteMonitor computed. Its controls: the ETA caption txWpEta (a click steps
// the ETA time base: onEtaLabelClick), btnWpEta (the ETA list), btnWpSpd (planned or current speed for the
// ETAs) and btnPosition2 ("Pos.", the position entry dialog); the main window connects them. A click on the
// panel or a label (onPanelClick) asks for the other content: the normal one (pnWpCts) or the enlarged one
// (pnWpCtsX: the course to steer, next course, rate of turn, time to go and cross-track distance in large
// figures, with its own "Pos." button btnPositionX), which ShowEnlarged puts in the same place.
//
// Thread safety: GUI thread only.
//
// Example:
//   WpPanel panel(parent);
//   panel.Show(routeMonitor().state.panel);   // after each monitoring call
#pragma once

#include "chartprogram/overlays/RouteMonitor.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QImage;

namespace orveld {

// The arrow of the deviation (degrees; 0 points up) in a 45 x 45 box.
void PaintCrs(QImage& box, double deviationDeg);
// The bar's colour: the palette's orange (UINFO) of the current scheme.
[[nodiscard]] QColor CrossTrackBarColour();
// The bar: from the middle towards the side of the cross-track distance, full half width at the limit.
// Both pictures take the button face and window text of the application palette (the scheme's colours).
void paintXTE(QImage& box, double crossTrackNm, double xtdLimitHundredths);

class WpPanel : public QFrame {
public:
    explicit WpPanel(QWidget* parent = nullptr);
    void Show(const WpPanelTexts& texts);
    void ShowEnlarged(bool enlarged);
    [[nodiscard]] bool Enlarged() const;
    [[nodiscard]] const WpPanelTexts& shown() const { return m_texts; }

    QLabel* txWpEta = nullptr;           // "ETA:", "ETA (UTC):", "ETA (+2):" ...
    QPushButton* btnWpSpd = nullptr;
    QPushButton* btnPosition2 = nullptr; // "Pos." (checkable: down while the dialog shows)
    QPushButton* btnPositionX = nullptr; // the same in the enlarged content
    QWidget* pnWpCts = nullptr;
    QWidget* pnWpCtsX = nullptr;
    std::function<void()> onEtaLabelClick;
    std::function<void()> onPanelClick;
    [[nodiscard]] QPushButton* etaButton() const { return m_btnWpEta; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WpPanelTexts m_texts;
    QLabel* m_name;
    QPushButton* m_btnWpEta;
    QLabel* m_cts;
    QLabel* m_next;
    QLabel* m_rot;
    QLabel* m_dtgWp;
    QLabel* m_dtgEnd;
    QLabel* m_ttg;
    QLabel* m_eta;
    QLabel* m_xte;
    QLabel* m_dev;
    QLabel* m_ctsCaptionX;
    QLabel* m_ctsX;
    QLabel* m_nextX;
    QLabel* m_rotX;
    QLabel* m_ttgX;
    QLabel* m_xteX;
    QLabel* m_xteUnitX;
};

}  // namespace orveld
