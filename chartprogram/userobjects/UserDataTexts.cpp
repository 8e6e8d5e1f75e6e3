/*
 * Looks up user-visible texts, converts between Unix seconds and the ship's local date values,
 * formats dates and writes text files. UserText feeds the usertext functions that have a language
 * file key; the others return fixed text. Both date conversions take their offset from zoneDays,
 * so they stay inverse to each other. WriteTextFile converts line ends first and passes the bytes
 * to WriteBinaryFile.
 */
#include "chartprogram/userobjects/UserDataTexts.h"

#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orveld {
namespace {

constexpr double kUnixEpochDateValue = 25569.0;
constexpr double kMinutesPerDay = 1440.0;

// The setting counts 10-minute units and is positive west of UTC: -6 gives -60/1440, and
// subtracting that puts local time one hour ahead.
double zoneDays() { return settingsImage().get(SettingsFields::time_zone) * 10.0 / kMinutesPerDay; }

// strftime expects years from 1900 and months from 0. The weekday must be filled in too, because
// %A reads it and does not work it out from the date.
std::tm tmOf(double dateValue) {
    const os::SystemTime t = os::fromDateValue(dateValue);
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_wday = t.dayOfWeek;
    return tm;
}

std::string format(double dateValue, const char* pattern) {
    const std::tm tm = tmOf(dateValue);
    char text[96];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, pattern, &tm);
    return std::string(text, n);
}

}  // namespace

std::string UserText(std::string_view section, std::string_view key, std::string_view fallback) {
    // The program-wide texts of the language switch first; "!" is its mark of a text the file lacks.
    if (const std::string& switched = LanguageText(section, key); !switched.empty() && switched != "!") return switched;
    const os::IniFile language(languageMessageFile());
    std::string text = language.readString(section, key, "");
    return text.empty() ? std::string(fallback) : text;
}

namespace usertext {
std::string OverwriteQuestion() { return UserText("AuxText", "3", "The backup file exists. Overwrite it?"); }
std::string DataError() { return "Data error in the backup file !"; }
std::string RouteWarning() { return "A route received from the other station replaces the route in use: check it !"; }
std::string NoRouteFound() { return UserText("AuxText", "42", "No valid routes were found to import in "); }
std::string RouteImported() { return UserText("AuxText", "41", "The route has been imported as"); }
std::string FileSaved() { return UserText("AuxText", "40", "The route has been saved as"); }
std::string ReplayStop() { return UserText("AuxText", "18", "Stop"); }
std::string ReplayStart() { return UserText("AuxText", "19", "Start"); }
}  // namespace usertext

double ShipNow() { return ShipZoneTime(); }

// With time zone 0, 86400 seconds gives 1 + 25569 = 25570.
double ShipDateValueOf(std::int64_t unixSeconds) {
    return double(unixSeconds) / 86400.0 + kUnixEpochDateValue - zoneDays();
}

// Rounds instead of truncating, since a day fraction is rarely exact in a double. A value that is
// not finite gives 0, because llround has no defined result for it.
std::int64_t UnixSecondsOfShipDate(double shipDateValue) {
    const double s = (shipDateValue + zoneDays() - kUnixEpochDateValue) * 86400.0;
    if (!std::isfinite(s)) return 0;
    return std::llround(s);
}

std::string LongDateText(double dateValue) { return format(dateValue, "%A, %d %B %Y"); }
std::string ShortDateText(double dateValue) { return format(dateValue, "%d/%m/%Y"); }
std::string ShortTimeText(double dateValue) { return format(dateValue, "%H:%M"); }

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An existing CR LF stays as it is, so converting a text twice changes nothing more.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool WriteBinaryFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return os::writeFileAtomically(file, bytes);
}

bool WriteTextFile(const std::filesystem::path& file, std::string_view text) {
    return WriteBinaryFile(file, WithCrLf(text));
}

// A name made up of separators alone comes back empty.
std::string FileNameSafe(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '/' && c != '\\') out += c;
    return out;
}

}  // namespace orveld
