// Time-based rules of the once-a-second tick.
#include "chartprogram/alerts/AlarmManager.h"

#include "FakeAlarmHost.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testing::AlarmFixture;

// Silenced at 10 s, the alarm has its deadline at 70 s. After 59 more ticks the clock is at 69 s
// and nothing has happened; two further ticks pass the deadline.
TEST(AlarmTick, SilencedAlarmCallsBackupNavigatorSixtySecondsAfterSilence) {
    AlarmFixture f;
    f.manager.RaiseAlert(1276, 276, "");
    f.Ticks(10);
    f.manager.SilenceAll();   // deadline: silence + 30 s, then 30 s more
    f.Ticks(59);
    EXPECT_FALSE(f.manager.GetBackupNavigatorAlarm());
    f.Ticks(2);
    EXPECT_TRUE(f.manager.GetBackupNavigatorAlarm());
    ASSERT_NE(f.Find(561), nullptr);
    EXPECT_EQ(f.Find(276)->Escalation, 1);
}

TEST(AlarmTick, WarningRepeatArmsThenEscalates) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1529, 529, "");   // warning, nothing pending: the sound plays, not armed
    f.Ticks(1);
    f.TakeA();
    // The first reported repeat arms the escalation and the second one triggers it. The change
    // shows on the following tick, not within this call.
    f.manager.NoteWarningRepeated();
    f.Ticks(1);
    EXPECT_EQ(f.Find(529)->Escalation, 0);
    EXPECT_TRUE(f.TakeA().empty());
    f.manager.NoteWarningRepeated();
    f.Ticks(1);
    EXPECT_EQ(f.Find(529)->Escalation, 1);
    EXPECT_EQ(f.Find(529)->Revision, 2);
    EXPECT_EQ(f.TakeA().size(), 2u);   // its ALF, two sentences
}

// The acknowledgement still holds at 120 s and is withdrawn at 121 s, when the monitor warning is
// triggered again.
TEST(AlarmTick, AcknowledgedSwitchToHeadingControlComesBackAfterTwoMinutes) {
    AlarmFixture f;
    f.manager.RaiseAlert(1562, 562, "");
    f.manager.AcknowledgeAlert(1562, 562);
    const int retriggers = f.host.retriggers;
    f.Ticks(120);
    EXPECT_EQ(f.Find(562)->Acknowledged, 1);
    f.Ticks(1);
    EXPECT_EQ(f.Find(562)->Acknowledged, 0);
    EXPECT_EQ(f.host.retriggers, retriggers + 1);
}

TEST(AlarmTick, AcknowledgedWarningRefreshEndsAfterThirtySeconds) {
    AlarmFixture f;
    int refreshes = 0;
    f.manager.SetOnChanged([&](int, int, int, int, const std::string&) { ++refreshes; });
    f.manager.RaiseAlert(1529, 529, "");
    f.manager.AcknowledgeAlert(1529, 529);
    // Reset here so that callbacks from raising and acknowledging do not count. Of the ticks that
    // follow, the 30th causes the single refresh.
    refreshes = 0;
    f.Ticks(29);
    EXPECT_EQ(refreshes, 0);
    f.Ticks(1);   // the panel stops showing the acknowledged warning
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace orveld
