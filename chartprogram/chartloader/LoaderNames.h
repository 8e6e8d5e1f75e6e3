// Names the chart loader makes from outside text: the date a day-log file name carries, and the S-57
// destination database name built from what the user typed.
//
// Thread safety: pure functions.
//
// Example:
//   LoaderLogDate d = ParseLoaderLogName("S63Import 120512.log");   // 12 May 2012
//   std::string db = S57DestinationName("a/b", false).name;          // "(S57 a b)"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orveld {

// What the logs page makes of one file name.
enum class LoaderLogNameKind {
    Skip,       // not a day log (too short, digits missing, month above 12, day above 31)
    Date,       // a day log of a real calendar date
    EndsList,   // digits that pass the tests but form no calendar date (month 00, 31 April): the listing stops
};

struct LoaderLogDate {
    LoaderLogNameKind kind = LoaderLogNameKind::Skip;
    int year = 0;    // 2000 + the two digits
    int month = 0;
    int day = 0;
};

// "S63Import yymmdd.log": the date from characters 11-16 (counted from 1) of a name at least 20 long.
[[nodiscard]] LoaderLogDate ParseLoaderLogName(std::string_view fileName);

// The destination database of a plain S-57 load.
struct S57DestinationResult {
    std::string name;        // default, or prefix + cleaned text + suffix
    std::string cleanedText; // the text the combo box shows afterwards
    bool replaced = false;   // a character was replaced by a blank
};

// CM93v3 mode: "(S57)", "(S57 " ... ")"; SENC mode: "S57", "S57-" ... "". Every character other than an
// ASCII letter, digit, blank, '-' or '_' becomes a blank; the text is trimmed before and after.
[[nodiscard]] S57DestinationResult S57DestinationName(std::string_view typed, bool sencMode);

}  // namespace orveld
