// The forecast list: age states, row texts, how listed and imported files load, and the data page over a
// download manager with a scripted control.
#include "chartprogram/weather/WeatherFileList.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "platform/dcam/FakeDCAMControl.h"
#include "platform/os/Registry.h"
#include "platform/weather/FakeWeatherComponent.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

constexpr double kNow = 40830.0;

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
    for (const Case& c : {Case{6, 10, 1}, Case{11, 10, 2}, Case{4, 10, 0}, Case{5, 10, 0}, Case{0, 0, 0}})
        EXPECT_EQ(FileAgeState(fileOf("a", kNow - c.startDaysAgo, c.period), kNow), c.state) << c.startDaysAgo << " of " << c.period;
    // Without a start date the send time dates and ages the file.
    const WeatherFileInfo sent = fileOf("b", -1.0, 10, kNow - 11);
    EXPECT_EQ(FileReferenceTime(sent), kNow - 11);
    EXPECT_EQ(FileAgeState(sent, kNow), 2);
    const auto rows = WeatherFileRows({fileOf("a", kNow - 6, 10), sent}, kNow, [](double t) { return std::to_string(static_cast<int>(t)); });
    EXPECT_EQ(rows, (std::vector<WeatherFileRow>{{1, "40824", "10", "GFS"}, {2, "40819", "10", "GFS"}}));
    EXPECT_TRUE(WeatherFileRows({}, kNow, {}).empty());

    WeatherFileInfo f = fileOf("c", 40827, 3);
    const auto date = [](double t) { return std::to_string(static_cast<int>(t)); };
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
    const Case listed[] = {
        {"/w/a.nc", 402, "", WeatherLoadKind::None},        {"/w/a.nc", 500, "", WeatherLoadKind::Thread},
        {"/w/a.Grb", 402, "", WeatherLoadKind::Thread},     {"/w/s.XML", 402, "", WeatherLoadKind::Cyclone},
        {"/w/a.grb", 500, "/w/a.grb", WeatherLoadKind::AlreadyLoaded},
        {"/w/a.grb", 402, "/w/a.grb", WeatherLoadKind::Thread},   // loaded again below 500
        {"", 500, "", WeatherLoadKind::None},
    };
    for (const Case& c : listed) EXPECT_EQ(ListedFileLoad(c.file, c.version, c.loaded), c.kind) << c.file << " at " << c.version;
    EXPECT_EQ(ImportedFileLoad("/x/storms.Xml"), WeatherLoadKind::Cyclone);
    EXPECT_EQ(ImportedFileLoad("/x/gfs.GRB"), WeatherLoadKind::Thread);
    EXPECT_EQ(ImportedFileLoad("/x/notes.txt"), WeatherLoadKind::BadExtension);
    EXPECT_EQ(ImportedFileLoad(""), WeatherLoadKind::None);

    const std::vector<WeatherFileInfo> files = {fileOf("/w/a.grb", kNow, 3), fileOf("/w/s.xml", kNow, 3)};
    EXPECT_TRUE(CurrentForecastListed(files, true, "/w/a.grb", ""));
    EXPECT_TRUE(CurrentForecastListed(files, true, "/other.grb", "/w/s.xml"));
    EXPECT_FALSE(CurrentForecastListed(files, false, "/w/a.grb", ""));
    EXPECT_FALSE(CurrentForecastListed(files, true, "/other.grb", ""));
}

struct Host : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    WeatherDLManager* download = nullptr;
    std::vector<std::array<double, 4>> frames;
    int hides = 0;
    WeatherManager2* Manager() const override { return manager; }
    WeatherDLManager* DownloadManager() const override { return download; }
    bool DownloadManagerReady() const override { return download && download->Initialized; }
    bool MainWindowExists() const override { return true; }
    double Now() const override { return kNow; }
    void ShowDownloadAreaFrame(double w, double s, double e, double n) override { frames.push_back({w, s, e, n}); }
    void HideChartFrames() override { ++hides; }
};

struct WeatherDataPageTest : ::testing::Test {
    void SetUp() override
    {
        fake = std::make_shared<weather::FakeWeatherComponent>();
        fake->afterLoad = std::vector<weather::FakeWeatherComponent::Parameter>{{1, 40827.0, 40828.0}};
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        ASSERT_EQ(manager.Init(&view), com::S_OK);
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        control = com::makeComObject<dcam::FakeDCAMControl>();
        control->configuration = u"<Saved_Configuration><field ID=\"ProtocolType\" caption=\"c\" value=\"1\"/>"
                                 u"<group ID=\"HTTPGroup\" caption=\"c\" filter=\"f\"><field ID=\"HttpTimeout\" caption=\"c\" value=\"9\"/></group>"
                                 u"</Saved_Configuration>";
        download = std::make_unique<WeatherDLManager>([this] { return com::ComPtr<dcam::IDCAMControl>(control); });
        ASSERT_GE(download->Init(), 0) << download->LastError;
        host.manager = &manager;
        host.download = download.get();
        dlg = std::make_unique<TWeatherDlg2>(&host);
        dlg->ConfirmDialog = [this](const std::string& text, const std::string& caption) {
            questions.push_back(caption + ": " + text);
            return answer;
        };
    }
    void TearDown() override
    {
        manager.WaitForLoad();
        dlg.reset();
        download.reset();
        weather::resetWeatherFactoryForTesting();
    }
    std::string listedFile(const std::string& name, double start, int period)
    {
        home.writeFile("Weather/" + name, "GRIB");
        WeatherFileInfo f = fileOf((home.path() / "Weather" / name).string(), start, period);
        f.West = -30, f.South = 30, f.East = 40, f.North = 70;
        download->WeatherFiles.push_back(f);
        return f.FileName;
    }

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
    dlg->sbtData->setEnabled(true);
    dlg->sbtData->click();
    ASSERT_EQ(dlg->OpenPage(), WeatherPage::Data);
    EXPECT_EQ(dlg->size(), QSize(1080, 308));
    auto* area = static_cast<QStackedWidget*>(dlg->WDLsgrFiles->parentWidget());
    EXPECT_EQ(area->currentWidget(), dlg->WDLlblNoFiles);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->WDLbtnLoad, dlg->WDLbtnDelete, dlg->WDLbtnDelOld}) EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(dlg->WDLbtnImport->isEnabled());

    // A .txt closes the data page and says so.
    dlg->OpenWeatherFileDialog = [](const std::string&) { return std::string("/x/notes.txt"); };
    dlg->WDLbtnImportClick();
    EXPECT_FALSE(dlg->sbtData->isChecked());
    EXPECT_EQ(dlg->StaticTextMessage->text().toStdString(), "The specified file did not have a .grb or .xml extention.");
    // Cancelled: nothing.
    dlg->OpenWeatherFileDialog = [](const std::string&) { return std::string(); };
    dlg->WDLbtnImportClick();
}

TEST_F(WeatherDataPageTest, ListLoadsAndRefusesTheFileShown)
{
    const EngineVersion v(500);
    const std::string a = listedFile("a.grb", kNow - 6, 10);
    listedFile("b.grb", kNow - 11, 10);
    dlg->show();
    dlg->ShowDataPage();
    ASSERT_EQ(dlg->WDLsgrFiles->rowCount(), 2);
    EXPECT_EQ(dlg->WDLsgrFiles->item(0, 1)->text(), "10");
    EXPECT_EQ(dlg->WDLsgrFiles->item(0, 2)->text(), "GFS");
    EXPECT_FALSE(dlg->WDLsgrFiles->item(0, 0)->text().isEmpty());
    ASSERT_FALSE(host.frames.empty());   // the first file's coverage shows on the chart
    EXPECT_EQ(host.frames.back(), (std::array<double, 4>{-30, 30, 40, 70}));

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
    EXPECT_TRUE(download->LastError.empty());
}

}  // namespace
}  // namespace orveld
