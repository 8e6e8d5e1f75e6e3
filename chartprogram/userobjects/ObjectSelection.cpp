/*
 * Turns the routes, tracks and lines met by a drawing walk into the rows of a selection list, and
 * a chosen row back into an object. For routes the intake fills the records, FillObjectList sorts
 * or searches them and writes each record's row number, and Select finds the record by that
 * number. Tracks and lines keep no record here: their id travels inside the row text and is read
 * back from behind the "#". A change of sort or search only sets the refill flag, and the rows
 * follow at the next FillObjectList. ObjectSelectMode in the shared pick state decides which path
 * Select takes.
 */
#include "chartprogram/userobjects/ObjectSelection.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orveld {
namespace {

ObjectSelectionModel g_model;

constexpr unsigned char kUnnamedMark = 0xE5;

// Windows-1252 letters folded to small ones: ASCII, and the Latin-1 capitals (À..Þ but ×), so that Æ, Ø
// and Å meet æ, ø and å.
unsigned char fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign in the middle of the capitals and has no small letter; 0xF7,
    // the division sign, is left out of upper for the same reason.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}
unsigned char upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
}
std::string upperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    return out;
}

// A result that is not finite becomes 0, because a NaN among the distances would break the
// ordering that std::sort relies on.
double distanceNm(GeoPoint a, GeoPoint b) {
    double d = 0;
    InvPosComputation(a, b, &d, nullptr);
    return std::isfinite(d) ? d : 0.0;
}

// Builds a fixed-column row: the name padded to 30 characters, then length, waypoint count and
// date. A length of 12.5 and 8 waypoints give "   12.5NM   8wp " before the date. Select reads the
// name back from the first 30 characters, so the two must change together.
std::string sortRow(const Rselect_typ& r, bool hashForUnnamed) {
    std::string name = r.name;
    if (hashForUnnamed && !name.empty() && static_cast<unsigned char>(name[0]) == kUnnamedMark) name[0] = '#';
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%7.1fNM %3dwp ", r.length, int(r.waypointCount));
    std::string row = name;
    if (row.size() < 30) row.append(30 - row.size(), ' ');
    return row + numbers + ShortDateText(r.date);
}

// Returns a reference into the record, so it holds only as long as the record stays in place; an
// unknown field number falls back to the name.
const std::string& fieldOf(const Rselect_typ& r, int field) {
    switch (field) {
    case 1: return r.from;
    case 2: return r.to;
    case 3: return r.owner;
    case 4: return r.tag;
    default: return r.name;
    }
}

std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return std::string(s.substr(a, b - a));
}

// The decimal value of an id text (blanks before it skipped; digits up to the first other character).
std::uint32_t idValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::uint64_t v = 0;
    // Capping at 0xFFFFFFFF after each digit keeps the next multiplication by ten well inside 64
    // bits, so an overlong number ends at the largest id instead of wrapping. Text without digits
    // gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min<std::uint64_t>(v * 10 + (text[i] - '0'), 0xFFFFFFFF);
    return static_cast<std::uint32_t>(v);
}

std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension, while
    // "a.b/c.LST" gives ".lst".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string withoutFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Id 42 gives the mark, seven blanks and "42". The blanks keep ids of up to nine digits at one
// width, so unnamed routes sort by number when their names are compared as text.
std::string UnnamedRouteName(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%9u", id);
    return std::string(1, char(kUnnamedMark)) + text;
}

// Tries every start position and compares folded letters, so "ves" is found in "Stavesund". The
// empty field is tested before the empty text, which is why an empty field fails even when the
// search text is empty too.
bool SearchMatches(std::string_view field, std::string_view text) {
    if (field.empty()) return false;
    if (text.empty()) return true;
    if (text.size() > field.size()) return false;
    for (std::size_t at = 0; at + text.size() <= field.size(); ++at) {
        std::size_t i = 0;
        while (i < text.size() && fold(static_cast<unsigned char>(field[at + i])) == fold(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) return true;
    }
    return false;
}

std::string RowIdText(std::string_view row) {
    const std::size_t hash = row.find('#');
    if (hash == std::string_view::npos) return {};
    // substr gives what is left when fewer than 9 characters follow, as in named track and line
    // rows, where the id is written 7 wide; a "#" at the very end gives an empty text.
    return std::string(row.substr(hash + 1, 9));
}

int ExportTypeOfName(std::string_view name) {
    const std::string e = extensionOf(std::string(name));
    if (e == ".lst") return 1;
    if (e == ".csv") return 2;
    return 0;
}

std::string ExportFileProposal(std::string_view routeName, int saveType) {
    if (routeName.empty()) return {};
    std::string name(routeName);
    // The colon is replaced before FileNameSafe sees the name, so "AB:CD" is handed on as "AB#CD".
    if (name.size() >= 3 && name[2] == ':') name[2] = '#';
    const char* ext = saveType == 2 ? ".csv" : saveType == 3 ? ".txt" : ".lst";
    return FileNameSafe(name) + ext;
}

// Compares the extension typed by the user with the chosen filter, and asks only when they differ.
// With filter 1, "trip.txt" gives "trip.lst", a question and changedWhateverAnswer set, while
// "trip.csv" gives the question but leaves the choice to the answer. With filter 2, "trip.csv"
// raises no question.
ExportName ExportNameFor(const std::string& chosenPath, int filterIndex) {
    ExportName out;
    // A filter index outside 1 and 2 is drawn to the nearer one, so the two-way choices below
    // cover every case.
    const int filter = std::clamp(filterIndex, 1, 2);
    const std::string ext = extensionOf(chosenPath);
    const std::string stem = ext.empty() ? chosenPath : chosenPath.substr(0, chosenPath.size() - ext.size());
    out.changed = stem + (filter == 1 ? ".lst" : ".csv");
    const int implied = ExportTypeOfName(chosenPath);
    out.changedWhateverAnswer = implied == 0;
    if (implied != filter) {
        const char* typeText = filter == 1 ? "Pradu LST file (*.lst)" : "Excel CSV file (*.csv)";
        out.question = "You have specified filename '" + withoutFolder(chosenPath) + "', but have selected the filetype '" +
                       typeText + "'.\n\nDo you want the filename changed to '" + withoutFolder(out.changed) +
                       " instead?";
    }
    return out;
}

// ---- window events ------------------------------------------------------------------------------------------

void ObjectSelectionModel::FormShow() {
    shown = true;
    rows.clear();
    objectRows.clear();
    searchMode = false;
    sortChoice = 0;
    searchField = 0;
    // The list mode must be set before the window is shown, because only mode 2 starts the
    // collecting of routes here and empties the old records.
    if (objectPickState().ObjectSelectMode == 2) {
        collect = true;
        refill = true;
        records.clear();
    }
}

void ObjectSelectionModel::FormHide() {
    shown = false;
    objectWindowsHost().ReleaseRouteBarButtons(true);
    // Clearing the preview and the list mode ends the request; Select depends on the mode, so it
    // has to run before this.
    objectPickState().PreviewRouteId = 0;
    objectPickState().ObjectSelectMode = 0;
    objectWindowsHost().LayoutPanels();
}

std::string ObjectSelectionModel::SortHint(std::string_view modifiedText, std::string_view mapCentreText) const {
    if (searchMode || sortChoice == 0) return {};
    return std::string(sortChoice == 4 ? modifiedText : mapCentreText);
}

void ObjectSelectionModel::SetSortChoice(int choice) {
    searchMode = false;
    // The sort choice is applied by FillObjectList, not here; the search text is kept but has no
    // effect while searchMode is off.
    sortChoice = std::clamp(choice, 0, 4);
    refill = true;
}

void ObjectSelectionModel::SetSearch(int field, std::string_view text) {
    searchMode = true;
    searchField = std::clamp(field, 0, 4);
    searchText = text;
    // Sort choice 0 makes the matches of a search come out in name order.
    sortChoice = 0;
    refill = true;
}

// ---- intake -----------------------------------------------------------------------------------------------------

bool ObjectSelectionModel::Collecting() const { return collect && refill && MainChartView() != nullptr; }

void ObjectSelectionModel::BeginRoute(const UserObjectRecord& route, GeoPoint centre, GeoPoint firstPoint) {
    Rselect_typ r;
    r.name = route.name();
    if (r.name.empty()) r.name = UnnamedRouteName(route.id());
    r.date = std::floor(ShipDateValueOf(route.creationTime()));
    // A record of type 30 has its length taken as whole miles, the others in tenths: 125 means 125
    // NM for type 30 and 12.5 NM otherwise.
    r.length = route.type() == 30 ? double(route.length()) : route.length() * 0.1;
    r.waypointCount = route.pointCount();
    r.id = route.id();
    ObjectInfoTags tags;
    if (objectDatabase().ReadObjectInfo(route.id(), tags)) {
        r.from = tags.from;
        r.to = tags.to;
        r.owner = tags.owner;
        r.tag = tags.tag;
        r.sw = tags.serviceRouteId;
    }
    // Start, end and passing distance all begin at the first point, so a route with a single point
    // already has a complete summary.
    r.startDistance = r.endDistance = distanceNm(centre, firstPoint);
    r.passingDistance = std::min(99999.0, r.startDistance);
    records.push_back(std::move(r));
}

void ObjectSelectionModel::RoutePoint(GeoPoint centre, GeoPoint point) {
    if (records.empty()) return;
    Rselect_typ& r = records.back();
    // The end distance is overwritten by each point, so the points must arrive in route order and
    // before the next BeginRoute. Distances of 12, 5 and 8 NM leave start 12, end 8 and passing 5.
    r.endDistance = distanceNm(centre, point);
    r.passingDistance = std::min(r.passingDistance, r.endDistance);
}

void ObjectSelectionModel::UpdateNewest(double lengthNm, std::uint16_t count) {
    if (records.empty()) return;
    records.back().length = lengthNm;
    records.back().waypointCount = count;
}

void ObjectSelectionModel::AddObjectRow(const UserObjectRecord& object) {
    char text[96];
    const std::string name = object.name();
    if (!name.empty()) {
        char numbers[48];
        // The id stands behind a "#" in named and unnamed rows alike, since that text is all
        // Select has to find a track or line by.
        std::snprintf(numbers, sizeof numbers, "%7.1f NM #%7u", object.length() * 0.1, object.id());
        std::string row = name;
        if (row.size() < 30) row.append(30 - row.size(), ' ');
        objectRows.push_back(row + numbers);
    } else {
        std::snprintf(text, sizeof text, "#%9u                    %7.1f NM", object.id(), object.length() * 0.1);
        objectRows.push_back(text);
    }
    // Each added object sorts the whole list again and reports the change, so the rows are in
    // order after every call.
    FillObjectRows();
}

// ---- the list -----------------------------------------------------------------------------------------------------

void ObjectSelectionModel::RequestResort() {
    // A search result, an empty list or a hidden window is left alone.
    if (shown && !searchMode && !rows.empty()) refill = true;
}

void ObjectSelectionModel::ClearResort() { refill = false; }

void ObjectSelectionModel::FillObjectList() {
    if (!refill) return;
    // Cleared before the work, so a refill asked for from within onRowsChanged is kept for the
    // next call.
    refill = false;
    const auto byName = [](const Rselect_typ& a, const Rselect_typ& b) {
        // Records without a name go last. Two empty names compare as equal, which std::sort needs
        // for a valid ordering.
        if (a.name.empty() || b.name.empty()) return !a.name.empty() && b.name.empty();
        // The unnamed mark 0xE5 is raised to 0xC5 here and therefore sorts behind all names that
        // begin with an ASCII letter.
        return upperText(a.name) < upperText(b.name);
    };
    switch (sortChoice) {
    case 1: std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.startDistance < b.startDistance; }); break;
    case 2: std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.endDistance < b.endDistance; }); break;
    case 3: std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.passingDistance < b.passingDistance; }); break;
    case 4: std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.date > b.date; }); break;
    default: std::sort(records.begin(), records.end(), byName); break;
    }
    rows.clear();
    // Row numbers are given out only after the sort, and a record left out by the search keeps -1,
    // so RecordOfRow cannot return it.
    for (Rselect_typ& r : records) r.row = -1;
    for (Rselect_typ& r : records) {
        if (!searchMode) {
            r.row = static_cast<std::int32_t>(rows.size());
            rows.push_back(sortRow(r, true));
            continue;
        }
        const std::string& field = fieldOf(r, searchField);
        if (!SearchMatches(field, searchText)) continue;
        r.row = static_cast<std::int32_t>(rows.size());
        if (searchField == 0) {
            rows.push_back(sortRow(r, false));
        } else {
            std::string row = r.name;
            if (row.size() < 30) row.append(30 - row.size(), ' ');
            rows.push_back(row + " " + field);
        }
    }
    if (onRowsChanged) onRowsChanged();
}

void ObjectSelectionModel::FillObjectRows() {
    rows = objectRows;
    std::sort(rows.begin(), rows.end());
    if (onRowsChanged) onRowsChanged();
}

const Rselect_typ* ObjectSelectionModel::RecordOfRow(int row) const {
    // Without this check a row of -1 would match the first record that is not listed. The pointer
    // returned is into records and is spoiled by a later intake or sort.
    if (row < 0) return nullptr;
    for (const Rselect_typ& r : records)
        if (r.row == row) return &r;
    return nullptr;
}

// ---- choosing ------------------------------------------------------------------------------------------------------

void ObjectSelectionModel::RowChosen(int row) {
    ObjectPickState& pick = objectPickState();
    if (pick.ObjectSelectMode != 102) return;
    if (const Rselect_typ* r = RecordOfRow(row)) pick.PreviewRouteId = r->id;
}

// The mode is read from the pick state, so it must still be the filled one (101, 102 or 103). A
// route is found through its record, a track or line through the id in the row text. Whichever
// branch runs, the pick mode and a waiting refill are cleared and the chart is redrawn.
bool ObjectSelectionModel::Select(int row, bool reversed, bool windowShown) {
    ObjectPickState& pick = objectPickState();
    pick.PreviewRouteId = 0;
    const std::string rowText = row >= 0 && row < int(rows.size()) ? rows[std::size_t(row)] : std::string();
    const std::string rowName = trimmed(std::string_view(rowText).substr(0, std::min<std::size_t>(30, rowText.size())));
    R_typ& route = *EditedRoute();
    const bool routeMode = pick.ObjectSelectMode == 102;
    if (routeMode) {
        // A route already holding waypoints is marked for appending, and the second name is filled
        // only in that case.
        route.append = route.count > 0 ? 1 : 0;
        if (route.append) {
            std::string name2 = rowName;
            if (reversed) name2 += " (" + userDataHost().RetourCaption() + ")";
            // One byte is kept back for the terminating zero; a longer name is cut, and the rest
            // of the field is zeroed so nothing of an earlier name remains.
            const std::size_t n = std::min(name2.size(), sizeof route.name2 - 1);
            std::memcpy(route.name2, name2.data(), n);
            std::memset(route.name2 + n, 0, sizeof route.name2 - n);
        }
    }
    const std::string idText = RowIdText(rowText);
    bool loaded = false;
    if (routeMode) {
        if (!windowShown) objectWindowsHost().ReleaseRouteBarButtons(true);
        objectWindowsHost().ClearPendingObjectCommand();
        if (const Rselect_typ* r = RecordOfRow(row)) route.id = r->id;
        if (route.id != 0) {
            userDataState().routes.routeChanged = true;
            SetRouteInStoredOrder(!reversed);
            loaded = true;
        } else {
            route.reload = 0;
        }
    } else if (trimmed(idText).empty()) {
        pick.ObjectAction = 0;
        objectDatabase().KeptTrackNoticePending = false;
    } else if (pick.ObjectSelectMode == 101) {
        objectDatabase().AddShownTrack(idValue(idText));
    } else if (pick.ObjectSelectMode == 103) {
        pick.SelectedLineId = idValue(idText);
    }
    chartInputState().SelectKind = 0;
    refill = false;
    objectWindowsHost().RefillWaypointGrid();
    userDataHost().RequestOverlayRedraw();
    return loaded;
}

ObjectSelectionModel& objectSelection() { return g_model; }

void resetObjectSelectionForTesting() { g_model = ObjectSelectionModel{}; }

}  // namespace orveld
