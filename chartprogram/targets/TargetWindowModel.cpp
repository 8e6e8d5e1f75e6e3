/*
 * Keeps the view state of a window about the selected target: labels, pages, buttons, messages and
 * own-ship voyage data. ShowTarget opens the window on the table's selected slot and calls Update,
 * which turns the record into texts and visibility flags in m_view and ends in pageLayout for
 * kinds other than a message source. The click and change handlers write to m_view, the record or
 * the AIS port. m_editing joins them: while it is set, ShowTarget and Update return at once, so a
 * refresh cannot overwrite typed voyage data. Most handlers read the selected slot afresh and
 * check its range before use.
 */
#include "chartprogram/targets/TargetWindowModel.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/targets/AisMessageHistory.h"
#include "chartprogram/targets/AisPortOutput.h"
#include "chartprogram/targets/TargetTexts.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orveld {

namespace {

// Most bytes taken from an edited name. edArpaIdChange zeroes the whole field first, so a shorter
// name leaves no tail of the old one.
constexpr int kNameEditLimit = 31;
// AIS positions count 1/10000 minute, so one degree is 600000 units. The limit is 54,000,000; the
// AIS "not available" latitude of 91 degrees is 54,600,000 and falls outside it.
constexpr std::int32_t kMaxLatitude = 90 * 600000;
// The limit is 108,000,000; the AIS "not available" longitude of 181 degrees is 108,600,000 and
// falls outside it.
constexpr std::int32_t kMaxLongitude = 180 * 600000;
constexpr char kAlarmHistoryText[] = "ALARM -- ALARM -- ALARM -- ALARM";
constexpr std::uint8_t kMetHydroMarker = 'b';

// The upper bound is inclusive because the own ship's slot can be selected too. Callers must test
// this before they index the table, as the selection may be out of range.
bool validIndex(int index) { return index >= 0 && index <= kOwnAisSlot; }

// Decides whether the voyage page enables its cargo list. Type entry 22, the "---" entry, passes
// as well because of the open-ended last test.
bool cargoListApplies(int typeIndex) { return typeIndex == 0 || typeIndex == 9 || typeIndex >= 18; }

// Reads a fixed-size record field that may fill all its bytes without a terminating zero; strnlen
// stops at the field's end in that case.
std::string textOf(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// Parts of the context may stay empty; the accessors below then fall back to the program-wide
// objects, or to -1 where there is no dispatcher.
TargetWindowModel::TargetWindowModel(TargetWindowContext context) : m_ctx(std::move(context)) {}

TargetTable& TargetWindowModel::table() const { return m_ctx.table != nullptr ? *m_ctx.table : targetTable(); }

TargetWindowHost& TargetWindowModel::host() const { return m_ctx.host != nullptr ? *m_ctx.host : targetWindowHost(); }

// Message times and history lookups take the time from here, so a clock set in the context governs
// all of them.
std::int64_t TargetWindowModel::now() const { return m_ctx.now ? m_ctx.now() : CurrentTimeSeconds(); }

void TargetWindowModel::notify(const std::string& text, const std::string& caption) const {
    if (m_ctx.notify) m_ctx.notify(text, caption);
    else (void)os::showMessageBox(text, caption, os::MessageIcon::Warning);
}

// -1 means that no transponder alarm waits for acknowledgement, which is also the answer without a
// dispatcher. The number lives in the dispatcher, not in this class.
int TargetWindowModel::pendingAck() const { return m_ctx.dispatcher != nullptr ? m_ctx.dispatcher->pendingAisAlarm : -1; }

// Without a dispatcher the value is dropped, and pendingAck goes on returning -1.
void TargetWindowModel::setPendingAck(int value) const {
    if (m_ctx.dispatcher != nullptr) m_ctx.dispatcher->pendingAisAlarm = value;
}

int TargetWindowModel::aisPort() const { return m_ctx.dispatcher != nullptr ? m_ctx.dispatcher->aisSendPort : -1; }

// The selection is held by the table, so it can change between two calls without this class being
// told. Handlers therefore read it again instead of relying on m_shown.
int TargetWindowModel::SelectedIndex() const { return table().SelectedTarget; }

bool TargetWindowModel::ownShipShown() const { return SelectedIndex() == kOwnAisSlot; }

// ---- target window -----------------------------------------------------------------------------------

void TargetWindowModel::ShowTarget() {
    // Voyage data being edited must stay on screen, so a new selection is ignored until m_editing
    // is cleared.
    if (m_editing) return;
    m_view.messageDown = false;
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;

    // A lost target the operator looks at is acknowledged (and released when it is gone for good).
    AlarmManager* alarms = m_ctx.alarms != nullptr ? m_ctx.alarms : GetAlarmManager();
    // Each slot has its own alert source number, the base plus the slot index. FormHide and
    // btnOKClick build the same number to clear the alert.
    const int source = kTargetAlertSourceBase + sel;
    if (alarms != nullptr) {
        for (const TAlarm& a : alarms->GetAlerts()) {
            if (a.SourceId != source) continue;
            TargetEnvironment& env = m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment();
            const target_connector& connector = env.connector != nullptr ? *env.connector : targetConnector();
            DisplayFilter(table(), env, connector).ClearLostTarget(sel);
            alarms->AcknowledgeBySource(source);
            // One match is enough, since the acknowledgement goes by source. Leaving here also
            // avoids walking on through the alerts after they may have changed.
            break;
        }
    }

    Arpa_typ& r = table()[sel];
    m_view.edArpaId = textOf(r.name, sizeof r.name);
    // While m_guard is set, ckActiveClick only copies the tick to the view. Without it, showing a
    // target could count as the operator activating it.
    m_guard = true;
    m_view.activateChecked = r.activated != 0;
    m_guard = false;
    if (r.kind == kTargetSimulated) m_view.cpaChecked = false;

    // FormShow runs only when the window was hidden, so stepping from one target to the next does
    // not move the window or the mouse cursor again. It must come before Update, which recomputes
    // the track box that FormShow switches off.
    if (!m_view.visible) {
        m_view.visible = true;
        FormShow();
    }
    m_shown = sel;
    // This choice stands for a message source, because Update skips pageLayout for that kind. For
    // the other kinds pageLayout decides height and page again, so a radar target with the info
    // button down starts Small here and still ends up Medium.
    if ((r.kind == kTargetAisVessel || r.kind == kTargetMessageSource) && m_view.infoDown) {
        m_view.height = TargetWindowHeight::Medium;
        m_view.page = TargetPage::Ais;
    } else {
        m_view.height = TargetWindowHeight::Small;
    }
    if (r.kind == kTargetSimulated && showSimulatedTargetDialog) showSimulatedTargetDialog();

    // For an associated target the member is replaced only if the connector shows this slot.
    // Otherwise the earlier value stays, and Update treats the selected slot as a member that is
    // not displayed.
    if (r.assoc_flags == 0) {
        m_displayedMember = -1;
    } else {
        TargetEnvironment& env = m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment();
        const target_connector& connector = env.connector != nullptr ? *env.connector : targetConnector();
        if (connector.IsShown(sel)) m_displayedMember = sel;
    }
    // Set before Update, which reads pnMeto to decide whether a station gets the info button and
    // whether the met rows are filled.
    m_view.pnMeto = r.kind == kTargetAisStation && (r.nav_status == 11 || r.static_data.epfd == kMetHydroMarker);
    m_view.pnRadar = r.kind == kTargetRadar;
    Update();
}

// Rebuilds the view from the selected record. It also writes to the record: the own ship's display
// fields are derived here, and fillAisPage may change the draught. Later steps use earlier
// results, so the own-ship fields, the associated AIS slot and the page flags have to come first.
void TargetWindowModel::Update() {
    if (m_editing) return;
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    Arpa_typ& r = table()[sel];
    TargetWindowView& v = m_view;
    const int kind = r.kind;

    // 1. The own-ship record's display fields from its AIS block.
    bool positionKnown = true;
    if (sel == kOwnAisSlot) {
        // Only the own ship can fail this test. Its position texts then become "---" and r.pos
        // keeps its former value.
        positionKnown = std::abs(r.lon) <= kMaxLongitude && std::abs(r.lat) <= kMaxLatitude;
        // The division gives degrees: 30,600,000 / 600000 = 51.0, which deg2nrm then converts to
        // the engine's units.
        if (positionKnown) r.pos = GeoPoint{deg2nrm(r.lon / 600000.0), deg2nrm(r.lat / 600000.0)};
        // The transponder's "not available" values stay not available (1023), never 102.3 kn or 360.0.
        r.speed = r.sog10 < 1023 ? static_cast<float>(r.sog10 * 0.1) : kNotAvailable;
        // 3599 becomes 359.9; 3600 and above become the not-available value, for which CourseText
        // gives dashes.
        r.course = r.cog10 < 3600 ? static_cast<float>(r.cog10 * 0.1) : kNotAvailable;
        // The AIS page prints the record's id as its MMSI, so the own ship needs its MMSI copied
        // there.
        r.id = r.ais_mmsi;
        // The own ship has no closest point of approach with itself.
        r.cpa = r.tcpa = kNotAvailable;
    }

    // 2. The AIS target associated with a radar target feeds the AIS page.
    TargetEnvironment& env = m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment();
    const target_connector& connector = env.connector != nullptr ? *env.connector : targetConnector();
    m_associatedAis = -1;
    // Only an associated radar target with a heading below 4095 looks for its AIS partner. A
    // negative answer from AisOf leaves the radar record as its own source.
    if (kind == kTargetRadar && r.assoc_flags > 0 && r.heading10 < 4095) m_associatedAis = connector.AisOf(sel);
    const int sourceIndex = m_associatedAis >= 0 ? m_associatedAis : sel;
    // True when the AIS page describes the selected record itself, false when it describes the
    // associated AIS target.
    const bool sourceIsRecord = sourceIndex == sel;
    const bool associated = r.assoc_flags > 0;
    const bool displayedMember = sel == m_displayedMember;

    // 3. Pages and buttons.
    if (sourceIsRecord) v.pnRadar = kind == kTargetRadar;
    // With an associated AIS source, pnRadar keeps what btnNextPageClick chose; setting it from
    // the kind on each update would undo the page turn. A radar target thus keeps this button on
    // either page, and a station has it only with met data.
    v.btnAisVisible = v.pnRadar || !sourceIsRecord || kind == kTargetAisVessel || kind == kTargetMessageSource ||
                      (kind == kTargetAisStation && v.pnMeto);
    v.btnMessVisible = kind == kTargetAisVessel || kind == kTargetMessageSource;
    v.btnOwnVisible = kind == kTargetMessageSource;
    v.btnAssociatedVisible = associated;
    // Turning pages makes sense only when there are two of them, the radar page and the AIS page
    // of the associated target.
    v.btnNextPageVisible = v.infoDown && !sourceIsRecord;
    // Of several associated targets only the displayed member offers track and colour controls;
    // the others hide them.
    v.gbTrackVisible = (kind == kTargetRadar || kind == kTargetSimulated || kind == kTargetAisVessel) &&
                       !(associated && !displayedMember);
    v.colourPanelsVisible = v.gbTrackVisible && host().ColourMarkSwitch() == 1;
    // The negated comparisons also hide the CPA box for a NaN, which compares false with
    // everything. The own ship is hidden as well, since its cpa and tcpa were set to the
    // not-available value above.
    const bool cpaHidden = kind == kTargetMessageSource || kind == kTargetAisStation || kind == kTargetProprietary ||
                           !(r.tcpa < kNotAvailable) || !(r.cpa < kNotAvailable) || (associated && !displayedMember);
    v.cpaVisible = !cpaHidden;
    // A hidden box must not stay ticked, or its setting would carry over to the next target.
    if (cpaHidden) v.cpaChecked = false;
    v.activateEnabled = !associated;
    v.activateVisible = !associated || displayedMember;

    // 4. Caption and id labels.
    v.caption = TargetCaption(r, host().RadarName(1), host().RadarName(2));
    // Simulated and radar targets are labelled by number, for instance "s3" and "3" for id 3,
    // while vessels and message sources use their call sign. The other kinds clear both labels, so
    // nothing remains from the target shown before.
    switch (kind) {
    case kTargetSimulated:
        v.txArpaId = Format("s%d", r.id);
        v.txId = " Id:";
        break;
    case kTargetRadar:
        v.txArpaId = Format("%d", r.id);
        v.txId = " Id:";
        break;
    case kTargetAisVessel:
    case kTargetMessageSource:
        v.txArpaId.clear();
        v.txId = CallSignLabel(textOf(r.static_data.call_sign, sizeof r.static_data.call_sign));
        break;
    default:
        v.txArpaId.clear();
        v.txId.clear();
        break;
    }
    v.ownShipLabel.clear();

    // 5. Position, bearing, distance.
    char text[32];
    if (positionKnown) {
        v.lat = FormatLatLon(engineToRecordUnits(r.pos.y), text, false);
        v.lon = FormatLatLon(engineToRecordUnits(r.pos.x), text, true);
    } else {
        v.lat = v.lon = "---";
    }
    v.bearing = BearingText(r.bearing);
    // A distance that is infinite or NaN would print as text such as "inf", so it is replaced by
    // dashes.
    v.distance = std::isfinite(r.distance) ? Format("%.1f", static_cast<double>(r.distance)) : "-.-";

    // 6. Course and speed.
    v.courseVisible = kind != kTargetAisStation;
    const bool radar = kind == kTargetRadar;
    // The radar flags tell whether course and speed refer to the water. Course and speed are
    // tested separately, so CTW can stand beside SOG.
    v.courseLabel = radar && (r.radar_flags & kRadarCourseWater) != 0 ? "CTW:" : "COG:";
    v.course = CourseText(r.course);
    v.speedLabel = radar && (r.radar_flags & kRadarSpeedWater) != 0 ? "STW:" : "SOG:";
    v.speed = SpeedText(r.speed);

    // 7. CPA and TCPA.
    v.cpaRowVisible = kind != kTargetSimulated && kind != kTargetAisStation;
    v.cpa = CpaText(r.cpa);
    v.tcpa = TcpaText(r.tcpa);

    // 8. Heading, 9. rate of turn.
    v.headingVisible = (kind == kTargetRadar || kind == kTargetAisVessel || kind == kTargetMessageSource) &&
                       r.heading10 < 4095;
    v.heading = HeadingText(r.heading10);
    v.rotVisible = kind == kTargetAisVessel || kind == kTargetMessageSource;
    v.rot = RateOfTurnText(r.rot);

    // 10. Navigational status.
    const Arpa_typ* statusRecord = nullptr;
    // A vessel or message source supplies its own status; a radar target borrows the one of its
    // associated AIS target. Without either the row is hidden.
    if (kind == kTargetAisVessel || kind == kTargetMessageSource) statusRecord = &r;
    else if (radar && m_associatedAis >= 0 && r.heading10 < 4095) statusRecord = &table()[m_associatedAis];
    v.statusVisible = statusRecord != nullptr;
    if (statusRecord != nullptr) {
        const int status = statusRecord->nav_status;
        // Kept in a member because btnOwnClick preselects this entry on the voyage page.
        m_statusIndex = NavigationalStatusIndex(status);
        // Statuses 14 and 15 have no text of their own in the list and would show as "---", so the
        // record's name is shown instead.
        v.status = (status == 14 || status == 15) ? textOf(statusRecord->name, sizeof statusRecord->name)
                                                  : kNavigationalStatusTexts[static_cast<std::size_t>(m_statusIndex)];
    }

    // 11. Position quality.
    v.posQualVisible = kind == kTargetAisVessel || kind == kTargetMessageSource || kind == kTargetAisStation;
    v.posQual = r.pos_accuracy == 1 ? "HQ" : "LQ";

    // 12. Aid-to-navigation panel.
    v.atonVisible = kind == kTargetAisStation;
    if (v.atonVisible) {
        const AisStaticData& s = r.static_data;
        // The id stands in when the record carries no MMSI. fillMetHydro and btnSendClick use the
        // same fallback.
        v.atonMmsi = Format("%d", r.ais_mmsi != 0 ? r.ais_mmsi : r.id);
        // For a station, ship_type holds the aid type and indexes a table of 32 texts; the test
        // keeps the access inside it.
        if (s.ship_type < 32) v.atonType = kAtonTypeTexts[s.ship_type];
        // For a station the channel field carries the status bits instead of a channel letter.
        v.atonStatus = AtonStatusText(static_cast<std::uint8_t>(r.channel));
        v.atonSize = AtonSizeText(s.dim_bow, s.dim_stern, s.dim_port, s.dim_starboard);
    }

    // 13.-16. The pages.
    if (v.infoDown && v.pnMeto) fillMetHydro(r);
    v.radarStatus = RadarStatusText(r);
    v.radarType = RadarTypeText(r);
    v.radarAlert = RadarAlertText(r);
    v.radarAcquisition = AcquisitionText(r.acquisition);
    v.radarMmsi = r.static_data.sd_mmsi != 0 ? Format("%d", r.static_data.sd_mmsi) : "---";
    // The source supplies ship data such as type, size and destination. The selected record is
    // passed as well, because the MMSI, the UTC second and the channel come from it.
    fillAisPage(table()[sourceIndex], sourceIsRecord, r);

    // 17. The page layout of "I N F O".
    if (kind != kTargetMessageSource) pageLayout();
}

// Fills the AIS page from the source record, which is either the selected record or its associated
// AIS target. The source is not const because an unusable draught is reset in it.
void TargetWindowModel::fillAisPage(Arpa_typ& source, bool sourceIsRecord, const Arpa_typ& record) {
    AisStaticData& s = source.static_data;
    TargetWindowView& v = m_view;
    const std::string callSign = textOf(s.call_sign, sizeof s.call_sign);
    v.aisCallSign = callSign.empty() ? "---" : callSign;
    v.aisImo = s.imo > 9 ? Format("%09d", s.imo) : "---";
    // UTC second and channel belong to the selected record's own reception, so they are hidden
    // when another record feeds the page.
    v.aisSecondChannelVisible = sourceIsRecord;
    if (sourceIsRecord) {
        v.aisMmsi = Format("%09d", record.id);
        v.aisSecond = Format("%02d", record.utc_second);
        // Values up to a blank are not printable channel letters and give an empty text.
        v.aisChannel = record.channel > ' ' ? std::string(1, static_cast<char>(record.channel)) : std::string();
    } else {
        // The selected record is a radar target here, so the MMSI shown is the one its static data
        // hold for the AIS partner.
        v.aisMmsi = Format("%09d", record.static_data.sd_mmsi);
    }
    const ShipTypeEntries entries = ShipTypeEntriesOf(s.ship_type);
    // Type and cargo entries are remembered for btnOwnClick, which starts the voyage page with
    // them.
    m_typeIndex = entries.typeIndex;
    m_cargoIndex = entries.cargoIndex;
    v.aisType = kShipTypeTexts[static_cast<std::size_t>(entries.typeIndex)];
    v.aisCargo = CargoText(entries.cargoIndex);
    const std::string destination = textOf(s.destination, sizeof s.destination);
    v.aisDestination = destination.empty() ? "---" : destination;
    v.aisEta = EtaText(s.eta_month, s.eta_day, s.eta_hour, s.eta_minute);
    // 255 is treated as no draught and written back as 0, so later readers of the record see 0
    // too. Other values are tenths of a metre: 85 is 8.5 m.
    if (s.draught == 255) s.draught = 0;
    v.aisSize = ShipSizeText(s.dim_bow, s.dim_stern, s.dim_port, s.dim_starboard, s.draught);
}

// Rows and the outdated mark are cleared before the block is read, so a station without a stored
// report shows an empty page instead of the previous station's data.
void TargetWindowModel::fillMetHydro(const Arpa_typ& r) {
    m_view.metRows.clear();
    m_view.metOutdated = false;
    std::array<std::uint8_t, kMetHydroBlockSize> block{};
    if (!ReadMetHydroBlock(r.ais_mmsi != 0 ? r.ais_mmsi : r.id, block)) return;
    m_view.metRows = MetHydroRows(block);
    const int shipDay = m_ctx.shipDayOfMonthForTesting ? m_ctx.shipDayOfMonthForTesting() : ShipTime().dayOfMonth;
    const int hour = m_ctx.sensorHourForTesting ? m_ctx.sensorHourForTesting() : ownShipState().utcHour;
    // The report's age is worked out from the first two bytes of the block against the ship's day
    // of month and the sensor's UTC hour.
    m_view.metOutdated = MetHydroReportOutdated(MetHydroReportAgeHours(block[0], block[1], shipDay, hour));
}

// Derives height and page from the buttons, with the info button taking precedence over the
// message button. It also ends editing and drops a waiting alarm acknowledgement, so callers must
// not rely on either afterwards.
void TargetWindowModel::pageLayout() {
    TargetWindowView& v = m_view;
    m_editing = false;
    setPendingAck(-1);
    if (v.btnAisVisible && v.infoDown) {
        v.height = TargetWindowHeight::Medium;
        if (v.pnMeto) {
            const int sel = SelectedIndex();
            if (validIndex(sel)) fillMetHydro(table()[sel]);
            v.page = TargetPage::Meto;
        } else {
            v.page = v.pnRadar ? TargetPage::Radar : TargetPage::Ais;
        }
    } else if (v.btnMessVisible && v.messageDown) {
        // Only a Small window is enlarged; the Full height used for writing a new message is kept.
        if (v.height == TargetWindowHeight::Small) v.height = TargetWindowHeight::Medium;
        v.page = TargetPage::Mess;
    } else {
        v.height = TargetWindowHeight::Small;
    }
}

// The mark can only be set here; a call with false leaves an earlier true in place.
void TargetWindowModel::ApplyMarkColours(bool apply) {
    if (apply) m_markColoursApplied = true;
}

void TargetWindowModel::FormShow() {
    TargetWindowView& v = m_view;
    v.gbTrackVisible = false;
    v.colourPanelsVisible = host().ColourMarkSwitch() == 1;
    // The window is built before the palette has been read: the panels take the colours at every show.
    if (paintMarkColours) paintMarkColours();
    v.messageDown = false;
    v.top = host().ToolBarHeight();
    v.left = host().SideBarWidth();
    // The cursor is placed relative to the window's new corner, so top and left have to be set
    // first.
    host().MoveMouseCursor(v.left + 250, v.top + 185);
    host().LayoutPanels();
    m_editing = false;
}

// Closes the window and may free the selected slot on the way. Handlers that still need the
// target's data have to finish with it before calling this.
void TargetWindowModel::FormHide() {
    const int sel = SelectedIndex();
    m_view.visible = false;
    if (TargetTable::IsTargetIndex(sel)) {
        Arpa_typ& r = table()[sel];
        if (r.id != -1 && r.state == 'L') {
            // A lost target the operator has looked at goes, and so does its lost-target alert (a
            // leftover alert would later act on whatever target takes the slot).
            AlarmManager* alarms = m_ctx.alarms != nullptr ? m_ctx.alarms : GetAlarmManager();
            if (alarms != nullptr) alarms->ClearAlert(kTargetAlertSourceBase + sel, kLostTargetAlert, nullptr, false);
            table().Release(sel);
            host().RequestOverlayRedraw();
        }
        if (host().IsGeoPointVisible(r.pos)) host().MoveMouseCursor(r.screen_pos.x, r.screen_pos.y);
    }
    setPendingAck(-1);
    host().LayoutPanels();
    m_editing = false;
    // btnOwnClick switches the console to text keys; hiding the window has to give the keys back
    // to the chart.
    ConsoleKeyMode = kConsoleKeysChart;
}

// Confirms the target's alert and closes the window. Alert state 1 moves to 5 and the target
// stays, while states 2 and 3, or a record in state 'X', release the slot.
void TargetWindowModel::btnOKClick() {
    const int sel = SelectedIndex();
    if (TargetTable::IsTargetIndex(sel)) {
        Arpa_typ& r = table()[sel];
        if (r.alert_state == 1) r.alert_state = 5;
        if (r.state == 'X' || r.alert_state == 2 || r.alert_state == 3) {
            AlarmManager* alarms = m_ctx.alarms != nullptr ? m_ctx.alarms : GetAlarmManager();
            // The alert is cleared before the slot is released, so it cannot point to a new target
            // that takes the slot.
            if (alarms != nullptr) alarms->ClearAlert(kTargetAlertSourceBase + sel, kLostTargetAlert, nullptr, false);
            table().Release(sel);
            host().RequestOverlayRedraw();
            host().RefreshAlertList();
        }
    }
    if (hideSimulatedTargetDialog) hideSimulatedTargetDialog();
    if (m_view.visible) FormHide();
}

// Writes the name straight into the record at each change, then reads it back, so the edit field
// shows what was really stored after the cut.
void TargetWindowModel::edArpaIdChange(const std::string& text) {
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    Arpa_typ& r = table()[sel];
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, text.data(), std::min<std::size_t>(text.size(), kNameEditLimit));
    m_view.edArpaId = textOf(r.name, sizeof r.name);
}

// The view takes the tick in every case, but under m_guard the record is left alone because the
// change came from ShowTarget.
void TargetWindowModel::ckActiveClick(bool checked) {
    m_view.activateChecked = checked;
    if (m_guard) return;
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    Arpa_typ& r = table()[sel];
    r.activated = checked ? 1 : 0;
    // Set for unticking too: it records that the operator made the choice, whatever the choice
    // was.
    r.activated_by_user = 1;
    host().RequestOverlayRedraw();
}

void TargetWindowModel::SaveClick() {
    const int sel = SelectedIndex();
    if (TargetTable::IsTargetIndex(sel)) {
        // The track is saved before FormHide, which releases a lost target and would free the slot
        // being saved.
        if (m_ctx.saveTargetTrackForTesting) (void)m_ctx.saveTargetTrackForTesting(sel);
        else (void)trackRecorder().SaveTargetTrack(sel);
    }
    if (m_view.visible) FormHide();
}

void TargetWindowModel::DeleteClick() {
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    // Setting the count to zero empties the track; the target itself stays in the table.
    table()[sel].track_count = 0;
    host().RequestOverlayRedraw();
}

void TargetWindowModel::pnColourClick(int colour) {
    const int sel = SelectedIndex();
    // Colours run from 1 to 6; any other number leaves the record's colour unchanged.
    if (!validIndex(sel) || colour < 1 || colour > 6) return;
    table()[sel].mark_colour = static_cast<std::uint8_t>(colour);
    host().RequestOverlayRedraw();
}

// The info and message buttons exclude each other: pressing one releases the other. Releasing the
// info button does not press the message button.
void TargetWindowModel::btnAisClick(bool down) {
    m_view.infoDown = down;
    if (down) m_view.messageDown = false;
    pageLayout();
}

void TargetWindowModel::btnNextPageClick() {
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    const Arpa_typ& r = table()[sel];
    if (r.kind != kTargetRadar || r.assoc_flags == 0 || r.heading10 >= 4095) return;
    // Only the flag and the page change. Update respects the flag as long as an associated AIS
    // target feeds the page, so the choice survives refreshes.
    m_view.pnRadar = !m_view.pnRadar;
    m_view.page = m_view.pnRadar ? TargetPage::Radar : TargetPage::Ais;
}

void TargetWindowModel::btnNextAssociatedClick() {
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    TargetEnvironment& env = m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment();
    const target_connector& connector = env.connector != nullptr ? *env.connector : targetConnector();
    const int next = connector.NextAssociated(sel);
    if (next == -1) return;
    // ShowTarget reads the selection from the table, so the new index must be stored before it is
    // called.
    table().SelectedTarget = next;
    ShowTarget();
}

// ---- message page ----------------------------------------------------------------------------------------

void TargetWindowModel::btnMessClick(bool down) {
    // Opens or closes the message page and reloads the history for the selected target. Safety,
    // button states and any waiting acknowledgement are reset, so callers that need other values
    // set them after this call.
    TargetWindowView& v = m_view;
    v.messageDown = down;
    if (down) v.infoDown = false;
    m_editing = false;
    if (v.btnMessVisible && v.messageDown) {
        v.height = TargetWindowHeight::Medium;
        v.page = TargetPage::Mess;
    } else {
        v.height = TargetWindowHeight::Small;
    }
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    const Arpa_typ& r = table()[sel];
    // Replies go out on the channel the target was heard on. For a record with neither letter, the
    // former choice stays.
    if (r.channel == 'A') v.channel = 1;
    else if (r.channel == 'B') v.channel = 2;
    v.safety = false;
    v.historyEnabled = v.newEnabled = true;
    v.sendEnabled = v.ackEnabled = false;
    setPendingAck(-1);
    v.messageReadOnly = true;
    // The own ship and another target use different histories; the flag selects between them and
    // the MMSI picks the partner.
    v.history = FillMessageHistory(ownShipShown(), r.ais_mmsi, now());
    // -1 marks an empty history. cmbMessChange checks for that case before it uses the index.
    v.historyIndex = v.history.empty() ? -1 : 0;
    cmbMessChange(v.historyIndex);
}

void TargetWindowModel::cmbMessChange(int index) {
    TargetWindowView& v = m_view;
    // This test must precede the clamp: with no entries the upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    if (v.history.empty()) {
        v.messageText.clear();
        v.historyText.clear();
        return;
    }
    // With three entries an index of 7 becomes 2 and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(v.history.size()) - 1);
    v.historyIndex = index;
    v.historyText = v.history[static_cast<std::size_t>(index)];
    if (auto text = ReadHistoryMessage(ownShipShown(), index, v.historyText, now())) v.messageText = *text;
}

std::optional<char> TargetWindowModel::memoTxtKeyPress(char key) {
    // btnMessClick disables sending; the first key typed enables it, even if the filter rejects
    // that key.
    m_view.sendEnabled = true;
    return FilterAisMessageKey(key, m_view.messageText.size());
}

void TargetWindowModel::memoTxtChange(const std::string& text) {
    // Change events that come while a stored message is displayed are ignored, so history texts
    // are not altered.
    if (m_view.messageReadOnly) return;
    m_view.messageText = FilterAisMessageText(text);
}

void TargetWindowModel::btnNewClick() {
    TargetWindowView& v = m_view;
    v.messageReadOnly = false;
    v.messageText.clear();
    v.height = TargetWindowHeight::Full;
    // The own ship addresses everyone; for another target the title uses the MMSI that the last
    // Update put on the AIS page.
    v.historyText = ownShipShown() ? "Broadcast message" : "Message to " + v.aisMmsi;
}

// Stores the message first and sends it second, so a failed transmission still leaves it in the
// history. The window returns to its small state either way.
void TargetWindowModel::btnSendClick() {
    TargetWindowView& v = m_view;
    const int sel = SelectedIndex();
    if (!validIndex(sel)) return;
    const Arpa_typ& r = table()[sel];
    const bool broadcast = ownShipShown();
    const std::int64_t t = now();
    const std::string header = SentMessageHeader(t, broadcast, v.aisMmsi, v.safety);
    // The text is filtered once more, and this one result goes into both the history and the
    // transmission, which keeps them identical.
    const std::string text = FilterAisMessageText(v.messageText);
    TargetEnvironment& env = m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment();
    (void)StoreSentMessage(env.aisInfo, t, header, text);

    AisMessageRequest request;
    request.broadcast = broadcast;
    request.destMmsi = r.ais_mmsi != 0 ? r.ais_mmsi : r.id;
    request.safety = v.safety;
    request.channel = v.channel;
    request.ownMmsi = table()[kOwnAisSlot].ais_mmsi;
    request.text = text;
    // Each send takes a new sequence number, even if the port then refuses the sentences.
    request.sequentialId = TakeSequentialMessageId();
    std::string all;
    // All sentences of one message are joined and handed over in one call, so there is one result
    // to report for the whole message.
    for (const std::string& s : ComposeAisMessageSentences(request)) all += s;
    const AisSendResult result = SendToAisPort(aisPort(), all);
    if (result != AisSendResult::Sent)
        notify("The message is stored.\n" + AisSendResultText(result, aisPort()), kAisSendCaption);
    v.height = TargetWindowHeight::Small;
    v.messageDown = false;
    v.messageReadOnly = true;
    v.sendEnabled = false;
}

// Sends the acknowledgement for the waiting transponder alarm and closes the window. A negative
// number means nothing is waiting, and then nothing is sent.
void TargetWindowModel::btnConfirmClick() {
    const int number = pendingAck();
    if (number >= 0) {
        const AisSendResult result = SendToAisPort(aisPort(), ComposeAisAcknowledgement(number));
        if (result != AisSendResult::Sent)
            notify("The alarm acknowledgement was not sent.\n" + AisSendResultText(result, aisPort()), kAisSendCaption);
    }
    // Cleared even when sending failed; the notice is the operator's only sign of that, and a
    // second click will not send again.
    setPendingAck(-1);
    m_view.height = TargetWindowHeight::Small;
    m_view.messageDown = false;
    m_view.ackEnabled = false;
    if (m_view.visible) FormHide();
}

void TargetWindowModel::ShowAisMessage(bool safety) {
    if (m_editing) return;   // the voyage data being edited stay; the message is in the history
    host().PutAisButtonsDown();
    btnMessClick(true);
    // Set after btnMessClick, because that call resets the safety flag to false.
    m_view.safety = safety;
}

void TargetWindowModel::ShowAisAlarm(const std::string& text) {
    // An alarm of the transponder is shown even over the voyage data being edited.
    if (m_editing) {
        // Must be cleared before ShowTarget, which returns at once while editing is on.
        m_editing = false;
        ShowTarget();
    }
    // The alarm page is set up after ShowTarget, whose own layout would otherwise replace it.
    TargetWindowView& v = m_view;
    v.messageDown = true;
    v.infoDown = false;
    // With new, send and history off, acknowledging is the only action the message page offers
    // during an alarm.
    v.newEnabled = v.sendEnabled = v.historyEnabled = false;
    v.ackEnabled = true;
    v.page = TargetPage::Mess;
    v.height = TargetWindowHeight::Medium;
    v.historyText = kAlarmHistoryText;
    v.messageText = text;
    v.messageReadOnly = true;
}

// ---- own-ship voyage page ------------------------------------------------------------------------------

void TargetWindowModel::resetVoyageChangeMarks() {
    // Clears the change marks after filling or sending the page, so a later mark stands for an
    // edit made since then.
    TargetWindowView& v = m_view;
    v.personsChanged = v.typeChanged = v.statusChanged = v.destinationChanged = false;
    v.etaChanged = v.cargoChanged = v.draughtChanged = false;
}

void TargetWindowModel::btnOwnClick() {
    if (!ownShipShown()) return;
    TargetWindowView& v = m_view;
    v.height = TargetWindowHeight::Full;
    // From here on Update leaves the view alone, so the fields below remain as the operator types
    // them.
    m_editing = true;
    v.page = TargetPage::Own;
    ConsoleKeyMode = kConsoleKeysText;
    const Arpa_typ& own = table()[kOwnAisSlot];
    v.persons = std::to_string(host().PersonsOnBoard());
    // Type, status and cargo come from the last Update, not from the record directly; the AIS page
    // must have been filled for the own ship before.
    v.typeIndex = m_typeIndex;
    v.statusIndex = m_statusIndex;
    v.destination = textOf(own.static_data.destination, sizeof own.static_data.destination);
    v.destinations = host().Destinations();
    // Entries 6 and 0 both read "---". The voyage page uses 0, and btnSetClick makes the same
    // change before sending.
    v.cargoIndex = m_cargoIndex == kCargoNotApplicable ? 0 : m_cargoIndex;
    // Tenths of a metre become metres in a field of four: 105 gives "10.5" and 85 gives " 8.5".
    v.draught = Format("%4.1f", own.static_data.draught * 0.1);
    v.cargoEnabled = cargoListApplies(v.typeIndex);
    v.setEnabled = false;
    resetVoyageChangeMarks();
}

// Leaves the voyage page for the AIS page without sending anything. The typed values stay in
// m_view, and btnSetClick depends on that.
void TargetWindowModel::btnCancelClick() {
    TargetWindowView& v = m_view;
    v.infoDown = true;
    v.messageDown = false;
    m_editing = false;
    v.page = TargetPage::Ais;
    v.height = TargetWindowHeight::Medium;
    ConsoleKeyMode = kConsoleKeysChart;
}

void TargetWindowModel::btnSetClick() {
    // Called first to leave the page and return the keys to the chart. It does not touch the
    // voyage fields, so they can still be read below.
    btnCancelClick();
    TargetWindowView& v = m_view;
    if (v.cargoIndex == kCargoNotApplicable) v.cargoIndex = 0;
    const std::int32_t persons = ParsePersonsField(v.persons);
    // The number of persons is kept by the host whatever becomes of the transmission, and
    // btnOwnClick shows it next time.
    host().SetPersonsOnBoard(persons);
    VoyageData data;
    data.typeIndex = v.typeIndex;
    data.cargoIndex = v.cargoIndex;
    data.draughtMetres = ParseDraughtField(v.draught);
    data.persons = persons;
    data.destination = v.destination;
    data.eta = ParseEtaField(v.eta);
    // Keeps the index inside the status list before it goes into the sentence; an out-of-range
    // value ends at the nearest end, 0 or 9.
    data.statusIndex = std::clamp(v.statusIndex, 0, kStatusNone);
    const AisSendResult result = SendToAisPort(aisPort(), ComposeVoyageDataSentence(data));
    if (result != AisSendResult::Sent)
        notify("The voyage data were not sent.\n" + AisSendResultText(result, aisPort()), kAisSendCaption);
    auto list = host().Destinations();
    // The destination joins the remembered list even if sending failed, so it can be picked again
    // for another try.
    RememberDestination(list, v.destination);
    host().SetDestinations(list);
    v.destinations = list;
    m_editing = false;
    resetVoyageChangeMarks();
}

void TargetWindowModel::edPersonsChange(const std::string& text) {
    // An empty result from the clamp means the text can stay as typed.
    m_view.persons = ClampPersonsText(text).value_or(text);
    m_view.setEnabled = m_view.personsChanged = true;
}

void TargetWindowModel::cmbTypeChange(int index) {
    m_view.typeIndex = std::clamp(index, 0, kTypeNone);
    // The old cargo entry may not suit the new type, so the choice starts again at "---".
    m_view.cargoIndex = 0;
    m_view.cargoEnabled = cargoListApplies(m_view.typeIndex);
    m_view.setEnabled = m_view.typeChanged = true;
}

void TargetWindowModel::cmbStatusChange(int index) {
    m_view.statusIndex = std::clamp(index, 0, kStatusNone);
    m_view.setEnabled = m_view.statusChanged = true;
}

void TargetWindowModel::cmbDestChange(const std::string& text) {
    // The text is cut to the field's length first, then a to z are raised to capitals. Other
    // bytes, such as accented letters, pass unchanged.
    std::string upperText = text.substr(0, kDestinationLength);
    for (char& c : upperText)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    m_view.destination = upperText;
    m_view.setEnabled = m_view.destinationChanged = true;
}

void TargetWindowModel::edEtaChange(const std::string& text) {
    // The ETA is kept as typed and parsed only in btnSetClick, so half-finished input causes no
    // trouble while typing.
    m_view.eta = text;
    m_view.setEnabled = m_view.etaChanged = true;
}

void TargetWindowModel::cmbCargoChange(int index) {
    m_view.cargoIndex = std::clamp(index, 0, kCargoNotApplicable);
    m_view.setEnabled = m_view.cargoChanged = true;
}

void TargetWindowModel::edDraughtChange(const std::string& text) {
    // Works like the persons field: a returned text replaces the input, otherwise the input
    // stands.
    m_view.draught = ClampDraughtText(text).value_or(text);
    m_view.setEnabled = m_view.draughtChanged = true;
}

}  // namespace orveld
