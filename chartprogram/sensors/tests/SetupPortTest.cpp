/*
 * Checks the window that lists the sensor inputs, first its text helpers alone and then the real
 * widget. The widget takes its rows from the sensor table in the settings image and its status
 * column from the timeout countdowns, and it talks to the rest of the program through a host
 * interface that a fake implements here. The fixture must install that fake in the sensor links
 * before a window is created. Tests call the widget's handlers directly, then compare the
 * controls, the settings and the calls the host received.
 */
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/sensors/SetupPortModel.h"

#include "SensorTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QTableWidget>

namespace orveld {
namespace {

TEST(SetupPortModel, PortSentenceAndStatusTexts) {
    // Port bytes up to 12 are serial ports, and from 13 on they are network links numbered from 1:
    // 13 gives "IP 1" and 17 gives "IP 5".
    EXPECT_EQ(SetupPortPortText(13), "IP 1");
    EXPECT_EQ(SetupPortPortText(12), "COM 12");
    EXPECT_EQ(SetupPortPortText(0), " ---");
    // The code here is the character '2', not the number 2, and the same row also knows the plain
    // number 9.
    EXPECT_EQ(SetupPortSentenceText(8, '2', 0), "TTD");
    EXPECT_EQ(SetupPortSentenceText(8, 9, 0), "TTM");
    EXPECT_EQ(SetupPortSentenceText(13, 32, 32), "2000");
    // Row 14 takes its sentence from the third argument: with the second at 0, 32 gives "2000" and
    // 30 gives "MWV".
    EXPECT_EQ(SetupPortSentenceText(14, 0, 32), "2000");
    EXPECT_EQ(SetupPortSentenceText(14, 0, 30), "MWV");
    EXPECT_EQ(SetupPortSentenceText(1, 3, 0), "RMC");
    EXPECT_EQ(SetupPortSentenceText(1, 200, 0), "?");   // outside the row's codes
    EXPECT_EQ(SetupPortSentenceText(5, 24, 0), "THS");
    EXPECT_STREQ(SetupPortStatusText(0), "no data");
    EXPECT_STREQ(SetupPortStatusText(1), "data");
    // A gone device overrides the countdown in both directions, for serial ports only: port 3
    // reads "device gone" although data still counts down from 5, while port bytes 13 and 0 ignore
    // the flag and follow the countdown.
    struct Cell {
        int countdown, portByte;
        bool gone;
        const char* text;
    };
    for (const Cell& c : {Cell{5, 3, true, "port 3: device gone"}, Cell{0, 12, true, "port 12: device gone"},
                          Cell{5, 3, false, "data"}, Cell{0, 3, false, "no data"},
                          Cell{5, 13, true, "data"} /* a network link has no device */, Cell{0, 0, true, "no data"}})
        EXPECT_EQ(SetupPortStatusCell(c.countdown, c.portByte, c.gone), c.text) << c.portByte;
    EXPECT_STREQ(SetupPortColumnTitle(3), "describtion");
    EXPECT_STREQ(SetupPortRowTitle(15), "Route");
    // The position choice is open while dead reckoning (2) is not selected and the countdowns are
    // not -1; the last line locks it through the second countdown alone.
    EXPECT_TRUE(SetupPortChoiceEnabled(0, 5, 5));
    EXPECT_FALSE(SetupPortChoiceEnabled(2, 5, 5));
    EXPECT_FALSE(SetupPortChoiceEnabled(0, 5, -1));
}

// Setter and getter of the position source share one field, so a choice made by the window is what
// the window reads back next. The other calls are counted or listed.
class FakeHost : public SensorStatusWindowHost {
public:
    int PositionSourceChoice() const override { return choice; }
    void SetPositionSourceChoice(int c) override { choice = c; }
    bool SecondaryTrackVisible() const override { return trackVisible; }
    void ClearSecondaryTrack() override { ++trackCleared; }
    bool MonitorVideoSwitchedAway() const override { return videoAway; }
    void RestoreMonitorVideoInput() override { ++videoRestored; }
    void ForwardKey(int key, int) override { forwarded.push_back(key); }
    void ReleaseNmeaDataButton() override { ++released; }
    int choice = 0, trackCleared = 0, videoRestored = 0, released = 0;
    bool trackVisible = true, videoAway = false;
    std::vector<int> forwarded;
};

class SetupPortTest : public sensorinput::SensorFixture {
protected:
    // The base SetUp replaces the whole SensorLinks object, so the host pointer has to be set
    // after it. The inherited TearDown drops the pointer before host is destroyed.
    void SetUp() override {
        SensorFixture::SetUp();
        sensorLinks().statusWindow = &host;
    }
    FakeHost host;
};

TEST_F(SetupPortTest, ShowFillsTheGridFromTheSensorTableAndCountdowns) {
    settingsImage().setSensorSlot(1, SensorSlot{1, 1, "Gps bridge"});
    settingsImage().setSensorSlot(8, SensorSlot{17, '2', "Radar X"});
    // Countdown slots count from 0 and grid rows from 1, below the title row: slot 0 at 1 shows
    // "data" in row 1, slot 1 at 0 shows "no data" in row 2.
    sensorTimeouts().store(0, 1);
    sensorTimeouts().store(1, 0);
    settingsImage().set(SettingsFields::ship_pos2_show, true);
    TSetupPort w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Nmea data inputs");
    EXPECT_EQ(w.SensorGrid->item(0, 3)->text(), "describtion");
    EXPECT_EQ(w.SensorGrid->item(1, 0)->text(), "Position 1");
    EXPECT_EQ(w.SensorGrid->item(1, 1)->text(), "COM 1");
    EXPECT_EQ(w.SensorGrid->item(1, 2)->text(), "GGA");
    EXPECT_EQ(w.SensorGrid->item(1, 3)->text(), "Gps bridge");
    EXPECT_EQ(w.SensorGrid->item(1, 4)->text(), "data");
    EXPECT_EQ(w.SensorGrid->item(2, 4)->text(), "no data");
    EXPECT_EQ(w.SensorGrid->item(8, 1)->text(), "IP 5");
    EXPECT_EQ(w.SensorGrid->item(8, 2)->text(), "TTD");
    EXPECT_TRUE(w.ckBoth->isChecked());
    EXPECT_TRUE(w.cbPos->isEnabled());

    // At 0 the choice was still enabled above; it takes -1 to lock it. Update() picks the new
    // countdown up without the window being shown again.
    sensorTimeouts().store(1, -1);   // position 2 lost: the choice is locked
    w.Update();
    EXPECT_FALSE(w.cbPos->isEnabled());
}

// A port whose device vanished shows so in full in the status column, inside the window.
TEST_F(SetupPortTest, TheStatusColumnHoldsAGoneDevicesText) {
    TSetupPort w;
    w.show();
    const QFontMetrics fm(w.SensorGrid->font());
    // Port 12 is the highest serial port and has two digits, which makes this the longest text the
    // status column has to hold.
    const QString longest = QString::fromStdString(SetupPortStatusCell(0, 12, true));
    // The item's text margins: 3 px a side in the styles the program runs with.
    EXPECT_LE(fm.horizontalAdvance(longest) + 6, w.SensorGrid->columnWidth(4));
    int columns = 0;
    // The five columns together must fit the viewport, or the status column, being the last, would
    // be partly out of view.
    for (int c = 0; c < 5; ++c) columns += w.SensorGrid->columnWidth(c);
    EXPECT_LE(columns, w.SensorGrid->viewport()->width());
    // QRect::right() is left + width - 1, hence the comparison with width() - 1.
    EXPECT_LE(w.SensorGrid->geometry().right(), w.width() - 1);
    EXPECT_LE(w.Button1->geometry().right(), w.width() - 1);
}

TEST_F(SetupPortTest, DeadReckoningCannotBeChosenHerePositionTwoSwaps) {
    TSetupPort w;
    w.show();
    // Setting the index and then calling the handler stands in for a pick by the user. The handler
    // puts the box back to 0 and leaves the host's choice alone.
    w.cbPos->setCurrentIndex(2);
    w.cbPosChange(2);
    EXPECT_EQ(w.cbPos->currentIndex(), 0);
    EXPECT_EQ(host.choice, 0);
    w.cbPos->setCurrentIndex(1);
    w.cbPosChange(1);
    EXPECT_EQ(host.choice, 1);
    EXPECT_TRUE(settingsImage().get(SettingsFields::ship_pos_swap));

    // Dead reckoning set from elsewhere is still displayed when the form is shown, but the box is
    // then locked.
    host.choice = 2;
    w.FormShow();
    EXPECT_EQ(w.cbPos->currentIndex(), 2);
    EXPECT_FALSE(w.cbPos->isEnabled());
}

TEST_F(SetupPortTest, BothPositionsBoxAndKeys) {
    TSetupPort w;
    w.show();
    w.ckBoth->setChecked(true);
    // Switching the box on stores the setting and also clears the secondary track once, with the
    // host reporting that track as visible.
    w.ckBothClick();
    EXPECT_TRUE(settingsImage().get(SettingsFields::ship_pos2_show));
    EXPECT_EQ(host.trackCleared, 1);

    // While the monitor shows another video input, Escape brings the picture back and leaves the
    // window open. It takes a second Escape, with the input restored, to close it.
    host.videoAway = true;
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(host.videoRestored, 1);
    EXPECT_TRUE(operatorActivity().flag.load());

    host.videoAway = false;
    w.FormKeyDown(Qt::Key_F5, Qt::NoModifier);
    // The list holds F5 alone, so the earlier Escape was handled by the window and not passed on.
    EXPECT_EQ(host.forwarded, (std::vector<int>{Qt::Key_F5}));
    w.FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(host.released, 1);
}

}  // namespace
}  // namespace orveld
