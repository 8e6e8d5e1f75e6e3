/*
 * Runs a RadarManager3 and its connection thread against a simulated radar and checks the status
 * codes, library calls and pauses that result. The fixture's start() starts the connection; the
 * thread then works on its own, so the tests first wait for a code in StatusCapture and only then
 * read the call log, the stage or the view. The simulated radar sits behind a GatedRadar, which
 * can hold the thread inside one chosen call while the test stops the overlay. The last two tests
 * need no thread: they check the choice of network address, the node name and the adapter list.
 */
#include "chartprogram/targets/RadarThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "RadarTestSupport.h"
#include "chartprogram/targets/RadarManager3.h"
#include "platform/radar/SimulatedRadar.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

using radar::RadarCall;
using test::StatusCapture;

// Lengths in milliseconds of the pauses the connection thread asked for, in order. The hook that
// fills it runs on that thread, so hold pausesMutex for every access. It is shared by the whole
// test program, hence the clearing in SetUp.
std::vector<std::int32_t> pauses;
std::mutex pausesMutex;

radar::SimulatedRadar::Settings setSettings()
{
    radar::SimulatedRadar::Settings s;
    s.ownThread = false;   // the connection is under test, not the sweeps
    return s;
}

class RadarThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetRadarState();
        {
            std::lock_guard lock(pausesMutex);
            pauses.clear();
        }
        // The hook records the pause and returns at once, so the 5000 ms pause of stage 10 costs
        // the tests no time.
        RadarThread::SetPauseForTesting([](int ms) {
            std::lock_guard lock(pausesMutex);
            pauses.push_back(ms);
        });
        SetAdapterSource([](AdapterList& out) {
            out = {{{10, 0, 0, 5}, {255, 0, 0, 0}}, {{172, 31, 3, 20}, {255, 255, 255, 0}}};
            return true;
        });
        m = std::make_unique<RadarManager3>(&gated);
        m->SetStatusCallback(&StatusCapture::callback);
    }
    void TearDown() override
    {
        gated.Open();   // a test that failed while the connection thread was held must still end it
        m.reset();
        test::resetRadarState();
    }
    void start()
    {
        // Start comes first because the lines below use the connection thread. Calling start()
        // again on the same manager does not begin anew: the run continues at the stage where the
        // last one stopped.
        m->Start(&pv.view, "");
        m->ConnectionThread()->pollIntervalMs = 10;
        // Ends a wait that may have begun before the interval was shortened to 10 ms.
        m->ConnectionThread()->Wake();
    }
    // The calls logged since the last clear, up to (not including) the first poll.
    std::vector<RadarCall> stageCalls()
    {
        // How many polls have run by the time of reading depends on timing, so the list is cut at
        // the first one to be comparable. If no poll is logged yet, the whole log is returned.
        std::vector<RadarCall> out;
        for (const auto& c : sim.CallLog()) {
            if (c.call == RadarCall::RmGetConnectionEx) break;
            out.push_back(c.call);
        }
        return out;
    }
    static bool endsWith(const std::vector<std::int32_t>& codes, std::initializer_list<std::int32_t> tail)
    {
        return codes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), codes.end() - static_cast<std::ptrdiff_t>(tail.size()));
    }

    testing::TempProgramFolder home;
    test::PictureView pv;
    radar::SimulatedRadar sim{setSettings()};
    test::GatedRadar gated{sim};   // the manager's library: sim, with a hold for the races
    // Declared last so that it is destroyed first: it holds a pointer to gated, which in turn
    // forwards to sim.
    std::unique_ptr<RadarManager3> m;
};

TEST_F(RadarThreadTest, ConnectsInTwelveStagesAndShowsTheTransmittingRadar)
{
    start();
    // Two codes make a complete run: 7 at its beginning, then its outcome, here 0 for a picture
    // that is shown. A failed stage gives 5 in second place, a missing sensor host 6.
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 0}));
    // One past the last of the twelve stages, so 13 means that nothing is left to do.
    EXPECT_EQ(m->ConnectionThread()->stage, 13);
    EXPECT_TRUE(m->radarShown);
    EXPECT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 1; })) << "the view's switch is set on the main thread";
    EXPECT_EQ(sim.SelectedSource(), "RADAR");
    EXPECT_EQ(sim.NodeName(), "PRADU020");
    EXPECT_EQ(sim.NetworkAddress(), (std::array<std::uint8_t, 4>{172, 31, 3, 20}));
    EXPECT_EQ(sim.NetworkMask(), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    // Fifteen calls for twelve stages, since some stages make more than one call. The tests below
    // pin two entry points: stage 3 begins with NcInitialNavnetCommon, stage 11 with
    // RmGetSensorHostCount.
    const std::vector<RadarCall> expected = {
        RadarCall::InitialITRON,          RadarCall::NcSetNetworkIpAddress,  RadarCall::NcSetNetworkSubnetMask,
        RadarCall::NcInitialNavnetCommon, RadarCall::RmSetCommandCallbackFunc, RadarCall::RmSetCycleCallbackFunc,
        RadarCall::RmSetEchoCallbackFunc, RadarCall::RmSetServerClientMode, RadarCall::RmInitialModule,
        RadarCall::RmSetEchoSweepTotal,   RadarCall::RmSetEchoInterpolationFunc, RadarCall::RmSetRadarSource,
        RadarCall::RmGetSensorHostCount,  RadarCall::RmGetSensorHostName,    RadarCall::RmSetRadarSource,
    };
    EXPECT_EQ(stageCalls(), expected);
    // The indices below are positions in the expected list, counted from 0: 3 is
    // NcInitialNavnetCommon, 11 the first RmSetRadarSource and 14 the second. A call added to the
    // sequence shifts them.
    const auto log = sim.CallLog();
    EXPECT_EQ(log[3].value, 1) << "the parameter block's first word";
    EXPECT_EQ(log[11].value, 1) << "RmSetRadarSource(1, empty name)";
    EXPECT_EQ(log[11].text, "");
    EXPECT_EQ(log[14].text, "RADAR") << "the first host is the one: the search stops there";
    {
        std::lock_guard lock(pausesMutex);
        EXPECT_EQ(pauses, std::vector<std::int32_t>{5000});
    }
    // The echo callback is the overlay's: sweeps reach the manager in the slot.
    SetRadarManager3(m.get());
    // The simulation has no thread of its own here, so sweeps arrive only when delivered by hand.
    ASSERT_EQ(sim.DeliverSweeps(3), 3);
    EXPECT_GT(m->Slot(1).sampleCount, 0);
}

TEST_F(RadarThreadTest, AFailedStageIsReportedAndTheNextRunResumesThere)
{
    sim.FailCall(RadarCall::NcInitialNavnetCommon, 0x10033);   // only the low 16 bits count
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    const auto e = StatusCapture::entries();
    EXPECT_EQ(e[0].code, 7);
    // Code 5 carries the failed stage in v1 and the call's result in v2, cut to 16 bits: 0x10033 &
    // 0xFFFF = 0x33.
    EXPECT_EQ(e[1].code, 5);
    EXPECT_EQ(e[1].v1, 3);
    EXPECT_EQ(e[1].v2, 0x33);
    EXPECT_EQ(m->ConnectionThread()->stage, 3);
    EXPECT_FALSE(m->radarShown);
    // No retry until the next connection run.
    EXPECT_FALSE(StatusCapture::waitForCount(3, 100));

    // The manager and its thread are kept, and with them stage 3. Log and codes are cleared before
    // the second start, so that the first logged call shows where the run resumed.
    sim.ClearFailures();
    sim.ClearCallLog();
    StatusCapture::clear();
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 0}));
    const auto calls = stageCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), RadarCall::NcInitialNavnetCommon) << "resumes at stage 3";
}

TEST_F(RadarThreadTest, AMissingSensorHostStopsAtStageElevenAndAnotherChannelWaitsForStart)
{
    // The wanted name is "RADAR". A host whose name merely begins with it must not match, so the
    // search fails and the stage stays at 11.
    sim.SetSensorHosts({"RADAR1"});
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 6}));
    EXPECT_EQ(m->ConnectionThread()->stage, 11);

    // Channel 3 while the picture is not shown: the name is kept, nothing reconnects.
    m->SelectSource(0, 3);
    // There are two copies of the name: the manager's changes at once, while the thread's stays
    // "RADAR" until the next start hands over the new one.
    EXPECT_EQ(m->SourceName(), "RADAR2");
    EXPECT_FALSE(StatusCapture::waitForCount(3, 100));
    EXPECT_EQ(m->ConnectionThread()->SourceName(), "RADAR");

    // "RADAR" is offered as well, and first, so ending on "RADAR2" proves that the newly chosen
    // name was used.
    sim.SetSensorHosts({"RADAR", "RADAR2"});
    sim.ClearCallLog();
    StatusCapture::clear();
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 0}));
    EXPECT_EQ(sim.SelectedSource(), "RADAR2");
    const auto calls = stageCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), RadarCall::RmGetSensorHostCount) << "resumes at stage 11";
}

TEST_F(RadarThreadTest, ASourceChangeWhileConnectedRunsOnlyTheLastTwoStages)
{
    sim.SetSensorHosts({"RADAR", "RADAR1"});
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    ASSERT_TRUE(m->radarShown);
    ASSERT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 1; }));
    sim.ClearCallLog();
    StatusCapture::clear();
    m->SelectSource(0, 2);   // "RADAR1": shown and a new name, so it reconnects
    ASSERT_TRUE(StatusCapture::waitForCount(1));
    EXPECT_EQ(StatusCapture::codes().front(), 7);
    // The stage was already 13 before the change, so waiting for it alone could succeed at once.
    // The new source has to be seen first.
    ASSERT_TRUE(test::waitUntil([&] { return sim.SelectedSource() == "RADAR1"; }));
    ASSERT_TRUE(test::waitUntil([&] { return m->ConnectionThread()->stage == 13; }));
    // Two name calls, because the hosts are read in order: "RADAR" does not match, "RADAR1" does
    // and ends the search.
    const std::vector<RadarCall> expected = {RadarCall::RmGetSensorHostCount, RadarCall::RmGetSensorHostName,
                                             RadarCall::RmGetSensorHostName, RadarCall::RmSetRadarSource};
    EXPECT_EQ(stageCalls(), expected);
    {
        std::lock_guard lock(pausesMutex);
        // The list was not cleared after the first connection, so its one entry is the pause from
        // then.
        EXPECT_EQ(pauses.size(), 1u) << "no second pause of stage 10";
    }
    // The same name again changes nothing.
    StatusCapture::clear();
    m->SelectSource(0, 2);
    EXPECT_FALSE(StatusCapture::waitForCount(1, 100));
}

TEST_F(RadarThreadTest, StandbyIsReportedOnceUntilTheRadarTransmitsAgain)
{
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    sim.SetTransmitting(false);
    // back() needs a non-empty list, which the two codes awaited above guarantee.
    ASSERT_TRUE(StatusCapture::waitFor([](const auto& c) { return c.back() == 8; }));
    EXPECT_FALSE(m->radarShown);
    EXPECT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 0; }));
    // The codes so far are 7, 0, 8. At a 10 ms interval, 150 ms leave room for many polls that
    // find the radar still in standby, and none may add a fourth code.
    EXPECT_FALSE(StatusCapture::waitForCount(4, 150)) << "standby once";
    sim.SetTransmitting(true);
    ASSERT_TRUE(StatusCapture::waitFor([](const auto& c) { return c.back() == 0; }));
    EXPECT_TRUE(m->radarShown);
    sim.SetTransmitting(false);
    ASSERT_TRUE(StatusCapture::waitFor([](const auto& c) { return c.size() == 5; }));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 0, 8, 0, 8}));
}

TEST_F(RadarThreadTest, LossWhileShownHidesThePictureOnce)
{
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    sim.SetConnected(false);
    ASSERT_TRUE(StatusCapture::waitForCount(3));
    EXPECT_EQ(StatusCapture::codes(), (std::vector<std::int32_t>{7, 0, 1}));
    EXPECT_FALSE(m->radarShown);
    EXPECT_FALSE(StatusCapture::waitForCount(4, 150)) << "polling failures are silent while nothing is shown";
    sim.SetConnected(true);
    // The polling itself finds the radar again: the fourth code is 0, with no new start and no
    // code 7 before it.
    ASSERT_TRUE(StatusCapture::waitForCount(4));
    EXPECT_EQ(StatusCapture::codes().back(), 0);
    // The radar remains connected here; the chosen name vanishing from the host list is enough to
    // count as a loss.
    sim.SetSensorHosts({"RADAR9"});
    ASSERT_TRUE(StatusCapture::waitForCount(5));
    EXPECT_EQ(StatusCapture::codes().back(), 1) << "the sensor host left the network";
}

TEST_F(RadarThreadTest, NoPollingWhileStoppedAndStageTenAlwaysPauses)
{
    sim.FailCall(RadarCall::RmSetEchoInterpolationFunc, 9);
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    const auto e = StatusCapture::entries();
    EXPECT_EQ(e[1].code, 5);
    EXPECT_EQ(e[1].v1, 10);
    EXPECT_EQ(e[1].v2, 9);
    {
        std::lock_guard lock(pausesMutex);
        EXPECT_EQ(pauses, std::vector<std::int32_t>{5000}) << "also when the call failed";
    }
    sim.ClearFailures();
    start();
    // The codes were not cleared, so the count covers both runs: 7, 5 and then 7, 0.
    ASSERT_TRUE(StatusCapture::waitForCount(4));
    // A poll already under way when the overlay stops may end; none may start after it. The thread is held
    // at the start of its next poll, so that exactly one poll is under way at the stop.
    gated.HoldNext(RadarCall::RmGetConnectionEx);
    m->ConnectionThread()->Wake();
    ASSERT_TRUE(gated.WaitHeld());
    m->Stop();
    // The held poll has not reached the simulation's log yet. Clearing between the stop and the
    // release therefore makes it the only poll to be counted, and a second one would have to be
    // new.
    sim.ClearCallLog();
    gated.Release();
    const auto polls = [&] {
        const auto log = sim.CallLog();
        return std::count_if(log.begin(), log.end(), [](const auto& c) { return c.call == RadarCall::RmGetConnectionEx; });
    };
    ASSERT_TRUE(test::waitUntil([&] { return polls() == 1; })) << "the poll under way ends";
    // Without this wake-up, the absence of polls could simply mean that the thread was still
    // waiting.
    m->ConnectionThread()->Wake();
    EXPECT_FALSE(test::waitUntil([&] { return polls() > 1; }, 100)) << "no polls while stopped";
}

TEST_F(RadarThreadTest, APollUnderWayWhenTheOverlayStopsLeavesThePictureOff)
{
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(pv.view.radarOverlay == 1));
    // The connection thread has found the manager running and waits for the radar's transmit state, as a
    // network library may for long; meanwhile the operator switches the overlay off.
    gated.HoldNext(RadarCall::RmcGetTxStby);
    m->ConnectionThread()->Wake();
    ASSERT_TRUE(gated.WaitHeld());
    m->Stop();
    EXPECT_EQ(pv.view.radarOverlay, 0);
    // Cleared while the thread is still held, so whatever is captured from here on comes from the
    // released poll.
    StatusCapture::clear();
    gated.Release();
    // The poll finds the radar transmitting and the picture off: it must not switch the picture on again.
    m->EndThreads();
    // The view is switched by events on the main thread. With the connection thread ended, a
    // switch it had posted is in the queue and takes effect here; without this delivery the check
    // below could pass too early.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pv.view.radarOverlay, 0) << "the overlay stays off after the operator stopped it";
    EXPECT_FALSE(m->radarShown);
    EXPECT_EQ(StatusCapture::codes(), std::vector<std::int32_t>{}) << "no notice that the picture was switched on";
    // The next start shows the radar again.
    StatusCapture::clear();
    start();
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(pv.view.radarOverlay == 1));
    EXPECT_TRUE(StatusCapture::waitFor([](const auto& c) { return !c.empty() && c.back() == 0; }));
}

TEST_F(RadarThreadTest, TheEndStopsTheModuleAndTheNetworkAsFarAsStarted)
{
    start();
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    m.reset();
    auto log = sim.CallLog();
    ASSERT_GE(log.size(), 2u);
    // The module is ended before the network layer it runs on, the reverse of the order in which
    // they were started.
    EXPECT_EQ(log[log.size() - 2].call, RadarCall::RmEndModule);
    EXPECT_EQ(log.back().call, RadarCall::NcEndNavnetCommon);
    EXPECT_FALSE(sim.Sending());

    // Stopped at stage 3: the network layer was not started, nothing is ended.
    radar::SimulatedRadar other{setSettings()};
    other.FailCall(RadarCall::NcInitialNavnetCommon, 1);
    StatusCapture::clear();
    auto m2 = std::make_unique<RadarManager3>(&other);
    m2->SetStatusCallback(&StatusCapture::callback);
    // Called directly because start() works on m, which is already gone.
    m2->Start(&pv.view, "");
    ASSERT_TRUE(StatusCapture::waitForCount(2));
    m2.reset();
    log = other.CallLog();
    // The failed call is still the last one logged, so destroying the manager added no end call.
    EXPECT_EQ(log.back().call, RadarCall::NcInitialNavnetCommon);
}

TEST(RadarNetwork, TheRadarNetworksAddressAndNodeName)
{
    using A = std::array<std::uint8_t, 4>;
    struct Case {
        const char* name;
        AdapterList list;
        A preferred;
        A address;
        A mask;
        const char* node;
    };
    const A m8{255, 0, 0, 0}, m24{255, 255, 255, 0};
    const Case cases[] = {
        {"the radar subnet wins", {{{10, 0, 0, 5}, m8}, {{172, 31, 3, 20}, m24}}, {}, {172, 31, 3, 20}, m24, "PRADU020"},
        {"the last entry in the radar subnet", {{{172, 31, 3, 20}, m24}, {{172, 31, 3, 7}, m24}}, {}, {172, 31, 3, 7}, m24, "PRADU007"},
        {"an entry without mask does not count", {{{172, 31, 3, 9}, {}}, {{10, 0, 0, 5}, m8}}, {}, {172, 31, 3, 9}, {}, "PRADU009"},
        {"no radar subnet, no preferred address: the first", {{{10, 0, 0, 5}, m8}, {{192, 168, 1, 4}, m24}}, {}, {10, 0, 0, 5}, m8, "PRADU005"},
        {"nearest to the preferred address", {{{10, 0, 0, 5}, m8}, {{192, 168, 1, 4}, m24}, {{192, 168, 2, 9}, m24}},
         {192, 168, 2, 1}, {192, 168, 2, 9}, m24, "PRADU009"},
        {"no entry shares an octet", {{{10, 0, 0, 5}, m8}}, {192, 168, 2, 1}, {10, 0, 0, 5}, m8, "PRADU005"},
        {"no adapter", {}, {}, {0, 0, 0, 0}, m24, "PRADU000"},
        {"no adapter, a preferred address", {}, {192, 168, 2, 1}, {192, 168, 2, 1}, m24, "PRADU001"},
    };
    for (const Case& c : cases) {
        const auto chosen = ChooseRadarNetwork(c.list, c.preferred);
        EXPECT_EQ(chosen.address, c.address) << c.name;
        EXPECT_EQ(chosen.mask, c.mask) << c.name;
        EXPECT_EQ(MakeNodeName(chosen.address), c.node) << c.name;
    }
}

TEST(RadarNetwork, AddressTextsAndTheAdapterList)
{
    using A = std::array<std::uint8_t, 4>;
    EXPECT_EQ(ParseIpAddress("172.31.3.20"), (A{172, 31, 3, 20}));
    for (const char* bad : {"", "172.31.3", "1.2.3.4.5", "300.1.1.1", "abc", " 1.2.3.4"}) EXPECT_EQ(ParseIpAddress(bad), A{}) << bad;
    EXPECT_EQ(FormatIpAddress({10, 0, 0, 255}), "10.0.0.255");

    AdapterList target{{{1, 1, 1, 1}, {255, 0, 0, 0}}};
    AppendNewAddresses({{{2, 2, 2, 2}, {255, 0, 0, 0}}, {{1, 1, 1, 1}, {255, 0, 0, 0}}, {{2, 2, 2, 2}, {255, 0, 0, 0}}}, target);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[1].address, (A{2, 2, 2, 2}));

    SetAdapterSource([](AdapterList& out) {
        out = {{{10, 0, 0, 5}, {255, 0, 0, 0}}, {{10, 0, 0, 5}, {255, 0, 0, 0}}};
        return true;
    });
    AdapterList list{{{9, 9, 9, 9}, {}}};
    EXPECT_TRUE(BuildAdapterList(list));
    EXPECT_EQ(list.size(), 1u) << "emptied first, no repeats";
    // An exception from the source must not escape: it becomes false and an empty list, although
    // the list held an entry before.
    SetAdapterSource([](AdapterList&) -> bool { throw std::runtime_error("no adapters"); });
    EXPECT_FALSE(BuildAdapterList(list));
    EXPECT_TRUE(list.empty());
    SetAdapterSource({});
    // The computer's own interfaces: never loopback or an unset address.
    (void)BuildAdapterList(list);
    // The result depends on the computer, so it is ignored above; with no entries this loop checks
    // nothing.
    for (const auto& e : list) {
        EXPECT_NE(e.address[0], 127);
        EXPECT_NE(e.address, A{});
    }
}

}  // namespace
}  // namespace orveld::targets
