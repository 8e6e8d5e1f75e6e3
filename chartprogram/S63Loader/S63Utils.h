// Small utilities the S-63 media readers share: hexadecimal text and bytes (the key and signature text
// files), S-57 cell file names and their letter form (signature files), calendar dates as platform date
// values, and the clearing of a working folder.
//
// Cell file names: eight characters, a full stop and a three-digit extension, the third character being
// the navigational-purpose digit. The letter form replaces that digit (1→I, 2→J, 3→K, 4→L, 5→M, 6→N, 8→P,
// 9→Q); an S-63 signature file bears the letter form of its cell's name.
//
// Thread safety: pure functions, any thread; ClearFolder touches the file system.
//
// Example:
//   ByteString p;
//   if (HexTextToBytes("0A1B 2C.", &p) == 0) ...            // {0x0A, 0x1B, 0x2C}
//   CellNameLetterToDigit("GBQ00001");                        // "GB900001"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

using ByteString = std::vector<std::uint8_t>;

// Fills *bytes from hexadecimal text. The length must be even before blanks and full stops are removed
// (-2 otherwise, also for a null bytes); both characters of every pair must be hexadecimal digits (-3).
// An empty text gives 0 and no bytes.
[[nodiscard]] int HexTextToBytes(std::string_view text, ByteString* bytes);

// Writes bytes as upper-case hexadecimal digits; with group, a blank after every second byte.
// -2 for a null text, else 0.
[[nodiscard]] int BytesToHexText(const ByteString& bytes, std::string* text, bool group);

// A cell file name in letter form (third character I, J, K, L, M, N, P or Q): a signature file.
[[nodiscard]] bool IsLetterBandCellFile(std::string_view fileName);
// The file name of an AIO overlay cell: characters 3-4 "80", or third character P or Q.
[[nodiscard]] bool IsAioCellFile(std::string_view fileName);

// The other form of an eight-character cell name; empty for any other length.
[[nodiscard]] std::string CellNameDigitToLetter(std::string_view cellName);
[[nodiscard]] std::string CellNameLetterToDigit(std::string_view cellName);

// Empties an existing working folder (files, links and sub-folders; links are removed, never followed)
// or creates a missing one with its parents. Refuses the empty path, the root folder, the program folder
// and a path that is itself a link (-40). 0 on success, -40 when the file system refuses, -3 on an
// exception.
[[nodiscard]] int ClearFolder(const std::string& path);

// True when path, with every link in it resolved, lies in folder or below it (folder resolved the same
// way). A path that cannot be resolved is outside.
[[nodiscard]] bool IsInsideFolder(const std::string& path, const std::string& folder);

// --- Dates -----------------------------------------------------------------------------------------

// The platform date value (days since 30 December 1899) standing for "no date" in the S-63 records.
inline constexpr double kUnsetDate = 1.0;

// The date value of a calendar day; nothing when the day does not exist (month 0, 31 April, year 0).
[[nodiscard]] std::optional<double> EncodeS63Date(int year, int month, int day);
// "yyyymmdd" of a date value (the unset value 1.0 gives "18991231").
[[nodiscard]] std::string FormatS63Date(double date);
// Reads a decimal number from the whole text (optional sign, digits only); nothing otherwise.
[[nodiscard]] std::optional<long long> ParseS63Number(std::string_view text);
// Reads a decimal number as the text-to-integer conversions of the media files do: the whole text, or
// fallback when it is not a number (or out of the 32-bit range).
[[nodiscard]] int S63NumberOr(std::string_view text, int fallback);
// Text without blanks (and tabs, CR, LF) at both ends.
[[nodiscard]] std::string_view TrimS63(std::string_view text);

}  // namespace orveld
