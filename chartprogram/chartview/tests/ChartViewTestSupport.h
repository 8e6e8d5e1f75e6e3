// Shared helpers of the chart-view tests: chart databases made once per test program from the real test
// cells, a temporary program folder with the engine and chosen databases registered, a fake chart window,
// the owner-callback and notification captures, and the reset of every program-wide state the chart code
// keeps.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

namespace orveld::chartviewtest {

// Database name -> folder holding it. TestBase: AA500003 and GB5X01NW; World: AA400001; Professional+:
// AA500002; (S63-GB): AA500001; JeppesenPRIMAR: AA400003 with the tide cell TIDE0001 as supplementary set 183
// and the piracy cell PIRA0001 as set 229; PiracyB: PIRA0001 as set 229; Scales: AA400006, AA400011 (1:45000),
// AA500001, AA500003 (1:22000) and GB5X01NW (1:25000); Span: AA3MSPAN (across the 180th meridian).
const std::map<std::string, std::filesystem::path>& testDatabaseFolders();
std::filesystem::path testCell(const std::string& relativeToEnc);
// The folder holding the tide and piracy cells written for the shared databases.
const std::filesystem::path& fixtureCellFolder();
// Shows every supplementary set of the shared databases again, as they were written.
void showSharedSupplementarySets();

// A program folder with the engine registered and the given databases installed (the first is current).
class ChartHome {
public:
    explicit ChartHome(const std::vector<std::string>& databases = {"TestBase"}, bool registerEngine = true);
    // Registers another database under a name of its own, held in the folder of a shared one.
    void registerAs(const std::string& name, const std::string& sharedDatabase) const;
    ~ChartHome();
    [[nodiscard]] os::Registry& registry() const { return os::Registry::machine(); }
    [[nodiscard]] const std::filesystem::path& path() const { return m_home.path(); }
    void writeFile(std::string_view relative, std::string_view bytes) const { m_home.writeFile(relative, bytes); }

private:
    testing::TempProgramFolder m_home;
};

// A size a test sets on the main thread while the drawing thread reads it, as the program's chart panel keeps
// its client size (in atomics).
class SharedSize {
public:
    SharedSize(QSize s) : m_width(s.width()), m_height(s.height()) {}
    SharedSize& operator=(QSize s)
    {
        std::lock_guard lock(m_mutex);
        m_width = s.width();
        m_height = s.height();
        return *this;
    }
    operator QSize() const
    {
        std::lock_guard lock(m_mutex);
        return {m_width, m_height};
    }

private:
    mutable std::mutex m_mutex;
    int m_width;
    int m_height;
};

class FakeWindow : public ChartWindow {
public:
    explicit FakeWindow(QSize client = {1920, 1080}, QSize screen = {1920, 1080}) : size(client), screen(screen) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return screen; }
    bool IsVisibleAt(QPoint) const override { return true; }
    SharedSize size;
    QSize screen;
};

// Lines of the owner callback (kind 0) and progress texts (kind 1).
struct OwnerCapture {
    static std::vector<std::string> lines;
    static std::vector<std::string> progress;
    static std::int32_t callback(std::int32_t kind, std::int32_t level, std::int32_t, std::int32_t, const char* text);
    static void clear();
};
// Notifications of views: (view id, code, value, text). The drawing threads notify too: entries are read
// through the functions, which lock.
struct NotifyCapture {
    struct Entry {
        std::int32_t viewId;
        std::int32_t code;
        std::int32_t value;
        std::string text;
    };
    static std::int32_t callback(std::int32_t code, std::int32_t value, MapView* view, std::int32_t, const char* text);
    static std::vector<Entry> snapshot();
    static std::vector<std::string> logTexts();
    static void clear();
    // New-picture notifications (code 1, value 1) of a view so far.
    static int pictures(std::int32_t viewId);
    // Waits until the view has reported at least `count` pictures; false after timeoutMs.
    static bool waitForPictures(std::int32_t viewId, int count, int timeoutMs = testing::kWaitMs);
    // Notifications of a code from a view so far, and the wait for at least `count` of them.
    static int count(std::int32_t viewId, std::int32_t code);
    static bool waitForCode(std::int32_t viewId, std::int32_t code, int count, int timeoutMs = testing::kWaitMs);
    // Called with the view on the thread that reports each new picture, as it reports it (clear() removes it).
    static void onNewPicture(std::function<void(MapView&)> hook);
};

// A chart manager with one view on a fake window, attached to the given databases and ready: its drawing
// thread runs and its creation bracket is closed.
struct ViewRig {
    explicit ViewRig(const std::vector<std::string>& databases, QSize client = {1920, 1080}, std::int32_t viewId = 27);
    ~ViewRig();
    // Moves the view (inside one bracket) and waits for the picture of the new state.
    bool showAndWait(GeoPoint centre, double scale);
    ChartHome home;
    FakeWindow window;
    MapManager manager;
    std::unique_ptr<MapView> view;
    bool ready = false;
};

// Everything program-wide the chart code keeps, back to its start.
void resetChartState();

// Lines of `all` that contain `fragment`.
std::vector<std::string> linesWith(const std::vector<std::string>& all, const std::string& fragment);

}  // namespace orveld::chartviewtest
