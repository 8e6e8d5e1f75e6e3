// TRadarDlg: the radar overlay correction dialog. The operator aligns the radar picture with the chart: a
// heading correction in tenths of a degree (tbHead, -100..100), a range correction in metres (tbRange,
// -200..200) and the radar channel (csSelect, 1..8). Each change is stored in the settings (radar_head,
// radar_range, radar_select; radar_head2 ... for the second radar, whose button is hidden) and applied at
// once to the program's radar overlay manager when it exists.
//
// The main window creates it at start-up, loads its controls from the settings, shows it from its setup
// menu only in service mode and hides it when the radar overlay is switched off.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   TRadarDlg dlg;
//   dlg.mainWindowHeight = [&] { return form.height(); };
//   dlg.tbHead->setValue(15);      // radar_head 15, " 1.5 °", SetCorrection(0, radar_range, 1.5)
#pragma once

#include <functional>
#include <string>

#include <QtWidgets/QDialog>

class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace orveld::targets {

class TRadarDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRadarDlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* txHead = nullptr;
    QLabel* txRange = nullptr;
    QLabel* txTime = nullptr;
    QLabel* txSkip = nullptr;
    QToolButton* btnRadar1 = nullptr;
    QToolButton* btnRadar2 = nullptr;
    QSlider* tbHead = nullptr;
    QSlider* tbRange = nullptr;
    QSpinBox* csSelect = nullptr;
    // The label text being formatted.
    std::string text;

    void tbHeadChange();
    void tbRangeChange();
    void csSelectChange();
    void btnRadar1Click();
    void btnRadar2Click();
    void FormShow();

    // What the dialog reads of the main window: its height (the dialog sits at its bottom) and its service
    // mode (the channel may be changed only then). Without them: height 0, service mode off.
    std::function<int()> mainWindowHeight;
    std::function<bool()> serviceMode;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // 0 while "1" is down (the first radar's settings), 1 otherwise.
    [[nodiscard]] int chosenRadar() const;
};

}  // namespace orveld::targets
