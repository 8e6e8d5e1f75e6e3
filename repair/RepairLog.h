// The repair log "data_repair.log" in the program folder, shared by Skylde and SkyldeHelper: a list of
// lines in memory; each new line is appended and the whole list then replaces the file (a temporary
// file renamed over it, so a crash never leaves half a log). Lines are 8-bit text ended by CR LF.
// A time-stamped line starts with the local time in the system's short date and short time formats
// ("ddddd t"), then ": " (Skylde) or " <HELPER>: " (SkyldeHelper), then the message.
//
// Thread safety: main thread only (reads the program-wide clock and locale).
//
// Example:
//   std::vector<std::string> lines;
//   orveld::repair::LogLineTo(folder, &lines, true, "Removing .idx files");
#pragma once

#include "platform/os/Clock.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::repair {

inline constexpr std::string_view kRepairLogFileName = "data_repair.log";
inline constexpr std::string_view kHelperMarker = " <HELPER>: ";

// "ddddd t" of a local time: the short date, a blank, the short time (default locale of the process).
[[nodiscard]] std::string FormatLogTime(const os::SystemTime& local);
// The line as written: the message alone, or the time stamp of now, the marker and the message.
[[nodiscard]] std::string LogLineText(std::string_view message, bool timeStamp);
[[nodiscard]] std::string HelperLogLineText(std::string_view message, bool timeStamp);

[[nodiscard]] std::filesystem::path RepairLogPath(const std::filesystem::path& folder);
// Replaces the log file with the lines; false (with a reason) when it could not be written.
bool SaveLogLines(const std::filesystem::path& folder, const std::vector<std::string>& lines,
                  std::string* error = nullptr);
// The lines of the log file; empty when there is none. A last line without its end counts as a line.
[[nodiscard]] std::vector<std::string> LoadLogLines(const std::filesystem::path& folder);

// Appends one Skylde line to `lines` and saves the whole list; nothing without a list.
void LogLineTo(const std::filesystem::path& folder, std::vector<std::string>* lines, bool timeStamp,
               std::string_view message);
// The same in SkyldeHelper's form.
void LogHelperLineTo(const std::filesystem::path& folder, std::vector<std::string>* lines, bool timeStamp,
                     std::string_view message);

}  // namespace orveld::repair
