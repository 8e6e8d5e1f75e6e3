// Fixture helper: another program's window in the window directory, run in a thread of its own so
// that the test's own thread may send to it synchronously (a named send waits for the peer's reply,
// which the peer gives from its own event loop). The peer records what it receives and answers each
// copy-data message with a reply byte chosen by the test.
//
// Thread safety: the recorded messages and the reply are guarded by a mutex; the registration lives
// and dies in the peer's thread.
//
// Example:
//   orveld::testing::PeerWindow sync("#32770", "Pradu Synchronizer");
//   ASSERT_TRUE(sync.start());
//   sync.setReply(1);
//   ... the code under test sends ...
//   ASSERT_EQ(sync.messages().size(), 1u);
#pragma once

#include "platform/os/WindowDirectory.h"

#include <QtCore/QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace orveld::testing {

class PeerWindow : private QThread {
public:
    struct Received {
        std::uint32_t id = 0;
        std::string bytes;
        os::CopyDataSender from;
    };

    PeerWindow(std::string windowClass, std::string title)
        : m_class(std::move(windowClass)), m_title(std::move(title)) {}
    ~PeerWindow() override { stop(); }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    // Starts the thread and registers the window there; false when the registration failed.
    bool start() {
        QThread::start();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
        return m_registered;
    }
    // Unregisters the window and ends the thread.
    void stop() {
        if (!isRunning()) return;
        quit();
        wait();
    }

    [[nodiscard]] os::WindowName name() const { return {m_class, m_title}; }
    void setReply(std::uint8_t reply) {
        std::lock_guard lock(m_mutex);
        m_reply = reply;
    }
    [[nodiscard]] std::vector<Received> messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    [[nodiscard]] int activations() const {
        std::lock_guard lock(m_mutex);
        return m_activations;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
        m_activations = 0;
    }

private:
    void run() override {
        os::WindowRegistration registration(m_class, m_title);
        registration.onCopyDataFrom = [this](std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back({id, bytes, from});
            return m_reply;
        };
        registration.onActivateRequest = [this] {
            std::lock_guard lock(m_mutex);
            ++m_activations;
        };
        {
            std::lock_guard lock(m_mutex);
            m_registered = registration.registered();
            m_started = true;
        }
        m_changed.notify_all();
        exec();
    }

    const std::string m_class;
    const std::string m_title;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;      // guarded by m_mutex
    bool m_registered = false;   // guarded by m_mutex
    std::uint8_t m_reply = 0;    // guarded by m_mutex
    std::vector<Received> m_messages;   // guarded by m_mutex
    int m_activations = 0;       // guarded by m_mutex
};

}  // namespace orveld::testing
