/*
 * Writes the routing tables and the weather graph to files chosen by the operator. A click on the
 * save button asks the chooser for a path, then SaveTablesCsv checks the page and the data again,
 * has TablesCsvText build the text and writes it. The text is taken from the grids as displayed,
 * so they must be filled before a save. Exceptions do not leave the save functions or the click
 * handler: they end as false or as silence.
 */
#include "chartprogram/routing/RoutingExport.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/startup/Screenshot.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Turns 12.5 into 12,5, for spreadsheets that expect a decimal comma.
std::string pointsToCommas(std::string s)
{
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A field must not end the line or the field early.
std::string fieldSafe(std::string s)
{
    for (char& c : s)
        if (c == ';' || c == '\r' || c == '\n') c = ' ';
    return s;
}

// A name a spreadsheet would take for a formula is shown as text.
std::string nameSafe(std::string s)
{
    s = fieldSafe(std::move(s));
    if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) s.insert(0, "'");
    return s;
}

}  // namespace

std::string TablesCsvText(const RoutingGrid& routeTable, const RoutingGrid& summary, int shownRoute)
{
    std::string out;
    for (int r = 0; r < routeTable.RowCount(); ++r) {
        for (int pos = 0; pos < routeTable.ColCount(); ++pos) {
            // VisualColumn maps a shown position to the grid's own column, so the file follows the
            // order on screen.
            const std::string& cell = routeTable.Cell(routeTable.VisualColumn(pos), r);
            out += fieldSafe(pos < 2 ? cell : pointsToCommas(cell));
            out += ';';
        }
        out += "\r\n";
    }
    out += "\r\n\r\n";
    // Column 2 is read only if the summary has it; otherwise route 2 falls back to column 1.
    const int valueColumn = summary.ColCount() < 3 ? 1 : (shownRoute == 2 ? 2 : 1);
    for (int r = 0; r < summary.RowCount(); ++r) {
        const std::string title = fieldSafe(summary.Cell(0, r));
        std::string value = pointsToCommas(summary.Cell(valueColumn, r));
        value = title == "Route name" ? nameSafe(value) : fieldSafe(value);
        std::string line = title + ";" + value + ";";
        using routingdetail::containsIgnoringCase;
        if (containsIgnoringCase(title, "Departure") || containsIgnoringCase(title, "Arrival") ||
            containsIgnoringCase(title, "Target ETA")) {
            // Takes back the commas pointsToCommas made, since the points in a date are not
            // decimal ones. It runs over the whole line, so any other comma becomes a point too.
            std::replace(line.begin(), line.end(), ',', '.');
            line += ';';
        }
        out += line + "\r\n";
    }
    return out;
}

bool SaveTablesCsv(const fs::path& file, const RoutingGrid& routeTable, const RoutingGrid& summary, int shownRoute,
                   bool tablesPageShown)
{
    const SWRoutingManager* m = routingManager();
    // Two rows are the header and at least one waypoint. The manager is tested for null before it
    // is asked for data.
    if (!tablesPageShown || !m || !m->HasRouteData(0) || routeTable.RowCount() < 2 || routeTable.ColCount() < 2)
        return false;
    try {
        return WriteBinaryFile(file, TablesCsvText(routeTable, summary, shownRoute));
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveGraphImage(const fs::path& file, const QImage& graph, bool graphPageShown)
{
    if (!graphPageShown) return false;
    try {
        SaveScreenshotImage(graph, file);
        // Failure is known only by an exception, so a normal return counts as saved.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ProposedTablesFileName(const std::string& routeName, double now)
{
    // The whole name is cleaned, not just the route name: "R1" on 3 May proposes "R1 routing data
    // 3.May.csv".
    return FileNameSafe(routeName + " routing data " + RouteDayMonthText(now) + ".csv");
}

void btnTabSaveClick(bool tablesPageShown, const RoutingGrid& routeTable, const RoutingGrid& summary, int shownRoute,
                     const RoutingFileChooser& chooser, const RoutingInfoMessage& message, double now)
{
    try {
        const SWRoutingManager* m = routingManager();
        if (!tablesPageShown || !m || !m->HasRouteData(0) || !chooser) return;
        RoutingSaveDialog dialog;
        dialog.initialFolder = os::programFolder() / "Screens";
        dialog.fileName = ProposedTablesFileName(m->GetRouteName(), now);
        dialog.title = "Save routing table data";
        dialog.filter = "CSV File (*.csv)|*.csv";
        const std::optional<fs::path> chosen = chooser(dialog);
        // A cancelled dialog is no failure, so no message is shown.
        if (!chosen) return;
        const bool saved = SaveTablesCsv(*chosen, routeTable, summary, shownRoute, tablesPageShown);
        // The message function may be empty, and calling an empty std::function throws.
        if (message)
            message(saved ? "Routing data has been saved successfully." : "Failed to save routing data!", "", 60);
    } catch (const std::exception&) {
    }
}

}  // namespace orveld
