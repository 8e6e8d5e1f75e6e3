// The AIS message history of the target window: the text messages sent to and received from AIS
// vessels, kept in the info set of the object database under the time they were stored (owner above
// 1000000000, sequence 0) as "header\ntext". The header begins with the date and time as the AIS input
// writes it ("%d.%m.%Y  %H:%M", 17 characters, local time); the MMSI part starts at offset 17: two
// blanks and "%09d" of the other vessel, or "  Broadcast   " for a broadcast the own ship sent.
// History records live 31 days; older ones are deleted whenever a history list is filled.
//
// Thread safety: main thread only (the info set is the object database's).
//
// Example:
//   std::vector<std::string> list = orveld::FillMessageHistory(false, 257123456, now);
//   std::optional<std::string> text = orveld::ReadHistoryMessage(false, 0, list[0], now);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class AisInfoDatabase;

inline constexpr std::int64_t kMessageHistorySeconds = 2678400;   // 31 days
inline constexpr std::uint32_t kMessageOwnerFloor = 1000000000;
inline constexpr std::size_t kHistoryListBytes = 200;           // bytes of a record read for the list

// "%d.%m.%Y  %H:%M" of a time (local time), 17 characters.
[[nodiscard]] std::string HistoryDateTimeText(std::int64_t seconds);
// The header of a sent message: broadcast "  Broadcast   ", else two blanks, the addressee as the AIS
// page shows it ("%09d") and two blanks; then "Tx Safe" or "Tx".
[[nodiscard]] std::string SentMessageHeader(std::int64_t seconds, bool broadcast, std::string_view addresseeText,
                                            bool safety);
// The number read from offset 17 of a header, leading blanks skipped; 0 when there is none.
[[nodiscard]] std::int32_t HeaderMmsi(std::string_view header);

// The history list from the newest message at or before `now` backwards: every header on the own-ship
// record, else those whose number at offset 17 is `mmsi` (not 0). Messages older than 31 days are
// deleted on the way.
[[nodiscard]] std::vector<std::string> FillMessageHistory(bool ownShip, std::int32_t mmsi, std::int64_t now);

// The text of a chosen history entry: on the own-ship record the message `position` steps back from the
// newest; on a target the newest one whose first 200 bytes hold `header`. nullopt when none is found.
[[nodiscard]] std::optional<std::string> ReadHistoryMessage(bool ownShip, int position, std::string_view header,
                                                            std::int64_t now);

// Stores a sent message ("header\ntext") under `now`; a message stored in the same second takes the
// next free second instead of being lost. False without a database.
bool StoreSentMessage(AisInfoDatabase* database, std::int64_t now, std::string_view header, std::string_view text);

}  // namespace orveld
