// TAPForm: the autopilot panel, a small borderless stay-on-top panel shaped after its skin picture, from
// which the operator steers the autopilot while it lets this station command its heading: the heading, the
// course knob (up to 60 degrees either way from the autopilot's set course), the arrow buttons stepping the
// knob, and the rate-of-turn slider. The logic is AutopilotKnob; the panel's 100 ms timer steps it from the
// platform clock's tick count.
//
// Thread safety: GUI thread only.
//
// Example:
//   TAPForm ap(host);
//   ap.knob.send = ...;               // the track-control composer
//   ap.show();
#pragma once

#include "chartprogram/tools/AutopilotKnob.h"

#include <QtCore/QPoint>
#include <memory>
#include <QtWidgets/QWidget>

#include <string>

class QDial;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace orveld {

class PanelDrag;

class ToolWindowHost;

class TAPForm : public QWidget {
    Q_OBJECT
public:
    explicit TAPForm(ToolWindowHost& host, QWidget* parent = nullptr);
    ~TAPForm() override;

    AutopilotKnob knob;

    // Start-up: the slider's maximum from tc_rot_max with its ticks.
    void SetSliderRange(int tcRotMax);
    // The input parser's reports.
    void ShowHeading(double degrees);
    void ShowSetCourse(double degrees);
    void MoveRateSlider(int value);
    // The console keypad turns the knob.
    [[nodiscard]] int KnobPosition() const { return knob.knobPosition; }
    void SetKnobPosition(int position);
    // A mouse button is held on the panel.
    [[nodiscard]] bool MouseHeld() const { return !knob.released; }
    bool ApplySkinShape(const std::string& archive, const std::string& entry);
    void ApplyColourScheme();
    // Shows the logic's state (texts, colours, knob and slider).
    void Refresh();
    void iTimers1Timer1();

    QLabel* imgAP = nullptr;
    QLabel *iHdg = nullptr, *iSetCourse = nullptr, *iSetRot = nullptr;
    QLabel *iLabel1 = nullptr, *iLabel2 = nullptr, *iLabel3 = nullptr;
    QDial* iKnob = nullptr;
    QToolButton *iLedPort = nullptr, *iLedStbd = nullptr;
    QSlider* iSlider1 = nullptr;
    QTimer* iTimers1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolWindowHost& m_host;
    bool m_syncing = false;
    std::unique_ptr<PanelDrag> m_drag;
    QString m_normal, m_editing, m_digits;
};

}  // namespace orveld
