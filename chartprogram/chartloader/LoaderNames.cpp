/*
 * Both functions check outside text character by character and always return a result instead of
 * failing. A log name is read at fixed positions and then tested against the calendar; a typed
 * name is trimmed, cleaned, cut to length and wrapped, with the default name as the way out.
 */
#include "chartprogram/chartloader/LoaderNames.h"

#include "platform/chartengine/DatabaseAdmin.h"

#include <chrono>

namespace orveld {

namespace {

std::optional<int> twoDigits(std::string_view s) {
    if (s.size() != 2) return std::nullopt;
    if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return std::nullopt;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

LoaderLogDate ParseLoaderLogName(std::string_view fileName) {
    LoaderLogDate d;
    // In "S63Import 120512.log" the digits start at index 10; the length test keeps the substr
    // calls below from throwing.
    if (fileName.size() < 20) return d;
    const auto year = twoDigits(fileName.substr(10, 2));
    const auto month = twoDigits(fileName.substr(12, 2));
    const auto day = twoDigits(fileName.substr(14, 2));
    if (!year || !month || !day || *month > 12 || *day > 31) return d;
    d.year = 2000 + *year;
    d.month = *month;
    d.day = *day;
    const std::chrono::year_month_day ymd{std::chrono::year(d.year), std::chrono::month(static_cast<unsigned>(d.month)),
                                          std::chrono::day(static_cast<unsigned>(d.day))};
    // Day 31 passes the rough test above for every month, so 120431 (31 April) gets this far and
    // becomes EndsList.
    d.kind = ymd.ok() ? LoaderLogNameKind::Date : LoaderLogNameKind::EndsList;
    return d;
}

S57DestinationResult S57DestinationName(std::string_view typed, bool sencMode) {
    const std::string defaultName = sencMode ? "S57" : "(S57)";
    const std::string prefix = sencMode ? "S57-" : "(S57 ";
    const std::string suffix = sencMode ? "" : ")";
    S57DestinationResult r;
    const std::string_view text = trimmed(typed);
    if (text.empty()) {
        r.name = defaultName;
        return r;
    }
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        // The test works on single bytes, so a character stored in several bytes turns into
        // several blanks.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_';
        if (!keep) r.replaced = true;
        cleaned.push_back(keep ? c : ' ');
    }
    cleaned = std::string(trimmed(cleaned));
    // The name must stand as a database folder: a text too long for it is cut.
    const std::size_t room = 64 - prefix.size() - suffix.size();
    // The cut can fall just after a blank, hence the second trim.
    if (cleaned.size() > room) cleaned = std::string(trimmed(std::string_view(cleaned).substr(0, room)));
    r.cleanedText = r.replaced ? cleaned : std::string(text);
    // Text such as "//" is all blanks by now and gets the default name, with replaced still true.
    if (cleaned.empty()) {
        r.name = defaultName;
        return r;
    }
    r.name = prefix + cleaned + suffix;
    if (!chartengine::IsValidDatabaseName(r.name)) r.name = defaultName;
    return r;
}

}  // namespace orveld
