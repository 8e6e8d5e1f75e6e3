// Texts and dates of the user-data parts: the language file's texts with their built-in defaults,
// the ship's local time of a stored time, the date and time formats of the reports, and text files
// written the way the reports and route files are (CR LF line ends, temporary file and rename).
//
// Local time is the ship's time: UTC less the `time_zone` setting (10-minute units).
//
// Thread safety: main thread only (the settings record, the language file).
//
// Example:
//   orveld::WriteTextFile(path, "line 1\nline 2\n");          // CR LF on disk
//   std::string date = orveld::LongDateText(orveld::ShipNow());
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orveld {

// The text of (section, key) of the current language file; `fallback` when the file leaves it empty.
[[nodiscard]] std::string UserText(std::string_view section, std::string_view key, std::string_view fallback);

namespace usertext {
[[nodiscard]] std::string OverwriteQuestion();   // AuxText 3
[[nodiscard]] std::string DataError();
[[nodiscard]] std::string RouteWarning();
[[nodiscard]] std::string NoRouteFound();        // AuxText 42
[[nodiscard]] std::string RouteImported();       // AuxText 41
[[nodiscard]] std::string FileSaved();           // AuxText 40
[[nodiscard]] std::string ReplayStop();          // AuxText 18
[[nodiscard]] std::string ReplayStart();         // AuxText 19
}  // namespace usertext

// The ship's local time now, and of a time in seconds since 1970 (days since 30 December 1899).
[[nodiscard]] double ShipNow();
[[nodiscard]] double ShipDateValueOf(std::int64_t unixSeconds);
// Seconds since 1970 of a ship's local date value.
[[nodiscard]] std::int64_t UnixSecondsOfShipDate(double shipDateValue);

// "dddddd": "Wednesday, 01 January 2026"; "ddddd": "01/01/2026"; "t": "12:00".
[[nodiscard]] std::string LongDateText(double dateValue);
[[nodiscard]] std::string ShortDateText(double dateValue);
[[nodiscard]] std::string ShortTimeText(double dateValue);

// Every "\n" (not already behind a CR) as CR LF.
[[nodiscard]] std::string WithCrLf(std::string_view text);
// Writes the text with CR LF line ends by temporary file and rename; creates the folder. False on
// failure (the old file stays).
bool WriteTextFile(const std::filesystem::path& file, std::string_view text);
bool WriteBinaryFile(const std::filesystem::path& file, std::string_view bytes);

// A name made safe as a file name: "/" and "\" dropped.
[[nodiscard]] std::string FileNameSafe(std::string_view name);

}  // namespace orveld
