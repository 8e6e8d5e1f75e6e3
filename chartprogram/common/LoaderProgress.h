// The chart loader's shared progress block and its two loader-wide flags, and the loader's day log.
//
// Every loader worker (load, finalize, delete cell, CM93v3 install or update) and the import code running
// on it report through one S63_ProgressData: a progress position with two texts, and a queue of log lines
// the loader window moves into its processing list on its 500 ms tick. Set overwrites (only the last
// values before a tick show); lines keep the order in which they were added, across all writers.
//
// LoaderBusy: a loader worker runs (the load actions start nothing while it is set). LoaderAbort: the user
// asked the running worker to stop; workers test it between steps.
//
// Day log: "<program folder>/Log/S63Import yymmdd.log", one line per call, CR LF, the file opened and closed
// for each line; a line that cannot be written is dropped without a report (the run goes on).
//   stamped   "dd.mm.yy hh:nn text" (local time of the clock in use)
//   indented  15 blanks, then the text: lined up under the stamped lines
//   plain     the text
//
// Thread safety: S63_ProgressData's operations from any thread (one lock, held only while values are copied
// in or out). The block's accessor is set by the loader window at its initialization and cleared by its
// destructor, on the main thread, while no worker runs. The flags are atomics.
//
// Example:
//   if (S63_ProgressData* p = loaderProgress()) p->Set(2, 10, "Loading chart cell 3 of 10", "00:01:10");
//   WriteLoaderLogLine(logPath, "Import completed", true, false);
#pragma once

#include "platform/os/Clock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

namespace orveld {

struct S63_LogMessage {
    std::string text;
    double time = 0;        // when it was queued (date value, local time)
    bool stamped = false;   // shown behind the time of display
    bool keep = false;      // the list is not trimmed before this line
    bool append = false;    // joined to the list's last line
    friend bool operator==(const S63_LogMessage&, const S63_LogMessage&) = default;
};

class S63_ProgressData {
public:
    // Stores the four values as given (no validation) and marks them changed.
    void Set(std::int32_t position, std::int32_t maximum, const std::string& status, const std::string& detail);
    void AddLogMessage(const std::string& text, bool stamped, bool keep, bool append);
    // Copies the four values and clears the changed mark; the answer is whether they had changed.
    bool TakeProgress(std::int32_t& position, std::int32_t& maximum, std::string& status, std::string& detail);
    // The oldest queued message, removed from the queue; false when the queue is empty.
    bool PopLogMessage(S63_LogMessage& message);
    // All queued messages, oldest first, taken under one lock; the queue is left empty.
    [[nodiscard]] std::deque<S63_LogMessage> TakeLogMessages();
    [[nodiscard]] bool Changed() const;
    [[nodiscard]] std::size_t QueuedMessages() const;

private:
    mutable std::mutex m_lock;
    std::deque<S63_LogMessage> m_queue;
    std::int32_t m_position = 0;
    std::int32_t m_maximum = 100;
    std::string m_status;
    std::string m_detail;
    bool m_changed = false;
};

// The program's block while the loader window holds it (null before its initialization and after its
// destructor); tests set and reset it.
[[nodiscard]] S63_ProgressData* loaderProgress();
void setLoaderProgress(S63_ProgressData* block);

// The loader-wide flags; ResetLoaderFlags clears both (the window's initialization, tests).
extern std::atomic<bool> LoaderBusy;
extern std::atomic<bool> LoaderAbort;
void ResetLoaderFlags();

// "dd.mm.yy hh:nn" of t.
[[nodiscard]] std::string FormatLoaderStamp(const os::SystemTime& t);
// Width of the stamp plus the blank behind it: the indent of continuation lines.
inline constexpr std::size_t kLoaderLogIndent = 15;
// One day-log line without its line end, stamped with now.
[[nodiscard]] std::string FormatLoaderLogLine(const std::string& text, bool stamped, bool indented,
                                              const os::SystemTime& now);
// "<folder>/Log/S63Import yymmdd.log" for the day of t.
[[nodiscard]] std::filesystem::path LoaderDayLogPath(const std::filesystem::path& programFolder, const os::SystemTime& t);
// Appends one line (stamped with the local time of os::clock()) and CR LF to path; false when the file
// could not be opened or written (the line is lost, nothing else happens).
bool WriteLoaderLogLine(const std::filesystem::path& path, const std::string& text, bool stamped, bool indented);

}  // namespace orveld
