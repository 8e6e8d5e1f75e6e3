/*
 * Turns the edited route into a spreadsheet table, settles the name and type it is saved under,
 * cuts text into print pages and passes a report kind to its writer. The type numbers 1 to 3 tie
 * the naming functions together: SaveTypeOfName reads the type from an ending, and
 * RouteSaveNameFor compares it with the dialog's filter. LayoutOf supplies the path that
 * WriteReport puts into the program-wide target path before it calls a writer. The route functions
 * work on EditedRoute(), so the wanted route buffer must be selected first.
 */
#include "chartprogram/userobjects/ReportEditor.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orveld {
namespace {

constexpr int kPageRows = 67;

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because tolower is undefined for negative values, which plain char can
    // give for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string decimalCommas(std::string s) {
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string listPosition(GeoPoint p, bool longitude) {
    char text[kLatLonTextSize];
    std::string s = FormatLatLon(degreesToRecordUnits(nrm2deg(longitude ? p.x : p.y)), text, longitude);
    if (s.size() > 4) s.erase(4, 1);
    // This index counts in the text already shortened above, so it removes what was character 12
    // before.
    if (s.size() > 11) s.erase(11, 1);
    return s;
}

template <class... T>
std::string text(const char* format, T... values) {
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
    // value on failure; the clamp turns these into a text cut at 159 characters or an empty one.
    return std::string(buffer, std::size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

// The extension of a name when it is one of the three, else npos.
std::size_t knownExtensionAt(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return std::string::npos;
    return SaveTypeOfName(name) != 0 ? dot : std::string::npos;
}

}  // namespace

int SaveTypeOfName(std::string_view name) {
    if (name.size() < 4) return 0;
    const std::string ending = lower(name.substr(name.size() - 4));
    if (ending == ".lst") return 1;
    if (ending == ".csv") return 2;
    if (ending == ".txt") return 3;
    return 0;
}

const char* SaveTypeExtension(int type) {
    switch (type) {
    case 1: return ".lst";
    case 2: return ".csv";
    default: return ".txt";
    }
}

const char* SaveTypeText(int type) {
    switch (type) {
    case 1: return "Pradu LST file (*.lst)";
    case 2: return "Excel CSV file (*.csv)";
    default: return "Text file (*.txt)";
    }
}

int& LastRouteSaveType() {
    static int type = 1;
    return type;
}

std::string ProposedRouteFileName(int type) {
    const R_typ& r = *EditedRoute();
    std::string name = r.name;
    if (name.empty()) return {};
    if (name.find(':') != std::string::npos) name = "*";
    return FileNameSafe(name) + SaveTypeExtension(type);
}

RouteSaveName RouteSaveNameFor(const std::string& typed, int filterType) {
    RouteSaveName out;
    out.name = typed;
    const int type = SaveTypeOfName(typed);
    const std::size_t at = knownExtensionAt(typed);
    // Only a known ending is replaced: with filter 1, "a.csv" becomes "a.lst", while "a.b" becomes
    // "a.b.lst".
    const std::string withFilter = (at == std::string::npos ? typed : typed.substr(0, at)) + SaveTypeExtension(filterType);
    if (type == 0) {
        out.name = withFilter;
        return out;
    }
    if (type != filterType) {
        out.changed = withFilter;
        out.question = "You have specified filename '" + typed + "', but have selected the filetype '" +
                       SaveTypeText(filterType) + "'.\n\nDo you want the filename changed to '" + withFilter +
                       " instead?";
    }
    return out;
}

std::string RouteCsvText() {
    R_typ& r = *EditedRoute();
    // These fallbacks are written into the edited route itself, so they remain after the export.
    if (r.def_speed == 0) r.def_speed = 80;
    if (r.def_lane == 0) r.def_lane = 10;
    if (r.def_turn == 0) r.def_turn = 10;
    std::string s = "WP;Lat.;Lon.;Dist.(NM);Brg.;Spd.(Knot);Lane(NM);Turn(NM);Delay(min);Leg time(min);Notes;\n";
    const int n = std::clamp(r.count, 0, kMaxRouteWaypoints);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const WP_typ& w = r.wp[std::size_t(i)];
        s += text("%d;", i + 1) + listPosition(w.pos, false) + ";" + listPosition(w.pos, true) + ";";
        if (i + 1 < n) {
            const double distance = double(w.turn_arc) + double(w.leg_straight);
            const double speed = EffectiveSpeedKnots(r, i);
            total += distance;
            // Commas are put in piece by piece so that only the numbers change, not the positions
            // or the notes. 0xB0 is the degree sign in Latin-1, one byte where UTF-8 has two.
            s += decimalCommas(text("%.1f;%.1f\xB0;", distance, double(w.leg_course)));
            // Leg time is distance over speed in minutes: 12 NM at 10 knots gives 72. A speed of 0
            // prints 0 and avoids the division.
            s += decimalCommas(text("%.1f;%.2f;%.2f;%d;%.0f;", speed, EffectiveLaneNm(r, i), EffectiveTurnRadiusNm(r, i),
                                    int(w.delay), speed > 0 ? distance / speed * 60.0 : 0.0));
        } else {
            // No leg starts at the last waypoint; seven empty cells keep its notes in their
            // column.
            s += ";;;;;;;";
        }
        std::string note = w.remark.substr(0, 86);
        // A semicolon would open a new cell and a line break a new row, so both are replaced; CR
        // LF becomes a comma and a space.
        for (char& c : note) {
            if (c == ';') c = ':';
            else if (c == '\r') c = ',';
            else if (c == '\n') c = ' ';
        }
        s += note + ";\n";
    }
    s += "\nName;From;To;Owner;Tags;Date;Length(NM);WPs;\n";
    s += std::string(r.name) + r.name2 + ";";
    ObjectInfoTags tags;
    if (r.id != 0 && objectDatabase().IsOpen()) (void)objectDatabase().ReadObjectInfo(r.id, tags);
    for (const std::string* t : {&tags.from, &tags.to, &tags.owner, &tags.tag}) s += *t + ";";
    s += ShortDateText(r.date) + ";";
    s += decimalCommas(text("%.2f NM;\n", total));
    return s;
}

std::vector<std::vector<std::string>> PrintPages(const std::vector<std::string>& lines, int headerRows) {
    std::vector<std::vector<std::string>> pages;
    // At most 66 header rows leave room for one content line per page; without that room the loop
    // below would never advance.
    const std::size_t header = std::min<std::size_t>(std::size_t(std::clamp(headerRows, 0, kPageRows - 1)), lines.size());
    std::size_t next = header;
    // Even an empty text gives one page. With 200 lines and 3 header rows a page takes 64 content
    // lines, so the 197 content lines make four pages, the last holding 5 of them.
    do {
        std::vector<std::string> page(lines.begin(), lines.begin() + std::ptrdiff_t(header));
        while (page.size() < std::size_t(kPageRows) && next < lines.size()) page.push_back(lines[next++]);
        pages.push_back(std::move(page));
    } while (next < lines.size());
    return pages;
}

ReportLayout LayoutOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::RouteListing: return {"log\\route.txt", 755, 400, true, 5, true, false};
    case ReportKind::Log20Min: return {"log\\log20min.txt", 550, 400, false, 3, false, false};
    case ReportKind::LogNoon: return {"log\\logNoon.txt", 550, 400, false, 3, false, false};
    case ReportKind::LogDetails: return {"log\\logDetail.txt", 550, 400, false, 5, false, false};
    case ReportKind::EncLog: return {"log\\ENCused.txt", 550, 400, false, 3, false, true};
    case ReportKind::FileInfo: return {"", 735, 250, true, 0, false, false};
    }
    return {"", 550, 400, false, 0, false, false};
}

bool WriteReport(ReportKind kind) {
    const ReportLayout layout = LayoutOf(kind);
    // The summary file is not written here, and returning first leaves the target path unchanged.
    if (kind == ReportKind::FileInfo) return true;
    userDataState().paths.targetPath = os::mapPath(layout.file).string();
    switch (kind) {
    case ReportKind::RouteListing: return WriteRouteListing();
    case ReportKind::Log20Min: return Write20MinLog();
    case ReportKind::LogNoon: return WriteNoonReport();
    case ReportKind::LogDetails: return WriteEcdisLog();
    case ReportKind::EncLog: return WriteEncUsageLog();
    default: return false;
    }
}

}  // namespace orveld
