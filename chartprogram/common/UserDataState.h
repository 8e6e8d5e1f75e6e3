// The main window's values that the user-data parts (route files, backup and transfer, logs, replay,
// the report editor) read and write: the file names passed through the path buffers, the replay and
// transfer state, the route command state, the limited area and offset panel, the display filter
// values of the chart layer, and the choices of the "Data" and "Log" pages. The main window sets them
// before it calls those parts and reads back what they leave. One program-wide instance.
//
// Times are seconds since 1970 (display periods; 315529201 stands for no limit) or dates in days since
// 30 December 1899 (the pages' date pickers). Positions are 1/600000 degree.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::userDataState().paths.targetPath = orveld::os::mapPath("log\\route.txt").string();
//   orveld::userObjects().WriteRouteListing();
#pragma once

#include <cstdint>
#include <string>

namespace orveld {

// A display period bound that does not limit (31 December 1979, 23:00:01 UTC).
inline constexpr std::uint32_t kNoPeriodLimit = 315529201;

struct PathBuffers {
    std::string targetPath;    // the file a part reads or writes
    std::string pathBuffer;    // the file handed to the station transfer
    std::string logFilePath;   // the replay file of the log date
};

struct ReplayTransferState {
    bool replayMode = false;
    int replayTicks = 0;                 // one-second ticks counted toward the next replay step
    bool stationDataBeingReceived = false;
    bool sentByPartnerStation = false;
    int routeSavedCountdown = 0;         // 10-second ticks until the monitored route is written
    bool snapshotExists = false;         // a route snapshot can be undone
};

struct RouteCommandState {
    // Set by the commands that empty the route buffer for a reload; the loader then expands stored
    // great-circle legs. The main window clears it after refilling the waypoint grid.
    bool routeChanged = false;
    // 10-second ticks until the colour-27 routes are sent to the partner station (0 idle).
    int replicationCountdown = 0;
};

struct LimitedArea {
    std::int32_t south = 0;
    std::int32_t north = 0;
    std::int32_t west = 0;
    std::int32_t east = 0;
    bool offsetPanelShown = false;
    double offsetLatitudeDeg = 0;
    double offsetLongitudeDeg = 0;
};

struct DisplayFilterValues {
    std::uint32_t trackFrom = kNoPeriodLimit;
    std::uint32_t trackTo = kNoPeriodLimit;
    std::uint32_t trackAfter = kNoPeriodLimit;
    std::uint32_t trackNewest = kNoPeriodLimit;   // the newest-part limit of the track period
    std::uint32_t objectFrom = kNoPeriodLimit;
    std::uint32_t objectTo = kNoPeriodLimit;
    std::uint32_t objectAfter = kNoPeriodLimit;
    std::uint32_t colourMask = 0x3F;     // bit t-1 shows objects of colour t (1 red ... 6 black)
    bool showAll = false;                // the symbol and line filter's "Show all"
    bool symbolsShown = true;            // its "Symbols" switch
    bool linesShown = true;              // its "Lines/Areas" switch
    std::uint32_t secondaryCutOff = 0;   // points of the running track after this time are not drawn (0 none)
};

struct DataPageState {
    bool oldFormat = false;              // ckOldFormat
    double copyFrom = 0;                 // dtCopyFrom
    double logDate = 0;                  // dtLogDate
    int logHour = 0;                     // cbLogHr, 0..23
};

struct UserDataState {
    PathBuffers paths;
    ReplayTransferState replay;
    RouteCommandState routes;
    LimitedArea area;
    DisplayFilterValues filter;
    DataPageState page;
};

[[nodiscard]] UserDataState& userDataState();
void resetUserDataStateForTesting();

}  // namespace orveld
