// The chart loader window's SENC and AIO runs: the database name of a location, the install, import and
// validation runs it starts, "Remove Installed" and the SENC alternatives of "Start" (over a scripted SENC
// layer), and one AIO delivery installed and removed through the real SENC layer, its stored feature
// counts compared with GDAL's reading of the same cells.
#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/chartloader/S63SourceReader.h"
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/chartloader/DavodoGeodatabase.h"
#include "chartprogram/chartloader/DavodoS63Manager.h"
#include "chartprogram/chartloader/SENCBuilderManager.h"
#include "chartprogram/chartloader/tests/LoaderWindowFixture.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/detail/S57Reader.h"
#include "platform/com/ComPtr.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/davodo/SencStore.h"
#include "platform/os/MessageBox.h"
#include "testing/S63Media.h"
#include "testing/WaitUntil.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtCore/QTimer>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <filesystem>
#include <map>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// A SENC layer whose answers the test sets: what the location is, and what removal does.
class ScriptedSenc : public SencSourceQueries {
public:
    // Empty means no NavStick at the location. HasNavStickSENC answers from this value's hasSenc
    // and ReadNavStickInfo hands out a copy, so one assignment scripts both.
    std::optional<NavStickInfo> stick;
    std::optional<SencDatabaseInfo> database;
    // Keys must be written without a trailing slash, because ReadENCSourceName strips slashes from
    // the folder it is asked about before it looks here.
    std::map<std::string, std::string> exchangeSets;   // folder -> source type name
    std::vector<std::string> installed;
    bool ready = true;
    bool removes = true;
    // Every removal asked for, in order. A removal by folder is logged as "at " plus the folder
    // and one by name as the bare name, so a test can tell which call was made.
    std::vector<std::string> removed;

    bool IsReady() const override { return ready; }
    bool HasNavStickSENC(const std::string&) override { return stick && stick->hasSenc; }
    bool ReadNavStickInfo(const std::string&, NavStickInfo& info) override {
        // With no stick set, info is left untouched and the result is false.
        if (stick) info = *stick;
        return stick.has_value();
    }
    bool IsSENCDatabaseFolder(const std::string&) override { return database.has_value(); }
    bool ReadSENCDatabaseInfo(const std::string&, SencDatabaseInfo& info) override {
        if (database) info = *database;
        return database.has_value();
    }
    bool ReadENCSourceName(const std::string& folder, std::string& name) override {
        // The window may ask with or without a closing slash: "/media/set/ENC_ROOT/" becomes
        // "/media/set/ENC_ROOT" and finds its key. The size test keeps a lone "/" from being
        // stripped to nothing.
        std::string f = folder;
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        const auto it = exchangeSets.find(f);
        if (it == exchangeSets.end()) return false;
        name = it->second;
        return true;
    }
    bool ListInstalledS57Databases(std::vector<std::string>& names) override {
        names.clear();
        return true;
    }
    bool DeleteDatabaseAt(const std::string& folder) override {
        // Logged before the scripted result is returned, so an attempt that is made to fail shows
        // up in the list as well.
        removed.push_back("at " + folder);
        return removes;
    }
    bool DeleteDatabase(const std::string& name) override {
        removed.push_back(name);
        return removes;
    }
    bool IsDatabaseInstalled(const std::string& name) override {
        return std::find(installed.begin(), installed.end(), name) != installed.end();
    }
};

using loadertest::saveShot;
using loadertest::shotFolder;

// Each test builds its window through started() (scripted layer) or hooked() (any other layer).
// Both record the database releases and restores that the window asks for, and runToEnd() then
// drives the run. The SDK configuration, the source reader and the cached geodatabase outlive a
// window, so they are reset on both sides of every test.
class SencRunsTest : public loadertest::LoaderWindowFixture {
protected:
    // Names handed to the release and restore hooks, in call order. They gather over all windows
    // of a test, so a test that loops over cases clears them or looks only at the last entry.
    std::vector<std::string> released, restored;
    // Set when the window calls the factory and valid only as long as that window lives. Each call
    // of started() points it at the new window's layer, so it must be scripted after started()
    // returns.
    ScriptedSenc* senc = nullptr;   // owned by the window

    void SetUp() override {
        resetSdk();
        LoaderWindowFixture::SetUp();
    }
    void TearDown() override {
        // The window fixture is torn down first, so the SDK state is reset only after the
        // fixture's own clean-up has run.
        LoaderWindowFixture::TearDown();
        resetSdk();
    }
    static void resetSdk() {
        sdk::resetSdkConfigForTesting();
        // Drops a reader that a test has put in, such as the GateReader, so the next test does not
        // read through it.
        sdk::SetSencSourceReader(nullptr);
        SENCBuilderManager::ResetCachedConfigurationForTesting();
        pradu::ResetDavodoGeodatabaseForTesting();
    }
    // Places the fixture scheme's certificate in the S63SYS/CERT folder under the test's home
    // folder. Call it before the medium is scanned, as the AIO test does.
    void trustScheme() const {
        orveld::testing::S63Scheme::installCertificate(engine.home.path() / "S63SYS" / "CERT", "IHO",
                                                       importtest::fixtureScheme().saCertificate(), true);
    }
    // Builds an initialised window over a ScriptedSenc. The chart mode is a global and is set
    // before the window is constructed, so construction and Initialize() already see it.
    std::unique_ptr<TCIMainWin> started(bool sencMode) {
        SencChartMode = sencMode;
        TCIMainWin::SetSencSourceQueriesFactory([this](const std::string&) {
            auto s = std::make_unique<ScriptedSenc>();
            // The raw pointer is kept before ownership goes to the caller. The lambda captures the
            // fixture, so the factory must not be called after the fixture is gone.
            senc = s.get();
            return s;
        });
        return hooked(std::make_unique<TCIMainWin>());
    }
    // Puts the recording hooks in before Initialize(), so a release or restore asked for during
    // start-up is recorded too. The release hook reports success for any name, which means a test
    // never sees a run refused because a database is in use.
    std::unique_ptr<TCIMainWin> hooked(std::unique_ptr<TCIMainWin> w) {
        w->hooks().ReleaseChartDatabase = [this](const std::string& n) {
            released.push_back(n);
            return true;
        };
        w->hooks().RestoreChartDatabase = [this](const std::string& n) { restored.push_back(n); };
        w->Initialize();
        return w;
    }
    // Matches a whole line exactly; a line that merely contains the text does not count.
    static bool hasLine(const TCIMainWin& w, const std::string& line) {
        const auto lines = w.ProcessingLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Calls the timer's handler directly until the handler has switched its own timer off, which
    // is the sign that the run is over. A run that does not end in time fails the expectation, but
    // the test goes on. Check that the timer is active beforehand: on an idle window this returns
    // after one call and proves nothing.
    static void runToEnd(TCIMainWin& w) {
        EXPECT_TRUE(orveld::testing::waitUntil(
            [&] {
                w.TimerDavodoLoadTimer();
                return !w.TimerDavodoLoad->isActive();
            },
            // A real build under sanitizers on a loaded machine takes its time.
            4 * orveld::testing::kWaitMs, "the SENC run's end"));
    }
};

// ---- the database name of a location ------------------------------------------------------------------------

TEST_F(SencRunsTest, DatabaseNameOfTheLocation) {
    struct Case {
        const char* what;
        bool stick, senc, here, underRoot;
        const char* s57Text;   // typed on the S-57 page ("" the page is not shown)
        bool aioShown, aioStale;
        const char* name;
    };
    // The cases build on each other: the stick or the delivery gives its own name, an exchange set
    // gives its source type, and the page shown can overrule that. In the typed name each of the
    // four characters in "/../" becomes a space, hence the four spaces before the x. When only
    // blanks are left, the name is plain "S57" without the hyphen.
    const Case cases[] = {
        {"NavStick", true, false, true, false, "", false, false, "NAVSTICK_DAVODO"},
        {"SENC delivery", false, true, true, false, "", false, false, "DELIVERY"},
        {"exchange set", false, false, true, false, "", false, false, "S63-GB"},
        {"exchange set in ENC_ROOT", false, false, false, true, "", false, false, "S63-PRIMAR"},
        {"nothing recognised", false, false, false, false, "", false, false, ""},
        {"AIO medium on the S-63 page", false, false, true, false, "", true, false, "AIO"},
        {"AIO mark left from an earlier medium", false, false, true, false, "", false, true, "S63-GB"},
        // The S-57 page's name is cleaned as the destination name is: no separator reaches a folder name.
        {"S-57 page, typed name", false, false, true, false, "Harbour/../x", false, false, "S57-Harbour    x"},
        {"S-57 page, nothing left of the typing", false, false, true, false, "//", false, false, "S57"},
    };
    // One window serves all cases, so everything a case may script is cleared at the top of the
    // loop; a stick left over would otherwise name the next case's location.
    auto w = started(true);
    ASSERT_NE(senc, nullptr);
    w->SourcePath = "/media/stick";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        senc->stick.reset();
        senc->database.reset();
        senc->exchangeSets.clear();
        if (c.stick) senc->stick = NavStickInfo{"NAVSTICK_DAVODO", "/media/stick", "", "", false};
        if (c.senc) senc->database = SencDatabaseInfo{"DELIVERY"};
        if (c.here) senc->exchangeSets["/media/stick"] = "S63-GB";
        // Only the subfolder is known as an exchange set here, so the name can be found only if
        // the window also asks about ENC_ROOT below the location.
        if (c.underRoot) senc->exchangeSets["/media/stick/ENC_ROOT"] = "S63-PRIMAR";
        // The mark is set in both AIO cases and only the page differs. That shows the mark alone
        // does not make the name "AIO": the S-63 page must be on view as well.
        s63Manager()->loadedMedium.Aio = c.aioShown || c.aioStale;
        w->PageControlChartRight->setCurrentWidget(c.aioShown ? w->TabChartS63 : w->TabChartNavSync);
        if (*c.s57Text) {
            w->PageControlChartRight->setCurrentWidget(w->TabChartS57);
            w->CheckBoxS57SelDB->setChecked(true);
            // As typed: the page's own cleaning of the shown text does not run.
            const QSignalBlocker quiet(w->ComboBoxS57SelDB);
            w->ComboBoxS57SelDB->setEditText(QString::fromUtf8(c.s57Text));
        }
        EXPECT_EQ(w->SencDatabaseNameForLocation(), c.name);
    }
}

// ---- runs over the scripted layer ------------------------------------------------------------------------------

TEST_F(SencRunsTest, InstallFromTheLocationStartsTheRunTheSourceNeeds) {
    // The medium's date is compared with the installed one: 200 against 100 starts an update,
    // while 100 or 90 against 100 only validates what is installed. A medium date of 0 means
    // unknown and leads to an update, since nothing shows that the installed copy is current.
    struct Case {
        const char* what;
        bool stick, stickSenc, delivery, installed;
        double mediumDate, installedDate;
        const char* firstLine;   // "" no run
        const char* database;    // released for the run
    };
    const Case cases[] = {
        {"NavStick SENC not newer: validated", true, true, false, true, 100, 100,
         "Starting validation of installed Davodo SENC database (NS1)", ""},
        {"NavStick SENC older: validated", true, true, false, true, 90, 100,
         "Starting validation of installed Davodo SENC database (NS1)", ""},
        {"NavStick SENC newer: updated", true, true, false, true, 200, 100, "Starting update of Davodo Navstick SENC (NS1)", "NS1"},
        {"NavStick SENC without a date: installed again", true, true, false, true, 0, 100,
         "Starting update of Davodo Navstick SENC (NS1)", "NS1"},
        {"SENC delivery not installed", false, false, true, false, 50, 0, "Starting install of Davodo SENC database (DB1)", "DB1"},
        {"nothing recognised", false, false, false, false, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        released.clear();
        boxes.clear();
        // A new window for each case, because a finished run leaves its lines, labels and page
        // behind.
        auto w = started(true);
        w->SourcePath = "/media/source";
        if (c.stick) senc->stick = NavStickInfo{"NS1", "/media/source/INFO/SENC", "", "", c.stickSenc, c.installed, c.mediumDate, c.installedDate};
        if (c.delivery) senc->database = SencDatabaseInfo{"DB1", "", c.installed, c.mediumDate, c.installedDate};
        w->InstallSencFromLocation();
        // A source that is not recognised ends with one message box and no run. The loop goes on
        // here because the checks below need a first line, and at(0) throws on an empty list.
        if (!*c.firstLine) {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{"The Davodo SDK doesn't recognize this directory as an ENC source."});
            EXPECT_EQ(boxes.at(0).caption, "Error Encountered");
            EXPECT_FALSE(w->TimerDavodoLoad->isActive());
            EXPECT_TRUE(w->ProcessingLines().empty());
            continue;
        }
        EXPECT_EQ(w->ProcessingLines().at(0), c.firstLine);
        EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabProcessing);
        EXPECT_EQ(w->ButtonProcessingStop->text().toStdString(), "ABORT");
        EXPECT_TRUE(w->TimerDavodoLoad->isActive());
        // An update or install releases the database it is going to write, once and by name. A
        // validation releases nothing.
        EXPECT_EQ(released, *c.database ? std::vector<std::string>{c.database} : std::vector<std::string>{});
        // The scripted layer has no builder: the run ends in failure and gives the database back.
        runToEnd(*w);
        EXPECT_EQ(w->LabelETA->text().toStdString(),
                  *c.database ? "Aborted due to errors" : "Validation failed, the database contains errors");
        // The list is not cleared between cases, so only its last entry belongs to this run.
        if (*c.database) EXPECT_EQ(restored.back(), c.database);
        EXPECT_EQ(w->ButtonProcessingStop->text().toStdString(), "Return");
    }
}

// Found 2026-12-16: a SENC build verified cells signed only with the data-server certificate of their own
// medium by that certificate, without the question the chart engine's import asks before such cells.
TEST_F(SencRunsTest, AMediumThatVouchesForItselfIsBuiltOnlyAfterTheQuestion) {
    // The refusal runs first and the acceptance second, so the accepted mark is still set when the
    // signed medium is tried after the loop.
    for (const os::MessageResult reply : {os::MessageResult::No, os::MessageResult::Yes}) {
        const bool yes = reply == os::MessageResult::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        released.clear();
        boxes.clear();
        answer = reply;
        // Starting from a mark that is already set makes the "no" case meaningful: it passes only
        // if the window clears the mark itself and does not merely leave it alone.
        S63SourceReader::AcceptIncludedCertificate(true);   // left over from an earlier build
        auto w = started(true);
        w->SourcePath = "/media/self";
        senc->exchangeSets["/media/self"] = "S63-GB";
        S63_CD& medium = s63Manager()->loadedMedium;
        // Neither the Scheme Administrator nor an installed certificate vouches for the medium;
        // its own included certificate is the only one left.
        medium.SignedByIho = medium.SignedByInstalledCertificate = false;
        medium.SignedByIncludedCertificate = true;
        w->InstallSencFromLocation();
        // Stops the test when no question came, since front() on an empty list is undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, kIncludedCertificateQuestion);
        EXPECT_EQ(boxes.front().caption, "Orveld Chart Loading");
        EXPECT_EQ(S63SourceReader::IncludedCertificateAccepted(), yes);
        EXPECT_EQ(w->TimerDavodoLoad->isActive(), yes) << "a no starts nothing";
        if (yes) runToEnd(*w);
    }
    // A medium signed by the Scheme Administrator is not asked about.
    boxes.clear();
    auto w = started(true);
    w->SourcePath = "/media/self";
    senc->exchangeSets["/media/self"] = "S63-GB";
    s63Manager()->loadedMedium.SignedByIho = true;
    w->InstallSencFromLocation();
    EXPECT_TRUE(boxes.empty());
    // The "yes" above left the mark set. It must be cleared even though no question is asked now,
    // or one medium's acceptance would carry over to the next.
    EXPECT_FALSE(S63SourceReader::IncludedCertificateAccepted());
    runToEnd(*w);
    // The mark is static and outlives the window, so it is put back for the tests that follow.
    S63SourceReader::AcceptIncludedCertificate(false);
}

TEST_F(SencRunsTest, TheS57PageInstallsUnderTheCleanedName) {
    auto w = started(true);
    w->SourcePath = "/media/s57";
    senc->exchangeSets["/media/s57"] = "S57";
    w->PageControlChartRight->setCurrentWidget(w->TabChartS57);
    w->CheckBoxS57SelDB->setChecked(true);
    {
        // Keeps the edit's signals from running the page's own cleaning, so the raw backslash
        // reaches the install. The block ends the silence before the install starts.
        const QSignalBlocker quiet(w->ComboBoxS57SelDB);
        w->ComboBoxS57SelDB->setEditText(QStringLiteral("Fjord\\Nord"));
    }
    w->InstallSencFromLocation();
    // The backslash becomes a space and the "S57-" prefix is added. The released database and the
    // manager's target must carry the same name, or the run would write to a database that was
    // never released.
    EXPECT_EQ(released, std::vector<std::string>{"S57-Fjord Nord"});
    EXPECT_EQ(s63Manager()->plainTargetDatabase, "S57-Fjord Nord");
    runToEnd(*w);
}

TEST_F(SencRunsTest, MultiVolumeImportTakesTheCheckedVolumesOnly) {
    auto w = started(true);
    // A reference to the manager's own listing: the volumes added here, and the unchecking further
    // down, are what the window works from.
    S63_MediaListing& listing = s63Manager()->listing;
    listing.ListingRead = true;
    listing.MediumName = "AVCS";
    for (const char* v : {"V1", "V2", "V3", "V4"}) {
        S63_MediaListingEntry e;
        e.Title = v;
        e.Description = std::string("volume ") + v;
        e.Medium.MediaPath = "/media/avcs/" + std::string(v) + "/";
        e.Medium.Confidence = 4;
        // Only V2 and V4 are checked. Leaving out the very first volume shows that the import
        // picks by the check mark and not by position.
        e.Selected = std::string(v) != "V1" && std::string(v) != "V3";
        listing.Volumes.push_back(e);
    }
    w->ButtonLoadChartsS63MediaClick();
    ASSERT_TRUE(w->TimerDavodoLoad->isActive());
    // Two sources with their labels: the first checked volume is announced, the unchecked ones never.
    EXPECT_TRUE(hasLine(*w, "Starting import of V2 (volume V2)"));
    runToEnd(*w);
    for (const char* skipped : {"Starting import of V1 (volume V1)", "Starting import of V3 (volume V3)"})
        EXPECT_FALSE(hasLine(*w, skipped)) << skipped;
    // One release covers the whole import, however many volumes are checked. Its name is empty
    // here.
    EXPECT_EQ(released, std::vector<std::string>{""});

    // With nothing checked nothing starts.
    for (auto& v : listing.Volumes) v.Selected = false;
    // The finished run's lines are still in the list; without this the check for an empty list
    // would fail even though nothing had started.
    w->ClearProcessingList();
    w->ButtonLoadChartsS63MediaClick();
    EXPECT_FALSE(w->TimerDavodoLoad->isActive());
    EXPECT_TRUE(w->ProcessingLines().empty());
}

// Found 2026-12-17: an install of checked volumes from the media list never asked the question a single medium
// signed only with its own certificate asks, so the build refused those volumes' signatures without a word. It
// asks once for the whole install, whichever and however many checked volumes vouch for themselves.
TEST_F(SencRunsTest, MultiVolumeImportAsksOnceForVolumesThatVouchForThemselves) {
    struct Case {
        const char* what;
        std::vector<bool> selfSigned;   // per volume V1..V3, all checked but V3
        os::MessageResult reply;
        int questions;
        bool starts;
    };
    const Case cases[] = {
        {"two checked volumes vouch for themselves, yes", {true, true, false}, os::MessageResult::Yes, 1, true},
        {"two checked volumes vouch for themselves, no", {true, true, false}, os::MessageResult::No, 1, false},
        {"one checked volume vouches for itself, yes", {false, true, false}, os::MessageResult::Yes, 1, true},
        {"only the unchecked volume vouches for itself", {false, false, true}, os::MessageResult::No, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        answer = c.reply;
        // As with a single medium, a mark that is already set shows that the install resets it in
        // every case, including the one where nothing is asked.
        S63SourceReader::AcceptIncludedCertificate(true);   // left over from an earlier build
        auto w = started(true);
        S63_MediaListing& listing = s63Manager()->listing;
        // Starts from an empty listing so that the volumes of the case before do not add up with
        // these three.
        listing = S63_MediaListing{};
        listing.ListingRead = true;
        listing.MediumName = "AVCS";
        for (std::size_t i = 0; i < 3; ++i) {
            S63_MediaListingEntry e;
            e.Title = "V" + std::to_string(i + 1);
            e.Description = "volume " + e.Title;
            e.Medium.MediaPath = "/media/avcs/" + e.Title + "/";
            e.Medium.Confidence = 4;
            // Each volume is signed in exactly one of the two ways, so selfSigned alone decides
            // whether it calls for the question.
            e.Medium.SignedByIho = !c.selfSigned[i];
            e.Medium.SignedByIncludedCertificate = c.selfSigned[i];
            // V3 is the unchecked one, so the last case, where only V3 vouches for itself, must
            // start without a question.
            e.Selected = i != 2;
            listing.Volumes.push_back(e);
        }
        w->InstallSencFromMediaList();
        const auto texts = boxTexts();
        // Counts this one question and not the boxes as a whole, because a media list install may
        // show others, such as the one about PRODUCTS.TXT.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kIncludedCertificateQuestion)), c.questions);
        if (c.questions > 0) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front().caption, "Orveld Chart Loading");
        }
        // The mark may be set only when the question was both asked and answered with yes. The
        // last case starts its import with the mark cleared.
        EXPECT_EQ(S63SourceReader::IncludedCertificateAccepted(), c.questions > 0 && c.reply == os::MessageResult::Yes);
        EXPECT_EQ(w->TimerDavodoLoad->isActive(), c.starts);
        if (c.starts) runToEnd(*w);
    }
    S63SourceReader::AcceptIncludedCertificate(false);
}

// Checks the removal against the page on view and the chart mode. The expected pattern is a
// question, the removal by name, and then the result. A restore follows only when the removal
// failed, because after a success there is no database left to give back.
TEST_F(SencRunsTest, RemoveInstalledByPage) {
    struct Case {
        const char* what;
        bool sencMode;
        int page;   // 0 S-63, 1 S-57, 2 NavStick, 3 media list
        bool aio, stickNamed, removes;
        os::MessageResult answer;
        std::vector<std::string> texts;
        std::vector<std::string> removed;
        std::vector<std::string> restored;
    };
    const std::string aioQuestion = "All previously installed AIO data will be erased from the harddisk! Proceed?";
    const Case cases[] = {
        {"AIO removed", false, 0, true, false, true, os::MessageResult::Yes,
         {aioQuestion, "The AIO data has been successfully removed."}, {"AIO"}, {}},
        {"AIO removal fails: restored", false, 0, true, false, false, os::MessageResult::Yes,
         {aioQuestion, "An unknown error occurred while attempting to remove the AIO data."}, {"AIO"}, {"AIO"}},
        {"AIO kept on No", false, 0, true, false, true, os::MessageResult::No, {aioQuestion}, {}, {}},
        {"CM93v3 mode without AIO: nothing", false, 0, false, false, true, os::MessageResult::Yes, {}, {}, {}},
        {"S-63 set of the installed database", true, 0, false, false, true, os::MessageResult::Yes,
         {"The installed chart database 'S63-GB' will be erased from the harddisk! Proceed?",
          "The chart database has been successfully removed."},
         {"S63-GB"}, {}},
        {"S-57 page without a name: S57", true, 1, false, false, false, os::MessageResult::Yes,
         {"The installed chart database 'S57' will be erased from the harddisk! Proceed?",
          "An unknown error occurred while attempting to remove the chart database."},
         {"S57"}, {"S57"}},
        {"NavStick named by the layer", true, 2, false, true, true, os::MessageResult::Yes,
         {"The installed chart database 'STICK' will be erased from the harddisk! Proceed?",
          "The chart database has been successfully removed."},
         {"STICK"}, {}},
        {"NavStick the layer cannot name", true, 2, false, false, true, os::MessageResult::Yes,
         {"Could not identify an installed copy of the selected chart data."}, {}, {}},
        {"media list without an installed copy: silent", true, 3, false, false, true, os::MessageResult::Yes, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        restored.clear();
        answer = c.answer;
        auto w = started(c.sencMode);
        senc->removes = c.removes;
        if (c.stickNamed) senc->stick = NavStickInfo{"STICK"};
        S63_CD& m = s63Manager()->loadedMedium;
        m.Aio = c.aio;
        // Written with its closing slash, while the scripted key below has none; ReadENCSourceName
        // strips it. The pages other than S-63 get an empty root, so this set cannot lend them its
        // name.
        m.ExchangeSetRoot = c.page == 0 ? "/media/set/ENC_ROOT/" : "";
        senc->exchangeSets["/media/set/ENC_ROOT"] = "S63-GB";
        // The order must match the numbers of Case::page, which is the index into this array.
        QWidget* pages[] = {w->TabChartS63, w->TabChartS57, w->TabChartNavSync, w->TabChartS63Media};
        w->PageControlChartRight->setCurrentWidget(pages[c.page]);
        w->ButtonResetDbClick();
        EXPECT_EQ(boxTexts(), c.texts);
        // Two texts mean a question followed by its result. A single text is either a question
        // answered with no or the notice that no installed copy was found, and its caption is not
        // checked.
        if (c.texts.size() == 2) {
            EXPECT_EQ(boxes[0].caption, "WARNING");
            EXPECT_EQ(boxes[1].caption, c.removes ? "Completed" : "Error Encountered");
        }
        EXPECT_EQ(senc->removed, c.removed);
        EXPECT_EQ(restored, c.restored);
        // Nothing may stay marked as released, whether the removal worked, failed or was refused.
        EXPECT_TRUE(w->ReleasedDatabase.empty());
    }
}

// The page offers several actions and the Start button carries out the selected one. The delivery
// is installed with equal dates, 50 and 50, which counts as not newer, so validation is selected
// beforehand.
TEST_F(SencRunsTest, StartAlternativesOnTheSencDatabasePage) {
    auto w = started(true);
    w->SourcePath = "/media/db";
    senc->database = SencDatabaseInfo{"DB1", "", true, 50, 50};
    w->ShowSencDatabase();
    // The SENC database page is TabChartCM93v3, whatever its name suggests. The buttons used below
    // belong to it, hence the assertion.
    ASSERT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartCM93v3);
    // Installed and not newer: Remove and "Validate installed" are offered.
    EXPECT_TRUE(w->radValidate->isChecked());
    w->btnDBExecuteClick();
    EXPECT_EQ(w->ProcessingLines().at(0), "Starting validation of installed Davodo SENC database (DB1)");
    runToEnd(*w);
    EXPECT_EQ(w->LabelETA->text().toStdString(), "Validation failed, the database contains errors");

    // Selected by hand, since validation was the choice made for this delivery. The validation run
    // has to be over before the button is used again.
    w->radRemove->setChecked(true);
    boxes.clear();
    w->btnDBExecuteClick();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The chart database will be erased from the harddisk! Proceed?",
                                                    "The chart database has been successfully removed."}));
    // This page removes by folder, unlike "Remove Installed", which removes by name; the "at "
    // prefix tells the two apart.
    EXPECT_EQ(senc->removed, std::vector<std::string>{"at /media/db"});
}

// The button stays hidden after a left click in both modes, and a right click reveals it only in
// SENC mode.
TEST_F(SencRunsTest, RightClickOnTheNavStickTitleOffersRemoval) {
    for (const bool sencMode : {false, true}) {
        auto w = started(sencMode);
        w->LabelDavodoTitleMouseDown(Qt::LeftButton);
        EXPECT_TRUE(w->ButtonNavResetDb->isHidden());
        w->LabelDavodoTitleMouseDown(Qt::RightButton);
        EXPECT_EQ(w->ButtonNavResetDb->isHidden(), !sencMode);
    }
}

TEST_F(SencRunsTest, WithoutAReadySencLayerAnAioLoadDoesNothing) {
    // The window without a layer comes first, because started() installs the scripted factory and
    // a window built afterwards would get a layer from it.
    for (const bool layer : {false, true}) {
        SCOPED_TRACE(layer ? "layer not ready" : "no layer");
        released.clear();
        boxes.clear();
        // Clears the stored AIO path, so that finding it empty at the end shows that this click
        // wrote nothing.
        mainSettings() = MainSettings{};
        std::unique_ptr<TCIMainWin> w;
        if (layer) {
            // Even outside SENC mode an AIO medium is loaded through the SENC layer, so a layer
            // that is not ready must stop the load here too.
            w = started(false);
            senc->ready = false;
        } else {
            w = hooked(std::make_unique<TCIMainWin>());
        }
        // Reports the AIO layer as shown, so the click is not held back on that account and the
        // missing or unready SENC layer is the only thing left to stop it.
        w->hooks().AioLayerShown = [] { return true; };
        s63Manager()->loadedMedium.Aio = true;
        s63Manager()->loadedMedium.MediaPath = "/media/aio/";
        w->PageControlChartRight->setCurrentWidget(w->TabChartS63);
        w->ButtonLoadChartsS63Click();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(released.empty());
        EXPECT_TRUE(mainSettings().latest_aio_load_path.empty());
        EXPECT_FALSE(w->TimerDavodoLoad->isActive());
    }
}

// The commands of SENC mode that ask before they start, stop silently, or name what they validate.
TEST_F(SencRunsTest, SencModeCommandsAskStopOrNameTheSource) {
    enum class Command { kMediaList, kValidate, kInstall };
    struct Case {
        const char* what;
        Command command;
        // The question comes for confidence 3 and not for 4. It is asked before anything else, so
        // a refusal shows no second box.
        int confidence;                   // the listing's first volume (media list)
        std::optional<SencDatabaseInfo> delivery;
        bool layerReady;
        os::MessageResult answer;
        std::vector<std::string> texts;   // boxes shown
        const char* firstLine;            // "" nothing starts
    };
    const std::string lowConfidence =
        "Warning: Confidence of authenticity is low for this S-63 data source!\nThis means that the system cannot "
        "independently verify the authenticity of the charts.\nDo you still want to load?";
    // Validation picks its object by date: a medium date of 200 against 100, or an unknown 0,
    // checks the delivery, while 90 against 100 checks the installed database. The cases with an
    // unready layer use data that would otherwise start a run or ask a question, so their silence
    // can only come from the readiness check.
    const Case cases[] = {
        {"media list of low confidence, refused", Command::kMediaList, 3, {}, true, os::MessageResult::No, {lowConfidence}, ""},
        // The listing names no PRODUCTS.TXT: its cancelled cells cannot be read, which is told, and the import goes on.
        {"media list of low confidence, accepted", Command::kMediaList, 3, {}, true, os::MessageResult::Yes,
         {lowConfidence, "PRODUCTS.TXT file is invalid."}, "Starting import of V1 (volume V1)"},
        {"media list of confidence 4: no question", Command::kMediaList, 4, {}, true, os::MessageResult::No,
         {"PRODUCTS.TXT file is invalid."}, "Starting import of V1 (volume V1)"},
        {"validation of an unrecognised location: silent", Command::kValidate, 0, {}, true, os::MessageResult::Yes, {}, ""},
        {"validation of a newer delivery: the delivery", Command::kValidate, 0, SencDatabaseInfo{"DB1", "", true, 200, 100}, true,
         os::MessageResult::Yes, {}, "Starting validation of Davodo SENC database (DB1)"},
        {"validation of a delivery without a date: the delivery", Command::kValidate, 0, SencDatabaseInfo{"DB1", "", true, 0, 100},
         true, os::MessageResult::Yes, {}, "Starting validation of Davodo SENC database (DB1)"},
        {"validation of an older delivery: the installed database", Command::kValidate, 0,
         SencDatabaseInfo{"DB1", "", true, 90, 100}, true, os::MessageResult::Yes, {},
         "Starting validation of installed Davodo SENC database (DB1)"},
        {"install with the layer not ready: silent", Command::kInstall, 0, SencDatabaseInfo{"DB1", "", false, 50, 0}, false,
         os::MessageResult::Yes, {}, ""},
        {"validation with the layer not ready: silent", Command::kValidate, 0, SencDatabaseInfo{"DB1", "", true, 50, 50}, false,
         os::MessageResult::Yes, {}, ""},
        {"media list with the layer not ready: silent", Command::kMediaList, 3, {}, false, os::MessageResult::Yes, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        released.clear();
        answer = c.answer;
        auto w = started(true);
        senc->ready = c.layerReady;
        // An empty optional clears the scripted database, which makes the location unrecognised.
        senc->database = c.delivery;
        w->SourcePath = "/media/source";
        S63_MediaListing& listing = s63Manager()->listing;
        listing = S63_MediaListing{};
        listing.ListingRead = true;
        listing.MediumName = "AVCS";
        for (const char* v : {"V1", "V2"}) {
            S63_MediaListingEntry e;
            e.Title = v;
            e.Description = std::string("volume ") + v;
            e.Medium.MediaPath = std::string("/media/avcs/") + v + "/";
            e.Medium.Confidence = c.confidence;   // the first volume's counts
            e.Selected = true;
            listing.Volumes.push_back(e);
        }
        switch (c.command) {
            case Command::kMediaList: w->InstallSencFromMediaList(); break;
            case Command::kValidate: w->ValidateSencDatabase(); break;
            case Command::kInstall: w->InstallSencFromLocation(); break;
        }
        // Compared before the run is driven on, so these are the boxes shown by the command
        // itself.
        EXPECT_EQ(boxTexts(), c.texts);
        if (!*c.firstLine) {
            EXPECT_FALSE(w->TimerDavodoLoad->isActive());
            EXPECT_TRUE(w->ProcessingLines().empty());
            EXPECT_TRUE(released.empty());
            continue;
        }
        EXPECT_TRUE(w->TimerDavodoLoad->isActive());
        runToEnd(*w);
        // Searched for in the whole list after the run has ended, as the position of the line is
        // not the point here.
        EXPECT_TRUE(hasLine(*w, c.firstLine));
    }
}

// ---- runs through the real SENC layer --------------------------------------------------------------------------

// Holds the builder's reading of a source until the test lets it go.
class GateReader : public sdk::PlainS57Reader {
public:
    // Waits at the gate and then reads as the plain reader does, so only the timing changes. It
    // has to be called on a thread other than the test's: the test thread opens the gate, and
    // would wait for itself otherwise.
    sdk::SDKResult ReadMediaContents(const fs::path& folder, const fs::path& certificates, sdk::SourceContents& out) override {
        {
            std::unique_lock lock(m_lock);
            // The condition is tested before waiting, so a gate opened early is not missed, and a
            // spurious wake-up goes back to waiting.
            m_cv.wait(lock, [&] { return m_open; });
        }
        return PlainS57Reader::ReadMediaContents(folder, certificates, out);
    }
    // Opens the gate for good: every reading under way or still to come passes. Without this call
    // the builder would wait forever and the run could not end.
    void open() {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_open = false;
};

TEST_F(SencRunsTest, StopDuringASencImportAbortsItAndBuildsNothing) {
    engine.home.writeFile("Davodo/sdk.ini", "[config]\r\nglobal/version/sdk_version=1.5.4\r\n");
    const fs::path geo = engine.home.path() / "Charts" / "geodatabase";
    fs::create_directories(geo);
    const fs::path source = engine.home.path() / "media" / "plain";
    fs::create_directories(source / "ENC_ROOT");
    // Creates an empty catalogue file next to one real cell, which is enough for the folder to be
    // recognised as an exchange set.
    std::ofstream(source / "ENC_ROOT" / "CATALOG.031") << "";
    fs::copy_file(importtest::s58File("AA500011.000"), source / "ENC_ROOT" / "AA500011.000");

    SencChartMode = true;
    // The real layer takes the place of the scripted one, so the test does without started() and
    // sets the chart mode itself.
    TCIMainWin::SetSencSourceQueriesFactory(MakeDavodoS63Manager);
    auto w = hooked(std::make_unique<TCIMainWin>());
    ASSERT_TRUE(w->DavodoReady());
    auto gate = std::make_shared<GateReader>();
    // Must be in place before the install starts, or the builder could read the source without
    // stopping at the gate.
    sdk::SetSencSourceReader(gate);
    w->SourcePath = source.string();
    const std::string name = w->SencDatabaseNameForLocation();
    // An empty name would turn the check for geo / name below into a check of the geodatabase
    // folder itself, which does exist.
    ASSERT_FALSE(name.empty());
    w->InstallSencFromLocation();
    ASSERT_TRUE(w->TimerDavodoLoad->isActive());
    // While the run is active the window refuses to close.
    EXPECT_FALSE(w->FormCloseQuery());
    // The stop comes before the gate opens, so the abort is already requested when the builder
    // gets its contents. The other way round, this small build could finish first and the outcome
    // would depend on timing.
    w->ButtonProcessingStopClick();
    gate->open();
    runToEnd(*w);
    EXPECT_EQ(w->LabelETA->text().toStdString(), "Aborted by user");
    EXPECT_FALSE(fs::exists(geo / name));
    // The run over, the same button leads back to the load tab.
    EXPECT_EQ(w->ButtonProcessingStop->text().toStdString(), "Return");
    w->ButtonProcessingStopClick();
    EXPECT_EQ(w->PageControlMain->currentWidget(), w->TabMain);
}

// ---- one AIO delivery through the real SENC layer ----------------------------------------------------------------

// GDAL's count of the cell's features (its feature layers, without the data set record).
std::int64_t gdalFeatureCount(const fs::path& cell) {
    std::string error;
    // Failure to set up GDAL or to open the cell gives -1, which no count of features can be, so
    // it shows up as a difference when the maps are compared.
    if (!chartengine::detail::setUpGdal(&error)) return -1;
    // A list closed by a null pointer. It restricts GDAL to its S57 driver, so no other driver can
    // open the cell and count it differently.
    const char* drivers[] = {"S57", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(cell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) return -1;
    std::int64_t n = 0;
    // The counts of all layers are added up. DSID holds the data set record and is left out; TRUE
    // makes GDAL count even where that means reading through the layer.
    for (OGRLayer* layer : ds->GetLayers())
        if (std::string(layer->GetName()) != "DSID") n += layer->GetFeatureCount(TRUE);
    return n;
}

TEST_F(SencRunsTest, AioDeliveryInstalledAndRemoved) {
    engine.home.writeFile("Davodo/sdk.ini", "[config]\r\nglobal/version/sdk_version=1.5.4\r\n");
    const fs::path geo = engine.home.path() / "Charts" / "geodatabase";
    fs::create_directories(geo);
    // The certificate has to be there before the scan, which checks the medium's signatures
    // against the installed ones.
    trustScheme();
    const fs::path medium = engine.home.path() / "media" / "aio";
    orveld::testing::writeAioMedium(importtest::fixtureScheme(), medium, orveld::testing::testDataFolder() / "enc/s58/datasets");

    TCIMainWin::SetSencSourceQueriesFactory(MakeDavodoS63Manager);
    // A chart database is registered, as in any program (the start-up check for an interrupted load needs one).
    EXPECT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S57 Base)", "Charts\\(S57 Base)", "B"), com::S_OK);
    fs::create_directories(engine.home.path() / "Charts" / "(S57 Base)");
    auto w = hooked(std::make_unique<TCIMainWin>());
    ASSERT_TRUE(w->DavodoReady());
    // Only a run that collects screenshots shows the window and selects the folder in the list;
    // the test itself needs neither.
    if (shotFolder() != nullptr) {
        w->Show();
        w->DirListCD->SelectFolder(medium.string());
    }
    w->SourcePath = medium.string();
    w->ScanSource();
    ASSERT_EQ(w->PageControlChartRight->currentWidget(), w->TabChartS63);
    // Finding the prefix at position 0 is a test for "starts with"; the issue that follows it is
    // left open.
    EXPECT_EQ(w->LabelS63Name->text().toStdString().rfind("UKHO Admiralty Information Overlay (AIO), Issue: ", 0), 0u)
        << w->LabelS63Name->text().toStdString();

    w->ButtonLoadChartsS63Click();
    // Starting the load stores the medium's path, the counterpart to the test without a ready
    // layer, where it stays empty.
    EXPECT_EQ(mainSettings().latest_aio_load_path, s63Manager()->loadedMedium.MediaPath);
    EXPECT_FALSE(mainSettings().latest_aio_load_path.empty());
    EXPECT_EQ(released, std::vector<std::string>{"AIO"});
    runToEnd(*w);
    saveShot(*w, "i56b-aio-processing.png");
    // The list holds the report of cell GB800003's wrong CRC next to "Completed successfully": one
    // bad cell is reported, but does not fail the delivery.
    for (const char* line : {"Reading source AIO database CATALOG.031", "Processing source AIO database CATALOG.031",
                             "Running S-57 to SENC converter tool", "Reloading database", "Completed successfully",
                             "The following errors and/or warnings were issued during the loading process:",
                             "SENC Builder error: SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be "
                             "corrupted or missing data, CellName: GB800003"})
        EXPECT_TRUE(hasLine(*w, line)) << line;
    const auto lines = w->ProcessingLines();
    // Two rules of 40 dashes belong to the report, so they are counted, where hasLine would be
    // content with one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(40, '-')), 2);
    EXPECT_EQ(w->LabelETA->text().toStdString(), "Completed successfully");
    EXPECT_EQ(restored, std::vector<std::string>{"AIO"});

    // Read straight from the folder on disk, so the check does not rely on what the window reports
    // about its own run.
    const auto catalogue = sdk::ReadRootCatalogue(geo / "AIO");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->name, "AIO");
    {
        // The store is opened in a block of its own and closed in it, so nothing in the test holds
        // it any longer when "Remove Installed" erases it below.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(geo / "AIO", "AIO"), com::S_OK);
        std::map<std::string, std::int64_t> stored;
        for (const auto& c : db->Cells()) stored[c.name] = c.objectCount;
        db->Close();
        // Only the cells expected to be installed are counted. As whole maps are compared, a cell
        // that is missing, one that should not be there and a wrong count all fail the test, and
        // the output shows both sides.
        std::map<std::string, std::int64_t> gdal;
        for (const auto& cell : orveld::testing::kAioMediumCells)
            if (cell.installed)
                gdal[cell.name] = gdalFeatureCount(
                    orveld::testing::aioMediumSourceFile(orveld::testing::testDataFolder() / "enc/s58/datasets", cell));
        EXPECT_EQ(stored, gdal);
    }

    // "Remove Installed" on the rescanned medium erases the store.
    w->PageControlMain->setCurrentWidget(w->TabMain);
    // The second scan finds the medium's data already installed, which is what brings up the
    // removal button.
    w->ScanSource();
    EXPECT_FALSE(w->ButtonResetDb->isHidden());
    saveShot(*w, "i56b-aio-installed.png");
    boxes.clear();
    w->ButtonResetDbClick();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"All previously installed AIO data will be erased from the harddisk! Proceed?",
                                                    "The AIO data has been successfully removed."}));
    // The real layer has to delete the folder itself; the message of success alone would not prove
    // it.
    EXPECT_FALSE(fs::exists(geo / "AIO"));
    EXPECT_TRUE(w->ReleasedDatabase.empty());
}

}  // namespace
}  // namespace orveld
