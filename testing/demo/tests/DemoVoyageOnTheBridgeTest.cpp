// The demonstration voyage played into the main window with the shipped demonstration settings, as
// scripts/run does: within the first minutes the radar reports the crossing vessel in CPA alarm, and the
// chart makes it a dangerous target until it has passed; the other radar targets (TTM, named through the
// radar's labels) and the AIS vessels come in as before. The NAVTEX messages of the first two minutes reach
// the NAVTEX window, listed under the demonstration's nearest coast station.
#include "testing/demo/DemoVoyage.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <QTableWidget>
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
        for (const char* name : {"Mirrow.ini", "NavtexStations.txt"}) {
            std::ifstream in(std::string(ORVELD_SOURCE_DIR) + "/data/default/" + name, std::ios::binary);
            home.writeFile(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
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

    // Writes the voyage's seconds [from, from + count) to the port and ticks until the program has read them:
    // own ship stands at the last second's position.
    void playSeconds(TForm1& form, const std::vector<std::string>& seconds, int from, int count) {
        std::string feed;
        for (int s = from; s < from + count; ++s) feed += seconds[static_cast<std::size_t>(s)];
        pty.write(feed);
        double lon = 0, lat = 0, cog = 0;
        OwnShipAt(from + count - 1, lon, lat, cog);
        ASSERT_TRUE(tickUntil(form, [&] {
            const OwnShipState& own = ownShipState();
            return std::fabs(own.ownLatitude - lat) < 1e-5 && std::fabs(own.ownLongitude - lon) < 1e-5;
        })) << "the voyage up to second " << from + count;
    }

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
        ASSERT_NO_FATAL_FAILURE(playSeconds(form, seconds, t, kChunk));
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

TEST_F(DemoVoyageOnTheBridge, TheNavtexMessagesReachTheNavtexWindow) {
    // The NAVTEX window as the program's entry creates it.
    FormRegistry forms;
    RegisterProgramForms(forms);
    const std::unique_ptr<QWidget> navtexWindow = forms.factory("TNavtexDlg")();
    ASSERT_EQ(InfoNavtexWindow(), navtexWindow.get());
    TForm1 form;
    form.resize(1200, 800);
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(0));
    ASSERT_TRUE(settingsImage().get(SettingsFields::show_navtex)) << "the station list was not found";

    // The window is open while the messages come in: each joins its list as it is stored.
    ShowNavtexWindow(true);
    TNavtexDlg* window = InfoNavtexWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());

    const std::vector<NavtexMessage> messages = DemoNavtexMessages();
    ASSERT_FALSE(messages.empty());
    const int last = messages.back().second + 1;
    const std::vector<std::string> seconds = voyageSeconds();
    constexpr int kChunk = 10;
    for (int t = 0; t <= last; t += kChunk) {
        ASSERT_NO_FATAL_FAILURE(playSeconds(form, seconds, t, kChunk));
    }

    // Each message whole in the ring, once, with its code, frequency and the reception time of its second.
    std::map<std::string, const navtexmsgtyp*> stored;
    for (const navtexmsgtyp& r : navtexRing().records) {
        if (!r.text.empty()) {
            EXPECT_TRUE(stored.emplace(r.code, &r).second) << "twice: " << r.code;
        }
    }
    ASSERT_EQ(stored.size(), messages.size());
    for (const NavtexMessage& m : messages) {
        SCOPED_TRACE(m.code);
        ASSERT_TRUE(stored.count(m.code));
        const navtexmsgtyp& r = *stored[m.code];
        EXPECT_EQ(r.text, m.text);
        EXPECT_EQ(r.frequency, m.frequency);
        EXPECT_EQ(r.badCharacters, 0);
        const os::SystemTime t = os::fromDateValue(r.received + 0.5 / 86400.0);
        EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20260315);
        EXPECT_EQ(t.hour * 60 + t.minute, 10 * 60 + m.second / 60);
    }
    // The wreck's position is found in its warning, for the chart.
    EXPECT_NE(stored["PA41"]->position, (GeoPoint{0, 0}));

    // The window lists every one of them under the coast station nearest own ship, on both frequencies.
    QTableWidget* grid = window->Grid;
    std::map<std::string, int> rowOf;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)) rowOf[grid->item(r, 1)->text().toStdString()] = r;
    for (const NavtexMessage& m : messages) {
        SCOPED_TRACE(m.code);
        ASSERT_TRUE(rowOf.count(m.code)) << "not listed";
        const int r = rowOf[m.code];
        EXPECT_EQ(grid->item(r, 2)->text().toStdString(), "DEMO COAST");
        EXPECT_EQ(grid->item(r, 3)->text().toStdString(), "SOUTH POINT");
        EXPECT_EQ(grid->item(r, 5)->text().toStdString(), m.frequency == 1 ? "490" : "518");
    }
    ShowNavtexWindow(false);
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld::demo
