/*
 * Fills and saves the information dialog for the selected object, for a route's waypoint, leg or
 * critical point, or for a point of the recent own-ship track when PastTrackPoint is not negative.
 * FormShow prepares the window state and FormActivate fills the fields. The change handlers put
 * input into the fields or the picked route slot and set Changed, ObjInfoModified or TextModified,
 * which SaveObjectInfo uses to decide what to write. ShownKey ties unsaved texts to the object on
 * show, and Loading keeps a fill from counting as input.
 */
#include "chartprogram/userobjects/QueryDlgModel.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/EditorText.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace orveld {
namespace {

constexpr int kMinimumHeight = 180;
// From this number on, infoSequence uses the slot index itself as the record number, and a new
// critical point must get at least this number.
constexpr int kFirstCriticalSlot = 501;
// The order must match the value arrays in ParseInfoTags and ComposeInfoText. Each tag has four
// characters, which the parser skips as a fixed length, and the last one is the only tag used
// outside a route's first waypoint.
const char* const kTagNames[] = {"{FR}", "{TO}", "{OW}", "{TG}", "{SW}", "{IM}"};

// Built on first use, so the constructor's UserText calls do not run during static initialisation.
std::unique_ptr<QueryDlgModel>& instance() {
    static std::unique_ptr<QueryDlgModel> model = std::make_unique<QueryDlgModel>();
    return model;
}

std::int64_t nowSeconds() {
    const ObjectDatabase& db = objectDatabase();
    return db.now ? db.now() : CurrentTimeSeconds();
}

// Appends printf-formatted text (literal formats only).
template <class... Args>
void append(std::string& out, const char* format, Args... args) {
    // One call adds at most 255 characters; longer output is cut by snprintf, not overrun.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    out += text;
}

std::string latText(std::int32_t units) {
    char text[kLatLonTextSize];
    return FormatLatLon(units, text, false);
}

std::string lonText(std::int32_t units) {
    char text[kLatLonTextSize];
    return FormatLatLon(units, text, true);
}

GeoPoint fromRecordUnits(std::int32_t lat, std::int32_t lon) {
    return {deg2nrm(recordUnitsToDegrees(lon)), deg2nrm(recordUnitsToDegrees(lat))};
}

struct LocalTime {
    int day = 1, month = 1, year = 1970, hour = 0, minute = 0;
};

// Ship's local time of a stored time (seconds since 1970).
LocalTime localTime(std::uint32_t seconds) {
    const os::SystemTime t = os::fromDateValue(ShipDateValueOf(seconds));
    return {t.day, t.month, t.year, t.hour, t.minute};
}

// For a bearing from 0 up to 360: 45 gives 225, and 270 gives 450, which wraps to 90.
double reciprocal(double b) {
    const double r = b + 180;
    return r >= 360 ? r - 360 : r;
}

// The slot lies in the edited route buffer, so a handler that writes through this pointer changes
// the route in memory before anything is saved. It is null when the picked index lies outside the
// slots, and callers must test for that.
WP_typ* pickedSlot() {
    const int index = objectPickState().SelectedPointIndex;
    if (index < 0 || index >= kRouteSlots) return nullptr;
    return &EditedRoute()->wp[std::size_t(index)];
}

// The recent own-ship track kept in the settings record: 720 points of 16 bytes and a parallel table of
// environment values (8 bytes each).
struct RecentTrackPoint {
    // The digits in the names give the scale: course10 203 is 20.3 degrees and temperature100 1250
    // is 12.50 degrees. The position is in engine units, unlike the record units of stored points.
    std::int32_t lon = 0, lat = 0;
    std::uint16_t course10 = 0, speed10 = 0;
    std::uint32_t time = 0;
    std::uint16_t depth10 = 0;
    std::int16_t temperature100 = 0;
    std::uint16_t windSpeed100 = 0, windDirection10 = 0;
};

RecentTrackPoint pastTrackPoint(int index) {
    RecentTrackPoint p;
    // An index outside the table returns a point of zeros instead of reading past the settings
    // image.
    if (index < 0 || index >= kPastTrackPoints) return p;
    const std::uint8_t* bytes = settingsImage().data();
    const std::uint8_t* q = bytes + SettingsFields::kPastTrackOffset + std::size_t(index) * SettingsFields::kPastTrackRecordSize;
    std::memcpy(&p.lon, q, 4);
    std::memcpy(&p.lat, q + 4, 4);
    std::memcpy(&p.course10, q + 8, 2);
    std::memcpy(&p.speed10, q + 10, 2);
    std::memcpy(&p.time, q + 12, 4);
    // The extra values lie in their own table under the same index: point 10 starts 80 bytes into
    // it. The copies go through memcpy because the image is a plain byte array without guaranteed
    // alignment.
    const std::uint8_t* e = bytes + SettingsFields::kPastTrackExtraOffset + std::size_t(index) * 8;
    std::memcpy(&p.depth10, e, 2);
    std::memcpy(&p.temperature100, e + 2, 2);
    std::memcpy(&p.windSpeed100, e + 4, 2);
    std::memcpy(&p.windDirection10, e + 6, 2);
    return p;
}

void appendDateLine(std::string& out, std::uint32_t seconds) {
    const LocalTime t = localTime(seconds);
    append(out, "        Date: %02d/%02d-%4d    Time: %02d:%02d\r\n", t.day, t.month, t.year, t.hour, t.minute);
}

}  // namespace

// ---- information text ------------------------------------------------------------------------------------

InfoTags ParseInfoTags(const std::string& text, bool routeFirstPoint) {
    InfoTags tags;
    std::string* values[] = {&tags.from, &tags.to, &tags.owner, &tags.tag, &tags.serviceRouteId, &tags.picture};
    std::size_t rest = std::string::npos;
    // For other points only the picture tag is looked for, so text that resembles the route tags
    // stays in their free text.
    for (int k = routeFirstPoint ? 0 : 5; k < 6; ++k) {
        const std::size_t at = text.find(kTagNames[k]);
        if (at == std::string::npos) continue;
        const std::size_t start = at + 4;
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        *values[k] = text.substr(start, end - start);
        tags.any = true;
        // The free text begins after the last tag found in table order.
        // "{FR}Oslo\r\n{TO}Bergen\r\nHello" ends its second value at offset 20, skips the line end
        // and leaves "Hello" from offset 22.
        rest = end;
    }
    if (rest == std::string::npos) {
        tags.freeText = text;
    } else {
        // The free text starts after the line end (CR LF, or a lone CR or LF).
        std::size_t start = rest;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
        tags.freeText = text.substr(std::min(start, text.size()));
    }
    return tags;
}

// The counterpart of ParseInfoTags: empty values write no line, so a text without tags is stored
// as typed.
std::string ComposeInfoText(const InfoTags& tags, bool routeFirstPoint) {
    std::string out;
    const std::string* values[] = {&tags.from, &tags.to, &tags.owner, &tags.tag, &tags.serviceRouteId, &tags.picture};
    for (int k = routeFirstPoint ? 0 : 5; k < 6; ++k)
        if (!values[k]->empty()) out += std::string(kTagNames[k]) + *values[k] + "\r\n";
    out += tags.freeText.substr(0, std::size_t(kInfoTextLimit - 1));
    // The tag lines stand first, so in a text that is too long the end of the free text is what
    // gets lost.
    if (out.size() > std::size_t(kInfoTextLimit - 1)) out.resize(std::size_t(kInfoTextLimit - 1));
    return out;
}

std::optional<std::string> OldPictureLink(std::string& text) {
    // Handles a link written in angle brackets at the very start: "<a.png>Note" returns "a.png"
    // and leaves "Note". The text is changed only when a link is returned; "<>" gives none.
    if (text.empty() || text[0] != '<') return std::nullopt;
    const std::size_t close = text.find('>');
    if (close == std::string::npos || close + 1 <= 2) return std::nullopt;   // position (1-based) above 2
    std::string link = text.substr(1, close - 1);
    if (link.empty()) return std::nullopt;
    text = RemoveAll(text, "<" + link + ">");
    return link;
}

bool PictureFileExists(const std::string& link) {
    // A path ends at its first null byte for the operating system, so a link holding one could
    // test a different file than its text says.
    if (link.empty() || link.find('\0') != std::string::npos) return false;
    std::error_code ec;
    const std::filesystem::path path = os::mapPath(link);
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::int32_t> ScaleFromInfoText(const std::string& text) {
    // The comparison skips the first letter, so "Scale" and "scale" both match. "Scale 1:50000"
    // gives 50000, while "Scale 1:500" is below the lower bound and gives nothing.
    if (text.size() < 9 || text.compare(1, 7, "cale 1:") != 0) return std::nullopt;
    const std::optional<std::int64_t> n = LeadingDigits(std::string_view(text).substr(8));
    if (!n || *n < 1000 || *n > 500000) return std::nullopt;
    return std::int32_t(*n);
}

std::optional<std::int64_t> LengthFromAtName(const std::string& name) {
    if (name.empty() || name[0] != '@') return std::nullopt;
    // "@12" gives 12. "@abc" gives 0 and not nullopt, so the save still treats it as a name of
    // this form.
    return LeadingDigits(std::string_view(name).substr(1)).value_or(0);
}

// ---- the dialog ----------------------------------------------------------------------------------------------

QueryDlgModel::QueryDlgModel() {
    AddPictureText = UserText("QueryDlg", "6", "Add Picture");
    ShowPictureText = UserText("QueryDlg", "6b", "Show Picture");
    QueryBtnCaption = UserText("QueryDlg", "3", "Query chart");
    FileBtnCaption = AddPictureText;
}

void QueryDlgModel::notify() {
    if (changed) changed();
}

UserObjectRecord& QueryDlgModel::selected() const { return objectDatabase().records().selectedObject; }

int QueryDlgModel::Kind() const { return selected().kind(); }

// The number under which the information text is stored: 0 for objects other than routes, the
// waypoint number for a waypoint or leg, and the slot index for a critical point.
int QueryDlgModel::infoSequence() const {
    const ObjectPickState& pick = objectPickState();
    if (Kind() != kObjectRoute) return 0;
    return pick.SelectedPointIndex < kFirstCriticalSlot ? pick.SelectedWaypointNumber : pick.SelectedPointIndex;
}

// A visible dialog is only filled again. Without a showWindow callback the model runs the show and
// activate steps itself, in the order they depend on.
void QueryDlgModel::Show() {
    if (visible) {
        FormActivate(true);
        return;
    }
    if (showWindow) {
        showWindow();
        return;
    }
    FormShow();
    FormActivate(true);
}

void QueryDlgModel::FormShow() {
    visible = true;
    // Forgets the last object shown, so the first fill reads the record and does not keep an old
    // unsaved text.
    ShownKey = -1;
    const bool route = Kind() == kObjectRoute && PastTrackPoint < 0;
    // Starts on the route panel only when a route is picked at its first waypoint, where the
    // route's own data is kept.
    WpInfoMode = !(route && objectPickState().SelectedWaypointNumber < 2);
    CatalogueWindows& catalogue = catalogueWindows();
    if (catalogue.ChartInspectorVisible()) catalogue.HideChartInspector();
    catalogue.HideAioInspector();
    RouteEditingHost& host = routeEditingHost();
    focusControl = wpDlgModel().visible ? "ObjInfo" : "Text";
    cursorSaved = host.CursorPosition(SavedCursorX, SavedCursorY);
    norwegianKeyboard = host.NorwegianLanguage();
    // The old mode is read before it is replaced; FormHide puts back both it and the cursor.
    SavedKeyMode = host.ConsoleKeyMode();
    host.SetConsoleKeyMode(2);
    host.LayoutPanels();
    if (Kind() == kObjectTrack || PastTrackPoint >= 0) host.RequestOverlayRedraw();
    ObjInfoModified = false;
    notify();
}

void QueryDlgModel::layout(bool sender) {
    const bool route = Kind() == kObjectRoute && PastTrackPoint < 0;
    pnRouteInfoVisible = route && !WpInfoMode;
    if (pnRouteInfoVisible) {
        // The caption names the view the button switches to, not the one on show.
        WpBtnCaption = "WP info";
        if (sender) focusControl = "edFR";
    } else {
        WpBtnCaption = "Route info";
        if (sender) focusControl = "ObjInfo";
    }
    WpBtnVisible = route;
}

void QueryDlgModel::FormActivate(bool sender) {
    const ObjectPickState& pick = objectPickState();
    const UserObjectRecord& record = selected();
    // Identifies what is on show: object 120 with point index 3 and no past track point (-1) gives
    // 122.
    const long long key = (long long)record.id() + pick.SelectedPointIndex + PastTrackPoint;
    layout(sender);
    QueryPosition = routeEditingHost().PickPosition();
    if (PastTrackPoint < 0) fillObject(sender);
    else fillPastTrackPoint();
    // Set after the fill, because the fill compares the new key with the old one to decide whether
    // unsaved text stays.
    ShownKey = key;
    notify();
}

void QueryDlgModel::fillObject(bool sender) {
    (void)sender;
    ObjectPickState& pick = objectPickState();
    UserObjectRecord& record = selected();
    R_typ& route = *EditedRoute();
    const int kind = record.kind();
    const long long key = (long long)record.id() + pick.SelectedPointIndex + PastTrackPoint;
    // While this is set the change handlers return at once, so a window that echoes the new values
    // does not mark them as edited.
    Loading = true;
    TextEnabled = ObjInfoEnabled = true;
    // A name typed and not yet saved stays, as the information text does.
    if (!(ShownKey == key && TextModified)) {
        Text = record.name();
        TextModified = false;
    }
    dtTimeVisible = kind == kObjectMeasuredLine;
    const LocalTime objectTime = localTime(record.creationTime());
    // Removes the hours and minutes but keeps the seconds: 14:35:20 leaves 00:00:20 of the same
    // local day. The save adds the entered hour and minute to it.
    TimeBase = record.creationTime() - std::uint32_t(objectTime.hour * 3600 + objectTime.minute * 60);
    if (kind == kObjectMeasuredLine || (kind == kObjectSymbol && record.pointCount() == 51)) {
        dtHour = objectTime.hour;
        dtMinute = objectTime.minute;
    }

    std::string title;
    if (kind > 2) {
        title = "Mariner object: ";
        switch (kind) {
        case kObjectLineOrArea: title += "LINE"; break;
        case kObjectSymbol: title += "SYMBOL"; break;
        case kObjectCircle: title += "ZONE"; break;
        case kObjectRectangle: title += "FIELD"; break;
        case kObjectMeasuredLine: title += "POSITION LINE"; break;
        default: break;
        }
    } else if (kind == kObjectTrack) {
        title = "PAST TRACK";
    } else if (kind == kObjectRoute) {
        title = "ROUTE";
        title += pick.WaypointPicked ? (pick.SelectedPointIndex < 500 ? " WP" : " Critical Point") : " LEG";
    }

    if (kind == kObjectRoute) {
        // Moves the pick on by one from a slot whose ix_side is 0. The shared pick state itself
        // changes, so this must come before the slot is read below, and a later save uses the new
        // index too.
        if (pick.SelectedPointIndex >= 500 && pick.SelectedPointIndex < kLastCriticalPointSlot) {
            if (const WP_typ* slot = pickedSlot(); slot && slot->ix_side == 0) ++pick.SelectedPointIndex;
        }
        const WP_typ* slot = pickedSlot();
        const int cpType = slot ? slot->cp_type : 0;
        // cp_type 0 means no warning, 1 a warning in minutes and 2 one in nautical miles. Minutes
        // is also preset for type 0, so ticking the box gives type 1 unless the operator chooses
        // miles.
        ckWarning = pick.WaypointPicked && cpType > 0;
        rbNm = cpType == 2;
        rbMinutes = !rbNm;
        ckWarningVisible = true;
        seMinutes = slot ? std::clamp<int>(slot->cp_value, 0, 1440) : 0;
        Changed = false;
        warningDetailsVisible = ckWarning && pick.WaypointPicked;
        ckWarningEnabled = route.append == 0;
    } else {
        ckWarningVisible = false;
        warningDetailsVisible = false;
    }
    ckFillVisible = (kind == kObjectLineOrArea && record.type() > 10) || kind == kObjectCircle || kind == kObjectRectangle;
    // A type below 20 reads as filled. SaveObjectInfo switches the state by moving the type up or
    // down by a fixed step.
    ckFill = record.type() < 20;
    if (kind == kObjectRoute && record.pointCount() != 0 && pick.SelectedPointIndex < 500) {
        const WP_typ* slot = pickedSlot();
        if (route.append) title += " (extended)";
        else if (slot && slot->ix_side == 0) title += " (retour)";
    }
    append(title, "  (id: %ld)", long(record.id()));
    append(title, "  %02d / %02d - %d  %02d:%02d", objectTime.day, objectTime.month, objectTime.year, objectTime.hour,
           objectTime.minute);
    caption = title;

    // The summary.
    std::string data;
    const bool routeExtra = kind == kObjectRoute && pick.SelectedPointIndex >= 500;
    if ((kind == kObjectTrack || kind == kObjectRoute || kind == kObjectLineOrArea) && !routeExtra) {
        const std::int32_t runningTrack = settingsImage().get(TrackRecordingFields::running_track_id);
        // An extended route adds up the legs in the buffer, because its stored length does not
        // supply this figure; the loop stops at the waypoint limit whatever the count says.
        if (kind == kObjectRoute && route.append) {
            double length = 0;
            for (int i = 0; i < std::min(route.count, kMaxRouteWaypoints); ++i) length += route.wp[std::size_t(i)].leg_dist;
            // The track being recorded takes its length and point count from the settings record,
            // where the running totals are kept.
            append(data, "Length: %.1f Nm.  %d points\r\n", length, route.count);
        } else if (kind == kObjectTrack && runningTrack != 0 && std::uint32_t(runningTrack) == record.id()) {
            append(data, " Length: %.1f NM  %d points\r\n", double(settingsImage().get(TrackRecordingFields::running_track_length)),
                   int(settingsImage().get(TrackRecordingFields::track_point_counter)));
        } else if (kind == kObjectRoute && record.type() == 30) {
            append(data, " Length: %d NM  %d points\r\n", int(record.length()), int(record.pointCount()));
        } else {
            append(data, " Length: %.1f NM  %d points\r\n", record.length() * 0.1, int(record.pointCount()));
        }
    }
    if (kind == kObjectTrack) {
        // The pick index counts from 0 and the stored sequence from 1, so index 4 reads point 5.
        const int sequence = pick.SelectedPointIndex + 1;
        append(data, " Point: %d", sequence);
        UserPointRecord p;
        if (sequence >= 1 && sequence <= 0xFFFF && userObjects().ReadPointRecord(record.id(), std::uint16_t(sequence), p)) {
            appendDateLine(data, p.time());
            // The position line is left out when the point has wind values; the wind line is added
            // further down instead.
            if (p.windSpeed100() == 0 && p.windDirection10() == 0)
                data += latText(p.latitude()) + "  " + lonText(p.longitude()) + "\r\n";
            append(data, " Course:  %05.1f \xB0   Speed:  %.1f kn\r\n", p.courseOverGround10() * 0.1, p.speedOverGround10() * 0.1);
            // The unit depends on the second depth field: a value of 125 means 12.5 m when that
            // field is set and 1.25 m when it is zero.
            if (p.depth10() != 0) append(data, " Depth:  %.1f m  ", p.depth10() * (p.depthAgain10() != 0 ? 0.1 : 0.01));
            if (p.waterTemperature100() != 0) append(data, " Temp:  %.1f \xB0" "C ", p.waterTemperature100() * 0.01);
            if (p.windSpeed100() != 0 || p.windDirection10() != 0)
                append(data, "\r\n Wind:  %.1f m/s   %03.0f \xB0 ", p.windSpeed100() * 0.01, p.windDirection10() * 0.1);
            if (routeEditingHost().PastTrackTimeMarksOn()) {
                int x = 0, y = 0;
                if (routeEditingHost().GeoToScreenPoint(QueryPosition, x, y))
                    routeEditingHost().DrawTrackTimeLabel(p.courseOverGround10() * 0.1, p.time(), x, y);
                routeEditingHost().RequestOverlayRedraw();
            }
        }
    } else if (kind == kObjectRoute) {
        if (const WP_typ* slot = pickedSlot()) {
            // In critical slots turn_radius holds the point's number and not a radius, so 503 is
            // shown as Cp 3.
            if (pick.SelectedPointIndex < 500) append(data, " Wp %d: ", pick.SelectedPointIndex + 1);
            else append(data, " Cp %d: ", int(slot->turn_radius) - 500);
            data += latText(degreesToRecordUnits(nrm2deg(slot->pos.y))) + "  " + lonText(degreesToRecordUnits(nrm2deg(slot->pos.x)));
            if (slot->leg_dist > 0) {
                append(data, "\r\n Course: %05.1f \xB0  (%05.1f \xB0)", double(slot->leg_course), reciprocal(slot->leg_course));
                append(data, "   Dist.: %.1f Nm.\r\n", double(slot->leg_dist));
                // Lane widths are hundredths of a mile, and 0 stands for the route's default lane.
                if (slot->lane != 0) append(data, " Lane: %.2f Nm.", slot->lane * 0.01);
                else append(data, " Lane: %.2f Nm. (std)", route.def_lane * 0.01);
            }
        }
    } else if (kind == kObjectSymbol) {
        // For symbols the point count field holds the symbol's number.
        const int symbol = record.pointCount();
        if (symbol == 50 || symbol == 54 || symbol == 55 || (symbol == 51 && record.type() != 6 && record.type() != 7)) {
            const LocalTime t = objectTime;
            append(data, " Date: %02d/%02d-%4d    Time: %02d:%02d\r\n", t.day, t.month, t.year, t.hour, t.minute);
        }
        data += latText(record.firstLatitude()) + "  " + lonText(record.firstLongitude());
        // Equal first and last latitudes mark a depth in hundredths of a metre, different ones a
        // depth in tenths: 85 is 0.85 m or 8.5 m.
        if (record.length() != 0)
            append(data, " Depth: %.1f m\r\n", record.length() * (record.firstLatitude() == record.lastLatitude() ? 0.01 : 0.1));
    } else if (kind == kObjectCircle || kind == kObjectRectangle || kind == kObjectMeasuredLine) {
        float distance = 0, bearing = 0;
        // The two stored positions carry the shape: their distance is a circle's radius or a
        // rectangle's diagonal. The bearing comes back in radians, as the sine and cosine below
        // need it.
        InvPosComputation_f(fromRecordUnits(record.firstLatitude(), record.firstLongitude()),
                            fromRecordUnits(record.lastLatitude(), record.lastLongitude()), &distance, &bearing);
        if (kind == kObjectCircle) {
            const double r = distance, area = r * r * 3.1416;
            append(data, " Rad.: %.2f Nm (%.2f km.)\r\n", r, r * 1.852);
            // Square miles become square kilometres by applying 1.852 twice: a radius of 2 gives
            // 12.57 and 43.10.
            append(data, " Area: %.2f Nm (%.2f km.)", area, area * 1.852 * 1.852);
        } else if (kind == kObjectRectangle) {
            // Splits the diagonal into its east and north parts; the absolute values make the
            // order of the corners irrelevant. A diagonal of 5 with sine 0.6 and cosine 0.8 gives
            // sides of 3 and 4.
            const double we = std::fabs(std::sin(bearing) * distance), ns = std::fabs(std::cos(bearing) * distance);
            append(data, " W-E: %.2f Nm (%.2f km.)\r\n", we, we * 1.852);
            append(data, " N-S:  %.2f Nm (%.2f km.)\r\n", ns, ns * 1.852);
            append(data, " Area: %.2f Nm (%.2f km.)\r\n", we * ns, we * ns * 1.852 * 1.852);
        } else {
            // A position line keeps its bearing in the length field, in tenths of a degree: 453 is
            // 45.3, with 225.3 as its reciprocal. The text ends in "Time:" because the time edit
            // is visible for this kind.
            const double b = record.length() * 0.1;
            append(data, " Bearing: %05.1f \xB0  (%05.1f \xB0)\r\n Time:", b, reciprocal(b));
        }
    }
    ObjData = data;

    fillInfoText(key);
    FileBtnCaption = PictureLink.empty() ? AddPictureText : ShowPictureText;
    Changed = false;
    Loading = false;
}

void QueryDlgModel::fillInfoText(long long key) {
    if (ShownKey == key && ObjInfoModified) return;   // the user's unsaved text stays
    const UserObjectRecord& record = selected();
    const ObjectPickState& pick = objectPickState();
    std::string text;
    if (!userObjects().ReadInfoText(record.id(), std::uint16_t(std::clamp(infoSequence(), 0, 0xFFFF)), text)) text.clear();
    const bool routeFirst = Kind() == kObjectRoute && pick.SelectedWaypointNumber == 1;
    const InfoTags tags = ParseInfoTags(text, routeFirst);
    if (routeFirst) {
        edFR = tags.from;
        edTO = tags.to;
        edOW = tags.owner;
        edTG = tags.tag;
        RouteServiceId = tags.serviceRouteId;
        // A missing picture at the first waypoint is dropped here without a message; at other
        // points the check at the end reports it and saves the text without the link.
        PictureLink = PictureFileExists(tags.picture) ? tags.picture : std::string();
    } else {
        PictureLink = tags.picture;
    }
    ObjInfo = tags.freeText;
    ObjInfoModified = false;
    if (PictureLink.empty()) {
        // A link in the older bracket form is taken out of the free text and saved at once as a
        // picture tag, so the next read finds the tag.
        if (std::optional<std::string> old = OldPictureLink(ObjInfo)) {
            PictureLink = *old;
            ObjInfoModified = true;
            SaveObjectInfo();
        }
    }
    if (!PictureLink.empty() && !PictureFileExists(PictureLink)) {
        PictureLink.clear();
        os::showMessageBox("Link to missing picture file removed.", "Removing invalid Picture link",
                           os::MessageIcon::Warning, os::MessageButtons::Ok);
        // The mark is needed for the save to rewrite the information text; without it the stored
        // link would come back at the next fill.
        ObjInfoModified = true;
        SaveObjectInfo();
    }
}

void QueryDlgModel::fillPastTrackPoint() {
    Text.clear();
    ObjInfo.clear();
    ObjInfoModified = false;
    // A recent track point has no object record to write to, so both edits are locked. The next
    // fillObject, or the save that leaves this point, unlocks them.
    TextEnabled = ObjInfoEnabled = false;
    caption = routeEditingHost().SecondaryPastTrackShown() ? "Secondary Past Track" : "Past Track";
    const RecentTrackPoint p = pastTrackPoint(PastTrackPoint);
    std::string data;
    append(data, " Point: %d", PastTrackPoint + 1);
    appendDateLine(data, p.time);
    data += latText(degreesToRecordUnits(nrm2deg(p.lat))) + "  " + lonText(degreesToRecordUnits(nrm2deg(p.lon))) + "\r\n";
    append(data, " Course:  %05.1f \xB0   Speed:  %.1f kn\r\n", p.course10 * 0.1, p.speed10 * 0.1);
    if (p.depth10 > 0) append(data, " Depth:  %.1f m  ", p.depth10 * 0.1);
    if (p.temperature100 != 0) append(data, " Temp:  %.1f \xB0" "C", p.temperature100 * 0.01);
    if (p.windSpeed100 != 0 || p.windDirection10 != 0)
        append(data, "\r\n Wind:  %.1f m/s   %03.0f \xB0 ", p.windSpeed100 * 0.01, p.windDirection10 * 0.1);
    ObjData = data;
    ckWarningVisible = false;
    warningDetailsVisible = false;
    ckFillVisible = false;
    dtTimeVisible = false;
}

void QueryDlgModel::FormHide() {
    // Cleared before the save, because SaveObjectInfo hides a visible dialog when it leaves a past
    // track point and would otherwise call back into this method.
    visible = false;
    catalogueWindows().HidePicture();
    SaveObjectInfo();
    RouteEditingHost& host = routeEditingHost();
    if (cursorSaved) host.MoveCursor(SavedCursorX, SavedCursorY);
    cursorSaved = false;
    PositionDlgModel& position = positionDlgModel();
    if (position.visible && position.focusLatitude) position.focusLatitude();
    host.SetConsoleKeyMode(SavedKeyMode);
    WpDlgModel& editor = wpDlgModel();
    // Comes after the save, so the waypoint editor's grid is filled once the changes have been
    // written.
    if (editor.visible) editor.FillGrid(true);
    host.LayoutPanels();
    if (Kind() == kObjectTrack || PastTrackPoint >= 0) host.RequestOverlayRedraw();
    notify();
}

void QueryDlgModel::OKBtnClick() {
    if (hide) hide();
    else if (visible) FormHide();
}

void QueryDlgModel::QueryBtnClick() {
    // Closing first saves the edits while the pick still names their object; the pick position is
    // replaced afterwards.
    OKBtnClick();
    const ObjectPickState& pick = objectPickState();
    GeoPoint at = QueryPosition;
    // An open waypoint editor makes the query use the waypoint itself and not the clicked place.
    // Numbers count from 1, so waypoint 3 is slot 2.
    if (wpDlgModel().visible && pick.SelectedWaypointNumber >= 1 && pick.SelectedWaypointNumber <= kRouteSlots)
        at = EditedRoute()->wp[std::size_t(pick.SelectedWaypointNumber - 1)].pos;
    RouteEditingHost& host = routeEditingHost();
    host.SetPickPosition(at);
    com::Variant objects;
    (void)host.PickObjectsAsVariant(at, 10, objects);
    catalogueWindows().ShowChartInspector(objects);
}

void QueryDlgModel::FileBtnClick() {
    if (!PictureLink.empty()) {
        CatalogueWindows& catalogue = catalogueWindows();
        catalogue.SetPictureRemoveCaption(UserText("QueryDlg", "6c", "Remove picture"));
        // A picture that can be shown changes nothing. Otherwise the link is cleared and the code
        // goes on to the save below, as it does for a newly chosen file.
        if (PictureFileExists(PictureLink) && catalogue.ShowPicture(PictureLink)) return;
        os::showMessageBox("Missing or invalid picture file!", "Removing invalid Picture link", os::MessageIcon::Warning,
                           os::MessageButtons::Ok);
        PictureLink.clear();
    } else {
        const std::string chosen = choosePictureFile ? choosePictureFile() : std::string();
        if (chosen.empty()) return;
        PictureLink = chosen;
    }
    ObjInfoModified = true;
    // The save must come before the fill, which reads the information text back from the database.
    SaveObjectInfo();
    FormActivate(false);
}

void QueryDlgModel::RemovePictureLink() {
    PictureLink.clear();
    ObjInfoModified = true;
    SaveObjectInfo();
    FormActivate(false);
}

void QueryDlgModel::WpBtnClick(bool sender) {
    if (sender) WpInfoMode = !WpInfoMode;
    ObjectPickState& pick = objectPickState();
    const bool route = Kind() == kObjectRoute && PastTrackPoint < 0;
    // Route information is stored with waypoint 1. The current point is saved first, since the
    // save finds its record through the pick, and only then does the pick move to the first
    // waypoint.
    if (route && !WpInfoMode && pick.SelectedWaypointNumber >= 2) {
        SaveObjectInfo();
        pick.SelectedPointIndex = 0;
        pick.SelectedWaypointNumber = 1;
        FormActivate(false);
        return;
    }
    layout(sender);
    notify();
}

bool QueryDlgModel::FormCanResize(int newHeight) const { return newHeight >= kMinimumHeight; }

void QueryDlgModel::ckWarningClick(bool checked) {
    if (Loading) return;
    ckWarning = checked;
    warningDetailsVisible = checked;
    // The type goes into the route buffer at once; the stored point follows when SaveObjectInfo
    // sees Changed.
    if (WP_typ* slot = pickedSlot()) slot->cp_type = checked ? (rbMinutes ? 1 : 2) : 0;
    Changed = true;
    notify();
}

void QueryDlgModel::rbMinutesClick() {
    if (Loading) return;
    rbMinutes = true;
    rbNm = false;
    if (WP_typ* slot = pickedSlot()) slot->cp_type = 1;
    Changed = true;
}

void QueryDlgModel::rbNmClick() {
    if (Loading) return;
    rbNm = true;
    rbMinutes = false;
    if (WP_typ* slot = pickedSlot()) slot->cp_type = 2;
    Changed = true;
}

void QueryDlgModel::seMinutesChange(int value) {
    if (Loading) return;
    seMinutes = std::clamp(value, 0, 1440);
    if (WP_typ* slot = pickedSlot()) {
        slot->cp_value = std::uint16_t(seMinutes);
        // A new limit also clears the alerted mark, so the point no longer counts as reported
        // under the old value.
        slot->cp_alerted = 0;
    }
    Changed = true;
}

void QueryDlgModel::ckFillClick(bool checked) {
    if (Loading) return;
    ckFill = checked;
    Changed = true;
}

void QueryDlgModel::dtTimeChange(int hour, int minute) {
    if (Loading) return;
    dtHour = std::clamp(hour, 0, 23);
    dtMinute = std::clamp(minute, 0, 59);
    Changed = true;
}

void QueryDlgModel::TextChange(const std::string& text) {
    if (Loading) return;
    Text = text;
    TextModified = true;
}

void QueryDlgModel::ObjInfoChange(const std::string& text) {
    if (Loading) return;
    ObjInfo = text;
    ObjInfoModified = true;
}

// Fields 0 to 3 are from, to, owner and tag. They share one stored text with the information edit
// and therefore set the same modified flag.
void QueryDlgModel::RouteInfoChange(int field, const std::string& text) {
    if (Loading) return;
    std::string* fields[] = {&edFR, &edTO, &edOW, &edTG};
    if (field < 0 || field > 3) return;
    *fields[field] = text;
    ObjInfoModified = true;
}

void QueryDlgModel::reloadRoute() {
    R_typ& r = *EditedRoute();
    r.count = 0;
    r.cp_count = 0;
    r.reload = 1;
    // Slots are wiped before loading, so a deleted or renumbered point leaves no values behind.
    // Slot contents read earlier must not be relied on after this call.
    for (WP_typ& w : r.wp) w = WP_typ{};
    userDataState().routes.routeChanged = true;
    (void)userObjects().LoadStoredRoute(r);
}

// Writes in three stages: the warning, fill or time settings, then the information text, then the
// name with the object record. The local written flag tells the last stage that route data changed
// and the record needs a new time even if the name did not change.
void QueryDlgModel::SaveObjectInfo() {
    ShownKey = -1;
    if (PastTrackPoint >= 0) {
        // The index is reset before the dialog hides, because FormHide calls this method again and
        // must not come back to this branch.
        PastTrackPoint = -1;
        TextEnabled = ObjInfoEnabled = true;
        if (visible) {
            if (hide) hide();
            else FormHide();
        }
        return;
    }
    RouteEditingHost& host = routeEditingHost();
    ObjectPickState& pick = objectPickState();
    UserObjectRecord& record = selected();
    R_typ& route = *EditedRoute();
    const bool isRoute = record.kind() == kObjectRoute;
    const std::uint32_t id = record.id();
    bool written = false;

    if (Changed) {
        if (isRoute && pick.WaypointPicked) {
            WP_typ* slot = pickedSlot();
            // Waypoints are stored under their own number; for slots above 500 the number is taken
            // from turn_radius.
            const int number = pick.SelectedPointIndex <= 500 ? pick.SelectedWaypointNumber : (slot ? slot->turn_radius : 0);
            UserPointRecord p;
            if (slot && number >= 1 && number <= 0xFFFF && userObjects().ReadPointRecord(id, std::uint16_t(number), p)) {
                // Switching off the warning of a critical point deletes the point. Its free text
                // is emptied and marked as modified so that the information stage below removes it
                // as well.
                if (pick.SelectedPointIndex > 500 && slot->cp_type == 0) {
                    ObjInfo.clear();
                    ObjInfoModified = true;
                    (void)userObjects().DeletePointRecord(id, std::uint16_t(number));
                    reloadRoute();
                } else {
                    p.setCriticalType(slot->cp_type);
                    p.setCriticalValue(std::int16_t(slot->cp_value));
                    (void)userObjects().RewritePointRecord(p);
                }
                written = true;
            }
        } else if (isRoute) {
            // A picked leg has no point of its own, so a warning set on it adds a new critical
            // point to the route.
            const int n = objectDatabase().AllocateExtraPointNumber(id);
            const WP_typ* slot = pickedSlot();
            if (n >= kFirstCriticalSlot && slot != nullptr) {
                // The reference waypoint ends the picked leg in stored order.
                int referenceSlot = pick.SelectedPointIndex;
                int place = slot->wp_number;
                if (slot->ix_side) {
                    referenceSlot = pick.SelectedWaypointNumber;
                    place = pick.SelectedWaypointNumber;
                }
                referenceSlot = std::clamp(referenceSlot, 0, kRouteSlots - 1);
                double distance = 0, course = 0;
                RhumbLineDistanceBearing(distance, course, route.wp[std::size_t(referenceSlot)].pos, host.PickPosition());
                UserPointRecord p;
                p.setOwner(id);
                p.setSequence(std::uint16_t(n));
                // The point carries the route's first position; its place on the leg is given by
                // the reference number and the distance. The distance goes into the lane field in
                // hundredths of a mile, cut off: 2.347 is stored as 234.
                p.setLatitude(record.firstLatitude());
                p.setLongitude(record.firstLongitude());
                p.setLane(std::uint16_t(std::clamp<double>(std::trunc(distance * 100), 0, 65535)));
                p.setReferencePlace(std::uint16_t(std::clamp(place, 0, 0xFFFF)));
                p.setCriticalType(slot->cp_type);
                p.setCriticalValue(std::int16_t(slot->cp_value));
                if (userObjects().AddPointRecord(p) == 0) {
                    // With the new number as the pick, infoSequence returns it, and an information
                    // text typed along with the warning is stored under the new point.
                    pick.SelectedWaypointNumber = n;
                    reloadRoute();
                    written = true;
                }
            }
        }
        if (!isRoute || record.type() == 27 || record.type() == 28) {
            UserObjectRecord again;
            // Works on a fresh copy from the database, so the rewrite does not put back older
            // values from the selected record. That record takes the result over afterwards.
            if (userObjects().ReadObjectRecord(record.kind(), id, again)) {
                const int kind = again.kind();
                if (isRoute && objectDatabase().RouteReplicationActive) {
                    again.setType(27);
                    host.SetRouteReplicationHoldOff(6);
                }
                if (kind != kObjectTrack) {
                    again.setCreationTime(std::uint32_t(nowSeconds()));
                    // This rewrite stamps the time itself, so the last stage need not run for it;
                    // an information change below can set the flag again.
                    written = false;
                }
                const int type = again.type();
                // Lines move by 10 and the other kinds by 20. Unticking a line of type 13 gives
                // 23, and ticking it again gives 13.
                const int step = kind == kObjectLineOrArea ? 10 : 20;
                if (kind == kObjectLineOrArea || kind == kObjectTrack || kind == kObjectRoute || kind == 4 ||
                    kind == kObjectSymbol || kind == kObjectCircle || kind == kObjectRectangle) {
                    if (ckFill && type > 20) again.setType(std::uint16_t(type - step));
                    else if (!ckFill && type < 20) again.setType(std::uint16_t(type + step));
                } else if (kind >= kObjectMeasuredLine) {
                    // Replaces the current time set above with the one the operator entered: a
                    // base of 00:00:20 with 15:10 gives 15:10:20 of the object's day.
                    again.setCreationTime(TimeBase + std::uint32_t(dtHour * 3600 + dtMinute * 60));
                }
                (void)userObjects().RewriteObjectRecord(again);
                record = again;
            }
        }
        host.RequestOverlayRedraw();
        Changed = false;
    }

    if (ObjInfoModified) {
        ObjInfoModified = false;
        const bool routeFirst = isRoute && pick.SelectedWaypointNumber == 1;
        InfoTags tags;
        // These may still hold another route's values; ComposeInfoText leaves them out unless the
        // point is a route's first waypoint.
        tags.from = edFR;
        tags.to = edTO;
        tags.owner = edOW;
        tags.tag = edTG;
        tags.serviceRouteId = RouteServiceId;
        tags.picture = PictureLink;
        tags.freeText = ObjInfo;
        const std::string text = ComposeInfoText(tags, routeFirst);
        const std::uint16_t sequence = std::uint16_t(std::clamp(infoSequence(), 0, 0xFFFF));
        std::string stored;
        // Read only to learn whether a record exists, so that an emptied text deletes one just
        // when there is one.
        const bool present = userObjects().ReadInfoText(id, sequence, stored);
        if (!text.empty()) {
            if (isRoute && (record.type() == 27 || record.type() == 28)) {
                record.setType(27);
                host.SetRouteReplicationHoldOff(6);
            }
            (void)userObjects().WriteInfoText(id, sequence, text);
            if (isRoute) {
                // A text that begins with a scale also sets the waypoint's chart scale in the
                // buffer. The test sees the composed text, so a tag line in front of the scale
                // keeps it from being found.
                if (const std::optional<std::int32_t> scale = ScaleFromInfoText(text))
                    if (WP_typ* slot = pickedSlot()) slot->chart_scale = *scale;
            }
        } else if (present) {
            (void)userObjects().DeleteInfoRecord(id, sequence);
        }
        if (isRoute) {
            if (WP_typ* slot = pickedSlot()) slot->remark = ObjInfo;
            host.MarkRouteInformationChanged();
            written = true;
        }
    }

    // The object record is left alone unless the name changed, route data was written or a
    // replication hold-off is still running.
    if (!TextModified && host.RouteReplicationHoldOff() <= 0 && !written) return;
    if (TextModified && isRoute) {
        // Clearing the whole field and copying one byte less than its size keeps the name
        // terminated and leaves no rest of a longer one.
        std::memset(route.name, 0, sizeof route.name);
        std::memcpy(route.name, Text.data(), std::min(Text.size(), sizeof route.name - 1));
    }
    UserObjectRecord again;
    if (userObjects().ReadObjectRecord(record.kind(), id, again)) {
        const int kind = again.kind();
        const std::string name = Text.substr(0, 29);
        again.setName(name);
        // A name such as "@12" sets a length of 120 tenths and type 6. Large numbers are held at
        // 65535, so "@7000" does not wrap round in the 16-bit field.
        if (const std::optional<std::int64_t> n = LengthFromAtName(name)) {
            again.setLength(std::uint16_t(std::clamp<std::int64_t>(*n * 10, 0, 65535)));
            again.setType(6);
            again.setPointCount(0);
        }
        // Runs after the name rule, so for these kinds a length given by an "@" name is cleared
        // again.
        if (kind < kObjectSymbol) {
            again.setLength(0);
            again.setPointCount(0);
        }
        // Tracks keep their stored time; other kinds take the time of this change.
        if (kind != kObjectTrack) again.setCreationTime(std::uint32_t(nowSeconds()));
        if (again.type() == 28 && TextModified) {
            again.setType(27);
            host.SetRouteReplicationHoldOff(6);
        }
        (void)userObjects().RewriteObjectRecord(again);
        record = again;
    }
    host.RequestOverlayRedraw();
}

QueryDlgModel& queryDlgModel() { return *instance(); }

// Replaces the instance, so a reference obtained from queryDlgModel() earlier is no longer valid.
void resetQueryDlgModelForTesting() { instance() = std::make_unique<QueryDlgModel>(); }

}  // namespace orveld
