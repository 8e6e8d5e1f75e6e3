/*
 * Turns raw port bytes, sentence ids and countdowns into the texts of the status grid, and decides
 * when the position list may be used. The functions share nothing but constant tables, and each
 * answer depends on the arguments alone. Numbers outside a table give an empty text or "?" instead
 * of an error, so callers can pass settings through unchecked.
 */
#include "chartprogram/sensors/SetupPortModel.h"

#include <array>
#include <string_view>

namespace orveld {

namespace {

constexpr std::array<const char*, 5> kColumns = {"sensor", "port", "id", "describtion", "status"};
constexpr std::array<const char*, kSetupPortRows> kRows = {
    "Position 1", "Position 2", "COG/SOG 1", "COG/SOG 2", "Heading 1", "Heading 2", "Speed Log", "Rd. targets 1",
    "Rd. targets 2", "Rd. curs.1", "Rd. curs.2", "AiS", "Depth", "Rel. wind", "Route"};

struct IdName {
    int id;
    const char* name;
};
// Each sensor type has its own id range, so the same sentence has several ids: "RMC" is 3 for a
// position but 11 for COG/SOG. An id looked up in the wrong table shows "?".
constexpr IdName kPositionIds[] = {{0, "GNS"}, {1, "GGA"}, {2, "GLL"}, {3, "RMC"}, {4, "VDO"}, {5, "2000"}};
constexpr IdName kCogSogIds[] = {{10, "VTG"}, {11, "RMC"}, {12, "OSD"}, {13, "VDO"}, {14, "2000"}};
constexpr IdName kHeadingIds[] = {{20, "HDT"}, {21, "OSD"}, {22, "VHW"}, {23, "VDO"}, {24, "THS"}, {25, "2000"}};
constexpr IdName kSpeedLogIds[] = {{40, "VHW"}, {41, "OSD"}, {42, "VBW"}, {43, "2000"}};
constexpr IdName kDepthIds[] = {{30, "DPT"}, {31, "DBT"}, {32, "2000"}};

template <std::size_t N>
std::string lookUp(const IdName (&table)[N], int id) {
    for (const IdName& e : table) {
        if (e.id == id) return e.name;
    }
    return "?";
}

constexpr int kDepthFrom2000 = 32;
// This is the character '2' (50 in ASCII), not the number 2; an id of 2 in a radar target row
// therefore shows "TTM".
constexpr int kTtdId = '2';

}  // namespace

const char* SetupPortColumnTitle(int column) {
    return column >= 0 && column < static_cast<int>(kColumns.size()) ? kColumns[static_cast<std::size_t>(column)] : "";
}

const char* SetupPortRowTitle(int row) {
    return row >= 1 && row <= kSetupPortRows ? kRows[static_cast<std::size_t>(row - 1)] : "";
}

std::string SetupPortPortText(int portByte) {
    if (portByte <= 0) return " ---";
    if (portByte <= 12) return "COM " + std::to_string(portByte);
    return "IP " + std::to_string(portByte - 12);
}

std::string SetupPortSentenceText(int row, int sentenceId, int depthId) {
    switch (row) {
    case 1: case 2: return lookUp(kPositionIds, sentenceId);
    case 3: case 4: return lookUp(kCogSogIds, sentenceId);
    case 5: case 6: return lookUp(kHeadingIds, sentenceId);
    case 7: return lookUp(kSpeedLogIds, sentenceId);
    case 8: case 9: return sentenceId == kTtdId ? "TTD" : "TTM";
    case 10: case 11: return "RSD";
    case 12: return "AIxx";
    case 13: return lookUp(kDepthIds, sentenceId);
    // The wind row ignores its own sentence id: depthId 32 gives "2000", anything else "MWV".
    case 14: return depthId == kDepthFrom2000 ? "2000" : "MWV";
    case 15: return "RTE";
    default: return {};
    }
}

const char* SetupPortStatusText(int countdown) { return countdown >= 1 ? "data" : "no data"; }

std::string SetupPortStatusCell(int countdown, int portByte, bool deviceGone) {
    // A vanished device wins over a countdown that is still running, so port 3 shows "port 3:
    // device gone" even while its last data counts as current. The flag is ignored for port 0 and
    // for IP ports (13 and above).
    if (deviceGone && portByte >= 1 && portByte <= 12) return "port " + std::to_string(portByte) + ": device gone";
    return SetupPortStatusText(countdown);
}

bool SetupPortChoiceEnabled(int choice, int position1Countdown, int position2Countdown) {
    // A countdown of 0 still passes, so a position that has just expired keeps the list enabled;
    // -1 on either one disables it. A negative choice passes as well.
    return choice < 2 && position1Countdown >= 0 && position2Countdown >= 0;
}

}  // namespace orveld
