// The forecast list: age states, row texts, how listed and imported files load, and the data page over a
// download manager with a scripted control.
#include "chartprogram/weather/WeatherFileList.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weather/WeatherDownloadArea.h"
#include "chartprogram/weather/WeatherRequestProgress.h"
#include "chartprogram/weather/WeatherRequestSetup.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "platform/dcam/FakeDCAMControl.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"
#include "platform/weather/FakeWeatherComponent.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

// The one clock of these tests, counted in days; Host::Now returns it too. It is a whole number,
// so a date text made by cutting to int stays exact: six days earlier reads "40824".
constexpr double kNow = 40830.0;

// Builds a list entry without touching the disk. A negative start or send time means that the date
// is missing, which is why sendTime defaults to -1. The step of 3 hours and the name "GFS" are
// fixed here, and the row and detail texts expected further down depend on them.
WeatherFileInfo fileOf(const std::string& name, double start, int period, double sendTime = -1.0)
{
    WeatherFileInfo f;
    f.FileName = name;
    f.StartDate = start;
    f.SendTime = sendTime;
    f.Period = period;
    f.TimeStep = 3;
    f.Name = "GFS";
    return f;
}

// Sets the global engine version for one scope and puts the old value back in the destructor, so a
// failed ASSERT that leaves the test early cannot leak the version into the next test. It must be
// a named variable: a temporary would restore the old value at the end of its own statement.
struct EngineVersion {
    explicit EngineVersion(std::int32_t v) : old(ChartEngineVersion) { ChartEngineVersion = v; }
    ~EngineVersion() { ChartEngineVersion = old; }
    std::int32_t old;
};

TEST(WeatherFileListRules, AgeStatesAndRows)
{
    struct Case {
        double startDaysAgo;
        int period, state;
    };
    // With a period of 10 days, an age of 5 is still state 0, 6 is state 1 and 11, past the whole
    // period, is state 2. Half the period itself therefore does not count as ageing yet, and a
    // period of 0 at age 0 stays in state 0.
    for (const Case& c : {Case{6, 10, 1}, Case{11, 10, 2}, Case{4, 10, 0}, Case{5, 10, 0}, Case{0, 0, 0}})
        EXPECT_EQ(FileAgeState(fileOf("a", kNow - c.startDaysAgo, c.period), kNow), c.state) << c.startDaysAgo << " of " << c.period;
    // Without a start date the send time dates and ages the file.
    const WeatherFileInfo sent = fileOf("b", -1.0, 10, kNow - 11);
    // The start date of -1 is passed over and the send time 40819 is used instead. That makes the
    // file 11 days old against a period of 10, hence state 2 on the next line.
    EXPECT_EQ(FileReferenceTime(sent), kNow - 11);
    EXPECT_EQ(FileAgeState(sent, kNow), 2);
    // The caller supplies the date formatter, so the rows can be compared exactly. A row holds the
    // age state, the reference date, the period as text and the name; the second row dates from
    // the send time, because that file has no start.
    const auto rows = WeatherFileRows({fileOf("a", kNow - 6, 10), sent}, kNow, [](double t) { return std::to_string(static_cast<int>(t)); });
    EXPECT_EQ(rows, (std::vector<WeatherFileRow>{{1, "40824", "10", "GFS"}, {2, "40819", "10", "GFS"}}));
    // No formatter is supplied here, so an empty list has to give an empty result without needing
    // one.
    EXPECT_TRUE(WeatherFileRows({}, kNow, {}).empty());

    WeatherFileInfo f = fileOf("c", 40827, 3);
    const auto date = [](double t) { return std::to_string(static_cast<int>(t)); };
    // The end date is the start plus the period in days: 40827 + 3 = 40830. The unit turns
    // singular for a step of one hour, as the second check shows.
    EXPECT_EQ(ForecastPeriodLine(f, date), "40827  to  40830   (Resolution: 3 hours)");
    f.TimeStep = 1;
    EXPECT_EQ(ForecastPeriodLine(f, date), "40827  to  40830   (Resolution: 1 hour)");
    EXPECT_EQ(DeletedForecastsText(3), "3 weather forecasts were deleted.");
    EXPECT_EQ(DeletedForecastsText(0), "No weather forecasts were deleted.");
}

TEST(WeatherFileListRules, HowFilesLoad)
{
    struct Case {
        const char* file;
        int version;
        const char* loaded;
        WeatherLoadKind kind;
    };
    // Extensions match in any letter case. A .nc file loads at version 500 but gives None at 402,
    // while .grb and .xml load at 402 as well. The loaded path matters at 500, where the same file
    // is reported as already loaded.
    const Case listed[] = {
        {"/w/a.nc", 402, "", WeatherLoadKind::None},        {"/w/a.nc", 500, "", WeatherLoadKind::Thread},
        {"/w/a.Grb", 402, "", WeatherLoadKind::Thread},     {"/w/s.XML", 402, "", WeatherLoadKind::Cyclone},
        {"/w/a.grb", 500, "/w/a.grb", WeatherLoadKind::AlreadyLoaded},
        {"/w/a.grb", 402, "/w/a.grb", WeatherLoadKind::Thread},   // loaded again below 500
        {"", 500, "", WeatherLoadKind::None},
    };
    for (const Case& c : listed) EXPECT_EQ(ListedFileLoad(c.file, c.version, c.loaded), c.kind) << c.file << " at " << c.version;
    // Imported files are judged by extension alone, with no version or loaded path. An unknown
    // extension gets its own result so the page can explain it, while an empty path, which is what
    // a cancelled file dialog returns, gives None and stays silent.
    EXPECT_EQ(ImportedFileLoad("/x/storms.Xml"), WeatherLoadKind::Cyclone);
    EXPECT_EQ(ImportedFileLoad("/x/gfs.GRB"), WeatherLoadKind::Thread);
    EXPECT_EQ(ImportedFileLoad("/x/notes.txt"), WeatherLoadKind::BadExtension);
    EXPECT_EQ(ImportedFileLoad(""), WeatherLoadKind::None);

    const std::vector<WeatherFileInfo> files = {fileOf("/w/a.grb", kNow, 3), fileOf("/w/s.xml", kNow, 3)};
    // A match on either the forecast path or the cyclone path is enough, but the flag comes first:
    // with false, even a listed path does not count. The last case has the flag set and neither
    // path in the list.
    EXPECT_TRUE(CurrentForecastListed(files, true, "/w/a.grb", ""));
    EXPECT_TRUE(CurrentForecastListed(files, true, "/other.grb", "/w/s.xml"));
    EXPECT_FALSE(CurrentForecastListed(files, false, "/w/a.grb", ""));
    EXPECT_FALSE(CurrentForecastListed(files, true, "/other.grb", ""));
}

// Plays the main window's part for the dialog. Tests set the plain fields to decide what the
// queries answer, and the calls that would draw on the chart are recorded for checking. The two
// manager pointers are borrowed from the fixture, which must keep both objects alive as long as
// the dialog uses them.
struct Host : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    WeatherDLManager* download = nullptr;
    std::vector<std::array<double, 4>> frames;
    int hides = 0;
    // View, centre and scale stay empty until a test sets them, which is how the host says that no
    // chart answer is available. The download page fixture fills in all three.
    std::optional<GeoRect> view;
    std::optional<GeoPoint> centre;
    std::optional<double> scale;
    // Slot 0 holds the coverage of the chosen model and slot 1 the area to download, each with its
    // shown flag. The setter goes through at(), so another frame number throws instead of writing
    // past the array.
    std::array<std::pair<GeoRect, bool>, 2> areaFrames{};
    // Keeps the on and off calls in order, so a test can check both that picking began and that
    // the last call ended it.
    std::vector<bool> pickings;
    std::optional<GeoRect> LastViewArea() const override { return view; }
    std::optional<GeoPoint> ViewCentre() const override { return centre; }
    std::optional<double> ChartScale() const override { return scale; }
    void SetAreaFrame(int frame, const GeoRect& area, bool shown) override { areaFrames.at(std::size_t(frame)) = {area, shown}; }
    void SetChartAreaPicking(bool on, const GeoRect&, double) override { pickings.push_back(on); }
    WeatherManager2* Manager() const override { return manager; }
    WeatherDLManager* DownloadManager() const override { return download; }
    // The null test has to come first: a host without a download manager answers "not ready"
    // instead of reading Initialized through a null pointer.
    bool DownloadManagerReady() const override { return download && download->Initialized; }
    bool MainWindowExists() const override { return true; }
    double Now() const override { return kNow; }
    void ShowDownloadAreaFrame(double w, double s, double e, double n) override { frames.push_back({w, s, e, n}); }
    void HideChartFrames() override
    {
        ++hides;
        // Clears the shown flags and leaves the rectangles, so a test can still see which area was
        // last set after the frames are hidden.
        areaFrames[0].second = areaFrames[1].second = false;
    }
};

// Joins the real dialog, weather manager and download manager, and replaces what lies beneath
// them: the weather component and the download control are fakes, and files go to a temporary
// program folder. Tests add list entries, drive the dialog's widgets or handlers, then read the
// widgets, the managers and the host's records.
struct WeatherDataPageTest : ::testing::Test {
    void SetUp() override
    {
        fake = std::make_shared<weather::FakeWeatherComponent>();
        fake->afterLoad = std::vector<weather::FakeWeatherComponent::Parameter>{{1, 40827.0, 40828.0}};
        // The factory is shared by the whole process and this lambda holds the fixture's address.
        // TearDown must reset it, or a later test could call into a fixture that no longer exists.
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        ASSERT_EQ(manager.Init(&view), com::S_OK);
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        control = com::makeComObject<dcam::FakeDCAMControl>();
        control->configuration = u"<Saved_Configuration><field ID=\"ProtocolType\" caption=\"c\" value=\"1\"/>"
                                 u"<group ID=\"HTTPGroup\" caption=\"c\" filter=\"f\"><field ID=\"HttpTimeout\" caption=\"c\" value=\"9\"/></group>"
                                 u"</Saved_Configuration>";
        // The manager receives a pointer to the same control the fixture keeps, so a test can
        // script answers and read the sent requests on the very object the manager talks to.
        download = std::make_unique<WeatherDLManager>([this] { return com::ComPtr<dcam::IDCAMControl>(control); });
        ASSERT_GE(download->Init(), 0) << download->LastError;
        // Both pointers are set before the dialog is built, so it never sees a host without
        // managers.
        host.manager = &manager;
        host.download = download.get();
        dlg = std::make_unique<TWeatherDlg2>(&host);
        // Replaces the modal question, which would block the test. It records caption and text and
        // returns the answer field as it stands at that moment, so a test can refuse first and
        // agree later with the same hook.
        dlg->ConfirmDialogForTesting = [this](const std::string& text, const std::string& caption) {
            questions.push_back(caption + ": " + text);
            return answer;
        };
    }
    void TearDown() override
    {
        // The order matters. A load may still be running on its thread, so it is waited for first.
        // The dialog goes next, because its host points at the download manager, and the factory
        // is reset last.
        manager.WaitForLoad();
        dlg.reset();
        download.reset();
        weather::resetWeatherFactoryForTesting();
    }
    // Writes a small file to the Weather folder and adds its entry straight to the manager's list,
    // without any description file beside it; the deletion test depends on that. Entries added
    // after the list was filled need another FillWeatherFileList or ShowDataPage before they
    // appear. Returns the full path, which is the file's key in the manager.
    std::string listedFile(const std::string& name, double start, int period)
    {
        home.writeFile("Weather/" + name, "GRIB");
        WeatherFileInfo f = fileOf((home.path() / "Weather" / name).string(), start, period);
        f.West = -30, f.South = 30, f.East = 40, f.North = 70;
        download->WeatherFiles.push_back(f);
        return f.FileName;
    }

    // Declared first and so destroyed last: the folder outlives the managers and the dialog that
    // may still have files in it.
    orveld::testing::TempProgramFolder home;
    MapView view;
    std::shared_ptr<weather::FakeWeatherComponent> fake;
    WeatherManager2 manager;
    com::ComPtr<dcam::FakeDCAMControl> control;
    std::unique_ptr<WeatherDLManager> download;
    Host host;
    std::unique_ptr<TWeatherDlg2> dlg;
    std::vector<std::string> questions;
    bool answer = true;
};

TEST_F(WeatherDataPageTest, AnEmptyListShowsItsLabelAndKeepsImport)
{
    dlg->show();
    // A click on a disabled button does nothing in Qt, so the button is enabled by hand before the
    // click that opens the page.
    dlg->sbtData->setEnabled(true);
    dlg->sbtData->click();
    ASSERT_EQ(dlg->OpenPage(), WeatherPage::Data);
    EXPECT_EQ(dlg->size(), QSize(1080, 308));
    // The table and the "no files" label share a stacked widget, so one of them shows at a time.
    // The cast relies on the table sitting directly in that stack.
    auto* area = static_cast<QStackedWidget*>(dlg->WDLsgrFiles->parentWidget());
    EXPECT_EQ(area->currentWidget(), dlg->WDLlblNoFiles);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->WDLbtnLoad, dlg->WDLbtnDelete, dlg->WDLbtnDelOld}) EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(dlg->WDLbtnImport->isEnabled());

    // A .txt closes the data page and says so.
    dlg->OpenWeatherFileDialogForTesting = [](const std::string&) { return std::string("/x/notes.txt"); };
    dlg->WDLbtnImportClick();
    EXPECT_FALSE(dlg->sbtData->isChecked());
    EXPECT_EQ(dlg->StaticTextMessage->text().toStdString(), "The specified file did not have a .grb or .xml extention.");
    // Cancelled: nothing.
    dlg->OpenWeatherFileDialogForTesting = [](const std::string&) { return std::string(); };
    dlg->WDLbtnImportClick();
}

TEST_F(WeatherDataPageTest, ListLoadsAndRefusesTheFileShown)
{
    // Version 500 is needed for the last step of this test: below it, the file already shown would
    // simply be loaded again instead of being refused.
    const EngineVersion v(500);
    const std::string a = listedFile("a.grb", kNow - 6, 10);
    listedFile("b.grb", kNow - 11, 10);
    dlg->show();
    dlg->ShowDataPage();
    ASSERT_EQ(dlg->WDLsgrFiles->rowCount(), 2);
    EXPECT_EQ(dlg->WDLsgrFiles->item(0, 1)->text(), "10");
    EXPECT_EQ(dlg->WDLsgrFiles->item(0, 2)->text(), "GFS");
    // The dialog formats the date itself, so the check asks for some text and does not fix its
    // form.
    EXPECT_FALSE(dlg->WDLsgrFiles->item(0, 0)->text().isEmpty());
    ASSERT_FALSE(host.frames.empty());   // the first file's coverage shows on the chart
    EXPECT_EQ(host.frames.back(), (std::array<double, 4>{-30, 30, 40, 70}));

    // Nothing was selected by hand, so this loads the first row. The page closes at once while the
    // load goes on in its thread, and the loaded path can be relied on only after WaitForLoad.
    dlg->WDLbtnLoadClick();
    EXPECT_FALSE(dlg->sbtData->isChecked());
    manager.WaitForLoad();
    ASSERT_EQ(manager.LoadedWeatherFile(), a);
    dlg->ShowDataPage();
    dlg->WDLbtnLoadClick();
    EXPECT_EQ(dlg->StaticTextMessage->text().toStdString(), "This weather data is already loaded.");
}

TEST_F(WeatherDataPageTest, DeletesAfterTheQuestionOnly)
{
    const EngineVersion v(402);
    listedFile("a.grb", kNow - 1, 10);
    const std::string b = listedFile("b.grb", kNow - 2, 10);
    dlg->show();
    dlg->ShowDataPage();
    // With the answer "no", both buttons must ask and then leave the list alone: two questions
    // recorded, two entries still there.
    answer = false;
    dlg->WDLbtnDeleteClick();
    dlg->WDLbtnDelOldClick();
    EXPECT_EQ(download->WeatherFiles.size(), 2u);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Delete weather file?: Are you sure you want to delete the selected weather forecast?");
    answer = true;
    dlg->WDLbtnDeleteClick();
    ASSERT_EQ(download->WeatherFiles.size(), 1u);
    EXPECT_EQ(download->WeatherFiles[0].FileName, b);
    // The file had no description to delete: the manager says so, and the list still shows what it holds.
    EXPECT_EQ(dlg->WDLsgrFiles->rowCount(), 1);
    EXPECT_EQ(dlg->StaticTextMessage->text().toStdString(), "Failed to erase weather info file!");
    // By the manager's clock the forecast is old: its deletion fails the same way, and the error shows once.
    dlg->WDLbtnDelOldClick();
    EXPECT_EQ(dlg->StaticTextMessage->text().toStdString(), "Failed to delete one or more files.");
    // The manager's error text is emptied once the dialog has shown it. Were it kept, a later
    // action that succeeds could show an old failure.
    EXPECT_TRUE(download->LastError.empty());
}

// ---- the download pages -------------------------------------------------------------------------------------

GeoRect rectDeg(double w, double s, double e, double n) { return GeoRect{deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; }

// Adds a loaded subscription with a forecast model and a cyclone product, gives the host a chart
// view, and leaves the dialog open on the data page. The base SetUp has to run first, because it
// creates the download manager and the dialog used here.
struct WeatherDownloadPagesTest : WeatherDataPageTest {
    void SetUp() override
    {
        WeatherDataPageTest::SetUp();
        WeatherSub_Product p;
        p.id = 1;
        p.name = "GFS";
        p.description = "Global forecast";
        p.validUntil = kNow + 100;
        // In square degrees, and chosen smaller than the host's view of 30 x 20 = 600, so the page
        // has to shrink the area to the limit.
        p.maxArea = 400;
        p.west = -40, p.south = 0, p.east = 40, p.north = 60;
        p.periods = {1, 3};
        p.timeSteps = {3, 6};
        p.objects[1] = WeatherSub_Object{"Pressure", "msl", 2.0, 1024, 1};
        p.objects[2] = WeatherSub_Object{"Wind", "10 m", 1.0, 512, 2};
        // Copied from the model, so it shares validity, limit and coverage; id, name and objects
        // are then replaced.
        WeatherSub_Product c = p;
        c.id = 10;
        c.name = "Cyclones";
        c.objects = {{13, WeatherSub_Object{"Cyclones", "tracks", 1.0, 56, 13}}};
        // The map key must equal the product's id, and productOrder must name the same ids.
        download->Subscription.products = {{1, p}, {10, c}};
        download->Subscription.productOrder = {1, 10};
        download->Subscription.loaded = true;
        host.view = rectDeg(-10, 30, 20, 50);   // 30 x 20 degrees
        host.centre = GeoPoint{deg2nrm(5), deg2nrm(40)};
        host.scale = 1e6;
        dlg->show();
        dlg->sbtData->setEnabled(true);
        // setChecked does not emit clicked, so the page is opened by the separate call that
        // follows.
        dlg->sbtData->setChecked(true);
        dlg->ShowDataPage();
    }
    // Chooses by product id, not by row. Setting the index from code does not emit the combo box's
    // activated signal, so the handler is called by hand. An id that is not in the box gives index
    // -1, which clears the choice.
    void chooseModel(std::int32_t id)
    {
        dlg->WDScmbModel->setCurrentIndex(dlg->WDScmbModel->findData(id));
        dlg->WDScmbModelClick();
    }
    // Takes the row in the list, not the object's id: row 0 is "Pressure", which goes into the
    // request as object 1.
    void checkParameter(int row)
    {
        dlg->WDSclbParams->item(row)->setCheckState(Qt::Checked);   // the list's check handler runs
    }
    [[nodiscard]] QWidget* page() const { return dlg->PageControlData->currentWidget(); }
    // The window as it stands, for review (ORVELD_SHOTS names a folder).
    void shot(const char* name) const
    {
        if (const char* folder = std::getenv("ORVELD_SHOTS")) EXPECT_TRUE(dlg->grab().save(QString::fromLocal8Bit(folder) + "/" + name));
    }
    [[nodiscard]] std::string message() const { return dlg->StaticTextMessage->text().toStdString(); }
    // Builds a server status from the current request with just the percentage and state number
    // changed, so it describes the same products. Call it after the request has been made, or it
    // will carry the products of an earlier or empty one.
    std::u16string state(int percentage, int stateNumber = 1)
    {
        WeatherRequest s = download->Request;
        s.Percentage = percentage;
        s.State = stateNumber;
        std::string text;
        EXPECT_TRUE(s.ToXml(text));
        return TextToUtf16(text);
    }
};

TEST_F(WeatherDownloadPagesTest, AForecastIsOrderedFollowedToItsEndAndOfferedAgain)
{
    const EngineVersion v(500);
    dlg->WDLbtnDownload->click();
    ASSERT_EQ(page(), dlg->TabDataSetupReq);
    // Two products plus the "Subscription" entry, which comes last. Nothing is chosen at first,
    // hence index -1.
    ASSERT_EQ(dlg->WDScmbModel->count(), 3);
    EXPECT_EQ(dlg->WDScmbModel->itemText(2), "Subscription");
    EXPECT_EQ(dlg->WDScmbModel->currentIndex(), -1);
    EXPECT_EQ(dlg->WDSbtnStart->text(), "Start Download");

    chooseModel(1);
    EXPECT_EQ(dlg->WDSlblDescription->text(), "Global forecast");
    EXPECT_EQ(dlg->WDScmbPeriod->currentText(), "3 days");   // the last period, the first step
    EXPECT_EQ(dlg->WDScmbTimeStep->currentText(), "3 hours");
    // The view covers 600 square degrees and the model allows 400, so the area is cut to the limit
    // and not refused.
    EXPECT_EQ(dlg->WDSlblAreaDegrees->text(), "400 sq.deg (Max 400)");
    EXPECT_TRUE(host.areaFrames[0].second);   // the model's coverage and the area on the chart
    EXPECT_TRUE(host.areaFrames[1].second);
    EXPECT_FALSE(dlg->WDSbtnStart->isEnabled());   // no parameter yet
    checkParameter(0);
    EXPECT_TRUE(dlg->WDSbtnStart->isEnabled());
    // Three days in steps of 3 hours make the 24 steps; 2 and 1024 come from the "Pressure"
    // object. That is about 20 223 bytes, or 19.7 kb, shown as 20.
    EXPECT_EQ(dlg->WDSlblEstSize->text(), "Estimated Size: 20 kb");   // (399.99 x 2 x 24 + 1024) / 1024
    shot("weather-setup.png");

    // Zoomed in past 1:500 000 the page asks to zoom out and will not start.
    host.scale = 250000;
    // Changing the host's field tells the dialog nothing; this call makes it read the scale again.
    dlg->UpdateStartButton();
    EXPECT_FALSE(dlg->WDSbtnStart->isEnabled());
    EXPECT_EQ(dlg->WDSlblEstSize->text(), kZoomOutText);
    {
        // The hint shown whole, not cut at the column's edge.
        QCoreApplication::processEvents();
        const QLabel* hint = dlg->WDSlblEstSize;
        // A wrapping label shows its whole text by growing taller, so its height is checked; one
        // that does not wrap needs the width. One pixel of slack allows for rounding.
        if (hint->wordWrap())
            EXPECT_LE(hint->heightForWidth(hint->width()), hint->height() + 1);
        else
            EXPECT_LE(hint->minimumSizeHint().width(), hint->width() + 1) << "the hint is cut";
    }
    host.scale = 1e6;
    dlg->UpdateStartButton();

    dlg->WDSbtnStart->click();
    ASSERT_EQ(control->requestsSent.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Weather" / "DCAM" / "PrevRequest.xml"));
    ASSERT_EQ(page(), dlg->TabDataReqActive);
    EXPECT_EQ(dlg->WDAlblCaption->text(), "Weather forecast request sent to server, waiting for response...");
    EXPECT_FALSE(dlg->WDAbtnLoadContinue->isEnabled());
    EXPECT_TRUE(dlg->DLTimer->isActive());
    EXPECT_EQ(dlg->DLTimer->interval(), 500);
    ASSERT_EQ(download->Request.Products.size(), 1u);
    EXPECT_EQ(download->Request.Products[0].ObjectIds, std::vector<std::int32_t>{1});
    // Shrinking keeps the view's shape of 30 to 20. With height h the width is 1.5h, so 1.5 x h x
    // h = 400 gives h = 16.33 degrees. The 0.0001 taken off keeps the area just under the limit.
    EXPECT_NEAR(download->Request.Products[0].North - download->Request.Products[0].South, std::sqrt(20.0 * 400 / 30) - 0.0001, 1e-6);

    // One scripted answer is used for each poll: first 40 per cent, then 100 per cent with state
    // 3, which ends the request. The final state and the reply file must be in place before that
    // second poll, because the manager collects them then.
    control->peeks = {{com::S_OK, state(40)}, {com::S_OK, state(100, 3)}};
    control->finalState = state(100, 3);
    control->replyFiles = {{"gfs.grb", "GRIB...7777"}};
    // The timer handler is called directly, so the test does not wait for the 500 ms interval.
    dlg->DLTimerTimer();
    EXPECT_EQ(dlg->WDAprbProgress->value(), 40);
    EXPECT_TRUE(dlg->WDAldsTimerActive->isVisible());   // the indicator turns while the window polls
    shot("weather-download.png");
    EXPECT_TRUE(dlg->DLTimer->isActive());
    dlg->DLTimerTimer();
    EXPECT_FALSE(dlg->DLTimer->isActive());
    ASSERT_EQ(page(), dlg->TabDataReqComplete);
    EXPECT_FALSE(download->RequestActive);
    EXPECT_FALSE(download->SubRequestActive);
    EXPECT_EQ(dlg->WDRClblFilesCaption->text().toStdString(), kCompleteFilesCaption);
    // The date depends on the forecast, so only the start of the line is compared. One reply file
    // arrived, so the second file label stays hidden.
    EXPECT_TRUE(dlg->WDRClblFile1->text().startsWith("GFS  (Start Date ")) << dlg->WDRClblFile1->text().toStdString();
    EXPECT_TRUE(dlg->WDRClblFile2->isHidden());
    EXPECT_FALSE(dlg->WDRCbtnLoadReturn->isHidden());
    shot("weather-complete.png");

    // "Return", then "Download New": the previous request comes back.
    dlg->WDRCbtnReturn->click();
    EXPECT_EQ(page(), dlg->TabDataLoad);
    dlg->WDLbtnDownload->click();
    // The page is filled from the previous request: model 1 with its first parameter ticked and
    // the second not. Area and parameter are both present, so the start button is enabled without
    // further input.
    EXPECT_EQ(dlg->WDScmbModel->currentData().toInt(), 1);
    EXPECT_EQ(dlg->WDSclbParams->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg->WDSclbParams->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dlg->WDSbtnStart->isEnabled());
}

TEST_F(WeatherDownloadPagesTest, RefusalsAndFailuresNeverReadAsSent)
{
    dlg->WDLbtnDownload->click();
    chooseModel(1);
    checkParameter(1);
    // Busy (170) is positive but a refusal: the message shows, the timer stays off, the page stays.
    download->RequestActive = true;
    dlg->WDSbtnStart->click();
    EXPECT_EQ(message(), FormatResultText(kWeatherBusy));
    EXPECT_FALSE(dlg->DLTimer->isActive());
    EXPECT_EQ(page(), dlg->TabDataSetupReq);
    download->RequestActive = false;
    // The control refuses the send.
    control->sendRequestResult = com::E_FAIL;
    dlg->WDSbtnStart->click();
    EXPECT_FALSE(dlg->DLTimer->isActive());
    EXPECT_EQ(page(), dlg->TabDataSetupReq);
    EXPECT_TRUE(download->LastError.empty());   // shown once, then emptied
    control->sendRequestResult = com::S_OK;

    // A poll the manager refuses stops the timer and says why; "Continue Download" asks again.
    dlg->WDSbtnStart->click();
    ASSERT_TRUE(dlg->DLTimer->isActive());
    // The request itself went out; it is the first poll that fails. The dialog must stop the
    // timer, or the same failure would come back at each interval.
    control->peeks = {{com::E_FAIL, u""}};
    dlg->DLTimerTimer();
    EXPECT_FALSE(dlg->DLTimer->isActive());
    EXPECT_FALSE(message().empty());

    // "Cancel Download" that the manager cannot do still returns to the list.
    download->RequestActive = true;
    control->getResponseResult = com::E_FAIL;
    dlg->PageControlData->setCurrentWidget(dlg->TabDataReqActive);
    dlg->WDAbtnCancelClick();
    EXPECT_EQ(page(), dlg->TabDataLoad);
    EXPECT_EQ(message(), FormatResultText(com::E_FAIL));
}

TEST_F(WeatherDownloadPagesTest, TheAreaFromTheViewOrPickedOnTheChart)
{
    dlg->WDLbtnDownload->click();
    chooseModel(1);
    EXPECT_EQ(dlg->WDSpnlArea->title(), "Area (Screen)");
    EXPECT_FALSE(dlg->WDSlblCovNorth->isHidden());

    // The view moves off the model: no data there, no area, no start.
    checkParameter(0);
    // The model reaches from 40 west to 40 east, so a view from 100 to 120 east has no overlap
    // with it.
    dlg->SetDownloadAreaFromView(rectDeg(100, 0, 120, 10));
    EXPECT_EQ(dlg->WDSlblAreaDegrees->text(), kNoModelDataText);
    EXPECT_TRUE(dlg->WDSlblCovNorth->isHidden());
    EXPECT_TRUE(AreaIsZero(dlg->downloadArea.downloadArea));
    EXPECT_FALSE(host.areaFrames[1].second);
    EXPECT_FALSE(dlg->WDSbtnStart->isEnabled());
    // The button is disabled, so click() would do nothing. Calling the handler directly shows that
    // it checks the area itself and does not rely on the button's state.
    dlg->WDSbtnStartClick();
    EXPECT_EQ(message(), kNoAreaText);
    // A subscription whose area limit is not positive: no usable area either.
    dlg->downloadArea.areaLimit = 0;
    dlg->SetDownloadAreaFromView(rectDeg(0, 30, 10, 40));
    EXPECT_EQ(dlg->WDSlblAreaDegrees->text(), kUnusableAreaText);
    dlg->downloadArea.areaLimit = 400;

    // Picking: the page waits for the chart, which reports the dragged rectangle and the end.
    dlg->WDSbtnMapCoverage->click();
    EXPECT_EQ(host.pickings, std::vector<bool>{true});
    EXPECT_EQ(dlg->WDSbtnMapCoverage->text(), "Selecting...");
    EXPECT_EQ(dlg->WDSpnlArea->title(), "Area");
    EXPECT_FALSE(dlg->TabDataSetupReq->isEnabled());
    dlg->SetDownloadAreaFromView(rectDeg(100, 0, 120, 10));   // view changes while picking change nothing
    dlg->SetPickedDownloadArea(rectDeg(0, 10, 10, 20));
    EXPECT_EQ(dlg->WDSlblAreaDegrees->text(), "100 sq.deg (Max 400)");
    // Here true ends the pick and keeps the rectangle. The page is enabled again, the picked area
    // stays framed on the chart, and the button now offers the way back to the screen area.
    dlg->SetMapAreaPicking(true);
    EXPECT_TRUE(dlg->TabDataSetupReq->isEnabled());
    EXPECT_EQ(dlg->WDSbtnMapCoverage->text(), "Select Screen");
    EXPECT_TRUE(host.areaFrames[1].second);
    EXPECT_EQ(host.areaFrames[1].first, rectDeg(0, 10, 10, 20));
    EXPECT_TRUE(dlg->WDSbtnStart->isEnabled());
    // Back to the screen area.
    dlg->WDSbtnMapCoverage->click();
    EXPECT_EQ(dlg->WDSbtnMapCoverage->text(), "Select on Map");
    // The area is taken afresh from the host's view, 600 square degrees cut to 400. The last view
    // passed in before picking, 10 x 10 degrees, would have given 100.
    EXPECT_EQ(dlg->WDSlblAreaDegrees->text(), "400 sq.deg (Max 400)");

    // An unfinished pick ends when the data page closes.
    dlg->WDSbtnMapCoverage->click();
    dlg->sbtData->click();
    // The host must be told to stop picking and the page enabled again; otherwise the chart would
    // stay in picking mode and the page would be locked when next opened.
    EXPECT_EQ(host.pickings.back(), false);
    EXPECT_TRUE(dlg->TabDataSetupReq->isEnabled());
    dlg->sbtData->click();

    // The cyclone product needs no area.
    dlg->WDLbtnDownload->click();
    chooseModel(10);
    EXPECT_TRUE(dlg->WDSpnlArea->isHidden());
    EXPECT_TRUE(dlg->WDSchbCyclones->isHidden());
    // No parameter was ticked and no area is shown, yet the start button is enabled: neither is
    // asked for with this product.
    EXPECT_TRUE(dlg->WDSbtnStart->isEnabled());
}

// The four limits of the area stand in full beside and above each other, for the widest texts a global model
// gives (three-digit longitudes, both hemisphere letters).
TEST_F(WeatherDownloadPagesTest, TheAreaLimitsShowTheirWholeText)
{
    WeatherSub_Product world = download->Subscription.products.at(1);
    world.id = 2;
    world.name = "World";
    world.west = -180, world.south = -90, world.east = 180, world.north = 90;
    download->Subscription.products[2] = world;
    download->Subscription.productOrder.push_back(2);
    dlg->WDLbtnDownload->click();
    chooseModel(2);
    // The views lie at the south-west and north-east corners, across the equator, and across most
    // of the globe. The last is about 301 x 41 degrees and is cut to the limit of 400 before its
    // edges are shown.
    for (const GeoRect& view : {rectDeg(-179.99, -89.99, -170.5, -80.25), rectDeg(170.5, 80.25, 179.99, 89.99), rectDeg(-100.5, -10.5, -90.25, 0.5),
                                rectDeg(-160.5, -20.5, 140.5, 20.5)}) {
        dlg->SetDownloadAreaFromView(view);
        // The texts have just changed. Without activating the layout and processing the events,
        // the widths measured below could belong to the previous view.
        dlg->TabDataSetupReq->layout()->activate();
        QCoreApplication::processEvents();
        for (const QLabel* limit : {dlg->WDSlblCovNorth, dlg->WDSlblCovSouth, dlg->WDSlblCovWest, dlg->WDSlblCovEast}) {
            ASSERT_FALSE(limit->isHidden()) << limit->objectName().toStdString();
            ASSERT_FALSE(limit->text().isEmpty()) << limit->objectName().toStdString();
            EXPECT_GE(limit->contentsRect().width(), limit->fontMetrics().horizontalAdvance(limit->text()))
                << limit->objectName().toStdString() << " \"" << limit->text().toStdString() << "\"";
        }
        // West and east side by side, neither over the other.
        EXPECT_LE(dlg->WDSlblCovWest->geometry().right(), dlg->WDSlblCovEast->geometry().left());
    }
    shot("weather-setup-limits.png");
}

TEST_F(WeatherDownloadPagesTest, ByHandTheRequestIsSavedAndRepliesAreLoaded)
{
    const EngineVersion v(500);
    // Type 5 is the exchange by hand. It has to be set before the setup page opens, because the
    // start button takes its text from it.
    download->Config.ProtocolType = 5;
    dlg->WDLbtnDownload->click();
    EXPECT_EQ(dlg->WDSbtnStart->text(), "Save Request File");
    chooseModel(1);
    checkParameter(0);
    // Adds the cyclone product to the same request, which is why two products are saved, the
    // second with id 10.
    dlg->WDSchbCyclones->click();
    dlg->WDSbtnStart->click();
    EXPECT_EQ(page(), dlg->TabDataSaveReq);
    EXPECT_TRUE(control->requestsSent.empty());   // nothing sent before "Select"
    WeatherRequest saved;
    ASSERT_TRUE(saved.LoadFromFile(home.path() / "Weather" / "DCAM" / "PrevRequest.xml"));
    ASSERT_EQ(saved.Products.size(), 2u);
    EXPECT_EQ(saved.Products[1].Id, 10);

    home.writeFile("replies/b.dat", "x");
    home.writeFile("replies/a.jwp", "x");
    home.writeFile("replies/notes.txt", "x");
    // A folder with a reply file's extension: the list must leave it out, just as it leaves out
    // notes.txt.
    std::filesystem::create_directories(home.path() / "replies" / "folder.jwp");
    TWeatherDlg2::ChooseFolder(dlg->WDSVaxdDirectory, home.path() / "replies");
    control->peeks = {{com::S_OK, state(0, 1)}};   // sent, waiting for reply files
    dlg->WDSVbtnSelect->click();
    ASSERT_EQ(control->requestsSent.size(), 1u);
    EXPECT_EQ(dlg->requestFolder, (home.path() / "replies").string() + "/");
    ASSERT_EQ(page(), dlg->TabDataReqActive);
    EXPECT_EQ(dlg->WDAlblCaption->text(), "Weather forecast request genererated, waiting for response file(s)...");
    EXPECT_EQ(dlg->WDAbtnLoadContinue->text(), "Load Reply Files");
    EXPECT_FALSE(dlg->WDAlblInstructions->isHidden());
    // The timer stays off, since polling is of no use until the user brings reply files.
    EXPECT_FALSE(dlg->DLTimer->isActive());

    dlg->WDAbtnLoadContinue->click();
    ASSERT_EQ(page(), dlg->TabDataLoadResponse);
    TWeatherDlg2::ChooseFolder(dlg->WDLRaxdDirectory, home.path() / "replies");
    dlg->WDLRaxdDirectoryChange();
    ASSERT_EQ(dlg->WDLRlsbFiles->count(), 2);   // regular files only, .jwp first
    EXPECT_EQ(dlg->WDLRlsbFiles->item(0)->text(), "a.jwp");
    EXPECT_EQ(dlg->WDLRlsbFiles->item(1)->text(), "b.dat");
    shot("weather-replies.png");

    // Replies at 50 per cent: the page waits for more files, timer off; at 90 the timer polls the rest.
    control->peeks = {{com::S_OK, state(50)}, {com::S_OK, state(50)}};
    dlg->WDLRbtnSelect->click();
    // Both files of the folder are handed to the control, although none was selected in the list.
    EXPECT_EQ(control->replyFilesProcessed.size(), 2u) << message();   // both, whatever is selected
    EXPECT_EQ(dlg->WDAprbProgress->value(), 50);
    EXPECT_FALSE(dlg->DLTimer->isActive());
    dlg->WDAbtnLoadContinue->click();
    control->peeks = {{com::S_OK, state(95, 2)}};
    dlg->WDLRbtnSelect->click();
    EXPECT_EQ(dlg->WDAlblCaption->text(), kRepliesArrivingByHandText);
    EXPECT_TRUE(dlg->DLTimer->isActive());
    // Stops the polling that the last reply started, so that it does not go on after the checks.
    dlg->DLTimer->stop();
}

TEST_F(WeatherDownloadPagesTest, SubscriptionAndConnectionPages)
{
    dlg->WDLbtnDownload->click();
    dlg->WDSbtnShowSub->click();
    ASSERT_EQ(page(), dlg->TabDataSubscription);
    const QString memo = dlg->WDSSmemSub->toPlainText();
    EXPECT_TRUE(memo.startsWith("GFS\nGlobal forecast\nValid until ")) << memo.toStdString();
    // Latitudes have two digits for the degrees and longitudes three. The sign becomes the letter:
    // -40 reads 040 W.
    EXPECT_TRUE(memo.contains("Area: North: 60\u00B000.00'N South: 00\u00B000.00'N East: 040\u00B000.00'E West: 040\u00B000.00'W"));
    EXPECT_TRUE(memo.contains("    - Wind  (10 m)"));
    shot("weather-subscription.png");
    dlg->WDSSbtnBack->click();
    EXPECT_EQ(page(), dlg->TabDataSetupReq);

    std::filesystem::create_directories(home.path() / "Weather" / "DCAM");
    {
        const EngineVersion v(500);
        dlg->WDSbtnConfig->click();
        ASSERT_EQ(page(), dlg->TabDataConfig);
        EXPECT_FALSE(dlg->WDCpnlCommon->isHidden());
        EXPECT_FALSE(dlg->WDCpnlHTTP->isHidden());
        EXPECT_TRUE(dlg->WDClblUnsupported->isHidden());   // never behind the fields
        EXPECT_TRUE(dlg->WDCrgpHost[1]->isHidden());   // only "Europe" from version 405 on
        EXPECT_EQ(dlg->WDCledTimeout->text(), QString::number(download->Config.Timeout));
        shot("weather-connection.png");
        // An emptied timeout is saved as 30, not as 0 and not as the value it had before, as the
        // check after saving shows.
        dlg->WDCledTimeout->clear();
        // The second protocol button stands for type 5, the exchange by hand, so the HTTP fields
        // have to disappear with it.
        dlg->WDCrgpProtocol[1]->click();
        EXPECT_TRUE(dlg->WDCpnlHTTP->isHidden());
        dlg->WDCbtnSave->click();
    }
    EXPECT_EQ(download->Config.Timeout, 30);
    EXPECT_EQ(download->Config.ProtocolType, 5);
    EXPECT_EQ(download->Config.Host, 1);
    ASSERT_EQ(page(), dlg->TabDataSetupReq) << message();
    EXPECT_EQ(dlg->WDSbtnStart->text(), "Save Request File");

    // A configuration the page cannot show leaves only the label and "Back".
    download->Config.ProtocolType = 2;
    dlg->WDSbtnConfig->click();
    EXPECT_TRUE(dlg->WDCpnlCommon->isHidden());
    EXPECT_FALSE(dlg->WDCbtnSave->isEnabled());
    EXPECT_FALSE(dlg->WDClblUnsupported->isHidden());
    EXPECT_EQ(dlg->WDClblUnsupported->text().toStdString(),
              "Current Configuration is not supported by this interface. Edit Weather/DCAM/ControlConfiguration.xml manually.");
    // E-mail (by hand) is a configuration the page shows and edits.
    download->Config.ProtocolType = 5;
    dlg->WDCbtnBack->click();
    dlg->WDSbtnConfig->click();
    EXPECT_FALSE(dlg->WDCpnlCommon->isHidden());
    EXPECT_TRUE(dlg->WDCpnlHTTP->isHidden());
    EXPECT_TRUE(dlg->WDClblUnsupported->isHidden());
    EXPECT_TRUE(dlg->WDCrgpProtocol[1]->isChecked());
    EXPECT_TRUE(dlg->WDCbtnSave->isEnabled());
    download->Config.ProtocolType = 2;
    dlg->WDSbtnConfig->click();
    // "Back" has to work on an unsupported configuration too, as it is the one way off that page.
    dlg->WDCbtnBack->click();
    EXPECT_EQ(page(), dlg->TabDataSetupReq);

    // Without a subscription only "Subscription" is offered, already chosen.
    download->Subscription.Clear();
    download->Config.ProtocolType = 1;
    // The page is set up again by hand, because clearing the subscription and changing the type do
    // not refresh it.
    dlg->InitRequestSetupPage();
    ASSERT_EQ(dlg->WDScmbModel->count(), 1);
    EXPECT_EQ(dlg->WDScmbModel->currentText(), "Subscription");
    EXPECT_EQ(dlg->WDSlblEstSize->text(), kSubscriptionEstimateText);
    EXPECT_FALSE(dlg->WDSbtnShowSub->isEnabled());
    dlg->WDSbtnStart->click();
    EXPECT_TRUE(download->SubRequestActive);
    EXPECT_EQ(dlg->WDAlblCaption->text(), "Subscription request sent to server, waiting for response...");
    dlg->DLTimer->stop();
}

TEST_F(WeatherDownloadPagesTest, DetailsOfTheSelectedAndTheDisplayedForecast)
{
    const EngineVersion v(500);
    const std::string a = listedFile("a.grb", kNow - 1, 3);
    // Wind, with id 3, stands before Pressure, with id 1, on purpose: the details must keep the
    // stored order and not sort by id.
    download->WeatherFiles[0].Objects = {WeatherSub_Object{"Wind", "", 0, 0, 3}, WeatherSub_Object{"Pressure", "", 0, 0, 1}};
    download->WeatherFiles[0].Description = "Global forecast";
    // SetUp already opened the page with an empty list, so the new entry needs this refill to
    // show.
    dlg->FillWeatherFileList();
    EXPECT_TRUE(dlg->WDLbtnSelInfo->isEnabled());
    EXPECT_FALSE(dlg->WDLbtnCurInfo->isEnabled());   // nothing of the list is displayed
    // Called directly because the button is disabled. The handler must cope with no displayed
    // forecast by showing a message and hiding the fields.
    dlg->WDLbtnCurInfoClick();
    EXPECT_EQ(dlg->WDDlblParams->text(), "No forecast is currently displayed.");
    EXPECT_TRUE(dlg->WDDlblModel->isHidden());

    dlg->WDLbtnSelInfo->click();
    ASSERT_EQ(page(), dlg->TabDataDetails);
    EXPECT_EQ(dlg->WDDgbDetails->title(), "Details for Selected Forecast");
    EXPECT_EQ(dlg->WDDlblModel->text(), "GFS");
    EXPECT_EQ(dlg->WDDlblParams->text(), "Wind, Pressure");
    EXPECT_EQ(dlg->WDDlblNorth->text(), "70\u00B000.00'N");
    EXPECT_EQ(dlg->WDDlblWest->text(), "030\u00B000.00'W");
    EXPECT_TRUE(dlg->WDDlblPeriod->text().endsWith("(Resolution: 3 hours)"));
    EXPECT_TRUE(dlg->WDDlblCyclone->isHidden());
    EXPECT_EQ(host.frames.back(), (std::array<double, 4>{-30, 30, 40, 70}));
    shot("weather-details.png");
    dlg->WDDbtnBack->click();
    EXPECT_EQ(page(), dlg->TabDataLoad);

    dlg->WDLbtnLoadClick();
    manager.WaitForLoad();
    ASSERT_EQ(manager.LoadedWeatherFile(), a);
    // The page has to be opened again after the load: that is when it finds the loaded file in the
    // list and enables the button for the displayed forecast.
    dlg->ShowDataPage();
    EXPECT_TRUE(dlg->WDLbtnCurInfo->isEnabled());
    dlg->WDLbtnCurInfo->click();
    EXPECT_EQ(dlg->WDDgbDetails->title(), "Currently Displayed Forecast Details");
    EXPECT_EQ(dlg->WDDlblModel->text(), "GFS");
}

}  // namespace
}  // namespace orveld
