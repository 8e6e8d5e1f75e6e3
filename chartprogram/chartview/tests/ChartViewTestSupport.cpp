/*
 * Builds the chart databases once per process from test cells and gives a test a registered
 * program folder, a chart view and a record of what the chart code reports. The first request for
 * a database folder constructs SharedRoot, which imports the cells; ChartHome registers those
 * folders and ViewRig attaches them to a manager and a view. Views report through NotifyCapture,
 * whose entries and hook share one mutex because drawing threads write while tests wait.
 * resetChartState puts program-wide state back between tests.
 */
#include "ChartViewTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/SdkConfiguration.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/InstallerProducts.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "testing/TestData.h"

namespace orveld::chartviewtest {

namespace {
struct SharedRoot {
    std::filesystem::path path;
    std::filesystem::path fixtures;
    std::map<std::string, std::filesystem::path> folders;
    SharedRoot()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/orveld-chartview-XXXXXX";
        path = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-chartview";
        fixtures = path / "fixture";
        std::string error;
        chartengine::testsupport::TideAndPiracyCells written;
        if (!chartengine::testsupport::writeTideAndPiracyCells(testCell("s58/datasets/AA500003/ENC_ROOT/AA500003.000"), fixtures, written, &error))
            std::fprintf(stderr, "tide and piracy fixture not written: %s\n", error.c_str());
        const std::string tide = written.tide.string(), piracy = written.piracy.string();
        struct Cell {
            std::string file;
            std::int32_t set = 0;
        };
        const auto enc = [](const char* relative) { return Cell{testCell(relative).string(), 0}; };
        const std::pair<const char*, std::vector<Cell>> sets[] = {
            {"TestBase", {enc("s58/datasets/AA500003/ENC_ROOT/AA500003.000"), enc("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000")}},
            {"World", {enc("s58/datasets/AA400001/ENC_ROOT/AA400001.000")}},
            {"Professional+", {enc("s58/datasets/AA500002/ENC_ROOT/AA500002.000")}},
            {"(S63-GB)", {enc("s58/datasets/AA500001/ENC_ROOT/AA500001.000")}},
            {"JeppesenPRIMAR", {enc("s58/datasets/AA400003/ENC_ROOT/AA400003.000"), {tide, 183}, {piracy, 229}}},
            {"PiracyB", {{piracy, 229}}},
            {"Scales",
             {enc("s58/datasets/AA400006/ENC_ROOT/AA400006.000"), enc("s58/datasets/AA400011/ENC_ROOT/AA400011.000"),
              enc("s58/datasets/AA500001/ENC_ROOT/AA500001.000"), enc("s58/datasets/AA500003/ENC_ROOT/AA500003.000"),
              enc("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000")}},
            {"Span", {enc("s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000")}},
            {"Tides", {enc("s58/datasets/AA400002/ENC_ROOT/AA400002.000")}},
        };
        int n = 0;
        for (const auto& [name, cells] : sets) {
            // Folders are numbered by position in the table, TestBase in db0 and World in db1 up
            // to Tides in db8, so names such as (S63-GB) never become part of a path.
            const auto folder = path / ("db" + std::to_string(n++));
            auto db = com::makeComObject<chartengine::ChartDatabase>();
            if (db->Open(folder, name) == com::S_OK)
                for (const Cell& cell : cells) {
                    chartengine::ImportOptions options;
                    // 0 for the cells made by enc; the tide and piracy cells carry 183 and 229,
                    // which makes them supplementary sets.
                    options.supplementaryNumber = cell.set;
                    const auto r = db->ImportCell(cell.file, options);
                    if (r.result != com::S_OK) std::fprintf(stderr, "%s\n", r.message.c_str());
                }
            db->Close();
            folders[name] = folder;
        }
    }
    ~SharedRoot()
    {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor that runs at program exit.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
SharedRoot& sharedRoot()
{
    // Constructed on the first call, under the language's own guard against two threads doing it
    // at once. The folder map is filled only in the constructor, so later readers need no lock.
    static SharedRoot root;
    return root;
}
}  // namespace

const std::map<std::string, std::filesystem::path>& testDatabaseFolders() { return sharedRoot().folders; }

const std::filesystem::path& fixtureCellFolder() { return sharedRoot().fixtures; }

void showSharedSupplementarySets()
{
    // The shared databases keep a set's shown state in their own files, so a test that switched one off would
    // leave it off for every later test in the process.
    for (const auto& [name, folder] : testDatabaseFolders()) {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        // A database that does not open is passed over, so the rest are still restored.
        if (db->Open(folder, name) != com::S_OK) continue;
        std::vector<std::int32_t> numbers;
        if (db->GetSupplementaryList(numbers) == com::S_OK)
            for (const auto n : numbers) (void)db->SetSupplementaryState(n, 1);
        db->Close();
    }
}

// The new name points at the same files as the shared database, so state kept in them, such as a
// hidden supplementary set, shows under both names. An unknown shared name registers nothing.
void ChartHome::registerAs(const std::string& name, const std::string& sharedDatabase) const
{
    const auto it = testDatabaseFolders().find(sharedDatabase);
    if (it != testDatabaseFolders().end())
        (void)chartengine::RegisterChartDatabase(os::Registry::machine(), name, it->second.string(), name + " cells");
}

std::filesystem::path testCell(const std::string& relativeToEnc) { return orveld::testing::testDataFolder() / "enc" / relativeToEnc; }

// m_home exists before this body runs. Databases are registered in the order given, and a name
// that is not among the shared ones is skipped without a message.
ChartHome::ChartHome(const std::vector<std::string>& databases, bool registerEngine)
{
    auto& reg = os::Registry::machine();
    if (registerEngine) (void)chartengine::RegisterChartEngine(reg);
    for (const auto& name : databases) {
        const auto it = testDatabaseFolders().find(name);
        if (it != testDatabaseFolders().end()) (void)chartengine::RegisterChartDatabase(reg, name, it->second.string(), name + " cells");
    }
}

ChartHome::~ChartHome() = default;

std::vector<std::string> OwnerCapture::lines;
std::vector<std::string> OwnerCapture::progress;

// Every kind other than kOwnerProgress lands in lines. A null text is stored as an empty string,
// so the number of entries still equals the number of calls.
std::int32_t OwnerCapture::callback(std::int32_t kind, std::int32_t, std::int32_t, std::int32_t, const char* text)
{
    (kind == kOwnerProgress ? progress : lines).emplace_back(text ? text : "");
    return 0;
}

void OwnerCapture::clear()
{
    lines.clear();
    progress.clear();
}

namespace {
// Guards notifyEntries and newPictureHook, and is the mutex the waits use with notifyChanged. It
// is not recursive: code holding it must not call snapshot, clear, onNewPicture or a method that
// uses them.
std::mutex& notifyMutex()
{
    static std::mutex m;
    return m;
}
std::condition_variable& notifyChanged()
{
    static std::condition_variable cv;
    return cv;
}
std::vector<NotifyCapture::Entry>& notifyEntries()
{
    static std::vector<NotifyCapture::Entry> entries;
    return entries;
}
std::function<void(MapView&)>& newPictureHook()
{
    static std::function<void(MapView&)> hook;
    return hook;
}
}  // namespace

// Runs on whichever thread reports the notification. A null view is recorded under view id 0.
std::int32_t NotifyCapture::callback(std::int32_t code, std::int32_t value, MapView* view, std::int32_t, const char* text)
{
    {
        std::lock_guard lock(notifyMutex());
        notifyEntries().push_back({view ? view->viewId : 0, code, value, text ? text : ""});
    }
    // Waiters are woken before the hook runs, so a return from waitForPictures does not mean the
    // hook has finished.
    notifyChanged().notify_all();
    if (code == kNotifyNewPicture && value == 1 && view) {
        std::function<void(MapView&)> hook;
        {
            std::lock_guard lock(notifyMutex());
            // Copied under the lock and called after its release, because a hook that calls
            // snapshot would otherwise lock the mutex twice on one thread. A clear that comes in
            // between does not stop this call.
            hook = newPictureHook();
        }
        if (hook) hook(*view);
    }
    return 0;
}

// There is one hook for all views, and a new one replaces it; a hook meant for one view has to
// check the view it is given.
void NotifyCapture::onNewPicture(std::function<void(MapView&)> hook)
{
    std::lock_guard lock(notifyMutex());
    newPictureHook() = std::move(hook);
}

std::vector<NotifyCapture::Entry> NotifyCapture::snapshot()
{
    std::lock_guard lock(notifyMutex());
    return notifyEntries();
}

std::vector<std::string> NotifyCapture::logTexts()
{
    std::vector<std::string> out;
    for (const auto& e : snapshot())
        if (e.code == kNotifyLog) out.push_back(e.text);
    return out;
}

void NotifyCapture::clear()
{
    std::lock_guard lock(notifyMutex());
    notifyEntries().clear();
    newPictureHook() = nullptr;
}

// Counts since the last clear, not since the previous call. To wait for one more picture, pass
// this count plus one to waitForPictures: after 2 pictures, wait for 3.
int NotifyCapture::pictures(std::int32_t viewId)
{
    int n = 0;
    for (const auto& e : snapshot())
        if (e.viewId == viewId && e.code == kNotifyNewPicture && e.value == 1) ++n;
    return n;
}

bool NotifyCapture::waitForPictures(std::int32_t viewId, int count, int timeoutMs)
{
    std::unique_lock lock(notifyMutex());
    // The condition is tested before the first sleep, so a count already reached returns at once.
    // It reads notifyEntries directly because wait_for holds the mutex here, and snapshot would
    // lock it again.
    return notifyChanged().wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (const auto& e : notifyEntries())
            if (e.viewId == viewId && e.code == kNotifyNewPicture && e.value == 1) ++n;
        return n >= count;
    });
}

// Counts every value of the code, whereas pictures accepts only value 1.
int NotifyCapture::count(std::int32_t viewId, std::int32_t code)
{
    int n = 0;
    for (const auto& e : snapshot())
        if (e.viewId == viewId && e.code == code) ++n;
    return n;
}

bool NotifyCapture::waitForCode(std::int32_t viewId, std::int32_t code, int count, int timeoutMs)
{
    std::unique_lock lock(notifyMutex());
    // Notifications of other views or codes also wake this wait; the recount then falls short and
    // it sleeps on for the remaining time.
    return notifyChanged().wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (const auto& e : notifyEntries())
            if (e.viewId == viewId && e.code == code) ++n;
        return n >= count;
    });
}

// home is declared before manager, so the databases are registered by the time Init runs. Init,
// AddBase and AddView signal failure with 0; an early return leaves ready false, which a test has
// to check before using the view.
ViewRig::ViewRig(const std::vector<std::string>& databases, QSize client, std::int32_t viewId)
    : home(databases), window(client), view(std::make_unique<MapView>(&NotifyCapture::callback))
{
    if (manager.Init("") == 0) return;
    for (const auto& name : databases)
        if (manager.AddBase(name) == 0) return;
    if (view->Init(&window, viewId) == 0) return;
    // Still open when the constructor returns. A test that does not go through showAndWait has to
    // call EndUpdate itself until updateCount is 0.
    view->BeginUpdate();
    if (manager.AddView(view.get(), &DefaultInitialValues()) == 0) return;
    ready = true;
}

// Also runs after a setup that stopped early. The view leaves the manager before either is shut
// down, and window outlives view because it is declared earlier.
ViewRig::~ViewRig()
{
    (void)manager.RemoveView(view->viewId);
    view->UnInit();
    manager.UnInit();
}

bool ViewRig::showAndWait(GeoPoint centre, double scale)
{
    view->BeginUpdate();
    (void)view->SetViewState(scale, centre.x, centre.y, 0.0, 0);
    // The bracket opened by the constructor (creation) closes with the first move.
    while (view->updateCount > 0) view->EndUpdate(false);
    // The picture of this state (its size, centre, scale and palette), not merely the next one: a pass begun
    // before the move may present its picture after it. And the drawing thread idle with no wake pending, so
    // no pass of before the move gives its picture notice after this returns, into what a test counts next.
    return testing::waitUntil(
        [&] { return view->ShowsCurrentState() && !view->bkDrawing.load() && !(view->wakeEvent && view->wakeEvent->isSet()); },
        testing::kPictureWaitMs, "the picture of the new state, drawn by an idle thread");
}

// The captures are cleared last, so anything the earlier resets report is dropped too. A view
// still alive could report again afterwards, so destroy a ViewRig before calling this.
void resetChartState()
{
    chartengine::setEngineCreateHookForTesting(nullptr);
    chartengine::setInstallerLoaderForTesting(nullptr);
    sdk::setSdkConfigOpenerForTesting(nullptr);
    setDebugOutputHookForTesting(nullptr);
    resetChartInterfacesForTesting();
    resetEngineEnvironmentForTesting();
    SetMainChartView(nullptr);
    resetChartDatabaseHandlesForTesting();
    FailNextRefsToVariantForTesting(false);
    OwnerCapture::clear();
    NotifyCapture::clear();
}

// Order and duplicates are kept, so the size of the result is the number of matching lines.
std::vector<std::string> linesWith(const std::vector<std::string>& all, const std::string& fragment)
{
    std::vector<std::string> out;
    for (const auto& l : all)
        if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace orveld::chartviewtest
