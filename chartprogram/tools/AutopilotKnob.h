// AutopilotKnob: the autopilot panel's logic without its window. The course knob changes the set course by
// up to 60 degrees either way from the autopilot's reported set course; each change waits 0.7 s (a
// countdown of seven 100 ms steps, frozen while a mouse button is held) and then goes out as a heading-
// steering command, once more 0.7 s later when the knob springs back to 0. The rate-of-turn slider sends
// its value when released. The arrow buttons step the knob, at the press and every 400 ms while held.
//
// The countdown runs on the panel's 100 ms timer; Poll(now) steps it for every whole 100 ms of the clock's
// tick count since the last step (the tests drive it with a fake clock).
//
// Shared values: CommandedCourse and SetRateOfTurn (navToolValues()), the autopilot's set course
// (ProprietaryState::autopilotSetCourse, written by the sentence parser).
//
// Thread safety: main thread only.
//
// Example:
//   AutopilotKnob knob;
//   knob.send = [&](int kind, double value) { trackControl.ComposeTrackControlSentences(kind, 0, value, snapshot); };
//   knob.SetKnobPosition(knob.knobPosition + 1);
//   knob.Poll(os::clock().tickCountMs());
#pragma once

#include <cstdint>
#include <functional>

namespace orveld {

class AutopilotKnob {
public:
    // kind 2: heading-steering command with the course; kind 3: rate-of-turn command.
    std::function<void(int kind, double value)> send;
    // Operator activity (the arrow buttons, knob and slider presses).
    std::function<void()> activity;

    enum class Indicator { Normal, Green, Red };

    int countdown = -5;           // tenths of a second to the send; rests at -5
    bool released = true;         // no mouse button held on the knob, slider or arrows
    bool coursePending = false;
    bool sliderBusy = false;
    bool setCourseEditing = false;   // iSetCourse in the editing colour
    bool setRotEditing = false;      // iSetRot in the editing colour
    Indicator inactiveIndicator = Indicator::Normal;
    int knobPosition = 0;         // -60..60
    int sliderPosition = 0;       // 0..sliderMaximum
    int sliderMaximum = 100;
    double shownSetCourse = 0;    // iSetCourse
    int shownSetRot = 0;          // iSetRot

    // The knob moved (by the operator, the arrows, the console keypad or the countdown); a position equal to
    // the present one changes nothing.
    void SetKnobPosition(int position);
    void KnobMouseDown();
    void KnobMouseUp();
    void SliderMouseDown();
    void SliderMouseUp();
    // The slider moved, and released (or finished by the countdown).
    void SetSliderPosition(int position);
    void SliderPositionChangeFinished();
    // An arrow button (+1 starboard, -1 port) pressed at nowMs, and released.
    void ArrowDown(int direction, std::uint32_t nowMs);
    void ArrowUp();
    // The 100 ms timer (timer 1) and the arrows' 400 ms timers, for the whole steps since the last call.
    void Poll(std::uint32_t nowMs);
    void Timer1();
    // The autopilot reports a set rate of turn: the slider follows while idle, sending nothing.
    void MoveRateSlider(int value);
    // The parser's set course while none is pending.
    void ShowSetCourse(double course);

private:
    void KnobPositionChange();
    int m_arrow = 0;
    std::uint32_t m_arrowNext = 0;
    std::uint32_t m_last = 0;
    bool m_started = false;
};

}  // namespace orveld
