/*
 * Keeps one chart database per test program in a temporary folder and runs a real chart view over
 * it, so that tests can look at finished pictures. The database is made on first use by library()
 * and handed out by reference. The view reports to notify, which counts pictures and collects log
 * lines in function-local statics behind one mutex. A wait reads the count first, starts the
 * drawing and then waits for a higher count. The LibraryView constructor stops at its first
 * failing step, so a test must check ready before it uses the view.
 */
#include "CatalogueTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>
#include <cstdlib>

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/tests/FeatureLookup.h"
#include "platform/os/Registry.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

// The S-58 cells include refused updates, for which GDAL's update reader leaks a string; GDAL has no frame
// pointers, so LSan's fast unwinder stops at CPLMalloc and the shared suppression cannot match the frame below.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:CPLMalloc\n";
}

namespace orveld::catalogue::testsupport {

namespace {

struct Library {
    std::filesystem::path folder;
    chartengine::ChartDatabasePtr db;
    Library()
    {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array;
        // afterwards it holds the path of the new folder.
        char tmpl[] = "/tmp/orveld-catalogue-XXXXXX";
        folder = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-catalogue";
        db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder / "Library", "Library") != com::S_OK) return;
        std::error_code ec;
        // With ec a missing test data folder gives an empty loop instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(orveld::testing::testDataFolder() / "enc/s58/datasets", ec)) {
            const auto base = entry.path() / "ENC_ROOT" / (entry.path().filename().string() + ".000");
            if (std::filesystem::exists(base, ec)) (void)db->ImportCell(base);   // faulty test cells are refused
        }
        const auto r = db->ImportCell(testCell("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"));
        if (r.result != com::S_OK) std::fprintf(stderr, "GB5X01NW: %s\n", r.message.c_str());
    }
    ~Library()
    {
        // Closed before its files are removed; the removal takes an error code because a
        // destructor must not throw.
        db->Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Library& library()
{
    static Library l;
    return l;
}

}  // namespace

const chartengine::ChartDatabasePtr& libraryDatabase() { return library().db; }
const std::filesystem::path& libraryFolder() { return library().folder; }

std::optional<chartengine::ObjectIdentifier> gbObject(std::uint32_t fidn)
{
    return chartengine::testsupport::objectByFeatureNumber(*libraryDatabase(), "GB5X01NW", fidn);
}

std::filesystem::path defaultCatalogue() { return std::filesystem::path(ORVELD_DEFAULT_DATA) / "ManUpdate.htm"; }

std::filesystem::path testCell(const char* relativeToEnc) { return orveld::testing::testDataFolder() / "enc" / relativeToEnc; }

namespace {

// New pictures of the views (code 1, value 1), counted under a lock: the drawing threads report them.
std::mutex& pictureMutex()
{
    static std::mutex m;
    return m;
}
std::condition_variable& pictureChanged()
{
    static std::condition_variable cv;
    return cv;
}
// The count is shared by the views of the whole run and is not reset, so only differences mean
// anything.
int& pictureCount()
{
    static int n = 0;
    return n;
}
// The views' log lines, for the message of a wait that fails.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::int32_t notify(std::int32_t code, std::int32_t value, MapView*, std::int32_t, const char* text)
{
    if (code == kNotifyLog && text) {
        std::lock_guard lock(pictureMutex());
        logLines().emplace_back(text);
    }
    if (code == kNotifyNewPicture && value == 1) {
        {
            std::lock_guard lock(pictureMutex());
            ++pictureCount();
        }
        // The lock is already released here, so a woken waiter can take it at once.
        pictureChanged().notify_all();
    }
    return 0;
}

int pictures()
{
    std::lock_guard lock(pictureMutex());
    return pictureCount();
}

bool waitForPictures(int count)
{
    std::unique_lock lock(pictureMutex());
    // The condition is tested before sleeping too, so a picture that arrived before this call
    // still counts; false means the time ran out.
    return pictureChanged().wait_for(lock, std::chrono::milliseconds(orveld::testing::scaledMs(120000)), [&] { return pictureCount() >= count; });
}

}  // namespace

LibraryView::LibraryView(QSize size) : window(size), view(std::make_unique<MapView>(&notify))
{
    auto& reg = os::Registry::machine();
    if (chartengine::RegisterChartEngine(reg) != com::S_OK) return;
    (void)libraryDatabase();
    if (chartengine::RegisterChartDatabase(reg, "Library", (libraryFolder() / "Library").string(), "S-58 and GB5X01NW") != com::S_OK) return;
    if (manager.Init("") == 0 || manager.AddBase("Library") == 0) return;
    if (view->Init(&window, 27) == 0) return;
    // No EndUpdate follows here: showAndWait closes this bracket together with its own.
    view->BeginUpdate();
    if (manager.AddView(view.get(), &DefaultInitialValues()) == 0) return;
    SetMainChartView(view.get());
    ready = true;
}

// Runs in full even when ready is false. The global pointer to the view goes first, so that it is
// gone before the view is taken down.
LibraryView::~LibraryView()
{
    SetMainChartView(nullptr);
    (void)manager.RemoveView(view->viewId);
    view->UnInit();
    manager.UnInit();
    resetChartInterfacesForTesting();
}

bool LibraryView::showAndWait(GeoPoint centre, double scale)
{
    // Read before the drawing starts; read afterwards, it could already include the new picture
    // and the wait would run out.
    const int before = pictures();
    view->BeginUpdate();
    (void)view->SetViewState(scale, centre.x, centre.y, 0.0, 0);
    // The bracket opened at creation closes with the first move.
    while (view->updateCount > 0) view->EndUpdate(false);
    return waitForPictures(before + 1);
}

bool LibraryView::redrawAndWait()
{
    const int before = pictures();
    view->Redraw();
    return waitForPictures(before + 1);
}

std::string LibraryView::log() const
{
    std::lock_guard lock(pictureMutex());
    std::string all = "no new picture of the view within 120 s; the end of its log:";
    const auto& lines = logLines();
    for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) all += "\n  " + lines[i];
    return all;
}

QImage LibraryView::picture() const
{
    const auto lock = view->LockPicture();
    // The deep copy is made while the lock is held, so later drawing cannot change the returned
    // image.
    return view->front.image.copy();
}

}  // namespace orveld::catalogue::testsupport
