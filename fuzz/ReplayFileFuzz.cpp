// A replay day file played back into the own ship and a target store, and read by the day logs, and
// a chart-usage image listed by the ENC log: any bytes (the first half is the replay file, the second
// the image).
#include "UserDataFuzzWorld.h"

#include "chartprogram/common/UserDataState.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataTexts.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    auto& w = fuzzworld::world();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view replay = bytes.substr(0, size / 2);
    const std::string_view image = bytes.substr(size / 2);
    static TargetEnvironment env;
    static AisTargetStore store(targetTable(), env, radarOwnShipData());
    static AisTargetStoreSink sink(store, env);
    env.settings.ais_active = 7;
    targetTable().InitSlots();
    resetOwnShipStateForTesting();
    SetReplayTargetSink(&sink);

    const auto file = ReplayDayFile(2026, 1, 2);
    (void)WriteBinaryFile(file, replay);
    (void)WriteBinaryFile(os::mapPath("Log\\ENCused.dat"), image);
    replayState().fileName = file.string();
    if (OpenReplayAt(0)) {
        for (int i = 0; i < 1440 && ReplayReadNextRecord(); ++i) {
        }
    }
    CloseReplayFile();

    UserDataState& ud = userDataState();
    ud.paths.logFilePath = file.string();
    ud.page.logDate = 46024;   // 2 January 2026
    ud.page.logHour = size > 0 ? data[0] % 24 : 0;
    ud.paths.targetPath = (w.folder / "Log" / "out.txt").string();
    (void)Write20MinLog();
    (void)WriteNoonReport();
    (void)WriteEcdisLog();
    (void)WriteEncUsageLog();
    SetReplayTargetSink(nullptr);
    return 0;
}
