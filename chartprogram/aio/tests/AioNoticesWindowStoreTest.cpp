// The AIO notices window with its panel on the fixture store: picked notices listed in their order, the
// details page of the hit one with its wrapped attributes, text and picture tabs, the marks in the grid, the
// status page, the search that finds no chart cell under the notice, and the mark on the chart.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QLineEdit>

#include <map>

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/aio/AioInspectorPanel.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/TXPICREPView.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

const char* kIni = "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n";

struct QuietHost : AioNoticesHost {
    int countdown = 0;
    void LayoutPanels() override {}
    int MainWindowHeight() const override { return 1080; }
    void SetPickPosition(GeoPoint) override {}
    void SetDisplaySettingsCountdown(int seconds) override { countdown = seconds; }
    void ShowChartInspector(const com::Variant&) override {}
};

struct MarkRenderer : AioLayerRenderer {
    std::vector<AioFeatureId> selected;
    int clears = 0;
    com::HRESULT Render(const AioDrawContext*, QPainter*) override { return 0; }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>&) override { return 0; }
    int SelectFeature(std::int32_t a, std::int32_t b) override
    {
        selected.push_back({a, b});
        return 0;
    }
    int ClearSelection() override
    {
        ++clears;
        return 0;
    }
};

class WindowOnStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new testing::TempProgramFolder;
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 154;
        home->writeFile("Davodo/sdk.ini", kIni);
        std::string error;
        testing::AioSource source;
        built = testing::writeAioSource(home->path() / "medium", source, &error) &&
                testing::buildAioStore(source.folder, home->path() / "Charts/geodatabase", &error);
        buildError = error;
    }
    static void TearDownTestSuite()
    {
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 0;
        delete home;
        home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(built) << buildError;
        DavodoSdkVersion = 154;
        readIds();
        renderer = std::make_shared<MarkRenderer>();
        view.aioAreaRenderer = renderer;
        SetMainChartView(&view);
        auto h = std::make_unique<QuietHost>();
        host = h.get();
        window = std::make_unique<TDavodoAIOInspector>(std::move(h));
        window->show();
        window->resize(1200, 308);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        SetMainChartView(nullptr);
        setS63Manager(nullptr);
    }
    // Every notice of the store by name ("" for the unnamed one).
    void readIds()
    {
        auto manager = davodo::DavodoAIOManager::GetInstance();
        davodo::DavodoAIOWorkspaceProviderSP provider;
        sdk::gdb::IWorkspaceSP ws;
        ASSERT_EQ(manager->GetWorkspaceProvider(provider), sdk::kSdkOk);
        ASSERT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk);
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> all;
        ASSERT_EQ(ws->QueryFeatures(nullptr, {}, all.put()), sdk::kSdkOk);
        for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; all->Next(f.put()) == sdk::kSdkOk && f;) {
            sdk::gdb::ObjectID id;
            sdk::SDKAny name;
            std::int32_t cls = 0;
            f->GetClass(cls);
            if (cls < testing::kAioNoInformation || cls > testing::kAioPreliminary) continue;
            f->GetObjectID(id);
            const std::string n = f->GetAttribute(116, name) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(name) : "";
            ids[n] = AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
        }
        ASSERT_EQ(ids.size(), 6u);
    }
    AioFeatures all() const
    {
        AioFeatures out;
        for (const auto& [name, id] : ids) out.push_back(id);
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int row = 1; row < window->Grid()->RowCount(); ++row) out.push_back(window->Grid()->Cell(0, row));
        return out;
    }
    std::vector<std::string> tabCaptions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->TabControl->count(); ++i) out.push_back(window->TabControl->tabText(i).toStdString());
        return out;
    }

    static inline testing::TempProgramFolder* home = nullptr;
    static inline bool built = false;
    static inline std::string buildError;
    std::map<std::string, AioFeatureId> ids;
    MapView view;
    std::shared_ptr<MarkRenderer> renderer;
    QuietHost* host = nullptr;
    std::unique_ptr<TDavodoAIOInspector> window;
};

TEST_F(WindowOnStore, AllPickedWithoutAHitShowTheListInNameOrder)
{
    window->ShowFeatures(GeoPoint{}, all(), AioFeatureId{0, 0});
    EXPECT_EQ(names(), (std::vector<std::string>{"EP 7/24 (EP) Cable", "P 45/24 (P) Survey", "T 1/25 Light", "T 123/24 Wreck",
                                                 "T 9/24 Buoy", ""}));
    EXPECT_FALSE(window->ButtonDetails->isChecked());
    EXPECT_FALSE(window->PageControl->isVisibleTo(window.get()));
    EXPECT_EQ(window->Grid()->SelectedRow(), 1);
    // The Text and Image marks of the wreck's row.
    EXPECT_EQ(window->Grid()->Cell(2, 4), "X");
    EXPECT_EQ(window->Grid()->Cell(3, 4), "X");
    EXPECT_EQ(window->Grid()->Cell(3, 1), "");
    // A double click on a row opens its details; another returns to the list.
    window->FeatureGridDblClick();
    EXPECT_TRUE(window->PageControl->isVisibleTo(window.get()));
    window->FeatureGridDblClick();
    EXPECT_FALSE(window->PageControl->isVisibleTo(window.get()));
}

TEST_F(WindowOnStore, TheHitNoticeOpensItsDetailsTextAndPicture)
{
    const AioFeatureId wreck = ids.at("T 123/24 Wreck");
    window->ShowFeatures(GeoPoint{1, 2}, all(), wreck);
    EXPECT_TRUE(window->ButtonDetails->isChecked());
    EXPECT_TRUE(window->PageControl->isVisibleTo(window.get()));
    EXPECT_EQ(window->Grid()->SelectedRow(), 4);
    EXPECT_EQ(window->pickPosition, (GeoPoint{1, 2}));
    ASSERT_FALSE(renderer->selected.empty());
    EXPECT_EQ(renderer->selected.back(), wreck);
    // Attribute, text and picture tabs; the attribute list holds the notice's name.
    ASSERT_EQ(window->TabControl->count(), 3);
    EXPECT_EQ(window->TabControl->tabData(0).toInt(), -1);
    EXPECT_EQ(window->TabControl->tabData(1).toInt(), 0);
    EXPECT_EQ(window->TabControl->tabData(2).toInt(), 1000);
    bool named = false;
    for (const auto& item : window->AttributeListView->items) named = named || item.value == "T 123/24 Wreck";
    EXPECT_TRUE(named);
    // The "X" under Image opens the picture (64 x 48) with the zoom controls; zooming in reads 110%.
    window->FeatureGridClick(3, 4);
    EXPECT_EQ(window->PageControl->currentWidget(), window->PictureTab);
    EXPECT_TRUE(window->PanelZoom->isVisibleTo(window.get()));
    EXPECT_TRUE(window->PanelOptions->isVisibleTo(window.get()));
    EXPECT_EQ(window->mXPICREPView->picture().size(), QSize(64, 48));
    window->ButtonZoomInClick();
    EXPECT_EQ(window->LabelZoomPercent->text(), "110%");
    // The "X" under Text: the text file's lines.
    window->FeatureGridClick(2, 4);
    EXPECT_EQ(window->PageControl->currentWidget(), window->TextTab);
    EXPECT_FALSE(window->TextMemoControl->toPlainText().isEmpty());
    EXPECT_FALSE(window->PanelZoom->isVisibleTo(window.get()));
    // The tab chosen last is chosen again for the next notice that has it.
    EXPECT_EQ(window->LastTabIndex(), 1);
    // Hiding empties the window and takes the mark off the chart.
    window->hide();
    EXPECT_EQ(window->Grid()->RowCount(), 2);
    EXPECT_EQ(window->TabControl->count(), 0);
    EXPECT_GE(renderer->clears, 1);
}

TEST_F(WindowOnStore, StatusPageListsTheStoreCells)
{
    window->ButtonDatasets->click();
    EXPECT_TRUE(window->MemoDatasets->isVisibleTo(window.get()));
    EXPECT_FALSE(window->FeatureGrid->isVisibleTo(window.get()));
    const QStringList lines = window->MemoDatasets->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "The AIO chart database contains the following cells:");
    EXPECT_TRUE(lines.join('\n').contains("GB810001 (Edition: 3, Update: 7"));
    // Twice: one text.
    window->ButtonDatasets->click();
    window->ButtonDatasets->click();
    EXPECT_EQ(window->MemoDatasets->toPlainText().split('\n'), lines);
}

TEST_F(WindowOnStore, AFoundNoticeWithoutItsChartCellEmptiesTheWindow)
{
    S63Manager cells;
    cells.databaseState["GB500003"] = {};
    cells.databaseState["AA500001"] = {};
    setS63Manager(&cells);
    window->ShowFeatures(GeoPoint{}, all(), AioFeatureId{0, 0});
    // The main view here has no "(S63-GB)" cell under the notice: the search finds it, then empties.
    window->EditFind->setText(QStringLiteral("Wreck"));
    window->EditFindKeyDown(Qt::Key_Return);
    EXPECT_EQ(window->Grid()->RowCount(), 2);
    EXPECT_EQ(window->Grid()->Cell(0, 1), "");
    // A name no notice has: emptied as well.
    window->ShowFeatures(GeoPoint{}, all(), AioFeatureId{0, 0});
    window->EditFind->setText(QStringLiteral("Nothing"));
    window->EditFindKeyDown(Qt::Key_Return);
    EXPECT_EQ(window->Grid()->Cell(0, 1), "");
}

}  // namespace
}  // namespace orveld
