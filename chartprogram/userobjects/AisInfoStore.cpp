/*
 * Converts AIS vessel records to and from an 84-byte block and stores them, with info records,
 * through the Isam calls. Encode and decode use the same fixed offsets, so a change to one needs
 * the same change in the other. ReadAisInfo and WriteAisInfo both leave their record in the
 * database's shared current AIS record, and WriteInfoRecord builds its record in the shared info
 * record, so each call replaces what the previous one left there. The write results are discarded,
 * so callers get no word of a failed write.
 */
#include "chartprogram/userobjects/AisInfoStore.h"

#include "chartprogram/userobjects/ObjectDatabase.h"

#include <algorithm>
#include <cstring>

namespace orveld {
namespace {

namespace st = isam::status;

// The comparison is strictly greater, so 1000000000 itself still counts as a station. MMSIs have
// nine digits and stay below this bound.
constexpr std::int32_t kHistoryOwnerFloor = 1000000000;

template <class T>
void put(std::array<std::uint8_t, 84>& b, std::size_t offset, T v) {
    // Offsets such as 2 and 6 are not aligned for a 32-bit value, hence memcpy. The bytes go out
    // in host order, so the little-endian layout relies on a little-endian host.
    std::memcpy(b.data() + offset, &v, sizeof v);
}
template <class T>
T take(std::span<const std::uint8_t, 84> b, std::size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}
template <std::size_t N>
void putText(std::array<std::uint8_t, 84>& b, std::size_t offset, const char (&text)[N], std::size_t width) {
    // A text that fills the whole width is stored without a terminating zero; a shorter one relies
    // on the caller's zeroed buffer for its padding.
    const std::size_t n = std::min(strnlen(text, N), width);
    std::memcpy(b.data() + offset, text, n);
}
template <std::size_t N>
void takeText(std::span<const std::uint8_t, 84> b, std::size_t offset, char (&text)[N], std::size_t width) {
    // One element of the array is kept for the zero, so an array exactly as wide as the field
    // receives one character less than the field holds.
    const std::size_t n = std::min(width, N - 1);
    std::memcpy(text, b.data() + offset, n);
    text[n] = '\0';
}

}  // namespace

std::array<std::uint8_t, 84> EncodeAisInfoRecord(const AisInfoRecord& r) {
    std::array<std::uint8_t, 84> b{};
    const AisStaticData& s = r.static_block;
    // The record's own MMSI wins; the one in the static block is used only when that is 0.
    put<std::int32_t>(b, 2, r.mmsi != 0 ? r.mmsi : s.sd_mmsi);
    put<std::int32_t>(b, 6, s.imo);
    putText(b, 10, s.call_sign, 8);
    putText(b, 18, s.ship_name, 21);
    putText(b, 39, s.destination, 21);
    b[60] = s.ship_type;
    b[61] = s.eta_month;
    b[62] = s.eta_day;
    b[63] = s.eta_hour;
    b[64] = s.eta_minute;
    put<std::uint16_t>(b, 66, s.dim_bow);
    put<std::uint16_t>(b, 68, s.dim_stern);
    b[70] = s.dim_port;
    b[71] = s.dim_starboard;
    b[72] = s.draught;
    b[73] = s.epfd;
    put<std::int32_t>(b, 74, s.seen_time);
    put<std::uint16_t>(b, 78, r.dte);
    b[80] = r.nav_status;
    put<std::uint16_t>(b, 82, static_cast<std::uint16_t>(r.imo & 0xFFFF));
    return b;
}

AisInfoRecord DecodeAisInfoRecord(std::span<const std::uint8_t, 84> b) {
    AisInfoRecord r;
    AisStaticData& s = r.static_block;
    s.sd_mmsi = take<std::int32_t>(b, 2);
    r.mmsi = s.sd_mmsi;
    s.imo = take<std::int32_t>(b, 6);
    takeText(b, 10, s.call_sign, 8);
    takeText(b, 18, s.ship_name, 21);
    takeText(b, 39, s.destination, 21);
    s.ship_type = b[60];
    s.eta_month = b[61];
    s.eta_day = b[62];
    s.eta_hour = b[63];
    s.eta_minute = b[64];
    s.dim_bow = take<std::uint16_t>(b, 66);
    s.dim_stern = take<std::uint16_t>(b, 68);
    s.dim_port = b[70];
    s.dim_starboard = b[71];
    s.draught = b[72];
    s.epfd = b[73];
    s.seen_time = take<std::int32_t>(b, 74);
    r.dte = take<std::uint16_t>(b, 78);
    r.nav_status = b[80];
    const std::uint16_t low = take<std::uint16_t>(b, 82);
    // With 9300000 at offset 6 and 59424 at offset 82, the low halves agree and the full number is
    // returned. Had the record carried 70000 instead, offset 82 would hold 4464 and 4464 would
    // come back.
    r.imo = (static_cast<std::uint32_t>(s.imo) & 0xFFFF) == low ? s.imo : low;
    return r;
}

std::optional<AisInfoRecord> AisInfoStore::ReadAisInfo(std::int32_t mmsi) {
    auto& current = m_db.records().ais;
    std::array<std::uint8_t, 84> found{};
    // Reading into a local buffer keeps the shared current record unchanged when the MMSI is not
    // found.
    if (isam::IsamReadByKey(kAisMmsiIndex, MmsiKey(mmsi), found) != st::kOk) return std::nullopt;
    current = found;
    return DecodeAisInfoRecord(current);
}

void AisInfoStore::WriteAisInfo(const AisInfoRecord& record) {
    auto& current = m_db.records().ais;
    current = EncodeAisInfoRecord(record);
    std::array<std::uint8_t, 84> existing{};
    std::int32_t mmsi = 0;
    // The key is taken from the encoded bytes, so it includes the fallback to the static block's
    // MMSI. The contents of `existing` are not used; the read only decides between rewriting and
    // adding.
    std::memcpy(&mmsi, current.data() + 2, 4);
    if (isam::IsamReadByKey(kAisMmsiIndex, MmsiKey(mmsi), existing) == st::kOk)
        (void)isam::IsamRewriteRecord(kAisFile, current);
    else
        (void)isam::IsamAddRecord(kAisFile, current);
}

void AisInfoStore::WriteInfoRecord(std::int32_t identifier, std::int16_t subKey, const std::vector<std::uint8_t>& data) {
    UserInfoRecord& info = m_db.records().info;
    info.clear();
    const bool history = identifier > kHistoryOwnerFloor;
    if (history)
        info.setInfoText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    else
        info.setInfoBytes(data);
    auto owner = static_cast<std::uint32_t>(identifier);
    const auto sequence = static_cast<std::uint16_t>(subKey);
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    // Only an equal pair of time and subKey collides. If 1700000000 is taken for this subKey and
    // 1700000001 is free, the message is stored under 1700000001. The search moves at most 3600
    // seconds.
    if (history) {
        // Two messages in one second: the later one takes the next free second.
        for (int tries = 0; tries < 3600 && isam::IsamKeyPosition(kInfoIndex, InfoKey(owner, sequence)) != 0; ++tries)
            ++owner;
    }
    info.setOwner(owner);
    info.setSequence(sequence);
    // History messages skip the lookup and are added, so they never replace a stored record.
    if (!history && isam::IsamReadByKey(kInfoIndex, InfoKey(owner, sequence), fixed) == st::kOk)
        (void)isam::IsamRewriteVarRecord(kInfoFile, info.stored());
    else
        (void)isam::IsamAddVarRecord(kInfoFile, info.stored());
}

}  // namespace orveld
