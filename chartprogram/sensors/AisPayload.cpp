/*
 * Turns an armoured AIS payload into an AisMessage. DecodeAisPayload checks the characters and the
 * length, reads the type from the first six bits and calls the decoder for that type, which picks
 * its fields by absolute bit position through Bits. The field readers return zero bits past the
 * end of the payload instead of failing, so the length check before each decoder is what tells a
 * short message from one with real zeros. Positions are kept in 1/10000 minute and, when
 * available, also as chart coordinates x and y.
 */
#include "chartprogram/sensors/AisPayload.h"

#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <cstring>

namespace orveld {

namespace {

// Message lengths in bits below which a message is dropped (ITU-R M.1371 message tables).
constexpr int kPositionReportBits = 168;   // messages 1, 2, 3
constexpr int kStaticVoyageBits = 420;     // message 5 (424 with its spare; 420 seen in the field)
constexpr int kBinaryHeaderBits = 56;      // message 8 up to DAC and FI
constexpr int kMetHydroBits = 352;         // message 8 DAC 1 FI 11
constexpr int kAddressedTextBits = 72;     // message 12 header
constexpr int kBroadcastTextBits = 40;     // message 14 header
constexpr int kClassBPositionBits = 168;   // message 18
constexpr int kAidToNavigationBits = 272;  // message 21 without name extension
constexpr int kClassBStaticABits = 160;    // message 24 part A
constexpr int kClassBStaticBBits = 168;    // message 24 part B

// One degree is 60 minutes of 10000 units, or 600000 units, so 181 degrees is 108600000. The same
// factor turns units back into degrees further down.
constexpr std::int32_t kLonNotAvailable = 108600000;   // 181 degrees in 1/10000 minute
constexpr std::int32_t kLatNotAvailable = 54600000;    // 91 degrees
constexpr std::int32_t kLonLimit = 108000000;          // 180 degrees
constexpr std::int32_t kLatLimit = 54000000;           // 90 degrees

// Binds the field readers to one payload. It holds only a view, so the payload text must outlive
// it; DecodeAisPayload creates it on the stack and passes it by reference to the decoders.
class Bits {
public:
    Bits(std::string_view payload) : m_payload(payload) {}
    [[nodiscard]] std::uint32_t u(int first, int width) const { return ReadBitField(m_payload, first, width); }
    [[nodiscard]] std::int32_t s(int first, int width) const { return ReadSignedBitField(m_payload, first, width); }
    // Here the count is in characters, not bits: text(112, 20) covers 120 bits, 112 to 231.
    [[nodiscard]] std::string text(int first, int count) const { return ReadSixBitText(m_payload, first, count); }
private:
    std::string_view m_payload;
};

// Copies at most N - 1 characters and fills the rest with zeros, so the field is terminated and
// keeps nothing of an earlier, longer text.
template <std::size_t N>
void copyField(char (&dest)[N], const std::string& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, N - n);
}

// Converts whole degrees to tenths. 4094 stands for no usable heading: it is returned for 511 and
// for values above 409, the last whose tenfold (4090) stays below it.
std::uint16_t headingOf(std::uint32_t raw) {
    return raw == 511 ? 4094 : static_cast<std::uint16_t>(raw > 409 ? 4094 : raw * 10);
}

// Needs the 168 bits checked by the caller. Speed and course arrive in tenths and are copied as
// they are; only the heading is scaled. The result of the position conversion can be ignored
// because it is also kept in position_available.
void decodePositionReport(const Bits& b, AisMessage& m) {
    m.repeat = static_cast<std::uint8_t>(b.u(6, 2));
    m.mmsi = static_cast<std::int32_t>(b.u(8, 30));
    m.nav_status = static_cast<std::uint8_t>(b.u(38, 4));
    m.rot = static_cast<std::int8_t>(b.s(42, 8));
    m.sog10 = static_cast<std::uint16_t>(b.u(50, 10));
    m.pos_accuracy = static_cast<std::uint8_t>(b.u(60, 1));
    (void)ConvertAisPositionFields(b.u(61, 28), b.u(89, 27), m);
    m.cog10 = static_cast<std::uint16_t>(b.u(116, 12));
    m.heading10 = headingOf(b.u(128, 9));
    m.utc_second = static_cast<std::uint8_t>(b.u(137, 6));
}

// Fills the static block and leaves the position fields at their defaults. The text fields lie end
// to end with six bits per character: the call sign takes bits 70 to 111 and the name starts at
// 112.
void decodeStaticVoyage(const Bits& b, AisMessage& m) {
    m.repeat = static_cast<std::uint8_t>(b.u(6, 2));
    m.mmsi = static_cast<std::int32_t>(b.u(8, 30));
    AisStaticData& s = m.static_block;
    s.sd_mmsi = m.mmsi;
    s.imo = static_cast<std::int32_t>(b.u(40, 30));
    copyField(s.call_sign, b.text(70, 7));
    copyField(s.ship_name, b.text(112, 20));
    s.ship_type = static_cast<std::uint8_t>(b.u(232, 8));
    s.dim_bow = static_cast<std::uint16_t>(b.u(240, 9));
    s.dim_stern = static_cast<std::uint16_t>(b.u(249, 9));
    s.dim_port = static_cast<std::uint8_t>(b.u(258, 6));
    s.dim_starboard = static_cast<std::uint8_t>(b.u(264, 6));
    s.epfd = static_cast<std::uint8_t>(b.u(270, 4));
    s.eta_month = static_cast<std::uint8_t>(b.u(274, 4));
    s.eta_day = static_cast<std::uint8_t>(b.u(278, 5));
    s.eta_hour = static_cast<std::uint8_t>(b.u(283, 5));
    s.eta_minute = static_cast<std::uint8_t>(b.u(288, 6));
    s.draught = static_cast<std::uint8_t>(b.u(294, 8));
    copyField(s.destination, b.text(302, 20));
    // Messages from 420 bits are accepted, so this bit can lie past the end; in a payload of 70
    // characters it reads as 0.
    m.dte = b.u(422, 1) != 0 ? 1 : 0;
}

// Keeps the weather values raw, without scaling or tests for "not available", and then fills the
// general fields so that the station can be stored like any other target. The caller has already
// read the MMSI, which the key below needs.
void decodeMetHydro(const Bits& b, AisMessage& m, char channel) {
    MetHydroData& d = m.met;
    d.day = static_cast<std::uint8_t>(b.u(105, 5));
    d.hour = static_cast<std::uint8_t>(b.u(110, 5));
    d.minute = static_cast<std::uint8_t>(b.u(115, 6));
    d.wind_direction = static_cast<std::uint16_t>(b.u(135, 9));
    d.gust_direction = static_cast<std::uint16_t>(b.u(144, 9));
    d.air_temperature = static_cast<std::uint16_t>(b.u(153, 11));
    d.dew_point = static_cast<std::uint16_t>(b.u(171, 10));
    d.air_pressure = static_cast<std::uint16_t>(b.u(181, 9));
    d.water_level = static_cast<std::uint16_t>(b.u(200, 9));
    d.current2_direction = static_cast<std::uint16_t>(b.u(236, 9));
    d.surface_current_direction = static_cast<std::uint16_t>(b.u(219, 9));
    d.current3_direction = static_cast<std::uint16_t>(b.u(258, 9));
    d.wave_direction = static_cast<std::uint16_t>(b.u(286, 9));
    d.swell_direction = static_cast<std::uint16_t>(b.u(309, 9));
    d.water_temperature = static_cast<std::uint16_t>(b.u(322, 10));
    d.salinity = static_cast<std::uint16_t>(b.u(335, 9));
    d.wind_speed = static_cast<std::uint8_t>(b.u(121, 7));
    d.gust_speed = static_cast<std::uint8_t>(b.u(128, 7));
    d.humidity = static_cast<std::uint8_t>(b.u(164, 7));
    d.pressure_tendency = static_cast<std::uint8_t>(b.u(190, 2));
    d.visibility = static_cast<std::uint8_t>(b.u(192, 8));
    d.water_level_trend = static_cast<std::uint8_t>(b.u(209, 2));
    d.surface_current_speed = static_cast<std::uint8_t>(b.u(211, 8));
    d.current2_speed = static_cast<std::uint8_t>(b.u(228, 8));
    d.current2_level = static_cast<std::uint8_t>(b.u(245, 5));
    d.current3_speed = static_cast<std::uint8_t>(b.u(250, 8));
    d.current3_level = static_cast<std::uint8_t>(b.u(267, 5));
    d.wave_height = static_cast<std::uint8_t>(b.u(272, 8));
    d.wave_period = static_cast<std::uint8_t>(b.u(280, 6));
    d.swell_height = static_cast<std::uint8_t>(b.u(295, 8));
    d.swell_period = static_cast<std::uint8_t>(b.u(303, 6));
    d.sea_state = static_cast<std::uint8_t>(b.u(318, 4));
    d.precipitation = static_cast<std::uint8_t>(b.u(332, 3));
    d.ice = static_cast<std::uint8_t>(b.u(344, 2));
    // The receiving channel is kept here because m.channel is overwritten at the end of this
    // function.
    d.channel = static_cast<std::uint8_t>(channel);

    // An MMSI below 100000000 gets the raw latitude and longitude bits added: 2320001 with raw
    // values 100 and 200 gives 2320301. The bits are taken unsigned, and the largest possible sum,
    // 150331645, still fits the signed key.
    std::uint32_t key = static_cast<std::uint32_t>(m.mmsi);
    if (m.mmsi < 100000000) key += b.u(56, 24) + b.u(80, 25);   // stations sharing a base-station MMSI
    m.met_key = static_cast<std::int32_t>(key);

    // Station position: signed 1/1000 minute, taken x 10 into 1/10000 minute.
    const std::int32_t lat = b.s(56, 24) * 10;
    // Raw 3245600 is 3245.6 minutes; times 10 and divided by 600000 that gives 54.0933 degrees. A
    // signed 25-bit value times 10 still fits 32 bits.
    const std::int32_t lon = b.s(80, 25) * 10;
    m.lat = lat;
    m.lon = lon;
    // The raw value for 91 degrees becomes 54600000 and fails the latitude limit, so x and y keep
    // their defaults.
    m.position_available = lon > -kLonLimit && lon <= kLonLimit && lat >= -kLatLimit && lat <= kLatLimit;
    if (m.position_available) {
        m.x = deg2nrm(lon / 600000.0);
        m.y = deg2nrm(lat / 600000.0);
    }
    CopyText(m.static_block.ship_name, "METO/HYDRO");
    // These values are fixed, not read from the payload; 4094 is the same "no heading" value that
    // headingOf gives.
    m.nav_status = 11;
    m.rot = -128;
    m.sog10 = 0;
    m.cog10 = 0;
    m.heading10 = 4094;
    m.channel = 1;
}

// Holds the same kind of data as a position report but at other bit positions, so the two decoders
// cannot share offsets. Turn rate and status are not read from the message and get fixed values.
void decodeClassBPosition(const Bits& b, AisMessage& m) {
    m.repeat = static_cast<std::uint8_t>(b.u(6, 2));
    m.mmsi = static_cast<std::int32_t>(b.u(8, 30));
    (void)ConvertAisPositionFields(b.u(57, 28), b.u(85, 27), m);
    m.sog10 = static_cast<std::uint16_t>(b.u(46, 10));
    m.pos_accuracy = static_cast<std::uint8_t>(b.u(56, 1));
    m.cog10 = static_cast<std::uint16_t>(b.u(112, 12));
    m.heading10 = headingOf(b.u(124, 9));
    m.utc_second = static_cast<std::uint8_t>(b.u(133, 6));
    m.rot = -128;
    m.nav_status = 9;
}

// Reuses the ship fields for a navigation aid: ship_type takes the 5-bit type of aid, and the
// dimensions and name go where a ship's would.
void decodeAidToNavigation(const Bits& b, AisMessage& m) {
    m.repeat = static_cast<std::uint8_t>(b.u(6, 2));
    m.mmsi = static_cast<std::int32_t>(b.u(8, 30));
    AisStaticData& s = m.static_block;
    s.sd_mmsi = m.mmsi;
    s.ship_type = static_cast<std::uint8_t>(b.u(38, 5));
    copyField(s.ship_name, b.text(43, 20));
    m.pos_accuracy = static_cast<std::uint8_t>(b.u(163, 1));
    (void)ConvertAisPositionFields(b.u(164, 28), b.u(192, 27), m);
    s.dim_bow = static_cast<std::uint16_t>(b.u(219, 9));
    s.dim_stern = static_cast<std::uint16_t>(b.u(228, 9));
    s.dim_port = static_cast<std::uint8_t>(b.u(237, 6));
    s.dim_starboard = static_cast<std::uint8_t>(b.u(243, 6));
    m.utc_second = static_cast<std::uint8_t>(b.u(253, 6));
    std::uint8_t flags = 0;
    if (b.u(259, 1) != 0) flags |= 0x02;                  // off position
    const std::uint32_t status = b.u(260, 8);
    // Each flag needs all bits of its mask, and both can be set together: status 0xFE contains
    // 0xE6 as well as 0xF8, while 0xE6 alone sets only 0x04.
    if ((status & 0xE6) == 0xE6) flags |= 0x04;
    if ((status & 0xF8) == 0xF8) flags |= 0x08;
    if (b.u(269, 1) != 0) flags |= 0x01;                  // virtual aid
    // For this message type the channel field carries the flags, replacing the receiving channel
    // stored by DecodeAisPayload.
    m.channel = flags;
    m.nav_status = 10;
    m.rot = -128;
    m.sog10 = 0;
    m.cog10 = 0;
    m.heading10 = 4094;
}

}  // namespace

// Builds the 50-byte record with explicit offsets, so its layout does not depend on struct padding
// or on the byte order of the machine. Bytes 4 to 29 hold the 16-bit values, the others single
// bytes; bytes 3 and 49 stay zero.
std::array<std::uint8_t, 50> MetHydroData::ToBytes() const {
    std::array<std::uint8_t, 50> out{};
    // Low byte first: 315 (0x013B) is stored as 0x3B, 0x01.
    auto put16 = [&out](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    out[0] = day; out[1] = hour; out[2] = minute; out[3] = 0;
    put16(4, wind_direction); put16(6, gust_direction); put16(8, air_temperature);
    put16(10, dew_point); put16(12, air_pressure); put16(14, water_level);
    put16(16, current2_direction); put16(18, surface_current_direction);
    put16(20, current3_direction); put16(22, wave_direction); put16(24, swell_direction);
    put16(26, water_temperature); put16(28, salinity);
    out[30] = wind_speed; out[31] = gust_speed; out[32] = humidity; out[33] = pressure_tendency;
    out[34] = visibility; out[35] = water_level_trend; out[36] = surface_current_speed;
    out[37] = current2_speed; out[38] = current2_level; out[39] = current3_speed;
    out[40] = current3_level; out[41] = wave_height; out[42] = wave_period; out[43] = swell_height;
    out[44] = swell_period; out[45] = sea_state; out[46] = precipitation; out[47] = ice;
    out[48] = channel; out[49] = 0;
    return out;
}

// The armour alphabet has a gap: 88 to 95 are not used. The cast to unsigned keeps characters
// above 127 from turning negative.
bool IsArmourCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 48 && u <= 87) || (u >= 96 && u <= 119);
}

// The two ranges join without a gap: 'W' (87) gives 39 and '`' (96) gives 40, up to 'w' (119) with
// 63. Other characters give 0, the same as '0', so callers must test with IsArmourCharacter first
// if the difference matters.
std::uint8_t SixBitValue(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 48 && u <= 87) return static_cast<std::uint8_t>(u - 48);
    if (u >= 96 && u <= 119) return static_cast<std::uint8_t>(u - 56);
    return 0;
}

// Reads an unsigned field, most significant bit first. A width outside 1 to 32 or a negative start
// gives 0, and bits past the end of the payload read as 0.
std::uint32_t ReadBitField(std::string_view payload, int firstBit, int width) {
    if (width < 1 || width > 32 || firstBit < 0) return 0;
    // Up to six bits at a time, one armour character per step.
    std::uint64_t value = 0;
    int bit = firstBit;
    int remaining = width;
    while (remaining > 0) {
        const std::size_t ch = static_cast<std::size_t>(bit) / 6;
        const int offset = bit % 6;
        // Takes what is left of the current character or of the field, whichever is less. For the
        // MMSI at bit 8 with width 30 the steps are 4, 6, 6, 6, 6 and 2 bits.
        const int take = remaining < 6 - offset ? remaining : 6 - offset;
        const std::uint32_t v = ch < payload.size() ? SixBitValue(payload[ch]) : 0U;
        // The right shift drops the bits of the character behind the field and the mask drops
        // those before it.
        value = (value << take) | ((v >> (6 - offset - take)) & ((1U << take) - 1U));
        bit += take;
        remaining -= take;
    }
    return static_cast<std::uint32_t>(value);
}

// Two's complement for any field width: with 8 bits, raw 128 has the sign bit set and becomes 128
// - 256 = -128. A width of 32 needs no correction and is only cast.
std::int32_t ReadSignedBitField(std::string_view payload, int firstBit, int width) {
    const std::uint32_t raw = ReadBitField(payload, firstBit, width);
    if (width < 1 || width >= 32) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1U << (width - 1);
    return (raw & sign) != 0 ? static_cast<std::int32_t>(raw) - static_cast<std::int32_t>(sign << 1)
                             : static_cast<std::int32_t>(raw);
}

// Returns fewer than `count` characters when the text ends early or has trailing blanks, and an
// empty string for a count of zero or less.
std::string ReadSixBitText(std::string_view payload, int firstBit, int count) {
    std::string text;
    if (count <= 0) return text;
    text.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<char>(ReadBitField(payload, firstBit + 6 * i, 6));
        if (v == 0) break;   // "@" ends the text (ITU-R M.1371): what follows is padding
        // Codes 1 to 31 are moved up to the letters (1 becomes 'A'), while 32 to 63 already equal
        // their ASCII characters, such as 48 for '0'.
        text.push_back(v < 32 ? static_cast<char>(v + 64) : v);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '@')) text.pop_back();
    return text;
}

// Takes the raw unsigned fields and restores their sign. lon and lat are written in either case; x
// and y only for an available position, so callers must look at position_available before using
// them.
bool ConvertAisPositionFields(std::uint32_t rawLon, std::uint32_t rawLat, AisMessage& msg) {
    std::int64_t lon = rawLon;
    std::int64_t lat = rawLat;
    // A negative value shows up as a large one in a 28-bit field: 268435455 becomes -1. 181
    // degrees itself is not above the threshold, so it stays positive and fails the limit below.
    // Latitude works the same way with 27 bits.
    if (lon > kLonNotAvailable) lon -= (std::int64_t{1} << 28);
    if (lat > 56600000) lat -= (std::int64_t{1} << 27);
    msg.lon = static_cast<std::int32_t>(lon);
    msg.lat = static_cast<std::int32_t>(lat);
    // 181/91 degrees mean "not available": no position, never a wrapped coordinate.
    msg.position_available = lon >= -kLonLimit && lon <= kLonLimit && lat >= -kLatLimit && lat <= kLatLimit;
    if (!msg.position_available) return false;
    msg.x = deg2nrm(static_cast<double>(lon) / 600000.0);
    msg.y = deg2nrm(static_cast<double>(lat) / 600000.0);
    return true;
}

// Resets msg before any check, so no data of an earlier message survives a failure. Statuses found
// after the header was read can leave some fields filled, so only Ok means that the message is
// complete.
AisPayloadStatus DecodeAisPayload(std::string_view payload, int fillBits, char channel, AisMessage& msg) {
    msg = AisMessage{};
    if (payload.empty()) return AisPayloadStatus::Empty;
    if (payload.size() > kAisPayloadMax) return AisPayloadStatus::TooLong;
    for (char c : payload)
        if (!IsArmourCharacter(c)) return AisPayloadStatus::BadArmour;
    const int totalBits = static_cast<int>(payload.size()) * 6;
    if (fillBits < 0 || fillBits > 5 || fillBits >= totalBits) return AisPayloadStatus::BadFillBits;
    // Fill bits pad the last character and do not count as data: 28 characters make 168 bits and
    // just pass as a position report with no fill, but with 2 fill bits only 166 remain and the
    // message is too short.
    const int bits = totalBits - fillBits;

    const Bits b(payload);
    msg.type = static_cast<int>(b.u(0, 6));
    msg.channel = static_cast<std::uint8_t>(channel);
    auto need = [bits](int n) { return bits >= n; };

    switch (msg.type) {
    case 1: case 2: case 3:
        if (!need(kPositionReportBits)) return AisPayloadStatus::TooShort;
        decodePositionReport(b, msg);
        return AisPayloadStatus::Ok;
    case 0:   // type 0 is dispatched like a position report by the receiving program
        if (!need(kPositionReportBits)) return AisPayloadStatus::TooShort;
        decodePositionReport(b, msg);
        return AisPayloadStatus::Ok;
    case 5:
        if (!need(kStaticVoyageBits)) return AisPayloadStatus::TooShort;
        decodeStaticVoyage(b, msg);
        return AisPayloadStatus::Ok;
    case 8:
        if (!need(kBinaryHeaderBits)) return AisPayloadStatus::TooShort;
        msg.repeat = static_cast<std::uint8_t>(b.u(6, 2));
        msg.mmsi = static_cast<std::int32_t>(b.u(8, 30));
        msg.dac = static_cast<int>(b.u(40, 10));
        msg.fid = static_cast<int>(b.u(50, 6));
        // The header is checked for 56 bits first because DAC and FI must be read before it is
        // known whether the longer weather layout applies. Other binary messages end here with dac
        // and fid set.
        if (msg.dac != 1 || msg.fid != 11) return AisPayloadStatus::NotUsed;
        if (!need(kMetHydroBits)) return AisPayloadStatus::TooShort;
        decodeMetHydro(b, msg, channel);
        return AisPayloadStatus::Ok;
    case 12:
        if (!need(kAddressedTextBits)) return AisPayloadStatus::TooShort;
        msg.repeat = static_cast<std::uint8_t>(b.u(6, 2));
        msg.mmsi = static_cast<std::int32_t>(b.u(8, 30));
        msg.dest_mmsi = static_cast<std::int32_t>(b.u(40, 30));
        // The text takes the whole characters that remain after the header; leftover bits are
        // ignored, and a message of exactly 72 bits gives an empty text.
        msg.text = b.text(72, (bits - 72) / 6);
        return AisPayloadStatus::Ok;
    case 14:
        if (!need(kBroadcastTextBits)) return AisPayloadStatus::TooShort;
        msg.repeat = static_cast<std::uint8_t>(b.u(6, 2));
        msg.mmsi = static_cast<std::int32_t>(b.u(8, 30));
        // Eight characters with 2 fill bits hold 46 bits, so (46 - 40) / 6 leaves one character.
        msg.text = b.text(40, (bits - 40) / 6);
        return AisPayloadStatus::Ok;
    case 18:
        if (!need(kClassBPositionBits)) return AisPayloadStatus::TooShort;
        decodeClassBPosition(b, msg);
        return AisPayloadStatus::Ok;
    case 21:
        if (!need(kAidToNavigationBits)) return AisPayloadStatus::TooShort;
        decodeAidToNavigation(b, msg);
        return AisPayloadStatus::Ok;
    case 24: {
        // 40 bits reach just past the part number, which decides the length needed for the rest.
        if (!need(40)) return AisPayloadStatus::TooShort;
        msg.repeat = static_cast<std::uint8_t>(b.u(6, 2));
        msg.mmsi = static_cast<std::int32_t>(b.u(8, 30));
        msg.part = static_cast<int>(b.u(38, 2));
        AisStaticData& s = msg.static_block;
        s.sd_mmsi = msg.mmsi;
        // Set for both parts, as neither carries a draught. The imo field tells the receiver of
        // the block which part it holds, since a single message fills only half of the static
        // data.
        s.draught = 255;
        // Any part number other than 0 is read with the layout of part B.
        if (msg.part != 0) {
            if (!need(kClassBStaticBBits)) return AisPayloadStatus::TooShort;
            s.ship_type = static_cast<std::uint8_t>(b.u(40, 8));
            // Up to seven characters from the message plus the twelve of the suffix; copyField
            // cuts the result if the field is shorter.
            copyField(s.destination, b.text(48, 7) + " AiS class B");
            copyField(s.call_sign, b.text(90, 7));
            s.dim_bow = static_cast<std::uint16_t>(b.u(132, 9));
            s.dim_stern = static_cast<std::uint16_t>(b.u(141, 9));
            s.dim_port = static_cast<std::uint8_t>(b.u(150, 6));
            s.dim_starboard = static_cast<std::uint8_t>(b.u(156, 6));
            s.imo = 2;   // part marker B
        } else {
            if (!need(kClassBStaticABits)) return AisPayloadStatus::TooShort;
            copyField(s.ship_name, b.text(40, 20));
            s.imo = 1;   // part marker A
        }
        return AisPayloadStatus::Ok;
    }
    default:
        return AisPayloadStatus::NotUsed;
    }
}

}  // namespace orveld
