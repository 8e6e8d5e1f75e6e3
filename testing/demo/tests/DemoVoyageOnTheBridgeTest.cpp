// The demonstration voyage played into the main window with the shipped demonstration settings, as
// scripts/run does: within the first minutes the radar reports the crossing vessel in CPA alarm, and the
// chart makes it a dangerous target until it has passed; the other radar targets (TTM, named through the
// radar's labels) and the AIS vessels come in as before.
#include "testing/demo/DemoVoyage.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orveld::demo {
namespace {

using namespace mainwindowtest;

// The voyage split into its seconds (each second begins with its position sentence).
std::vector<std::string> voyageSeconds() {
    const std::string text = MakeDemoVoyage();
    std::vector<std::string> out;
    std::size_t at = text.find("$GPGGA");
    while (at != std::string::npos) {
        const std::size_t next = text.find("$GPGGA", at + 1);
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return out;
}

int slotOf(std::int32_t id) {
    for (int k = 0; k < kTargetSlotCount; ++k)
        if (targetTable()[k].id == id) return k;
    return -1;
}

class DemoVoyageOnTheBridge : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 2; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        serial::setDevicePath(1, pty.slavePath());
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        std::ifstream in(std::string(ORVELD_SOURCE_DIR) + "/data/default/Mirrow.ini", std::ios::binary);
        home.writeFile("Mirrow.ini", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }

    testing::TempProgramFolder home;
    testing::PtyPair pty;

private:
    std::filesystem::path m_cwd;
};

TEST_F(DemoVoyageOnTheBridge, TheCrossingVesselIsInCpaAlarmWithinTheFirstMinutesUntilItHasPassed) {
    TForm1 form;
    form.resize(1200, 800);
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(0));
    // The overlays are composed once the main view has drawn its first picture.
    ASSERT_TRUE(tickUntil(form, [] { return chartDisplayValues().DisplayScale > 0; }, true));

    const std::vector<std::string> seconds = voyageSeconds();
    ASSERT_GT(seconds.size(), 600u);
    constexpr int kChunk = 10;
    constexpr std::int32_t kCrossingId = 1000 + kCrossingTargetNumber;   // radar 1's identifiers
    int alarmFrom = -1, alarmUntil = -1;
    bool seenBeforeAlarm = false;
    for (int t = 0; t < 480; t += kChunk) {
        std::string feed;
        for (int s = t; s < t + kChunk; ++s) feed += seconds[static_cast<std::size_t>(s)];
        pty.write(feed);
        // The chunk has been read once own ship stands at its last position.
        double lon = 0, lat = 0, cog = 0;
        OwnShipAt(t + kChunk - 1, lon, lat, cog);
        ASSERT_TRUE(tickUntil(form, [&] {
            const OwnShipState& own = ownShipState();
            return std::fabs(own.ownLatitude - lat) < 1e-5 && std::fabs(own.ownLongitude - lon) < 1e-5;
        })) << "the voyage up to second " << t + kChunk;
        const int slot = slotOf(kCrossingId);
        if (slot < 0) continue;
        form.RefreshDisplay(true);
        const Arpa_typ& target = targetTable()[slot];
        EXPECT_EQ(target.kind, kTargetRadar);
        EXPECT_NE(target.radar_flags & kRadarFromTtd, 0) << "reported in tracked target data";
        const bool alarm = (target.radar_flags & kRadarCpaAlarm) != 0;
        // The chart holds it as a dangerous target exactly while the radar reports the alarm.
        EXPECT_EQ(target.alert_state == 5, alarm) << "second " << t + kChunk;
        if (alarm && alarmFrom < 0) alarmFrom = t + kChunk;
        if (!alarm && alarmFrom < 0) seenBeforeAlarm = true;
        if (!alarm && alarmFrom >= 0 && alarmUntil < 0) alarmUntil = t + kChunk;
    }
    EXPECT_TRUE(seenBeforeAlarm) << "tracked before the alarm";
    ASSERT_GE(alarmFrom, 0) << "no CPA alarm in the first eight minutes";
    EXPECT_LE(alarmFrom, 180) << "the CPA alarm comes within the first three minutes";
    EXPECT_GT(alarmUntil, alarmFrom) << "the alarm ends once the vessel has passed";

    // The rest of the demonstration: the radar echoes of TTM by their labels, and the AIS vessels.
    for (std::int32_t id : {1001, 1002, 1003}) {
        const int slot = slotOf(id);
        ASSERT_GE(slot, 0) << id;
        EXPECT_EQ(targetTable()[slot].kind, kTargetRadar) << id;
        EXPECT_EQ(targetTable()[slot].radar_flags & kRadarCpaAlarm, 0) << id;
    }
    for (std::int32_t mmsi : {257100100, 257100200, 257100300, 257100400, 257100500, 257900100})
        EXPECT_GE(slotOf(mmsi), 0) << mmsi;
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld::demo
