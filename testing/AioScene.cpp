/*
 * Runs a real MapView over a temporary program folder, so that a test sees the pictures its
 * drawing thread makes. The constructor lays out the configuration, portrayal files and store, and
 * sets m_ready last; start() refuses to run without it, and show(), redraw() and picture() need
 * the view that start() makes. Each new picture reaches notify(), which raises a process-wide
 * count, and the waiting calls compare that count with a value taken before their request. The
 * destructor stops the view first and then resets the process-wide state.
 */
#include "testing/AioScene.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/ChartWindow.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"
#include "testing/WaitUntil.h"

namespace orveld::testing {

namespace fs = std::filesystem;

namespace {

const char* kSdkIni =
    "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\nglobal/program_files/root_path=Davodo\r\n"
    "portrayal/root_path=portrayal\r\nportrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

class Window : public ChartWindow {
public:
    QSize ClientSize() const override { return {800, 600}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

// Shared by every scene in the process and never set back to zero, so a caller compares the count
// with an earlier reading, not with 0.
struct Pictures {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};
Pictures& pictures()
{
    static Pictures p;
    return p;
}
// The count changes under the mutex, so a waiter cannot miss the wake-up between testing the count
// and going to sleep. Other codes, and the same code with another value, are not counted.
std::int32_t notify(std::int32_t code, std::int32_t value, MapView*, std::int32_t, const char*)
{
    if (code == kNotifyNewPicture && value == 1) {
        std::lock_guard lock(pictures().mutex);
        ++pictures().count;
        pictures().changed.notify_all();
    }
    return 0;
}

}  // namespace

GeoPoint aioSceneCentre() { return {deg2nrm(60.9166), deg2nrm(-32.5166)}; }

AioScene::AioScene(const fs::path& portrayalFolder)
    : AioScene(portrayalFolder, [](const fs::path& folder, AioSource& out, std::string* error) { return writeAioSource(folder, out, error); })
{
}

// Each failing step returns early with m_error filled and m_ready still false. The object is
// complete all the same, so its destructor runs and undoes the process-wide settings.
AioScene::AioScene(const fs::path& portrayalFolder, const SourceWriter& writeSource) : m_window(std::make_unique<Window>())
{
    sdk::resetSdkConfigForTesting();
    davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
    DavodoSdkVersion = 154;
    m_home.writeFile("Davodo/sdk.ini", kSdkIni);
    std::error_code ec;
    // The error_code overload turns a failed copy into m_error instead of an exception out of the
    // constructor.
    fs::copy(portrayalFolder, m_home.path() / "Davodo/portrayal", fs::copy_options::recursive, ec);
    if (ec) {
        m_error = "portrayal files not copied: " + ec.message();
        return;
    }
    if (!writeSource(m_home.path() / "medium", m_source, &m_error)) return;
    if (!buildAioStore(m_source.folder, m_home.path() / "Charts/geodatabase", &m_error)) return;
    davodo::InstallAioLayerManagerFactory();
    m_ready = true;
}

AioScene::~AioScene()
{
    // The view and the manager go before the factory and the shared state they were started with
    // are reset.
    stop();
    SetAioLayerManagerFactory({});
    SetMainChartView(nullptr);
    resetChartDatabaseHandlesForTesting();
    sdk::resetSdkConfigForTesting();
    davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
    resetEngineEnvironmentForTesting();
}

void AioScene::stop()
{
    // The id is read and the view taken out of the manager while the view still exists. A second
    // call finds m_view null and skips this block, so a test may call stop() before the destructor
    // does.
    if (m_view) {
        (void)m_manager.RemoveView(m_view->viewId);
        m_view->UnInit();
        if (MainChartView() == m_view.get()) SetMainChartView(nullptr);
        m_view.reset();
    }
    m_manager.UnInit();
}

// The failure returns use the comma operator: the message is stored, then false is returned. A
// failure after m_view is made leaves the view in place for stop() to take down.
bool AioScene::start(const std::string& databaseName)
{
    if (!m_ready) return false;
    auto& reg = os::Registry::machine();
    const fs::path folder = m_home.path() / "Charts/avcs";
    if (chartengine::RegisterChartEngine(reg) != com::S_OK) return m_error = "engine not registered", false;
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder, databaseName) != com::S_OK) return m_error = db->LastError(), false;
        const auto imported = db->ImportCell(m_source.gb500003);
        if (imported.result != com::S_OK) return m_error = imported.message, false;
        // The import's handle is closed, and its block left, before the manager adds the same
        // database by name.
        db->Close();
    }
    if (chartengine::RegisterChartDatabase(reg, databaseName, folder.string(), "AVCS cells") != com::S_OK)
        return m_error = "database not registered", false;
    if (m_manager.Init("") == 0 || m_manager.AddBase(databaseName) == 0) return m_error = "chart manager not started", false;
    m_view = std::make_unique<MapView>(&notify);
    if (m_view->Init(m_window.get(), 27) != 1) return m_error = "view not initialised", false;
    SetMainChartView(m_view.get());
    // This update is left open when start() returns; show() closes it by calling EndUpdate until
    // updateCount is 0.
    m_view->BeginUpdate();
    if (m_manager.AddView(m_view.get(), &DefaultInitialValues()) == 0) return m_error = "view not added", false;
    m_view->AttachAIOLayers();
    m_view->aioShown = true;
    return true;
}

int AioScene::pictures() const
{
    std::lock_guard lock(testing::pictures().mutex);
    return testing::pictures().count;
}

bool AioScene::waitForPicture(int after)
{
    // The predicate is tested before sleeping and after each wake-up, so a picture that came
    // before this call counts too. With after = 4 it returns true as soon as the count is 5.
    std::unique_lock lock(testing::pictures().mutex);
    // Generous: the drawing thread runs under the sanitizers on a loaded machine.
    return testing::pictures().changed.wait_for(lock, std::chrono::milliseconds(scaledMs(60000)), [&] { return testing::pictures().count > after; });
}

bool AioScene::show(GeoPoint centre, double scale)
{
    // Read before the view changes; read afterwards, it could already include the new picture and
    // the wait would run to its time limit.
    const int before = pictures();
    m_view->BeginUpdate();
    (void)m_view->SetViewState(scale, centre.x, centre.y, 0.0, 0);
    while (m_view->updateCount > 0) m_view->EndUpdate(false);
    return waitForPicture(before);
}

bool AioScene::redraw()
{
    int before = pictures();
    m_view->Redraw();
    // A pass begun before the request shows its picture too, marked stale; the request's own pass follows it.
    // Taken for the redrawn picture, it may show the state from before the test's change.
    for (int shown = 0; shown < 20; ++shown) {
        // Moving the baseline forward makes each round wait for a newer picture. Twenty stale
        // pictures in a row, or one timeout, give false.
        if (!waitForPicture(before)) return false;
        before = pictures();
        const auto lock = m_view->LockPicture();
        if ((m_view->front.state & Scene::kDirty) == 0) return true;
    }
    return false;
}

QImage AioScene::picture() const
{
    // The deep copy is made under the lock, so the returned image shares no pixels with the front
    // picture.
    const auto lock = m_view->LockPicture();
    return m_view->front.image.copy();
}

}  // namespace orveld::testing
