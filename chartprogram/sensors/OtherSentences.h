// OtherSentenceDispatcher: the handlers of the standard input sentences that do not feed the own-ship
// sensors - AIS (VDM, VDO, ALR, ABK), radar targets and settings (TTM, TTD, TLB, OSD, RSD), route
// (WPL, RTE), bridge alerts (ACK, ALF, ACN, HBT, ALC, ARC), NAVTEX (NRX), current (VDR), rudder (RSA)
// and observed bearings (BRG). Each checks the port against the sensor table and hands the fields on:
// to the AIS assembler and decoder, the radar target readers, or the interfaces of the alert manager,
// the route reception and the NAVTEX store. The input parser calls it through OtherSentenceHandler.
//
// Numbers are read with the decimal point whatever the locale. A sentence with a number that is not
// finite, an integer beyond its type, or a value outside what the field can mean (bearings 0..360, radar
// distances up to 10000 NM, current up to 100 kn, rudder +-180 degrees) is dropped whole and counted in
// refusedSentences. ALF and ALC restart the alert-link supervision only through the alert manager, when
// it accepts the sending port.
//
// Thread safety: main thread only.
// Ownership: refers to (does not own) the decoders, the environment and the sinks.
//
// Example:
//   orveld::OtherSentenceDispatcher d(table, env, decoder, radar, connector);
//   orveld::SetOtherSentenceHandler(&d);
#pragma once

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/sensors/AisAssembler.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class SettingsImage;

// Radar display state the RSD handler reads and requests (main window).
struct RadarDisplayRequests {
    int lastRangeScaleX100 = -1;        // last range scale seen (x 100)
    char lastRotation = 'H';            // last display rotation letter seen
    double courseUpHeading = 0.0;       // heading stored for course-up display
    int redrawRequests = 0;             // radar redraws asked of the main window
    bool radarSettingChanged = false;   // raised when the radar overlay is on
    bool radarOverlayOn = false;
};

class OtherSentenceDispatcher : public OtherSentenceHandler {
public:
    OtherSentenceDispatcher(TargetTable& table, TargetEnvironment& env, AisDecoder& decoder,
                            RadarTargetSentences& radar, target_connector& connector);

    [[nodiscard]] bool Handles(std::string_view id) const override;
    int Handle(const InputSentence& sentence) override;

    // Subsystems reached through interfaces (null: not present).
    AlertSentenceSink* alertSentences = nullptr;
    RouteSentenceSink* route = nullptr;
    NavtexSentenceSink* navtex = nullptr;
    // The sensor table; null: settingsImage().
    const SettingsImage* settings = nullptr;

    // State kept by these handlers.
    bool ownVdoSeen = false;
    int pendingAisAlarm = -1;           // alarm number of the ALR being shown, -1 none
    int aisSendPort = -1;               // port the own AIS transponder talks on
    int navtexPort = -1;
    RadarDisplayRequests radarDisplay;
    // Sentences dropped for a number that is not finite or out of range.
    int refusedSentences = 0;

    [[nodiscard]] AisAssembler& Assembler() { return m_assembler; }

private:
    using Fields = std::vector<std::string_view>;
    [[nodiscard]] bool sensorOnPort(int sensorSlot, int port) const;
    [[nodiscard]] int sensorId(int sensorSlot) const;
    int handleVdm(const InputSentence& s, const Fields& f);
    int handleVdo(const InputSentence& s, const Fields& f);
    int assembleAndDecode(const InputSentence& s, AisSentenceKind kind, bool decode);
    void handleAlr(const InputSentence& s, const Fields& f);
    void handleAbk(const InputSentence& s, const Fields& f);
    int handleRadar(const InputSentence& s, std::string_view id);
    void handleRsd(const InputSentence& s, const Fields& f);
    void handleWpl(const InputSentence& s, const Fields& f);
    void handleRte(const InputSentence& s, const Fields& f);
    void handleAlertSentence(const InputSentence& s, std::string_view id, const Fields& f);
    void handleNrx(const InputSentence& s, const Fields& f);
    void handleVdr(const Fields& f);
    void handleRsa(const Fields& f);
    void handleBrg(const Fields& f);

    TargetTable& m_table;
    TargetEnvironment& m_env;
    AisDecoder& m_decoder;
    RadarTargetSentences& m_radar;
    target_connector& m_connector;
    AisAssembler m_assembler;      // VDM, per port
    AisAssembler m_vdoAssembler;   // VDO, per port
};

// The program-wide dispatcher over the program-wide table, environment, radar own-ship data and
// association (built on first use), and its registration with the input parser.
[[nodiscard]] OtherSentenceDispatcher& otherSentenceDispatcher();
void InstallOtherSentenceHandler();

// Latitude/longitude of a WPL in degrees; false when the waypoint is not stored (minutes outside
// 0..60 or not a number, latitude not above 0 or beyond 85 degrees, longitude beyond 180).
[[nodiscard]] bool ReceivedWaypointPosition(long latDeg, double latMin, char ns, long lonDeg, double lonMin,
                                            char ew, GeoPoint& out);

}  // namespace orveld
