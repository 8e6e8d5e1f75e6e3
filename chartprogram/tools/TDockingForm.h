// TDockingForm ("Docking conning"): the borderless, stay-on-top instrument panel that the main window docks
// at the bottom of the chart area, shaped after its skin picture. Two faces:
//   docking conning  heading, rate of turn (gauge and figure), speed ahead or astern and the transverse
//                    speeds at bow and stern with their direction lights, and the wind;
//   anchor watch     the bow's distance from the anchor, the bow plot around it, the watch mode and radius,
//                    and the wind.
// Update() is the once-a-second step (DockingComputation), run whether the panel shows or not; it writes the
// conning status bits and the smoothed rate of turn (navToolValues()). UpdateAnchorWatch is the chart
// overlay's step at each own-ship drawing.
//
// Thread safety: GUI thread only.
//
// Example:
//   TDockingForm dock(host, &alerts);
//   dock.ShowFace(false);             // the anchor-watch face
//   dock.Update();                    // the main window's second
#pragma once

#include "chartprogram/tools/AnchorWatch.h"
#include "chartprogram/tools/DockingComputation.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <memory>
#include <functional>
#include <QtWidgets/QWidget>

#include <string>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace orveld {

class PanelDrag;

class DirectionArrow;
class RotGauge;
class ToolWindowHost;
class WindArrow;

class TDockingForm : public QWidget {
    Q_OBJECT
public:
    TDockingForm(ToolWindowHost& host, AnchorAlertSink* alerts, QWidget* parent = nullptr);
    ~TDockingForm() override;

    DockingComputation computation;
    AnchorWatch watch;
    bool docking = true;          // the docking-conning face
    bool relativeWind = false;
    int windUnit = 0;             // 0 m/s, 1 knots, 2 Beaufort
    int windClass = -1;

    // The once-a-second step and display refresh.
    void Update();
    // Shows the panel in a face (or switches the shown panel to it).
    void ShowFace(bool dockingFace);
    void UpdateAnchorWatch(GeoPoint bow);
    // Start-up: the gauge's range from tc_rot_max, the sliders from the saved watch.
    void SetRotRange(int tcRotMax);
    void RestoreWatch(int mode, int rangeIndex);
    bool ApplySkinShape(const std::string& archive, const std::string& entry);
    void ApplyColourScheme();
    void LoadWindSymbol();

    // ---- handlers ------------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void ssModePositionChangeUser(int position);
    void ssRangePositionChange(int position);
    void btnClearClick();
    void sArrowClick();
    void iWindClick();
    [[nodiscard]] bool MoveDown() const;
    void ReleaseMove();

    // The panel was hidden (the main window raises its conning buttons).
    std::function<void()> onHidden;

    QLabel* imgCentre = nullptr;
    QLabel *iLabel1 = nullptr, *iLabel2 = nullptr, *iLabel3 = nullptr;
    QLabel *iHdt = nullptr, *iRot = nullptr, *iSog = nullptr, *iTransBow = nullptr, *iTransStern = nullptr, *iWind = nullptr;
    QLabel *iDrift = nullptr, *iRange = nullptr;
    RotGauge* sRot = nullptr;
    WindArrow* sArrow = nullptr;
    DirectionArrow *iLedForward = nullptr, *iLedBackward = nullptr, *iLedPortBow = nullptr, *iLedStbdBow = nullptr;
    DirectionArrow *iLedPortStern = nullptr, *iLedStbdStern = nullptr;
    QWidget* pnBow = nullptr;
    QLabel* PlotBow = nullptr;
    QSlider *ssMode = nullptr, *ssRange = nullptr;
    QPushButton* btnClear = nullptr;
    QToolButton* btnMove = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrangeFace();
    void showPlot();
    void showWind(double headingInUse);
    ToolWindowHost& m_host;
    std::unique_ptr<PanelDrag> m_drag;
    bool m_syncing = false;
    QColor m_digits;
    QColor m_rotColour;
};

}  // namespace orveld
