// Delay: an integer of seconds (or ticks) that some code arms to have something done later; the owning
// timer counts it down once per tick, and the action runs on the tick on which the value passes from 1 to
// 0. A value of 0 or below is idle and left alone; arming a running delay restarts it at the new value.
//
// Thread safety: a plain value; main thread.
//
// Example:
//   Delay save;
//   save.Arm(2);
//   if (save.Tick()) SaveSettings(false);   // true on the second tick only
#pragma once

namespace orveld {

class Delay {
public:
    constexpr Delay() = default;
    void Arm(int ticks) { m_value = ticks; }
    void Cancel() { m_value = 0; }
    // One tick: true exactly when the value passes from 1 to 0.
    bool Tick() {
        if (m_value <= 0) return false;
        return --m_value == 0;
    }
    [[nodiscard]] int value() const { return m_value; }
    [[nodiscard]] bool running() const { return m_value > 0; }

private:
    int m_value = 0;
};

}  // namespace orveld
