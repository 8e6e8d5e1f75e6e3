// Narrow interfaces through which the target subsystem (AIS decoding, the target store, the radar
// target sentences and the other standard input sentences) reaches subsystems that live elsewhere:
// the alert manager, the AIS and info databases of the object database, the target dialog, the
// own-ship feed of the own AIS transponder, and the handlers of alert, route and NAVTEX sentences.
// Each interface is implemented by the owning subsystem; a null pointer means "that subsystem does not
// exist (yet)" and the caller skips the call.
//
// Thread safety: main thread only (the input parser and the once-a-second supervision).
// Ownership: callers hold non-owning pointers; the implementer outlives its registration.
//
// Example:
//   class Alerts : public orveld::AlertSink { ... };
//   Alerts alerts;  env.alerts = &alerts;   // TargetEnvironment, sensors/TargetEnvironment.h
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// Raise and clear of the alert manager (source identifier, alert identifier, text).
class AlertSink {
public:
    virtual ~AlertSink() = default;
    virtual void RaiseAlert(int sourceId, int alertId, std::string_view text) = 0;
    virtual void ClearAlert(int sourceId, int alertId) = 0;
};

// The bridge alert sentences, handed on field by field (IEC 61162-1 ACK, ALF, ACN, HBT, ALC, ARC).
class AlertSentenceSink {
public:
    virtual ~AlertSentenceSink() = default;
    virtual void HandleAck(int alertNumber) = 0;
    virtual void HandleHeartbeat(double interval, char status, int sequentialId) = 0;
    // ALF, ACN, ALC and ARC go whole, with the receiving port: the alert manager reads them and decides
    // whether that port may talk to it. sentence: from "$" up to, not including, the "*".
    virtual void HandleAlertCommand(int port, std::string_view sentence) = 0;
};

// AIS static and voyage data; the leading part of an AIS info database record.
struct AisStaticData {
    std::int32_t sd_mmsi = 0;
    std::int32_t imo = 0;
    char call_sign[8] = {};
    char ship_name[21] = {};
    char destination[21] = {};
    std::uint8_t ship_type = 0;
    std::uint8_t eta_month = 0, eta_day = 0, eta_hour = 0, eta_minute = 0;
    std::uint16_t dim_bow = 0, dim_stern = 0;
    std::uint8_t dim_port = 0, dim_starboard = 0;
    std::uint8_t draught = 0;   // 0.1 m; 255 for targets known only from message 24
    std::uint8_t epfd = 0;      // 0..15; 99 not from the target itself; 98 met/hydro data present
    std::int32_t seen_time = 0; // seconds since 1970-01-01 UTC
};

// One record of the AIS info database "Replay\aisinfo", keyed by MMSI.
struct AisInfoRecord {
    std::int32_t mmsi = 0;
    AisStaticData static_block;
    std::uint16_t dte = 0;
    std::uint8_t nav_status = 0;
    std::int32_t imo = 0;       // the record's trailing number field
};

// The AIS info database and the info database "Data_A\info" of the object database.
class AisInfoDatabase {
public:
    virtual ~AisInfoDatabase() = default;
    [[nodiscard]] virtual std::optional<AisInfoRecord> ReadAisInfo(std::int32_t mmsi) = 0;
    // Rewrites the record of that MMSI when one exists, else adds it.
    virtual void WriteAisInfo(const AisInfoRecord& record) = 0;
    // Info database: variable-length record under (identifier, sub-key); rewrite or add.
    virtual void WriteInfoRecord(std::int32_t identifier, std::int16_t subKey,
                                 const std::vector<std::uint8_t>& data) = 0;
};

// The target dialog of the targets subsystem.
class TargetDialog {
public:
    virtual ~TargetDialog() = default;
    // Index the dialog shows (-1 none) and the associated target it displays besides (-1 none).
    [[nodiscard]] virtual int ShownIndex() const = 0;
    [[nodiscard]] virtual int ShownAssociatedIndex() const { return -1; }
    // Shows the slot SelectedTarget names.
    virtual void ShowTarget() = 0;
    // Repaints the shown target after its slot changed.
    virtual void Refresh() = 0;
    virtual void Hide() = 0;
    // An AIS safety text message: the heading line and the text; safety selects the "Safety" type.
    virtual void ShowAisMessage(std::string_view heading, std::string_view text, bool safety) = 0;
    // An AIS transponder alarm (ALR): the alarm text for the message panel.
    virtual void ShowAisAlarm(std::string_view text) = 0;
    // ABK: an addressed AIS message was not delivered.
    virtual void ShowAisSendFailure(std::int32_t mmsi) = 0;
};

// The own AIS transponder's position, course, speed and heading (VDO) for the own-ship sensors.
struct OwnVdoReport {
    GeoPoint position;          // engine units
    double longitudeDeg = 0.0;
    double latitudeDeg = 0.0;
    std::uint16_t cog10 = 3600; // 0.1 degree, 3600 not available
    std::uint16_t sog10 = 1023; // 0.1 knot, 1023 not available
    std::uint16_t heading10 = 4094; // 0.1 degree, 4094 not available
};

class OwnVdoFeed {
public:
    virtual ~OwnVdoFeed() = default;
    // Applies the report to the position sources and sensors that name the own VDO; true when the
    // position became the primary position source's fix.
    virtual bool TakeOwnVdoReport(const OwnVdoReport& report) = 0;
};

// Received route sentences (WPL, RTE) for the route reception of track control.
class RouteSentenceSink {
public:
    virtual ~RouteSentenceSink() = default;
    [[nodiscard]] virtual bool RouteMonitored() const = 0;
    virtual void StoreReceivedWaypoint(int number, GeoPoint position) = 0;
    // The waypoint numbers of one RTE sentence (at most 10); starts the received-route countdown.
    virtual void ReceivedRoute(const std::vector<int>& waypointNumbers) = 0;
};

// One NRX sentence of a NAVTEX message, fields as received.
struct NavtexSentence {
    int port = -1;
    int total = 0;
    int number = 0;
    int sequentialId = 0;
    std::string messageCode;
    int frequency = 0;
    std::string time;
    int day = 0, month = 0, year = 0;
    char status = ' ';
    std::string text;
};

class NavtexSentenceSink {
public:
    virtual ~NavtexSentenceSink() = default;
    virtual void HandleNavtexSentence(const NavtexSentence& sentence) = 0;
};

}  // namespace orveld
