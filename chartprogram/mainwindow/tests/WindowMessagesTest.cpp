/*
 * Feeds the main window's message handlers with copy-data, drive and mouse input, and checks what
 * they pass on. The fixture puts fakes for the planning station, the synchronizer and the chart
 * loader into the shared planningLinks(), where the handlers look for them, and the fakes store
 * what reaches them for the tests to read. Links, counters and load paths outlive a single test,
 * so they are reset around each one that uses the fixture. The path arithmetic and the mouse
 * filter are tested without it.
 */
#include "chartprogram/mainwindow/WindowMessages.h"

#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/os/WindowDirectory.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

struct FakePlanning final : PlanningStationLink {
    bool Present() const override { return true; }
    std::string RouteLibrary() const override { return {}; }
    void SetRouteLibrary(const std::string&) override {}
    bool Initialised() const override { return true; }
    bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender&) override {
        // Recorded before the id is checked, so the tests also see messages that this link then
        // declines.
        received.emplace_back(id, std::string(bytes));
        return id == kPlanningCopyDataId;
    }
    bool ExportRoutesToRidEzevuzu() override { return true; }
    bool SwitchToRidEzevuzu() override { return true; }
    std::string TakeLastError() override { return {}; }
    bool GetRouteCaption(std::uint32_t, std::string&) override { return false; }
    std::vector<std::pair<std::uint32_t, std::string>> received;
};

struct FakeSync final : ChartSyncLink {
    bool RequestChartWork(int) override { return false; }
    void EndChartWork() override {}
    bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender&) override {
        received.emplace_back(id, std::string(bytes));
        return id == kSyncCopyDataId;
    }
    std::vector<std::pair<std::uint32_t, std::string>> received;
};

struct FakeLoader final : ChartLoaderWindow {
    bool Visible() const override { return false; }
    void Hide() override {}
    // Only notes the pair of paths; a test counts the entries to tell whether a watch was started.
    void StartUpdateMonitor(const std::string& chart, const std::string& aio) override { watched.emplace_back(chart, aio); }
    std::vector<std::pair<std::string, std::string>> watched;
};

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come first, because resetting the links after the assignments would drop the
        // fakes again.
        resetWindowMessagesForTesting();
        resetPlanningLinksForTesting();
        planningLinks().planning = &planning;
        planningLinks().sync = &sync;
        planningLinks().chartLoader = &loader;
    }
    void TearDown() override {
        // The links hold the addresses of this fixture's members, so they must be cleared before
        // the members are destroyed.
        resetPlanningLinksForTesting();
        resetWindowMessagesForTesting();
        mainSettings().latest_chart_load_path.clear();
        mainSettings().latest_aio_load_path.clear();
    }
    FakePlanning planning;
    FakeSync sync;
    FakeLoader loader;
};

TEST_F(WindowMessagesTest, CopyDataSizesAndIds) {
    struct Case {
        std::uint32_t id;
        std::size_t size;
        bool accepted;
    } const cases[] = {{100, 1, true},   {100, 0, false},  {277, 15, true},
                       {277, 14, false}, {277, 0, false},  {100, kMaxCopyDataBytes, true},
                       {100, kMaxCopyDataBytes + 1, false}, {277, kMaxCopyDataBytes + 1, false}, {101, 20, false}};
    for (const Case& c : cases) EXPECT_EQ(CopyDataAccepted(c.id, c.size), c.accepted) << c.id << " " << c.size;
}

TEST_F(WindowMessagesTest, CopyDataGoesToBothLinksOnlyWhenAccepted) {
    // Two of these four pass: the 15-byte 277 and the 5-byte 100. "short" has 5 bytes where 277
    // needs 15, and 7 is no accepted id, which gives two handled and two refused.
    WMCopyData(277, std::string(15, 'x'));
    WMCopyData(277, "short");
    WMCopyData(100, "route");
    WMCopyData(7, "route");
    ASSERT_EQ(planning.received.size(), 2u) << "both links look at every accepted message";
    ASSERT_EQ(sync.received.size(), 2u);
    EXPECT_EQ(sync.received[0].first, 277u);
    EXPECT_EQ(planning.received[1].second, "route");
    EXPECT_EQ(windowMessageCounters().copyDataRefused, 2);
    EXPECT_EQ(windowMessageCounters().copyDataHandled, 2);
    // Without the links nothing happens.
    resetPlanningLinksForTesting();
    WMCopyData(100, "route");
    EXPECT_EQ(planning.received.size(), 2u);
}

TEST_F(WindowMessagesTest, CopyDataFromAnotherProgramThroughTheWindowDirectory) {
    testing::TempProgramFolder home;
    os::WindowDirectory::setDirectoryForTesting((home.path() / "w").string(), (home.path() / "f").string());
    {
        // The inner block ends the registration before the directory setting is changed again
        // below.
        os::WindowRegistration window("TApplication", "Orveld");
        window.onCopyData = [](std::uint32_t id, const std::string& bytes) { WMCopyData(id, bytes); };
        ASSERT_TRUE(window.registered());
        ASSERT_TRUE(os::WindowDirectory::sendCopyData("TApplication", "Orveld", 277, std::string(20, 's')));
        // Sending succeeds for the 3-byte message too: the result tells of the delivery, while the
        // refusal shows only in the counters.
        ASSERT_TRUE(os::WindowDirectory::sendCopyData("TApplication", "Orveld", 277, std::string(3, 's')));
        // Waits on the sum of both counters, since one message ends as handled and the other as
        // refused; the checks below need both to be through.
        EXPECT_TRUE(ORVELD_WAIT_UNTIL(windowMessageCounters().copyDataHandled + windowMessageCounters().copyDataRefused >= 2));
    }
    os::WindowDirectory::setDirectoryForTesting("");
    ASSERT_EQ(sync.received.size(), 1u);
    EXPECT_EQ(sync.received[0].second.size(), 20u);
    EXPECT_EQ(windowMessageCounters().copyDataRefused, 1) << "the 3-byte synchronizer message";
}

TEST(DriveRebase, DriveParts) {
    // STICK is a prefix of STICK2, so a root may match only up to a path separator: STICK2/ENC
    // must not yield STICK, and STICKY/ENC lies on neither stick.
    const std::vector<std::string> mounts = {"/", "/media/mate/STICK", "/media/mate/STICK2"};
    EXPECT_EQ(DrivePart("E:\\Charts\\ENC"), "E:");
    EXPECT_EQ(DrivePart("\\\\server\\charts"), "");
    EXPECT_EQ(DrivePart(""), "");
    EXPECT_EQ(DrivePart("/home/mate/charts", mounts), "") << "the system volume is not a drive";
    EXPECT_EQ(DrivePart("/media/mate/STICK2/ENC", mounts), "/media/mate/STICK2");
    EXPECT_EQ(DrivePart("/media/mate/STICK/ENC", mounts), "/media/mate/STICK");
    EXPECT_EQ(DrivePart("/media/mate/STICKY/ENC", mounts), "");
    // Bit 0 is A:, so 0x30 has bits 4 and 5 set, E: and F:. Z: is bit 25, which leaves bit 27
    // without a letter.
    EXPECT_EQ(DriveOfUnitMask(0x30), "E:") << "E: and F:: the lowest";
    EXPECT_EQ(DriveOfUnitMask(1u << 5), "F:");
    EXPECT_EQ(DriveOfUnitMask(0), std::nullopt);
    EXPECT_EQ(DriveOfUnitMask(1u << 27), std::nullopt) << "only A: to Z:";
    // Every "E:" in the path is replaced, not just the leading one.
    EXPECT_EQ(RebaseLoadPath("E:\\Charts\\E:x", "F:"), "F:\\Charts\\F:x");
    EXPECT_EQ(RebaseLoadPath("\\\\server\\charts", "F:"), "\\\\server\\charts");
    EXPECT_EQ(RebaseLoadPath("/media/mate/STICK/ENC", "/media/mate/NEW", mounts), "/media/mate/NEW/ENC");
}

TEST_F(WindowMessagesTest, NewDriveRebasesTheLoadPathsAndStartsTheLoadersWatch) {
    testing::TempProgramFolder home;
    // Drive letters: E: to F:. The letter path names no folder here, so nothing is watched.
    mainSettings().latest_chart_load_path = "E:\\Charts";
    mainSettings().latest_aio_load_path = "";
    LoadPaths p = WMDeviceArrival("F:");
    EXPECT_EQ(p.chart, "F:\\Charts");
    EXPECT_EQ(mainSettings().latest_chart_load_path, "E:\\Charts") << "the settings keep their paths";
    EXPECT_EQ(WMDeviceChange(0x8000, 2, 0x20), 1);
    EXPECT_EQ(WMDeviceChange(0x8004, 2, 0x20), 1);
    EXPECT_EQ(WMDeviceChange(0x8000, 2, 0), 1);

    // Linux: a stick mounted again under another name. The fake volume list stands in for QStorageInfo.
    const std::filesystem::path oldRoot = home.path() / "media" / "STICK";
    const std::filesystem::path newRoot = home.path() / "media" / "STICK1";
    std::filesystem::create_directories(oldRoot / "ENC");
    std::vector<std::string> volumes = {"/", oldRoot.string()};
    // The lambda captures the list by reference, so assigning to volumes later changes what the
    // next Poll sees.
    DriveWatcher drives([&] { return volumes; });
    // The first Poll reports nothing although STICK is already mounted: it only takes stock.
    EXPECT_TRUE(drives.Poll().empty());
    mainSettings().latest_chart_load_path = (oldRoot / "ENC").string();
    mainSettings().latest_aio_load_path = (oldRoot / "AIO").string();
    volumes = {"/", newRoot.string()};   // the old one went, the new one came
    std::filesystem::create_directories(newRoot / "ENC");
    const std::vector<std::string> added = drives.Poll();
    ASSERT_EQ(added, std::vector<std::string>{newRoot.string()});
    // The stored paths still lie under STICK, which has left the volume list, so the roots passed
    // here must still include it for the paths to be rebased.
    p = WMDeviceArrival(added.front(), drives.Known());
    EXPECT_EQ(p.chart, (newRoot / "ENC").string());
    // No AIO folder exists under the new root: the path is rebased as text, and the ENC folder
    // alone is enough to start the watch.
    EXPECT_EQ(p.aio, (newRoot / "AIO").string());
    EXPECT_TRUE(p.monitorStarted);
    // A single entry also shows that the drive-letter calls above started no watch.
    ASSERT_EQ(loader.watched.size(), 1u);
    EXPECT_EQ(loader.watched[0].first, (newRoot / "ENC").string());
    EXPECT_TRUE(drives.Poll().empty()) << "a volume is new once";

    // No loader window: nothing is started.
    planningLinks().chartLoader = nullptr;
    // The settings still name STICK and the new ENC folder exists, so the missing loader is the
    // only reason left for not starting.
    EXPECT_FALSE(WMDeviceArrival(newRoot.string(), {"/", oldRoot.string()}).monitorStarted);
    EXPECT_FALSE(MountedVolumeRoots().empty()) << "the real list has at least the system volume";
}

void click(QWidget* w, Qt::MouseButton button) {
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    // sendEvent delivers at once and passes the application's event filters before the widget, so
    // the outcome can be checked as soon as click returns.
    QCoreApplication::sendEvent(w, &press);
    // The buttons argument is NoButton because by the time of a release the button is no longer
    // held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

TEST(ApplicationMessageFilter, ClickDuringOtherVideoOnlyRestoresTheMonitor) {
    bool switched = true;
    int restores = 0;
    // Both callbacks share switched: the restore clears it, so later clicks find the monitor
    // already restored and pass through.
    ApplicationMessageFilter filter([&] { return switched; }, [&] {
        ++restores;
        switched = false;
    });
    qApp->installEventFilter(&filter);
    QPushButton chart(QStringLiteral("chart"));
    int clicks = 0;
    QObject::connect(&chart, &QPushButton::clicked, [&] { ++clicks; });
    chart.resize(80, 30);
    chart.show();
    // The press triggers the restore, so switched is already false when the release comes. The
    // button still does not fire, as it never saw a press.
    click(&chart, Qt::LeftButton);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(clicks, 0) << "the click does not reach the control";
    // A push button ignores the right button, so the one counted click comes from the left click
    // after it.
    click(&chart, Qt::RightButton);
    click(&chart, Qt::LeftButton);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(clicks, 1);
    // The application outlives this local filter, whose callbacks refer to locals of the test.
    qApp->removeEventFilter(&filter);
}

}  // namespace
}  // namespace orveld
