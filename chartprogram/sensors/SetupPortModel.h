// The texts and rules of the sensor-input status window "Nmea data inputs" (TSetupPort), apart from
// the window: row titles, the port, sentence and status cells of the fifteen sensor rows, and when
// the position choice list is enabled.
//
// Thread safety: pure functions, any thread.
//
// Example:
//   std::string port = orveld::SetupPortPortText(13);          // "IP 1"
//   std::string sentence = orveld::SetupPortSentenceText(0, 1, 0);   // "GGA" for Position 1 with id 1
#pragma once

#include <string>

namespace orveld {

inline constexpr int kSetupPortRows = 15;   // sensor slots 1..15, grid rows 1..15

// Column titles: "sensor", "port", "id", "describtion", "status".
[[nodiscard]] const char* SetupPortColumnTitle(int column);
// Row title of grid row 1..15 ("Position 1" ... "Route"); empty outside.
[[nodiscard]] const char* SetupPortRowTitle(int row);
// " ---" for 0, "COM n" for 1..12, "IP n-12" for 13 and above.
[[nodiscard]] std::string SetupPortPortText(int portByte);
// The sentence shown in grid row 1..15 for the slot's sentence id; depthId is the Depth row's id
// (the wind row shows "2000" when depth comes from the NMEA 2000 source). An id outside its row's
// codes shows "?".
[[nodiscard]] std::string SetupPortSentenceText(int row, int sentenceId, int depthId);
// "data" for a countdown of 1 or more, else "no data".
[[nodiscard]] const char* SetupPortStatusText(int countdown);
// The status cell of a row whose sensor is on portByte: "port n: device gone" while the device behind
// serial port n (1..12) has vanished, else the data text of the countdown.
[[nodiscard]] std::string SetupPortStatusCell(int countdown, int portByte, bool deviceGone);
// The position choice list is enabled when the choice is below 2 and neither position countdown is
// below 0.
[[nodiscard]] bool SetupPortChoiceEnabled(int choice, int position1Countdown, int position2Countdown);

}  // namespace orveld
