// Alert commands (ACK, ACN, HBT, ARC) and the remote alerts of the track-control autopilot (ALF,
// ALC) of the alert manager. IEC 61162-1 bridge alert management sentences.
#include "chartprogram/alerts/AlarmManager.h"

#include "chartprogram/alerts/AlertSentences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace orveld {

namespace {

// Both ends of the range count, so 18000 and 18999 pass. ANZ alert 20084 lies outside it and is
// handled by its own branch in HandleAlf and ReconcileRemoteAlerts.
bool IsAnzRemote(const std::string& m, int id) { return m == "ANZ" && id >= 18000 && id <= 18999; }

// The whole token has to be a number: an empty token or "12a" fails because strtol must consume at
// least one character and stop at the terminator. On failure *out is left untouched, so callers
// must test the result before reading it.
bool ParseInt(const std::string& token, int* out) {
    if (token.empty() || token.size() > 12) return false;
    char* end = nullptr;
    long v = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0') return false;
    if (v < -2147483647L || v > 2147483647L) return false;
    *out = static_cast<int>(v);
    return true;
}

// Strips blanks but no other white space. A string of nothing but blanks gives an empty string,
// and once a first non-blank is found the search for the last one cannot fail.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

// The test for a negative port comes first, so a settings index of -1 matches no port, not even a
// caller that passes -1 itself.
bool AlarmManager::IsAlarmPort(int port) const {
    return port >= 0 && port == m_settings.alarmPortIndex;
}

// Wider than IsAlarmPort: ACN, ARC, ALF and ALC are accepted from either alarm port or the
// autopilot port, while ACK and HBT are taken from the first alarm port alone.
bool AlarmManager::IsAlertCommandPort(int port) const {
    if (port < 0) return false;
    return port == m_settings.alarmPortIndex || port == m_settings.secondAlarmPortIndex ||
           port == m_settings.autopilotPortIndex;
}

// Builds, for example, "$EIACN,<time>,ANZ,18067,3,Q,C" and then adds the checksum. Instance 0 is
// written as an empty field, and an empty talker becomes "AA". The closing C is the status that
// HandleAcn also demands of incoming ACN sentences.
std::string AlarmManager::FormatAcnSentence(const std::string& talker, const std::string& manufacturer,
                                            int identifier, int instance, char command) const {
    std::string s = "$" + (talker.empty() ? std::string("AA") : talker) + "ACN," + FormatTimeHmsMs(ShipLocalTime()) +
                    "," + manufacturer + "," + std::to_string(identifier) + "," +
                    (instance > 0 ? std::to_string(instance) : std::string()) + "," + std::string(1, command) + ",C";
    return WithNmeaChecksum(s);
}

void AlarmManager::QueueAcn(const TAlarm& alert, char command, const std::string& talker) {
    QueueCommandSentence(FormatAcnSentence(talker, alert.Manufacturer, alert.AlertIdentifier, alert.Instance, command),
                         true);
}

// Refuses a command by echoing its manufacturer, identifier, instance and command letter, so that
// the sender can tell which request was turned down. As in the ACN, instance 0 becomes an empty
// field. The sentence goes to the alarm port queue, not to the command queue that QueueAcn uses.
void AlarmManager::QueueArc(const std::string& manufacturer, int identifier, int instance, char command) {
    std::string s = "$EIARC," + FormatTimeHmsMs(ShipLocalTime()) + "," + manufacturer + "," +
                    std::to_string(identifier) + "," + (instance != 0 ? std::to_string(instance) : std::string()) +
                    "," + std::string(1, command);
    QueueAlarmPortSentence(WithNmeaChecksum(s), true);
}

// Applies an ACK to every alert that shows the given display number, since several alerts may
// share one. Depending on settings and ownership the ACK silences, is forwarded as an ACN, or
// acknowledges here. It is ignored unless SentenceMode is 1.
void AlarmManager::HandleAck(int port, int number) {
    if (!IsAlarmPort(port) || SentenceMode != 1) return;
    if (number == -1 && !m_settings.alarm_receive_ack_silence) {
        // An ACK without a number is the alarm panel's keep-alive.
        host().RestartSensorTimeout(21, 59);
        return;
    }
    if (number == -1) {
        SilenceAll();
        return;
    }
    bool matched = false;
    // Copies of the alerts whose Acknowledge returned true. They have to be copies because the
    // alert itself may be erased a few lines later, and AfterAcknowledge runs once the loop no
    // longer holds an index or a reference into Alerts.
    std::vector<TAlarm> kept;
    for (std::size_t i = 0; i < Alerts.size();) {
        TAlarm& a = Alerts[i];
        if (a.DisplayNumber != number) {
            ++i;
            continue;
        }
        matched = true;
        // remote_silence turns an ACK into a silence for every category, while the second setting
        // does so for category A alone. This comes before the test for Acknowledged, so an
        // acknowledged alert also takes this path.
        const bool silence = m_settings.remote_silence ||
                             (m_settings.alarm_receive_ack_cat_a_silence && a.Category == 'A');
        if (silence) {
            if (IsRemoteOwned(a)) {
                QueueAcn(a, 'S');
            } else {
                SilenceHere(a);
            }
            ++i;
            continue;
        }
        if (a.Acknowledged) {
            ++i;
            continue;
        }
        // The state of a remotely owned alert is not touched here. The request goes out as an ACN,
        // and the local copy changes when the owner reports the new state in an ALF, which
        // HandleAlf merges.
        if (IsRemoteOwned(a)) {
            QueueAcn(a, 'A');
            ++i;
            continue;
        }
        a.LastChangeTime = ShipLocalTime();
        a.Revision = NextRevision(a.Revision);
        if (a.Acknowledge(RemoteLinkActive != 0)) kept.push_back(a);
        // Acknowledging an alert whose condition has already gone ends it. The ALR is queued
        // before the erase because it is built from the entry. After the erase the next alert has
        // moved to index i, so i must not advance.
        if (!a.Active) {
            if (m_settings.alarm_send_remove_alr) QueueAlr(a);
            Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    bool changed = false;
    // AfterAcknowledge stands to the left of the ||, so it runs for each kept alert. With the
    // operands swapped, the first true result would skip the remaining calls.
    for (const TAlarm& k : kept) changed = AfterAcknowledge(k.SourceId, k.AlertId, true) || changed;
    if (matched || changed) AlertsChanged();
}

// Handles one alert command: A acknowledges, S silences, Q asks for the alert's sentences and O
// asks to transfer responsibility. Malformed fields are dropped without a reply, whereas a
// well-formed command that cannot be carried out is answered with an ARC. A sentence from an
// unexpected port just raises m_rejectedCommands.
void AlarmManager::HandleAcn(int port, const std::string& talker, const std::string& manufacturerIn, int id,
                             int instance, char command, char status) {
    if (!IsAlertCommandPort(port)) {
        ++m_rejectedCommands;
        return;
    }
    // A manufacturer field of "0" is treated as an empty one, both in the search below and in the
    // ARC replies.
    const std::string m = manufacturerIn == "0" ? std::string() : manufacturerIn;
    if (id < 1 || id > 9999999) return;
    if (id < 10000 && m.empty() && !m_settings.alarm_ignore_alf_mnemonic) return;
    if (instance < 0 || instance > 999999) return;
    if (command != 'A' && command != 'O' && command != 'Q' && command != 'S') return;
    if (status != 'C') return;

    // The first match wins. With alarm_ignore_alf_mnemonic set, the identifier and instance decide
    // alone and the manufacturer is not compared.
    int found = -1;
    for (std::size_t i = 0; i < Alerts.size(); ++i) {
        const TAlarm& a = Alerts[i];
        if (a.AlertIdentifier == id && a.Instance == instance &&
            (m_settings.alarm_ignore_alf_mnemonic || a.Manufacturer == m)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found < 0) {
        QueueArc(m, id, instance, command);
        return;
    }
    TAlarm& a = Alerts[found];
    // A query is answered from the local list before ownership is looked at, so remote alerts are
    // reported from their local copy and nothing is forwarded.
    if (command == 'Q') {
        QueueAlfSentences(&a);
        return;
    }
    if (IsRemoteOwned(a)) {
        if (command == 'A' && a.Category == 'A') {
            QueueArc(m, id, instance, command);
            return;
        }
        // Remembers the forwarded command. If its owner refuses it, HandleArc compares the
        // incoming ARC with these four fields and passes the refusal on. There is one such slot,
        // so a later forwarded ACN replaces the earlier one.
        AcnManufacturer = a.Manufacturer;
        AcnIdentifier = a.AlertIdentifier;
        AcnInstance = a.Instance;
        AcnCommand = command;
        QueueAcn(a, command, a.Category == 'B' ? "EI" : "II");
        return;
    }
    if (command == 'O') {
        QueueArc(m, id, instance, command);
        return;
    }
    if (command == 'S') {
        // Cautions (priority 1) cannot be silenced and are refused. An alert that is already
        // acknowledged or silenced is left alone without a reply, so a repeated S does not change
        // its state.
        if (a.Priority < 2) {
            QueueArc(m, id, instance, command);
            return;
        }
        if (a.Acknowledged || a.Silenced) return;
        SilenceHere(a);
        QueueAlfSentences(&a);
        AlertsChanged();
        return;
    }
    // 'A': category A alerts are acknowledged only on the bridge where they are shown (IEC 62923).
    if (a.Category == 'A' || a.Category == 'C' || a.Priority == 1) {
        QueueArc(m, id, instance, command);
        return;
    }
    if (a.Acknowledged) return;
    a.LastChangeTime = ShipLocalTime();
    a.Revision = NextRevision(a.Revision);
    // The identifiers are saved by value because `a` refers into Alerts and may be erased before
    // AfterAcknowledge runs. The ALF is queued ahead of the erase so that the final state of an
    // alert that ends here is still reported.
    std::vector<std::pair<int, int>> kept;
    if (a.Acknowledge(RemoteLinkActive != 0)) kept.emplace_back(a.SourceId, a.AlertId);
    QueueAlfSentences(&a);
    if (!a.Active) Alerts.erase(Alerts.begin() + found);
    for (const auto& [s, i] : kept) AfterAcknowledge(s, i, true);
    AlertsChanged();
}

// Restarts the supervision of the heartbeat sender. An interval of 30.5 is rounded up to 31 and
// gets a margin of 10, so timeout 20 is set to 41. A repeated sequence number does not restart it,
// so a sender stuck on one number times out.
void AlarmManager::HandleHeartbeat(int port, float interval, char status, int sequence) {
    if (!IsAlarmPort(port)) return;
    // Written as !(interval > 0) so that NaN is refused as well. The upper limit keeps the later
    // cast to int in range.
    if (!(interval > 0.0f) || !std::isfinite(interval) || interval > 1.0e6f) return;
    if (status != 'A') return;
    if (sequence < 0 || sequence > 9 || sequence == LastHeartbeatSequence) return;
    LastHeartbeatSequence = sequence;
    host().RestartSensorTimeout(20, static_cast<int>(std::ceil(interval)) + 10);
}

// A refusal from the remote side. It is passed on to the alarm port when it matches the last
// command that HandleAcn forwarded. ACNs sent by HandleAck or by the ALC comparison are not
// recorded there. Every well-formed ARC also marks the remote link as active.
void AlarmManager::HandleArc(int port, const std::string& time, const std::string& m, int id, int instance,
                             char command) {
    if (!IsAlertCommandPort(port)) {
        ++m_rejectedCommands;
        return;
    }
    if (id < 0 || id > 9999999) return;
    if (id < 10000 && !m.empty()) return;
    if (instance < 0 || instance > 999999) return;
    if (command != 'A' && command != 'O' && command != 'Q' && command != 'S') return;
    RemoteLinkActive = 1;
    if (m == AcnManufacturer && id == AcnIdentifier && instance == AcnInstance && command == AcnCommand)
        QueueArc(m, id, instance, command);
}

// Times are in days, so 86400000 converts the difference to milliseconds, and the result is true
// for less than 5 seconds. A difference that is not finite counts as recent, which also keeps it
// away from llround.
bool AlarmManager::RemoteAlertActivatedRecently() const {
    const double ms = (ShipLocalTime() - LastRemoteChangeTime) * 86400000.0;
    if (!std::isfinite(ms)) return true;
    return std::llround(ms) < 5000;
}

// ---------------------------------------------------------------- received ALF

bool AlarmManager::ReadReceivedAlf(int total, int number, int sequence, char category, char priority, char state,
                                   const std::string& m, int id, int instance, int revision, int escalation,
                                   const std::string& rawText) {
    if (total < 1 || total > 2 || number < 1 || number > 2 || number > total || sequence < 0 || sequence > 9)
        return false;
    // Category, priority and state are checked and stored for the first sentence alone; those
    // fields are ignored in the second.
    if (number == 1) {
        if (category != 'A' && category != 'B' && category != 'C') return false;
        if (std::string_view("ACEW_").find(priority) == std::string_view::npos || priority == '\0') return false;
        if (std::string_view("ANOSUV").find(state) == std::string_view::npos || state == '\0') return false;
    }
    if (id < 1 || id > 9999999 || (id < 10000 && !m.empty())) return false;
    if (instance < 0 || instance > 999999 || revision < 1 || revision > 99 || escalation < 0 || escalation > 9)
        return false;
    // Undoes the text encoding: an underscore becomes a blank and the three characters ^B0 become
    // the single byte B0 hex. The loop's own increment accounts for the third character, hence i
    // += 2. The 16-character limit below applies to the decoded text.
    std::string text;
    for (std::size_t i = 0; i < rawText.size(); ++i) {
        if (rawText[i] == '_') text += ' ';
        else if (rawText.compare(i, 3, "^B0") == 0) {
            text += '\xB0';
            i += 2;
        } else text += rawText[i];
    }
    TAlarm& r = ReceivedAlf;
    if (number == 1) {
        if (text.size() > 16) return false;
        const double now = ShipLocalTime();
        r.SecondSentencePending = total == 2 ? 1 : 0;
        r.SequenceId = sequence;
        // The source number is derived from the instance, so instance 3 becomes source 18003 and
        // instances of one alert remain distinct.
        r.SourceId = 18000 + instance;
        r.DisplayNumber = id;
        r.RaiseTime = now;
        // These three alerts get AlertId 2 and, further down, the flags for escalating a warning
        // to an alarm and for calling the backup navigator. AlertId 1 is what HandleAlf requires
        // before it sets LastRemoteChangeTime.
        const bool kind2 = m == "ANZ" && (id == 18067 || id == 18072 || id == 18073);
        r.AlertId = kind2 ? 2 : 1;
        r.Remote = 1;
        r.TextHeight = 15;
        r.PanelText = text;
        r.Text = text;
        r.ObjectId = AlarmObjectId{};
        r.ExtraText.clear();
        r.ClearOnAcknowledge = 0;
        // Priorities are ordered as numbers, E 4, A 3, W 2 and C 1, so that they can be compared.
        // The underscore, which the check above admits, falls through to 3.
        r.Priority = priority == 'E' ? 4 : priority == 'A' ? 3 : priority == 'W' ? 2 : priority == 'C' ? 1 : 3;
        r.Category = category;
        r.Manufacturer = m;
        r.AlertIdentifier = id;
        r.Instance = instance;
        r.Revision = r.ReceivedRevision = revision;
        r.Escalation = r.ReceivedEscalation = escalation;
        r.LastChangeTime = r.RaiseTime;
        r.Active = r.Acknowledged = r.Silenced = r.ResponsibilityTransferred = 0;
        switch (state) {
            case 'V':
                r.Active = 1;
                // An active caution is stored as acknowledged from the start, so it does not wait
                // for an acknowledgement.
                if (r.Priority == 1) r.Acknowledged = 1;
                break;
            case 'S':
                r.Active = 1;
                r.Silenced = 1;
                r.SilenceTime = r.RaiseTime;
                break;
            case 'A':
            case 'O':
                r.Active = 1;
                r.Acknowledged = 1;
                break;
            // Acknowledged and no longer active is the finished state: HandleAlf removes a listed
            // alert that reaches it and does not list a new one.
            case 'N': r.Acknowledged = 1; break;
            default: break;   // 'U': rectified, unacknowledged
        }
        r.EscalateWarningToAlarm = r.CallsBackupNavigator = kind2 ? 1 : 0;
        return true;
    }
    // The second sentence must carry the sequence, identity, revision and escalation of the stored
    // first one. This prevents the text of one alert from being joined to another when sentences
    // are lost or interleaved. Its text then replaces the first sentence's text, and the panel
    // title is derived from it.
    if (sequence != r.SequenceId || m != r.Manufacturer || id != r.AlertIdentifier || instance != r.Instance ||
        revision != r.ReceivedRevision || escalation != r.ReceivedEscalation)
        return false;
    r.Text = text;
    r.SecondSentencePending = 0;
    BuildRemoteAlertTitle(r);
    return true;
}

// Makes a panel title of one or two lines from the first 40 characters. Up to 20 characters stay
// on one line. Longer text is split at the blank nearest the middle.
void AlarmManager::BuildRemoteAlertTitle(TAlarm& alert) const {
    std::string t = Trim(alert.Text.substr(0, 40));
    if (t.size() <= 20) {
        alert.PanelText = t;
        return;
    }
    const std::size_t len = t.size();
    const std::size_t middle = len / 2;   // 1-based position of the middle character
    std::size_t split = middle;
    // Searches outwards by up to five places, the right side first. For 25 characters the middle
    // is 12, so positions 12, 13, 11, 14, 10 and so on are tried. If no blank is found, the text
    // is cut after character 12, even inside a word.
    for (std::size_t d = 0; d <= 5; ++d) {
        std::size_t up = middle + d, down = middle >= d ? middle - d : 0;
        if (up >= 1 && up <= len && t[up - 1] == ' ') {
            split = up;
            break;
        }
        if (down >= 1 && t[down - 1] == ' ') {
            split = down;
            break;
        }
    }
    alert.PanelText = Trim(t.substr(0, split)) + "\n" + Trim(t.substr(split));
}

// Merges a received ALF into the alert list. A known alert is updated while its local bookkeeping
// survives, an unknown one is added, and a finished one is removed. The list is searched by
// manufacturer, identifier and instance among remote alerts.
void AlarmManager::HandleAlf(int port, int total, int number, int sequence, const std::string& time, char category,
                             char priority, char state, const std::string& m, int id, int instance, int revision,
                             int escalation, const std::string& text) {
    if (!IsAlertCommandPort(port)) {
        ++m_rejectedCommands;
        return;
    }
    // The destructor restarts timeout 23 on every way out of the function, so even an unreadable
    // sentence counts as a sign of life. Sentences from a rejected port have returned before this
    // point and do not count.
    struct RestartSupervision {
        AlarmHost& h;
        ~RestartSupervision() { h.RestartSensorTimeout(23, 35); }
    } restart{host()};
    try {
        if (!ReadReceivedAlf(total, number, sequence, category, priority, state, m, id, instance, revision, escalation,
                             text))
            return;
        RemoteLinkActive = 1;
        TAlarm& r = ReceivedAlf;
        if (r.SecondSentencePending) return;
        // Alert 20084 never enters the list. Its active state is kept as the backup navigator
        // request, and AlertsChanged is called when that value differs from the previous one.
        if (r.Manufacturer == "ANZ" && r.AlertIdentifier == 20084) {
            const std::uint8_t request = r.Active;
            if (request != RemoteBackupNavigatorRequest) {
                RemoteBackupNavigatorRequest = request;
                AlertsChanged();
            }
            return;
        }
        if (!IsAnzRemote(r.Manufacturer, r.AlertIdentifier)) return;

        // alarmPending is taken before the list is touched. It tells whether an unacknowledged,
        // unsilenced alert above warning priority exists, which decides below how a new warning is
        // announced.
        bool alarmPending = false, matched = false, changed = false;
        for (const TAlarm& a : Alerts)
            if (a.Priority > 2 && !a.Acknowledged && !a.Silenced) alarmPending = true;
        for (std::size_t i = 0; i < Alerts.size();) {
            TAlarm& a = Alerts[i];
            if (!(a.Remote && a.Manufacturer == r.Manufacturer && a.AlertIdentifier == r.AlertIdentifier &&
                  a.Instance == r.Instance)) {
                ++i;
                continue;
            }
            matched = true;
            // An unchanged revision means the alert has already been merged, so repeats of the
            // same ALF have no effect. The comparison uses the revision as received, not the one
            // with the local offset added.
            if (a.ReceivedRevision == r.ReceivedRevision) {
                ++i;
                continue;
            }
            // The whole entry is overwritten by r further down, so everything this program tracks
            // itself must first be carried from the old entry into r. A new local field in TAlarm
            // needs a line here too, or it is lost on each update.
            r.RaiseTime = a.RaiseTime;
            r.EscalationRefTime = a.EscalationRefTime;
            r.SilenceCount = a.SilenceCount;
            r.SilenceDeadline = a.SilenceDeadline;
            r.RevisionOffset = a.RevisionOffset;
            r.EscalationOffset = a.EscalationOffset;
            r.EscalatedLocally = a.EscalatedLocally;
            r.BackupNavigatorCounted = a.BackupNavigatorCounted;
            r.WarningRepeatArmed = a.WarningRepeatArmed;
            if (a.AlertId == 1 && a.Priority >= 2 && !a.Active && r.Active) LastRemoteChangeTime = r.LastChangeTime;
            // A warning that the remote side raises to an alarm starts its escalation period anew.
            // In the other case the remote escalation catches up with a local one: received 1 plus
            // offset 1 showed 2, and when 2 is received the offset drops to 0, so 2 is still shown
            // and nothing is counted twice.
            if (a.Priority == 2 && r.Priority > 2) {
                r.EscalationRefTime = r.LastChangeTime;
            } else if (r.Priority > 2 && a.EscalatedLocally && a.EscalationOffset > 0 &&
                       a.ReceivedEscalation < r.ReceivedEscalation) {
                r.EscalationOffset -= 1;
                r.EscalatedLocally = 0;
            }
            // Once an alert is above warning here, a lower received priority does not take it
            // below 3. A local alarm of 3 that is received as a warning of 2 stays at 3.
            if (a.Priority > 2 && r.Priority < a.Priority && r.Priority < 3) r.Priority = 3;
            // Counts the change from sounding to silenced, not repeated reports of silence. Just
            // the first silence sets the deadline, so silencing again does not postpone it.
            if (!a.Silenced && r.Silenced) {
                r.SilenceCount = a.SilenceCount + 1;
                if (a.SilenceCount == 0) r.SilenceDeadline = r.LastChangeTime + EscalationTime;
            }
            // The numbers shown are the received ones plus the local offsets, wrapped past zero:
            // escalation 10 becomes 1, and a received revision of 98 with offset 3 gives 101,
            // which becomes 2.
            r.Escalation = r.ReceivedEscalation + r.EscalationOffset;
            if (r.Escalation >= 10) r.Escalation %= 9;
            r.Revision = r.ReceivedRevision + r.RevisionOffset;
            if (r.Revision >= 100) r.Revision %= 99;
            // The serial belongs to the list entry and not to the sentence, so it is saved across
            // the assignment.
            const std::uint64_t serial = a.Serial;
            a = r;
            a.Serial = serial;
            if (SentenceMode == 2) QueueAlfSentences(&a);
            changed = true;
            if (a.Acknowledged && !a.Active) {
                Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
        }
        if (!matched) {
            // In SentenceMode 2 the ALF is passed on even when the alert is already finished and
            // will not be listed.
            if (SentenceMode == 2) QueueAlfSentences(&r);
            if (r.Active || !r.Acknowledged) {
                // Works on a copy because ReceivedAlf is reused for the next sentence. The offsets
                // start at zero, so the received revision and escalation are at first the ones
                // shown.
                TAlarm n = r;
                n.Serial = m_nextSerial++;
                n.EscalationRefTime = n.SilenceDeadline = n.RaiseTime;
                n.SilenceCount = 0;
                n.ReceivedRevision = n.Revision;
                n.ReceivedEscalation = n.Escalation;
                n.RevisionOffset = n.EscalationOffset = 0;
                n.EscalatedLocally = n.BackupNavigatorCounted = n.WarningRepeatArmed = 0;
                if (n.Active && n.AlertId == 1 && n.Priority >= 2) LastRemoteChangeTime = n.LastChangeTime;
                // A new warning sounds at once unless an alarm is pending. In that case the entry
                // is marked with WarningRepeatArmed instead.
                if (n.Priority == 2) {
                    if (!alarmPending) host().RetriggerMonitorWarning();
                    else n.WarningRepeatArmed = 1;
                }
                // A full list takes the alert if MakeRoomForNewAlert succeeds; otherwise it is
                // dropped and no change is reported.
                if (static_cast<int>(Alerts.size()) < kMaxActiveAlerts || MakeRoomForNewAlert()) {
                    Alerts.push_back(std::move(n));
                    SortAlerts();
                    changed = true;
                }
            }
        }
        if (changed) AlertsChanged();
    } catch (...) {
        // A sentence that cannot be read is dropped.
    }
}

// ---------------------------------------------------------------- received ALC

void AlarmManager::HandleAlc(int port, const std::string& text) {
    if (!IsAlertCommandPort(port)) {
        ++m_rejectedCommands;
        return;
    }
    struct RestartSupervision {
        AlarmHost& h;
        ~RestartSupervision() { h.RestartSensorTimeout(23, 35); }
    } restart{host()};
    if (text.empty() || text.size() > 77) return;
    try {
        std::vector<std::string> tokens;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t sp = text.find(' ', start);
            if (sp == std::string::npos) sp = text.size();
            if (sp > start) tokens.push_back(text.substr(start, sp - start));
            start = sp + 1;
        }
        if (tokens.empty() || tokens[0].find("ALC") == std::string::npos) return;
        int header[4];
        for (int k = 0; k < 4; ++k)
            if (static_cast<std::size_t>(k + 1) >= tokens.size() || !ParseInt(tokens[k + 1], &header[k])) return;
        const int total = header[0], number = header[1], sequence = header[2], entries = header[3];
        const bool headerAccepted = total >= 1 && total <= 99 && number >= 1 && number <= 99 && number <= total &&
                                    sequence >= 0 && sequence <= 99 && entries >= 0;
        HandleAlcHeader(total, number, sequence, entries);
        if (!headerAccepted) return;
        // Entries start at token 5, so the first takes tokens 5 to 8 and the second 9 to 12. A
        // short or unreadable sentence stops here with fewer entries than announced. It is then
        // not marked complete, and no alerts are removed on its account.
        std::size_t t = 5;
        for (int e = 0; e < entries; ++e) {
            if (t + 3 >= tokens.size()) return;
            int id, instance, revision;
            if (!ParseInt(tokens[t + 1], &id) || !ParseInt(tokens[t + 2], &instance) ||
                !ParseInt(tokens[t + 3], &revision))
                return;
            HandleAlcEntry(tokens[t], id, instance, revision);
            t += 4;
        }
    } catch (...) {
        // A sentence that cannot be read is dropped.
    }
}

// Sentence 1 starts a new list with one completeness flag per sentence. Later sentences must have
// the same sequence number and total. Each new header also closes the sentence before it, by
// comparing the entries received with those announced.
void AlarmManager::HandleAlcHeader(int total, int number, int sequence, int entries) {
    if (total < 1 || total > 99 || number < 1 || number > 99 || number > total || sequence < 0 || sequence > 99 ||
        entries < 0)
        return;
    RemoteLinkActive = 1;
    if (number == 1) {
        AlcEntries.clear();
        AlcReceived.assign(static_cast<std::size_t>(total), false);
        AlcSequenceId = sequence;
        AlcTotal = total;
    } else {
        if (sequence != AlcSequenceId || total != AlcTotal) return;
        if (AlcCurrentIndex >= 0 && static_cast<std::size_t>(AlcCurrentIndex) < AlcReceived.size())
            AlcReceived[AlcCurrentIndex] = AlcEntriesReceived == AlcEntriesAnnounced;
    }
    AlcEntriesReceived = 0;
    AlcEntriesAnnounced = entries;
    AlcCurrentIndex = number - 1;
    // The last sentence has no following header to close it. Without entries it is closed here;
    // with entries, HandleAlcEntry closes it at the last one.
    if (number == total && entries == 0) {
        if (static_cast<std::size_t>(AlcCurrentIndex) < AlcReceived.size()) AlcReceived[AlcCurrentIndex] = true;
        ReconcileRemoteAlerts();
    }
}

// A refused entry is not counted, which leaves its sentence incomplete and so holds back the
// comparison of the whole list. Surplus entries in the last sentence are ignored.
void AlarmManager::HandleAlcEntry(const std::string& m, int id, int instance, int revision) {
    if (id < 0 || id > 9999999 || (id < 10000 && !m.empty())) return;
    if (instance < 0 || instance > 999999 || revision < 1 || revision > 99) return;
    const bool lastSentence = AlcCurrentIndex == AlcTotal - 1;
    if (lastSentence && AlcEntriesReceived >= AlcEntriesAnnounced) return;
    RemoteLinkActive = 1;
    AlcEntries.push_back(TALCEntry{m, id, instance, revision});
    ++AlcEntriesReceived;
    if (lastSentence && AlcEntriesReceived == AlcEntriesAnnounced) {
        if (static_cast<std::size_t>(AlcCurrentIndex) < AlcReceived.size()) AlcReceived[AlcCurrentIndex] = true;
        ReconcileRemoteAlerts();
    }
}

// Brings the local remote alerts into line with a complete ALC list. It needs every flag set,
// because an alert from a lost sentence would otherwise look as if it had ended and be removed.
void AlarmManager::ReconcileRemoteAlerts() {
    if (AlcTotal < 1 || AlcReceived.size() < static_cast<std::size_t>(AlcTotal)) return;
    if (!std::all_of(AlcReceived.begin(), AlcReceived.end(), [](bool b) { return b; })) return;
    bool changed = false;
    for (std::size_t i = 0; i < Alerts.size();) {
        TAlarm& a = Alerts[i];
        if (!a.Remote) {
            ++i;
            continue;
        }
        const TALCEntry* entry = nullptr;
        for (const TALCEntry& e : AlcEntries)
            if (IsAnzRemote(e.Manufacturer, e.AlertIdentifier) && e.Manufacturer == a.Manufacturer &&
                e.AlertIdentifier == a.AlertIdentifier && e.Instance == a.Instance) {
                entry = &e;
                break;
            }
        if (entry) {
            // The ALC carries no state or text, so a differing revision is resolved by asking for
            // the alert's ALF with command Q. The entry stays as it is until that ALF arrives.
            if (entry->Revision != a.ReceivedRevision)
                QueueCommandSentence(
                    FormatAcnSentence("EI", entry->Manufacturer, entry->AlertIdentifier, entry->Instance, 'Q'), true);
            ++i;
            continue;
        }
        // An alert missing from the list is over. Its final state, inactive and acknowledged, is
        // set first because the outgoing sentence is built from the entry, and the erase comes
        // last.
        a.LastChangeTime = ShipLocalTime();
        a.Revision = NextRevision(a.Revision);
        a.Active = 0;
        a.Acknowledged = 1;
        a.ResponsibilityTransferred = 0;
        if (SentenceMode == 1 && m_settings.alarm_send_remove_alr) QueueAlr(a);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    if (!AlcEntries.empty()) {
        bool backupListed = false;
        for (const TALCEntry& e : AlcEntries) {
            if (e.Manufacturer != "ANZ") continue;
            if (e.AlertIdentifier == 20084) backupListed = true;
            if (!IsAnzRemote(e.Manufacturer, e.AlertIdentifier)) continue;
            // Alerts that are listed remotely but unknown here are requested with Q as well;
            // HandleAlf adds them when the answer comes. Entry 20084 is never requested, but its
            // absence from a non-empty list withdraws the backup navigator request.
            const bool known = std::any_of(Alerts.begin(), Alerts.end(), [&](const TAlarm& a) {
                return a.Remote && a.Manufacturer == e.Manufacturer && a.AlertIdentifier == e.AlertIdentifier &&
                       a.Instance == e.Instance;
            });
            if (!known)
                QueueCommandSentence(FormatAcnSentence("EI", e.Manufacturer, e.AlertIdentifier, e.Instance, 'Q'), true);
        }
        if (!backupListed && RemoteBackupNavigatorRequest) {
            RemoteBackupNavigatorRequest = 0;
            changed = true;
        }
    }
    if (changed) AlertsChanged();
}

}  // namespace orveld
