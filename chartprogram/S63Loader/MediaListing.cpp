/*
 * Turns the text of MEDIA.TXT into the fields of S63_MediaListing: a header cut by column, one
 * medium line, then one line for each volume. ReadListingFile stores values as it meets them, and
 * later lines lean on earlier ones, since Type from the header and MediumId from the second line
 * decide which of the two volume lists an entry joins. A broken header or medium identifier ends
 * the reading, while most faults in a volume line cost only that line. Reading appends to the
 * volume lists, so Clear has to run before a listing is read again.
 */
#include "chartprogram/S63Loader/MediaListing.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/S63Utils.h"
#include "chartprogram/S63Loader/detail/LineReader.h"
#include "chartprogram/common/CStrTok.h"
#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace {

// Columns count from 1, so from 13 with count 4 takes the characters at index 12 to 15. The test
// is needed because substr throws when it starts beyond the end; a short line gives an empty
// column instead.
std::string column(const std::string& line, std::size_t from, std::size_t count) {
    return from - 1 < line.size() ? line.substr(from - 1, count) : std::string();
}

// yyyymmdd parts read with 9999, 13, 32 for text that is no number, as unsigned 16-bit values.
enum class ListingDate { kSet, kRefused, kNoSuchDay };
// Writes out only for kSet. The range test catches bad text and large values; 20120230 passes it
// and is left to EncodeS63Date, as is a month or day of 0. The year 9999 marks unreadable text, so
// it is refused even when written out.
ListingDate listingDate(std::string_view y, std::string_view m, std::string_view d, double& out) {
    const int year = static_cast<std::uint16_t>(S63NumberOr(y, 9999));
    const int month = static_cast<std::uint16_t>(S63NumberOr(m, 13));
    const int day = static_cast<std::uint16_t>(S63NumberOr(d, 32));
    if (year == 9999 || month > 12 || day > 31) return ListingDate::kRefused;
    const auto date = EncodeS63Date(year, month, day);
    if (!date) return ListingDate::kNoSuchDay;
    out = *date;
    return ListingDate::kSet;
}

// Accepts "M1" or "U12" by length and first letter alone; the characters after the first are not
// looked at. The length test also keeps id[0] valid for an empty string.
bool isId(const std::string& id, char a, char b) {
    return (id.size() == 2 || id.size() == 3) && (id[0] == a || id[0] == b);
}

// The token must not be null, so callers test the tokenizer's result first.
std::string trimmed(const char* t) { return std::string(TrimS63(t)); }

}  // namespace

void S63_MediaListing::Clear() {
    // The assignment below resets every field, Owner included, so the pointer is saved around it.
    S63Manager* const owner = Owner;
    *this = S63_MediaListing{};
    Owner = owner;
}

S63_BaseEntry S63_MediaListing::MakeBaseEntry() const {
    S63_BaseEntry e;
    e.DataServer = DataServer;
    e.Issue = Issue;
    e.Date = Date;
    // The text must be exactly "BASE", although ReadListingFile accepts the word in any letter
    // case and with text around it. "M" sets this entry apart from the "B" of
    // S63_CD::MakeBaseEntry.
    e.Kind = Type == "BASE" ? "M" : "U";
    e.Volume = MediumNumber;
    e.Title.clear();
    return e;
}

int S63_MediaListing::ReadListingFile(const std::string& path) {
    try {
        if (path.empty()) return s63::kInvalidArgument;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return s63::kNoChartData;
        detail::LineReader reader(path);
        std::string line;
        const auto nextLine = [&] {
            // The end of the file and every other result that is not a line stop the reading in
            // the same way.
            if (reader.next(line) != detail::LineReader::Result::kLine) return false;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        };

        // Header: fixed columns of the untrimmed line.
        if (!nextLine() || TrimS63(line).size() < 36) return s63::kNoChartData;
        // The length test above reaches column 36, the last one the header uses, so the columns
        // below all exist.
        DataServer = std::string(TrimS63(column(line, 1, 2)));
        if (DataServer.size() != 2) return s63::kNoChartData;
        Issue = std::string(TrimS63(column(line, 3, 10)));
        std::replace(Issue.begin(), Issue.end(), '_', '-');
        switch (listingDate(column(line, 13, 4), column(line, 17, 2), column(line, 19, 2), Date)) {
        case ListingDate::kRefused: return s63::kNoChartData;
        case ListingDate::kNoSuchDay: return s63::kException;
        case ListingDate::kSet: break;
        }
        Type = std::string(TrimS63(column(line, 21, 10)));
        // Only the comparison is folded; Type keeps its spelling, which matters where it is later
        // compared with "BASE".
        const std::string type = os::detail::folded(Type);
        if (type.find("BASE") == std::string::npos && type.find("UPDATE") == std::string::npos) return s63::kNoChartData;
        if (column(line, 31, 1) != "M" || column(line, 34, 1) != "X") return s63::kNoChartData;
        // Two columns hold at most 99, so 999 is free to mean text that is no number.
        MediumNumber = static_cast<std::uint16_t>(S63NumberOr(column(line, 32, 2), 999));
        MediumCount = static_cast<std::uint16_t>(S63NumberOr(column(line, 35, 2), 999));
        if (MediumNumber >= 999 || MediumCount >= 999) return s63::kNoChartData;

        // The medium line.
        if (!nextLine()) return s63::kNoChartData;
        {
            std::string text = line;
            CStrTok tok;
            // Empty pieces must be kept, because the steps below recognise a quote by the empty
            // piece in front of it.
            tok.EmptyTokens = true;
            const char* f = tok.GetFirst(text.data(), ",");
            MediumId = f ? trimmed(f) : std::string();
            if (!isId(MediumId, 'M', 'U')) return s63::kNoChartData;
            // From here a shortfall only ends the medium line.
            do {
                f = tok.GetNext("'");
                if (f == nullptr) break;
                MediumName = f;
                if (MediumName.empty() || MediumName == ",") {
                    f = tok.GetNext("'");
                    if (f == nullptr) break;
                    MediumName = f;
                }
                f = tok.GetNext(",'");
                if (f == nullptr) break;
                Contents = f;
                if (Contents.empty() || Contents == "'") {
                    f = tok.GetNext("'");
                    if (f == nullptr) break;
                    Contents = f;
                }
                // For ,'Global Service' the comma gives one empty piece and the opening quote
                // another, so the text arrives with the third cut.
                if (Contents.empty() || Contents == ",") {
                    f = tok.GetNext("'");
                    if (f == nullptr) break;
                    Contents = f;
                }
            } while (false);
        }

        // Volume lines; a line that breaks a rule is skipped.
        while (nextLine()) {
            std::string text = line;
            CStrTok tok;
            tok.EmptyTokens = true;
            // The entry is local and joins a list only at the end of the loop, so a skipped line
            // leaves nothing behind.
            S63_MediaListingEntry e;
            const char* f = tok.GetFirst(text.data(), ";");
            if (f == nullptr) continue;
            e.MediumId = trimmed(f);
            if (!isId(e.MediumId, 'M', 'U')) continue;
            f = tok.GetNext(";,");
            if (f == nullptr) continue;
            e.VolumeId = trimmed(f);
            if (!isId(e.VolumeId, 'B', 'U')) continue;
            e.Key = e.MediumId + ";" + e.VolumeId;
            f = tok.GetNext(",");
            if (f == nullptr) continue;
            const std::string date = trimmed(f);
            // Eight characters make the three cuts below valid; text after them is ignored.
            if (date.size() < 8) continue;
            const ListingDate d = listingDate(std::string_view(date).substr(0, 4), std::string_view(date).substr(4, 2),
                                              std::string_view(date).substr(6, 2), e.Date);
            // A readable date that is no calendar day ends the whole reading, whereas a refused
            // one drops only its line.
            if (d == ListingDate::kNoSuchDay) return s63::kException;
            if (d == ListingDate::kRefused) continue;
            f = tok.GetNext("'");
            if (f == nullptr) continue;
            e.Title = trimmed(f);
            if (e.Title.empty() || e.Title == ",") {
                f = tok.GetNext("'");
                if (f == nullptr) continue;
                e.Title = trimmed(f);
            }
            f = tok.GetNext(",'");
            if (f == nullptr) continue;
            e.Description = trimmed(f);
            if (e.Description.empty() || e.Description == "'") {
                f = tok.GetNext("'");
                if (f == nullptr) continue;
                e.Description = trimmed(f);
            }
            if (e.Description.empty() || e.Description == ",") {
                f = tok.GetNext("'");
                if (f == nullptr) continue;
                e.Description = trimmed(f);
            }
            // The last two pieces may be empty, but both must be present or the line is dropped.
            f = tok.GetNext(",");
            if (f == nullptr) continue;
            e.Extra1 = trimmed(f);
            f = tok.GetNext(",");
            if (f == nullptr) continue;
            e.Extra2 = trimmed(f);
            e.Selected = true;
            // ReadMediaContents refuses a medium without a manager, so the owner is handed on
            // here.
            e.Medium.Manager = Owner;
            // MediumId is that of the medium being read, not of the entry. With an UPDATE listing
            // on medium U1, the volume in folder U1 goes to Volumes and U2 to OtherVolumes.
            if (Type == "BASE" || e.VolumeId == MediumId) Volumes.push_back(std::move(e));
            else OtherVolumes.push_back(std::move(e));
        }
        return Volumes.empty() ? s63::kNoChartData : 0;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
