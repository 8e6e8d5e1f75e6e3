/*
 * Keeps the list of current alerts and carries each through raising, silencing, acknowledging,
 * escalation and clearing. Methods that change the list end in AlertsChanged, which works out the
 * sounds and the backup navigator alarm anew and tells the listener; PeriodicTick adds what
 * depends on time. SentenceMode selects the report form, ALR in mode 1 and ALF, ALC and HBT in
 * mode 2, and the sentences wait in queues that the port side takes and returns. The queues have
 * their own locks, but the alert list is used here without one. Since AlertsChanged can itself
 * raise or clear alert 561, indexes and references into the list do not outlive a call to it.
 */
#include "chartprogram/alerts/AlarmManager.h"

#include "chartprogram/alerts/AlertSentences.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

AlarmManager* g_alarmManager = nullptr;

// Milliseconds from `then` to `now` (day counts), rounded so that whole seconds compare exactly.
long long ElapsedMs(double now, double then) {
    // A difference that is not finite counts as no time passed, so no timeout fires on it. The
    // limits keep the value inside long long before llround.
    double ms = (now - then) * 86400000.0;
    if (!std::isfinite(ms)) return 0;
    if (ms > 9.0e15) return static_cast<long long>(9.0e15);
    if (ms < -9.0e15) return static_cast<long long>(-9.0e15);
    return std::llround(ms);
}

constexpr long long kEscalationMs = 30000;

struct Row {
    int id;
    char category;
    // False makes the raised alert ClearOnAcknowledge: acknowledging it also ends it, so it leaves
    // the list at once.
    bool persistent;
    // Copied to the alert's TextHeight and handed out by GetDisplayState with the title; the
    // two-line texts use 15.
    int height;
    const char* text;
};

// The definition table, in the order it is built (the kind follows from the id bits).
constexpr Row kRows[] = {
    {0, 'B', false, 32, "ALARM"},
    {257, 'A', true, 32, "DANGER"},
    {258, 'A', false, 32, "Lost CPA"},
    {259, 'A', true, 32, "Ship CPA"},
    {281, 'A', false, 32, "Lost AIS"},
    {260, 'A', false, 32, "Point Info"},
    {261, 'A', true, 32, "OFF TRACK"},
    {262, 'A', false, 32, "New WP"},
    {263, 'B', true, 15, "Lost Sensor\nPosition 1"},
    {264, 'B', true, 15, "Lost Sensor\nPosition 2"},
    {284, 'B', true, 15, "ALL POSITION\nSENSORS LOST"},
    {274, 'B', true, 15, "Lost Sensor\nHeading 1"},
    {275, 'B', true, 15, "Lost Sensor\nHeading 2"},
    {285, 'B', true, 15, "ALL HEADING\nSENSORS LOST"},
    {276, 'B', true, 15, "Lost Sensor\nWater Speed"},
    {273, 'B', true, 32, "MONITOR"},
    {265, 'B', true, 15, "Sensor Error\nPos.1 Wrong Datum"},
    {266, 'B', true, 15, "Sensor Error\nPos.2 Wrong Datum"},
    {267, 'A', true, 32, "Danger OBJ"},
    {268, 'B', true, 15, "Heading difference\nlimit exeeded"},
    {272, 'B', true, 15, "Pos sensors difference\nlimit exeeded"},
    {269, 'A', false, 32, "NAVIGATOR"},
    {270, 'B', true, 32, "AUTOPILOT"},
    {271, 'A', false, 32, "Final WP"},
    {277, 'B', true, 32, "Low Speed"},
    {282, 'B', true, 15, "Ais vessel watch\narea alert"},
    {283, 'B', true, 32, "ANCHOR"},
    {524, 'A', true, 15, "Area with\nspecial conditions"},
    {558, 'B', true, 15, "Lost Sensor\nPosition 1"},
    {559, 'B', true, 15, "Lost Sensor\nPosition 2"},
    {525, 'B', true, 15, "Lost Sensor\nCOG/SOG 1"},
    {526, 'B', true, 15, "Lost Sensor\nCOG/SOG 2"},
    {527, 'B', true, 15, "Lost Sensor\nHeading 1"},
    {528, 'B', true, 15, "Lost Sensor\nHeading 2"},
    {529, 'B', true, 15, "Lost Sensor\nWater Speed"},
    {530, 'B', false, 15, "Lost Sensor\nRadar Arpa 1"},
    {531, 'B', false, 15, "Lost Sensor\nRadar Arpa 2"},
    {532, 'B', false, 15, "Lost Sensor\nRadar Cursor 1"},
    {533, 'B', false, 15, "Lost Sensor\nRadar Cursor 2"},
    {534, 'B', true, 15, "Lost Sensor\nAIS"},
    {535, 'B', false, 15, "Lost Sensor\nDepth"},
    {536, 'B', true, 15, "Lost Sensor\nRelative Wind"},
    {537, 'B', false, 15, "Lost Sensor\nRoute"},
    {538, 'A', true, 15, "Possible Danger"},
    {511, 'B', false, 32, "ALARM"},
    {767, 'B', false, 32, "WARNING"},
    {539, 'B', true, 15, "Lost backup link\nto other Orveld"},
    {540, 'A', false, 15, "Change Course\nearly warning"},
    {541, 'A', false, 15, "Change Course\nLAST warning"},
    {567, 'A', false, 15, "Approaching final\nwaypoint"},
    {542, 'A', true, 32, "Ship CPA"},
    {547, 'B', true, 15, "Missing netw. connection\n(Orveld Setup Export IP)"},
    {548, 'B', false, 15, "Target buffer use > 95%\nReduce Ais range)"},
    {549, 'B', false, 15, "Target buffer full\nReduce Ais range)"},
    {550, 'B', true, 15, "Ais vessel watch\narea alert"},
    {551, 'B', true, 32, "ANCHOR"},
    {552, 'B', true, 15, "Sounder position err.\nSetup / Sounder"},
    {553, 'B', true, 15, "Lost synchronization\nlink for charts"},
    {554, 'B', true, 15, "Updating charts, Anti\ngrounding is not active"},
    {555, 'B', true, 15, "Lost connection\nto Orveld Keypad"},
    {556, 'B', true, 15, "System watchdog\noffline"},
    {557, 'B', true, 15, "Lost connection to\nBAM"},
    {560, 'A', false, 15, "TRACK CONTROL\nSTOPPED"},
    {561, 'B', true, 15, "Back-up Navigator\nalarm active"},
    {562, 'B', true, 15, "Switch to Heading\nControl or Manual"},
    {563, 'A', true, 15, "Course difference\nlimit exceeded"},
    {564, 'B', true, 32, "Low Speed"},
    {565, 'B', true, 32, "AUTOPILOT"},
    {566, 'B', true, 15, "Lost autopilot alert\ncommunication"},
    {568, 'B', false, 15, "Valid Position\nSource is available"},
    {569, 'B', false, 15, "Valid Speed Source\nis available"},
    {1025, 'B', true, 15, "All time limited chart\nobjects shown"},
    {1026, 'B', true, 15, "Refer to paper charts"},
    {1027, 'B', true, 15, "Refer to paper charts or S52 presentation"},
    {1028, 'B', true, 15, "Sleeping AIS target\nfilter is active"},
    {1029, 'B', true, 15, "Sleeping AIS class B\nfilter is active"},
    {1030, 'B', true, 15, "AIS lost target\nalert disabled"},
    {1032, 'B', true, 15, "Refer to Navtex window\nfor full message list"},
    {1033, 'B', true, 15, "Area with\nspecial conditions"},
    {1034, 'B', true, 15, "Possible Danger"},
    {1035, 'B', true, 15, "Lost Sensor\nHeading 1"},
    {1036, 'B', true, 15, "Lost Sensor\nHeading 2"},
};

// Standard ALF identities (empty manufacturer) used with alarm_std_alf_ids; instance 0 = by rule.
struct StdIdentity {
    int id;
    int identifier;
    int instance;
};
// With the setting on, id 265 is reported as identifier 175 instance 1, while id 257 becomes 171
// and keeps the instance RaiseAlert chose for it.
constexpr StdIdentity kStdIdentities[] = {
    {257, 171, 0}, {261, 172, 0}, {524, 173, 0}, {1033, 173, 0}, {260, 174, 0},
    {265, 175, 1}, {266, 175, 2}, {556, 176, 0}, {558, 170, 1}, {559, 170, 2},
};

// Panel texts may hold two lines; as an alert text, "Lost Sensor\nPosition 1" becomes "Lost Sensor
// Position 1".
std::string WithoutLineFeeds(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Such an alert belongs to the remote side, yet its escalation is also timed here while the link
// is active.
bool IsKind2(const TAlarm& a) { return a.Remote && a.AlertId == 2; }

}  // namespace

AlarmManager* GetAlarmManager() { return g_alarmManager; }
// The pointer is not owned. The destructor resets it only when it still points to the manager
// being destroyed, so a replacement set earlier stays in place.
void SetAlarmManagerInstance(AlarmManager* manager) { g_alarmManager = manager; }

// Returns true only when the state changed here. An alert of an active remote link is left alone,
// because its owner decides. Dropping Active for ClearOnAcknowledge is what makes AcknowledgeOne
// erase the alert right afterwards.
bool TAlarm::Acknowledge(bool remoteLinkActive) {
    if (Acknowledged) return false;
    if (Remote && remoteLinkActive) return false;
    Acknowledged = 1;
    Silenced = 0;
    if (ClearOnAcknowledge) Active = 0;
    return true;
}

void TAlarm::Silence(bool remoteLinkActive, double now, double escalationTime) {
    if (Silenced) return;
    if (Remote && remoteLinkActive) return;
    Silenced = 1;
    SilenceTime = now;
    // Only the first silencing sets the deadline, so silencing again and again cannot put off the
    // backup navigator alarm. With a 30 second escalation time, silencing at 10 s sets the
    // deadline to 40 s, and the alarm becomes due after 70 s.
    if (SilenceCount == 0) SilenceDeadline = now + escalationTime;
    ++SilenceCount;
}

AlarmManager::AlarmManager(bool legacyMode, const AlarmSettings& settings) : m_settings(settings) {
    ReceivedAlf = TAlarm(ShipLocalTime());
    InitAlertTable(legacyMode);
}

AlarmManager::~AlarmManager() {
    if (g_alarmManager == this) g_alarmManager = nullptr;
}

// A setting of 6 adds 60 minutes. Raise, change and silence times use this clock, so differences
// between them are free of the offset as long as the setting stays the same.
double AlarmManager::ShipLocalTime() const {
    // Ship time is UTC plus the time-zone setting in 10-minute units, never the machine's zone.
    return os::toDateValue(os::clock().nowUtc()) + m_settings.TimeZoneSetting * 10.0 / 1440.0;
}

// Starts from an empty list: current alerts are dropped without clear sentences, and the counters
// return to their start values. Definitions is emptied before it is filled from kRows, so running
// this again adds no duplicate rows.
void AlarmManager::InitAlertTable(bool legacyMode) {
    const double now = ShipLocalTime();
    LegacyMode = legacyMode ? 1 : 0;
    Suspended = 0;
    AntiGroundingAlertsEnabled = 1;
    LastListTime = now;
    LastRemoteChangeTime = now;
    Alerts.clear();
    Definitions.clear();
    {
        // The queue is emptied under the lock that the Take and Return methods use, since a sender
        // may be at work on it.
        std::lock_guard lock(AlarmPortLock);
        AlarmPortQueue.clear();
    }
    {
        std::lock_guard lock(CommandLock);
        CommandQueue.clear();
    }
    // NextDisplayNumber adds one and wraps at 1000, so the first alert gets number 1.
    DisplayNumberCounter = 999;
    AntiGroundingUpdating = 0;
    InstanceCounter = 1;
    AlfSequence = 0;
    AlcSequence = 0;
    AlcEntries.clear();
    AlcReceived.clear();
    AlcEntriesReceived = AlcEntriesAnnounced = AlcCurrentIndex = AlcSequenceId = AlcTotal = 0;
    AcnManufacturer.clear();
    AcnIdentifier = AcnInstance = 0;
    AcnCommand = 0;
    HbtSequence = 0;
    BackupNavigatorAlarm.store(0);
    BackupNavigatorAlarmSent.store(0);
    RemoteBackupNavigatorRequest = 0;
    LastHeartbeatSequence = -1;
    std::fill(std::begin(SensorStates), std::end(SensorStates), 0);
    WarningRepeated.store(0);
    SpecialAreaAsWarning = 1;
    RecentLowPriority = 0;
    // Thirty seconds as a fraction of a day, the unit of the alert times it is added to.
    EscalationTime = 30.0 / 86400.0;
    RemoteLinkActive = 0;
    for (const Row& r : kRows)
        Definitions.push_back(TAlarmBoxMsg{r.id, static_cast<std::uint8_t>(r.persistent ? 1 : 0), r.category, 0,
                                           r.height, r.text});
}

// A mode outside 0 to 2 is returned with nothing done. A valid one, even the current one, resets
// the table and so loses the listed alerts.
int AlarmManager::SetAlertMode(int mode) {
    if (mode < 0 || mode > 2) return mode;
    SentenceMode = mode;
    InitAlertTable(LegacyMode != 0);
    // A zero countdown makes the next PeriodicTick send the full list at once instead of waiting
    // out the old interval.
    if (mode == 1 || mode == 2) RepeatCountdown = 0;
    return mode;
}

// Runs from 1 to 999: after 998 comes 999, and then 1000 wraps to 1.
int AlarmManager::NextDisplayNumber() {
    int n = DisplayNumberCounter + 1;
    if (n >= 1000) n = 1;
    DisplayNumberCounter = n;
    return n;
}

// With the setting on, alerts of one id share a number, so acknowledging by number reaches all of
// them. Id 257 keeps 257, ids 1000 to 1024 share 999, and 1025 becomes 1.
int AlarmManager::DisplayNumberFor(int alertId) {
    if (!m_settings.alarm_set_number_to_type) return NextDisplayNumber();
    if (alertId >= 1000 && alertId <= 1024) return 999;
    if (alertId > 1024) return alertId - 1024;
    return alertId;
}

// The pointer leads into Definitions and is valid until InitAlertTable refills it. Null means that
// the id has no row.
const TAlarmBoxMsg* AlarmManager::FirstRow(int alertId) const {
    for (const auto& r : Definitions)
        if (r.Id == alertId) return &r;
    return nullptr;
}

// A null objectId matches any object. RaiseAlert sorts the list by raise time, so the first match
// is the oldest.
int AlarmManager::FindAlert(int sourceId, int alertId, const AlarmObjectId* objectId) const {
    for (std::size_t i = 0; i < Alerts.size(); ++i) {
        const TAlarm& a = Alerts[i];
        if (a.SourceId == sourceId && a.AlertId == alertId && (!objectId || a.ObjectId == *objectId))
            return static_cast<int>(i);
    }
    return -1;
}

// An index shifts when alerts are erased or sorted, while a serial stays with its alert.
// SilenceByNumber relies on this to find its targets again after AlertsChanged.
int AlarmManager::IndexOfSerial(std::uint64_t serial) const {
    for (std::size_t i = 0; i < Alerts.size(); ++i)
        if (Alerts[i].Serial == serial) return static_cast<int>(i);
    return -1;
}

void AlarmManager::SortAlerts() {
    // The stable sort leaves alerts with equal raise times in the order they were added, so the
    // display does not swap them.
    std::stable_sort(Alerts.begin(), Alerts.end(),
                     [](const TAlarm& a, const TAlarm& b) { return a.RaiseTime < b.RaiseTime; });
}

// Returns true when there is a free place, erasing one alert if the list is full. Indexes taken
// before the call may be stale after it.
bool AlarmManager::MakeRoomForNewAlert() {
    if (static_cast<int>(Alerts.size()) < kMaxActiveAlerts) return true;
    // An unacknowledged alarm must never vanish unseen: drop the oldest acknowledged alert first,
    // else the oldest of the lowest priority.
    int victim = -1;
    // The list runs in raise order, so the first acknowledged alert found is also the oldest.
    for (std::size_t i = 0; i < Alerts.size(); ++i)
        if (Alerts[i].Acknowledged) {
            victim = static_cast<int>(i);
            break;
        }
    if (victim < 0) {
        // The strict comparison keeps the earlier alert on a tie: with unacknowledged priorities
        // 3, 2, 2 the second entry goes.
        for (std::size_t i = 0; i < Alerts.size(); ++i)
            if (victim < 0 || Alerts[i].Priority < Alerts[victim].Priority) victim = static_cast<int>(i);
    }
    if (victim < 0) return false;
    Alerts.erase(Alerts.begin() + victim);
    ++m_overflowDrops;
    return true;
}

// An alert is known by source, id and, if given, object. Raising one that is listed and active
// does nothing; one that was cleared but not acknowledged becomes active again in its old place,
// with its raise time and number. Otherwise a new alert is built, reported, added and sorted in.
void AlarmManager::RaiseAlert(int sourceId, int alertId, const std::string& text, const AlarmObjectId* objectId,
                              const std::string* extraText) {
    if (Suspended) return;
    const double now = ShipLocalTime();
    bool alarmPending = false;
    int match = -1;
    for (std::size_t i = 0; i < Alerts.size(); ++i) {
        const TAlarm& a = Alerts[i];
        if (a.SourceId == sourceId && a.AlertId == alertId && (!objectId || a.ObjectId == *objectId)) {
            match = static_cast<int>(i);
            break;
        }
        // Noted during the same walk. The value is used only when there is no match, and then the
        // walk has covered the whole list.
        if (a.Priority > 2 && !a.Acknowledged && !a.Silenced) alarmPending = true;
    }
    if (match >= 0) {
        TAlarm& a = Alerts[match];
        if (a.Active) return;
        a.Active = 1;
        // The alert sounds again on its return, except in legacy mode without ALF reporting, where
        // an earlier silencing holds.
        if (!LegacyMode || SentenceMode == 2) a.Silenced = 0;
        a.LastChangeTime = now;
        a.Revision = NextRevision(a.Revision);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        AlertsChanged();
        return;
    }

    // An id without a definition row cannot be raised; checked first so that it never costs a listed
    // alert its place.
    const TAlarmBoxMsg* lastRow = nullptr;
    // The walk has no break, so the last row of an id counts, as in the loop below where later
    // rows overwrite earlier ones.
    for (const auto& r : Definitions)
        if (r.Id == alertId) lastRow = &r;
    if (!lastRow) return;
    if (!MakeRoomForNewAlert()) return;

    TAlarm a(now);
    a.Serial = m_nextSerial++;
    a.SourceId = sourceId;
    a.AlertId = alertId;
    a.Text = text;
    if (objectId) a.ObjectId = *objectId;
    if (extraText) a.ExtraText = *extraText;
    a.Priority = PriorityOfId(alertId);
    // Cautions need no acknowledgement. Marked this way they make no sound, and ClearAlert erases
    // them at once.
    if (a.Priority == 1) a.Acknowledged = 1;
    // Outside legacy mode these ids are warnings whatever priority the id itself gives.
    if (!LegacyMode) {
        if (alertId == 260 || alertId == 265 || alertId == 266 || alertId == 273 || alertId == 281) a.Priority = 2;
        if (alertId == 536) a.Priority = 1;
    }
    // Must follow PriorityOfId, whose result it replaces for these two ids.
    if (m_settings.TrackControlOption && m_settings.tc_ap_type >= 2 && (alertId == 268 || alertId == 272))
        a.Priority = 2;

    // Several of these alerts can be listed together, so each takes its own instance from a
    // counter that runs from 1 to 999999 and starts again at 1.
    if (alertId == 524 || alertId == 1033) {
        a.Instance = InstanceCounter;
        InstanceCounter = InstanceCounter >= 999999 ? 1 : InstanceCounter + 1;
    } else if (alertId == 534 || sourceId == alertId + 1000) {
        // An alert whose source is just its id plus 1000, such as 561 from source 1561, needs
        // nothing to tell it apart.
        a.Instance = 0;
    } else {
        a.Instance = sourceId;
    }
    a.DisplayNumber = DisplayNumberFor(alertId);

    const bool tc3 = m_settings.tc_ap_type == 3;
    const bool courseChange = alertId == 540 || alertId == 541 || alertId == 567;
    // Marks warnings that PeriodicTick turns into alarms when they stay unacknowledged for more
    // than 30 seconds. The course change ids join in only with tc_ap_type 3.
    a.EscalateWarningToAlarm = (alertId == 560 || (courseChange && tc3)) ? 1 : 0;
    a.CallsBackupNavigator =
        (alertId == 276 || alertId == 284 || alertId == 285 || alertId == 560 || (courseChange && tc3)) ? 1 : 0;

    for (const auto& r : Definitions) {
        if (r.Id != alertId) continue;
        a.PanelText = r.Text;
        a.TextHeight = r.TextHeight;
        a.Active = 1;
        a.Category = r.Category;
        a.Manufacturer.clear();
        a.AlertIdentifier = r.AlertIdentifier;
        // Without an identifier of its own, a row's id is moved up by 10000 and sent with a
        // manufacturer code: 257 becomes 10257.
        if (r.AlertIdentifier == 0) {
            a.AlertIdentifier = alertId + 10000;
            a.Manufacturer = "WJQ";
        }
        if (r.Persistent == 0) a.ClearOnAcknowledge = 1;
    }
    // Runs after the definition loop because it replaces the manufacturer and identifier set
    // there. An instance of 0 in the table leaves the chosen instance alone.
    if (m_settings.alarm_std_alf_ids) {
        for (const auto& s : kStdIdentities) {
            if (s.id != alertId) continue;
            a.Manufacturer.clear();
            a.AlertIdentifier = s.identifier;
            if (s.instance != 0) a.Instance = s.instance;
        }
    }
    if (text.empty()) a.Text = WithoutLineFeeds(lastRow->Text);
    // The sentences are built from the finished record, so this has to come after the text,
    // priority and identity are settled and before the record is moved into the list.
    if (SentenceMode == 2) QueueAlfSentences(&a);
    // With no alarm waiting, the new warning starts the warning sound itself, and the first repeat
    // reported to PeriodicTick only arms it. Otherwise it is armed from the start and the first
    // repeat already counts as an escalation.
    if (a.Priority == 2 && !alarmPending) {
        host().RetriggerMonitorWarning();
        a.WarningRepeatArmed = 0;
    } else {
        a.WarningRepeatArmed = 1;
    }
    Alerts.push_back(std::move(a));
    // Sorting moves the new alert, and AlertsChanged may go on to raise 561, so nothing below may
    // use an old index.
    SortAlerts();
    AlertsChanged();
}

// An acknowledged alert is erased; an unacknowledged one only turns inactive and stays listed
// until someone acknowledges it. Returns 1 if something changed. With quiet set, the caller has to
// run AlertsChanged itself.
int AlarmManager::ClearAlert(int sourceId, int alertId, const AlarmObjectId* objectId, bool quiet) {
    if (Suspended) return 0;
    int i = FindAlert(sourceId, alertId, objectId);
    if (i < 0) return 0;
    TAlarm& a = Alerts[i];
    const double now = ShipLocalTime();
    if (a.Acknowledged) {
        a.LastChangeTime = now;
        a.Revision = NextRevision(a.Revision);
        a.Active = 0;
        // The removal report reads the record, so it is queued before the erase.
        if (SentenceMode == 1 && m_settings.alarm_send_remove_alr) QueueAlr(a);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        Alerts.erase(Alerts.begin() + i);
    } else {
        if (!a.Active) return 0;
        a.LastChangeTime = now;
        a.Revision = NextRevision(a.Revision);
        a.Active = 0;
        if (SentenceMode == 2) QueueAlfSentences(&a);
    }
    if (!quiet) AlertsChanged();
    return 1;
}

void AlarmManager::AlertsChanged() {
    // In ALR mode a change brings the whole list forward to the next tick.
    if (SentenceMode == 1) RepeatCountdown = 0;
    const double now = ShipLocalTime();
    bool bna = RemoteBackupNavigatorRequest != 0;
    bool alarmSounding = false, warningSounding = false;
    const bool standby = host().StandbyMode();
    for (TAlarm& a : Alerts) {
        if (a.Priority > 2 && !a.Acknowledged && a.Active &&
            (a.CallsBackupNavigator || (IsKind2(a) && RemoteLinkActive))) {
            // The wait restarts at the later of the last escalation and the silence deadline, so
            // silencing gains time once.
            double t = std::max(a.EscalationRefTime, a.SilenceDeadline);
            if (ElapsedMs(now, t) > kEscalationMs) {
                bna = true;
                // Lets an alert escalate for this reason once, however often this method runs.
                if (!a.BackupNavigatorCounted) {
                    a.BackupNavigatorCounted = 1;
                    // The count follows on from the last received ALF: a received 8 gives (8 + 1)
                    // % 9 = 0.
                    if (IsKind2(a)) a.EscalationOffset = (ReceivedAlf.EscalationOffset + 1) % 9;
                    a.Escalation = NextEscalation(a.Escalation);
                    a.LastChangeTime = now;
                    if (IsKind2(a)) a.RevisionOffset = (ReceivedAlf.RevisionOffset + 1) % 99;
                    a.Revision = NextRevision(a.Revision);
                    if (SentenceMode == 2) QueueAlfSentences(&a);
                }
            }
        }
        // Active is not tested, so a cleared alert goes on sounding until it is acknowledged or
        // silenced. Standby mutes everything here.
        if (!a.Acknowledged && !a.Silenced && !standby) {
            if (a.Priority > 2) alarmSounding = true;
            else if (a.Priority == 2) warningSounding = true;
        }
    }
    host().SetMonitorAlarmState(alarmSounding, warningSounding);
    if (bna && !BackupNavigatorAlarm.load()) {
        // The flag is set before RaiseAlert, which comes back into this method. The inner run then
        // finds it set and reports the change, instead of raising 561 again without end.
        BackupNavigatorAlarm.store(1);
        if (BackupNavigatorAlarmSent.load() != 1) host().SetBackupNavigatorOutputChanged();
        RaiseAlert(1561, 561, "");
    } else if (!bna && BackupNavigatorAlarm.load()) {
        // Reset before ClearAlert for the same reason: the inner run must see the new state.
        BackupNavigatorAlarm.store(0);
        if (BackupNavigatorAlarmSent.load()) host().SetBackupNavigatorOutputChanged();
        ClearAlert(1561, 561);
    } else if (OnChanged) {
        OnChanged(0, AntiGroundingUpdating, 0, 0, std::string());
    }
}

// ---------------------------------------------------------------- acknowledging and silencing

void AlarmManager::AcknowledgeOne(std::size_t index, bool* erased, std::vector<std::pair<int, int>>* remembered) {
    // Acknowledges one alert that the caller has found to be unacknowledged and not remote-owned.
    // The source and id are noted for AfterAcknowledge, since the record may be gone by then; that
    // call has to wait until the caller's loop ends, because it can erase other alerts.
    TAlarm& a = Alerts[index];
    a.LastChangeTime = ShipLocalTime();
    a.Revision = NextRevision(a.Revision);
    if (a.Acknowledge(RemoteLinkActive != 0) && remembered) remembered->emplace_back(a.SourceId, a.AlertId);
    if (SentenceMode == 2) QueueAlfSentences(&a);
    *erased = false;
    // Inactive means cleared earlier or ended by this acknowledgement. The reports are queued
    // first, then the record goes and later alerts move down one index.
    if (!a.Active) {
        if (SentenceMode == 1 && m_settings.alarm_send_remove_alr) QueueAlr(a);
        Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(index));
        *erased = true;
    }
}

void AlarmManager::AcknowledgeAt(std::size_t index) {
    // For a remote-owned alert just the request is queued; the local record stays as it is.
    if (IsRemoteOwned(Alerts[index])) {
        QueueAcn(Alerts[index], 'A');
        return;
    }
    std::vector<std::pair<int, int>> remembered;
    bool erased = false;
    AcknowledgeOne(index, &erased, &remembered);
    // Quiet clearing leaves one AlertsChanged for the whole action.
    for (const auto& [s, id] : remembered) AfterAcknowledge(s, id, true);
    AlertsChanged();
}

void AlarmManager::AcknowledgeAlert(int sourceId, int alertId, const AlarmObjectId* objectId) {
    if (Suspended) return;
    int i = FindAlert(sourceId, alertId, objectId);
    if (i < 0) return;
    AcknowledgeAt(static_cast<std::size_t>(i));
}

int AlarmManager::TopUnacknowledgedIndex() const {
    int best = -1;
    for (std::size_t i = 0; i < Alerts.size(); ++i) {
        const TAlarm& a = Alerts[i];
        if (a.Acknowledged) continue;
        // Higher priority wins, then sounding over silenced, then the earlier entry. A silenced
        // alarm still comes before a sounding warning.
        if (best < 0 || a.Priority > Alerts[best].Priority ||
            (a.Priority == Alerts[best].Priority && !a.Silenced && Alerts[best].Silenced))
            best = static_cast<int>(i);
    }
    return best;
}

// Either output pointer may be null. On false neither is written.
bool AlarmManager::GetTopUnacknowledged(int* sourceId, int* alertId) const {
    const int best = TopUnacknowledgedIndex();
    if (best < 0) return false;
    if (sourceId) *sourceId = Alerts[best].SourceId;
    if (alertId) *alertId = Alerts[best].AlertId;
    return true;
}

void AlarmManager::AcknowledgeTopAlert() {
    const int best = TopUnacknowledgedIndex();
    if (best < 0) return;
    AcknowledgeAt(static_cast<std::size_t>(best));
}

void AlarmManager::AcknowledgeAll(std::optional<double> limit) {
    // Without a limit, the time of the last CopyAlerts counts, so alerts raised after the user's
    // list was read are not acknowledged unseen.
    const double until = limit.value_or(LastListTime);
    std::vector<std::pair<int, int>> remembered;
    bool acknowledged = false;
    for (std::size_t i = 0; i < Alerts.size();) {
        TAlarm& a = Alerts[i];
        if (a.Acknowledged || a.RaiseTime > until) {
            ++i;
            continue;
        }
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'A');
            ++i;
            continue;
        }
        bool erased = false;
        AcknowledgeOne(i, &erased, &remembered);
        acknowledged = true;
        // After an erase the next alert already stands at index i, so the index must not advance.
        if (!erased) ++i;
    }
    bool changed = false;
    // The call stands before || so that it runs for every remembered alert; the other way round,
    // the first true would skip the rest.
    for (const auto& [s, id] : remembered) changed = AfterAcknowledge(s, id, true) || changed;
    if (acknowledged || changed) AlertsChanged();
}

// Acknowledges the first local match and returns true. Remote-owned matches get a request on the
// way but do not count, so false can still mean that requests were queued.
bool AlarmManager::AcknowledgeBySource(int sourceId) {
    for (std::size_t i = 0; i < Alerts.size(); ++i) {
        TAlarm& a = Alerts[i];
        if (a.SourceId != sourceId || a.Acknowledged) continue;
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'A');
            continue;
        }
        std::vector<std::pair<int, int>> remembered;
        bool erased = false;
        AcknowledgeOne(i, &erased, &remembered);
        for (const auto& [s, id] : remembered) AfterAcknowledge(s, id, true);
        AlertsChanged();
        return true;
    }
    return false;
}

// Acknowledges every local unacknowledged alert with this number and returns the source of the
// last one, or -1 if there was none.
int AlarmManager::AcknowledgeByNumber(int number) {
    int result = -1;
    std::vector<std::pair<int, int>> remembered;
    bool acknowledged = false;
    for (std::size_t i = 0; i < Alerts.size();) {
        TAlarm& a = Alerts[i];
        if (a.Acknowledged || a.DisplayNumber != number) {
            ++i;
            continue;
        }
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'A');
            ++i;
            continue;
        }
        result = a.SourceId;
        bool erased = false;
        AcknowledgeOne(i, &erased, &remembered);
        acknowledged = true;
        if (!erased) ++i;
    }
    bool changed = false;
    for (const auto& [s, id] : remembered) changed = AfterAcknowledge(s, id, true) || changed;
    if (acknowledged || changed) AlertsChanged();
    return result;
}

// Stamps the change and the revision, then lets the alert apply its own rules. The caller reports
// it and runs AlertsChanged.
void AlarmManager::SilenceHere(TAlarm& a) {
    const double now = ShipLocalTime();
    a.LastChangeTime = now;
    a.Revision = NextRevision(a.Revision);
    a.Silence(RemoteLinkActive != 0, now, EscalationTime);
}

int AlarmManager::SilenceByNumber(int number) {
    int result = -1;
    // Serials are collected first because AlertsChanged inside the second loop can add or remove
    // 561 and shift the entries.
    std::vector<std::uint64_t> targets;
    for (const TAlarm& a : Alerts)
        if (a.Priority > 2 && a.DisplayNumber == number) targets.push_back(a.Serial);
    for (std::uint64_t serial : targets) {
        int i = IndexOfSerial(serial);
        if (i < 0) continue;
        TAlarm& a = Alerts[i];
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'S');
            continue;
        }
        SilenceHere(a);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        result = a.SourceId;
        AlertsChanged();
    }
    return result;
}

void AlarmManager::SilenceAll() {
    bool any = false;
    for (TAlarm& a : Alerts) {
        // Warnings and cautions are passed over, so a warning goes on sounding.
        if (a.Priority <= 2 || a.Acknowledged) continue;
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'S');
            continue;
        }
        SilenceHere(a);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        any = true;
    }
    // One call after the loop: inside it, a raised or cleared 561 would break the walk over the
    // list.
    if (any) AlertsChanged();
}

// Lifts matching local alerts to a priority and, if newAlertId is neither 0 nor the old id, turns
// them into that alert. A priority is never lowered. The alert keeps its raise time and its place
// in the list.
void AlarmManager::EscalateAlert(int sourceId, int alertId, int priority, int newAlertId, int newSourceId,
                                 const std::string& text) {
    const bool newId = newAlertId != 0 && newAlertId != alertId;
    // Each handled alert either reaches the priority or leaves the id, so a fresh walk after every
    // change (AlertsChanged may add or remove alert 561) ends.
    for (;;) {
        int found = -1;
        for (std::size_t i = 0; i < Alerts.size(); ++i) {
            const TAlarm& a = Alerts[i];
            if (a.SourceId != sourceId || a.AlertId != alertId || IsRemoteOwned(a)) continue;
            if (a.Priority >= priority && !newId) continue;
            found = static_cast<int>(i);
            break;
        }
        if (found < 0) return;
        TAlarm& a = Alerts[found];
        a.LastChangeTime = ShipLocalTime();
        a.Revision = NextRevision(a.Revision);
        if (a.Priority < priority) {
            a.Priority = priority;
            a.Escalation = NextEscalation(a.Escalation);
            // Restarts the 30 second wait for the backup navigator from the moment of escalation.
            a.EscalationRefTime = a.LastChangeTime;
        }
        if (newId) {
            // Here the number depends on the id and is about to change, so the old number is
            // reported as finished. A copy carries that state, and the listed alert stays active.
            if (SentenceMode == 1 && m_settings.alarm_set_number_to_type && m_settings.alarm_send_remove_alr) {
                TAlarm old = a;
                old.Active = 0;
                old.Acknowledged = 1;
                QueueAlr(old);
                a.DisplayNumber = DisplayNumberFor(newAlertId);
            }
            a.AlertId = newAlertId;
            // An id without a definition row leaves the previous panel text and height in place.
            if (const TAlarmBoxMsg* row = FirstRow(newAlertId)) {
                a.PanelText = row->Text;
                a.TextHeight = row->TextHeight;
            }
            a.Text = text.empty() ? WithoutLineFeeds(a.PanelText) : text;
            // A source of 0 selects the usual one: new id 541 gives source 1541.
            a.SourceId = newSourceId != 0 ? newSourceId : newAlertId + 1000;
            if (SentenceMode == 2) QueueAlfSentences(&a);
        }
        AlertsChanged();
    }
}

// Does the follow-up work of an acknowledgement. Returns true only if an alert was cleared; with
// quiet set, the caller uses that to decide on AlertsChanged.
bool AlarmManager::AfterAcknowledge(int sourceId, int alertId, bool quiet) {
    bool result = false;
    if (sourceId >= 3000) {
        // Sources 3000 to 4999 stand for target slots 0 to 1999, so source 3005 means slot 5.
        const int slot = sourceId - 3000;
        if (slot <= 1999) {
            AlarmHost& h = host();
            if (h.TargetStatus(slot) == 1) h.SetTargetStatus(slot, 5);
            // Read again because the line above may just have changed the status.
            const int status = h.TargetStatus(slot);
            if (status == 2 || status == 3 || status == -2 || alertId == 281 || alertId == 258) {
                // The slot's alert 281 is cleared before the slot is freed, so it does not stay
                // listed for a slot that is free again.
                result = ClearAlert(sourceId, 281, nullptr, quiet) != 0;
                h.FreeTargetSlot(slot);
                h.RequestOverlayRedraw(32);
            }
        }
    }
    if (alertId == 260) {
        const int wp = host().PointInfoWaypoint();
        // Outside 1 to 550 no waypoint is pending. Setting it to 0 afterwards keeps a second
        // acknowledgement from handling it again.
        if (wp >= 1 && wp <= 550) {
            host().MarkWaypointHandled(wp);
            host().SetPointInfoWaypoint(0);
            host().RequestOverlayRedraw(36);
        }
    }
    if (alertId == 534) host().ClearLostAisTargets();
    return result;
}

// ---------------------------------------------------------------- display state and queries

bool AlarmManager::GetDisplayState(bool* alarmStyle, bool* cautionStyle, bool* alarmSounding, bool* warningSounding,
                                   bool* acknowledged, bool* dangerActive, std::string* title, int* titleHeight,
                                   TAlarm* shown) {
    // Only shown may be null. The choice runs in order: the top unacknowledged alarm or warning, a
    // single acknowledged alarm, the collective title for several, then a recent acknowledged
    // warning or caution. False means there is nothing to show.
    if (!alarmStyle || !cautionStyle || !alarmSounding || !warningSounding || !acknowledged || !dangerActive ||
        !title || !titleHeight)
        return false;
    *alarmStyle = *cautionStyle = *alarmSounding = *warningSounding = *dangerActive = false;
    *acknowledged = true;
    title->clear();
    const double now = ShipLocalTime();
    int m = 0;
    const TAlarm* top = nullptr;
    const TAlarm* ack = nullptr;
    for (const TAlarm& a : Alerts) {
        // Counts alarms whether acknowledged or not; it decides between one alarm's own text and
        // the collective title.
        if (a.Priority > 2) ++m;
        if (a.Active && (a.AlertId == 257 || a.AlertId == 538 || a.AlertId == 1034)) *dangerActive = true;
        if (!a.Acknowledged) {
            if (!a.Silenced) {
                if (a.Priority > 2) *alarmSounding = true;
                else if (a.Priority == 2) *warningSounding = true;
            }
            if (!top || a.Priority > top->Priority ||
                (a.Priority == top->Priority && !a.Silenced && top->Silenced))
                top = &a;
        } else {
            // The >= lets the newer alert win when priorities are equal, unlike the unacknowledged
            // side, where the older one stays.
            const bool better = !ack || a.Priority > ack->Priority ||
                                (a.Priority == ack->Priority && a.RaiseTime >= ack->RaiseTime);
            // An acknowledged warning or caution is shown for 30 seconds after it was raised, an
            // alarm for as long as it is listed.
            const bool eligible = a.Priority > 2 || ElapsedMs(now, a.RaiseTime) < kEscalationMs;
            if (better && eligible) ack = &a;
        }
    }
    auto show = [&](const TAlarm& a) {
        *title = a.PanelText;
        *titleHeight = a.TextHeight;
        if (shown) *shown = a;
    };
    // Every alarm here outranks every warning, so warnings show only when no unacknowledged alarm
    // is left.
    if (top && top->Priority >= 2) {
        *alarmStyle = top->Priority > 2;
        *acknowledged = false;
        show(*top);
        return true;
    }
    if (m == 1 && ack && ack->Priority > 2) {
        *alarmStyle = true;
        *acknowledged = true;
        show(*ack);
        return true;
    }
    // Two acknowledged alarms give a count of 2 and the title "ALARMS". While suspended, the
    // replay title takes its place.
    if (m >= 2 || !ack) {
        if (Suspended) {
            *alarmStyle = true;
            *acknowledged = true;
            *title = "  Replay !";
            *titleHeight = 32;
            return true;
        }
        if (m == 0) return false;
        *alarmStyle = true;
        *acknowledged = true;
        *title = "ALARMS";
        *titleHeight = 32;
        if (shown && ack) *shown = *ack;
        return true;
    }
    *cautionStyle = ack->Priority == 1;
    *acknowledged = true;
    // Only a recent acknowledged warning or caution gets this far, as an acknowledged alarm was
    // dealt with above.
    show(*ack);
    return true;
}

void AlarmManager::CopyAlerts(std::vector<TAlarm>* out, double* timeOut) {
    if (!out) return;
    for (const TAlarm& a : Alerts) out->push_back(a);
    // Puts the newest alert first. The whole vector is reversed, so it should come in empty; older
    // content would end up reversed behind the alerts.
    std::reverse(out->begin(), out->end());
    const double now = ShipLocalTime();
    LastListTime = now;
    // A raise time can lie ahead of the clock read here. Taking the maximum lets AcknowledgeAll
    // still cover every alert that was copied.
    for (const TAlarm& a : Alerts) LastListTime = std::max(LastListTime, a.RaiseTime);
    if (timeOut) *timeOut = now;
}

void AlarmManager::CountAlerts(int* alarms, int* warnings, int* cautions, int* unacknowledged) const {
    // The three counts are required, and without one of them nothing is written; the
    // unacknowledged count is optional.
    if (!alarms || !warnings || !cautions) return;
    *alarms = *warnings = *cautions = 0;
    int unack = 0;
    for (const TAlarm& a : Alerts) {
        if (a.Priority >= 3) ++*alarms;
        else if (a.Priority == 2) ++*warnings;
        else ++*cautions;
        if (!a.Acknowledged) ++unack;
    }
    if (unacknowledged) *unacknowledged = unack;
}

// Tests acknowledgement and not the Active flag: a cleared alert still counts until it is
// acknowledged, and an acknowledged one does not count even while its cause lasts.
bool AlarmManager::IsAlertActive(int alertId) const {
    return std::any_of(Alerts.begin(), Alerts.end(),
                       [&](const TAlarm& a) { return a.AlertId == alertId && !a.Acknowledged; });
}

void AlarmManager::SetSuspended(bool suspended) {
    const std::uint8_t v = suspended ? 1 : 0;
    if (v == Suspended) return;
    // From here on RaiseAlert, ClearAlert and AcknowledgeAlert return without effect; the alerts
    // already listed stay.
    Suspended = v;
    AlertsChanged();
}

// ---------------------------------------------------------------- queues

void AlarmManager::QueueAlarmPortSentence(const std::string& text, bool wake) {
    {
        std::lock_guard lock(AlarmPortLock);
        AlarmPortQueue.push_back(text);
    }
    // The thread is woken after the lock is released, so it does not run straight into a held
    // lock.
    if (wake) host().WakeAlarmComOutThread();
}

void AlarmManager::QueueAlr(const TAlarm& alert) {
    QueueAlarmPortSentence(FormatAlrSentence(alert, m_settings.alarm_set_number_to_type), true);
}

void AlarmManager::QueueAlfSentences(TAlarm* alert) {
    if (!alert) return;
    std::vector<std::string> sentences;
    // The parts of one alert share a sequence number from 0 to 9, which moves on once per call.
    const int s = AlfSequence;
    FormatAlfSentences(*alert, sentences, s);
    {
        std::lock_guard lock(AlarmPortLock);
        // Inserting under one lock keeps an alert's parts together. The two port locks are taken
        // one after the other and never held together.
        AlarmPortQueue.insert(AlarmPortQueue.end(), sentences.begin(), sentences.end());
    }
    {
        std::lock_guard lock(SecondPortLock);
        SecondPortQueue.insert(SecondPortQueue.end(), sentences.begin(), sentences.end());
    }
    AlfSequence = (s + 1) % 10;
    host().WakeAlarmComOutThread();
}

void AlarmManager::QueueAlcSentences() {
    std::vector<std::string> entries;
    entries.reserve(Alerts.size());
    for (const TAlarm& a : Alerts) entries.push_back(FormatAlcEntry(a));
    for (const std::string& s : FormatAlcSentences(entries, AlcSequence)) {
        // Queued without a wake, because the heartbeat that PeriodicTick queues next wakes the
        // thread for both.
        QueueAlarmPortSentence(s, false);
        QueueSecondPortSentence(s, false);
    }
    AlcSequence = (AlcSequence + 1) % 100;
}

namespace {
void TakeAll(std::mutex& m, std::vector<std::string>& queue, std::vector<std::string>* out) {
    if (!out) return;
    out->clear();
    // The swap hands over the whole queue and leaves the emptied vector behind, so the lock is
    // held only briefly.
    std::lock_guard lock(m);
    out->swap(queue);
}
void ReturnAll(std::mutex& m, std::vector<std::string>& queue, const std::vector<std::string>& back) {
    if (back.empty()) return;
    std::lock_guard lock(m);
    // Returned sentences join at the end, behind any that were queued in the meantime.
    queue.insert(queue.end(), back.begin(), back.end());
}
}  // namespace

void AlarmManager::TakeAlarmPortSentences(std::vector<std::string>* out) { TakeAll(AlarmPortLock, AlarmPortQueue, out); }
void AlarmManager::ReturnAlarmPortSentences(const std::vector<std::string>& s) { ReturnAll(AlarmPortLock, AlarmPortQueue, s); }
void AlarmManager::TakeSecondPortSentences(std::vector<std::string>* out) { TakeAll(SecondPortLock, SecondPortQueue, out); }
void AlarmManager::ReturnSecondPortSentences(const std::vector<std::string>& s) { ReturnAll(SecondPortLock, SecondPortQueue, s); }
void AlarmManager::TakeCommandSentences(std::vector<std::string>* out) { TakeAll(CommandLock, CommandQueue, out); }
void AlarmManager::ReturnCommandSentences(const std::vector<std::string>& s) { ReturnAll(CommandLock, CommandQueue, s); }

void AlarmManager::QueueSecondPortSentence(const std::string& text, bool wake) {
    {
        std::lock_guard lock(SecondPortLock);
        SecondPortQueue.push_back(text);
    }
    if (wake) host().WakeAlarmComOutThread();
}

void AlarmManager::QueueCommandSentence(const std::string& text, bool wake) {
    {
        std::lock_guard lock(CommandLock);
        CommandQueue.push_back(text);
    }
    // Commands are sent by a different thread from the two alarm ports, hence the other wake call.
    if (wake) host().WakeNP5000ComOutThread();
}

// ---------------------------------------------------------------- periodic tick

void AlarmManager::PeriodicTick() {
    try {
        const double now = ShipLocalTime();
        // Reads and resets the flag in one step, so a repeat reported during this tick is kept for
        // the next one.
        const bool warningRepeated = WarningRepeated.exchange(0) != 0;
        if (RepeatCountdown > 0) --RepeatCountdown;
        auto queueANotEmpty = [&] {
            std::lock_guard lock(AlarmPortLock);
            return !AlarmPortQueue.empty();
        };
        if (SentenceMode == 1) {
            // Sentences left over or returned since the last tick get another chance to be sent.
            if (queueANotEmpty()) host().WakeAlarmComOutThread();
            if (RepeatCountdown == 0) {
                // Counted in ticks, not seconds. The decrement comes first, so without changes the
                // list goes out every 55th tick.
                RepeatCountdown = 55;
                bool any = false;
                for (const TAlarm& a : Alerts) {
                    if (a.Priority > 2 || (a.Priority == 2 && m_settings.alarm_send_warnings) ||
                        (a.Priority == 1 && m_settings.alarm_send_cautions)) {
                        QueueAlarmPortSentence(FormatAlrSentence(a, m_settings.alarm_set_number_to_type), false);
                        any = true;
                    }
                }
                // An empty list still produces a sentence, so the receiver can tell it from
                // silence on the line.
                if (!any) QueueAlarmPortSentence(EmptyAlrSentence(), false);
                host().WakeAlarmComOutThread();
            }
        } else if (SentenceMode == 2) {
            if (queueANotEmpty()) host().WakeAlarmComOutThread();
            if (RepeatCountdown == 0) {
                RepeatCountdown = 28;
                QueueAlcSentences();
                const char status = (Suspended || host().StandbyMode()) ? 'V' : 'A';
                QueueAlarmPortSentence(FormatHbtSentence(status, HbtSequence), true);
                HbtSequence = (HbtSequence + 1) % 10;
            }
        }

        // The loop only collects these flags. RaiseAlert and AlertsChanged can change the list, so
        // they have to wait until the walk is over.
        bool anyChange = false, retrigger = false, backupFired = false, youngLowPriority = false;
        for (TAlarm& a : Alerts) {
            bool changed = false;
            const bool kind2 = IsKind2(a);
            if (!a.Remote && a.EscalateWarningToAlarm && !a.Acknowledged && a.Priority == 2 &&
                ElapsedMs(now, a.RaiseTime) > kEscalationMs) {
                a.Priority = 3;
                a.Escalation = NextEscalation(a.Escalation);
                // The wait for the backup navigator starts anew: an unsilenced id 560 raised as a
                // warning at 0 s becomes an alarm after 30 s and calls for backup after 60 s.
                a.EscalationRefTime = now;
                changed = true;
            }
            // The same step for the remote kind while the link is active, with the count continued
            // from the last received ALF.
            if (kind2 && RemoteLinkActive && !a.Acknowledged && a.Priority == 2 &&
                ElapsedMs(now, a.RaiseTime) > kEscalationMs) {
                a.Priority = 3;
                a.EscalationOffset = (ReceivedAlf.EscalationOffset + 1) % 9;
                a.Escalation = NextEscalation(a.Escalation);
                a.EscalatedLocally = 1;
                a.EscalationRefTime = now;
                changed = true;
            }
            // This alert comes back every 120 seconds while it is listed: an acknowledgement is
            // withdrawn, and as a warning it sounds again.
            if (!a.Remote && a.AlertId == 562 && ElapsedMs(now, a.EscalationRefTime) > 4 * kEscalationMs) {
                if (a.Acknowledged) {
                    a.Acknowledged = 0;
                    changed = true;
                }
                a.EscalationRefTime = now;
                if (a.Priority == 2) {
                    retrigger = true;
                    anyChange = true;
                }
            }
            // These two remote alerts only repeat their sound. Nothing in the record is reported
            // as changed, so no sentence or new revision follows.
            if (a.Remote && (a.AlertIdentifier == 18063 || a.AlertIdentifier == 18078) && !a.Acknowledged &&
                ElapsedMs(now, a.EscalationRefTime) > 4 * kEscalationMs) {
                a.EscalationRefTime = now;
                if (a.Priority == 2) {
                    retrigger = true;
                    anyChange = true;
                }
            }
            if (!BackupNavigatorAlarm.load() && !BackupNavigatorAlarmSent.load() && a.Active && !a.Acknowledged &&
                a.Priority > 2 && (a.CallsBackupNavigator || (kind2 && RemoteLinkActive)) &&
                ElapsedMs(now, std::max(a.EscalationRefTime, a.SilenceDeadline)) > kEscalationMs) {
                // Set at once, so the first due alert closes this branch for the others in this
                // tick; AlertsChanged counts those when 561 is raised below.
                BackupNavigatorAlarm.store(1);
                if (!a.BackupNavigatorCounted) {
                    a.BackupNavigatorCounted = 1;
                    if (kind2) a.EscalationOffset = (ReceivedAlf.EscalationOffset + 1) % 9;
                    a.Escalation = NextEscalation(a.Escalation);
                    changed = true;
                }
                if (BackupNavigatorAlarm.load() != BackupNavigatorAlarmSent.load())
                    host().SetBackupNavigatorOutputChanged();
                backupFired = true;
            }
            // Silencing lasts 30 seconds and then the sound returns. The first SilenceDeadline is
            // kept, so the backup navigator wait does not start over.
            if (!a.Remote && a.Silenced && !a.Acknowledged && ElapsedMs(now, a.SilenceTime) > kEscalationMs) {
                a.Silenced = 0;
                changed = true;
            }
            if (warningRepeated && !a.Acknowledged && !a.Silenced && a.Priority == 2) {
                // An unarmed warning uses up its first repeat on being armed; from the second on,
                // each repeat counts as an escalation.
                if (a.WarningRepeatArmed) {
                    if (kind2) a.EscalationOffset = (ReceivedAlf.EscalationOffset + 1) % 9;
                    a.Escalation = NextEscalation(a.Escalation);
                    changed = true;
                } else {
                    a.WarningRepeatArmed = 1;
                }
            }
            if (a.Priority <= 2 && ElapsedMs(now, a.RaiseTime) < kEscalationMs) youngLowPriority = true;
            // However many rules applied, the alert gets one new revision and one report per tick.
            if (changed) {
                a.LastChangeTime = now;
                if (kind2) a.RevisionOffset = (ReceivedAlf.RevisionOffset + 1) % 99;
                a.Revision = NextRevision(a.Revision);
                if (SentenceMode == 2) QueueAlfSentences(&a);
                anyChange = true;
            }
        }
        // GetDisplayState drops acknowledged warnings and cautions after 30 seconds. When the last
        // young one passes that age, this brings about one refresh so the panel lets go of it.
        if (RecentLowPriority && !youngLowPriority) anyChange = true;
        RecentLowPriority = youngLowPriority ? 1 : 0;
        if (retrigger) host().RetriggerMonitorWarning();
        // RaiseAlert runs AlertsChanged itself once 561 is added, so the plain call is needed only
        // otherwise.
        if (backupFired) RaiseAlert(1561, 561, "");
        else if (anyChange) AlertsChanged();

        bool commandsWaiting;
        {
            std::lock_guard lock(CommandLock);
            commandsWaiting = !CommandQueue.empty();
            // Commands for an owner that is not connected are dropped.
            if (commandsWaiting && !RemoteLinkActive) CommandQueue.clear();
        }
        // The state was copied under the lock, so the wake can happen after its release.
        if (commandsWaiting && RemoteLinkActive) host().WakeNP5000ComOutThread();
    } catch (...) {
        // A failure ends this tick quietly; the next tick runs normally.
    }
}

}  // namespace orveld
