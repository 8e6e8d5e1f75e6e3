/*
 * Connects the chart loader window with the chart window, the chart library, the start-up and the
 * setup menu. InstallChartLoaderWindow has to store the form first, because the factory added by
 * RegisterChartLoaderForms hands it to ConnectChartLoader when the window is made.
 * TakeChartLoadOffer puts the folders of an update offer into ChartLoadFolders(), where
 * ChartLoadFoldersExist and AutoLoadCharts read them. Calls meant for the loader are skipped while
 * no loader window exists.
 */
#include "chartprogram/mainwindow/ChartLoaderWiring.h"

#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/chartloader/DavodoS63Manager.h"
#include "chartprogram/chartloader/SENCBuilderManager.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/MessageBox.h"
#include "platform/os/MountedVolumes.h"

#include <filesystem>
#include <QtWidgets/QStatusBar>

namespace orveld {

namespace {

// Not owned, and null until InstallChartLoaderWindow runs. A loader made earlier gets hooks with a
// null form, and setting the form later does not reach it.
TForm1* g_form = nullptr;

// The error-code form of is_directory makes a missing or unreadable path give false instead of
// throwing.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The main view's information-overlay layer is ready when both its renderers exist (main thread only:
// the main thread is the one that attaches and swaps them).
bool MainAioLayerShown() {
    const MapView* view = MainChartView();
    return view && view->aioAreaRenderer && view->aioTextRenderer && view->aioShown;
}

// The overlay cells the main view listed when it attached its layer; none before that.
std::optional<DatabaseStateMap> MainAioVerifyMap() {
    // No value means the layer is not loaded; an empty map means it is loaded but no cell has a
    // state. Cells without a state are left out.
    const MapView* view = MainChartView();
    if (!view || !view->aioLoaded) return std::nullopt;
    DatabaseStateMap cells;
    for (const auto& [name, state] : view->verifyData)
        if (state) cells.emplace(name, *state);
    return cells;
}

}  // namespace

// The hooks hold the raw form pointer, so the form has to live as long as they can be called. A
// null form is accepted: the release and open hooks then answer false and the dock point is empty.
void ConnectChartLoader(TCIMainWin& loader, TForm1* form) {
    LoaderHostHooks& h = loader.hooks();
    h.ReleaseChartDatabase = [form](const std::string& name) { return form && form->ReleaseChartDatabase(name); };
    h.RestoreChartDatabase = [form](const std::string& name) {
        if (form) form->RestoreChartDatabase(name);
    };
    h.HideChartInfoWindows = [form] {
        std::int32_t keepLoader = 0;
        if (form) form->HideChartInfoWindows(keepLoader);
    };
    h.HideOfferPanel = [form] {
        // Kind 3 alone is hidden, so a message of another kind stays on show.
        const MessagePanelState& s = messagePanelState();
        if (form && s.Visible && s.Kind == 3) form->messagePanel().HideMessagePanel();
    };
    h.DockPoint = [form]() -> std::optional<QPoint> {
        if (!form || !form->MapPanel) return std::nullopt;
        const QPoint left = form->MapPanel->mapToGlobal(QPoint(0, 0));
        // On the status line, not over it: the line belongs to the chart (the pointer's position, warnings).
        const QStatusBar* status = form->statusBar();
        // bottom() is the frame's last pixel row, so 1 is added to get the first row below it.
        const int bottom = status && status->isVisible() ? status->mapToGlobal(QPoint(0, 0)).y() : form->frameGeometry().bottom() + 1;
        return QPoint(left.x(), bottom);
    };
    h.DatabaseOpen = [form](const std::string& name) { return form && form->mapManager() && form->mapManager()->HasBase(name); };
    h.AioLayerShown = MainAioLayerShown;
    h.AioVerifyMap = MainAioVerifyMap;
    h.HideChartLibrary = [] {
        if (QWidget* library = QtLanguageTargets::window("TFormCC"); library && library->isVisible()) library->hide();
    };
    // The loader hands back to the library after it removed the cell the library asked for.
    h.ShowChartLibrary = [] {
        auto* library = qobject_cast<TFormCC*>(QtLanguageTargets::window("TFormCC"));
        if (library == nullptr) return;
        library->show();
        library->CellRemoved();
    };
}

void RegisterChartLoaderForms(FormRegistry& forms) {
    forms.add("TCIMainWin", [] {
        auto window = std::make_unique<TCIMainWin>();
        ConnectChartLoader(*window, g_form);
        planningLinks().chartLoader = window.get();
        // The link is cleared when the window goes, but not if it already names another loader.
        QObject::connect(window.get(), &QObject::destroyed, [w = window.get()] {
            if (planningLinks().chartLoader == static_cast<ChartLoaderWindow*>(w)) planningLinks().chartLoader = nullptr;
        });
        return window;
    });
    // The SENC layer the window makes at start-up; without an SDK configuration it reports itself not ready.
    TCIMainWin::SetSencSourceQueriesFactory(MakeDavodoS63Manager);
    SetRemovableDriveLister(ListRemovableVolumes);
}

std::vector<std::string> ListRemovableVolumes() {
    std::vector<std::string> roots;
    for (const os::MountedVolume& v : os::mountedVolumes())
        if (os::TypeOfVolume(v) == os::kDriveRemovable) roots.push_back(v.root.string());
    return roots;
}

void InstallChartLoaderWindow(TForm1& form) { g_form = &form; }

// One changeable pair for the whole program; it keeps its value until the next offer replaces it.
std::pair<std::string, std::string>& ChartLoadFolders() {
    static std::pair<std::string, std::string> folders;
    return folders;
}

// The result holds the description first and the database second, the reverse of the order in
// which the loader fills them. Without an offer the folders of an earlier one stay.
std::optional<std::pair<std::string, std::string>> TakeChartLoadOffer() {
    TCIMainWin* loader = chartLoaderWindow();
    if (loader == nullptr || !loader->HasUpdateOffer()) return std::nullopt;
    std::string location, second, database, description;
    loader->TakeUpdateOffer(location, second, database, description);
    ChartLoadFolders() = {location, second};
    return std::make_pair(description, database);
}

bool ChartLoadFoldersExist() { return isFolder(ChartLoadFolders().first) || isFolder(ChartLoadFolders().second); }

void AutoLoadCharts() {
    TCIMainWin* loader = chartLoaderWindow();
    if (loader == nullptr) return;
    // Takes a copy, so both arguments stay unchanged even if the shared pair is replaced during
    // the load.
    const auto [first, second] = ChartLoadFolders();
    loader->AutoLoadFromLocation(first, second);
    loader->AioFollows = false;
}

void StartChartUpdateMonitor() {
    TCIMainWin* loader = chartLoaderWindow();
    if (loader == nullptr) return;
    const MainSettings& m = mainSettings();
    // One existing folder is enough to start; both paths are then passed on, so the other may be
    // empty or missing.
    if (isFolder(m.latest_chart_load_path) || isFolder(m.latest_aio_load_path))
        loader->StartUpdateMonitor(m.latest_chart_load_path, m.latest_aio_load_path);
}

// Manager and loader both get the scheme plus 1, so scheme 0 is their number 1. If the manager has
// no colours for it, SetPalette is not called.
void PassPaletteToChartLoader(TForm1& form, int scheme) {
    TCIMainWin* loader = chartLoaderWindow();
    MapManager* manager = form.mapManager();
    if (loader == nullptr || manager == nullptr) return;
    std::vector<chartengine::ColorRef> colours;
    const bool s52 = settingsImage().get(SettingsFields::pres_mode) == 0;
    if (manager->GetCalibratedColours(scheme + 1, &colours, s52 ? 1 : 0))
        loader->SetPalette(scheme + 1, std::vector<std::uint32_t>(colours.begin(), colours.end()));
}

// Item 3 asks the sync link for chart work of kind 2, or without a link shows "TFormMU" directly.
// The loader check comes first, so a visible loader holds back items 1, 3 and 4 on both routes;
// item 2 is the loader itself and passes. The range test keeps the index valid for all three
// tables.
void ChartSetupMenuCommand(int item) {
    static constexpr int kKinds[] = {0, 3, 4, 2, 1};   // menu item -> chart-work kind
    if (item < 1 || item > 4) return;
    TCIMainWin* loader = chartLoaderWindow();
    // The chart windows read and change the databases the loader is working on: they wait until it is closed,
    // and the operator is told so rather than left with a menu that does nothing.
    if (item != 2 && loader && loader->isVisible()) {
        static constexpr const char* kWaiting[] = {"", "The Chart Library", "The Manual Update window", "", "The chart database update"};
        loader->raise();
        (void)os::showMessageBox(std::string(kWaiting[item]) + " opens when the chart loader is closed. Close the chart loader first.", "Note !");
        return;
    }
    if (ChartSyncLink* sync = planningLinks().sync) {
        (void)sync->RequestChartWork(kKinds[item]);
        return;
    }
    static constexpr const char* kWindows[] = {"", "TFormCC", "TCIMainWin", "TFormMU", "TCm93Update"};
    if (QWidget* w = QtLanguageTargets::window(kWindows[item])) {
        w->show();
        w->raise();
    }
}

}  // namespace orveld
