// The logic of the report editor (TDlgFileEdit): the CSV table of the edited route for spreadsheets,
// the save types and the change-of-name question of the route save, the pages of a printout, and the
// reports the main window's buttons open.
//
// CSV: ";" separated, decimal commas, the route's waypoints (number, latitude, longitude, distance,
// bearing, speed, lane, turn radius, delay, leg time, notes) and a summary row (name, the tags {FR}
// {TO} {OW} {TG} of the route's info, date, length).
//
// Printing: rows 0 to 66 make a page; each page starts with the header rows (the first lines of the
// text) and goes on with the next content lines.
//
// Thread safety: main thread only.
//
// Example:
//   std::string csv = RouteCsvText();
//   auto pages = PrintPages(lines, 3);
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The save types of a route: 1 LST, 2 CSV, 3 text; 0 none.
[[nodiscard]] int SaveTypeOfName(std::string_view name);
[[nodiscard]] const char* SaveTypeExtension(int type);      // ".lst", ".csv", ".txt"
[[nodiscard]] const char* SaveTypeText(int type);           // "Pradu LST file (*.lst)" ...
inline constexpr const char* kRouteSaveFilter =
    "Pradu LST file (*.lst)|*.lst|Excel CSV file (*.csv)|*.csv|Text file (*.txt)|*.txt";

// The save type the route was last saved as (1 LST, 2 CSV, 3 text): the report editor and the selection
// bar's export propose it. Program-wide, 1 at start.
[[nodiscard]] int& LastRouteSaveType();

// The file name proposed for the edited route: its name ("*" when it holds ":"; "/" and "\" left out)
// with the type's extension; empty when the route has no name.
[[nodiscard]] std::string ProposedRouteFileName(int type);

// After the save dialog: the name to save under. When the name's type differs from the chosen filter
// `question` gets the text of "Change route filename?" and `changed` the name with the filter's
// extension (the caller asks; yes takes `changed`). A name without a known type takes the filter's
// extension at once (`question` stays empty).
struct RouteSaveName {
    std::string name;
    std::string question;
    std::string changed;
};
[[nodiscard]] RouteSaveName RouteSaveNameFor(const std::string& typed, int filterType);

[[nodiscard]] std::string RouteCsvText();

// The printed pages: each a list of lines, at most 67 rows, starting with the header rows.
[[nodiscard]] std::vector<std::vector<std::string>> PrintPages(const std::vector<std::string>& lines, int headerRows);

// The reports that the main window opens in the editor.
enum class ReportKind { RouteListing, Log20Min, LogNoon, LogDetails, EncLog, FileInfo };
struct ReportLayout {
    const char* file;       // under the program folder ("" for the chosen summary file)
    int width;
    int height;
    bool editable;
    int headerRows;
    bool routeMode;
    bool encMode;
};
[[nodiscard]] ReportLayout LayoutOf(ReportKind kind);
// Writes the report to its file (the target path buffer is set to it); false when nothing was written.
bool WriteReport(ReportKind kind);

}  // namespace orveld
