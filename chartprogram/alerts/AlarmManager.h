// The alert manager: every alarm, warning and caution of the chart program and the alerts that the
// track-control autopilot reports, with the alert sentences exchanged with the bridge alert system
// (IEC 61162-1 ALR; ALF, ALC, HBT, ACN and ARC of bridge alert management, IEC 62923).
//
// Thread safety: everything runs on the main thread except the queue operations (Take/Return...,
// called by the serial output threads), NoteWarningRepeated (display-monitor thread) and
// LatchBackupNavigatorAlarm / GetSentBackupNavigatorAlarm (sentence output thread). Each queue has
// its own mutex and no code holds two of them at once; the flags those threads touch are atomics.
// Ownership: the main window creates the single manager (SetAlarmManagerInstance) and frees it last.
// The host (AlarmHost) is borrowed and must outlive the manager.
//
// Example:
//   orveld::AlarmManager alarms(settings.alarm_legacy_mode, settings);
//   alarms.SetHost(&host);
//   alarms.SetAlertMode(settings.alarm_com_type);
//   alarms.RaiseAlert(1264, 264, "");   // "Lost Sensor Position 2"
//   alarms.PeriodicTick();              // once a second
#pragma once

#include "chartprogram/alerts/AlarmTypes.h"
#include "chartprogram/common/AlertInterfaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

class AlarmManager {
public:
    // Owner callback: (code 0, AntiGroundingUpdating, 0, 0, empty text).
    using ChangedCallback = std::function<void(int, int, int, int, const std::string&)>;

    explicit AlarmManager(bool legacyMode, const AlarmSettings& settings = AlarmSettings{});
    ~AlarmManager();
    AlarmManager(const AlarmManager&) = delete;
    AlarmManager& operator=(const AlarmManager&) = delete;

    void SetHost(AlarmHost* host) { m_host = host; }
    void SetOnChanged(ChangedCallback cb) { OnChanged = std::move(cb); }
    void SetSettings(const AlarmSettings& settings) { m_settings = settings; }
    [[nodiscard]] const AlarmSettings& Settings() const { return m_settings; }

    // --- model (table, modes, numbering)
    // 0 none, 1 ALR, 2 ALF/ALC/HBT. Outside 0..2 nothing changes; returns the argument.
    int SetAlertMode(int mode);
    [[nodiscard]] int GetAlertMode() const { return SentenceMode; }
    [[nodiscard]] int NextDisplayNumber();
    [[nodiscard]] const std::vector<TAlarmBoxMsg>& GetDefinitions() const { return Definitions; }
    [[nodiscard]] const std::vector<TAlarm>& GetAlerts() const { return Alerts; }
    [[nodiscard]] double ShipLocalTime() const;

    // --- raising and clearing
    void RaiseAlert(int sourceId, int alertId, const std::string& text,
                    const AlarmObjectId* objectId = nullptr, const std::string* extraText = nullptr);
    int ClearAlert(int sourceId, int alertId, const AlarmObjectId* objectId = nullptr, bool quiet = false);
    void AlertsChanged();
    // Alerts dropped by the 100-alert limit since construction.
    [[nodiscard]] int OverflowDropCount() const { return m_overflowDrops; }

    // --- acknowledging, silencing, escalating
    void AcknowledgeAlert(int sourceId, int alertId, const AlarmObjectId* objectId = nullptr);
    void AcknowledgeTopAlert();
    [[nodiscard]] bool GetTopUnacknowledged(int* sourceId, int* alertId) const;
    void AcknowledgeAll(std::optional<double> limit = std::nullopt);
    bool AcknowledgeBySource(int sourceId);
    int AcknowledgeByNumber(int number);
    int SilenceByNumber(int number);
    void SilenceAll();
    void EscalateAlert(int sourceId, int alertId, int priority, int newAlertId, int newSourceId,
                       const std::string& text);
    bool AfterAcknowledge(int sourceId, int alertId, bool quiet);

    // --- display state and queries
    bool GetDisplayState(bool* alarmStyle, bool* cautionStyle, bool* alarmSounding, bool* warningSounding,
                         bool* acknowledged, bool* dangerActive, std::string* title, int* titleHeight,
                         TAlarm* shown = nullptr);
    void CopyAlerts(std::vector<TAlarm>* out, double* timeOut = nullptr);
    void CountAlerts(int* alarms, int* warnings, int* cautions, int* unacknowledged = nullptr) const;
    [[nodiscard]] bool IsAlertActive(int alertId) const;
    void SetSuspended(bool suspended);
    [[nodiscard]] bool IsSuspended() const { return Suspended != 0; }

    // --- sentence queues (queue A alarm port, B second alarm port, C autopilot commands)
    void QueueAlarmPortSentence(const std::string& text, bool wake);
    void QueueAlfSentences(TAlarm* alert);
    void QueueAlcSentences();
    void TakeAlarmPortSentences(std::vector<std::string>* out);
    void ReturnAlarmPortSentences(const std::vector<std::string>& sentences);
    void QueueSecondPortSentence(const std::string& text, bool wake);
    void TakeSecondPortSentences(std::vector<std::string>* out);
    void ReturnSecondPortSentences(const std::vector<std::string>& sentences);
    void QueueCommandSentence(const std::string& text, bool wake);
    void TakeCommandSentences(std::vector<std::string>* out);
    void ReturnCommandSentences(const std::vector<std::string>& sentences);

    // --- periodic tick, once a second on the main thread
    void PeriodicTick();

    // --- received alert sentences. port is the receiving port index (0..11 COM1..COM12, 12..17
    // network links). ACK and HBT are taken only from the alarm port; ACN, ARC, ALF and ALC only from
    // the alarm port, the second alarm port or the autopilot port (IsAlertCommandPort); others are
    // ignored and counted (RejectedCommandCount).
    [[nodiscard]] bool IsAlarmPort(int port) const;
    [[nodiscard]] bool IsAlertCommandPort(int port) const;
    [[nodiscard]] int RejectedCommandCount() const { return m_rejectedCommands; }
    // ACK (mode 1 only): number -1 when absent; without alarm_receive_ack_silence such an ACK is the
    // alarm panel's keep-alive and restarts sensor slot 21 for 59 s.
    void HandleAck(int port, int number);
    void HandleAcn(int port, const std::string& talker, const std::string& manufacturer, int identifier,
                   int instance, char command, char status);
    void HandleHeartbeat(int port, float intervalSeconds, char status, int sequence);
    void HandleArc(int port, const std::string& time, const std::string& manufacturer, int identifier,
                   int instance, char command);
    void HandleAlf(int port, int total, int number, int sequence, const std::string& time, char category,
                   char priority, char state, const std::string& manufacturer, int identifier, int instance,
                   int revision, int escalation, const std::string& text);
    // ALC: the sentence as one token, fields separated by single spaces, empty fields "0", no
    // checksum. ALF and ALC from an accepted port restart sensor slot 23 for 35 s.
    void HandleAlc(int port, const std::string& text);
    [[nodiscard]] std::string FormatAcnSentence(const std::string& talker, const std::string& manufacturer,
                                                int identifier, int instance, char command) const;
    void SetRemoteLinkActive(bool active) { RemoteLinkActive = active ? 1 : 0; }
    [[nodiscard]] bool GetRemoteLinkActive() const { return RemoteLinkActive != 0; }
    [[nodiscard]] bool RemoteAlertActivatedRecently() const;
    [[nodiscard]] bool GetRemoteBackupNavigatorRequest() const { return RemoteBackupNavigatorRequest != 0; }

    // --- sensor, supervision and anti-grounding alerts
    void SetSensorState(int slot, bool valid);
    [[nodiscard]] int GetSensorState(int slot) const;
    void NoteWarningRepeated() { WarningRepeated.store(1); }   // any thread
    void MarkMonitorAlive() { NoteWarningRepeated(); }          // the monitor thread's name for it
    bool LatchBackupNavigatorAlarm();                          // any thread
    [[nodiscard]] bool GetSentBackupNavigatorAlarm() const { return BackupNavigatorAlarmSent.load() != 0; }
    [[nodiscard]] bool GetBackupNavigatorAlarm() const { return BackupNavigatorAlarm.load() != 0; }
    void SetSpecialAreaAsWarning(bool asWarning);
    [[nodiscard]] bool GetSpecialAreaAsWarning() const { return SpecialAreaAsWarning != 0; }
    // Either list may be null. A list holding the failure marker (class 27270) means the search
    // failed: the danger and possible-danger alerts keep their state and warning 554 (source 2554)
    // tells that anti-grounding is not working.
    void UpdateAntigroundingAlerts(const std::vector<AntigroundingObject>* dangers,
                                   const std::vector<AntigroundingObject>* specialAreas, bool includeNonEnc);

private:
    friend class AlarmManagerTestAccess;

    void InitAlertTable(bool legacyMode);
    void AcknowledgeOne(std::size_t index, bool* erased, std::vector<std::pair<int, int>>* remembered);
    void QueueAcn(const TAlarm& alert, char command, const std::string& talker = "EI");
    void QueueArc(const std::string& manufacturer, int identifier, int instance, char command);
    void QueueAlr(const TAlarm& alert);
    int FindAlert(int sourceId, int alertId, const AlarmObjectId* objectId) const;
    // Index of the unacknowledged alert of highest priority (an unsilenced one among equals); -1 if none.
    int TopUnacknowledgedIndex() const;
    // Acknowledges the alert at index (a remote one by sending the command) and refreshes.
    void AcknowledgeAt(std::size_t index);
    // Silences a local alert now, with a new revision (the callers send what their mode needs).
    void SilenceHere(TAlarm& a);
    const TAlarmBoxMsg* FirstRow(int alertId) const;
    int DisplayNumberFor(int alertId);
    bool MakeRoomForNewAlert();
    void SortAlerts();
    bool IsRemoteOwned(const TAlarm& a) const { return a.Remote && RemoteLinkActive; }
    bool ReadReceivedAlf(int total, int number, int sequence, char category, char priority, char state,
                         const std::string& manufacturer, int identifier, int instance, int revision,
                         int escalation, const std::string& text);
    void BuildRemoteAlertTitle(TAlarm& alert) const;
    void HandleAlcHeader(int total, int number, int sequence, int entries);
    void HandleAlcEntry(const std::string& manufacturer, int identifier, int instance, int revision);
    void ReconcileRemoteAlerts();
    void SensorValid(int slot);
    void SensorLost(int slot);
    void Raise(int alertId, const std::string& text = {}) { RaiseAlert(alertId + 1000, alertId, text); }
    void Clear(int alertId) { ClearAlert(alertId + 1000, alertId); }

    AlarmHost* m_host = nullptr;
    AlarmHost m_nullHost;
    AlarmHost& host() { return m_host ? *m_host : m_nullHost; }
    const AlarmHost& host() const { return m_host ? *m_host : m_nullHost; }
    AlarmSettings m_settings;
    int m_overflowDrops = 0;
    std::uint64_t m_nextSerial = 1;
    int IndexOfSerial(std::uint64_t serial) const;
    int m_rejectedCommands = 0;

    // Fields in the order of the record.
    ChangedCallback OnChanged;
    std::uint8_t RemoteLinkActive = 0;
    double EscalationTime = 30.0 / 86400.0;
    std::uint8_t SpecialAreaAsWarning = 1;
    std::vector<TAlarm> Alerts;
    std::vector<TAlarmBoxMsg> Definitions;
    std::vector<std::string> AlarmPortQueue;    // guarded by AlarmPortLock
    std::vector<std::string> CommandQueue;      // guarded by CommandLock
    std::vector<std::string> SecondPortQueue;   // guarded by SecondPortLock
    mutable std::mutex AlarmPortLock;
    mutable std::mutex SecondPortLock;
    mutable std::mutex CommandLock;
    double LastListTime = 0;
    std::uint8_t Suspended = 0;
    std::uint8_t AntiGroundingAlertsEnabled = 1;
    int SentenceMode = 0;
    int DisplayNumberCounter = 999;
    int AntiGroundingUpdating = 0;
    std::uint8_t LegacyMode = 1;
    int RepeatCountdown = 0;
    int InstanceCounter = 1;
    int AlfSequence = 0;
    int AlcSequence = 0;
    TAlarm ReceivedAlf;
    double LastRemoteChangeTime = 0;
    std::vector<TALCEntry> AlcEntries;
    std::vector<bool> AlcReceived;
    int AlcEntriesReceived = 0;
    int AlcEntriesAnnounced = 0;
    int AlcCurrentIndex = 0;
    int AlcSequenceId = 0;
    int AlcTotal = 0;
    int HbtSequence = 0;
    std::string AcnManufacturer;
    int AcnIdentifier = 0;
    int AcnInstance = 0;
    char AcnCommand = 0;
    std::atomic<std::uint8_t> BackupNavigatorAlarm{0};       // written here, read by the output thread
    std::atomic<std::uint8_t> BackupNavigatorAlarmSent{0};   // written by the output thread
    std::uint8_t RemoteBackupNavigatorRequest = 0;
    int LastHeartbeatSequence = -1;
    std::uint8_t SensorStates[kSensorSlots] = {};
    std::atomic<std::uint8_t> WarningRepeated{0};            // set by the monitor thread
    std::uint8_t RecentLowPriority = 0;
};

// The program-wide manager; nullptr before the chart-system start-up and after shutdown.
[[nodiscard]] AlarmManager* GetAlarmManager();
void SetAlarmManagerInstance(AlarmManager* manager);

}  // namespace orveld
