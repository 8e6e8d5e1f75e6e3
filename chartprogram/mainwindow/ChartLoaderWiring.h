// The chart loader window in the main window: TCIMainWin created with the program's forms and published as
// the program's ChartLoaderWindow, its main-window services (releasing and restoring chart databases, its
// place over the chart panel, hiding the chart information windows), its start-up, the one-click update
// offer taken on the 10 s tick and answered from the message panel, the hourly update monitor and the
// palette of the current colour scheme.
//
// Thread safety: main thread only.
//
// Example:
//   RegisterChartLoaderForms(forms);     // program entry
//   InstallChartLoaderWindow(form);      // end of TForm1's constructor
//   if (auto offer = TakeChartLoadOffer()) ...   // 10 s tick
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orveld {

class FormRegistry;
class TForm1;
class TCIMainWin;

void RegisterChartLoaderForms(FormRegistry& forms);
void InstallChartLoaderWindow(TForm1& form);
// Connects a loader window to the main window (the form's factory; tests with their own window).
void ConnectChartLoader(TCIMainWin& loader, TForm1* form);

// The folders of the pending chart-loading offer, kept for the answer.
[[nodiscard]] std::pair<std::string, std::string>& ChartLoadFolders();
// The loader's waiting offer as (count text, target name); the folders are kept. Nothing without a
// loader or an offer.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> TakeChartLoadOffer();
// At least one of the kept folders exists.
[[nodiscard]] bool ChartLoadFoldersExist();
// The answer "Load Charts": the loader loads the kept folders in one step.
void AutoLoadCharts();
// The hourly watch of the last chart and information-overlay load paths.
void StartChartUpdateMonitor();
// The calibrated colour table of the scheme (0 day, 1 dusk, 2 night) for the loader window.
void PassPaletteToChartLoader(TForm1& form, int scheme);
// The window menu of the Setup page (cmbSetup), by item: 1 chart catalogue, 2 "Load Charts", 3 manual
// updates, 4 chart database update, each through the synchronizer link when one is present. Items 6 (the
// INT 1 dictionary) and 7 (the radar correction dialog) are TForm1::cmbSetupChange's own; other items do nothing.
void ChartSetupMenuCommand(int item);
// The roots of the mounted removable volumes (NavStick updates look there).
[[nodiscard]] std::vector<std::string> ListRemovableVolumes();

}  // namespace orveld
