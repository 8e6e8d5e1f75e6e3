// The bearing tool's panels of the main window, thin Qt over bearingToolState():
//   BearingPanelWidget   the bearing panel (BrgPanel, BrgPanelX, BrgPanelY: a click on its caption cycles
//                        them); BrgPanelY holds the typed bearing (edEBL with its up-down udEBL, tenths of a
//                        degree) and range (edVRM with udVRM), the unit button btnEblNm ("NM"/"m") and the
//                        true/relative button btnEblTrue ("T"/"R")
//   EblVrmPanel          one of pnEBL1, pnEBL2, pnVRM1, pnVRM2: its LED (iLedEBLn / iLedVRMn), caption and
//                        value (txEBLn / txVRMn); the VRM panels carry the unit button btnVRMn
// The widgets only turn their events into the bearing tools' calls and show the state; changed() tells the
// main window to recompose the overlays.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* panel = new BearingPanelWidget(parent);
//   QObject::connect(panel, &BearingPanelWidget::changed, form, [form] { form->RefreshDisplay(false); });
//   panel->refresh();
#pragma once

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orveld {

class BearingPanelWidget : public QFrame {
    Q_OBJECT
public:
    explicit BearingPanelWidget(QWidget* parent = nullptr);
    // Shows the variant and the values of bearingToolState() (fields with the focus keep their text).
    void refresh();
    // The bearing tool's bearing and range from its origin to its end (txEbl, txVrm and their unit).
    void SetReadout(const QString& bearing, const QString& distance, const QString& unit);
    // Whether a heading sensor delivers (the relative switch needs one).
    std::function<bool()> headingAvailable;

    QLabel* caption = nullptr;
    QLabel* readout = nullptr;
    QLabel* txEbl = nullptr;
    QLabel* txVrm = nullptr;
    QLabel* txEblUnit = nullptr;
    QLineEdit* edEBL = nullptr;
    QToolButton* udEBLUp = nullptr;
    QToolButton* udEBLDown = nullptr;
    QLineEdit* edVRM = nullptr;
    QToolButton* udVRMUp = nullptr;
    QToolButton* udVRMDown = nullptr;
    QToolButton* btnEblNm = nullptr;
    QToolButton* btnEblTrue = nullptr;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepEbl(int tenths);
    void stepVrm(bool up);
    QWidget* m_fields = nullptr;
    QWidget* m_values = nullptr;
};

class EblVrmPanel : public QFrame {
    Q_OBJECT
public:
    // vrm: a VRM panel; n: 0 or 1.
    EblVrmPanel(bool vrm, int n, QWidget* parent = nullptr);
    void refresh();

    QLabel* led = nullptr;
    QLabel* value = nullptr;
    QToolButton* unitButton = nullptr;   // VRM panels only

signals:
    void changed();

private:
    bool m_vrm;
    int m_n;
};

// The text of a VRM range in the marker's unit ("1.50" NM, "926" m).
[[nodiscard]] QString VrmReadout(double rangeNm, bool metric);

}  // namespace orveld
