// The main window's side of the chart system: the panels the chart views draw for (ChartPanel: MapPanel,
// MiniPanel, ServPanel; each paints its view's current picture), the splash's engine-version probe, the
// initial values of the views, and the opening of the chart databases chosen in Mirrow.ini. The chart
// manager's and the views' event handlers are AlertPanel.h's OnChartManagerMessage and On...ViewEvent.
//
// Thread safety: main (GUI) thread, except ChartPanel::ClientSize and the notification flags, which the
// views' drawing threads may reach.
//
// Example:
//   InstallChartEngineVersionProbe();                 // before the splash is shown
//   manager.SetOwnerCallback(&OnChartManagerMessage);
//   auto list = OpenSelectedChartDatabases(manager, mirrow);
//   TMapViewInitialValues values = MainWindowInitialValues(settingsImage(), 1920, 1080);
#pragma once

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapRecords.h"
#include "chartprogram/mainwindow/ChartViewSignals.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include <QtWidgets/QWidget>

class QImage;
class QPainter;

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

namespace orveld::os {
class IniFile;
}

namespace orveld {

class MapManager;
class MapView;
class SettingsImage;

// A panel of the main window that a chart view draws for: it shows the composed picture of its box (the
// changed rectangle only), or the view's front picture (MapView::Paint) while there is none, and hands wheel and key events to the main window.
class ChartPanel : public QWidget, public ChartWindow {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);
    [[nodiscard]] QSize ClientSize() const override;
    [[nodiscard]] QSize ScreenSize() const override;
    [[nodiscard]] bool IsVisibleAt(QPoint clientPoint) const override;
    void Invalidate() override { update(); }
    // The view painted here (null: the panel's background only).
    void setView(MapView* view);
    [[nodiscard]] MapView* view() const { return m_view; }
    // A frame around the panel (the overview over the main chart).
    void setFramed(bool framed);
    // Called after every resize (the main window places the overview panel with it).
    std::function<void(QSize)> onResize;
    // The main window's handling of the wheel and of keys; the events are accepted when set.
    std::function<void(QWheelEvent*)> onWheel;
    std::function<void(QKeyEvent*)> onKey;
    // A mouse button pressed on the chart; true when the press was used up (not passed on).
    std::function<bool(QMouseEvent*)> onMousePress;
    // The pointer moved over the panel (with mouse tracking on, also with no button held); a button released.
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMouseRelease;
    // The composed picture shown instead of the view's own (the chart box's OverlayBitmap, the overview's
    // OverviewBitmap); null: the view paints itself. A picture of another size than the panel (a resize
    // not yet served) is not shown.
    void setPicture(const QImage* picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MapView* m_view = nullptr;
    const QImage* m_picture = nullptr;
    bool m_framed = false;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
};

// The splash asks the chart engine for its version through ProbeEngineVersion, run once.
void InstallChartEngineVersionProbe();

// The views' starting values: the defaults, centre 10.6617167 E 58.9001333 N, scale 1:20 000 000, the
// monitor's geometry (its size less 0.2 inches, its aspect, the screen's pixels), presentation "S52", data
// limit, scale boundaries and north arrow shown, display category 2, ship height 0.
[[nodiscard]] TMapViewInitialValues MainWindowInitialValues(const SettingsImage& settings, int screenWidth, int screenHeight);

// Moves the view to the first cell (by name) of the engine's current database, else of the first open
// database, at the cell's compilation scale (MapView::CenterOnCell); false when there is no such cell.
bool CentreOnFirstCell(MapManager& manager, MapView& view);

// One chart database of the main window's list: its display name and whether it is chosen (open).
struct ChartDatabaseEntry {
    std::string name;
    std::string displayName;
    bool selected = false;
};
// Lists the installed databases (leaving out "CHART SUPPLEMENTARY INFORMATION", "ChartletsBase" and
// "TestBase") and opens those chosen under [SelectedChartDBs] of the main settings file (converting the old
// [MenuSetup] chartset_<k> choice once when that section is missing). Shows the warnings "C-Map" 102 (no
// database), 113 (a chosen database cannot be opened or closed; it is left out) and 115 (none listed), and
// closes "World" when "Professional+" is chosen too. The display names go to progress (the splash).
[[nodiscard]] std::vector<ChartDatabaseEntry> OpenSelectedChartDatabases(MapManager& manager, os::IniFile& mainSettings,
                                                                         const std::function<void(std::string_view)>& progress);

class WeatherManager2;

// The weather overlay manager, made after the chart views: "Loading Weather" on the splash, Init with the
// main chart view, the message box "Weather overlay components failed to initialize." (caption "Weather
// Overlay Error") after a failure - the manager stays either way - and the manager installed for the chart
// views and the weather download.
[[nodiscard]] std::unique_ptr<WeatherManager2> InstallWeatherOverlay(MapView* mainView, const std::function<void(std::string_view)>& progress);
// Takes the manager out of the chart views' and the download's reach; the main window does it before the
// views stop and deletes the manager once their drawing threads have ended.
void UninstallWeatherOverlay(WeatherManager2* manager);
// The weather download manager on the data-centre control the factory makes, named "Orveld" "4.7.0.11"
// and started; it refuses to delete the data the overlay manager of overlay() has loaded, and reaches the
// weather window through window (may be null). It becomes TheWeatherDLManager.
[[nodiscard]] std::unique_ptr<WeatherDLManager> InstallWeatherDownload(WeatherDLManager::ControlFactory factory,
                                                                       std::function<WeatherManager2*()> overlay, WeatherDownloadWindow* window);
// Stops the manager (a request in progress is stored) and leaves TheWeatherDLManager empty.
void UninstallWeatherDownload(WeatherDLManager* manager);

}  // namespace orveld
