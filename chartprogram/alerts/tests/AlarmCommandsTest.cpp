// Received alert commands (ACK, ACN, HBT, ARC), the command queues and the autopilot's remote
// alerts (ALF, ALC).
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/AlertSentenceReader.h"

#include "FakeAlarmHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orveld {
namespace {

using testing::AlarmFixture;
using Sentences = std::vector<std::string>;
constexpr int kAp = AlarmFixture::kAutopilotPort;

// An autopilot alert in one sentence: ANZ identifier, instance, revision, state, priority.
void Alf(AlarmFixture& f, int id, int instance, int revision, char state, char priority = 'W',
         const std::string& text = "Off_heading", char category = 'B') {
    f.manager.HandleAlf(kAp, 1, 1, 0, "120000.00", category, priority, state, "ANZ", id, instance, revision, 0, text);
}

const TAlarm* Remote(AlarmFixture& f, int identifier) {
    for (const TAlarm& a : f.manager.GetAlerts())
        if (a.Remote && a.AlertIdentifier == identifier) return &a;
    return nullptr;
}

TEST(AlarmCommands, AckActsOnEveryAlertOfTheNumber) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.alarm_set_number_to_type = false;
    AlarmFixture f(1, s);
    f.manager.RaiseAlert(1263, 263, "");   // number 1
    f.manager.RaiseAlert(1264, 264, "");   // number 2
    f.manager.HandleAck(AlarmFixture::kAlarmPort, 7);
    EXPECT_EQ(f.Find(263)->Acknowledged + f.Find(264)->Acknowledged, 0);
    f.manager.HandleAck(AlarmFixture::kAlarmPort, 1);
    EXPECT_EQ(f.Find(263)->Acknowledged, 1);
    EXPECT_EQ(f.Find(264)->Acknowledged, 0);
    // Keep-alive: an ACK without a number restarts the supervision of slot 21 for 59 s.
    f.manager.HandleAck(AlarmFixture::kAlarmPort, -1);
    EXPECT_EQ(f.host.restarts, (std::vector<std::pair<int, int>>{{21, 59}}));
    EXPECT_EQ(f.Find(264)->Silenced, 0);

    AlarmFixture g(2);   // other modes ignore ACK
    g.manager.RaiseAlert(1264, 264, "");
    g.manager.HandleAck(AlarmFixture::kAlarmPort, 264);
    EXPECT_EQ(g.Find(264)->Acknowledged, 0);
}

TEST(AlarmCommands, AckSilencesWhenConfigured) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.alarm_receive_ack_cat_a_silence = true;
    s.alarm_receive_ack_silence = true;
    AlarmFixture f(1, s);
    f.manager.RaiseAlert(1259, 259, "");   // category A
    f.manager.RaiseAlert(1264, 264, "");   // category B
    f.manager.HandleAck(AlarmFixture::kAlarmPort, 259);
    EXPECT_EQ(f.Find(259)->Silenced, 1);
    EXPECT_EQ(f.Find(259)->Acknowledged, 0);
    f.manager.HandleAck(AlarmFixture::kAlarmPort, -1);   // silences all alarms
    EXPECT_EQ(f.Find(264)->Silenced, 1);
    EXPECT_TRUE(f.host.restarts.empty());
    // A remote category A alert with its owner connected: one ACN "S" to the autopilot.
    f.manager.HandleAlf(kAp, 1, 1, 0, "", 'A', 'A', 'V', "ANZ", 18063, 1, 1, 0, "Off_heading");
    f.TakeC();
    f.manager.HandleAck(AlarmFixture::kAlarmPort, 18063);
    EXPECT_EQ(f.TakeC(), Sentences{"$EIACN,120000.000,ANZ,18063,1,S,C*15\r\n"});
    EXPECT_EQ(Remote(f, 18063)->Silenced, 0);
}

TEST(AlarmCommands, HeartbeatSupervision) {
    struct Case {
        int port;
        float interval;
        char status;
        int sequence;
        int expectedSeconds;   // 0: not restarted
    };
    const Case cases[] = {
        {AlarmFixture::kAlarmPort, 2.1f, 'A', 1, 13}, {AlarmFixture::kAlarmPort, 2.1f, 'A', 1, 0},
        {AlarmFixture::kAlarmPort, 2.0f, 'V', 2, 0},  {AlarmFixture::kAlarmPort, 2.0f, 'A', 10, 0},
        {AlarmFixture::kAlarmPort, 0.0f, 'A', 3, 0},  {AlarmFixture::kAutopilotPort, 5.0f, 'A', 4, 0},
        {AlarmFixture::kAlarmPort, 28.0f, 'A', 5, 38},
    };
    AlarmFixture f(2);
    for (const Case& c : cases) {
        f.host.restarts.clear();
        f.manager.HandleHeartbeat(c.port, c.interval, c.status, c.sequence);
        if (c.expectedSeconds == 0) EXPECT_TRUE(f.host.restarts.empty()) << c.sequence;
        else EXPECT_EQ(f.host.restarts, (std::vector<std::pair<int, int>>{{20, c.expectedSeconds}})) << c.sequence;
    }
}

TEST(AlarmCommands, QueuesTakeAndReturnInOrder) {
    AlarmFixture f(2);
    EXPECT_TRUE(f.TakeC().empty());
    f.manager.QueueCommandSentence("a", false);
    f.manager.QueueCommandSentence("b", true);
    EXPECT_EQ(f.host.commandWakes, 1);
    Sentences taken = f.TakeC();
    EXPECT_EQ(taken, (Sentences{"a", "b"}));
    f.manager.QueueCommandSentence("c", false);
    f.manager.ReturnCommandSentences({"b"});
    f.manager.ReturnCommandSentences({});
    EXPECT_EQ(f.TakeC(), (Sentences{"c", "b"}));
    f.manager.QueueSecondPortSentence("x", true);
    f.manager.ReturnSecondPortSentences({"y"});
    EXPECT_EQ(f.TakeB(), (Sentences{"x", "y"}));
    f.manager.QueueAlarmPortSentence("1", false);
    f.manager.ReturnAlarmPortSentences({"2"});
    EXPECT_EQ(f.TakeA(), (Sentences{"1", "2"}));
    f.manager.TakeCommandSentences(nullptr);
}

// The output thread takes while the main thread queues: no sentence is lost or reordered.
TEST(AlarmCommands, QueueKeepsOrderWithAConcurrentOutputThread) {
    AlarmFixture f(2);
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    Sentences written;
    std::thread output([&] {
        Sentences batch;
        for (;;) {
            const bool last = done.load();
            f.manager.TakeCommandSentences(&batch);
            written.insert(written.end(), batch.begin(), batch.end());
            if (last) break;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kCount; ++i) f.manager.QueueCommandSentence(std::to_string(i), false);
    done.store(true);
    output.join();
    Sentences rest = f.TakeC();
    written.insert(written.end(), rest.begin(), rest.end());
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(written[i], std::to_string(i));
    // The flags the output threads touch are atomics: set and read from another thread.
    std::thread monitor([&] { f.manager.NoteWarningRepeated(); });
    monitor.join();
    f.manager.RaiseAlert(1529, 529, "");
    f.manager.NoteWarningRepeated();
    std::thread composer([&] { EXPECT_FALSE(f.manager.LatchBackupNavigatorAlarm()); });
    composer.join();
}

TEST(AlarmCommands, CommandQueueDroppedWhileNoOwnerIsConnected) {
    AlarmFixture f(2);
    f.manager.QueueCommandSentence("$EIACN,x", false);
    f.Ticks(1);
    EXPECT_TRUE(f.TakeC().empty());
    EXPECT_EQ(f.host.commandWakes, 0);
    f.manager.SetRemoteLinkActive(true);
    f.manager.QueueCommandSentence("$EIACN,y", false);
    f.Ticks(1);
    EXPECT_EQ(f.host.commandWakes, 1);
    EXPECT_EQ(f.TakeC(), Sentences{"$EIACN,y"});
}

TEST(AlarmCommands, RemoteAlertAcknowledgedThroughTheAutopilot) {
    AlarmFixture f(2);
    Alf(f, 18063, 1, 1, 'V');
    ASSERT_NE(Remote(f, 18063), nullptr);
    EXPECT_TRUE(f.manager.GetRemoteLinkActive());
    EXPECT_EQ(f.host.restarts.back(), std::make_pair(23, 35));
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALF,1,1,0,120000.000,B,W,V,ANZ,18063,1,1,0,Off heading*5B\r\n"});
    EXPECT_EQ(Remote(f, 18063)->SourceId, 18001);
    EXPECT_EQ(Remote(f, 18063)->DisplayNumber, 18063);

    f.manager.AcknowledgeAlert(18001, 1);
    EXPECT_EQ(Remote(f, 18063)->Acknowledged, 0);
    EXPECT_EQ(f.TakeC(), Sentences{"$EIACN,120000.000,ANZ,18063,1,A,C*07\r\n"});
    EXPECT_TRUE(f.TakeA().empty());

    // The bridge alert system silences it: forwarded to the autopilot, which refuses; the refusal
    // is relayed.
    f.manager.HandleAcn(AlarmFixture::kAlarmPort, "BA", "ANZ", 18063, 1, 'S', 'C');
    EXPECT_EQ(f.TakeC(), Sentences{"$EIACN,120000.000,ANZ,18063,1,S,C*15\r\n"});
    f.manager.HandleArc(kAp, "120000.000", "ANZ", 18063, 1, 'A');   // not what was forwarded
    EXPECT_TRUE(f.TakeA().empty());
    f.manager.HandleArc(AlarmFixture::kOtherPort, "120000.000", "ANZ", 18063, 1, 'S');
    EXPECT_TRUE(f.TakeA().empty());
    EXPECT_EQ(f.manager.RejectedCommandCount(), 1);
    f.manager.HandleArc(kAp, "120000.000", "ANZ", 18063, 1, 'S');
    EXPECT_EQ(f.TakeA(), Sentences{"$EIARC,120000.000,ANZ,18063,1,S*66\r\n"});

    // The autopilot reports the acknowledgement (new revision): merged and relayed.
    Alf(f, 18063, 1, 2, 'A');
    EXPECT_EQ(Remote(f, 18063)->Acknowledged, 1);
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALF,1,1,1,120000.000,B,W,A,ANZ,18063,1,2,0,Off heading*4E\r\n"});
    Alf(f, 18063, 1, 2, 'A');   // a repeat of the stored revision changes nothing
    EXPECT_TRUE(f.TakeA().empty());

    // Without the link the local copy is acknowledged.
    Alf(f, 18064, 0, 1, 'V');
    f.TakeA();
    f.manager.SetRemoteLinkActive(false);
    f.manager.AcknowledgeAlert(18000, 1);
    EXPECT_EQ(Remote(f, 18064)->Acknowledged, 1);
    EXPECT_TRUE(f.TakeC().empty());
}

TEST(AlarmCommands, RemoteAlfValidationAndTwoSentenceTitles) {
    AlarmFixture f(2);
    // Text of 17 characters in a first sentence: dropped.
    Alf(f, 18063, 1, 1, 'V', 'W', "Seventeen_chars!!");
    EXPECT_EQ(Remote(f, 18063), nullptr);
    // Identifier below 10000: the empty manufacturer arrives as "0" and so is dropped.
    f.manager.HandleAlf(kAp, 1, 1, 0, "", 'B', 'W', 'V', "0", 9000, 0, 1, 0, "x");
    EXPECT_TRUE(f.manager.GetAlerts().empty());
    // Another manufacturer only sets the link.
    f.manager.SetRemoteLinkActive(false);
    f.manager.HandleAlf(kAp, 1, 1, 0, "", 'B', 'W', 'V', "XYZ", 18063, 0, 1, 0, "x");
    EXPECT_TRUE(f.manager.GetRemoteLinkActive());
    EXPECT_TRUE(f.manager.GetAlerts().empty());

    f.manager.HandleAlf(kAp, 2, 1, 4, "", 'B', 'A', 'V', "ANZ", 18072, 2, 3, 0, "Heading_monitor_");
    EXPECT_TRUE(f.manager.GetAlerts().empty());   // waits for the second sentence
    f.manager.HandleAlf(kAp, 2, 2, 5, "", '0', '0', '0', "ANZ", 18072, 2, 3, 0, "Heading_monitor_deviation_limit");
    EXPECT_TRUE(f.manager.GetAlerts().empty());   // another sequence: rejected, still waiting
    f.manager.HandleAlf(kAp, 2, 2, 4, "", '0', '0', '0', "ANZ", 18072, 2, 3, 0, "Heading_monitor_deviation_limit");
    const TAlarm* a = Remote(f, 18072);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Text, "Heading monitor deviation limit");
    EXPECT_EQ(a->PanelText, "Heading monitor\ndeviation limit");
    EXPECT_EQ(a->AlertId, 2);   // escalated here
    EXPECT_EQ(a->Priority, 3);

    // An alarm stays an alarm when the autopilot lowers it to a warning.
    f.manager.HandleAlf(kAp, 1, 1, 5, "", 'B', 'W', 'V', "ANZ", 18072, 2, 4, 0, "Heading_mon");
    EXPECT_EQ(Remote(f, 18072)->Priority, 3);
    EXPECT_EQ(Remote(f, 18072)->Revision, 4);
}

TEST(AlarmCommands, AlcReconcilesRemoteAlerts) {
    AlarmSettings s = AlarmFixture::Defaults();
    AlarmFixture f(2, s);
    Alf(f, 18063, 1, 1, 'V');
    Alf(f, 18064, 2, 1, 'V');
    f.TakeA();
    f.manager.HandleAlf(kAp, 1, 1, 0, "", 'B', 'A', 'V', "ANZ", 20084, 0, 1, 0, "Backup");
    EXPECT_TRUE(f.manager.GetRemoteBackupNavigatorRequest());
    ASSERT_NE(f.Find(561), nullptr);   // the autopilot's back-up navigator alarm becomes alert 561
    f.TakeA();

    // Two-sentence list: 18063 with another revision (asks again), 18064 missing (removed),
    // 18065 unknown here (asks for it), 20084 still listed.
    f.manager.HandleAlc(kAp, "IIALC 02 01 07 2 ANZ 18063 1 5 ANZ 20084 0 1");
    EXPECT_NE(Remote(f, 18064), nullptr);   // not complete yet
    f.manager.HandleAlc(kAp, "IIALC 02 02 07 1 ANZ 18065 3 1");
    EXPECT_EQ(Remote(f, 18064), nullptr);
    EXPECT_EQ(f.TakeC(), (Sentences{"$EIACN,120000.000,ANZ,18063,1,Q,C*17\r\n",
                                    "$EIACN,120000.000,ANZ,18065,3,Q,C*13\r\n"}));
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALF,1,1,3,120000.000,B,W,N,ANZ,18064,2,2,0,Off heading*47\r\n"});
    EXPECT_TRUE(f.manager.GetRemoteBackupNavigatorRequest());

    // A sentence of another message is dropped; an empty only sentence removes every remote alert
    // and leaves the back-up navigator request.
    f.manager.HandleAlc(kAp, "IIALC 02 02 08 0");
    EXPECT_NE(Remote(f, 18063), nullptr);
    f.manager.HandleAlc(kAp, "IIALC 01 01 09 0");
    EXPECT_EQ(Remote(f, 18063), nullptr);
    EXPECT_TRUE(f.manager.GetRemoteBackupNavigatorRequest());
    // A list without 20084 clears the request.
    f.manager.HandleAlc(kAp, "IIALC 01 01 10 1 ANZ 18070 0 1");
    EXPECT_FALSE(f.manager.GetRemoteBackupNavigatorRequest());

    // Bad lists change nothing and do not crash.
    for (const char* bad : {"", "IIALC", "IIALC x 1 1 0", "XXXXX 01 01 00 0", "IIALC 01 01 00 2 ANZ 18063 1",
                            "IIALC 01 01 00 1 ANZ 18063 1 100", "IIALC 00 01 00 0"})
        f.manager.HandleAlc(kAp, bad);
    f.manager.HandleAlc(AlarmFixture::kOtherPort, "IIALC 01 01 11 0");
    EXPECT_EQ(f.manager.RejectedCommandCount(), 1);
}

TEST(AlarmCommands, AlcRemovalSendsAlrInAlrMode) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.alarm_send_remove_alr = true;
    AlarmFixture f(1, s);
    Alf(f, 18063, 1, 1, 'V', 'A', "Rudder_5\xB0");
    f.manager.HandleAlc(kAp, "IIALC 01 01 00 0");
    EXPECT_EQ(f.TakeA(), Sentences{"$EIALR,120000,18063,V,A,Rudder 5^B0*5E\r\n"});
}

TEST(AlarmCommands, RemoteActivationWindow) {
    AlarmFixture f(2);
    f.Seconds(10);
    EXPECT_FALSE(f.manager.RemoteAlertActivatedRecently());
    Alf(f, 18063, 1, 1, 'V');
    EXPECT_TRUE(f.manager.RemoteAlertActivatedRecently());
    f.Seconds(5);
    EXPECT_FALSE(f.manager.RemoteAlertActivatedRecently());
}

TEST(AlertSentenceReader, ReadsFieldsAndChecksPorts) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1264, 264, "");
    f.TakeA();
    EXPECT_FALSE(ReadAlertSentence(f.manager, 0, "$GPRMC,1,2"));
    EXPECT_FALSE(ReadAlertSentence(f.manager, 0, "ACN"));
    EXPECT_TRUE(ReadAlertSentence(f.manager, AlarmFixture::kOtherPort, "$BAACN,101010.000,WJQ,10264,,A,C"));
    EXPECT_EQ(f.Find(264)->Acknowledged, 0);
    EXPECT_TRUE(ReadAlertSentence(f.manager, AlarmFixture::kAlarmPort, "$BAACN,101010.000,WJQ,10264.7,,A,C"));
    EXPECT_EQ(f.Find(264)->Acknowledged, 1);
    EXPECT_TRUE(ReadAlertSentence(f.manager, AlarmFixture::kAlarmPort, "$BAHBT,2.1,A,4"));
    EXPECT_EQ(f.host.restarts.back(), std::make_pair(20, 13));
    EXPECT_TRUE(ReadAlertSentence(f.manager, kAp, "$IIALF,1,1,0,101010.00,B,W,V,ANZ,18063,1,1.9,0,Off heading"));
    ASSERT_NE(Remote(f, 18063), nullptr);
    EXPECT_EQ(Remote(f, 18063)->Text, "Off heading");
    EXPECT_TRUE(ReadAlertSentence(f.manager, kAp, "$IIALC,01,01,00,0"));
    EXPECT_EQ(Remote(f, 18063), nullptr);
    // Values beyond the integer range are refused, not converted.
    EXPECT_TRUE(ReadAlertSentence(f.manager, AlarmFixture::kAlarmPort, "$BAACN,,WJQ,1e300,-1e300,A,C"));
    EXPECT_TRUE(ReadAlertSentence(f.manager, AlarmFixture::kAlarmPort, "$BAHBT,1e39,A,5"));
    EXPECT_EQ(f.manager.RejectedCommandCount(), 1);
}

}  // namespace
}  // namespace orveld
