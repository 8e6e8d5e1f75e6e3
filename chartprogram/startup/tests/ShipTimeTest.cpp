/*
 * Checks ship time, which is UTC from the clock shifted by the time_zone setting, without regard
 * to the machine's own zone. The setting counts steps of ten minutes with east negative, so -12
 * means UTC plus two hours. A fake clock supplies the time and records attempts to change the
 * machine's bias; the settings image is program-wide, so tests using it reset it before and after.
 */
#include "chartprogram/startup/ShipTime.h"

#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/Clock.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// 13 steps are 130 minutes, hence 02:10. Negative values carry a leading space, zero and positive
// ones do not.
TEST(ShipTime, ZoneTexts) {
    struct Case {
        int timeZone;
        const char* text;
    } const cases[] = {{0, "+00:00"}, {-3, " -00:30"}, {-7, " -01:10"}, {-12, " -02:00"}, {13, "+02:10"},
                       {-5, " -00:50"}, {-6, " -01:00"}, {6, "+01:00"}, {72, "+12:00"}, {-84, " -14:00"}};
    for (const auto& c : cases) EXPECT_EQ(TimeZoneText(c.timeZone), c.text) << c.timeZone;
}

TEST(ShipTime, ComesFromUtcAndTheSettingWhateverTheMachineZone) {
    testing::FakeClock clock(os::SystemTime{2026, 12, 1, 14, 12, 0, 0, 0}, /*bias*/ -120);
    resetSettingsImageForTesting();
    settingsImage().set(SettingsFields::time_zone, std::int16_t{-12});   // ship two hours east
    const double utc = os::toDateValue(os::SystemTime{2026, 12, 1, 14, 12, 0, 0, 0});
    EXPECT_DOUBLE_EQ(ShipUtcTime(), utc);
    EXPECT_NEAR(ShipZoneTime(), utc + 2.0 / 24.0, 1e-9);
    clock.setBias(300);   // the machine's zone does not matter
    EXPECT_DOUBLE_EQ(ShipUtcTime(), utc);
    // ShipTime() returns the stored record, so it is refreshed before its fields are read.
    RefreshShipTime();
    EXPECT_EQ(ShipTime().hour, 14);
    EXPECT_EQ(ShipTime().year, 26);
    EXPECT_EQ(ShipTime().month, 11);
    // Months and days of the year count from zero: 14 December is day 348 of 2026, stored as 347.
    EXPECT_EQ(ShipTime().dayOfYear, 347);
    EXPECT_EQ(ShipTime().weekday, 1);
    resetSettingsImageForTesting();
}

TEST(ShipTime, MachineZoneChangedOnlyWhenNeededAndAllowed) {
    testing::FakeClock clock(os::SystemTime{2026, 1, 4, 1, 12, 0, 0, 0}, /*bias*/ -60);
    resetSettingsImageForTesting();
    // -6 steps equal the bias of -60 minutes, so the clock is not touched.
    EXPECT_TRUE(SetShipTimeZone(-6)) << "the machine already has that bias";
    EXPECT_EQ(clock.setBiasCalls(), 0);
    EXPECT_EQ(settingsImage().get(SettingsFields::time_zone), -6);

    // The platform refuses (no permission): the setting is stored anyway, the control keeps its text.
    EXPECT_FALSE(SetShipTimeZone(3));
    EXPECT_EQ(settingsImage().get(SettingsFields::time_zone), 3);
    EXPECT_EQ(clock.setBiasCalls(), 1);
    EXPECT_EQ(clock.biasMinutes(), -60);
    resetSettingsImageForTesting();
}

TEST(ShipTime, RecordHoldsTwoDigitYears) {
    const ShipTimeRecord r = shipTimeRecordOf(os::toDateValue(os::SystemTime{1999, 3, 0, 1, 23, 59, 58, 0}));
    EXPECT_EQ(r.year, 99);
    EXPECT_EQ(r.month, 2);
    EXPECT_EQ(r.dayOfYear, 59);
    EXPECT_EQ(r.second, 58);
    // The leap day moves 1 March from 59 to 60.
    EXPECT_EQ(shipTimeRecordOf(os::toDateValue(os::SystemTime{2024, 3, 0, 1, 0, 0, 0, 0})).dayOfYear, 60);
}

}  // namespace
}  // namespace orveld
