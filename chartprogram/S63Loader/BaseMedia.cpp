/*
 * Turns lines of two text formats into base media records and back, keeps the records in a map and
 * tells which required ones are not installed. The two listing readers parse line by line into a
 * fresh entry and store it under the entry's own key, so a later line with the same key replaces
 * the earlier one. Reading stops at the first bad line. Here only a STATUS.LST read to its end
 * sets Loaded, and MissingBases names nothing for a required listing without it. Exceptions in the
 * readers and in Save become result codes.
 */
#include "chartprogram/S63Loader/BaseMedia.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/S63Utils.h"
#include "chartprogram/S63Loader/detail/LineReader.h"
#include "chartprogram/S63Loader/detail/TextLines.h"
#include "chartprogram/common/CStrTok.h"
#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace {

// The two failures stay apart because the callers answer them differently: kBroken becomes the
// error of the format being read, kNoSuchDay becomes kException.
enum class DateText { kOk, kBroken, kNoSuchDay };

// yyyymmdd, each part read with 0 for no number and taken as an unsigned 16-bit value: year not 0, month
// 1 to 12, day 1 to 31; such a day that the calendar lacks (31 April) is kNoSuchDay.
DateText readDate(std::string_view text, double& out) {
    // The parts are cut at fixed places, so the length is settled first: "20050321" gives 2005, 3
    // and 21. The result is written only on success, so the caller's date keeps its old value
    // after either failure.
    if (text.size() != 8) return DateText::kBroken;
    const auto part = [&](std::size_t pos, std::size_t len) {
        return static_cast<std::uint16_t>(S63NumberOr(text.substr(pos, len), 0));
    };
    const int year = part(0, 4), month = part(4, 2), day = part(6, 2);
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31) return DateText::kBroken;
    const auto date = EncodeS63Date(year, month, day);
    if (!date) return DateText::kNoSuchDay;
    out = *date;
    return DateText::kOk;
}

std::string trimmed(const char* token) { return token ? std::string(TrimS63(token)) : std::string(); }

bool writable(std::string_view text) {
    return text.find_first_of(",\r\n") == std::string_view::npos;
}

}  // namespace

std::string S63_BaseEntry::Key() const {
    // These limits keep the key at five characters: GB, B and 1 give GBB01. The format cuts a
    // longer data server to two characters, and a volume of 100 would need a third digit.
    if (DataServer.size() >= 2 && Kind.size() == 1 && Volume >= 0 && Volume <= 99) {
        char key[8];
        std::snprintf(key, sizeof key, "%.2s%.1s%02d", DataServer.c_str(), Kind.c_str(), Volume);
        return key;
    }
    // Entries that cannot form a key share this one text, so a map keyed by it holds only the last
    // of them.
    return "??B00";
}

bool S63_BaseEntry::IsValid() const {
    // Blanks around the data server and the issue do not count towards their lengths. Kind "U"
    // fails here, so Add refuses update media.
    return TrimS63(DataServer).size() == 2 && TrimS63(Issue).size() >= 7 && Volume >= 1 &&
           (Kind == "B" || Kind == "M");
}

std::string S63_BaseEntry::ToLine() const {
    // A comma or line end inside a text would write a line that no longer reads back.
    if (!writable(DataServer) || !writable(Issue) || !writable(Kind)) return {};
    // The field order must match the one FromLine reads. The title is not written, so an entry
    // from a STATUS.LST loses it through a save and a load.
    return DataServer + "," + Issue + "," + FormatS63Date(Date) + "," + Kind + "," + std::to_string(Volume);
}

int S63_BaseEntry::FromLine(std::string_view line) {
    try {
        // 23 is the length of a line with a seven-character issue and a one-digit volume, such as
        // GB,WK12-05,20050321,B,1. A shorter line is turned away before any field changes.
        if (line.size() < 23) return s63::kInvalidArgument;
        // The tokenizer gets a writable, null-terminated buffer, which a string view does not
        // promise. The tokens point into this copy, so it has to outlive them.
        std::string text(line);
        CStrTok tok;
        tok.EmptyTokens = true;
        const char* f = tok.GetFirst(text.data(), ",");
        if (f == nullptr || std::string_view(f).size() != 2) return s63::kBaseMediaDatabaseError;
        DataServer = f;
        f = tok.GetNext(",");
        if (f == nullptr || std::string_view(f).empty() || std::string_view(f).size() > 10)
            return s63::kBaseMediaDatabaseError;
        Issue = f;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kBaseMediaDatabaseError;
        const DateText d = readDate(f, Date);
        if (d == DateText::kNoSuchDay) return s63::kException;
        if (d != DateText::kOk) return s63::kBaseMediaDatabaseError;
        f = tok.GetNext(",");
        if (f == nullptr || (std::string_view(f) != "B" && std::string_view(f) != "M")) return s63::kBaseMediaDatabaseError;
        Kind = f;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kBaseMediaDatabaseError;
        // -1 marks text that is no number. The value passes through a local so that a failed read
        // leaves Volume as it was.
        const int volume = S63NumberOr(f, -1);
        if (volume == -1) return s63::kBaseMediaDatabaseError;
        Volume = volume;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int S63_BaseEntry::FromStatusLine(std::string_view line) {
    try {
        if (line.size() < 25) return s63::kInvalidArgument;
        std::string text(line);
        CStrTok tok;
        tok.EmptyTokens = true;
        const char* f = tok.GetFirst(text.data(), ",");
        if (f == nullptr || std::string_view(f).size() < 2) return s63::kStatusListInvalid;
        // The first token holds two values: "B1" gives kind B and volume 1. With "B0" or "Bx" the
        // volume test below fails.
        if (f[0] != 'B' && f[0] != 'M') return s63::kStatusListInvalid;
        Kind = std::string(1, f[0]);
        const int volume = S63NumberOr(f + 1, -1);
        if (volume < 1) return s63::kStatusListInvalid;
        Volume = volume;
        f = tok.GetNext(",");
        if (f == nullptr || std::string_view(f).size() != 2) return s63::kStatusListInvalid;
        DataServer = f;
        f = tok.GetNext(",");
        if (f == nullptr || std::string_view(f).empty() || std::string_view(f).size() > 10) return s63::kStatusListInvalid;
        Issue = f;
        // WK12_05 becomes WK12-05, the spelling used in bases.dat. Without this step MissingBases
        // would see two different issues for the same medium.
        for (char& c : Issue)
            if (c == '_') c = '-';
        // Both the comma and the quote end a token here. An unquoted title comes back at once; a
        // quoted one first gives an empty token before its opening quote, and the next read runs
        // to the closing quote, so a comma inside the quotes stays in the title.
        f = tok.GetNext(",'");
        if (f == nullptr) return s63::kStatusListInvalid;
        Title = trimmed(f);
        if (Title.empty() || Title == ",") {
            f = tok.GetNext("'");
            if (f == nullptr) return s63::kStatusListInvalid;
            Title = trimmed(f);
        }
        f = tok.GetNext(",'");
        if (f == nullptr) return s63::kStatusListInvalid;
        std::string date = f;
        // After a quoted title the first token is the empty text between the closing quote and the
        // comma, and the date needs a second read. After an unquoted title the first token is
        // already the date.
        if (date.empty() || date == ",") {
            f = tok.GetNext(",");
            if (f == nullptr) return s63::kStatusListInvalid;
            date = f;
        }
        const DateText d = readDate(date, Date);
        if (d == DateText::kNoSuchDay) return s63::kException;
        if (d != DateText::kOk) return s63::kStatusListInvalid;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int S63_BaseListing::ReadStatusList(const std::string& path) {
    try {
        if (path.empty()) return s63::kInvalidArgument;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return s63::kSkipped;
        Entries.clear();
        Loaded = false;
        detail::LineReader reader(path);
        std::string line;
        // Set only when the reader reports the end of the file, which separates a complete list
        // from one cut short by a bad line or a failed read.
        bool atEnd = false;
        if (reader.next(line) == detail::LineReader::Result::kLine) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string_view l(line);
            // The header has fixed columns: two characters, then ten for the issue, then ten that
            // must contain UPDATE in whatever letter case. The length test has to come first,
            // since cutting at column 12 of a shorter line would throw.
            const bool header = TrimS63(l).size() >= 30 && TrimS63(l.substr(0, 2)).size() == 2 &&
                                TrimS63(l.substr(2, 10)).size() >= 7 &&
                                os::detail::folded(TrimS63(l.substr(12, 10))).find("UPDATE") != std::string::npos;
            if (header) {
                for (;;) {
                    const auto r = reader.next(line);
                    if (r == detail::LineReader::Result::kEnd) {
                        atEnd = true;
                        break;
                    }
                    if (r != detail::LineReader::Result::kLine) break;
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    S63_BaseEntry entry;
                    // A blank line counts as a bad line as well, because it is under the minimum
                    // length, and so makes the whole list invalid.
                    if (entry.FromStatusLine(line) != 0) break;
                    Entries[entry.Key()] = entry;
                }
            }
        }
        if (atEnd && !Entries.empty()) {
            Loaded = true;
            return 0;
        }
        return s63::kStatusListInvalid;
    } catch (...) {
        return s63::kException;
    }
}

int S63_BaseListing::Load(const std::string& path) {
    try {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return s63::kInvalidArgument;
        Entries.clear();
        // Loaded stays false even after a successful load, so a listing filled here serves as the
        // installed side of MissingBases, not as the required one.
        Loaded = false;
        std::vector<std::string> lines;
        if (!detail::loadTextLines(path, lines)) return s63::kBaseMediaDatabaseError;
        for (const auto& line : lines) {
            S63_BaseEntry entry;
            const int r = entry.FromLine(line);
            if (r != 0) return r;
            Entries[entry.Key()] = entry;
        }
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int S63_BaseListing::Save(const std::string& path) const {
    try {
        std::string text;
        for (const auto& [key, entry] : Entries) {
            const std::string line = entry.ToLine();
            if (line.empty()) continue;
            text += line + "\r\n";
        }
        return os::writeFileAtomically(path, text) ? 0 : s63::kBaseMediaDatabaseError;
    } catch (...) {
        return s63::kBaseMediaDatabaseError;
    }
}

S63_BaseEntry S63_BaseListing::Find(const std::string& key) const {
    const auto it = Entries.find(key);
    // The fresh entry has an empty data server and volume 0, so IsValid tells a caller that
    // nothing was found.
    return it == Entries.end() ? S63_BaseEntry{} : it->second;
}

bool S63_BaseListing::Add(const S63_BaseEntry& entry) {
    // An entry that cannot be written as a bases.dat line would be lost, or break the file, at the next
    // save.
    if (!entry.IsValid() || entry.ToLine().empty()) return false;
    Entries[entry.Key()] = entry;
    return true;
}

bool S63_BaseListing::MissingBases(const S63_BaseListing& required, std::vector<std::string>& missing,
                                   const std::set<std::string>& names) const {
    missing.clear();
    if (!required.Loaded || required.Entries.empty()) return true;
    for (const auto& [key, need] : required.Entries) {
        const auto it = Entries.find(key);
        // An older date alone is not enough: the issue must differ too. With WK12-05 of 20050321
        // installed, a required WK20-05 of 20050516 is missing, while a later date for WK12-05
        // itself is not.
        const bool isMissing = it == Entries.end() || (it->second.Date < need.Date && it->second.Issue != need.Issue);
        if (!isMissing) continue;
        // The name has no leading zero, "B1" where the key has "B01". A missing medium whose name
        // is not in the set is passed over and does not change the result.
        if (names.count(need.Kind + std::to_string(need.Volume)) != 0) missing.push_back(need.Title);
    }
    return missing.empty();
}

int CountMapValuesEqual(const S63_BaseListing& listing, std::string_view code) {
    int n = 0;
    for (const auto& [key, entry] : listing.Entries)
        if (entry.DataServer == code) ++n;
    return n;
}

}  // namespace orveld
