// Position recording and replay. Once a minute the program appends the own ship, the chart display
// state, the position offset (while its panel is shown) and every target of the target table to the
// day file "Replay\YYMMDD.rpl" (ship's time); the day logs read these files, and the replay plays a
// day back into the own-ship state and the target store, minute by minute, at 1 to 60 times real
// speed.
//
// ReplayRecord, 20 bytes little-endian: minute of the day (u16), tag (u32: 0x019D15CB own ship,
// 0x019D15CC chart display, 0x019D15CD position offset, else a target id), longitude and latitude
// (i32, chart engine units), values A, B, C (u16):
//   own ship   speed x 10, course x 10, heading x 10
//   chart      scale index, display flags (1 offset panel, 2 following, 4 S52, 8 chart at the centre,
//              16 GPS, 32 Pri), 0
//   offset     0, 0, 0 (the position holds the offsets in degrees as chart units)
//   target     speed x 10 (0 when not available), course x 10 (0 when not available), heading in whole
//              degrees (511 when not available)
//
// Thread safety: main thread only (own-ship state, target table, the open replay file).
//
// Example:
//   AppendReplayRecord();                       // every second (one record set per minute)
//   replayState().fileName = "/home/orveld/Replay/260101.rpl";
//   if (OpenReplayAt(12 * 60)) while (ReplayReadNextRecord()) {}
#pragma once

#include "chartprogram/sensors/AisTargetStore.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr std::uint32_t kReplayOwnShip = 0x019D15CB;
inline constexpr std::uint32_t kReplayChart = 0x019D15CC;
inline constexpr std::uint32_t kReplayOffset = 0x019D15CD;
inline constexpr std::size_t kReplayRecordSize = 20;

struct ReplayRecord {
    std::uint16_t minute = 0;
    std::uint32_t tag = 0;
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    friend bool operator==(const ReplayRecord&, const ReplayRecord&) = default;
};

[[nodiscard]] std::array<std::uint8_t, kReplayRecordSize> EncodeReplayRecord(const ReplayRecord& r);
[[nodiscard]] ReplayRecord DecodeReplayRecord(const std::uint8_t* bytes);
// The whole records of a file's bytes (a short tail is left out).
[[nodiscard]] std::vector<ReplayRecord> DecodeReplayRecords(std::string_view bytes);
// The day file of a date: "<program folder>/Replay/YYMMDD.rpl".
[[nodiscard]] std::filesystem::path ReplayDayFile(int year, int month, int day);

// The replay speeds (track bar positions 0 to 10): multiplier and ticks of the one-second timer per
// recorded minute.
inline constexpr std::array<int, 11> kReplayMultipliers = {1, 2, 3, 4, 5, 6, 10, 15, 20, 30, 60};
inline constexpr std::array<int, 11> kReplaySteps = {60, 30, 20, 15, 12, 10, 6, 4, 3, 2, 1};

// Where replayed targets go: the program's target store (the main window installs the adapter below
// for its store); own-ship positions are handed first so ranges and associations follow the replay.
class ReplayTargetSink {
public:
    virtual ~ReplayTargetSink() = default;
    virtual void OwnShip(GeoPoint position) = 0;
    virtual int StoreAisTarget(int kind, TargetReport& report, const AisMessage& message) = 0;
};
class AisTargetStoreSink final : public ReplayTargetSink {
public:
    AisTargetStoreSink(AisTargetStore& store, TargetEnvironment& env) : m_store(store), m_env(env) {}
    void OwnShip(GeoPoint position) override;
    int StoreAisTarget(int kind, TargetReport& report, const AisMessage& message) override;

private:
    AisTargetStore& m_store;
    TargetEnvironment& m_env;
};
void SetReplayTargetSink(ReplayTargetSink* sink);

// The replay window's state and the open file.
struct ReplayState {
    std::string fileName;                // the file OpenReplayAt opens
    int step = 60;                       // ticks per recorded minute
    int multiplier = 1;
    int speedPosition = 0;
    bool playing = false;
    bool useDeadReckoning = true;        // "Use DR"
    int year = 2000, month = 1, day = 1; // the chosen date
    int timeMinutes = 0;                 // the replay window's time (minute of the day)
    int timeSeconds = 0;                 // seconds on from it while dead reckoning
    bool startEnabled = false;           // "Start"
    bool startDown = false;
    double displayedHeading = 0;         // degrees
    bool newTargetData = false;
    std::int32_t lastRecordedMinute = -1;
    std::function<void()> changed;       // the window shows the state again
};
[[nodiscard]] ReplayState& replayState();

// ---- recording ------------------------------------------------------------------------------------------

// Appends one record set when the minute of the ship's time has changed and the own latitude is known.
void AppendReplayRecord();

// ---- playing ---------------------------------------------------------------------------------------------

// Opens the file named in replayState().fileName at the first record of `minuteOfDay` or later; false
// when the file is missing or has no such record.
bool OpenReplayAt(int minuteOfDay);
// Plays the current minute into the own ship and the target store; false at the end of the file or
// when no file is open.
bool ReplayReadNextRecord();
// Closes the file, stops play, releases and disables "Start".
void CloseReplayFile();
[[nodiscard]] bool ReplayFileOpen();

// The replay window's controls as logic: "Show positions" (btnStartClick), the speed track bar
// (tbSpdChange), "Start" (btnSpdClick).
void ReplayShowPositions();
void ReplaySetSpeed(int position);
void ReplaySetPlaying(bool pressed);
// The main window's one-second tick in replay mode.
void ReplayTick();

void resetReplayForTesting();

}  // namespace orveld
