/*
 * Connects the chart engine, its panels and the weather managers to the main window. ChartPanel
 * keeps its size in atomics for readers on other threads and paints a composed picture, else its
 * view, else plain grey. At start-up OpenSelectedChartDatabases turns the stored choices into open
 * databases, and CentreOnFirstCell can then place a view on one of them. The weather functions
 * return owning pointers and publish the same object through a global, so each Uninstall call must
 * come before its manager is destroyed.
 */
#include "chartprogram/mainwindow/ChartSystemWiring.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemInit.h"
#include "chartprogram/startup/Splash.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace orveld {

namespace {
bool equalNoCase(const std::string& a, const char* b)
{
    const std::string_view bv(b);
    // The characters pass through unsigned char because std::tolower is undefined for negative
    // values, which bytes above 127 can be in a plain char.
    return a.size() == bv.size() &&
           std::equal(a.begin(), a.end(), bv.begin(), [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool skippedDatabase(const std::string& name)
{
    return equalNoCase(name, "CHART SUPPLEMENTARY INFORMATION") || equalNoCase(name, "ChartletsBase") || equalNoCase(name, "TestBase");
}

// The display name without its " [n]" suffix.
std::string plainName(const std::string& display)
{
    // "World [3]" becomes "World"; a name with no " [" in it comes back whole.
    const auto p = display.find(" [");
    return p == std::string::npos ? display : display.substr(0, p);
}
}  // namespace

// --- panels ------------------------------------------------------------------------------------------------------

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 150);
    // The view paints every pixel: Qt need not clear the panel first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // ClientSize answers from these copies, so a drawing thread never touches the widget itself.
    // They are filled here because no resize event has arrived yet.
    m_width = width();
    m_height = height();
}

void ChartPanel::setView(MapView* view)
{
    // The panel keeps a plain pointer and does not own the view: pass null before the view is
    // destroyed, or the next paint would use a dead object.
    m_view = view;
    update();
}

void ChartPanel::setFramed(bool framed)
{
    m_framed = framed;
    update();
}

QSize ChartPanel::ClientSize() const { return {m_width.load(), m_height.load()}; }

QSize ChartPanel::ScreenSize() const
{
    // The panel's own screen comes first, then the primary one; the fixed size serves when Qt
    // knows no screen at all, so callers never get an empty size.
    if (const QScreen* s = screen()) return s->geometry().size();
    if (const QScreen* p = QGuiApplication::primaryScreen()) return p->geometry().size();
    return {1920, 1080};
}

bool ChartPanel::IsVisibleAt(QPoint clientPoint) const
{
    // A hidden panel is answered first, because the test below treats a point without any widget
    // as seen.
    if (!isVisible()) return false;
    // Covered where another window of the program (a dialog, the overview) lies over the panel. Where no window
    // of the program is found (beyond the screen Qt knows, or only other programs there) the chart counts as
    // seen: a point of the panel cannot be covered by nothing.
    const QWidget* under = QApplication::widgetAt(mapToGlobal(clientPoint));
    // A child widget lying over the point also counts as a cover, since widgetAt returns the
    // innermost widget there.
    return under == nullptr || under == this;
}

void ChartPanel::setPicture(const QImage* picture)
{
    // The image is not copied. The caller keeps it alive until another picture or null is set, and
    // calls this again or Invalidate after changing its pixels to have them shown.
    m_picture = picture;
    update();
}

void ChartPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The picture is used at exactly the panel's size, so panel and picture coordinates agree and
    // the changed rectangle can be copied one to one without scaling.
    if (m_picture != nullptr && !m_picture->isNull() && m_picture->size() == size()) {
        const QRect dirty = event->rect();
        p.drawImage(dirty, *m_picture, dirty);
    } else if (!m_view || m_view->Paint(&p) != 0) {
        // S-52 "no data" grey until the view has a picture.
        p.fillRect(rect(), QColor(163, 180, 183));
    }
    if (m_framed) {
        // The view has drawn with the same painter and may have left a transform on it, which
        // would shift or scale the frame.
        p.resetTransform();
        p.setPen(QPen(QColor(60, 70, 75), 2));
        p.setBrush(Qt::NoBrush);
        // The inset of 1 pixel on each side keeps the 2 pixel wide line inside the panel, where it
        // is not clipped.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void ChartPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both sizes are stored before onResize runs, so a handler that asks ClientSize already gets
    // the new values. A drawing thread reading between the two stores can see the new width with
    // the old height.
    m_width = event->size().width();
    m_height = event->size().height();
    if (onResize) onResize(event->size());
}

void ChartPanel::wheelEvent(QWheelEvent* event)
{
    // Without a handler the base class ignores the event, and Qt offers it to the parent widget.
    if (!onWheel) {
        QWidget::wheelEvent(event);
        return;
    }
    onWheel(event);
    event->accept();
}

void ChartPanel::keyPressEvent(QKeyEvent* event)
{
    if (!onKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Nothing is accepted explicitly here: Qt delivers key events as accepted, so the key ends at
    // this panel unless the handler ignores it.
    onKey(event);
}

void ChartPanel::mousePressEvent(QMouseEvent* event)
{
    // A handler returning false has still seen the press; the base class then ignores the event
    // and it goes on to the parent.
    if (onMousePress && onMousePress(event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChartPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The handler merely watches: the event goes to the base class afterwards whether one is set
    // or not, and the same holds for releases.
    if (onMouseMove) onMouseMove(event);
    QWidget::mouseMoveEvent(event);
}

void ChartPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseRelease) onMouseRelease(event);
    QWidget::mouseReleaseEvent(event);
}

// --- signals -----------------------------------------------------------------------------------------------------

ChartViewSignals& chartViewSignals()
{
    static ChartViewSignals s;
    return s;
}

void resetChartViewSignalsForTesting()
{
    // The flags are cleared through a list of pointers, so a flag added to the struct has to be
    // added here too, or its value would carry over from one test to the next.
    auto& s = chartViewSignals();
    for (auto* f : {&s.mainViewFirstPicture, &s.newMainPicture, &s.chartRedrawRequested, &s.routeCheckResultsReady,
                    &s.chartSetListChanged, &s.chartTimerStopped, &s.newOverviewPicture,
                    &s.newThirdViewPicture, &s.systemStarted})
        *f = false;
    s.dangerCount = 0;
    s.cautionCount = 0;
}

void InstallChartEngineVersionProbe()
{
    SetEngineVersionProbe([] {
        // The engine is probed at the first question, not at installation. Later questions return
        // the stored ChartEngineVersion, and call_once makes simultaneous first callers wait for
        // the one probe.
        static std::once_flag once;
        std::call_once(once, [] { ProbeEngineVersion(); });
        return ChartEngineVersion;
    });
}

// --- initial values and databases --------------------------------------------------------------------------

TMapViewInitialValues MainWindowInitialValues(const SettingsImage& settings, int screenWidth, int screenHeight)
{
    TMapViewInitialValues v;
    MapView::GetDefaultInitialValues(v.settings);
    v.centreLon = deg2nrm(10.6617167);
    v.centreLat = deg2nrm(58.9001333);
    v.scale = 20000000.0;
    // A stored size of 24.0 gives a diagonal of 23.8. Nothing is clamped here, so the settings
    // have to hold a sensible size and aspect.
    v.screenDiagonal = settings.get(SettingsFields::screen_size) - 0.2;
    v.aspectWidth = settings.get(SettingsFields::aspect_across);
    v.aspectHeight = settings.get(SettingsFields::aspect_height);
    v.resolutionX = screenWidth;
    v.resolutionY = screenHeight;
    v.presentationName = "S52";
    v.showDataLimit = 1;
    v.showScaleBoundaries = 1;
    v.showNorthArrow = 1;
    v.displayCategory = 2;
    v.shipHeight = 0;
    return v;
}

bool CentreOnFirstCell(MapManager& manager, MapView& view)
{
    std::string name;
    // Index -1 asks for the engine's current database. Its name may belong to one that is not
    // open, hence the HasBase test before it is used.
    manager.GetDatabaseName(-1, &name, nullptr);
    if (!manager.HasBase(name)) {
        if (manager.databases.empty()) return false;
        name = manager.databases.front().name;
    }
    chartengine::ChartDatabasePtr db;
    // Both the result and the pointer are tested, since the cells are read through the pointer
    // right after.
    if (manager.GetBaseByName(name, &db, nullptr) != com::S_OK || !db) return false;
    const auto cells = db->Cells();
    if (cells.empty()) return false;
    return view.CenterOnCell(name, cells.front().guid()) == com::S_OK;
}

std::vector<ChartDatabaseEntry> OpenSelectedChartDatabases(MapManager& manager, os::IniFile& mirrow,
                                                           const std::function<void(std::string_view)>& progress)
{
    std::vector<ChartDatabaseEntry> list;
    const std::int32_t n = GetDatabaseCount(&manager);
    // The warning does not end the function: with no databases both loops are passed over, the
    // list stays empty and message 115 follows.
    if (n == 0) ShowLanguageMessage(ChartEngineMessageSection, 102, kMessageWarning);

    const auto sections = mirrow.readSections();
    // The section's presence decides, not its content, so choices already stored by name are never
    // overwritten by the old positions.
    if (std::find(sections.begin(), sections.end(), std::string("SelectedChartDBs")) == sections.end()) {
        // The old choice by position: chartset_<k> of [MenuSetup], k counting the databases not left out.
        int k = 1;
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name;
            manager.GetDatabaseName(i, &name, nullptr);
            // Skipped databases do not advance k. With "TestBase", "World" and "Europe" in that
            // order, chartset_1 belongs to "World" and chartset_2 to "Europe".
            if (skippedDatabase(name)) continue;
            if (mirrow.readBool("MenuSetup", "chartset_" + std::to_string(k), false)) mirrow.writeBool("SelectedChartDBs", name, true);
            ++k;
        }
        (void)mirrow.save();
    }

    bool anyOnAFullDisk = false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name, display;
        manager.GetDatabaseName(i, &name, &display);
        if (skippedDatabase(name)) continue;
        if (display.empty()) display = name;
        if (progress) progress(display);
        bool selected = mirrow.readBool("SelectedChartDBs", name, false);
        if (selected) {
            // The marker is tested before AddBase, so a database still being loaded is not opened.
            // It stays in the list unselected, whereas one that fails to open is left out.
            if (ReadUpdatingMarker(&manager, name)) {
                char text[512];
                std::snprintf(text, sizeof text,
                              "The database %s can not be used until loading is completed in S63 Loader.\n"
                              "Return to S63 Loader to complete loading.",
                              name.c_str());
                (void)os::showMessageBox(text, "Cannot load database", os::MessageIcon::Warning);
                selected = false;
            } else if (manager.AddBase(name) == 0) {
                // Which database, and why: a damaged file is named, and left as it is for a new copy.
                std::string detail = "The chart database '" + display + "' cannot be opened; its charts are not shown.";
                std::string why;
                bool diskFull = false;
                // AddBase reports failure without a reason, so the file is opened once more
                // through a separate manager that supplies the text and the disk-full flag. If
                // this second attempt succeeds or gives no text, the general sentence stands
                // alone.
                chartengine::ChartDatabasePtr probe;
                const auto dbm = chartengine::EngineFactory::CreateDatabaseManager();
                if (dbm && com::failed(dbm->OpenDatabase(name, probe, &why, &diskFull)) && !why.empty()) {
                    // A full disk is not the charts' fault: reloading them would not help and could not be stored.
                    if (diskFull) {
                        detail += "\n" + why + "\nThe disk holding its folder is full. The charts are not changed: "
                                  "free space on that disk and start the chart program again.";
                        anyOnAFullDisk = true;
                    }
                    else
                        detail += "\n" + why + "\nThe file is left as it is: load the charts again with the chart loader or replace the file.";
                }
                ShowLanguageMessage(ChartEngineMessageSection, 113, kMessageWarning, detail);
                // Jumps over the push_back below, which keeps the failed database out of the
                // returned list.
                continue;
            }
        }
        list.push_back({name, display, selected});
    }
    // "No chart database has been installed" would send the operator to install charts that are there, and that
    // a full disk could not take: the full disk was told with each database.
    if (list.empty() && !anyOnAFullDisk) ShowLanguageMessage(ChartEngineMessageSection, 115, kMessageWarning);

    // "World" and "Professional+" together: "World" is closed.
    const auto find = [&list](const char* wanted) {
        // Chosen entries alone match, by display name without its suffix and with regard to case,
        // so "World [3]" counts as "World". An unselected "Professional+" therefore leaves "World"
        // open.
        return std::find_if(list.begin(), list.end(), [wanted](const ChartDatabaseEntry& e) { return e.selected && plainName(e.displayName) == wanted; });
    };
    const auto world = find("World");
    if (world != list.end() && find("Professional+") != list.end()) {
        // The entry stays in the list, unselected even if closing fails; RemoveBase takes the
        // database name, not the display name that was compared.
        world->selected = false;
        if (manager.RemoveBase(world->name) == 0) ShowLanguageMessage(ChartEngineMessageSection, 113, kMessageWarning);
    }
    return list;
}

// --- weather overlay -------------------------------------------------------------------------------------------

std::unique_ptr<WeatherManager2> InstallWeatherOverlay(MapView* mainView, const std::function<void(std::string_view)>& progress)
{
    auto weather = std::make_unique<WeatherManager2>();
    if (progress) progress("Loading Weather");
    if (com::failed(weather->Init(mainView)))
        (void)os::showMessageBox("Weather overlay components failed to initialize.", "Weather Overlay Error", os::MessageIcon::Error);
    // The manager is published even after a failed Init. The global holds a plain pointer, so
    // ownership stays with the caller.
    SetWeatherOverlayInstance(weather.get());
    return weather;
}

void UninstallWeatherOverlay(WeatherManager2* manager)
{
    // The comparison protects a manager installed later: a late call for an old one leaves the
    // newer pointer in place. The object itself is not deleted here.
    if (manager && WeatherOverlayInstance() == manager) SetWeatherOverlayInstance(nullptr);
}

std::unique_ptr<WeatherDLManager> InstallWeatherDownload(WeatherDLManager::ControlFactory factory, std::function<WeatherManager2*()> overlay,
                                                         WeatherDownloadWindow* window)
{
    auto download = std::make_unique<WeatherDLManager>(std::move(factory));
    download->SoftwareName = "Orveld";
    download->SoftwareVersion = "4.7.0.11";
    download->Window = window;
    // The overlay function is stored and asked at each call, so the download manager never keeps a
    // pointer to an overlay manager that has since gone. Without one the answer is nullopt,
    // meaning no loaded file.
    download->LoadedOverlayPath = [overlay = std::move(overlay)]() -> std::optional<std::string> {
        const WeatherManager2* m = overlay ? overlay() : nullptr;
        if (m == nullptr) return std::nullopt;
        return m->LoadedWeatherFile();
    };
    // A failed start leaves the manager answering "not ready"; the weather window shows its error.
    (void)download->Init();
    // Published once the names, the window and the overlay query are set and Init has run, so
    // nobody reaches a half-prepared manager through the global.
    SetTheWeatherDLManager(download.get());
    return download;
}

void UninstallWeatherDownload(WeatherDLManager* manager)
{
    if (manager == nullptr) return;
    // Shutdown runs while the manager is still published, so code it triggers can still find it;
    // the global is emptied afterwards, and just when it points to this manager.
    manager->Shutdown();
    if (TheWeatherDLManager() == manager) SetTheWeatherDLManager(nullptr);
}

}  // namespace orveld
