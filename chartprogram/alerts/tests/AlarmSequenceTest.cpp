// Scripted alert sequences on a fake clock, checked sentence by sentence in each alarm output mode.
#include "chartprogram/alerts/AlarmManager.h"

#include "FakeAlarmHost.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testing::AlarmFixture;
using Sentences = std::vector<std::string>;

// Used by the ALR test, which expects a sentence with condition V as soon as an alert is cleared.
AlarmSettings RemoveAlrSettings() {
    AlarmSettings s = AlarmFixture::Defaults();
    s.alarm_send_remove_alr = true;
    return s;
}

// Mode 0 still works out the sound state: each pair is (alarm, warning), and the last one recorded
// is the current state. The 60 ticks are longer than the 55 s repeat of the ALR mode, so a repeat
// wrongly running here would show up in the queues or in alarmWakes.
TEST(AlarmSequence, RelayModeQueuesNoSentencesButDrivesTheSounds) {
    AlarmFixture f(0);
    f.manager.RaiseAlert(1264, 264, "");
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(true, false));
    f.Ticks(60);
    f.manager.SilenceAll();
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(false, false));
    f.Ticks(31);   // a silence lasts 30 s
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(true, false));
    f.manager.AcknowledgeAlert(1264, 264);
    f.manager.ClearAlert(1264, 264);
    f.Ticks(60);
    EXPECT_TRUE(f.TakeA().empty());
    EXPECT_TRUE(f.TakeB().empty());
    EXPECT_TRUE(f.TakeC().empty());
    EXPECT_EQ(f.host.alarmWakes, 0);
}

// In mode 1 the complete set goes out on a tick, and the sentence without number or text stands
// for an empty set. The time field is the time of raising and not of sending: 120001 stays the
// same through repeat, silence, acknowledgement and clearing.
TEST(AlarmSequence, AlrModeRepeatsAcknowledgesClearsAndEscalates) {
    AlarmFixture f(1, RemoveAlrSettings());
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,,,V,V,*7F\r\n"});   // first tick after the mode change
    f.manager.RaiseAlert(1264, 264, "");
    EXPECT_TRUE(f.TakeA().empty());   // a change only restarts the repeat countdown
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120001,264,A,V,Lost Sensor Position 2*63\r\n"});
    f.Ticks(54);
    EXPECT_TRUE(f.TakeA().empty());
    f.Ticks(1);   // 55 s later
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120001,264,A,V,Lost Sensor Position 2*63\r\n"});

    // Silencing changes no field of the ALR sentence, but it restarts the countdown, so the same
    // sentence goes out on the next tick instead of 55 s after the last one.
    f.manager.SilenceByNumber(264);
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120001,264,A,V,Lost Sensor Position 2*63\r\n"});
    f.manager.AcknowledgeAlert(1264, 264);
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120001,264,A,A,Lost Sensor Position 2*74\r\n"});
    // Clearing does not wait for a tick: the V sentence is queued and the output thread woken
    // within the call. The alert has then left the set, so the following tick sends the empty
    // sentence.
    const int wakes = f.host.alarmWakes;
    f.manager.ClearAlert(1264, 264);
    EXPECT_EQ(f.host.alarmWakes, wakes + 1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120001,264,V,A,Lost Sensor Position 2*63\r\n"});
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,,,V,V,*7F\r\n"});

    // A warning is not in the ALR set unless alarm_send_warnings; escalated to "New WP" it is.
    f.manager.RaiseAlert(1540, 540, "");
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,,,V,V,*7F\r\n"});
    // The old number 540 is signed off at once with V,A, and 262 follows on the next tick. The
    // alert keeps its time of raising: 60 ticks had passed when 540 was raised, hence 120100,
    // although the escalation comes one second later.
    f.manager.EscalateAlert(1540, 540, 3, 262, 0, "");
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120100,540,V,A,Change Course early warning*69\r\n"});
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120100,262,A,V,New WP*27\r\n"});

    // Acknowledgement by the alert panel (ACK with the alert number on the alarm port).
    f.manager.HandleAck(AlarmFixture::kOtherPort, 262);
    EXPECT_NE(f.Find(262), nullptr);
    f.manager.HandleAck(AlarmFixture::kAlarmPort, 262);
    EXPECT_EQ(f.Find(262), nullptr);   // "New WP" ends with its acknowledgement
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120100,262,V,A,New WP*27\r\n"});
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,,,V,V,*7F\r\n"});
}

// In mode 2 each change queues its ALF within the call and adds one to the alert's revision, the
// field before the escalation: raised 1, silenced 2, silence over 3, acknowledged 4, ended 5. ALF,
// ALC and HBT each count their own sentence numbers, so 0 appears in all three.
TEST(AlarmSequence, BridgeAlertModeRaiseSilenceRepeatAcknowledgeClear) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1264, 264, "");
    const Sentences raised{"$EIALF,2,1,0,120000.000,B,A,V,WJQ,10264,,1,0,Lost Sensor Posi*5B\r\n",
                           "$EIALF,2,2,0,,,,,WJQ,10264,,1,0,Lost Sensor Position 2*1E\r\n"};
    EXPECT_EQ(f.TakeA(), raised);
    // Both ports get the same ALF sentences, and taking one queue leaves the other untouched.
    // After the next tick the second port has the ALC list but no heartbeat.
    EXPECT_EQ(f.TakeB(), raised);
    f.Ticks(1);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,00,1,WJQ,10264,,1*3F\r\n", "$EIHBT,28.0,A,0*1B\r\n"}));
    EXPECT_EQ(f.TakeB(), Sentences{"$EIALC,01,01,00,1,WJQ,10264,,1*3F\r\n"});

    f.Ticks(1);
    f.manager.SilenceByNumber(264);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,1,120002.000,B,A,S,WJQ,10264,,2,0,Lost Sensor Posi*5E\r\n",
                                    "$EIALF,2,2,1,,,,,WJQ,10264,,2,0,Lost Sensor Position 2*1C\r\n"}));
    // The first list went out at 12:00:01, so the next is due at 12:00:29. The clock stands at
    // 12:00:02 here: 26 ticks reach 12:00:28 and stay silent, and one more brings the list.
    f.Ticks(26);
    EXPECT_TRUE(f.TakeA().empty());
    f.Ticks(1);   // 28 s after the first list
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,01,1,WJQ,10264,,2*3D\r\n", "$EIHBT,28.0,A,1*1A\r\n"}));
    // The silence began at 12:00:02 and still holds at 12:00:32. It ends on the tick at 12:00:33,
    // which puts the alert back to state V.
    f.Ticks(3);   // 30 s after the silence: still silenced
    EXPECT_TRUE(f.TakeA().empty());
    f.Ticks(1);   // the silence has ended
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,2,120033.000,B,A,V,WJQ,10264,,3,0,Lost Sensor Posi*5B\r\n",
                                    "$EIALF,2,2,2,,,,,WJQ,10264,,3,0,Lost Sensor Position 2*1E\r\n"}));
    f.manager.AcknowledgeAlert(1264, 264);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,3,120033.000,B,A,A,WJQ,10264,,4,0,Lost Sensor Posi*4A\r\n",
                                    "$EIALF,2,2,3,,,,,WJQ,10264,,4,0,Lost Sensor Position 2*18\r\n"}));
    f.manager.ClearAlert(1264, 264);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,4,120033.000,B,A,N,WJQ,10264,,5,0,Lost Sensor Posi*43\r\n",
                                    "$EIALF,2,2,4,,,,,WJQ,10264,,5,0,Lost Sensor Position 2*1E\r\n"}));
    EXPECT_TRUE(f.manager.GetAlerts().empty());
    // From 12:00:33, 24 ticks reach 12:00:57, which is 28 s after the last list. An empty alert
    // list is still reported, with a count of 0.
    f.Ticks(24);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,02,0*70\r\n", "$EIHBT,28.0,A,2*19\r\n"}));
    // Suspending does not stop the output: lists and heartbeats keep their 28 s rhythm, and just
    // the heartbeat's status letter changes from A to V.
    f.manager.SetSuspended(true);
    f.Ticks(28);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,03,0*71\r\n", "$EIHBT,28.0,V,3*0F\r\n"}));
}

// Traces one unacknowledged alert through both stages. It starts as a warning with escalation 0,
// becomes an alarm with escalation 1 at 12:00:31, and calls the back-up navigator with escalation
// 2 at 12:01:02. The identifier 10560 stays the same, so the receiver can follow it by revision
// and escalation.
TEST(AlarmSequence, BridgeAlertModeEscalationAndBackupNavigator) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1560, 560, "");   // "TRACK CONTROL STOPPED" escalates to an alarm
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,0,120000.000,A,W,V,WJQ,10560,,1,0,TRACK CONTROL ST*75\r\n",
                                    "$EIALF,2,2,0,,,,,WJQ,10560,,1,0,TRACK CONTROL STOPPED*65\r\n"}));
    f.Ticks(30);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,00,1,WJQ,10560,,1*3C\r\n", "$EIHBT,28.0,A,0*1B\r\n",
                                    "$EIALC,01,01,01,1,WJQ,10560,,1*3D\r\n", "$EIHBT,28.0,A,1*1A\r\n"}));
    f.Ticks(1);   // 31 s unacknowledged: an alarm, escalation 1
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,1,120031.000,A,A,V,WJQ,10560,,2,1,TRACK CONTROL ST*62\r\n",
                                    "$EIALF,2,2,1,,,,,WJQ,10560,,2,1,TRACK CONTROL STOPPED*66\r\n"}));
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(true, false));
    f.Ticks(30);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALC,01,01,02,1,WJQ,10560,,2*3D\r\n", "$EIHBT,28.0,A,2*19\r\n"}));
    f.Ticks(1);   // 31 s after the escalation: the back-up navigator is called
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,2,120102.000,A,A,V,WJQ,10560,,3,2,TRACK CONTROL ST*62\r\n",
                                    "$EIALF,2,2,2,,,,,WJQ,10560,,3,2,TRACK CONTROL STOPPED*67\r\n",
                                    "$EIALF,2,1,3,120102.000,B,W,V,WJQ,10561,,1,0,Back-up Navigato*76\r\n",
                                    "$EIALF,2,2,3,,,,,WJQ,10561,,1,0,Back-up Navigator alarm active*25\r\n"}));
    EXPECT_TRUE(f.manager.GetBackupNavigatorAlarm());
    EXPECT_EQ(f.host.backupChanged, 1);
    // The acknowledgement ends the back-up navigator call as well. Alert 560 closes with N because
    // it was acknowledged, while 561 closes with U because nobody acknowledged it.
    f.manager.AcknowledgeAlert(1560, 560);   // not persistent: acknowledging ends it
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,4,120102.000,A,A,N,WJQ,10560,,4,2,TRACK CONTROL ST*7B\r\n",
                                    "$EIALF,2,2,4,,,,,WJQ,10560,,4,2,TRACK CONTROL STOPPED*66\r\n",
                                    "$EIALF,2,1,5,120102.000,B,W,U,WJQ,10561,,2,0,Back-up Navigato*70\r\n",
                                    "$EIALF,2,2,5,,,,,WJQ,10561,,2,0,Back-up Navigator alarm active*20\r\n"}));
    EXPECT_FALSE(f.manager.GetBackupNavigatorAlarm());
}

TEST(AlarmSequence, BridgeAlertModeRemoteAcknowledgementByAcn) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1264, 264, "");
    f.manager.RaiseAlert(1257, 257, "");
    f.manager.RaiseAlert(2025, 1025, "");
    // Three alerts have used the ALF numbers 0 to 2, so the first answer below carries 3. Both
    // queues are emptied so that later checks see just the effect of the commands.
    f.TakeA();
    f.TakeB();
    // Fault mended: commands from a port that is neither the alert system's nor the autopilot's are
    // ignored and counted.
    f.manager.HandleAcn(AlarmFixture::kOtherPort, "BA", "WJQ", 10264, 0, 'A', 'C');
    EXPECT_EQ(f.manager.RejectedCommandCount(), 1);
    EXPECT_EQ(f.Find(264)->Acknowledged, 0);
    EXPECT_TRUE(f.TakeA().empty());

    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10264, 0, 'A', 'C');
    EXPECT_EQ(f.Find(264)->Acknowledged, 1);
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,2,1,3,120000.000,B,A,A,WJQ,10264,,2,0,Lost Sensor Posi*4C\r\n",
                                    "$EIALF,2,2,3,,,,,WJQ,10264,,2,0,Lost Sensor Position 2*1E\r\n"}));
    // Already acknowledged: neither applied nor refused.
    f.manager.HandleAcn(AlarmFixture::kSecondPort, "BA", "WJQ", 10264, 0, 'A', 'C');
    EXPECT_TRUE(f.TakeA().empty());
    // Refusals: category A acknowledge, caution silence, responsibility transfer, unknown alert.
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10257, 0, 'A', 'C');
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 11025, 0, 'S', 'C');
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10264, 0, 'O', 'C');
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "0", 10999, 12, 'S', 'C');
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIARC,120000.000,WJQ,10257,,A*51\r\n", "$EIARC,120000.000,WJQ,11025,,S*45\r\n",
                                    "$EIARC,120000.000,WJQ,10264,,O*5F\r\n", "$EIARC,120000.000,,10999,12,S*05\r\n"}));
    // Silence of the category A alarm is allowed; "Q" repeats its ALF; bad status is dropped.
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10257, 0, 'S', 'C');
    // The repeat takes a new sentence number, 5 after 4, but keeps revision 2, because the alert
    // itself has not changed.
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10257, 0, 'Q', 'C');
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "WJQ", 10257, 0, 'A', 'X');
    EXPECT_EQ(f.TakeA(), (Sentences{"$EIALF,1,1,4,120000.000,A,A,S,WJQ,10257,,2,0,DANGER*75\r\n",
                                    "$EIALF,1,1,5,120000.000,A,A,S,WJQ,10257,,2,0,DANGER*74\r\n"}));
}

}  // namespace
}  // namespace orveld
