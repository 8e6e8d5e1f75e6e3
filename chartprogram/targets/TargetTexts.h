// The texts of the target window: captions by target kind, the value texts and their not-available
// forms, the AIS ship type and cargo mapping, the aid-to-navigation texts, rate of turn, the radar page
// and the voyage-data lists. Pure functions over one target record's fields; texts are 8-bit
// (Windows-1252, the degree sign is the byte 0xB0), as the program keeps all its texts.
//
// Thread safety: pure functions, any thread.
//
// Example:
//   std::string c = orveld::TargetCaption(record, "Radar 1", "Radar 2");   // "Radar 1 target (AIS)"
//   std::string r = orveld::RateOfTurnText(127);                            // "stbd >10"
#pragma once

#include "chartprogram/sensors/TargetTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr char kDegreeSuffix[] = " \xB0";   // " °"

// The voyage-data lists (positions are the indexes the target window and the voyage page use).
inline constexpr int kStatusEntries = 10;          // 0..8 and 9 "---"
inline constexpr int kStatusNone = 9;
inline constexpr int kCargoEntries = 7;            // 0 "---", 1..4 categories X, Y, Z, OS, 5 "None", 6 "---"
inline constexpr int kCargoNotApplicable = 6;
inline constexpr int kTypeEntries = 23;            // 0..21 with a code, 22 "---"
inline constexpr int kTypeNone = 22;

extern const std::array<const char*, kStatusEntries> kNavigationalStatusTexts;
extern const std::array<const char*, kCargoEntries> kCargoTexts;
extern const std::array<const char*, kTypeEntries> kShipTypeTexts;
// The code the voyage data send for a type entry 0..21 (the entry's tens).
extern const std::array<int, kTypeEntries - 1> kShipTypeCodes;
extern const std::array<const char*, 32> kAtonTypeTexts;

// Window caption of a record by kind (radar names of the first and second radar for kind 0).
[[nodiscard]] std::string TargetCaption(const Arpa_typ& record, std::string_view radar1Name,
                                        std::string_view radar2Name);

// "%05.1f °" of a course or bearing; "---.- °" at 1023 or more (course), never for a bearing.
[[nodiscard]] std::string CourseText(float degrees);
[[nodiscard]] std::string BearingText(float degrees);
// "%.1f" or "-.-" at 1023 or more.
[[nodiscard]] std::string SpeedText(float knots);
// "%.2f" or "-.--" at 1023 or more.
[[nodiscard]] std::string CpaText(float nm);
// "%.1f" or "-.-" at 1023 or more.
[[nodiscard]] std::string TcpaText(float minutes);
// Heading in tenths: "%05.1f °" up to 3599, "---.- °" from 3600 (a heading of 4095 is hidden by the caller).
[[nodiscard]] std::string HeadingText(std::uint16_t heading10);
// Signed AIS rate-of-turn byte: -128 "---.-", 0 "0", 127 "stbd >10", -127 "port >10", else
// sign(v) x (v x 0.21126909344432)^2 as "%.1f" (degrees per minute).
[[nodiscard]] std::string RateOfTurnText(std::int8_t rot);
[[nodiscard]] double RateOfTurnDegreesPerMinute(std::int8_t rot);

// Status entry for a navigational status (0..9; anything else 9 "---").
[[nodiscard]] int NavigationalStatusIndex(int status);

// Type-list entry and cargo-list entry of an AIS ship-and-cargo type byte.
struct ShipTypeEntries {
    int typeIndex = kTypeNone;
    int cargoIndex = kCargoNotApplicable;
};
[[nodiscard]] ShipTypeEntries ShipTypeEntriesOf(int shipType);
// The cargo panel's text for a cargo index: "---" for 6, the list entry for 0..5; empty for 7..9
// (types whose second digit the cargo list has no entry for).
[[nodiscard]] std::string CargoText(int cargoIndex);

// ETA "dd/mm hh:mm" with "--" for missing parts; "---" when all four are 0.
[[nodiscard]] std::string EtaText(int month, int day, int hour, int minute);
// "L:%d   B:%d" followed by "   D:%0.1f m" (draught in 0.1 m) or " m"; "---" when every dimension and
// the draught are 0.
[[nodiscard]] std::string ShipSizeText(int bow, int stern, int port, int starboard, int draught10);
// Aid to navigation: "L:%d   B:%d" or "---".
[[nodiscard]] std::string AtonSizeText(int bow, int stern, int port, int starboard);
// Aid-to-navigation status bits: bit 0 virtual, bit 1 off position, bit 2 unlit, bit 3 racon error.
[[nodiscard]] std::string AtonStatusText(std::uint8_t bits);

// Radar page texts of a radar target.
[[nodiscard]] std::string RadarStatusText(const Arpa_typ& record);
[[nodiscard]] std::string RadarTypeText(const Arpa_typ& record);
[[nodiscard]] std::string RadarAlertText(const Arpa_typ& record);
[[nodiscard]] std::string AcquisitionText(char acquisition);

// Call sign for the id label of an AIS record: two blanks before a call sign shorter than 6 characters.
[[nodiscard]] std::string CallSignLabel(std::string_view callSign);

// printf into a std::string.
[[nodiscard]] std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orveld
