/*
 * Holds the operator's course changes back until a countdown in Timer1 runs out, so that the
 * settled course is sent rather than every step of the knob. The input methods set state and
 * restart the countdown; Poll turns clock time into Timer1 steps and arrow repeats, and results
 * leave through send. The course travels through the shared CommandedCourse, read again at the
 * moment of sending. Poll has to be called regularly, since it is what moves time on.
 */
#include "chartprogram/tools/AutopilotKnob.h"

#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/sensors/ProprietarySentences.h"

#include <algorithm>
#include <cmath>

namespace orveld {

void AutopilotKnob::SetKnobPosition(int position) {
    position = std::clamp(position, -60, 60);
    if (position == knobPosition) return;
    knobPosition = position;
    KnobPositionChange();
}

void AutopilotKnob::KnobPositionChange() {
    coursePending = true;
    setCourseEditing = true;
    // Only an armed knob changes the course: the first step from rest starts the countdown.
    if (countdown > 0) {
        // The knob is an offset from the reported course, and the sum is wrapped: 350 with the
        // knob at 15 gives 365, hence 5.
        double course = std::round(knobPosition + proprietaryState().autopilotSetCourse);
        if (course > 359) course -= 360;
        if (course < 0) course += 360;
        navToolValues().CommandedCourse = static_cast<float>(course);
        shownSetCourse = course;
    }
    countdown = 7;
}

void AutopilotKnob::KnobMouseDown() {
    if (activity) activity();
    released = false;
}

void AutopilotKnob::KnobMouseUp() { released = true; }

void AutopilotKnob::SliderMouseDown() {
    if (activity) activity();
    released = false;
}

void AutopilotKnob::SliderMouseUp() {
    released = true;
    SliderPositionChangeFinished();
}

void AutopilotKnob::SetSliderPosition(int position) {
    position = std::clamp(position, 0, std::max(sliderMaximum, 0));
    sliderPosition = position;
    if (!sliderBusy) {
        sliderBusy = true;
        setRotEditing = true;
        countdown = 7;
    }
    shownSetRot = position;
    navToolValues().SetRateOfTurn = static_cast<float>(position);
}

void AutopilotKnob::SliderPositionChangeFinished() {
    if (send) send(3, navToolValues().SetRateOfTurn);
    setRotEditing = false;
    sliderBusy = false;
}

void AutopilotKnob::ArrowDown(int direction, std::uint32_t nowMs) {
    if (activity) activity();
    m_arrow = direction < 0 ? -1 : 1;
    m_arrowNext = nowMs + 400;
    // Armed before the knob moves, so the first press of an arrow already changes the course,
    // unlike a first knob step from rest.
    countdown = 7;
    SetKnobPosition(knobPosition + m_arrow);
    inactiveIndicator = Indicator::Green;
    released = false;
}

void AutopilotKnob::ArrowUp() {
    m_arrow = 0;
    released = true;
}

void AutopilotKnob::Timer1() {
    if (countdown <= -5 || !released) return;
    --countdown;
    if (countdown == 0 && coursePending) {
        if (setRotEditing) SliderPositionChangeFinished();
        inactiveIndicator = Indicator::Red;
        const float course = navToolValues().CommandedCourse;
        if (course >= 0 && send) send(2, course);
        // The countdown is 0 here, so springing back leaves the course as it was but starts a
        // second countdown, which sends it again; a knob already at 0 starts none.
        SetKnobPosition(0);
        // Comes after the spring back, which sets the mark again.
        setCourseEditing = false;
    }
    if (countdown <= -5) coursePending = false;
}

void AutopilotKnob::Poll(std::uint32_t nowMs) {
    if (!m_started) {
        m_started = true;
        m_last = nowMs;
        return;
    }
    // At most a few seconds of steps: a clock that jumped does not replay minutes of ticks.
    int steps = 0;
    // The signed difference keeps working when the tick count wraps. A gap of 250 ms runs two
    // steps and leaves 50 ms for the next call.
    while (static_cast<std::int32_t>(nowMs - m_last) >= 100 && steps < 50) {
        m_last += 100;
        ++steps;
        Timer1();
        if (m_arrow != 0 && static_cast<std::int32_t>(m_last - m_arrowNext) >= 0) {
            m_arrowNext += 400;
            countdown = 7;
            SetKnobPosition(knobPosition + m_arrow);
        }
    }
    if (steps == 50) m_last = nowMs;
}

void AutopilotKnob::MoveRateSlider(int value) {
    if (sliderBusy || countdown >= 0) return;
    // Marked busy while it follows, so that the move is not taken for the operator's; free again after it.
    sliderBusy = true;
    sliderPosition = std::clamp(value, 0, std::max(sliderMaximum, 0));
    shownSetRot = sliderPosition;
    navToolValues().SetRateOfTurn = static_cast<float>(sliderPosition);
    sliderBusy = false;
}

void AutopilotKnob::ShowSetCourse(double course) {
    if (!coursePending) shownSetCourse = course;
}

}  // namespace orveld
