/*
 * Runs the radar wiring against a simulated radar and checks what reaches the overlay manager, the
 * chart view, the message panel and the correction dialog. Stored settings go in first, then the
 * wiring is made, and its Create builds the manager and installs the simulator. From there the
 * radar's own thread reports through a shared message state, which the one-second tick turns into
 * panel text and a switch-off. Because that thread runs beside the test, its results are waited
 * for, while the ticks are called by hand so that seconds can be counted exactly.
 */
#include "testing/WaitUntil.h"
#include "chartprogram/mainwindow/RadarWiring.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWidget>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemTexts.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/RadarThread.h"
#include "chartprogram/targets/TRadarDlg.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/radar/SimulatedRadar.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

namespace F = SettingsFields;

// A window of fixed size that counts as visible at every point, so the view can be initialised
// without a real one on the screen.
class Window : public ChartWindow {
public:
    QSize ClientSize() const override { return {320, 240}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

bool waitUntil(const std::function<bool()>& done, int timeoutMs = testing::kWaitMs) { return testing::waitUntil(done, timeoutMs); }

class RadarWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettingsImageForTesting();
        resetChartInterfacesForTesting();
        // Replaces the radar thread's pause with one that returns at once; it has to be in place
        // before a test starts the overlay.
        targets::RadarThread::SetPauseForTesting([](int) {});
        (void)view.Init(&window, 27);
        view.centreLon = deg2nrm(60.9);
        view.centreLat = deg2nrm(-32.48);
        SetMainChartView(&view);
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            // Text and caption are joined with a bar, so a test can check both in one comparison.
            boxes.push_back(r.text + "|" + r.caption);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override
    {
        // The wiring goes first: its manager may still be attached to the view, which is
        // uninitialised further down, and the message handler and pause hook stay in place until
        // it is gone.
        wiring.reset();
        os::setMessageBoxHandler({});
        SetMainChartView(nullptr);
        view.UnInit();
        targets::RadarThread::SetPauseForTesting({});
        resetChartInterfacesForTesting();
        resetSettingsImageForTesting();
    }
    // Kept out of SetUp so that a test can store its settings before the wiring exists.
    void make()
    {
        wiring = std::make_unique<RadarWiring>(&bar, &bar);
        // Reads the fixture's flag at each call, so a test can change the mode later without
        // making a new wiring.
        wiring->serviceMode = [this] { return service; };
    }

    testing::TempProgramFolder home;
    Window window;
    MapView view;
    QWidget bar;
    bool service = false;
    std::vector<std::string> boxes;
    std::unique_ptr<RadarWiring> wiring;
};

TEST_F(RadarWiringTest, StartUpStepAppliesTheStoredCorrectionsAndChannels)
{
    SettingsImage& s = settingsImage();
    // Headings are stored in tenths of a degree, so 15 becomes 1.5 degrees. The range correction
    // is divided by 1852, the metres in a nautical mile: -120 becomes about -0.065.
    s.set(F::radar_head, std::int32_t{15});
    s.set(F::radar_range, std::int32_t{-120});
    s.set(F::radar_select, std::uint8_t{3});
    s.set(F::radar_head2, std::int32_t{40});
    make();
    // Must come before Create, while there is no manager yet; the returned value is the position
    // the switch ends up in.
    EXPECT_FALSE(wiring->RadarExecute(true)) << "without a manager the switch springs back";
    wiring->Create(&view);
    targets::RadarManager3* m = wiring->Manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(RadarManager3(), m);
    EXPECT_EQ(radar::InstalledRadarLibrary(), wiring->Simulator());
    EXPECT_NEAR(m->HeadingCorrectionRad(), deg2rad(1.5), 1e-12);
    EXPECT_NEAR(m->RangeCorrectionNm(), -120 / 1852.0, 1e-12);
    EXPECT_EQ(m->SourceName(), "RADAR2");
    EXPECT_EQ(wiring->Dialog()->tbHead->value(), 15);
    EXPECT_EQ(wiring->Dialog()->tbRange->value(), -120);
    EXPECT_EQ(wiring->Dialog()->csSelect->value(), 3);
    EXPECT_EQ(s.get(F::radar_head2), 40) << "the second radar's settings are kept";
    wiring->Destroy();
    EXPECT_EQ(RadarManager3(), nullptr);
    EXPECT_EQ(radar::InstalledRadarLibrary(), nullptr);
}

TEST_F(RadarWiringTest, TheSwitchStartsTheOverlayWithTheStoredColoursAndTheRadarComesUp)
{
    SettingsImage& s = settingsImage();
    s.set(F::radar_hicol, true);
    s.set(F::radar_transp, std::int32_t{7});
    make();
    wiring->Create(&view);
    ASSERT_TRUE(wiring->RadarExecute(true));
    targets::RadarManager3* m = wiring->Manager();
    EXPECT_EQ(m->AttachedView(), &view);
    EXPECT_TRUE(m->Highlight());
    EXPECT_FLOAT_EQ(m->OpacityFactor(), 0.7f);
    // The simulated radar transmits: the overlay connects, the view's radar switch goes on, turns arrive.
    ASSERT_TRUE(waitUntil([&] { return view.radarOverlay == 1; }));
    // The picture being switched on does not mean that a turn has arrived, so this is waited for
    // separately before a slot is read.
    ASSERT_TRUE(waitUntil([&] { return m->LastTurnTime() > 0; }));
    EXPECT_GT(m->Slot(100).sampleCount, 0);
    EXPECT_FALSE(wiring->RadarExecute(false));
    // Switching off stops the manager but keeps the object, so the same pointer serves for the
    // second start below.
    EXPECT_TRUE(m->stopped);
    EXPECT_EQ(view.radarOverlay, 0);

    s.set(F::radar_hicol, false);
    s.set(F::radar_transp, std::int32_t{40});   // outside 4..10: 10
    ASSERT_TRUE(wiring->RadarExecute(true));
    EXPECT_FALSE(m->Highlight());
    EXPECT_FLOAT_EQ(m->OpacityFactor(), 0.6f);
}

TEST_F(RadarWiringTest, TheMessagePanelShowsTheStateForItsSecondsAndALossSwitchesOff)
{
    make();
    wiring->Create(&view);
    ASSERT_TRUE(wiring->RadarExecute(true));
    ASSERT_TRUE(waitUntil([&] { return view.radarOverlay == 1; }));
    // The connection thread tells "transmitting" just after it switched the picture on.
    ASSERT_TRUE(waitUntil([&] { return RadarOverlayMessageState().state == 0; }));
    (void)wiring->TickSecond();   // "connecting" and "transmitting" of the connection: the panel goes
    // Stand-by for ten seconds.
    (void)RadarOverlayStatus(8, 0, 0, 0, "");
    // The tick returns true when the overlay's switch has to go off; a plain status message leaves
    // it false.
    EXPECT_FALSE(wiring->TickSecond());
    EXPECT_TRUE(wiring->MessagePanel()->isVisibleTo(&bar));
    EXPECT_EQ(wiring->MessagePanel()->text(), "Radar is in Stand-by");
    // The tick above showed the panel and these nine make ten seconds, with the panel still up.
    // The eleventh tick hides it and leaves the countdown at -1.
    for (int i = 0; i < 9; ++i) (void)wiring->TickSecond();
    EXPECT_TRUE(wiring->MessagePanel()->isVisibleTo(&bar));
    (void)wiring->TickSecond();
    EXPECT_FALSE(wiring->MessagePanel()->isVisibleTo(&bar));
    EXPECT_EQ(wiring->MessageCountdown(), -1);

    (void)RadarOverlayStatus(5, 2, 7, 0, "");
    (void)wiring->TickSecond();
    EXPECT_EQ(wiring->MessagePanel()->text(), "Radar overlay error: stage 2 error 7");
    (void)RadarOverlayStatus(7, 0, 0, 0, "");
    (void)wiring->TickSecond();
    EXPECT_EQ(wiring->MessagePanel()->text(), "Radar overlay connecting");
    EXPECT_EQ(wiring->MessageCountdown(), 59);

    // Lost while shown: the panel says so and the overlay's switch goes off.
    wiring->Simulator()->SetConnected(false);
    // Wakes the connection thread so that it notices the lost connection. It merely records a
    // request; the switching off happens in the next tick, on the test's own thread.
    wiring->Manager()->ConnectionThread()->Wake();
    ASSERT_TRUE(waitUntil([&] { return RadarOverlayMessageState().switchOffRequested; }));
    EXPECT_TRUE(wiring->TickSecond());
    EXPECT_FALSE(wiring->Running());
    EXPECT_TRUE(wiring->Manager()->stopped);
}

TEST_F(RadarWiringTest, TheCorrectionDialogOnlyInServiceMode)
{
    make();
    wiring->Create(&view);
    wiring->ShowCorrectionDialog();
    // Asserted rather than expected, as the next line reads the first entry.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Option only allowed in Servicemode!|Note !");
    EXPECT_FALSE(wiring->Dialog()->isVisible());
    service = true;
    wiring->ShowCorrectionDialog();
    EXPECT_TRUE(wiring->Dialog()->isVisible());
    EXPECT_TRUE(wiring->Dialog()->csSelect->isEnabled());
    // In service mode each call toggles the dialog: this one closes it, without a further message
    // box.
    wiring->ShowCorrectionDialog();
    EXPECT_FALSE(wiring->Dialog()->isVisible());
    EXPECT_EQ(boxes.size(), 1u);
    // Switching the overlay off hides the dialog.
    wiring->ShowCorrectionDialog();
    ASSERT_TRUE(wiring->RadarExecute(true));
    (void)wiring->RadarExecute(false);
    EXPECT_FALSE(wiring->Dialog()->isVisible());
}

}  // namespace
}  // namespace orveld
