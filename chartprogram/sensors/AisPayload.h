// AIS payload decoding (ITU-R M.1371 as carried in IEC 61162-1 VDM/VDO sentences): the 6-bit
// armour, bit fields, 6-bit text, and the fields of the message types the chart program uses
// (1, 2, 3 position reports; 5 static and voyage data; 8 meteorological and hydrographic data,
// DAC 1 FI 11; 12 and 14 safety text; 18 class B position; 21 aid to navigation; 24 class B static).
// DecodeAisPayload is pure: it checks the payload and fills an AisMessage, nothing else.
//
// Thread safety: no state; callable from any thread.
//
// Example:
//   orveld::AisMessage msg;
//   if (orveld::DecodeAisPayload("15RTgt0PAso;90TKcjM8h6g208CQ", 0, 'A', msg) == orveld::AisPayloadStatus::Ok)
//       use(msg.mmsi, msg.lon, msg.lat);   // lon/lat in 1/10000 minute
#pragma once

#include "chartprogram/common/TargetInterfaces.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr std::size_t kAisPayloadMax = 200;   // characters of an assembled payload

// Meteorological and hydrographic data (IMO SN.1/Circ.236, DAC 1 FI 11), raw field values. Stored
// in the info database as 50 bytes at the offsets ToBytes() writes.
struct MetHydroData {
    std::uint8_t day = 0, hour = 0, minute = 0;
    std::uint16_t wind_direction = 0, gust_direction = 0, air_temperature = 0, dew_point = 0;
    std::uint16_t air_pressure = 0, water_level = 0, current2_direction = 0;
    std::uint16_t surface_current_direction = 0, current3_direction = 0, wave_direction = 0;
    std::uint16_t swell_direction = 0, water_temperature = 0, salinity = 0;
    std::uint8_t wind_speed = 0, gust_speed = 0, humidity = 0, pressure_tendency = 0;
    std::uint8_t visibility = 0, water_level_trend = 0, surface_current_speed = 0;
    std::uint8_t current2_speed = 0, current2_level = 0, current3_speed = 0, current3_level = 0;
    std::uint8_t wave_height = 0, wave_period = 0, swell_height = 0, swell_period = 0;
    std::uint8_t sea_state = 0, precipitation = 0, ice = 0;
    std::uint8_t channel = 0;

    [[nodiscard]] std::array<std::uint8_t, 50> ToBytes() const;
};

struct AisMessage {
    int type = 0;                   // message type 0..63
    std::int32_t mmsi = 0;
    std::uint8_t nav_status = 0;    // 0..15; 9 class B, 10 aid to navigation, 11 met station
    bool position_available = false; // false: "not available" (181/91 degrees) or out of range
    std::int32_t lon = 0, lat = 0;  // 1/10000 minute, east and north positive
    std::int32_t x = 0, y = 0;      // chart position (GeoPoint members)
    std::uint16_t cog10 = 3600;
    std::uint16_t sog10 = 1023;
    std::uint16_t heading10 = 4094;
    std::int8_t rot = -128;
    std::uint8_t utc_second = 0;
    std::uint8_t pos_accuracy = 0;
    std::uint8_t channel = 0;       // channel letter, aid-to-navigation flags, or 1 (met station)
    std::uint8_t repeat = 0;
    AisStaticData static_block;     // message 5/24/21; for 24 `imo` is the part marker (1 A, 2 B)
    std::uint16_t dte = 0;
    MetHydroData met;
    // Message 8: designated area code and function; the met station key (MMSI, or MMSI plus raw
    // latitude and longitude for base-station MMSIs below 100000000).
    int dac = 0, fid = 0;
    std::int32_t met_key = 0;
    // Messages 12 and 14.
    std::int32_t dest_mmsi = 0;
    std::string text;
    // Message 24 part number (0 part A, 1 part B).
    int part = 0;

    [[nodiscard]] GeoPoint chartPosition() const { return GeoPoint{x, y}; }
};

enum class AisPayloadStatus {
    Ok,
    Empty,          // no payload
    TooLong,        // more than kAisPayloadMax characters
    BadArmour,      // a character outside the 6-bit armour set
    BadFillBits,    // fill bits outside 0..5, or more than the payload holds
    TooShort,       // fewer bits than the message type needs
    NotUsed,        // a message type (or application) the chart program does not decode
};

// The armouring of ITU-R M.1371: "0".."W" give 0..39, "`".."w" 40..63; anything else 0.
[[nodiscard]] std::uint8_t SixBitValue(char c);
[[nodiscard]] bool IsArmourCharacter(char c);

// Unsigned value of `width` bits (1..32) from message bit `firstBit` (bit 0 = most significant bit
// of the first character). Bits beyond the payload read as 0; a bad width gives 0.
[[nodiscard]] std::uint32_t ReadBitField(std::string_view payload, int firstBit, int width);
// The same as a two's-complement signed value.
[[nodiscard]] std::int32_t ReadSignedBitField(std::string_view payload, int firstBit, int width);

// `count` 6-bit characters from `firstBit` in the AIS character set. The text ends at the first "@"
// (the padding of ITU-R M.1371 text fields); trailing blanks are removed.
[[nodiscard]] std::string ReadSixBitText(std::string_view payload, int firstBit, int count);

// Position fields (1/10000 minute, 28-bit longitude and 27-bit latitude as read) to a checked
// position: false for the "not available" values 181/91 degrees and anything beyond +-180/+-90.
[[nodiscard]] bool ConvertAisPositionFields(std::uint32_t rawLon, std::uint32_t rawLat, AisMessage& msg);

// Checks the payload (armour, fill bits, length for its type) and decodes the message into `msg`.
// `fillBits` are the fill bits of the last sentence; `channel` the sentence group's channel letter.
[[nodiscard]] AisPayloadStatus DecodeAisPayload(std::string_view payload, int fillBits, char channel,
                                                AisMessage& msg);

}  // namespace orveld
