// What the routing window saves: the route table and the summary of the shown route as semicolon-separated
// text, and the weather graph's picture as a JPEG file, with the steps of the tables page's "Save..." button.
//
// The CSV is not quoted: every field is followed by ";", points in value cells become commas, the first two
// shown columns of the route table stay as they are, and a summary line about a date (Departure, Arrival,
// Target ETA) keeps its points and ends with ";;". Route names from a reply lose ";", CR and LF, and one that
// starts with = + - @ is put behind "'" so a spreadsheet shows it as text.
//
// Thread safety: main thread only (the manager).
//
//     std::string csv = orveld::TablesCsvText(routeTable, summaryGrid, 1);
#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orveld {

class RoutingGrid;

[[nodiscard]] std::string TablesCsvText(const RoutingGrid& routeTable, const RoutingGrid& summary, int shownRoute);
// Writes the CSV of the tables (by temporary file and rename: a failed save keeps the old file). False
// unless the tables page is shown, the manager's current slot holds route data and the route table has
// at least two rows and two columns.
bool SaveTablesCsv(const std::filesystem::path& file, const RoutingGrid& routeTable, const RoutingGrid& summary,
                   int shownRoute, bool tablesPageShown);
// The graph picture as JPEG; false unless the graph page is shown and the picture was written.
bool SaveGraphImage(const std::filesystem::path& file, const QImage& graph, bool graphPageShown);

struct RoutingSaveDialog {
    std::filesystem::path initialFolder;
    std::string fileName;
    std::string title;
    std::string filter;
};
// Runs the save dialog: the chosen file, none when the operator cancelled.
using RoutingFileChooser = std::function<std::optional<std::filesystem::path>(const RoutingSaveDialog&)>;
// Shows two lines on the main window's message panel with "OK" for the given seconds.
using RoutingInfoMessage = std::function<void(const std::string&, const std::string&, int)>;

// "<route name> routing data <d.mmm>.csv", safe as a file name.
[[nodiscard]] std::string ProposedTablesFileName(const std::string& routeName, double now);

// The "Save..." button of the tables page: proposes "Screens" and the name, saves what was chosen and
// tells the outcome on the message panel.
void btnTabSaveClick(bool tablesPageShown, const RoutingGrid& routeTable, const RoutingGrid& summary, int shownRoute,
                     const RoutingFileChooser& chooser, const RoutingInfoMessage& message, double now);

}  // namespace orveld
