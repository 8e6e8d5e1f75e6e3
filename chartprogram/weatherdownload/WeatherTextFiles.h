// The weather download's small shared functions: the UTF-16 text files (subscription, transport
// configuration, request files, file descriptions), the text of a result code, the removal of the listing
// files a data-centre reply leaves, the date forms of the weather documents and the clock they read.
//
// In memory the documents are 8-bit Windows-1252 texts; on disk UTF-16LE behind the mark FF FE. Reading
// also takes UTF-16BE behind FE FF, and a file without a mark byte for byte. A UTF-16 character the code
// page lacks, and an unpaired surrogate, become '?'.
//
// Thread safety: pure functions, except the clock override (tests, main thread).
//
// Example:
//   std::string text;
//   if (LoadUnicodeTextFile(path, text)) parse(text);
//   SaveUnicodeTextFile(path, text);
//   std::string shown = FormatResultText(21);   // "The device is not ready (HR=0x000015)"
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orveld {

// Weather documents larger than this are refused when read: none of them comes near it.
inline constexpr std::uintmax_t kMaxWeatherTextFile = 16u * 1024u * 1024u;

// True with the file's text in text; false (text unchanged) when the file is missing, empty, larger than
// kMaxWeatherTextFile, a lone byte behind a byte-order mark, or unreadable.
bool LoadUnicodeTextFile(const std::filesystem::path& path, std::string& text);
// The same under other limits: files larger than maxBytes are refused, and with loneByteIsEmpty a lone
// byte behind a byte-order mark reads as an empty text (the routing exchange files).
bool LoadUnicodeTextFile(const std::filesystem::path& path, std::string& text, std::uintmax_t maxBytes,
                         bool loneByteIsEmpty);
// How every weather document is loaded: false for a missing file (nothing changes); otherwise loaded
// becomes false, the text is read and handed to parse, whose result is the result. No exception leaves it.
bool LoadWeatherDocument(const std::filesystem::path& path, bool& loaded, const std::function<bool(const std::string&)>& parse);
// The same over a file's bytes already read (not empty).
bool DecodeUnicodeText(std::string_view bytes, std::string& text, bool loneByteIsEmpty = false);
// Writes FF FE and text as UTF-16LE into a temporary file beside path and renames it over path, so a
// crash leaves either the old or the new file. False when an existing file is read-only or the write
// fails (path then keeps what it held). privateFile: the file gets mode 0600 (it holds passwords).
bool SaveUnicodeTextFile(const std::filesystem::path& path, std::string_view text, bool privateFile = false);

// The 8-bit text of UTF-16 units, and back; characters outside the code page become '?'.
[[nodiscard]] std::string Utf16ToText(std::u16string_view units);
[[nodiscard]] std::u16string TextToUtf16(std::string_view text);

// "%s (HR=%#08x)": the system's text for the code from a table of the codes the weather download meets,
// else "Unidentified error". ResultCodeText also fills out.
[[nodiscard]] std::string FormatResultText(std::int32_t code);
std::string& ResultCodeText(std::int32_t code, std::string& out);

// Deletes the files "*.xml" of folder whose names hold ".products.xml" or ".subscription.xml" (case
// counts); failures are passed over. A link is removed, not its target.
void DeleteSubscriptionListFiles(const std::filesystem::path& folder);
inline void DeleteListingFiles(const std::filesystem::path& folder) { DeleteSubscriptionListFiles(folder); }

// OLE automation dates (days since 1899-12-30, the fraction counting forwards from midnight also before
// it) and calendar fields; whole seconds (rounded). False outside the years 100 to 9999 or for a value
// that is not a number.
struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool OleDateToCalendar(double oleDate, CalendarTime& out);
// False for an invalid date or time (month 13, hour 24) or a year outside 1 to 9999.
bool CalendarToOleDate(const CalendarTime& t, double& out);
// The OLE date kept to whole seconds; false as OleDateToCalendar.
bool WholeSecondsOleDate(double oleDate, double& out);

// "yyyy-mm-ddThh:nn:ssZ" of a date-time (false outside the years 100 to 9999).
bool FormatRequestDateTime(double oleDate, std::string& out);
// The date-time of such a text by fixed positions; -1.0 when it is shorter than 19 characters or its date
// or time is invalid. A field that is not a number takes its default (1899-12-31 23:59:58).
[[nodiscard]] double ParseRequestDateTime(std::string_view text);

// Now, as OLE dates: UTC, and the local time of the system's zone.
[[nodiscard]] double WeatherNowUtc();
[[nodiscard]] double WeatherNowLocal();
// Tests: the clock in Unix seconds (null: the system clock).
void SetWeatherClockForTesting(std::function<std::int64_t()> unixSeconds);

}  // namespace orveld
