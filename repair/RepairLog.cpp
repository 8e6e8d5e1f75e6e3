/*
 * Formats log lines and keeps the list in memory and the file on disk in step. The two appending
 * functions build a line, push it and pass the whole list to SaveLogLines, which rewrites the
 * file. LoadLogLines is the reverse, so a caller that wants to continue an existing log must load
 * it first, or its first save drops the older lines.
 */
#include "repair/RepairLog.h"

#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

namespace orveld::repair {

std::string FormatLogTime(const os::SystemTime& t) {
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    const QLocale locale;
    QString text = locale.toString(date, QLocale::ShortFormat) + ' ' + locale.toString(time, QLocale::ShortFormat);
    // Some locales put narrow or no-break blanks before AM/PM; the log is 8-bit text.
    text.replace(QChar(0x202F), QChar(' '));
    text.replace(QChar(0x00A0), QChar(' '));
    return os::fromQString(text);
}

std::string LogLineText(std::string_view message, bool timeStamp) {
    if (!timeStamp) return std::string(message);
    return FormatLogTime(os::clock().nowLocal()) + ": " + std::string(message);
}

std::string HelperLogLineText(std::string_view message, bool timeStamp) {
    if (!timeStamp) return std::string(message);
    return FormatLogTime(os::clock().nowLocal()) + std::string(kHelperMarker) + std::string(message);
}

std::filesystem::path RepairLogPath(const std::filesystem::path& folder) {
    return folder / std::string(kRepairLogFileName);
}

// Every line gets CR LF, the last one too; an empty list therefore writes an empty file.
bool SaveLogLines(const std::filesystem::path& folder, const std::vector<std::string>& lines, std::string* error) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return os::writeFileAtomically(RepairLogPath(folder), bytes, error);
}

std::vector<std::string> LoadLogLines(const std::filesystem::path& folder) {
    std::string bytes;
    if (!os::readWholeFile(RepairLogPath(folder), bytes)) return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // Without a further line feed the rest of the file is the last line. "a\r\nb" gives "a"
        // and "b"; "a\r\n" gives just "a", as start then equals the size. Blank lines in between
        // are kept.
        const bool last = end == std::string::npos;
        if (last) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = last ? bytes.size() : end + 1;
    }
    return lines;
}

void LogLineTo(const std::filesystem::path& folder, std::vector<std::string>* lines, bool timeStamp,
               std::string_view message) {
    // A null list also means no write to disk. The save result is dropped, so a log that cannot be
    // written does not stop the work being logged; the line stays in the list and goes out with
    // the next save.
    if (!lines) return;
    lines->push_back(LogLineText(message, timeStamp));
    (void)SaveLogLines(folder, *lines);
}

void LogHelperLineTo(const std::filesystem::path& folder, std::vector<std::string>* lines, bool timeStamp,
                     std::string_view message) {
    if (!lines) return;
    lines->push_back(HelperLogLineText(message, timeStamp));
    (void)SaveLogLines(folder, *lines);
}

}  // namespace orveld::repair
