/*
 * Drives the radar correction dialog through its real widgets and then looks at its labels, the
 * stored settings image and the registered RadarManager3. A slider or channel change goes into the
 * settings for the radar chosen by the two radar buttons, and the first radar's values go on to
 * the manager if one is registered. Settings and radar state are shared by the whole program, so
 * the fixture resets them both before and after each test. Nothing but the last test shows the
 * dialog; the others work on the hidden form.
 */
#include "chartprogram/targets/TRadarDlg.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "RadarTestSupport.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/targets/RadarManager3.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

namespace F = SettingsFields;

class TRadarDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetRadarState();
        resetSettingsImageForTesting();
    }
    void TearDown() override
    {
        test::resetRadarState();
        resetSettingsImageForTesting();
    }
    // Declared before the dialog, so the folder is made first and removed last, and the dialog
    // lives wholly within it.
    testing::TempProgramFolder home;
    TRadarDlg dlg;
};

TEST_F(TRadarDlgTest, FormAsDesigned)
{
    EXPECT_EQ(dlg.windowTitle(), "Radar overlay correction");
    EXPECT_EQ(dlg.size(), QSize(322, 113));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.Label1->text(), "Heading");
    EXPECT_EQ(dlg.Label2->text(), "Range");
    EXPECT_EQ(dlg.Label3->text(), "Radar");
    EXPECT_EQ(dlg.txHead->text(), QString::fromUtf8(" 0.0 \xC2\xB0"));
    EXPECT_EQ(dlg.txRange->text(), " 0 m.");
    EXPECT_EQ(dlg.txTime->text(), "--- ms.");
    EXPECT_EQ(dlg.txSkip->text(), "skip: --");
    EXPECT_EQ(dlg.tbHead->minimum(), -100);
    EXPECT_EQ(dlg.tbHead->maximum(), 100);
    EXPECT_EQ(dlg.tbHead->tickInterval(), 10);
    EXPECT_EQ(dlg.tbRange->minimum(), -200);
    EXPECT_EQ(dlg.tbRange->maximum(), 200);
    EXPECT_EQ(dlg.tbRange->tickInterval(), 20);
    EXPECT_EQ(dlg.csSelect->minimum(), 1);
    EXPECT_EQ(dlg.csSelect->maximum(), 8);
    // The form has not been shown yet, so isVisible() would be false for any widget on it.
    // isHidden() tells that these were hidden in their own right.
    EXPECT_TRUE(dlg.btnRadar1->isChecked());
    EXPECT_TRUE(dlg.btnRadar1->isHidden());
    EXPECT_TRUE(dlg.btnRadar2->isHidden());
    EXPECT_TRUE(dlg.txTime->isHidden());
}

TEST_F(TRadarDlgTest, SlidersStoreTheSettingsAndCorrectTheRadar)
{
    RadarManager3 manager;
    SetRadarManager3(&manager);
    // Put straight into the settings, past the slider. The manager can therefore get -50 m only if
    // moving the heading slider also sends the stored range.
    settingsImage().set(F::radar_range, std::int32_t{-50});
    dlg.tbHead->setValue(15);
    EXPECT_EQ(settingsImage().get(F::radar_head), 15);
    EXPECT_EQ(dlg.txHead->text(), QString::fromUtf8(" 1.5 \xC2\xB0"));
    // The heading slider counts tenths of a degree: 15 is 1.5 degrees, handed to the manager in
    // radians. Range is in metres and is divided by 1852 to give nautical miles.
    EXPECT_NEAR(manager.HeadingCorrectionRad(), 1.5 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(manager.RangeCorrectionNm(), -50 / 1852.0, 1e-12) << "with the stored range correction";

    dlg.tbRange->setValue(-120);
    EXPECT_EQ(settingsImage().get(F::radar_range), -120);
    EXPECT_EQ(dlg.txRange->text(), " -120 m.");
    EXPECT_NEAR(manager.RangeCorrectionNm(), -120 / 1852.0, 1e-12);
    EXPECT_NEAR(manager.HeadingCorrectionRad(), 1.5 * std::numbers::pi / 180, 1e-12) << "with the stored heading correction";

    dlg.csSelect->setValue(3);
    EXPECT_EQ(settingsImage().get(F::radar_select), 3);
    EXPECT_EQ(manager.SourceName(), "RADAR2");
}

TEST_F(TRadarDlgTest, WithoutAManagerTheSettingsAndLabelsStillChange)
{
    // A negative value under one degree keeps its sign and leading zero: -7 tenths gives -0.7. The
    // 200 and 8 below are the upper ends of their controls.
    dlg.tbHead->setValue(-7);
    dlg.tbRange->setValue(200);
    dlg.csSelect->setValue(8);
    EXPECT_EQ(settingsImage().get(F::radar_head), -7);
    EXPECT_EQ(dlg.txHead->text(), QString::fromUtf8(" -0.7 \xC2\xB0"));
    EXPECT_EQ(settingsImage().get(F::radar_range), 200);
    EXPECT_EQ(dlg.txRange->text(), " 200 m.");
    EXPECT_EQ(settingsImage().get(F::radar_select), 8);
}

TEST_F(TRadarDlgTest, TheSecondRadarsSettingsAreStoredButDoNotReachThePicture)
{
    RadarManager3 manager;
    SetRadarManager3(&manager);
    settingsImage().set(F::radar_head2, std::int32_t{30});
    settingsImage().set(F::radar_range2, std::int32_t{-80});
    settingsImage().set(F::radar_select2, std::uint8_t{4});
    dlg.btnRadar2->setChecked(true);
    // setChecked() emits no clicked signal, so the handler that loads the other radar's values is
    // called by hand.
    dlg.btnRadar2Click();
    EXPECT_EQ(dlg.tbHead->value(), 30);
    EXPECT_EQ(dlg.tbRange->value(), -80);
    EXPECT_EQ(dlg.csSelect->value(), 4);
    dlg.tbHead->setValue(40);
    EXPECT_EQ(settingsImage().get(F::radar_head2), 40);
    EXPECT_EQ(settingsImage().get(F::radar_head), 0);
    EXPECT_EQ(manager.HeadingCorrectionRad(), 0.0);
    EXPECT_EQ(manager.SourceName(), "RADAR");

    settingsImage().set(F::radar_head, std::int32_t{500});   // beyond the slider: held to its end
    dlg.btnRadar1->setChecked(true);
    dlg.btnRadar1Click();
    EXPECT_EQ(dlg.tbHead->value(), 100);
}

TEST_F(TRadarDlgTest, ShowingPlacesItAtTheMainWindowsBottomAndGuardsTheChannel)
{
    bool service = false;
    dlg.mainWindowHeight = [] { return 700; };
    dlg.serviceMode = [&service] { return service; };
    dlg.show();
    // At the designed height of 113 this is 700 - 113 = 587.
    EXPECT_EQ(dlg.y(), 700 - dlg.height());
    EXPECT_FALSE(dlg.csSelect->isEnabled());
    EXPECT_TRUE(dlg.txTime->isVisible());
    // The service mode is asked for again at the next showing, hence the hide and show around the
    // change.
    dlg.hide();
    service = true;
    dlg.show();
    EXPECT_TRUE(dlg.csSelect->isEnabled());
    dlg.hide();
}

}  // namespace
}  // namespace orveld::targets
