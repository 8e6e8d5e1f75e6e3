/*
 * Turns the text of a product list into entries that are looked up by data server and cell name.
 * Read checks the four header lines in order and gives up at the first broken one, then hands each
 * further line except section lines to Parse, which walks the comma-separated fields from left to
 * right. A bad product line does not end the reading; it is left out and shows only in the return
 * code. Parse lets through some entries that IsValid refuses, so users of the list ask IsValid
 * before they rely on an entry.
 */
#include "chartprogram/S63Loader/ProductListing.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/S63Utils.h"
#include "chartprogram/S63Loader/detail/TextLines.h"
#include "chartprogram/common/CStrTok.h"
#include "platform/os/Clock.h"

#include <cstdint>

namespace orveld {

namespace {

bool isSectionLine(const std::string& line) { return line.size() >= 4 && (line == ":ENC" || line == ":ECS"); }

}  // namespace

int S63_ProductEntry::Parse(std::string_view line, std::string_view dataServer) {
    try {
        DataServer = std::string(dataServer);
        if (line.size() <= 64) return s63::kProductsInvalid;
        std::string text(line);
        CStrTok tok;
        // Empty fields must count as tokens; otherwise two commas in a row would shift all later
        // fields and the volume would be taken from the wrong place.
        tok.EmptyTokens = true;
        const char* f = tok.GetFirst(text.data(), ",");
        if (f == nullptr || std::string_view(f).size() < 5) return s63::kProductsInvalid;
        CellName = f;
        // "GB100001.000" becomes "GB100001", the form in which installed cells are looked up.
        for (auto pos = CellName.find(".000"); pos != std::string::npos; pos = CellName.find(".000", pos))
            CellName.erase(pos, 4);
        f = tok.GetNext(",");
        if (f == nullptr || std::string_view(f).size() != 8) return s63::kProductsInvalid;
        IssueDate = f;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kProductsInvalid;
        // Text that is no number gives -1 and is refused, while a written -2 is accepted here and
        // turned down later by IsValid.
        const int edition = S63NumberOr(f, -1);
        if (edition < 0 && edition != -2) return s63::kProductsInvalid;
        Edition = edition;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kProductsInvalid;
        UpdateDate = f;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kProductsInvalid;
        // Unlike the edition, an unreadable update number does not fail the line but counts as 0.
        UpdateNumber = S63NumberOr(f, 0);
        for (int field = 6; field <= 34; ++field)   // fields 6 to 34 must be there; not kept
            if (tok.GetNext(",") == nullptr) return s63::kProductsInvalid;
        f = tok.GetNext(",");
        if (f == nullptr) return s63::kProductsInvalid;
        MediaVolume = f;
        ReplacedBy.clear();
        // From here on a semicolon separates as well, whereas in the volume field before it
        // "M1;B2" had to stay whole. "GB100002;GB100003" gives two names, and empty pieces are
        // dropped.
        for (f = tok.GetNext(",;"); f != nullptr; f = tok.GetNext(",;"))
            if (*f != '\0') ReplacedBy.emplace_back(f);
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Edition 0 is valid because a cancelled cell is listed with it.
bool S63_ProductEntry::IsValid() const {
    return TrimS63(DataServer).size() == 2 && !CellName.empty() && Edition >= 0 && UpdateNumber >= 0;
}

// Products already held stay, and Date is set before the later header lines are checked, so it can
// change even when the call fails.
int S63_ProductListing::Read(const std::string& path, std::string_view dataServer) {
    try {
        if (path.empty()) return s63::kInvalidArgument;
        std::vector<std::string> lines;
        if (!detail::loadTextLines(path, lines) || lines.size() < 4) return s63::kProductsInvalid;

        const std::string& date = lines[0];
        if (date.size() < 20 || date.compare(0, 6, ":DATE ") != 0) return s63::kProductsInvalid;
        // In ":DATE 20120512 14:30" the year starts at 6, month at 10, day at 12, hour at 15 and
        // minute at 18. An unreadable part becomes 0, which fails the check for a year, month or
        // day but passes as an hour or minute.
        const auto part = [&](std::size_t pos, std::size_t len) {
            return static_cast<std::uint16_t>(S63NumberOr(std::string_view(date).substr(pos, len), 0));
        };
        const int year = part(6, 4), month = part(10, 2), day = part(12, 2), hour = part(15, 2), minute = part(18, 2);
        if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
            return s63::kProductsInvalid;
        // The range check lets 30 February through; it is stopped here.
        const auto d = EncodeS63Date(year, month, day);
        if (!d) return s63::kException;
        // The time becomes a fraction of a day: 14:30 is 870 minutes, and 870 / 1440 is about
        // 0.604.
        Date = *d + (hour * 60 + minute) / 1440.0;

        const std::string& version = lines[1];
        if (version.size() < 10 || version.compare(0, 9, ":VERSION ") != 0) return s63::kProductsInvalid;
        const int v = S63NumberOr(std::string_view(version).substr(9), -1);
        if (v != 1 && v != 2) return s63::kProductsInvalid;

        const std::string& content = lines[2];
        if (content.size() < 13) return s63::kProductsInvalid;
        if (content == ":CONTENT FULL") FullContent = true;
        else if (content == ":CONTENT PARTIAL") FullContent = false;
        else return s63::kProductsInvalid;

        if (!isSectionLine(lines[3])) return s63::kProductsInvalid;

        int result = 0;
        for (std::size_t i = 4; i < lines.size(); ++i) {
            if (isSectionLine(lines[i])) continue;
            S63_ProductEntry entry;
            const int r = entry.Parse(lines[i], dataServer);
            if (r != 0) {
                // With several bad lines the code of the last one is returned.
                result = r;
                continue;
            }
            // A later line with the same key replaces the earlier one. Key() still reads the full
            // entry, as std::move is only a cast and the assignment comes after it.
            Products[entry.Key()] = std::move(entry);
        }
        return result;
    } catch (...) {
        return s63::kException;
    }
}

S63_ProductEntry S63_ProductListing::Get(const std::string& key) const {
    const auto it = Products.find(key);
    return it == Products.end() ? S63_ProductEntry{} : it->second;
}

}  // namespace orveld
