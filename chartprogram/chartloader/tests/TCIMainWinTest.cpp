// The chart loader window on a real program folder with the chart engine installed: start-up and its
// messages, the window's geometry and closing, what each kind of chart source shows, the processing list,
// the logs page, the load commands' guards, the certificates tab, the one-click offer, and the end of the
// window while a worker still runs.
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/CertificateStore.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/chartloader/S63SourceReader.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/LoaderNames.h"
#include "chartprogram/chartloader/SetupManager.h"
#include "chartprogram/chartloader/tests/LoaderWindowFixture.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "testing/FakeClock.h"
#include "testing/S63Media.h"
#include "testing/WaitUntil.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>

#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::MediumCell;

// Drives the loader window by calling its slots and setting its widgets, then reads labels, lists
// and shared state such as s63Manager(), loaderProgress(), LoaderBusy and LoaderAbort. A test
// first fills the certificate store, because started() builds and initializes the window and
// start-up judges the store there. scan() then points the window at a folder and fills the page
// for the source it finds; a load command may follow, which runs on a worker thread. CellGate
// holds such a worker at a chosen cell so that a running load can be examined, and message boxes
// are read back from the fixture's boxes.
const auto& scheme = importtest::fixtureScheme;
const auto& s58 = importtest::s58File;

std::string text(const QLabel* l) { return l->text().toStdString(); }

// The SENC layer as a test sets it up.
class FakeSenc : public SencSourceQueries {
public:
    // The answers are public so that a test can change them after the window has taken ownership
    // of the fake: the next scan asks again and sees the new values.
    bool ready = true;
    bool navStickSenc = false;
    NavStickInfo stick;
    std::vector<std::string> installed;
    bool IsReady() const override { return ready; }
    bool HasNavStickSENC(const std::string&) override { return navStickSenc; }
    // Copies stick at the moment of the call and succeeds for any folder, so a test can alter the
    // dates between two scans of the same path.
    bool ReadNavStickInfo(const std::string&, NavStickInfo& info) override {
        info = stick;
        return true;
    }
    // No folder counts as a SENC database here, which leaves the NavStick answer as the one thing
    // this fake reports about a source.
    bool IsSENCDatabaseFolder(const std::string&) override { return false; }
    bool ReadSENCDatabaseInfo(const std::string&, SencDatabaseInfo&) override { return false; }
    bool ReadENCSourceName(const std::string&, std::string& name) override {
        name = "S63-GB";
        return true;
    }
    // Hands out the same list that IsDatabaseInstalled searches, so the two queries cannot
    // contradict each other.
    bool ListInstalledS57Databases(std::vector<std::string>& names) override {
        names = installed;
        return true;
    }
    bool DeleteDatabaseAt(const std::string&) override { return false; }
    bool DeleteDatabase(const std::string&) override { return false; }
    bool IsDatabaseInstalled(const std::string& name) override {
        return std::find(installed.begin(), installed.end(), name) != installed.end();
    }
};

// Adds the store, medium and scan helpers to the shared window fixture. Certificates have to be in
// the store before started() is called, since the start-up message is decided while the window
// initializes.
class LoaderWindowTest : public loadertest::LoaderWindowFixture {
protected:
    // Set once the chart database is registered, so a test that opens several windows in turn
    // registers it a single time. The registry entry and the folder then serve the later windows
    // as well.
    bool registered = false;

    fs::path store() const { return engine.home.path() / "S63SYS" / "CERT"; }
    // IHO trusted; GB loaded with its key text but not yet trusted.
    void storeIhoAndUntrustedGb() const {
        // The last argument decides whether the certificate is installed as trusted. IHO gets true
        // and GB false, which is why the list later shows "IHO" beside "GB (not yet trusted)".
        orveld::testing::S63Scheme::installCertificate(store(), "IHO", scheme().saCertificate(), true);
        orveld::testing::S63Scheme::installCertificate(store(), "GB", scheme().dataServerCertificate(), false);
        // The key text belongs to the same data server key as the certificate, so the certificates
        // page can compare the two and report "MATCHES".
        engine.home.writeFile("S63SYS/CERT/GB.TXT", orveld::testing::keyText(scheme().dataServer));
    }
    // The usual starting point: with both certificates trusted, start-up has nothing to report and
    // the message label stays empty. The data server's certificate is stored as PRIMAR here, not
    // as GB.
    void trustScheme() const {
        orveld::testing::S63Scheme::installCertificate(store(), "IHO", scheme().saCertificate(), true);
        orveld::testing::S63Scheme::installCertificate(store(), "PRIMAR", scheme().dataServerCertificate(), true);
    }
    // A program with one chart database (without any, the check for an interrupted load fails).
    std::unique_ptr<TCIMainWin> started(bool withDatabase = true) {
        // The registry entry and the folder it names must both be there before Initialize() runs.
        // Passing false leaves the program without a chart database, which makes start-up fail for
        // good.
        if (withDatabase && !registered) {
            registered = true;
            EXPECT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S57 Base)", "Charts\\(S57 Base)", "B"), com::S_OK);
            fs::create_directories(engine.home.path() / "Charts" / "(S57 Base)");
        }
        // Construction and Initialize() are separate steps, and the result is returned even when
        // initializing failed; a test that expects failure reads InitFailed itself.
        auto w = std::make_unique<TCIMainWin>();
        w->Initialize();
        return w;
    }
    // Writes the set below media under its own name and returns that folder's path. Different
    // names let one test keep several sets side by side, such as the first and second folder of a
    // one-click load.
    std::string writeSet(const std::string& name, const ExchangeSetSpec& spec) {
        orveld::testing::writeExchangeSet(scheme(), engine.home.path() / "media" / name, spec);
        return (engine.home.path() / "media" / name).string();
    }
    // Makes one cell entry for each data file and leaves the other settings of the spec as they
    // are. A test that needs a defect changes the returned spec before writing it.
    static ExchangeSetSpec cells(std::initializer_list<const char*> files) {
        ExchangeSetSpec spec;
        for (const char* f : files) spec.cells.push_back(MediumCell::from(s58(f)));
        return spec;
    }
    // A CM93v3 medium "World" of one cell with the given edition.
    static void writeCm93Medium(const fs::path& folder, std::int32_t edition) {
        {
            // The inner block lets go of the database object before the identity is written into
            // the same folder. A failed ASSERT here returns from this helper and not from the
            // calling test, which then goes on with an incomplete medium.
            auto db = com::makeComObject<chartengine::ChartDatabase>();
            ASSERT_EQ(db->Open(folder, "World"), com::S_OK);
            ASSERT_EQ(db->ImportCell(s58("AA500012.000")).result, com::S_OK);
        }
        ASSERT_EQ(chartengine::WriteMediumIdentity(folder, "World", edition), com::S_OK);
    }
    // Sets the path directly instead of choosing it in the folder tree. ScanSource() finishes
    // before it returns, so the caller may check the page and its labels on the next line.
    void scan(TCIMainWin& w, const std::string& folder) {
        w.SourcePath = folder;
        w.ScanSource();
    }
};

// Holds a load before one cell until the test lets it go. Declare it after the window: its end lets the
// load go on before the window's end joins it.
class CellGate {
public:
    // Installs a hook that is given the current cell number and blocks when it equals the chosen
    // one; other cells pass straight through. Create the gate before starting the load, or the
    // load may already have gone past that cell.
    explicit CellGate(int cell) {
        SetCellLoadHookForTesting([this, cell](int current, int) {
            if (current != cell) return;
            std::unique_lock lock(m_lock);
            m_reached = true;
            m_changed.notify_all();
            // Waiting gives up the lock, so the test thread can still call Reached() and
            // Release(). The condition is checked before sleeping, so a Release() that came first
            // is not missed and the load does not stop at all.
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~CellGate() { Release(); }
    // The hook holds this object's address, so a copy would have flags of its own that the hook
    // knows nothing about.
    CellGate(const CellGate&) = delete;
    CellGate& operator=(const CellGate&) = delete;
    // Takes the lock because the flag is set on the loading thread while the test thread polls it.
    [[nodiscard]] bool Reached() {
        std::lock_guard lock(m_lock);
        return m_reached;
    }
    // May be called more than once: a test releases the gate by hand and the destructor does so
    // again. The flag stays set, so a later arrival at the same cell is not held.
    void Release() {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // Guards both flags. The loading thread sets m_reached and the test thread sets m_released.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// The stop button's caption doubles as the state of the load: "ABORT" while it runs, then
// "Return", "Close" or "Load AIO" depending on how the load was started and what is still to come.
std::string caption(const TCIMainWin& w) { return w.ButtonProcessingStop->text().toStdString(); }

// ---- start-up ------------------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, AnEmptyStoreShowsOneCertificateMessageThenTheCertificatesTabThenTheLoadTab) {
    // Nothing is stored beforehand, so start-up ends with the text of result -25. The sub page is
    // already switched to the certificates while that message still covers the main page.
    auto w = started();
    EXPECT_FALSE(w->InitFailed);
    ASSERT_FALSE(w->LabelMessage->text().isEmpty());
    EXPECT_NE(text(w->LabelMessage).find(S63ResultText(-25)), std::string::npos) << text(w->LabelMessage);
    EXPECT_EQ(w->PageControlMainSub->currentWidget(), w->TabCertificates);
    w->show();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMessage);
    // The button is asked about its visibility relative to the window, which tells whether it was
    // hidden on purpose, whatever the state of the window itself.
    EXPECT_TRUE(w->ButtonMessageOk->isVisibleTo(w.get()));
    w->ButtonMessageOkClick();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMain);
    EXPECT_EQ(w->PageControlMainSub->currentWidget(), w->TabCertificates);
    // Hiding is what clears the message and the preselected certificates page; the second show()
    // then starts on the load page.
    w->hide();
    EXPECT_TRUE(w->LabelMessage->text().isEmpty()) << "a non-fatal message is shown once";
    w->show();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMain);
    EXPECT_EQ(w->PageControlMainSub->currentWidget(), w->TabLoadCharts);
}

TEST_F(LoaderWindowTest, CertificateStatesDecideTheStartUpMessage) {
    {
        // The block ends the first window before the second is built. Both use the global
        // s63Manager(), so the windows follow one another here instead of overlapping.
        trustScheme();
        auto w = started();
        EXPECT_TRUE(w->LabelMessage->text().isEmpty()) << text(w->LabelMessage);
        EXPECT_EQ(s63Manager()->certificates.size(), 2U);
    }
    {
        // The IHO certificate fails, the data server's loads: still told, without it nothing verifies.
        fs::remove(store() / "IHO.TRUSTED");
        auto w = started();
        EXPECT_NE(text(w->LabelMessage).find(S63ResultText(-42)), std::string::npos) << text(w->LabelMessage);
        EXPECT_FALSE(w->InitFailed);
    }
}

TEST_F(LoaderWindowTest, AFatalStartUpKeepsItsMessageWithoutOk) {
    // A certificate message, then the unfinalized-database check fails (no chart database to look at).
    auto w = started(false);
    // Kept so that it can be compared after the window has been hidden: a fatal message must
    // survive hiding, unlike the certificate message that is shown once.
    const std::string shown = text(w->LabelMessage);
    ASSERT_TRUE(w->InitFailed) << shown;
    // Compares positions within the one label: the certificate text has to stand before the later
    // failure, so neither replaces the other.
    EXPECT_LT(shown.find(S63ResultText(-25)), shown.find("unfinalized")) << shown;
    w->show();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMessage);
    EXPECT_FALSE(w->ButtonMessageOk->isVisibleTo(w.get()));
    w->hide();
    EXPECT_EQ(text(w->LabelMessage), shown);
}

TEST_F(LoaderWindowTest, TheDayLogFollowsTheDateTheWindowOpens) {
    // The clock starts on 4 January 2026 at 23:59. Two minutes later it is 00:01 on the 5th, so
    // the log name moves from 260104 to 260105 when the window is shown, without a restart.
    orveld::testing::FakeClock clock(os::SystemTime{2026, 1, 0, 4, 23, 59, 0, 0});
    os::setClockForTesting(&clock);
    trustScheme();
    auto w = started();
    EXPECT_EQ(fs::path(w->LogFileName).filename(), "S63Import 260104.log");
    clock.advanceMs(2 * 60 * 1000);
    w->show();
    EXPECT_EQ(fs::path(w->LogFileName).filename(), "S63Import 260105.log");
    // The window ends while the fake clock is still in force. The clock is then detached before
    // the local object goes out of scope, because the hook was given its address.
    w.reset();
    os::setClockForTesting(nullptr);
}

TEST_F(LoaderWindowTest, TheSencLayerComesFromTheFactoryOnly) {
    trustScheme();
    EXPECT_EQ(started()->senc(), nullptr) << "no factory: no SDK";
    std::string folder;
    // The factory is static and is consulted during start-up, so it has to be set before
    // started(). It receives the certificate folder, which is captured here to check that the
    // right store is passed on.
    TCIMainWin::SetSencSourceQueriesFactory([&](const std::string& cert) {
        folder = cert;
        return std::make_unique<FakeSenc>();
    });
    auto w = started();
    EXPECT_NE(w->senc(), nullptr);
    EXPECT_TRUE(w->DavodoReady());
    EXPECT_EQ(fs::path(folder), engine.home.path() / "S63SYS" / "CERT");
    // An exception from the factory must not reach the operator or stop the start-up: the window
    // carries on without a SENC layer, just as it does with no factory set.
    TCIMainWin::SetSencSourceQueriesFactory([](const std::string&) -> std::unique_ptr<SencSourceQueries> { throw std::runtime_error("sdk"); });
    auto failing = started();
    EXPECT_EQ(failing->senc(), nullptr);
    EXPECT_TRUE(failing->LabelMessage->text().isEmpty()) << "a failing SDK is swallowed";
}

// ---- geometry and closing ----------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, TheLoadTabSnapsBackWhileTheProcessingPageKeepsTallerHeights) {
    trustScheme();
    auto w = started();
    w->show();
    // The page's show handler is called directly, since the limits used by FormCanResize() depend
    // on which page was shown last.
    w->TabMainShow();
    struct Case {
        int asked;
        int kept;
    };
    // On the load page the answer is 1015 by 399 whatever is asked: 500 and 300 both come back as
    // 399, and the width of 800 becomes 1015.
    for (const Case c : {Case{500, 399}, Case{300, 399}, Case{399, 399}}) EXPECT_EQ(w->FormCanResize(QSize(800, c.asked)), QSize(1015, c.kept)) << c.asked;
    w->TabProcessingShow();
    // On the processing page 241 is a lower limit and not a fixed height: 600 stays 600 and 200 is
    // raised to 241. The width remains fixed, so 1200 comes back as 1015.
    for (const Case c : {Case{600, 600}, Case{241, 241}, Case{200, 241}}) EXPECT_EQ(w->FormCanResize(QSize(1200, c.asked)), QSize(1015, c.kept)) << c.asked;
    EXPECT_EQ(w->width(), 1015);
}

TEST_F(LoaderWindowTest, NoCloseWhileTheStopButtonAborts) {
    trustScheme();
    auto w = started();
    w->show();
    w->ShowProcessingPage();
    // No load runs in this test, so the answer follows from the caption alone. Changing the
    // wording of a caption can therefore change whether the window may close.
    for (const auto& [caption, may] : std::vector<std::pair<const char*, bool>>{{"ABORT", false}, {"Aborted", false}, {"Return", true}, {"Close", true}, {"Load AIO", true}}) {
        w->SetStopButtonCaption(caption);
        EXPECT_EQ(w->FormCloseQuery(), may) << caption;
    }
}

TEST_F(LoaderWindowTest, DestructionJoinsTheRunningWorkerBeforeFreeingTheManagers) {
    trustScheme();
    auto w = started();
    // The worker outlives nothing of the test: what it saw is kept in shared flags.
    struct Seen {
        // These flags are atomic because the worker writes them while the test thread reads them.
        std::atomic<bool> started{false};
        std::atomic<bool> managersAliveAtEnd{false};
        std::atomic<bool> ended{false};
    };
    auto seen = std::make_shared<Seen>();
    struct Holder : LoaderWorker {
        std::shared_ptr<Seen> seen;
        explicit Holder(std::shared_ptr<Seen> s) : LoaderWorker("holder"), seen(std::move(s)) {}
        void Execute() override {
            seen->started = true;
            while (!LoaderAbort.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));   // still using them a little longer
            // The managers are checked before ended is set, so once the test sees ended the other
            // result is already there.
            seen->managersAliveAtEnd = s63Manager() != nullptr && loaderProgress() != nullptr && s57Importer() != nullptr;
            seen->ended = true;
        }
    };
    ASSERT_TRUE(w->threads().Start(std::make_unique<Holder>(seen)));
    while (!seen->started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The test does not raise LoaderAbort itself, so Holder's loop relies on the destructor doing
    // it. Without that the join would wait for ever.
    w.reset();
    EXPECT_TRUE(seen->ended.load()) << "the destructor waited for the worker";
    EXPECT_TRUE(seen->managersAliveAtEnd.load()) << "the managers lived until the worker ended";
    EXPECT_EQ(s63Manager(), nullptr);
    EXPECT_EQ(loaderProgress(), nullptr);
}

// ---- the scan table --------------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, PlainS57SourcesWithAndWithoutACatalogue) {
    trustScheme();
    auto w = started();
    scan(*w, (orveld::testing::testDataFolder() / "enc/s58/datasets/AA500006/ENC_ROOT").string());
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS57);
    EXPECT_EQ(text(w->LabelS57Line1), "Valid S-57 exchange set found,");
    EXPECT_EQ(text(w->LabelS57Line2), "containing  1  cells and  2  updates.");
    EXPECT_TRUE(w->ButtonLoadChartsS57->isEnabled());
    // Base cell and updates have a row each: 1 cell and 2 updates make 3 rows. The same 3 is the
    // total that a load of this folder counts up to.
    EXPECT_EQ(w->CheckListBoxS57Cells->count(), 3);
    // With no name typed, the load goes to the plain default database.
    EXPECT_EQ(s63Manager()->plainTargetDatabase, "(S57)");

    // Just the base file is copied, without a catalogue, so the heading says "Potential" data sets
    // instead of a valid exchange set. The path is scanned with its last character cut off.
    const std::string loose = engine.exchangeSet("loose", {"s58/datasets/AA500006/ENC_ROOT/AA500006.000"});
    scan(*w, loose.substr(0, loose.size() - 1));
    EXPECT_EQ(text(w->LabelS57Line1), "Potential S-57 data sets found,");
    EXPECT_EQ(text(w->LabelS57Line2), "including  1  cells and  0  updates.");
}

TEST_F(LoaderWindowTest, S63SourcesByTheirAuthenticity) {
    trustScheme();
    auto w = started();
    scan(*w, writeSet("gb", cells({"AA500006.000"})));
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS63);
    // The installed IHO certificate vouches for the data server, and the set carries its
    // certificates and signatures, which gives the highest confidence this test meets.
    EXPECT_EQ(text(w->LabelConfidence), "Confidence of authenticity is High (10)");
    EXPECT_EQ(text(w->LabelNumCells), "1 base cells,   0 updates");
    EXPECT_TRUE(w->ButtonLoadChartsS63->isEnabled());

    // Signatures missing: refused at confidence 0.
    ExchangeSetSpec bare = cells({"AA500006.000"});
    // With both certificates taken off the medium and the cell's signature gone as well, nothing
    // on it can prove its origin. The operator gets the same text as for a folder without charts,
    // and no load button.
    bare.ihoCertificate = bare.dataServerCertificate = false;
    bare.cells[0].fault = MediumCell::Fault::kNoSignature;
    scan(*w, writeSet("unsigned", bare));
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNoSource);
    EXPECT_EQ(text(w->LabelNoSource), "No valid chart data found in selected location");
}

TEST_F(LoaderWindowTest, ANavStickWinsOverItsExchangeSet) {
    trustScheme();
    auto w = started();
    const std::string stick = writeSet("stick", cells({"AA500006.000"}));
    // These two files are added to a folder that already holds a complete exchange set, so both
    // kinds of source are recognizable. The scan has to settle on the NavStick page.
    engine.home.writeFile("media/stick/INFO/DAVODO/OpArea.GML", "<gml/>");
    engine.home.writeFile("media/stick/INFO/DAVODO/InternalDB/NavSync.db3", "db");
    scan(*w, stick);
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNavSync);
    EXPECT_EQ(text(w->LabelDavodoTitle), "Davodo ENC NavStick found");
}

TEST_F(LoaderWindowTest, AioWithoutTheSdkAsksForTheUpdate) {
    trustScheme();
    auto w = started();
    const std::string aio = writeSet("aio", cells({"AA500006.000"}));
    // Renaming the serial file turns an ordinary set into an AIO one although its cells are
    // unchanged. No SENC factory is set, so the AIO branch can do no more than ask for the update.
    fs::rename(fs::path(aio) / "SERIAL.ENC", fs::path(aio) / "SERIAL.AIO");
    scan(*w, aio);
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNoSource);
    EXPECT_EQ(text(w->LabelNoSource), "The system must be updated to enable AIO loading. (Orveld AIO Update is required)");
}

TEST_F(LoaderWindowTest, ACm93DatabaseAmongTheFirstFiveEntries) {
    trustScheme();
    auto w = started();
    // The medium is folder e, fifth by name, in cd5 and folder f, sixth by name, in cd6. The same
    // medium is found in the first and missed in the second, which fixes the search limit at five
    // entries.
    const fs::path five = engine.home.path() / "cd5";
    for (const char* e : {"a", "b", "c", "d"}) fs::create_directories(five / e);
    writeCm93Medium(five / "e", 17);
    const fs::path six = engine.home.path() / "cd6";
    for (const char* e : {"a", "b", "c", "d", "e"}) fs::create_directories(six / e);
    writeCm93Medium(six / "f", 17);
    scan(*w, five.string());
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartCM93v3);
    // The heading puts the edition in brackets behind the database name, here edition 17 of
    // "World". As it is not installed yet, installing is the choice made in advance.
    EXPECT_EQ(text(w->FoundHeader), "Found: World(17)");
    EXPECT_EQ(text(w->FoundText), "This Database has not been installed yet.");
    EXPECT_TRUE(w->radInstall->isChecked());
    scan(*w, six.string());
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNoSource);
    EXPECT_EQ(text(w->LabelNoSource), "No valid chart data found in selected location");
}

TEST_F(LoaderWindowTest, FiveVolumesWithThreeCheckedOfferSelectNone) {
    trustScheme();
    auto w = started();
    orveld::testing::ListingSpec spec;
    // One cell file for each volume; the first and the fifth volume carry the same cell.
    const char* files[] = {"AA500006.000", "AA500012.000", "AA3MSPAN.000", "AA500005.000", "AA500006.000"};
    for (int i = 0; i < 5; ++i) {
        orveld::testing::ListingVolume v;
        v.mediumId = "M1";
        v.volumeId = "B" + std::to_string(i + 1);
        v.title = "Volume " + std::to_string(i + 1);
        v.set = cells({files[i]});
        // Ties the cell to the volume it lies on: for the first volume the value is "M1;B1", for
        // the fifth "M1;B5".
        v.set.cells[0].mediaVolume = "M1;" + v.volumeId;
        spec.volumes.push_back(v);
    }
    orveld::testing::writeMultiVolumeMedium(scheme(), engine.home.path() / "five", spec);
    if (loadertest::shotFolder() != nullptr) {
        w->show();
        w->DirListCD->SelectFolder((engine.home.path() / "five").string());
    }
    scan(*w, (engine.home.path() / "five").string());
    ASSERT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS63Media) << text(w->LabelNoSource);
    ASSERT_EQ(w->CheckListBoxMedia->count(), 5);
    // With 3 of 5 volumes checked the button offers "SELECT NONE", and with 2 of 5 it offers
    // "SELECT ALL". Changing a check state makes the list report the change, so the caption
    // follows without a handler being called here.
    for (int i = 0; i < 5; ++i) w->CheckListBoxMedia->item(i)->setCheckState(i < 3 ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(w->ButtonMediaSelect->text().toStdString(), "SELECT NONE");
    loadertest::saveShot(*w, "i5155-loader-five-volumes-three-checked.png");
    w->CheckListBoxMedia->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w->ButtonMediaSelect->text().toStdString(), "SELECT ALL");
    // The caption read "SELECT ALL" at this point, so the click must check the remaining volumes
    // too. The choice is verified in the manager's listing, where the volumes' Selected flags are
    // kept.
    w->ButtonMediaSelectClick();
    for (const auto& v : s63Manager()->listing.Volumes) EXPECT_TRUE(v.Selected);
    EXPECT_TRUE(w->ButtonLoadChartsS63Media->isEnabled());
}

TEST_F(LoaderWindowTest, SencNavStickDatesShowTheirTimesWhenLessThanADayApart) {
    trustScheme();
    // Set before the window is built, together with the factory, so that start-up and the scans
    // both run in SENC mode.
    SencChartMode = true;
    FakeSenc* senc = nullptr;
    TCIMainWin::SetSencSourceQueriesFactory([&](const std::string&) {
        auto s = std::make_unique<FakeSenc>();
        // The pointer is taken before ownership passes to the window. It stays usable as long as
        // that window lives, which is how the test changes the fake between scans.
        senc = s.get();
        return s;
    });
    auto w = started();
    ASSERT_NE(senc, nullptr);
    senc->navStickSenc = true;
    senc->stick.name = "S63-GB";
    senc->stick.installed = true;
    senc->stick.sourceDate = 46000.5;
    // Dates are counted in days, so 1.0 / 24 is one hour. At that distance the dates alone would
    // look the same, and the label has to show times, recognized here by the colon.
    senc->stick.installedDate = 46000.5 - 1.0 / 24;
    scan(*w, engine.home.path().string());
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNavSync);
    EXPECT_EQ(text(w->LabelDavodoTitle), "Davodo SENC NavStick found");
    const std::string hours = text(w->LabelDavodoPubDate);
    EXPECT_NE(hours.find(':'), std::string::npos) << hours;
    // Two days apart, 46000.5 against 45998.5, the dates alone tell the two apart and no time is
    // shown.
    senc->stick.installedDate = 46000.5 - 2;
    scan(*w, engine.home.path().string());
    EXPECT_EQ(text(w->LabelDavodoPubDate).find(':'), std::string::npos) << text(w->LabelDavodoPubDate);
    // Now the installed database is two days newer than the stick. Loading would bring nothing
    // new, so the button offers to validate what is installed.
    senc->stick.installedDate = 46000.5 + 2;
    scan(*w, engine.home.path().string());
    EXPECT_EQ(w->ButtonDavodoLoadCharts->text().toStdString(), "Validate the installed database");
}

// ---- processing list and progress ---------------------------------------------------------------------------

TEST_F(LoaderWindowTest, TheProcessingListIsCutBackUnlessALineIsKept) {
    trustScheme();
    auto w = started();
    w->AppendProcessingText("first");
    EXPECT_EQ(w->ProcessingLines(), std::vector<std::string>{"first"}) << "append on an empty list adds a line";
    w->ClearProcessingList();
    // The list may grow to 201 lines: the cut happens before a line is added and needs more than
    // 200 lines already there. The line "next" meets 201, the list is cut to 150, and adding it
    // gives 151.
    for (int i = 0; i < 200; ++i) w->AddProcessingLine("line " + std::to_string(i), false, false);
    w->AddProcessingLine("201st", false, false);
    EXPECT_EQ(w->ProcessingLines().size(), 201U);
    w->AddProcessingLine("next", false, false);
    EXPECT_EQ(w->ProcessingLines().size(), 151U);
    EXPECT_EQ(w->ProcessingLines().back(), "next");
    for (const bool keep : {false, true}) {
        w->ClearProcessingList();
        // Lines marked as kept do not cause a cut, so 230 of them stay. The line that follows
        // decides: an ordinary one cuts to 150 and gives 151, a kept one gives 231.
        for (int i = 0; i < 230; ++i) w->AddProcessingLine("x", false, true);
        w->AddProcessingLine("last", false, keep);
        EXPECT_EQ(w->ProcessingLines().size(), keep ? 231U : 151U) << keep;
    }
    // The last round kept its line, so the list holds 231 lines, and the memo must hold one text
    // block for each of them.
    EXPECT_EQ(w->MemoProcessing->document()->blockCount(), 231);
}

TEST_F(LoaderWindowTest, TheTimerTakesProgressDrainsLinesAndTurnsTheIndicator) {
    trustScheme();
    auto w = started();
    S63_ProgressData* block = loaderProgress();
    ASSERT_NE(block, nullptr);
    block->Set(80, 100, "Loading chart cell 2 of 3", "00:00:05");
    // The three flags are stamp, keep and append. The second message is marked as append, so "a"
    // and "b" come out as the single line "ab".
    block->AddLogMessage("a", false, false, false);
    block->AddLogMessage("b", false, false, true);
    const int spiral = w->LedSpiralProcessing->position();
    // The timer's handler is called directly, which makes one tick happen at a known moment. That
    // tick moves the indicator by one of its 10 positions.
    w->TimerProgressTimer();
    EXPECT_EQ(w->ProgressBarLoad->value(), 80);
    EXPECT_EQ(text(w->LabelProcessing), "Loading chart cell 2 of 3");
    EXPECT_EQ(w->ProcessingLines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(w->LedSpiralProcessing->position(), (spiral + 1) % 10);
    // The range shrinks below the value shown before, 80 against a new maximum of 10. A Qt
    // progress bar resets a value that falls outside its new range, so the new value has to be set
    // after the new range.
    block->Set(3, 10, "smaller", "");
    w->TimerProgressTimer();
    EXPECT_EQ(w->ProgressBarLoad->maximum(), 10);
    EXPECT_EQ(w->ProgressBarLoad->value(), 3);
}

// A tick drains its queued lines into the memo at once; what the operator sees is what the lines shown one
// by one give: the same list and text (stamps, continuations, cut backs, kept lines), the memo's text being
// the list's lines, and a memo that showed its end showing the new end.
TEST_F(LoaderWindowTest, OneTickDrainingManyLinesShowsWhatLinesShownOneByOneShow) {
    // One log message with the same flags that AddLogMessage() takes. append means that the text
    // continues the last line, or starts one when the list is empty.
    struct Message {
        std::string text;
        bool stamped = false;
        bool keep = false;
        bool append = false;
    };
    using Tick = std::vector<Message>;
    // Plain, stamped, kept and continued lines in turn; counts past 200 make the list cut back mid-tick.
    const auto mixed = [](int count, const std::string& prefix) {
        Tick t;
        for (int i = 0; i < count; ++i) {
            const std::string n = prefix + std::to_string(i);
            // Six messages give four new lines, because two of them continue the line before. 40
            // messages therefore make 27 lines, and 30 make 20.
            switch (i % 6) {
            case 0: t.push_back({"Loading chart cell " + n, true, false, false}); break;
            case 1: t.push_back({"  reading " + n, false, false, false}); break;
            case 2: t.push_back({" ...done", false, false, true}); break;
            case 3: t.push_back({"Kept " + n, true, true, false}); break;
            case 4: t.push_back({"Updates of " + n, false, false, false}); break;
            default: t.push_back({" (" + n + ")", false, false, true}); break;
            }
        }
        return t;
    };
    // Puts a continuation at the front of a tick, so the batch has to extend a line that an
    // earlier tick already showed.
    const auto continued = [](Tick t) {
        t.insert(t.begin(), Message{" ...continued", false, false, true});
        return t;
    };
    const auto kept = [](int count) { return Tick(static_cast<std::size_t>(count), Message{"kept", false, true, false}); };
    struct Case {
        const char* name;
        std::vector<Tick> ticks;
        std::size_t lines;   // list length at the end
        const char* last;    // its last line, behind the stamp when stamped
    };
    const std::vector<Case> cases{
        {"one tick of 600 mixed lines", {mixed(600, "")}, 195, "Updates of 598 (599)"},
        {"a continuation starts the first tick", {{Message{"first", false, false, true}}, mixed(5, "")}, 5, "Updates of 4"},
        {"a tick continues a line already shown", {mixed(40, "a"), continued(mixed(30, "b"))}, 47, "Updates of b28 (b29)"},
        {"kept lines hold the list past 200", {kept(230), {Message{"kept too", false, true, false}}}, 231, "kept too"},
        {"an unkept line cuts back after kept ones", {kept(230), mixed(3, "")}, 152, "  reading 1 ...done"},
        {"a blank first line stays", {{Message{""}, Message{"second"}}}, 2, "second"},
    };

    trustScheme();
    // The clock stands still at 08:07 on 12 May 2026, so both passes produce the same stamps and
    // the last line can be compared with "12.05.26 08:07 ".
    orveld::testing::FakeClock clock(os::SystemTime{2026, 5, 0, 12, 8, 7, 0, 0});
    os::setClockForTesting(&clock);
    auto w = started();
    // The scroll bar checks need a memo that is really laid out, so the window is sized and shown,
    // the processing page opened and the pending events handled before anything is measured.
    w->resize(1015, 400);
    w->show();
    w->ShowProcessingPage();
    QApplication::processEvents();
    S63_ProgressData* block = loaderProgress();
    ASSERT_NE(block, nullptr);
    QScrollBar* bar = w->MemoProcessing->verticalScrollBar();
    const auto memoText = [&w] { return w->MemoProcessing->toPlainText().toStdString(); };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->ClearProcessingList();
        for (const Tick& tick : c.ticks)
            for (const Message& m : tick) {
                if (m.append) w->AppendProcessingText(m.text);
                else w->AddProcessingLine(m.text, m.stamped, m.keep);
            }
        // The first pass shows the lines one at a time, and its result is the reference for the
        // second pass, which sends the same messages through the progress block.
        const std::vector<std::string> oneByOne = w->ProcessingLines();
        const std::string oneByOneText = memoText();

        w->ClearProcessingList();
        for (const Tick& tick : c.ticks) {
            for (const Message& m : tick) block->AddLogMessage(m.text, m.stamped, m.keep, m.append);
            // One call must empty the whole queue. Messages left behind would appear a tick late,
            // and the comparison with the first pass would fail.
            w->TimerProgressTimer();
            EXPECT_EQ(block->QueuedMessages(), 0U);
            EXPECT_EQ(bar->value(), bar->maximum()) << "the memo shows the end of the tick's lines";
        }
        const std::vector<std::string> drained = w->ProcessingLines();
        EXPECT_EQ(drained, oneByOne);
        EXPECT_EQ(memoText(), oneByOneText);
        std::string joined;
        for (std::size_t i = 0; i < drained.size(); ++i) joined += (i == 0 ? "" : "\n") + drained[i];
        EXPECT_EQ(memoText(), joined) << "the memo holds the list's lines";
        ASSERT_EQ(drained.size(), c.lines);
        const std::string& last = drained.back();
        // Accepts the last line with or without a stamp, since the table names just the text
        // behind it.
        EXPECT_TRUE(last == c.last || last == "12.05.26 08:07 " + std::string(c.last)) << last;
        // Shorter lists may fit into the memo without scrolling, so a scroll range is demanded for
        // the long cases alone.
        if (c.lines > 100) {
            EXPECT_GT(bar->maximum(), 0) << "the memo scrolls";
        }
    }

    // A memo the operator scrolled back stays where it is.
    w->ClearProcessingList();
    for (const Message& m : mixed(120, "")) block->AddLogMessage(m.text, m.stamped, m.keep, m.append);
    w->TimerProgressTimer();
    // There must be clearly more than 3 steps of scrolling, otherwise position 3 could itself be
    // the end and the memo would rightly follow the new lines.
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(3);
    // The first 120 messages made 80 lines and these 12 add 8 more. That stays below the limit of
    // 200, so no cut shifts the text under the scroll position.
    for (const Message& m : mixed(12, "more")) block->AddLogMessage(m.text, m.stamped, m.keep, m.append);
    w->TimerProgressTimer();
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(w->ProcessingLines().back(), "Updates of more10 (more11)");
    os::setClockForTesting(nullptr);
}

// ---- names ---------------------------------------------------------------------------------------------------

TEST(LoaderNames, DestinationNamesAreCleanedAndFramed) {
    struct Case {
        const char* typed;
        bool senc;
        const char* name;
        const char* shown;
    };
    // A slash becomes a blank, so "a/b" gives "(S57 a b)", or "S57-a b" for SENC. When nothing but
    // blanks is left, as with "///", the frame shrinks to "(S57)" or "S57".
    for (const Case c : {Case{"Test", false, "(S57 Test)", "Test"}, Case{"a/b", false, "(S57 a b)", "a b"},
                         Case{"///", false, "(S57)", ""}, Case{"  ", false, "(S57)", ""}, Case{"a/b", true, "S57-a b", "a b"},
                         Case{"", true, "S57", ""}}) {
        const S57DestinationResult r = S57DestinationName(c.typed, c.senc);
        EXPECT_EQ(r.name, c.name) << c.typed;
        // The cleaned text matters when something was replaced, as the window then writes it back
        // into the field; for an unchanged name it is not checked.
        if (r.replaced) {
            EXPECT_EQ(r.cleanedText, c.shown) << c.typed;
        }
        EXPECT_TRUE(chartengine::IsValidDatabaseName(r.name));
    }
    // Even 300 typed characters must end in a name that the chart engine accepts.
    EXPECT_TRUE(chartengine::IsValidDatabaseName(S57DestinationName(std::string(300, 'x'), false).name));
}

TEST(LoaderNames, LogFileNamesGiveTheirDay) {
    struct Case {
        const char* name;
        LoaderLogNameKind kind;
    };
    // The digits are year, month and day. An impossible month such as 13, or letters, skips that
    // file alone. A valid month with an impossible day, 31 April or day 0, ends the whole list.
    for (const Case c : {Case{"S63Import 120512.log", LoaderLogNameKind::Date}, Case{"S63Import 121312.log", LoaderLogNameKind::Skip},
                         Case{"S63Import ab0512.log", LoaderLogNameKind::Skip}, Case{"S63Import 120431.log", LoaderLogNameKind::EndsList},
                         Case{"S63Import 120500.log", LoaderLogNameKind::EndsList}, Case{"S63Import.log", LoaderLogNameKind::Skip}})
        EXPECT_EQ(ParseLoaderLogName(c.name).kind, c.kind) << c.name;
    const LoaderLogDate d = ParseLoaderLogName("S63Import 120512.log");
    EXPECT_EQ(d.year, 2012);
    EXPECT_EQ(d.month, 5);
    EXPECT_EQ(d.day, 12);
}

TEST_F(LoaderWindowTest, TheLogsPageListsDaysInNameOrderUntilAnImpossibleDate) {
    // 30 November exists, 31 November does not: the listing ends there.
    trustScheme();
    auto w = started();
    // In name order 110101 and 120512 come first and are listed. 120601 is a valid day but its
    // file is empty, so it is left out. 121131 ends the list, so 121201 is not reached although it
    // is valid and has content.
    engine.home.writeFile("Log/S63Import 120512.log", "loaded\r\n");
    engine.home.writeFile("Log/S63Import 110101.log", "older\r\n");
    engine.home.writeFile("Log/S63Import 121312.log", "x");
    engine.home.writeFile("Log/S63Import ab0512.log", "x");
    engine.home.writeFile("Log/S63Import 120601.log", "");
    engine.home.writeFile("Log/S63Import 121131.log", "x");
    engine.home.writeFile("Log/S63Import 121201.log", "after the end");
    w->TabLogsShow();
    ASSERT_EQ(w->ListBoxLogDates->count(), 2);
    // The expected text is built from the current locale, so the check holds whatever language the
    // test runs in. Row 1 is the later of the two listed days.
    EXPECT_EQ(w->ListBoxLogDates->item(1)->text(), QLocale().toString(QDate(2012, 5, 12), QLocale::LongFormat));
    w->ListBoxLogDates->setCurrentRow(1);
    w->ListBoxLogDatesClick();
    EXPECT_FALSE(w->MemoLog->isHidden());
    EXPECT_EQ(w->MemoLog->toPlainText().trimmed().toStdString(), "loaded");
}

// The longest day names of the year in full beside the log shown.
TEST_F(LoaderWindowTest, TheLogsPageShowsEachDayInFullBesideTheLog) {
    trustScheme();
    auto w = started();
    engine.home.writeFile("Log/S63Import 260916.log", "loaded\r\n");
    engine.home.writeFile("Log/S63Import 261216.log", "loaded\r\n");
    w->show();
    w->PageControlMainSub->setCurrentWidget(w->TabLogs);
    w->TabLogsShow();
    // Opening a log shows the memo beside the list and can take width from it, so the day names
    // are measured after a log has been opened and the layout has settled.
    ASSERT_EQ(w->ListBoxLogDates->count(), 2);
    w->ListBoxLogDates->setCurrentRow(1);
    w->ListBoxLogDatesClick();
    ASSERT_FALSE(w->MemoLog->isHidden());
    QApplication::processEvents();
    const QFontMetrics fm(w->ListBoxLogDates->font());
    for (int i = 0; i < w->ListBoxLogDates->count(); ++i) {
        const QListWidgetItem* item = w->ListBoxLogDates->item(i);
        // Beside a scroll bar, should the days fill the list.
        const int room = w->ListBoxLogDates->viewport()->width() -
                         (w->ListBoxLogDates->verticalScrollBar()->isVisible() ? 0 : w->ListBoxLogDates->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        EXPECT_LE(fm.horizontalAdvance(item->text()) + 6, room) << item->text().toStdString();
    }
}

// ---- commands ------------------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, LoadCommandsRespectBusyAndAutomaticMode) {
    trustScheme();
    auto w = started();
    scan(*w, writeSet("gb", cells({"AA500006.000"})));
    // Set by hand to stand for a running load. The click must then end without a thread and
    // without a box, and the flag is cleared before the next part.
    LoaderBusy = true;
    w->ButtonLoadChartsS63Click();
    EXPECT_EQ(w->threads().Count(), 0U) << "a busy loader starts nothing";
    EXPECT_TRUE(boxes.empty());
    LoaderBusy = false;

    // Unverified data: refused with the SSE 05 text; in automatic mode without a box, the text on the page.
    s63Manager()->loadedMedium.SignedByIho = s63Manager()->loadedMedium.SignedByInstalledCertificate =
        s63Manager()->loadedMedium.SignedByIncludedCertificate = false;
    w->ButtonLoadChartsS63Click();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, S63ResultText(-25));
    boxes.clear();
    // In automatic mode nobody may be there to answer a box, so the same refusal has to appear as
    // text on the page.
    w->AutoScan = true;
    w->ButtonLoadChartsS63Click();
    w->AutoScan = false;
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(text(w->LabelNoSource), S63ResultText(-25));
    EXPECT_EQ(w->threads().Count(), 0U);
}

TEST_F(LoaderWindowTest, CtrlSRevealsTheFullVerificationBoxes) {
    trustScheme();
    auto w = started();
    w->FormKeyDown(Qt::Key_S, true);
    // The window is not shown, and a child of a hidden window is not visible. isHidden() reports
    // whether the box itself was hidden, which is what the key changes.
    for (QCheckBox* b : {w->CheckBoxFullVerify, w->CheckBoxFullVerify2, w->CheckBoxFullVerify3}) EXPECT_FALSE(b->isHidden());
    EXPECT_TRUE(w->cbUpdateMonitorDisable->isHidden());
}

TEST_F(LoaderWindowTest, TheS57CellChoiceAndDestination) {
    trustScheme();
    auto w = started();
    scan(*w, (orveld::testing::testDataFolder() / "enc/s58/datasets/AA500006/ENC_ROOT").string());
    // Clearing the choice marks the cells in the manager's medium and not just the rows, because
    // the load works from the medium. With nothing chosen the load button is disabled.
    w->ButtonS57SelNoneClick();
    EXPECT_FALSE(w->ButtonLoadChartsS57->isEnabled());
    for (const auto& [name, cell] : s63Manager()->loadedMedium.Cells) EXPECT_TRUE(cell.Deselected) << name;
    // Checking one row is enough to allow a load again. Row 0 stands for the first cell of the
    // medium, whose Deselected flag must follow the check mark.
    w->CheckListBoxS57Cells->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w->ButtonLoadChartsS57->isEnabled());
    EXPECT_FALSE(s63Manager()->loadedMedium.Cells.begin()->second.Deselected);
    w->CheckBoxS57SelDB->setChecked(true);
    // Setting the box from code does not emit its clicked signal, so the handler is called
    // explicitly.
    w->CheckBoxS57SelDBClick();
    // Editing updates the target at once: "a/b" is cleaned to "a b" and written back into the
    // field, while the manager receives the framed name "(S57 a b)".
    w->ComboBoxS57SelDB->setEditText(QStringLiteral("a/b"));
    EXPECT_EQ(s63Manager()->plainTargetDatabase, "(S57 a b)");
    EXPECT_EQ(w->ComboBoxS57SelDB->currentText().toStdString(), "a b");
}

// The destination field shows the whole frame of the name, its prefix left of the list standing in it and
// its suffix right of it, in either mode; a new source hides it with its box.
TEST_F(LoaderWindowTest, TheDestinationFieldShowsItsFrameAroundTheList) {
    trustScheme();
    FakeSenc* senc = nullptr;
    for (const bool sencMode : {false, true}) {
        SCOPED_TRACE(sencMode ? "SENC" : "CM93v3");
        SencChartMode = sencMode;
        TCIMainWin::SetSencSourceQueriesFactory([&](const std::string&) {
            auto s = std::make_unique<FakeSenc>();
            senc = s.get();
            return s;
        });
        auto w = started();
        w->show();
        scan(*w, (orveld::testing::testDataFolder() / "enc/s58/datasets/AA500006/ENC_ROOT").string());
        ASSERT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS57);
        w->CheckBoxS57SelDB->setChecked(true);
        w->CheckBoxS57SelDBClick();
        QApplication::processEvents();
        QLineEdit* field = w->EditS57SelDB;
        const QRect list = w->ComboBoxS57SelDB->geometry();
        // The list is a child of the field, so its geometry is in the field's coordinates and can
        // be compared with the field's own rectangle.
        ASSERT_EQ(w->ComboBoxS57SelDB->parentWidget(), field);
        EXPECT_TRUE(field->rect().contains(list)) << list.x() << "," << list.width() << " in " << field->width();
        // Text pixels (the field's text colour) left of the list, and right of it where there is a suffix.
        const QImage picture = field->grab().toImage();
        const QColor ink = field->palette().color(QPalette::Text);
        // Counts pixels close to the text colour between two columns. The top and bottom quarters
        // are left out, so the field's frame is not mistaken for text.
        const auto inked = [&](int from, int to) {
            int n = 0;
            for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
                for (int x = std::max(0, from); x < std::min(picture.width(), to); ++x)
                    if (std::abs(QColor(picture.pixel(x, y)).lightness() - ink.lightness()) < 40) ++n;
            return n;
        };
        EXPECT_GT(inked(0, list.left()), 10) << "the prefix";
        // A SENC name such as "S57-a b" has no suffix; the other mode closes its name with a
        // bracket, which must be drawn to the right of the list.
        if (!sencMode) EXPECT_GT(inked(list.right() + 3, field->width() - 3), 5) << "the suffix";
        // A second scan, even of the same folder, must take back the earlier choice; otherwise a
        // name typed for one source would carry over to the next.
        scan(*w, (orveld::testing::testDataFolder() / "enc/s58/datasets/AA500006/ENC_ROOT").string());
        EXPECT_FALSE(w->CheckBoxS57SelDB->isChecked());
        EXPECT_TRUE(field->isHidden());
        EXPECT_TRUE(w->LabelS57SelDB->isHidden());
    }
}

// ---- certificates --------------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, CertificatesAreListedTrustedAndGuarded) {
    storeIhoAndUntrustedGb();
    auto w = started();
    w->TabCertificatesShow();
    ASSERT_EQ(w->ListBoxCerts->count(), 2);
    EXPECT_EQ(w->ListBoxCerts->item(0)->text().toStdString(), "IHO");
    // The certificate still waiting for trust is the selected one when the page opens, so the
    // trust button acts on it without further selection.
    EXPECT_EQ(w->ListBoxCerts->currentItem()->text().toStdString(), "GB (not yet trusted)");
    EXPECT_EQ(text(w->LabelCertMatch), "MATCHES");
    EXPECT_TRUE(w->ButtonCertTrust->isEnabled());
    w->ButtonCertTrustClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Certificate 'GB' has successfully been marked as trusted.\nIt will now be used in S-63 chart loading.");
    // Trusting gives the trust mark the same bytes as the certificate's load mark.
    EXPECT_EQ(orveld::testing::readBinaryFile(store() / "GB.TRUSTED"), orveld::testing::readBinaryFile(store() / "GB.LOADED"));
    w->ListBoxCerts->setCurrentRow(0);
    w->ShowSelectedCertificate();
    EXPECT_FALSE(w->ButtonCertDel->isEnabled());
    EXPECT_EQ(text(w->MemoCertTXT->parentWidget()->findChild<QLabel*>("LabelCertMatch")), "MATCHES");
    boxes.clear();
    // The button is disabled for IHO, but the handler is called all the same: it has a guard of
    // its own and the certificate file must remain.
    w->ButtonCertDelClick();
    EXPECT_EQ(boxes.back().text, "Error: IHO certificate cannot be deleted, only replaced!");
    EXPECT_TRUE(fs::exists(store() / "IHO.CRT"));
}

// The verdict under the two key panes and the help line stay whole inside the shown window, for a
// certificate not yet trusted (with its help line) and, once trusted, without it.
TEST_F(LoaderWindowTest, TheKeyVerdictAndHelpFitBelowTheKeyPanes) {
    storeIhoAndUntrustedGb();
    auto w = started();
    w->show();
    // The checks below ask for real visibility, so the start-up message page is left first and the
    // certificates tab brought to the front.
    w->ButtonMessageOkClick();
    w->PageControlMainSub->setCurrentWidget(w->TabCertificates);
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "GB trusted" : "GB not yet trusted");
        if (trusted) w->ButtonCertTrustClick();
        w->ListBoxCerts->setCurrentRow(1);
        w->ShowSelectedCertificate();
        QApplication::processEvents();
        ASSERT_TRUE(w->LabelCertMatch->isVisible());
        EXPECT_EQ(text(w->LabelCertMatch), "MATCHES");
        EXPECT_EQ(w->LabelCertHelp->isVisible(), !trusted);
        for (const QLabel* l : {w->LabelCertMatch, w->LabelCertHelp}) {
            if (!l->isVisible()) continue;
            // A label's position is relative to its parent, so it is translated to the window
            // before testing that the whole label lies inside.
            const QRect inWindow(l->mapTo(w.get(), QPoint(0, 0)), l->size());
            EXPECT_TRUE(w->rect().contains(inWindow)) << l->objectName().toStdString();
            // Works out the room the text needs when wrapped at the label's present width. A
            // height below that would cut off its last lines even though the label itself is
            // inside the window.
            const QRect needed = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 10000),
                                                               Qt::TextWordWrap | static_cast<int>(l->alignment()), l->text());
            EXPECT_GE(l->height(), needed.height()) << l->objectName().toStdString();
            EXPECT_GE(l->width(), needed.width()) << l->objectName().toStdString();
        }
        const QRect panes(w->MemoCertCRT->mapTo(w.get(), QPoint(0, 0)), w->MemoCertCRT->size());
        EXPECT_TRUE(w->rect().contains(panes));
        EXPECT_LE(panes.bottom(), w->LabelCertMatch->mapTo(w.get(), QPoint(0, 0)).y());
        loadertest::saveShot(*w, trusted ? "i5155-loader-certificate-trusted.png" : "i5155-loader-certificate-not-yet-trusted.png");
    }
}

// The .LOADED and .TRUSTED marks are written whole or not at all: a write that fails before its rename leaves
// the old mark and says so (found 2026-12-16: the marks were written by a helper of their own that took a failed
// rename for success and bypassed the program's durable write).
TEST_F(LoaderWindowTest, CertificateMarksAreWrittenWholeOrNotAtAll) {
    storeIhoAndUntrustedGb();
    // Static so that the hook, which captures nothing, can read it. The test changes the name to
    // choose which mark fails next, and an empty name lets the writes through.
    static std::string failing;   // the mark whose rename fails
    // Returning false makes that step fail. The rename is chosen because the new content has been
    // written by then, yet the mark does not exist under its final name.
    os::setWriteHookForTesting([](const char* step, const fs::path& file) {
        return !(std::string(step) == "rename" && file.filename().string() == failing);
    });
    // Removes the hook however the test ends, including an early return from a failed ASSERT. It
    // is declared before the window, so the window is destroyed first.
    struct Reset {
        ~Reset() { os::setWriteHookForTesting(nullptr); }
    } reset;
    auto w = started();
    w->TabCertificatesShow();
    ASSERT_EQ(w->ListBoxCerts->currentItem()->text().toStdString(), "GB (not yet trusted)");
    failing = "GB.TRUSTED";
    boxes.clear();
    w->ButtonCertTrustClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "An error occurred while setting certificate trusted:\n\n" + S63ResultText(s63::kFileSystemError));
    EXPECT_FALSE(fs::exists(store() / "GB.TRUSTED"));
    // The temporary file must go as well, so that a failed attempt leaves nothing behind in the
    // store.
    EXPECT_FALSE(fs::exists(store() / "GB.TRUSTED.tmp"));
    bool untrusted = false;
    for (int i = 0; i < w->ListBoxCerts->count(); ++i) untrusted |= w->ListBoxCerts->item(i)->text() == QStringLiteral("GB (not yet trusted)");
    EXPECT_TRUE(untrusted);

    // Loading a certificate whose .LOADED cannot be written: not installed, and told.
    engine.home.writeFile("new/qw.crt", scheme().dataServerCertificate());
    // The source file is qw.crt, but the store uses upper-case names, so the mark that has to fail
    // is QW.LOADED.
    failing = "QW.LOADED";
    boxes.clear();
    w->ButtonCertAddClick((engine.home.path() / "new" / "qw.crt").string());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Error while accessing the certificate: " + S63ResultText(s63::kFileSystemError) +
                                     ".\nThe certificate has not been loaded.");
    EXPECT_FALSE(fs::exists(store() / "QW.LOADED"));
    EXPECT_LT(LoadCertificate(*s63Manager(), "QW"), 0);

    // With the writes going through, the trust mark holds the certificate's CRC like its .LOADED.
    failing.clear();
    w->ListBoxCerts->setCurrentRow(1);
    boxes.clear();
    w->ButtonCertTrustClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Certificate 'GB' has successfully been marked as trusted.\nIt will now be used in S-63 chart loading.");
    EXPECT_EQ(orveld::testing::readBinaryFile(store() / "GB.TRUSTED"), orveld::testing::readBinaryFile(store() / "GB.LOADED"));
}

// The store is refused as a source however its path is written: through "..", with a trailing separator, or
// through a link to it.
TEST_F(LoaderWindowTest, TheStoreIsRefusedAsASourceHoweverItsPathIsWritten) {
    trustScheme();
    auto w = started();
    w->TabCertificatesShow();
    const fs::path link = engine.home.path() / "link-to-store";
    fs::create_directory_symlink(store(), link);
    // The three spellings lead to the same stored file, but as plain text none of them starts with
    // the store's path followed by the file name. The check has to compare the resolved location.
    const std::string viaParent = (store() / ".." / "CERT" / "PRIMAR.CRT").string();
    const std::string viaLink = (link / "PRIMAR.CRT").string();
    const std::string doubled = store().string() + "//PRIMAR.CRT";
    for (const std::string& path : {viaParent, viaLink, doubled}) {
        boxes.clear();
        w->ButtonCertAddClick(path);
        ASSERT_FALSE(boxes.empty()) << path;
        EXPECT_EQ(boxes.back().text, "You cannot install certificates from this directory.") << path;
    }
    // A newly loaded certificate starts without trust, so accepting one from the store itself
    // would cost the installed one its trust mark.
    EXPECT_TRUE(fs::exists(store() / "PRIMAR.TRUSTED")) << "the installed certificate keeps its trust";
}

TEST_F(LoaderWindowTest, LoadingACertificateFromAFolder) {
    trustScheme();
    auto w = started();
    w->TabCertificatesShow();
    // From the store itself: refused.
    w->ButtonCertAddClick((store() / "PRIMAR.CRT").string());
    EXPECT_EQ(boxes.back().text, "You cannot install certificates from this directory.");
    // A lower-case certificate with a .PUB of the same key beside it.
    engine.home.writeFile("new/qw.crt", scheme().dataServerCertificate());
    engine.home.writeFile("new/qw.PUB", orveld::testing::keyText(scheme().dataServer));
    engine.home.writeFile("new/other.TXT", orveld::testing::keyText(scheme().sa));
    boxes.clear();
    w->ButtonCertAddClick((engine.home.path() / "new" / "qw.crt").string());
    ASSERT_FALSE(boxes.empty());
    // Tests just the beginning of the message, since more text may follow the first sentence.
    EXPECT_EQ(boxes.back().text.rfind("The certificate 'QW' has been loaded successfully!", 0), 0U) << boxes.back().text;
    EXPECT_TRUE(fs::exists(store() / "QW.CRT"));
    EXPECT_EQ(orveld::testing::readBinaryFile(store() / "QW.TXT"), orveld::testing::keyText(scheme().dataServer));
    // Loading and trusting are separate steps: the new certificate has no trust mark until the
    // operator gives it one, and the list says so.
    EXPECT_FALSE(fs::exists(store() / "QW.TRUSTED"));
    bool listed = false;
    for (int i = 0; i < w->ListBoxCerts->count(); ++i) listed |= w->ListBoxCerts->item(i)->text() == QStringLiteral("QW (not yet trusted)");
    EXPECT_TRUE(listed);
    // Not a certificate: the store stays as it was.
    engine.home.writeFile("bad/iho_cert.crt", "-----BEGIN CERTIFICATE-----\nnot der\n");
    boxes.clear();
    w->ButtonCertAddClick((engine.home.path() / "bad" / "iho_cert.crt").string());
    EXPECT_EQ(boxes.back().text, "The file is not a valid S-63 certificate (" + S63ResultText(-22) + ")");
    EXPECT_FALSE(fs::exists(store() / "IHO_CERT.CRT"));
}

// The SENC builder's reader verifies cells signed only with their own medium's certificate by it only after the
// operator accepted that (found 2026-12-16: it did so silently).
TEST_F(LoaderWindowTest, TheSencReaderTrustsAMediumsOwnCertificateOnlyWhenAccepted) {
    trustScheme();
    ExchangeSetSpec spec;
    MediumCell self = MediumCell::from(s58("AA500001.000"));
    self.fault = MediumCell::Fault::kSelfSigned;
    spec.cells.push_back(self);
    const fs::path folder = writeSet("self", spec);
    S63SourceReader reader;
    sdk::SourceContents contents;
    ASSERT_EQ(reader.ReadMediaContents(folder, {}, contents), sdk::kSdkOk);
    ASSERT_EQ(contents.cells.size(), 1U);
    ASSERT_FALSE(contents.cells[0].files.empty());
    // A reference into contents. The later ReadMediaContents() call fills contents anew, so the
    // final check takes its file from there again and does not use this one.
    const sdk::SourceFile& file = contents.cells[0].files[0];
    // The acceptance is static and shared by all readers, so it is set explicitly before the first
    // check and withdrawn after the second.
    S63SourceReader::AcceptIncludedCertificate(false);
    EXPECT_EQ(reader.VerifyCellSignature(contents.cells[0], file), sdk::kSdkSignatureInvalid);
    S63SourceReader::AcceptIncludedCertificate(true);
    // The same reader and the same contents now pass, which shows that the acceptance is looked up
    // when a signature is verified and not when the medium is read.
    EXPECT_EQ(reader.VerifyCellSignature(contents.cells[0], file), sdk::kSdkOk);
    S63SourceReader::AcceptIncludedCertificate(false);
    // Signed by the Scheme Administrator: verified without any acceptance.
    const fs::path signedSet = writeSet("signed", cells({"AA500001.000"}));
    ASSERT_EQ(reader.ReadMediaContents(signedSet, {}, contents), sdk::kSdkOk);
    ASSERT_EQ(contents.cells.size(), 1U);
    EXPECT_EQ(reader.VerifyCellSignature(contents.cells[0], contents.cells[0].files[0]), sdk::kSdkOk);
}

// ---- one click -------------------------------------------------------------------------------------------------

TEST_F(LoaderWindowTest, TheOfferIsTakenOnceAndDroppedWhileTheLoaderIsOpen) {
    trustScheme();
    auto w = started();
    // The offer lists the text before the destination, whereas TakeUpdateOffer() returns the
    // destination before the text. Mind the order, because all four values are strings and the
    // compiler will not notice a swap.
    w->SetOffer({"/media/stick", "/media/stick/AIO", "2 new cells", "(S63-GB)"});
    EXPECT_TRUE(w->HasUpdateOffer());
    std::string l, s, d, t;
    w->TakeUpdateOffer(l, s, d, t);
    EXPECT_EQ(l, "/media/stick");
    EXPECT_EQ(s, "/media/stick/AIO");
    EXPECT_EQ(d, "(S63-GB)");
    EXPECT_EQ(t, "2 new cells");
    EXPECT_FALSE(w->HasUpdateOffer());
    // This offer is made while the window is hidden, and showing the window is what discards it.
    // Hiding the window again must not bring it back.
    w->SetOffer({"/a", "", "Updates", "AIO"});
    w->show();
    EXPECT_FALSE(w->HasUpdateOffer()) << "an offer made while the loader is open is dropped";
    w->hide();
    EXPECT_FALSE(w->HasUpdateOffer());
}

TEST_F(LoaderWindowTest, AutoLoadWithAMissingFirstFolderLoadsTheSecondAndQueuesNothing) {
    trustScheme();
    auto w = started();
    const std::string gb = writeSet("gb", cells({"AA500006.000"}));
    // The first folder does not exist, so the second takes its place and nothing remains to be
    // queued. One thread starts, and the folder loaded is also the one remembered in the main
    // settings.
    w->AutoLoadFromLocation((engine.home.path() / "missing").string(), gb);
    EXPECT_EQ(w->SourcePath, gb);
    EXPECT_TRUE(w->Fields().PendingLocation.empty());
    EXPECT_TRUE(w->Fields().OneClick);
    EXPECT_TRUE(boxes.empty()) << "automatic mode asks nothing";
    EXPECT_EQ(w->threads().Count(), 1U);
    EXPECT_EQ(mainSettings().latest_chart_load_path, gb);
    w.reset();   // closes the main-thread call and joins the load
}

// ---- loads seen through the window ----------------------------------------------------------------------------------

// The loads of the window have ended and their threads are joined.
bool loadsEnded(TCIMainWin& w) {
    // Reaping joins the threads that have ended and takes them off the count, so it must come
    // before the count is read. The function is polled, and a thread that is still finishing is
    // picked up by a later call.
    w.threads().ReapFinished();
    return w.threads().Count() == 0 && !LoaderBusy.load();
}

TEST_F(LoaderWindowTest, APlainSetLoadsIntoTheTypedDatabaseCellByCell) {
    trustScheme();
    auto w = started();
    w->show();
    scan(*w, (orveld::testing::testDataFolder() / "enc/s58/datasets/AA500006/ENC_ROOT").string());
    w->CheckBoxS57SelDB->setChecked(true);
    w->CheckBoxS57SelDBClick();
    w->ComboBoxS57SelDB->setEditText(QStringLiteral("Test"));
    ASSERT_EQ(s63Manager()->plainTargetDatabase, "(S57 Test)");
    // Cell 2 is the middle one of base cell and two updates. Holding the load there gives progress
    // that can be checked exactly: cell 2 of 3 in the text, but 1 on the bar, since one cell is
    // finished.
    CellGate gate(2);
    w->ButtonLoadChartsS57Click();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(gate.Reached()));
    // Takes over the progress by hand, so the checks below do not depend on when the window's own
    // timer last ran.
    w->TimerProgressTimer();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabProcessing);
    EXPECT_EQ(text(w->LabelProcessing), "Loading chart cell 2 of 3");
    EXPECT_EQ(w->ProgressBarLoad->value(), 1);
    EXPECT_EQ(w->ProgressBarLoad->maximum(), 3);
    EXPECT_EQ(caption(*w), "ABORT");
    EXPECT_FALSE(w->FormCloseQuery()) << "no close while the load runs";
    loadertest::saveShot(*w, "i5155-loader-held-at-cell-2-of-3.png");
    gate.Release();

    // Waits for the caption and for the threads, as the load has both to report its end and to
    // have its thread joined before the results are read.
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(caption(*w) == "Return" && loadsEnded(*w)));
    EXPECT_EQ(text(w->LabelProcessing), "Finished");
    const std::vector<std::string> lines = w->ProcessingLines();
    // Searches from the end for the last "Import completed". The base of that reverse iterator is
    // the line after it, which is where the summary begins.
    const auto done = std::find(lines.rbegin(), lines.rend(), "Import completed");
    ASSERT_NE(done, lines.rend());
    std::vector<std::string> summary;
    for (auto it = done.base(); it != lines.end(); ++it)
        if (!it->empty()) summary.push_back(*it);
    EXPECT_EQ(summary, (std::vector<std::string>{"Cells successfully loaded from this exchange set:     3",
                                                  "Cells not loaded from this exchange set:     0",
                                                  "Cells skipped (Equivalent or newer present in SENC):  0"}));
    EXPECT_TRUE(fs::is_directory(engine.databaseFolder("(S57 Test)")));
    EXPECT_TRUE(w->FormCloseQuery());
    loadertest::saveShot(*w, "i5155-loader-finished.png");
    // After a load started by hand the button leads back to the main page and the window stays
    // open, unlike "Close" after a one-click load.
    w->ButtonProcessingStopClick();   // "Return"
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMain);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LoaderWindowTest, AFinishedOneClickLoadGoesOnToTheSecondFolderUnlessStopped) {
    trustScheme();
    auto w = started();
    const std::string gb = writeSet("gb", cells({"AA500006.000"}));
    const std::string second = writeSet("second", cells({"AA500012.000"}));
    // Both folders exist, so the first is loaded and the second waits in PendingLocation. That is
    // why the first load ends with "Load AIO" and not with "Close".
    w->AutoLoadFromLocation(gb, second);
    EXPECT_EQ(w->Fields().PendingLocation, second);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(caption(*w) == "Load AIO" && loadsEnded(*w)));
    EXPECT_TRUE(w->FormCloseQuery());
    // This click takes the waiting folder, scans it and starts its load. Nothing is pending after
    // that, so the next end is "Close", which hides the window.
    w->ButtonProcessingStopClick();
    EXPECT_EQ(w->SourcePath, second) << "reopened on the second folder";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS63);
    EXPECT_TRUE(w->Fields().PendingLocation.empty());
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(caption(*w) == "Close" && loadsEnded(*w))) << "a one-click load of its own";
    w->ButtonProcessingStopClick();
    EXPECT_FALSE(w->isVisible());

    // Stopped in the first folder: the second is dropped, the first is scanned again.
    const std::string other = writeSet("other", cells({"AA500005.000"}));
    const std::string otherSecond = writeSet("other2", cells({"AA3MSPAN.000"}));
    // Held before its first cell, the load is certain to be still running when the stop button is
    // pressed.
    CellGate gate(1);
    w->AutoLoadFromLocation(other, otherSecond);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(gate.Reached()));
    // The abort flag is raised while the worker is held, so the worker finds it set when the gate
    // opens. The caption then becomes "Close" and not "Load AIO", because stopping also drops the
    // waiting folder.
    w->ButtonProcessingStopClick();   // "ABORT"
    EXPECT_TRUE(LoaderAbort.load());
    gate.Release();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(caption(*w) == "Close" && loadsEnded(*w)));
    EXPECT_TRUE(w->Fields().PendingLocation.empty());
    w->ButtonProcessingStopClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->SourcePath, other);
    EXPECT_EQ(w->threads().Count(), 0U) << "nothing follows a stopped load";
}

TEST_F(LoaderWindowTest, AnOlderCm93EditionStartsNothingAndStaysOnTheDatabasePage) {
    trustScheme();
    writeCm93Medium(engine.home.path() / "cd17", 17);
    writeCm93Medium(engine.home.path() / "cd16", 16);
    {
        // Installs edition 17 first, in a block of its own so that the installer is gone before
        // the window opens. The medium offered next is edition 16 of the same database.
        SetupManager installer;
        installer.mediaPath = (engine.home.path() / "cd17").string();
        installer.IdentifyMedia();
        ASSERT_EQ(installer.InstallDatabase(), 0);
    }
    auto w = started();
    // An older edition must not replace the installed one unattended. The automatic run ends here:
    // no thread, no box, one-click mode cleared, and the window left open on the medium so that
    // the operator can decide.
    w->AutoLoadFromLocation((engine.home.path() / "cd16").string(), "");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMain);
    EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartCM93v3);
    EXPECT_EQ(text(w->FoundHeader), "Found: World(16)");
    EXPECT_EQ(w->threads().Count(), 0U);
    EXPECT_FALSE(w->Fields().OneClick);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoaderWindowTest, FoldersWithoutChartDataSayWhy) {
    trustScheme();
    auto w = started();
    const fs::path s164 = orveld::testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT";
    for (const fs::path& folder : {s164 / "S-101/DATASET_FILES", s164, engine.home.path() / "Log"}) {
        scan(*w, folder.string());
        EXPECT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartNoSource) << folder;
        EXPECT_EQ(text(w->LabelNoSource), S63ResultText(-35)) << folder;
    }
    // The loop compares with whatever text belongs to -35; this line fixes the wording itself, so
    // the two checks together tie the result to the sentence shown.
    EXPECT_EQ(S63ResultText(-35), "No valid chart data found in selected location");
}

// ---- certificates of another scheme ------------------------------------------------------------------------------

fs::path s164Keys() { return orveld::testing::testDataFolder() / "enc/s164/Staging/keys"; }

TEST_F(LoaderWindowTest, AnIhoTestCertificateOfAnotherSchemeIsNotLoaded) {
    trustScheme();
    auto w = started();
    w->TabCertificatesShow();
    // Collects the names and bytes of the files in the store. Comparing two such sets reveals a
    // file that was added, removed or changed.
    const auto contents = [&] {
        std::set<std::pair<std::string, std::string>> files;
        for (const auto& e : fs::directory_iterator(store())) files.insert({e.path().filename().string(), orveld::testing::readBinaryFile(e.path())});
        return files;
    };
    const auto before = contents();
    w->ButtonCertAddClick((s164Keys() / "SA" / "iho_cert.crt").string());
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes.back().text, "The file is not a valid S-63 certificate (" + S63ResultText(-22) + ")");
    // The first bracket of the message has to open the quoted result, so the text must contain
    // "(SSE 08 - " and no earlier bracket.
    EXPECT_EQ(boxes.back().text.find("(SSE 08 - "), boxes.back().text.find('(')) << boxes.back().text;
    EXPECT_EQ(contents(), before) << "the store is unchanged";
}

TEST_F(LoaderWindowTest, StagedCertificatesOfAnotherSchemeAreListedWithTheirErrors) {
    // Installed as trusted, but the certificate belongs to another scheme. The trust mark alone
    // must not make it usable, so it is still listed, with "(errors)" behind its name.
    orveld::testing::S63Scheme::installCertificate(store(), "IHO", orveld::testing::readBinaryFile(s164Keys() / "SA" / "iho_cert.crt"), true);
    orveld::testing::S63Scheme::installCertificate(store(), "QW", orveld::testing::readBinaryFile(s164Keys() / "QW00_DATA_PRODUCER" / "IHO_QW.crt"), true);
    auto w = started();
    w->TabCertificatesShow();
    ASSERT_EQ(w->ListBoxCerts->count(), 2);
    EXPECT_EQ(w->ListBoxCerts->item(0)->text().toStdString(), "IHO (errors)");
    EXPECT_EQ(w->ListBoxCerts->item(1)->text().toStdString(), "QW (errors)");
    struct Case {
        int row;
        std::string line;
    };
    // The two fail for different reasons, -51 for the IHO certificate and -22 for the data
    // producer's. The pane shows the reason in place of the certificate, highlighted as an alert,
    // and trusting is not possible.
    for (const Case& c : {Case{0, "<<IHO.CRT: " + S63ResultText(-51) + ">>"}, Case{1, "<<QW.CRT: " + S63ResultText(-22) + ">>"}}) {
        w->ListBoxCerts->setCurrentRow(c.row);
        w->ShowSelectedCertificate();
        EXPECT_EQ(w->MemoCertCRT->toPlainText().toStdString(), c.line) << c.row;
        EXPECT_EQ(w->MemoCertCRT->property("highlight").toInt(), TCIMainWin::kAlert) << c.row;
        EXPECT_FALSE(w->ButtonCertTrust->isEnabled()) << c.row;
        EXPECT_TRUE(w->LabelCertMatch->isHidden()) << c.row;
    }
    EXPECT_EQ(S63ResultText(-51).rfind("SSE 02 - ", 0), 0U);
}

// The folder tree takes the chart's first two colours, background and text: the text keeps its hue and
// reads against the background (the day's cursor brown on the grey was about 2:1).
TEST(DirectoryListColours, TheTextReadsOnTheBackground)
{
    // Colours as the chart supplies them, and whether the text colour must come through unchanged
    // because it is legible already.
    struct Case {
        QColor background, text;
        bool kept;   // a readable text is taken as it is
    };
    const Case cases[] = {
        {QColor(163, 180, 183), QColor(235, 125, 55), false},   // day: brown-orange on slate grey
        {QColor(7, 7, 7), QColor(100, 50, 0), false},           // night: dark brown on black
        {QColor(163, 180, 183), QColor(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        DirectoryList list;
        com::ByteArray palette(80);
        // The palette stores a colour with red in the lowest byte and blue in the third. The day
        // text colour 235, 125, 55 becomes 0x377DEB. The background is at offset 0 and the text at
        // offset 4.
        palette.setUint32(0, static_cast<std::uint32_t>(c.background.red() | (c.background.green() << 8) | (c.background.blue() << 16)));
        palette.setUint32(4, static_cast<std::uint32_t>(c.text.red() | (c.text.green() << 8) | (c.text.blue() << 16)));
        ASSERT_EQ(list.SetPalette(com::Variant::fromBytes(std::move(palette))), com::S_OK);
        const QPalette p = list.view()->palette();
        EXPECT_EQ(p.color(QPalette::Base), c.background);
        const QColor text = p.color(QPalette::Text);
        const auto rgb = [](const QColor& q) { return RgbColour(q.red(), q.green(), q.blue()); };
        // Both colours are read back from the view, so the contrast is measured on what the tree
        // will use and not on the values sent to it.
        EXPECT_GE(ContrastRatio(rgb(text), rgb(c.background)), kLegibleContrast) << text.name().toStdString();
        if (c.kept) {
            // Black on the slate grey reads well already, so an adjustment here would alter a
            // colour that needs none.
            EXPECT_EQ(text, c.text);
        }
    }
}

}  // namespace
}  // namespace orveld
