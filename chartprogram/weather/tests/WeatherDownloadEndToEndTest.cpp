// The weather window ordering forecasts from a GRIB filter service on 127.0.0.1 through the download
// manager and the program's own control: the subscription arrives through the set-up page, a forecast is
// ordered there, the program shuts down in the middle of the download, and after a restart the window finds
// the request pending, continues it to the end and loads the forecast.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"
#include "platform/dcam/IDCAMControl.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"
#include "platform/weather/FakeWeatherComponent.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orveld {
namespace {

using namespace testsupport;

struct Host : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    WeatherDLManager* download = nullptr;
    WeatherManager2* Manager() const override { return manager; }
    WeatherDLManager* DownloadManager() const override { return download; }
    bool DownloadManagerReady() const override { return download && download->Initialized; }
    bool MainWindowExists() const override { return true; }
    double Now() const override { return 46000; }
    std::optional<GeoRect> LastViewArea() const override { return GeoRect{deg2nrm(-20), deg2nrm(40), deg2nrm(10), deg2nrm(60)}; }
    std::optional<GeoPoint> ViewCentre() const override { return GeoPoint{deg2nrm(-5), deg2nrm(50)}; }
    std::optional<double> ChartScale() const override { return 2e6; }
};

class WeatherDownloadEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        service.serveTestGrib();
        ASSERT_FALSE(service.body.isEmpty());
        fake = std::make_shared<weather::FakeWeatherComponent>();
        fake->afterLoad = std::vector<weather::FakeWeatherComponent::Parameter>{{1, 46000.0, 46001.0}};
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        ASSERT_EQ(weatherManager.Init(&view), com::S_OK);
        host.manager = &weatherManager;
    }
    void TearDown() override
    {
        weatherManager.WaitForLoad();
        closeProgram();
        weather::resetWeatherFactoryForTesting();
    }
    // The program starts: the manager on the real control, then the weather window with its data page open.
    void startProgram()
    {
        download = std::make_unique<WeatherDLManager>([] { return dcam::CreateDCAMControl(); });
        download->SoftwareName = "Orveld";
        download->SoftwareVersion = "4.7.0.11";
        ASSERT_EQ(download->Init(), 0) << download->LastError;
        host.download = download.get();
        window = std::make_unique<TWeatherDlg2>(&host);
        window->show();
        window->sbtData->setEnabled(true);
        window->sbtData->setChecked(true);
        window->ShowDataPage();
    }
    // The program closes: the window goes, then the manager shuts down (the exit sequence's order).
    void closeProgram()
    {
        window.reset();
        if (download) download->Shutdown();
        download.reset();
        host.download = nullptr;
    }
    [[nodiscard]] QWidget* page() const { return window->PageControlData->currentWidget(); }
    // The window's picture into $ORVELD_SHOTS, when set (to look at the pages as a user meets them).
    void shot(const char* name) const
    {
        if (const char* folder = std::getenv("ORVELD_SHOTS")) EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/" + name));
    }
    // The window's own DLTimer polls until the completion page shows.
    void waitForCompletion(const char* what)
    {
        EXPECT_TRUE(orveld::testing::waitUntil([&] { return page() == window->TabDataReqComplete; }, orveld::testing::kWaitMs, what))
            << window->StaticTextMessage->text().toStdString() << " / " << window->WDAlblCaption->text().toStdString();
    }

    EngineVersion version{500};
    orveld::testing::TempProgramFolder home;
    GribService service;
    MapView view;
    std::shared_ptr<weather::FakeWeatherComponent> fake;
    WeatherManager2 weatherManager;
    Host host;
    std::unique_ptr<WeatherDLManager> download;
    std::unique_ptr<TWeatherDlg2> window;
    bool holding = true;
};

TEST_F(WeatherDownloadEndToEnd, ShutdownInTheMiddleOfADownloadAndTheNextStartFinishesIt)
{
    startProgram();
    // The connection page's settings: the local service, no proxy.
    download->Config.ProtocolType = 1;
    download->Config.HttpHost = service.host();
    download->Config.HTTPProxyType = 1;
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;

    // Without a subscription the set-up page orders it.
    window->WDLbtnDownload->click();
    ASSERT_EQ(page(), window->TabDataSetupReq);
    ASSERT_EQ(window->WDScmbModel->currentText(), "Subscription");
    window->WDSbtnStart->click();
    waitForCompletion("the subscription");
    EXPECT_EQ(window->WDRClblFilesCaption->text(), "The subscription data was successfully downloaded.");
    ASSERT_TRUE(download->Subscription.loaded);
    window->WDRCbtnReturn->click();
    service.gets = 0;   // the subscription's look at the data centre

    // One day every six hours of the first parameter; the hour-12 part is held by the service.
    service.hold = [this](const QUrl& u) { return holding && QUrlQuery(u).queryItemValue("file").endsWith("f012"); };
    window->WDLbtnDownload->click();
    window->WDScmbModel->setCurrentIndex(window->WDScmbModel->findData(1));
    window->WDScmbModelClick();
    window->WDScmbPeriod->setCurrentIndex(0);
    window->WDScmbPeriodChange();
    window->WDScmbTimeStep->setCurrentIndex(window->WDScmbTimeStep->findData(6));
    window->WDScmbTimeStepChange();
    window->WDSclbParams->item(0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(window->WDSbtnStart->isEnabled());
    window->WDSbtnStart->click();
    ASSERT_EQ(page(), window->TabDataReqActive) << window->StaticTextMessage->text().toStdString();
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return service.gets >= 3 && window->WDAprbProgress->value() > 0; }, orveld::testing::kWaitMs,
                                           "the held hour-12 part"));
    EXPECT_GT(window->WDAprbProgress->value(), 0);
    EXPECT_LT(window->WDAprbProgress->value(), 100);
    const std::string requestId = download->Request.Id;
    closeProgram();

    holding = false;
    startProgram();
    ASSERT_TRUE(download->RequestActive);
    ASSERT_EQ(page(), window->TabDataReqActive);
    EXPECT_EQ(window->WDAlblCaption->text(), "Weather forecast request is pending, continue or cancel download...");
    ASSERT_TRUE(window->WDAbtnLoadContinue->isEnabled());
    // "Continue Download" at once, while the control resumes the missing parts by itself.
    window->WDAbtnLoadContinue->click();
    EXPECT_TRUE(window->DLTimer->isActive());
    waitForCompletion("the resumed forecast");
    EXPECT_FALSE(download->RequestActive);
    ASSERT_EQ(download->NewWeatherFiles.size(), 1u);
    EXPECT_EQ(download->NewWeatherFiles[0].FileName, (home.path() / "Weather" / "WeatherGeoDBs" / requestId).string());
    EXPECT_TRUE(window->WDRClblFile1->text().startsWith("GFS  (Start Date ")) << window->WDRClblFile1->text().toStdString();

    // "Load and Return" loads it on the loading thread.
    window->WDRCbtnLoadReturn->click();
    EXPECT_FALSE(window->sbtData->isChecked());
    weatherManager.WaitForLoad();
    EXPECT_EQ(weatherManager.LoadedWeatherFile(), download->NewWeatherFiles[0].FileName);
}

// A local port that nothing listens on any more: a connection to it is refused at once.
std::string closedLocalPort() {
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost, 0)) return {};
    const std::string port = std::to_string(closed.serverPort());
    closed.close();
    return port;
}

// No network: the data centre cannot be reached. The request ends in the failed state at the first poll
// that sees it: the reason shows once on the message page, the caption says the request failed, the
// indicator stops and nothing polls any more, so the time control stays free after "OK"; "Continue
// Download" stays offered and "Cancel Download" drops the request.
TEST_F(WeatherDownloadEndToEnd, AnUnreachableDataCentreFailsTheRequestOnceAndSaysSo)
{
    startProgram();
    const std::string port = closedLocalPort();
    ASSERT_FALSE(port.empty());
    download->Config.ProtocolType = 1;
    download->Config.HttpHost = service.host();
    download->Config.HTTPProxyType = 1;
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;

    // The subscription, while the data centre is reached; then it goes off the network.
    window->WDLbtnDownload->click();
    window->WDSbtnStart->click();
    waitForCompletion("the subscription");
    window->WDRCbtnReturn->click();
    download->Config.HttpHost = "http://127.0.0.1:" + port + "/datacenterx/DataCenter.asmx";
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;

    window->WDLbtnDownload->click();
    window->WDScmbModel->setCurrentIndex(window->WDScmbModel->findData(1));
    window->WDScmbModelClick();
    window->WDScmbPeriod->setCurrentIndex(0);
    window->WDScmbPeriodChange();
    window->WDSclbParams->item(0)->setCheckState(Qt::Checked);
    window->WDSbtnStart->click();
    ASSERT_EQ(page(), window->TabDataReqActive) << window->StaticTextMessage->text().toStdString();
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return !window->DLTimer->isActive(); }, orveld::testing::kWaitMs, "polling to end"))
        << window->WDAlblCaption->text().toStdString();
    EXPECT_EQ(window->WDAlblCaption->text().toStdString(), "Weather forecast request failed, continue or cancel download...");
    EXPECT_FALSE(window->WDAlblInstructions->isHidden());
    EXPECT_EQ(window->WDAlblInstructions->text().toStdString(), "The data centre 127.0.0.1 refused the connection.");
    EXPECT_EQ(window->PageControlLeft->currentWidget(), window->TabSheetMessage);
    EXPECT_EQ(window->StaticTextMessage->text().toStdString(), "The data centre 127.0.0.1 refused the connection.");
    EXPECT_TRUE(window->WDAldsTimerActive->isHidden());
    EXPECT_TRUE(window->WDAbtnLoadContinue->isEnabled());
    EXPECT_EQ(page(), window->TabDataReqActive);
    EXPECT_TRUE(download->RequestActive);
    shot("weather-request-failed-message.png");
    window->btnMessageOk->click();
    EXPECT_EQ(window->PageControlLeft->currentWidget(), window->TabSheetLeftMain);
    shot("weather-request-failed.png");

    // "Continue Download" tries again: a new attempt, whose failure is told again.
    window->WDAbtnLoadContinue->click();
    EXPECT_EQ(window->WDAlblCaption->text().toStdString(), "Weather forecast request sent to server, waiting for response...");
    EXPECT_TRUE(window->WDAlblInstructions->isHidden());
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return !window->DLTimer->isActive(); }, orveld::testing::kWaitMs, "the second attempt to end"));
    EXPECT_EQ(window->PageControlLeft->currentWidget(), window->TabSheetMessage);
    EXPECT_EQ(window->WDAlblCaption->text().toStdString(), "Weather forecast request failed, continue or cancel download...");
    window->btnMessageOk->click();

    window->WDAbtnCancel->click();
    EXPECT_EQ(page(), window->TabDataLoad);
    EXPECT_FALSE(download->RequestActive);
}

// "Subscription" through a proxy that cannot be reached fails as a forecast request does: the reason on the
// message page and under the progress bar, the caption says the subscription request failed, nothing says
// it was downloaded. "Continue Download" once the setting is mended brings the subscription.
TEST_F(WeatherDownloadEndToEnd, ASubscriptionThroughAnUnreachableProxyFailsAndSaysSo)
{
    startProgram();
    const std::string port = closedLocalPort();
    ASSERT_FALSE(port.empty());
    download->Config.ProtocolType = 1;
    download->Config.HttpHost = service.host();
    download->Config.HTTPProxyType = 3;
    download->Config.HTTPProxyServer = "127.0.0.1";
    download->Config.HTTPProxyPort = std::stoi(port);
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;

    window->WDLbtnDownload->click();
    ASSERT_EQ(window->WDScmbModel->currentText(), "Subscription");
    window->WDSbtnStart->click();
    ASSERT_EQ(page(), window->TabDataReqActive) << window->StaticTextMessage->text().toStdString();
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return !window->DLTimer->isActive(); }, orveld::testing::kWaitMs, "polling to end"))
        << window->WDAlblCaption->text().toStdString();
    const std::string reason = "The proxy server 127.0.0.1:" + port + " could not be reached: it refused the connection.";
    EXPECT_EQ(window->WDAlblCaption->text().toStdString(), "Subscription request failed, continue or cancel download...");
    EXPECT_EQ(window->WDAlblInstructions->text().toStdString(), reason);
    EXPECT_EQ(window->PageControlLeft->currentWidget(), window->TabSheetMessage);
    EXPECT_EQ(window->StaticTextMessage->text().toStdString(), reason);
    EXPECT_EQ(page(), window->TabDataReqActive);
    EXPECT_TRUE(window->WDAbtnLoadContinue->isEnabled());
    EXPECT_FALSE(download->Subscription.loaded);
    EXPECT_EQ(service.gets, 0);
    shot("weather-subscription-failed.png");
    window->btnMessageOk->click();

    download->Config.HTTPProxyType = 1;
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;
    window->WDAbtnLoadContinue->click();
    waitForCompletion("the subscription");
    EXPECT_EQ(window->WDRClblFilesCaption->text(), "The subscription data was successfully downloaded.");
    EXPECT_TRUE(download->Subscription.loaded);
}

// "Subscription" through a proxy that answers in the data centre's place, refusing the request or as a gateway
// that cannot reach the data centre: the subscription fails with the answer, told as a forecast request tells
// it, and is not "successfully downloaded" (found in use). "Cancel Download" drops it.
TEST_F(WeatherDownloadEndToEnd, ASubscriptionThroughAProxyThatAnswersItselfFailsAndSaysSo)
{
    startProgram();
    GribService proxy;
    download->Config.ProtocolType = 1;
    download->Config.HttpHost = service.host();
    download->Config.HTTPProxyType = 3;
    download->Config.HTTPProxyServer = "127.0.0.1";
    download->Config.HTTPProxyPort = proxy.port();
    ASSERT_EQ(download->SetConfig(), 0) << download->LastError;
    for (const char* status : {"403 Forbidden", "502 Bad Gateway"}) {
        SCOPED_TRACE(status);
        proxy.status = status;
        proxy.gets = 0;
        window->WDLbtnDownload->click();
        ASSERT_EQ(window->WDScmbModel->currentText(), "Subscription");
        window->WDSbtnStart->click();
        ASSERT_EQ(page(), window->TabDataReqActive) << window->StaticTextMessage->text().toStdString();
        ASSERT_TRUE(orveld::testing::waitUntil([&] { return !window->DLTimer->isActive(); }, orveld::testing::kWaitMs, "polling to end"))
            << window->WDAlblCaption->text().toStdString();
        const std::string reason = std::string("The data centre answered HTTP ") + status + ".";
        EXPECT_EQ(window->WDAlblCaption->text().toStdString(), "Subscription request failed, continue or cancel download...");
        EXPECT_EQ(window->WDAlblInstructions->text().toStdString(), reason);
        EXPECT_EQ(window->StaticTextMessage->text().toStdString(), reason);
        EXPECT_EQ(page(), window->TabDataReqActive);
        EXPECT_FALSE(download->Subscription.loaded);
        EXPECT_EQ(proxy.gets, 1);
        EXPECT_EQ(service.gets, 0);
        window->btnMessageOk->click();
        window->WDAbtnCancel->click();
        EXPECT_EQ(page(), window->TabDataLoad);
        EXPECT_FALSE(download->RequestActive);
    }
}

// "E-Mail" chosen on the connection page: the request set-up saves request files to be carried by hand.
// The subscription, which the control answers at once from its product list, completes at once (no request
// file, none announced); a forecast request is saved as a file and the page waits for the reply files.
TEST_F(WeatherDownloadEndToEnd, ByHandFromTheConnectionPage)
{
    startProgram();
    window->WDLbtnDownload->click();
    window->WDSbtnConfig->click();
    ASSERT_EQ(page(), window->TabDataConfig);
    EXPECT_TRUE(window->WDClblUnsupported->isHidden());
    window->WDCrgpProtocol[1]->click();
    window->WDCbtnSave->click();
    ASSERT_EQ(page(), window->TabDataSetupReq) << window->StaticTextMessage->text().toStdString();
    EXPECT_EQ(download->Config.ProtocolType, 5);
    ASSERT_EQ(window->WDSbtnStart->text(), "Save Request File");

    window->WDSbtnStart->click();
    ASSERT_EQ(page(), window->TabDataSaveReq);
    TWeatherDlg2::ChooseFolder(window->WDSVaxdDirectory, home.path());
    window->WDSVbtnSelect->click();
    ASSERT_EQ(page(), window->TabDataReqComplete) << window->WDAlblCaption->text().toStdString() << " / "
                                                  << window->WDAlblReqFileInfo->text().toStdString();
    EXPECT_EQ(window->WDRClblFilesCaption->text(), "The subscription data was successfully downloaded.");
    EXPECT_TRUE(download->Subscription.loaded);
    EXPECT_FALSE(download->RequestActive);
    window->WDRCbtnReturn->click();

    window->WDLbtnDownload->click();
    window->WDScmbModel->setCurrentIndex(window->WDScmbModel->findData(1));
    window->WDScmbModelClick();
    window->WDScmbPeriod->setCurrentIndex(0);
    window->WDScmbPeriodChange();
    window->WDSclbParams->item(0)->setCheckState(Qt::Checked);
    window->WDSbtnStart->click();
    ASSERT_EQ(page(), window->TabDataSaveReq);
    window->WDSVbtnSelect->click();
    ASSERT_EQ(page(), window->TabDataReqActive) << window->StaticTextMessage->text().toStdString();
    EXPECT_EQ(window->WDAlblCaption->text(), "Weather forecast request genererated, waiting for response file(s)...");
    EXPECT_EQ(window->WDAbtnLoadContinue->text(), "Load Reply Files");
    EXPECT_FALSE(window->DLTimer->isActive());
    shot("weather-by-hand-sent.png");
    EXPECT_TRUE(download->RequestActive);
    bool saved = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.path()))
        saved = saved || e.path().filename().string().rfind("WeatherRequest-", 0) == 0;
    EXPECT_TRUE(saved) << "the request file to send";
}

}  // namespace
}  // namespace orveld
