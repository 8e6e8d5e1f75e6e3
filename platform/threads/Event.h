// Event: a signalled/not-signalled flag that threads wait on, like a Windows event. An auto-reset
// event wakes one waiter and clears itself; a manual-reset event stays signalled until reset() and
// wakes every waiter. Named events ("PRADU_ComOutReadyEvent" ...) are shared process-wide: opening
// the same name twice gives the same event.
//
// Thread safety: every member may be called from any thread.
//
// Example:
//   auto ready = orveld::threads::Event::named("PRADU_ComOutReadyEvent", orveld::threads::EventReset::Auto);
//   ready->set();                                   // producer
//   if (ready->wait(1000)) { ... }                 // consumer, up to 1000 ms
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace orveld::threads {

enum class EventReset { Auto, Manual };

inline constexpr int kInfinite = -1;

class Event {
public:
    explicit Event(EventReset reset, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The process-wide event of that name, created on first use with the given reset mode (a later
    // open keeps the mode of the first).
    [[nodiscard]] static std::shared_ptr<Event> named(const std::string& name, EventReset reset);

    void set();
    void reset();
    // Waits until signalled or timeoutMs passed (kInfinite: no limit). True when signalled; an
    // auto-reset event is then cleared again.
    [[nodiscard]] bool wait(int timeoutMs = kInfinite);
    [[nodiscard]] bool isSet() const;
    [[nodiscard]] EventReset resetMode() const { return m_reset; }

private:
    const EventReset m_reset;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;   // guarded by m_mutex
};

}  // namespace orveld::threads
