// The SENC pipeline of the chart loader over the SDK layer: listeners, the builder manager, the geodatabase
// lookups and DavodoS63Manager, the processing thread and the install manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "chartprogram/chartloader/DavodoGeodatabase.h"
#include "chartprogram/chartloader/DavodoInstallManager.h"
#include "chartprogram/chartloader/DavodoS63Manager.h"
#include "chartprogram/chartloader/ProcessSENCThread.h"
#include "chartprogram/chartloader/SENCBuilderManager.h"
#include "chartprogram/chartloader/SencListeners.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencStore.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "testing/S63Media.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

namespace fs = std::filesystem;
using Message = SENCBuilderEventsListener::CompilationMessage;

// Checks the making of SENC databases from the bottom up: listeners that carry progress, messages
// and the abort request, then the builder manager and the queries on installed databases, then the
// worker thread, and last the install manager that polls a job's state onto a page. Sources are
// assembled from test cells under a temporary program folder, and finished databases land in
// Charts/geodatabase. The SDK configuration, source reader, geodatabase and drive lister are
// program-wide, so the fixture resets them around each test. Two special readers make chosen cells
// fail or hold a job until the test lets it go on.
TEST(SencListeners, StageMessagesProgressAndAbort)
{
    sdk::SDKRefPtr<SENCBuilderEventsListener> l(new SENCBuilderEventsListener);
    const std::int32_t job = 2, jobs = 3;
    l->SetJob(&job, &jobs);
    struct Step { std::int32_t stage, index, count, percent; };
    // Six calls give three messages: a stage is announced when it is entered, not at each new
    // percentage, and stage 1 has no text. Stage 99 shows what an unlisted number gives.
    const Step steps[] = {{0, 1, 5, 0}, {0, 1, 5, 50}, {18, 4, 5, 10}, {18, 4, 5, 60}, {1, 2, 5, 0}, {99, 5, 5, 0}};
    for (const auto& s : steps) {
        // Preset to true, so the listener has to write false itself; an untouched flag would fail
        // the check.
        bool cancel = true;
        EXPECT_EQ(l->OnStage(&s.stage, &s.index, &s.count, &s.percent, &cancel), sdk::kSdkOk);
        EXPECT_FALSE(cancel);
    }
    const std::int32_t code = sdk::kSdkCrcIncorrect;
    l->OnBuilderMessage(&code, "GB800003");
    const bool yes = true, no = false;
    l->OnConverterMessage(&yes, "bad");
    l->OnMakeSENCMessage(&no, "fine");
    SENCBuildProgress p;
    l->GetProgress(p);
    // Only the latest step is kept: job 2 of 3 from SetJob(), then stage 99, index 5 of 5 and 0
    // percent.
    EXPECT_EQ(p, (SENCBuildProgress{2, 3, 99, 5, 5, 0}));
    std::vector<Message> got;
    l->TakeMessages(got);
    // The first number tells the origin: 1 builder, 2 converter, 3 SENC making, 4 stage. Only
    // builder messages carry a result code, and the flag marks an error.
    const std::vector<Message> want = {
        {4, 0, false, L"Running S-57 to SENC converter tool"}, {4, 0, false, L"Processing source ENC database CATALOG.031"},
        {4, 0, false, L"Unknown stage"}, {1, sdk::kSdkCrcIncorrect, true, L"GB800003"}, {2, 0, true, L"bad"}, {3, 0, false, L"fine"}};
    EXPECT_EQ(got, want);
    // The vector still holds the six messages, so an empty result shows that taking replaces its
    // content and that the queue was emptied.
    l->TakeMessages(got);
    EXPECT_TRUE(got.empty());

    // Abort() only records the request; the builder learns of it through the cancel flag of its
    // next callback.
    l->Abort();
    bool cancel = false;
    const std::int32_t s = 18, one = 1;
    l->OnStage(&s, &one, &one, &one, &cancel);
    EXPECT_TRUE(cancel);

    sdk::SDKRefPtr<SENCValidationEventsListener> v(new SENCValidationEventsListener);
    v->OnProgress(1, 0, &cancel);
    v->OnProgress(1, 57.9, &cancel);
    v->OnProgress(2, 12.0, &cancel);
    EXPECT_FALSE(cancel);
    v->GetProgress(p);
    // Validation reports itself as job 1 of 1, with the step as index 2 of 2 and 12.0 as 12
    // percent.
    EXPECT_EQ(p, (SENCBuildProgress{1, 1, 4, 2, 2, 12}));
    // The fraction is cut off, not rounded: 57.9 becomes 57.
    v->OnProgress(2, 57.9, &cancel);
    v->GetProgress(p);
    EXPECT_EQ(p.percent, 57);
    v->TakeMessages(got);
    EXPECT_EQ(got.size(), 2u);   // "Verifying..." once per step change
    v->Abort();
    v->OnProgress(3, 0, &cancel);
    EXPECT_TRUE(cancel);
}

TEST(SencListeners, ComponentQueryAndReferenceCount)
{
    // The raw pointer is kept beside the owning one to read the count; it is valid only as long as
    // "held" is.
    auto* raw = new SENCValidationEventsListener;
    sdk::SDKRefPtr<SENCValidationEventsListener> held(raw);
    EXPECT_EQ(raw->ReferenceCount(), 1);
    // Preset to a non-null value, so the failed query has to clear it. A caller that ignores the
    // result then finds null and not a stray pointer.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(raw->QueryInterface(sdk::MakeSdkId("ISENCBuilderCallback"), &out), sdk::kSdkNotImplemented);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(raw->QueryInterface(sdk::MakeSdkId("IValidationProgress"), nullptr), sdk::kSdkNullPointer);
    // A successful query adds a reference that the caller must release, so the count goes from 1
    // to 2.
    EXPECT_EQ(raw->QueryInterface(sdk::MakeSdkId("IValidationProgress"), &out), sdk::kSdkOk);
    EXPECT_EQ(raw->ReferenceCount(), 2);
    // The void pointer holds an IValidationProgress, so it must be cast back to exactly that type
    // before the step to the base. Release() returns the 1 reference that "held" still owns.
    EXPECT_EQ(static_cast<sdk::ISDKComponent*>(static_cast<sdk::gdb::IValidationProgress*>(out))->Release(), 1);
}

TEST(SencSourceTypeName, ByDataServerCode)
{
    sdk::SDKRefPtr<SENCBuilderManager> m(new SENCBuilderManager(L""));
    struct Case { const char* code; const char* stick; const char* plain; };
    const Case cases[] = {{"6N", "NAVSTICK_DAVODO", "S63-DAVODO"}, {"PM", "NAVSTICK_PRIMAR", "S63-PRIMAR"},
                          {"GB", "NAVSTICK_AVCS", "S63-AVCS"},    {"??", "S57", "S57"},
                          {"DK", "DK", "S63-DK"}};
    for (const auto& c : cases) {
        EXPECT_EQ(m->SourceTypeName(c.code, true), c.stick) << c.code;
        EXPECT_EQ(m->SourceTypeName(c.code, false), c.plain) << c.code;
    }
}

// A program folder with the SDK configured and sources made from the public test cells.
class SencPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left cached before this test's configuration file is
        // written.
        reset();
        // This file is what makes the SDK count as present; the test that removes it finds nothing
        // ready.
        home.writeFile("Davodo/sdk.ini", "[config]\r\nglobal/version/sdk_version=1.5.4\r\n");
        geo = home.path() / "Charts/geodatabase";
        fs::create_directories(geo);
    }
    void TearDown() override { reset(); }
    // These values outlive a test. Without the reset, a later test could work with the folder,
    // reader or drive list of an earlier one.
    static void reset()
    {
        sdk::resetSdkConfigForTesting();
        sdk::SetSencSourceReader(nullptr);
        SENCBuilderManager::ResetCachedConfigurationForTesting();
        pradu::ResetDavodoGeodatabaseForTesting();
        SetRemovableDriveLister(nullptr);
    }
    // An exchange set of copies of the test cells; serial "GB" makes it an S-63 set of that producer.
    fs::path source(const std::string& label, const std::vector<std::string>& cells, const char* serial = nullptr,
                    const char* serialFile = "SERIAL.ENC")
    {
        const fs::path folder = home.path() / "media" / label;
        fs::create_directories(folder / "ENC_ROOT");
        std::ofstream(folder / "ENC_ROOT" / "CATALOG.031") << "";
        // Without a serial the set counts as plain S57; the serial file's name can also be chosen,
        // which the AIO test uses.
        if (serial) std::ofstream(folder / serialFile) << serial;
        for (const auto& c : cells) {
            // Takes the base cell and all its updates, since they share the stem. copy_file fails
            // on an existing target, so a label must not be used twice in a test for the same
            // cell.
            for (const auto& e : fs::directory_iterator(testing::testDataFolder() / "enc/s58/datasets" / c / "ENC_ROOT"))
                if (e.path().stem() == c) fs::copy_file(e.path(), folder / "ENC_ROOT" / e.path().filename());
        }
        return folder;
    }
    // Builds directly with the SDK component, past the classes under test. The "i-" label keeps
    // its source folder apart from those the test makes itself.
    void install(const std::string& name, const std::vector<std::string>& cells)
    {
        sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> b;
        ASSERT_EQ(sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", b), sdk::kSdkOk);
        ASSERT_EQ(b->BuildFromENC(name, source("i-" + name, cells).string(), (geo / name).string(), "", ""), sdk::kSdkOk);
    }

    testing::TempProgramFolder home;
    fs::path geo;
};

TEST_F(SencPipelineTest, BuildSencRunsJobsAndStopsAtTheFirstFailure)
{
    sdk::SDKRefPtr<SENCBuilderManager> m(new SENCBuilderManager(L""));
    ASSERT_TRUE(m->IsReady());
    sdk::SDKRefPtr<SENCBuilderEventsListener> l(new SENCBuilderEventsListener);
    std::wstring target;
    // Only the middle source is missing. Its error ends the run, progress stays at job 2 of 3
    // because the third is never begun, and the target stays empty.
    const std::vector<std::string> three = {source("a", {"AA500011"}).string(), (home.path() / "missing").string(),
                                            source("c", {"AA500006"}).string()};
    EXPECT_EQ(m->BuildSENC(false, three, "S57-HARBOUR", l, target), sdk::kSdkNotFound);
    SENCBuildProgress p;
    l->GetProgress(p);
    EXPECT_EQ(std::make_pair(p.job, p.jobCount), std::make_pair(2, 3));
    EXPECT_TRUE(target.empty());

    // No name: each source is named by its own type; the output is the last one's folder.
    const std::vector<std::string> two = {source("plain", {"AA500011"}).string(), source("gb", {"AA500006"}, "GB").string()};
    EXPECT_EQ(m->BuildSENC(false, two, "", l, target), sdk::kSdkOk);
    // The plain source was built into S57 and the one with serial GB into S63-AVCS. The returned
    // folder ends in a slash, unlike the path from GetDatabasePath().
    EXPECT_EQ(target, sdk::WidenString((geo / "S63-AVCS").string()) + L"/");
    EXPECT_TRUE(sdk::ReadRootCatalogue(geo / "S57"));
    EXPECT_TRUE(sdk::ReadRootCatalogue(geo / "S63-AVCS"));

    struct Bad { const char* what; std::vector<std::string> sources; std::string name; bool listener; sdk::SDKResult want; };
    // A name is joined to the geodatabase folder, so "../X" would lead out of it and is refused.
    // An empty source list is no error: there is simply nothing to do.
    const Bad bad[] = {{"null listener", two, "X", false, sdk::kSdkWrongArgument},
                       {"name with a separator", two, "../X", true, sdk::kSdkWrongArgument},
                       {"empty source list", {}, "X", true, sdk::kSdkOk}};
    for (const auto& b : bad) {
        auto listener = b.listener ? l : sdk::SDKRefPtr<SENCBuilderEventsListener>();
        EXPECT_EQ(m->BuildSENC(false, b.sources, b.name, listener, target), b.want) << b.what;
    }
    EXPECT_EQ(SENCBuilderManager::GetDatabasePath(L"a/b"), L"");
    EXPECT_EQ(SENCBuilderManager::GetDatabasePath(L"AIO"), sdk::WidenString((geo / "AIO").string()));

    sdk::SDKRefPtr<SENCValidationEventsListener> v(new SENCValidationEventsListener);
    // A source set is not a SENC database, so validating one reports not found, while the S57
    // database built above passes.
    EXPECT_EQ(m->ValidateSENC(source("v", {"AA500011"}).string(), true, v), sdk::kSdkNotFound);
    EXPECT_EQ(m->ValidateSENC((geo / "S57").string(), false, v), sdk::kSdkOk);
    EXPECT_EQ(m->ValidateSENC((geo / "S57").string(), false, nullptr), sdk::kSdkWrongArgument);
}

TEST_F(SencPipelineTest, WithoutTheSdkNothingIsReady)
{
    fs::remove(home.path() / "Davodo" / "sdk.ini");
    // The configuration is cached, so deleting the file has an effect for certain only after this
    // reset.
    sdk::resetSdkConfigForTesting();
    sdk::SDKRefPtr<SENCBuilderManager> m(new SENCBuilderManager(L""));
    EXPECT_FALSE(m->IsReady());
    std::wstring out;
    sdk::SDKRefPtr<SENCBuilderEventsListener> l(new SENCBuilderEventsListener);
    // Source "x" does not exist either; this result shows that readiness is checked before the
    // sources are looked at.
    EXPECT_EQ(m->BuildSENC(false, {"x"}, "X", l, out), sdk::kSdkNotInitialized);
    EXPECT_EQ(m->ExamineENCSource(L"/tmp/", out), sdk::kSdkNotInitialized);
    DavodoS63Manager d(L"");
    EXPECT_FALSE(d.IsReady());
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(d.ListInstalledS57Databases(names));
}

TEST_F(SencPipelineTest, NavSticksAndSearches)
{
    const fs::path stick = source("stick", {"AA500011"}, "GB");
    fs::create_directories(stick / "INFO" / "DAVODO");
    // Serves twice: it makes the database count as installed, and its two files are copied to the
    // stick as a ready-made SENC.
    install("NAVSTICK_AVCS", {"AA500011"});
    fs::create_directories(stick / "INFO" / "SENC");
    for (const char* f : {"charts.sqlite", "root.cat"}) fs::copy_file(geo / "NAVSTICK_AVCS" / f, stick / "INFO" / "SENC" / f);

    sdk::SDKRefPtr<SENCBuilderManager> m(new SENCBuilderManager(L""));
    std::deque<SENCBuilderManager::FoundDBInfo> found;
    const std::string folder = stick.string() + "/";
    // The stick yields two entries, its chart source and the SENC in INFO/SENC. Both take the
    // stick's name, and the last field tells them apart. The source keeps the trailing slash of
    // the folder passed in.
    m->FindDatabases(folder, true, false, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (SENCBuilderManager::FoundDBInfo{folder, "NAVSTICK_AVCS", true, false}));
    EXPECT_EQ(found[1], (SENCBuilderManager::FoundDBInfo{folder + "INFO/SENC", "NAVSTICK_AVCS", true, true}));
    found.clear();
    m->FindDatabases(folder, true, true, found);
    EXPECT_EQ(found.size(), 1u);

    // A plain folder tree is searched downwards.
    source("tree/deep/set", {"AA500011"});
    found.clear();
    m->FindDatabases((home.path() / "media" / "tree").string() + "/", false, false, found);
    // The set lies two folders below the one searched and has no serial, hence the name S57.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "S57");

    // The second drive does not exist; it must neither add an entry nor make the whole search
    // fail.
    SetRemovableDriveLister([&] { return std::vector<std::string>{(home.path() / "media" / "stick").string(), "/no/such/drive"}; });
    EXPECT_TRUE(m->FindDatabasesOnRemovableDrives(found));
    EXPECT_EQ(found.size(), 1u);

    DavodoS63Manager d(L"");
    EXPECT_TRUE(d.HasNavStickSENC(stick.string()));
    NavStickInfo info;
    ASSERT_TRUE(d.ReadNavStickInfo(stick.string(), info));
    EXPECT_TRUE(info.hasSenc);
    // True because NAVSTICK_AVCS is also in the geodatabase folder, not because the stick carries
    // a SENC.
    EXPECT_TRUE(info.installed);
    EXPECT_TRUE(info.readmePath.empty());
    EXPECT_EQ(info.path, (stick / "INFO" / "SENC").string());
    EXPECT_GT(info.sourceDate, 40000);
    // No such picture was written: the path is put together without looking for the file, whereas
    // the readme path above stays empty.
    EXPECT_EQ(info.opAreaImagePath, stick.string() + "/INFO/DAVODO/OpArea.JPG");

    const fs::path plain = source("plain", {"AA500011"});
    // Lacks both the serial and the INFO folders, so it is not a nav stick, yet its source name
    // can still be read.
    EXPECT_FALSE(d.ReadNavStickInfo(plain.string(), info));
    std::string type;
    EXPECT_TRUE(d.ReadENCSourceName(plain.string(), type));
    EXPECT_EQ(type, "S57");
    EXPECT_TRUE(d.IsSENCDatabaseFolder((geo / "NAVSTICK_AVCS").string()));
    EXPECT_FALSE(d.IsSENCDatabaseFolder(plain.string()));
    SencDatabaseInfo db;
    ASSERT_TRUE(d.ReadSENCDatabaseInfo((geo / "NAVSTICK_AVCS").string(), db));
    EXPECT_EQ(db.name, "NAVSTICK_AVCS");
    EXPECT_TRUE(db.installed);
}

TEST_F(SencPipelineTest, InstalledDatabasesListAndDelete)
{
    for (const char* n : {"S57-HARBOUR", "S57-X", "S63-AVCS"}) install(n, {"AA500011"});
    DavodoS63Manager d(L"");
    std::vector<std::string> names;
    ASSERT_TRUE(d.ListInstalledS57Databases(names));
    // Of the three installed databases only one is listed, with its S57- prefix removed; neither
    // S63-AVCS nor S57-X appears.
    EXPECT_EQ(names, (std::vector<std::string>{"HARBOUR"}));
    EXPECT_TRUE(d.IsDatabaseInstalled("S63-AVCS"));
    EXPECT_FALSE(d.IsDatabaseInstalled("S63-PRIMAR"));
    EXPECT_FALSE(d.DeleteDatabase("S63-PRIMAR"));
    // An empty name joined to the geodatabase folder is that folder itself, so accepting it would
    // put all databases at risk.
    EXPECT_FALSE(d.DeleteDatabase(""));

    // A link in the root to a database elsewhere is never followed by a deletion.
    const fs::path outside = home.path() / "outside";
    fs::create_directories(outside);
    // The real database moves outside and a link takes its place, so the name still exists in the
    // root but leads elsewhere. Deletion by name and by path must both refuse it and leave the
    // target's files alone.
    fs::rename(geo / "S57-X", outside / "S57-X");
    fs::create_directory_symlink(outside / "S57-X", geo / "S57-X");
    EXPECT_FALSE(d.DeleteDatabase("S57-X"));
    EXPECT_FALSE(d.DeleteDatabaseAt((geo / "S57-X").string()));
    EXPECT_TRUE(fs::exists(outside / "S57-X" / "root.cat"));

    EXPECT_TRUE(d.DeleteDatabaseAt((geo / "S63-AVCS").string()));
    EXPECT_FALSE(fs::exists(geo / "S63-AVCS"));
    EXPECT_GT(pradu::InstalledDatabaseDate("S57-HARBOUR"), 40000);
    // 0 means not installed; the folder was deleted just above.
    EXPECT_EQ(pradu::InstalledDatabaseDate("S63-AVCS"), 0);
    EXPECT_FALSE(pradu::ReadCatalogueFlag(sdk::WidenString((geo / "S57-HARBOUR").string())));
}

TEST(DavodoGeodatabase, ManualUpdateFolder)
{
    // Only the first "geodatabase" folder is replaced, as the second case shows, and a slash is
    // added. Paths without that folder, and those under WorldUpdate, have no manual update folder.
    const std::pair<const wchar_t*, std::optional<std::wstring>> cases[] = {
        {L"D:/Charts/geodatabase/S63-AVCS", L"D:/Charts/manualupdate/S63-AVCS/"},
        {L"/c/geodatabase/geodatabase/X", L"/c/manualupdate/geodatabase/X/"},
        {L"/c/WorldUpdate/geodatabase/X", std::nullopt},
        {L"/c/charts/X", std::nullopt},
    };
    for (const auto& [folder, want] : cases) EXPECT_EQ(pradu::DavodoGeodatabase::ManualUpdateFolderFor(folder), want);
}

TEST_F(SencPipelineTest, ProcessingThreadJobsAndStop)
{
    TProcessSENCThread thread;
    // A Set...Job call only stores a job; the worker takes it when poked. So the order is store,
    // poke, wait for the finished state, then read the result.
    auto run = [&] {
        thread.m_hPoke.set();
        EXPECT_TRUE(testing::waitUntil([&] { return thread.IsFinished(); }, testing::kWaitMs, "SENC job finished"));
        std::wstring text;
        std::int32_t code = 0;
        thread.GetResult(text, code);
        return code;
    };
    sdk::SDKRefPtr<SENCBuilderEventsListener> l(new SENCBuilderEventsListener);
    sdk::SDKRefPtr<SENCValidationEventsListener> v(new SENCValidationEventsListener);
    // Without a program-wide manager.
    for (std::int32_t kind : {1, 2, 3}) {
        // Kinds 1 to 3 are known and get as far as needing the manager, which gives the null
        // pointer result.
        thread.SetBuildJob(kind, l, false, {"x"}, "X", "");
        EXPECT_EQ(run(), sdk::kSdkNullPointer) << kind;
    }
    // An unknown kind is refused as a wrong argument, not for the missing manager.
    thread.SetBuildJob(4, l, false, {}, "X", "");
    EXPECT_EQ(run(), sdk::kSdkWrongArgument);
    // The empty folder is likewise refused before the manager is needed.
    thread.SetValidationJob(v, false, "");
    EXPECT_EQ(run(), sdk::kSdkWrongArgument);

    // With one: a build stored after a validation builds.
    DavodoS63Manager d(L"");
    // There is room for one job: the build stored next replaces this validation, which could not
    // succeed on a missing folder. The success and the target path below show that the build ran.
    thread.SetValidationJob(v, false, (geo / "none").string());
    thread.SetBuildJob(1, l, false, {source("t", {"AA500011"}).string()}, "S57-T", "");
    EXPECT_EQ(run(), sdk::kSdkOk);
    std::wstring text;
    std::int32_t code = 0;
    // run() drops the text, so the result is read a second time; reading does not use it up.
    thread.GetResult(text, code);
    EXPECT_EQ(text, sdk::WidenString((geo / "S57-T").string()) + L"/");
    thread.SetValidationJob(v, false, (geo / "S57-T").string());
    EXPECT_EQ(run(), sdk::kSdkOk);

    // The request alone would not wake a worker that waits for a job, so it is poked once more to
    // notice it.
    thread.Terminate();
    thread.m_hPoke.set();
    EXPECT_TRUE(testing::waitUntil([&] { return !thread.IsRunning(); }, testing::kWaitMs, "thread ended"));
}

// The loader window's processing page as the install manager writes it.
struct FakeView : DavodoInstallView {
    // Emptied by ClearProcessing(), so it holds only what was added since the page was last
    // prepared.
    std::vector<std::string> lines;
    std::string eta, stopCaption;
    int progress = -1, restored = 0, tabShown = 0;
    bool timer = false, automatic = false;
    void ClearProcessing() override { lines.clear(); }
    void AddProcessingLine(const std::string& line) override { lines.push_back(line); }
    void RepaintProcessing() override {}
    void SetLabelProcessing(const std::string&) override {}
    void SetEta(const std::string& text) override { eta = text; }
    void SetProgress(int position, int) override { progress = position; }
    void SetStopButton(const std::string& caption, bool) override { stopCaption = caption; }
    void ShowProcessingTab() override { ++tabShown; }
    void ShowSpiral(bool) override {}
    void AdvanceSpiral() override {}
    void EnableDavodoTimer(bool enabled) override { timer = enabled; }
    void RestoreDatabase() override { ++restored; }
    bool StartedAutomatically() override { return automatic; }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Reports findings for named cells over the plain reader.
class FaultyReader : public sdk::PlainS57Reader {
public:
    // Result by cell name. Cells not named here go through the plain reader, so one run can mix
    // good and faulty cells.
    std::map<std::string, sdk::SDKResult> unzip, sequence;
    sdk::SDKResult UnzipCellArchive(const sdk::SourceCell& c, const sdk::SourceFile& f, const fs::path& w, fs::path& out) override
    {
        // For a named cell the result is returned at once and the output path is left as it was.
        return unzip.count(c.name) ? unzip[c.name] : PlainS57Reader::UnzipCellArchive(c, f, w, out);
    }
    sdk::SDKResult VerifyCellSequence(const sdk::SourceCell& c) override
    {
        return sequence.count(c.name) ? sequence[c.name] : PlainS57Reader::VerifyCellSequence(c);
    }
};

// Holds each source's reading until the test lets it pass, so a test sees every job of a run.
class GateReader : public sdk::PlainS57Reader {
public:
    sdk::SDKResult ReadMediaContents(const fs::path& folder, const fs::path& certificates, sdk::SourceContents& out) override
    {
        {
            // The lock covers only the wait and the permit; it is given back before the slow
            // reading starts.
            std::unique_lock lock(m_lock);
            // Permits are counted, so a release that comes before the worker arrives is not lost.
            // Each source read uses one; a run given too few keeps its worker waiting and cannot
            // be joined.
            m_cv.wait(lock, [&] { return m_permits > 0; });
            --m_permits;
        }
        return PlainS57Reader::ReadMediaContents(folder, certificates, out);
    }
    void release(int n = 1)
    {
        std::lock_guard lock(m_lock);
        m_permits += n;
        m_cv.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_permits = 0;
};

// Polls until the run reports its end. The limit counts from the page's last change, so that a slow machine
// whose job keeps reporting stages and progress is waited for; a timeout tells what the page showed last.
void pollUntilFinished(DavodoInstallManager& m, const FakeView& view)
{
    const auto page = [&] {
        return std::to_string(view.lines.size()) + " lines, last \"" + (view.lines.empty() ? std::string() : view.lines.back()) +
               "\", progress " + std::to_string(view.progress) + ", ETA \"" + view.eta + "\"";
    };
    // Poll() has to be called in the loop: it moves the worker's messages and outcome to the page,
    // and without it the run would never count as finished.
    EXPECT_TRUE(testing::waitWhileProgressing([&] { m.Poll(); return m.Finished(); }, page, "install job reported"));
}

TEST_F(SencPipelineTest, InstallManagerAioRunReportsStagesProblemsAndOutcome)
{
    auto reader = std::make_shared<FaultyReader>();
    // One cell gets an error and another a warning, and AA500011 stays good, so the run shows how
    // each is reported.
    reader->unzip["AA500007"] = sdk::kSdkCrcIncorrect;
    reader->sequence["AA500005"] = sdk::kSdkCellNotUpToDate;
    sdk::SetSencSourceReader(reader);
    DavodoS63Manager d(L"");
    FakeView view;
    const std::string log = (home.path() / "import.log").string();
    DavodoInstallManager m(&view);
    m.SetSourceFlags(true, false, false);
    const fs::path aio = source("aio", {"AA500005", "AA500007", "AA500011"}, "GB   AIO", "SERIAL.AIO");
    ASSERT_EQ(m.StartRun({aio.string()}, 0, "AIO", "", {"UKHO Admiralty Information Overlay (AIO), Issue: WK50_26"}, log, {"AIO"}), 0);
    EXPECT_TRUE(view.timer);
    pollUntilFinished(m, view);
    EXPECT_FALSE(view.timer);
    // The run succeeds in spite of the rejected cell: faults of single cells are listed, not
    // turned into the run's result.
    EXPECT_EQ(m.LastResult(), 0);
    for (const char* line : {"Reading source AIO database CATALOG.031", "Running S-57 to SENC converter tool", "Reloading database",
                             "Completed successfully", DavodoInstallManager::kHyphens,
                             "The following errors and/or warnings were issued during the loading process:"})
        EXPECT_TRUE(view.has(line)) << line;
    const std::string crc = "SENC Builder error: SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be "
                            "corrupted or missing data, CellName: AA500007";
    const std::string warning = "SENC Builder warning: " + SdkResultText(sdk::kSdkCellNotUpToDate) + ", CellName: AA500005";
    EXPECT_EQ(std::count(view.lines.begin(), view.lines.end(), crc), 2);       // shown, then listed
    EXPECT_EQ(std::count(view.lines.begin(), view.lines.end(), warning), 2);
    // The warning for AA500005 stands before the error for AA500007, and each is kept once
    // although the page shows it twice.
    EXPECT_EQ(m.Problems(), (std::vector<std::string>{warning, crc}));
    EXPECT_EQ(view.restored, 1);
    EXPECT_EQ(view.stopCaption, "Return");
    EXPECT_EQ(view.progress, 100);
    EXPECT_EQ(sdk::ReadRootCatalogue(geo / "AIO")->name, "AIO");
    // The log file must hold the cell errors as well as the outcome, not just the page's last
    // line.
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(crc), std::string::npos);
    EXPECT_NE(logged.find("Completed successfully"), std::string::npos);
}

TEST_F(SencPipelineTest, InstallManagerSourcesOutcomesAndRefusals)
{
    DavodoS63Manager d(L"");
    FakeView view;
    DavodoInstallManager m(&view);
    // Kind 7: the page is prepared, no job starts.
    EXPECT_EQ(m.StartRun({"x"}, 7, "X", "", {}, "", {}), sdk::kSdkCannotPerform);
    // The refusal comes after the page was brought up, and the worker was given no job, so it
    // reports none finished.
    EXPECT_EQ(view.tabShown, 1);
    EXPECT_FALSE(m.Worker()->IsFinished());

    // Three sources and three names: the first announced at the start, the others as the builder reaches them.
    auto gate = std::make_shared<GateReader>();
    sdk::SetSencSourceReader(gate);
    const std::vector<std::string> three = {source("1", {"AA500011"}).string(), source("2", {"AA500006"}).string(),
                                            source("3", {"AA500011"}).string()};
    ASSERT_EQ(m.StartRun(three, 0, "S57-SET", "", {}, "", {"one", "two", "three"}), 0);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"Starting import of one"}));
    for (const char* next : {"Starting import of two", "Starting import of three"}) {
        // Each permit lets one source be read, and the next name must show before another is
        // given. The loop lets the first two sources through; the third needs the release after
        // it.
        gate->release();
        EXPECT_TRUE(testing::waitUntil([&] { m.Poll(); return view.has(next); }, testing::kWaitMs, next));
    }
    gate->release();
    pollUntilFinished(m, view);
    EXPECT_EQ(view.eta, "Completed successfully");

    // One source announces nothing; a failing run with an abort is an error, a stopped run the user's abort.
    ASSERT_EQ(m.StartRun({(home.path() / "missing").string()}, 0, "S57-SET", "", {}, "", {"only"}), 0);
    m.Abort();
    pollUntilFinished(m, view);   // the missing folder ends the run before anything is read
    EXPECT_FALSE(view.has("Starting import of only"));
    EXPECT_EQ(view.eta, "Aborted due to errors");

    // Kept as text, so the comparison below shows that the stopped build left the existing
    // database as it was.
    const std::string before = sdk::FormatRootCatalogue(*sdk::ReadRootCatalogue(geo / "S57-SET"));
    ASSERT_EQ(m.StartRun({source("4", {"AA500005"}).string()}, 0, "S57-SET", "", {}, "", {}), 0);
    // The stop is requested while the reader still holds the source, so it is already pending when
    // the reading returns.
    m.Abort();
    gate->release();
    pollUntilFinished(m, view);
    EXPECT_EQ(m.LastResult(), sdk::kSdkStopped);
    EXPECT_EQ(view.eta, "Aborted by user");
    EXPECT_EQ(sdk::FormatRootCatalogue(*sdk::ReadRootCatalogue(geo / "S57-SET")), before);

    // Validation outcomes, including a code the table does not know.
    ASSERT_EQ(m.StartValidation((geo / "S57-SET").string(), false, {"Validating S57-SET"}, ""), 0);
    pollUntilFinished(m, view);
    EXPECT_EQ(view.eta, "Validation succeeded, the database is valid");
    ASSERT_EQ(m.StartValidation((geo / "S57-SET").string(), false, {}, ""), 0);
    // Waits on the worker and not through Poll(), which would take over the real result before it
    // can be replaced with the unknown code 1.
    ASSERT_TRUE(testing::waitUntil([&] { return m.Worker()->IsFinished(); }, testing::kWaitMs, "validation finished"));
    m.Worker()->SetResult(L"", 1);
    pollUntilFinished(m, view);
    EXPECT_EQ(view.eta, "Validation produced unknown result 1");
}

// An AIO delivery in the S-63 layout (zipped, signed cells; one with a wrong catalogue CRC) through the
// chart loader's medium reader into the AIO store.
TEST_F(SencPipelineTest, AioMediumThroughTheS63Reader)
{
    // The certificate has to be in the folder before the manager that is given this folder is
    // made, since the cells on the medium are signed.
    testing::S63Scheme::installCertificate(home.path() / "S63SYS" / "CERT", "IHO", importtest::fixtureScheme().saCertificate(), true);
    const fs::path medium = home.path() / "media" / "aio";
    testing::writeAioMedium(importtest::fixtureScheme(), medium, testing::testDataFolder() / "enc/s58/datasets");

    const auto queries = MakeDavodoS63Manager((home.path() / "S63SYS" / "CERT").string());
    ASSERT_TRUE(queries->IsReady());
    FakeView view;
    DavodoInstallManager m(&view);
    m.SetSourceFlags(true, false, false);
    ASSERT_EQ(m.StartRun({medium.string()}, 0, "AIO", "", {}, "", {}), 0);
    pollUntilFinished(m, view);
    // Only the cell with the wrong checksum is rejected; the run still completes, and the two
    // remaining cells are stored.
    EXPECT_EQ(m.Problems(), (std::vector<std::string>{
                                "SENC Builder error: SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be "
                                "corrupted or missing data, CellName: GB800003"}));
    EXPECT_EQ(view.eta, "Completed successfully");
    const auto cat = sdk::ReadRootCatalogue(geo / "AIO");
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->source, "GB");
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    ASSERT_EQ(db->Open(geo / "AIO", "AIO"), com::S_OK);
    const auto stored = db->Cells();
    ASSERT_EQ(stored.size(), 2u);
    // An object count above 0 shows that the cells were unpacked and read, not merely listed.
    for (const auto& c : stored) EXPECT_GT(c.objectCount, 0) << c.name;
    db->Close();
    // Put back while "queries" still exists; TearDown() runs only after the test's local objects
    // are gone.
    sdk::SetSencSourceReader(nullptr);
}

// Ending the install manager during a job stops the job and waits for the worker; the database stays.
TEST_F(SencPipelineTest, InstallManagerEndsItsRunningJob)
{
    install("S57-KEEP", {"AA500011"});
    const std::string before = sdk::FormatRootCatalogue(*sdk::ReadRootCatalogue(geo / "S57-KEEP"));
    auto gate = std::make_shared<GateReader>();
    sdk::SetSencSourceReader(gate);
    DavodoS63Manager d(L"");
    // Made without a view, so the run must also work when there is no page to write to.
    auto m = std::make_unique<DavodoInstallManager>();
    ASSERT_EQ(m->StartRun({source("k", {"AA500006"}).string()}, 0, "S57-KEEP", "", {}, "", {}), 0);
    // This pointer belongs to the install manager and must not be used after the reset below.
    TProcessSENCThread* worker = m->Worker();
    ASSERT_TRUE(testing::waitUntil([&] { return m->CurrentBuilderListener() && !worker->IsFinished(); }, testing::kWaitMs, "job taken"));
    // The reading is let go only once the job was told to stop, so the stop is seen at the next stage.
    const auto listener = m->CurrentBuilderListener();
    // A second thread is needed because the reset blocks this one until the worker ends, and the
    // worker waits at the gate. After 30000 waits of 1 ms, at least 30 seconds, the gate opens
    // anyway, so a missing abort fails the check and does not hang the test.
    std::thread releaser([&] {
        for (int i = 0; i < 30000 && !listener->Aborted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate->release();
    });
    m.reset();   // aborts and joins
    releaser.join();
    // The listener is reference-counted, and the copy taken above keeps it alive after its manager
    // is gone.
    EXPECT_TRUE(listener->Aborted());
    EXPECT_EQ(sdk::FormatRootCatalogue(*sdk::ReadRootCatalogue(geo / "S57-KEEP")), before);
}

// The shared factory is made once, whichever thread asks first.
TEST_F(SencPipelineTest, SharedFactoryIsMadeOnce)
{
    std::vector<sdk::gdb::IWorkspaceFactory*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed; the index is captured by
    // value because the loop goes on changing it.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = pradu::GetWorkspaceFactory().get(); });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (auto* f : seen) EXPECT_EQ(f, seen[0]);
}

TEST(SdkResultTexts, TableAndFallback)
{
    // Codes with the top bit set do not fit a signed literal, so they are kept unsigned and cast
    // at the call. The last two have no entry in the table and give the fallback text.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x00000006u, "Process was stopped"},
        {0x80000010u, "Operation can't be performed"},
        {0x80000024u, "A data could not be loaded"},
        {0x81000009u, "SSE 09 - ENC Signature is invalid"},
        {0x81000015u, "SDKResult do not have case in sdk_result_output"},
        {0x7FFFFFFFu, "SDKResult do not have case in sdk_result_output"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(SdkResultText(static_cast<std::int32_t>(code)), text) << std::hex << code;
    EXPECT_TRUE(IsSdkWarning(static_cast<std::int32_t>(0x81000026u)));
    EXPECT_TRUE(IsSdkWarning(static_cast<std::int32_t>(0x81000027u)));
    // A code in the same range as the two warnings is still an error: being a warning depends on
    // the single code, not on its range.
    EXPECT_FALSE(IsSdkWarning(static_cast<std::int32_t>(0x81000016u)));
}

}  // namespace
}  // namespace orveld
