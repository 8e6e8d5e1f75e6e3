/*
 * Keeps AIS text messages as info records whose owner number is their time in seconds, and lists,
 * reads and expires them by walking the info index backwards from a given time. FillMessageHistory
 * and ReadHistoryMessage share this walk, which ends at the first record that is not a message.
 * The ISAM layer's current record is shared state: currentText and the delete act on whichever
 * record the walk last reached. The header layout links writing and reading, since
 * SentMessageHeader puts the number where HeaderMmsi looks for it.
 */
#include "chartprogram/targets/AisMessageHistory.h"

#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace orveld {

namespace {

namespace st = isam::status;

constexpr std::size_t kInfoReadLimit = 4808;

// The owner starts at byte 2 of the fixed part, so it is copied with memcpy and not read through a
// pointer that might be misaligned.
std::uint32_t ownerOf(const std::array<std::uint8_t, kInfoFixedPart>& fixed) {
    std::uint32_t owner = 0;
    std::memcpy(&owner, fixed.data() + 2, 4);
    return owner;
}

// The text of the current info record: at most `limit` bytes of the record, up to its zero.
std::string currentText(std::size_t limit) {
    // A record no longer than its fixed part has no text and gives an empty string, as does a
    // failed read.
    const std::int32_t length = isam::IsamVarLength(kInfoFile);
    if (length <= static_cast<std::int32_t>(kInfoFixedPart)) return {};
    std::vector<std::uint8_t> record(std::min<std::size_t>(static_cast<std::size_t>(length), limit));
    std::size_t copied = 0;
    if (isam::IsamRereadVar(kInfoFile, record, &copied) != st::kOk || copied <= kInfoFixedPart) return {};
    const char* text = reinterpret_cast<const char*>(record.data() + kInfoFixedPart);
    // Bounded by the bytes really copied, because a record cut at the limit may have no zero in
    // it.
    return std::string(text, strnlen(text, copied - kInfoFixedPart));
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool isMessage(isam::Status status, const std::array<std::uint8_t, kInfoFixedPart>& fixed) {
    return status == st::kOk && ownerOf(fixed) > kMessageOwnerFloor;
}

// The key is one second past `now` with sequence 0, and the last record before it is taken. For
// now = 1700000000 the key is 1700000001, so a message stored in second 1700000000 is still found.
// The clamp keeps the time within the range of the cast.
isam::Status newestAtOrBefore(std::int64_t now, std::array<std::uint8_t, kInfoFixedPart>& fixed) {
    const auto above = static_cast<std::uint32_t>(std::clamp<std::int64_t>(now + 1, 0, 0x7FFFFFFF));
    return isam::IsamLastBefore(kInfoIndex, InfoKey(above, 0), fixed);
}

}  // namespace

// HeaderMmsi counts on these 17 characters, as in "05.03.2024  14:07", so a change of format has
// to be made there too.
std::string HistoryDateTimeText(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char when[40];
    std::strftime(when, sizeof when, "%d.%m.%Y  %H:%M", &local);
    return when;
}

std::string SentMessageHeader(std::int64_t seconds, bool broadcast, std::string_view addresseeText, bool safety) {
    std::string h = HistoryDateTimeText(seconds);
    if (broadcast) h += "  Broadcast   ";
    else h += "  " + std::string(addresseeText) + "  ";
    h += safety ? "Tx Safe" : "Tx";
    return h;
}

// A broadcast header has a letter after the blanks, not a digit, and therefore gives 0. Leading
// zeros are harmless: "002570000" gives 2570000.
std::int32_t HeaderMmsi(std::string_view header) {
    if (header.size() <= 17) return 0;
    std::size_t i = 17;
    while (i < header.size() && header[i] == ' ') ++i;
    std::int64_t v = 0;
    bool any = false;
    // The bound on v ends the loop long before 64 bits could overflow; a number above 0x7FFFFFFF
    // is then rejected as 0.
    for (; i < header.size() && header[i] >= '0' && header[i] <= '9' && v < 1000000000000; ++i) {
        v = v * 10 + (header[i] - '0');
        any = true;
    }
    if (!any || v > 0x7FFFFFFF) return 0;
    return static_cast<std::int32_t>(v);
}

std::vector<std::string> FillMessageHistory(bool ownShip, std::int32_t mmsi, std::int64_t now) {
    std::vector<std::string> list;
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    const std::int64_t oldest = now - kMessageHistorySeconds;
    for (isam::Status s = newestAtOrBefore(now, fixed); isMessage(s, fixed);
         s = isam::IsamPreviousRecord(kInfoIndex, fixed)) {
        // For now = 1700000000 messages below 1697321600 go, whichever ship they belong to, since
        // this test comes before the filter. The loop relies on IsamPreviousRecord still reaching
        // the next older record after a delete.
        if (static_cast<std::int64_t>(ownerOf(fixed)) < oldest) {
            (void)isam::IsamDeleteVarRecord(kInfoFile);
            continue;
        }
        const std::string header = firstLine(currentText(kHistoryListBytes));
        // The test for 0 matters because HeaderMmsi gives 0 for broadcasts, which would otherwise
        // match an mmsi of 0. The own-ship list takes even an empty header, so its positions agree
        // with the steps counted in ReadHistoryMessage.
        if (ownShip || (mmsi != 0 && HeaderMmsi(header) == mmsi)) list.push_back(header);
    }
    return list;
}

// For the own ship, pass the same `now` that filled the list, or `position` may count from a
// different newest message.
std::optional<std::string> ReadHistoryMessage(bool ownShip, int position, std::string_view header, std::int64_t now) {
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    isam::Status s = newestAtOrBefore(now, fixed);
    if (s != st::kOk) return std::nullopt;
    for (int step = 0; isMessage(s, fixed); ++step, s = isam::IsamPreviousRecord(kInfoIndex, fixed)) {
        const bool chosen = ownShip ? step == position
                                    : currentText(kHistoryListBytes).find(header) != std::string::npos;
        if (!chosen) continue;
        // The display reads the whole record, so a long received text is not cut.
        const std::string text = currentText(kInfoReadLimit);
        const std::size_t lineFeed = text.find('\n');
        // A record without a line feed was found but has no body, so it gives an empty text and
        // not nullopt.
        return lineFeed == std::string::npos ? std::string() : text.substr(lineFeed + 1);
    }
    return std::nullopt;
}

// The first line feed divides header from text when the record is read back, so the header must
// not contain one. True means the record was handed to the database.
bool StoreSentMessage(AisInfoDatabase* database, std::int64_t now, std::string_view header, std::string_view text) {
    if (database == nullptr) return false;
    std::string record(header);
    record += '\n';
    record += text;
    database->WriteInfoRecord(static_cast<std::int32_t>(now), 0, std::vector<std::uint8_t>(record.begin(), record.end()));
    return true;
}

}  // namespace orveld
