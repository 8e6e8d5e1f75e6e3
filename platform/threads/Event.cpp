/*
 * Builds the event from a flag, a mutex and a condition variable, with a process-wide registry
 * through which named() hands out shared events.
 */
#include "platform/threads/Event.h"

#include <chrono>
#include <map>

namespace orveld::threads {

Event::Event(EventReset reset, bool initiallySet) : m_reset(reset), m_set(initiallySet) {}

std::shared_ptr<Event> Event::named(const std::string& name, EventReset reset) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<Event>> registry;   // guarded by registryMutex
    std::lock_guard lock(registryMutex);
    auto& slot = registry[name];
    // The registry holds weak pointers, so an event lives only as long as someone holds it; after
    // that the name yields a new, unset event with the mode then asked for.
    if (auto existing = slot.lock()) return existing;
    auto created = std::make_shared<Event>(reset);
    slot = created;
    return created;
}

void Event::set() {
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    if (m_reset == EventReset::Auto) m_cv.notify_one();
    else m_cv.notify_all();
}

void Event::reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::wait(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    const auto ready = [this] { return m_set; };
    if (timeoutMs < 0) {
        m_cv.wait(lock, ready);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    // Cleared under the lock that saw it set, so one set() lets one waiter through; two set()
    // calls before a wait count as one.
    if (m_reset == EventReset::Auto) m_set = false;
    return true;
}

bool Event::isSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
}

}  // namespace orveld::threads
