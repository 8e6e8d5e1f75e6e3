/*
 * Passes progress and log lines from loader workers to a polling reader, and appends lines to the
 * day log. Writers overwrite the position or queue a message, and the reader collects both through
 * the Take and Pop calls, all under the block's one lock. The global pointer is atomic but does
 * not own its block, so it must be set to null before the block is destroyed. The day log shares
 * nothing with the block: the caller builds the path once or per line and passes it to each write.
 */
#include "chartprogram/common/LoaderProgress.h"

#include <cstdio>
#include <fstream>

namespace orveld {

std::atomic<bool> LoaderBusy{false};
std::atomic<bool> LoaderAbort{false};

namespace {
std::atomic<S63_ProgressData*> g_progress{nullptr};
}  // namespace

void S63_ProgressData::Set(std::int32_t position, std::int32_t maximum, const std::string& status, const std::string& detail) {
    std::lock_guard lock(m_lock);
    m_position = position;
    m_maximum = maximum;
    m_status = status;
    m_detail = detail;
    m_changed = true;
}

void S63_ProgressData::AddLogMessage(const std::string& text, bool stamped, bool keep, bool append) {
    // The text copy and the clock call happen before the lock is taken, which keeps the lock
    // short. Two writers can therefore queue in a different order than their times.
    S63_LogMessage message{text, os::toDateValue(os::clock().nowLocal()), stamped, keep, append};
    std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(message));
}

bool S63_ProgressData::TakeProgress(std::int32_t& position, std::int32_t& maximum, std::string& status, std::string& detail) {
    std::lock_guard lock(m_lock);
    position = m_position;
    maximum = m_maximum;
    status = m_status;
    detail = m_detail;
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

bool S63_ProgressData::PopLogMessage(S63_LogMessage& message) {
    std::lock_guard lock(m_lock);
    if (m_queue.empty()) return false;
    message = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

std::deque<S63_LogMessage> S63_ProgressData::TakeLogMessages() {
    std::deque<S63_LogMessage> taken;
    std::lock_guard lock(m_lock);
    // The swap moves the whole queue in one step, so writers never wait while the reader works
    // through the messages.
    taken.swap(m_queue);
    return taken;
}

bool S63_ProgressData::Changed() const {
    std::lock_guard lock(m_lock);
    return m_changed;
}

std::size_t S63_ProgressData::QueuedMessages() const {
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

S63_ProgressData* loaderProgress() {
    return g_progress.load();
}

void setLoaderProgress(S63_ProgressData* block) {
    g_progress.store(block);
}

void ResetLoaderFlags() {
    LoaderBusy.store(false);
    LoaderAbort.store(false);
}

std::string FormatLoaderStamp(const os::SystemTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%02u %02u:%02u", unsigned{t.day}, unsigned{t.month}, unsigned(t.year % 100),
                  unsigned{t.hour}, unsigned{t.minute});
    return buf;
}

std::string FormatLoaderLogLine(const std::string& text, bool stamped, bool indented, const os::SystemTime& now) {
    if (stamped) return FormatLoaderStamp(now) + " " + text;
    if (indented) return std::string(kLoaderLogIndent, ' ') + text;
    return text;
}

std::filesystem::path LoaderDayLogPath(const std::filesystem::path& programFolder, const os::SystemTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "S63Import %02u%02u%02u.log", unsigned(t.year % 100), unsigned{t.month}, unsigned{t.day});
    return programFolder / "Log" / buf;
}

bool WriteLoaderLogLine(const std::filesystem::path& path, const std::string& text, bool stamped, bool indented) {
    if (path.empty()) return false;
    const std::string line = FormatLoaderLogLine(text, stamped, indented, os::clock().nowLocal()) + "\r\n";
    // Binary mode keeps the CR LF as written, without a second CR on Windows. Opening creates a
    // new file but not its folder, so a missing Log folder gives false.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Closing flushes the buffer, so a failed flush, such as on a full disk, still shows in the
    // result.
    out.close();
    return !out.fail();
}

}  // namespace orveld
