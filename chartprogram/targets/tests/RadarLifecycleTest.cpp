// The overlay's threads against its lifetime: the simulated radar sends sweeps from its own thread, the
// drawing thread renders every turn into the view's picture, and the manager is stopped, started again and
// destroyed while they run. Under the sanitizers nothing may be used after it was freed, and no thread may
// be left behind.
#include "chartprogram/targets/RadarManager3.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include "RadarTestSupport.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "chartprogram/targets/RadarThread.h"
#include "platform/radar/SimulatedRadar.h"

namespace orveld::targets {
namespace {

radar::SimulatedRadar::Settings fastRadar()
{
    radar::SimulatedRadar::Settings s;
    s.turnsPerMinute = 240;   // a turn every quarter second
    s.sweepsPerTurn = 1024;
    s.rangeCode = 2;          // 0.5 NM
    s.sampleCount = 256;
    s.rangeSamples = 248;
    return s;
}

TEST(RadarLifecycle, StartTurnsRendersStopAndDestructionInALoop)
{
    test::resetRadarState();
    RadarThread::SetPauseForTesting([](int) {});
    test::PictureView pv({320, 240}, 1.0, 50.0, 5000);
    const QImage white = pv.view.front.image.copy();
    for (int round = 0; round < 4; ++round) {
        radar::SimulatedRadar sim(fastRadar());
        auto scene = std::make_shared<radar::SimScene>();
        GeoPoint a, b, c;
        (void)DirPosComputation(pv.centre(), &a, 0.3, 0.15);
        (void)DirPosComputation(pv.centre(), &b, 1.2, 0.2);
        (void)DirPosComputation(pv.centre(), &c, 0.8, 0.35);
        scene->landAreas.push_back({{a, b, c}});
        sim.SetScene(scene);
        sim.SetOwnShip({pv.centre(), 0, 0, 0});
        auto m = std::make_unique<RadarManager3>(&sim);
        SetRadarManager3(m.get());
        m->Start(&pv.view, "");
        m->ConnectionThread()->pollIntervalMs = 20;
        ASSERT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 1; }))
            << "the overlay is switched on once the radar transmits, round " << round;
        // The chart view's drawing hands over its pictures.
        {
            std::lock_guard radarLock(*pv.view.radarLock);
            pv.view.front.image = white.copy();
            test::capture(*m, white, white);
        }
        ASSERT_TRUE(test::waitUntil([&] {
            std::lock_guard radarLock(*pv.view.radarLock);
            return pv.view.front.image != white;
        })) << "the drawing thread composed the echoes into the picture, round " << round;
        if (round % 2 == 0) {
            // Stopped and started again while the threads run.
            m->Stop();
            ASSERT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 0; }))
                << "the overlay is off after the stop, round " << round;
            m->Start(&pv.view, "");
            ASSERT_TRUE(test::waitUntil([&] { return pv.view.radarOverlay == 1; }))
                << "the overlay is on again after the new start, round " << round;
        }
        // Destroyed while sweeps arrive and the drawing thread renders.
        m.reset();
        EXPECT_EQ(orveld::RadarManager3(), nullptr) << "the manager leaves the slot";
        EXPECT_FALSE(sim.Sending()) << "the radar module was ended";
        const auto sent = sim.SweepsSent();
        QThread::msleep(30);
        EXPECT_EQ(sim.SweepsSent(), sent);
    }
    RadarThread::SetPauseForTesting({});
    test::resetRadarState();
}

}  // namespace
}  // namespace orveld::targets
