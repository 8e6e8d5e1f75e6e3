// The AIO notices window in the real main window over the fixture's AIO store and the chart database
// "(S63-GB)" holding GB500003 (the overlay switched on as the supplementary-data window does): a click of
// the query tool on the drawn T area opens the window on the notice hit first, the wreck's row selects and
// hatches it on the chart, hiding the window takes the mark off; "Wreck" + Enter in "Find notice" centres the
// main view on the notice at GB500003's compilation scale; Query Chart shows the chart objects of the pick;
// the change to night shades the shown picture.
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "platform/chartengine/TXPICREPView.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "testing/AioFixtures.h"
#include "testing/AioScene.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace orveld::mainwindowtest {
namespace {

namespace fs = std::filesystem;

// The program's own SDK configuration (as scripts/run writes it): version 1.5.4, the converter tool whose
// presence the start-up probe checks, the stores below Charts/ and the shipped portrayal files.
const char* kSdkIni =
    "[config]\r\nglobal/version/sdk_version=1.5.4\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
    "tools/s57_senc_converter=import_charts\r\nglobal/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
    "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

constexpr const char* kWreck = "T 123/24 Wreck";

QRgb rgbOf(chartengine::ColorRef c) { return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

class AioNoticesOnTheChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = fs::current_path();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        // An earlier main window of this process set up the S-63 manager, whose reader takes encrypted cells
        // only; the fixture's overlay source is plain.
        sdk::SetSencSourceReader(nullptr);
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        installTestCharts();
        home.writeFile("Davodo/sdk.ini", kSdkIni);
        home.writeFile("import_charts", "");
        std::error_code ec;
        fs::copy(ORVELD_PORTRAYAL_DATA, home.path() / "Davodo/portrayal", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::string error;
        ASSERT_TRUE(orveld::testing::writeAioSource(home.path() / "medium", source, &error)) << error;
        ASSERT_TRUE(orveld::testing::buildAioStore(source.folder, home.path() / "Charts/geodatabase", &error)) << error;
        // GB500003 in "(S63-GB)", the chart database whose cells the overlay's notices affect.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        const fs::path folder = home.path() / "Charts/avcs";
        ASSERT_EQ(db->Open(folder, "(S63-GB)"), com::S_OK);
        ASSERT_EQ(db->ImportCell(source.gb500003).result, com::S_OK);
        const auto cell = db->CellByName("GB500003");
        ASSERT_TRUE(cell);
        compilationScale = cell->compilationScale;
        db->Close();
        ASSERT_GT(compilationScale, 0);
        ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", folder.string(), "AVCS cells"), com::S_OK);
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\n(S63-GB)=1\r\n");
        // The version the probe reads from sdk.ini (the probe runs once per process).
        DavodoSdkVersion = 154;
        // As the program's entry does: every chart view holds the overlay's layer manager.
        davodo::InstallAioLayerManagerFactory();
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        setS63Manager(nullptr);
        sdk::SetSencSourceReader(nullptr);
        resetProgramState();
        SetAioLayerManagerFactory({});
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        resetEngineEnvironmentForTesting();
        fs::current_path(m_cwd);
    }

    // The main window started, the system ready, the start-up's alerts acknowledged and the main view over
    // the notices at 1:45000 with the overlay drawn.
    bool start(TForm1& form) {
        form.resize(1200, 800);
        form.show();
        FormsCreated = true;
        for (int i = 0; i < 6; ++i) form.iTimers1Timer3();
        if (!waitFor([] { return chartViewSignals().mainViewFirstPicture.load(); })) return false;
        // The start-up's last step maximises the window. On a loaded machine it comes with a later tick of the
        // once-a-second timer, and the new size reaches the widgets through the window system's queue: a
        // picture taken before that is of another size than every later one, and the comparisons below would
        // find nothing. The chart is set up once the window has the screen.
        if (!waitFor([&] {
                return form.startup().phase() == StartupPhase::Running && form.screen() != nullptr &&
                       form.frameGeometry().size() == form.screen()->availableGeometry().size();
            }))
            return ADD_FAILURE() << "the window was not maximised: " << form.frameGeometry().width() << " x " << form.frameGeometry().height(), false;
        mainWindowState().SystemReady = true;
        mainWindowState().AutoBtnDown = false;
        for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        MapView& map = *form.g_map();
        if (!map.aioLoaded) return ADD_FAILURE() << "the overlay's layer is not loaded", false;
        // The overlay switched on as the supplementary-data window's "AIO" box does.
        if (!form.mapManager()->SetSupplementaryDataVisible("(S63-GB)", 80, true, false) || !map.aioShown)
            return ADD_FAILURE() << "the overlay did not switch on", false;
        const GeoPoint centre = orveld::testing::aioSceneCentre();
        map.BeginUpdate();
        (void)map.SetCenter(&centre);
        (void)map.SetScale(45000, 0);
        map.EndUpdate(false);
        if (!settled(map)) return false;
        return waitFor([&] { return wreck(map).has_value(); });
    }
    template <class F>
    static bool waitFor(F done, int ms = orveld::testing::kWaitMs) {
        return orveld::testing::waitUntil(done, ms);
    }
    // Waits until the view's picture shows its current state.
    static bool settled(MapView& v) {
        // The picture drawn for this state (size, centre, scale, rotation and palette), with no pass under way.
        return waitFor([&] { return !v.bkDrawing && v.ShowsCurrentState(); }, orveld::testing::kPictureWaitMs);
    }
    static davodo::DavodoAIOLayerRenderer* notices(MapView& map) {
        return dynamic_cast<davodo::DavodoAIOLayerRenderer*>(map.aioAreaRenderer.get());
    }
    // The wreck's id as the last pass drew it, with its drawn path.
    static std::optional<std::pair<AioFeatureId, sdk::geometry::GeometryPathSP>> wreck(MapView& map) {
        davodo::DavodoAIOLayerRenderer* r = notices(map);
        davodo::RenderedFeatureMap drawn;
        if (!r || r->CopyRenderedFeatureMap(drawn) != sdk::kSdkOk) return std::nullopt;
        for (const auto& [id, f] : drawn) {
            sdk::SDKAny name;
            if (f.feature->GetAttribute(davodo::kAttributeObjectName, name) == sdk::kSdkOk && sdk::GetAnyValue<std::string>(name) == kWreck)
                return std::make_pair(AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)}, f.path);
        }
        return std::nullopt;
    }
    // A point inside the drawn wreck, in the chart box's pixels (the overlay draws logical (x, y) at
    // (W / 2 + x, H / 2 - y)).
    static std::optional<QPoint> insideWreck(TForm1& form) {
        const auto w = wreck(*form.g_map());
        if (!w) return std::nullopt;
        sdk::geometry::GeometryPathUtilsSP utils;
        if (w->second->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()) != sdk::kSdkOk) return std::nullopt;
        sdk::RectF b;
        if (utils->GetBounds(sdk::kIdentityMatrix, b) != sdk::kSdkOk) return std::nullopt;
        // The inside point nearest the middle, with its four neighbours inside too.
        std::optional<QPoint> best;
        int bestDistance = 0;
        const QPoint middle(static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
        const auto inside = [&](int x, int y) {
            bool in = false;
            (void)utils->IsPointInside({static_cast<float>(x), static_cast<float>(y)}, sdk::kIdentityMatrix, in);
            return in;
        };
        for (int y = static_cast<int>(b.y); y <= b.y + b.height; ++y)
            for (int x = static_cast<int>(b.x); x <= b.x + b.width; ++x) {
                const int distance = (QPoint(x, y) - middle).manhattanLength();
                if (best && distance >= bestDistance) continue;
                if (inside(x, y) && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1))
                    best = QPoint(x, y), bestDistance = distance;
            }
        if (!best) return ADD_FAILURE() << "no point inside the drawn wreck, bounds " << b.x << " " << b.y << " " << b.width << " " << b.height, std::nullopt;
        return QPoint(form.MapPanel->width() / 2 + best->x(), form.MapPanel->height() / 2 - best->y());
    }
    static QImage picture(MapView& map) {
        const auto lock = map.LockPicture();
        return map.front.image.copy();
    }
    // Pixels turned towards the selection's magenta (CHMGD) from one picture to the other.
    static int towardsMagenta(MapView& map, const QImage& from, const QImage& to) {
        const QRgb magenta = rgbOf(map.GetS52Colour(8, 0));
        const auto distance = [&](QRgb c) {
            return std::abs(qRed(c) - qRed(magenta)) + std::abs(qGreen(c) - qGreen(magenta)) + std::abs(qBlue(c) - qBlue(magenta));
        };
        int n = 0;
        if (from.size() != to.size()) return 0;
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                if (distance(to.pixel(x, y)) + 60 < distance(from.pixel(x, y))) ++n;
        return n;
    }
    static std::optional<AioFeatureId> selectedOnTheChart(MapView& map) {
        sdk::gdb::ObjectID id{};
        davodo::DavodoAIOLayerRenderer* r = notices(map);
        if (!r || r->GetSelectedFeature(id) != sdk::kSdkOk || id == sdk::gdb::ObjectID{}) return std::nullopt;
        return AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
    }
    // The query tool's click at a chart-box pixel (the pointer moved there first, as a user's hand does).
    // The pick reads what the last finished pass drew: the click comes on the picture of the pass it picks from.
    static void queryClick(TForm1& form, QPoint at) {
        form.toolButton("QueryBtn")->setChecked(true);
        QTest::mouseMove(form.MapPanel, at);
        EXPECT_TRUE(settled(*form.g_map()));
        QTest::mouseClick(form.MapPanel, Qt::LeftButton, {}, at);
    }
    static std::string selectedName(TDavodoAIOInspector& window) {
        return window.Grid()->Cell(0, window.Grid()->SelectedRow());
    }
    // Saves the main window with the notices window over it when ORVELD_SHOTS names a folder.
    static void shot(TForm1& form, QWidget& window, const char* name) {
        const char* shots = std::getenv("ORVELD_SHOTS");
        if (shots == nullptr) return;
        (void)settled(*form.g_map());
        form.RefreshChartView();
        form.RefreshDisplay(true);
        QCoreApplication::processEvents();
        QImage whole = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (window.isVisible()) {
            QPainter p(&whole);
            p.drawPixmap(window.mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0)), window.grab());
        }
        EXPECT_TRUE(whole.save(QString::fromLocal8Bit(shots) + "/" + QString::fromLatin1(name)));
    }

    orveld::testing::TempProgramFolder home;
    orveld::testing::AioSource source;
    std::int32_t compilationScale = 0;

private:
    fs::path m_cwd;
};

// The query tool's click on the drawn T area: the window opens with every drawn notice listed and the wreck
// selected on the chart with its details shown. The fixture's N.I. area shares the T area's outline and has the
// lower id, so the click hits both; the unnamed no-information area yields to the notice drawn on it. Choosing
// the wreck's row keeps the wreck and the chart hatches it. Hiding the window empties it and takes the mark off
// the chart.
TEST_F(AioNoticesOnTheChartTest, AClickOnTheDrawnTAreaOpensTheWindowSelectedAndHatchedUntilHidden) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    MapView& map = *form.g_map();
    const auto wreckId = wreck(map)->first;
    const std::optional<QPoint> at = insideWreck(form);
    ASSERT_TRUE(at);
    AioFeatures hits;
    ASSERT_EQ(map.aioAreaRenderer->HitTest(at->x() - form.MapPanel->width() / 2, form.MapPanel->height() / 2 - at->y(), hits), com::S_OK);
    ASSERT_NE(std::find(hits.begin(), hits.end(), wreckId), hits.end()) << "the click point lies on the drawn wreck";
    const QImage plain = picture(map);

    queryClick(form, *at);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.ButtonDetails->isChecked());
    EXPECT_EQ(window.pickPosition, chartInputState().CursorPos);
    // Every drawn notice is listed (the unnamed N.I. area last).
    EXPECT_EQ(window.Grid()->RowCount(), 1 + 6);
    ASSERT_GE(hits.size(), 2u) << "the N.I. area lies under the wreck";
    EXPECT_EQ(selectedOnTheChart(map), wreckId) << "the click selected the area under the wreck";
    EXPECT_EQ(selectedName(window), kWreck);

    int wreckRow = 0;
    for (int row = 1; row < window.Grid()->RowCount(); ++row)
        if (window.Grid()->Cell(0, row) == kWreck) wreckRow = row;
    ASSERT_GT(wreckRow, 0);
    window.FeatureGrid->setCurrentCell(wreckRow - 1, 0);
    EXPECT_EQ(selectedName(window), kWreck);
    EXPECT_EQ(selectedOnTheChart(map), wreckId);
    bool named = false;
    for (const auto& item : window.AttributeListView->items) named = named || item.value == kWreck;
    EXPECT_TRUE(named) << "the details show the wreck's attributes";
    EXPECT_TRUE(waitFor([&] { return towardsMagenta(map, plain, picture(map)) > 0; })) << "the chart hatches the wreck";
    shot(form, window, "h67-click-details.png");

    window.hide();
    EXPECT_FALSE(selectedOnTheChart(map).has_value());
    EXPECT_EQ(window.Grid()->RowCount(), 2) << "hiding empties the list";
    EXPECT_TRUE(waitFor([&] { return towardsMagenta(map, plain, picture(map)) == 0; })) << "the hatching leaves the chart";
    form.toolButton("QueryBtn")->setChecked(false);
    form.ExitExecute();
}

// Reported by users: the query click on a notice opened the chart object inspector at 1:50 000 but the notices
// window at 1:30 000. The pick follows what the pass drew at either scale: a click on the drawn wreck opens the
// notices window and leaves the inspector shut. (The click they made at 1:50 000 fell beside the small drawn
// notice, inside the chart's own hatched cell area, where the inspector is the right answer.)
TEST_F(AioNoticesOnTheChartTest, AQueryClickOnADrawnNoticeOpensTheNoticesWindowAtEveryScale) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    TCM93Inspector inspector;
    MapView& map = *form.g_map();
    for (const double scale : {30000.0, 50000.0}) {
        window.hide();
        inspector.hide();
        map.BeginUpdate();
        (void)map.SetScale(scale, 0);
        map.EndUpdate(false);
        ASSERT_TRUE(settled(map)) << "1:" << scale;
        ASSERT_TRUE(waitFor([&] { return wreck(map).has_value(); })) << "the wreck drawn at 1:" << scale;
        const std::optional<QPoint> at = insideWreck(form);
        ASSERT_TRUE(at) << "1:" << scale;
        queryClick(form, *at);
        EXPECT_TRUE(window.isVisible()) << "1:" << scale;
        EXPECT_FALSE(inspector.isVisible()) << "1:" << scale;
    }
    form.toolButton("QueryBtn")->setChecked(false);
    form.ExitExecute();
}

// "Wreck" + Enter in "Find notice" with GB500003 among the loader's installed cells: the main view centres
// on the wreck at GB500003's compilation scale and the window shows the wreck; Query Chart then hides the
// window, takes the mark off and shows the chart objects at the pick in the chart object inspector.
TEST_F(AioNoticesOnTheChartTest, FindingTheWreckCentresTheChartOnItAndQueryChartShowsTheChartObjects) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    TCM93Inspector inspector;
    MapView& map = *form.g_map();
    const AioFeatureId wreckId = wreck(map)->first;
    // The loader's list of installed cells, read from the chart database as a load leaves it.
    S63Manager cells;
    ASSERT_EQ(cells.RefreshDatabaseState("(S63-GB)", cells.databaseState, nullptr), 0);
    ASSERT_EQ(cells.databaseState.count("GB500003"), 1u);
    setS63Manager(&cells);
    // Away from the notices at another scale first.
    const GeoPoint away{map.centreLon + deg2nrm(0.2), map.centreLat - deg2nrm(0.1)};
    map.BeginUpdate();
    (void)map.SetCenter(&away);
    (void)map.SetScale(90000, 0);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));

    window.show();
    window.EditFind->setText(QStringLiteral("Wreck"));
    QTest::keyClick(window.EditFind, Qt::Key_Return);
    EXPECT_EQ(map.scale, static_cast<double>(compilationScale));
    EXPECT_EQ(selectedName(window), kWreck);
    EXPECT_EQ(selectedOnTheChart(map), wreckId);
    // Once drawn there, the wreck lies under the view's centre.
    ASSERT_TRUE(settled(map));
    AioFeatures hits;
    ASSERT_TRUE(waitFor([&] {
        hits.clear();
        return map.aioAreaRenderer && map.aioAreaRenderer->HitTest(0, 0, hits) == com::S_OK && !hits.empty();
    }));
    EXPECT_NE(std::find(hits.begin(), hits.end(), wreckId), hits.end());
    shot(form, window, "h67-find-wreck.png");

    // Query Chart: the pick position is the notice's centre; the inspector lists the chart's objects there.
    window.ButtonChart->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(selectedOnTheChart(map).has_value());
    ASSERT_TRUE(inspector.isVisible());
    ASSERT_GT(inspector.XObjectInspector1->topLevelItemCount(), 0);
    QStringList objects;
    for (int i = 0; i < inspector.XObjectInspector1->topLevelItemCount(); ++i) {
        objects << inspector.XObjectInspector1->topLevelItem(i)->text(0);
        EXPECT_EQ(inspector.XObjectInspector1->topLevelItem(i)->text(1), QStringLiteral("(S63-GB)"));
    }
    // The wreck's area was made from one of GB500003's depth areas.
    EXPECT_TRUE(objects.join('|').contains(QStringLiteral("DEPARE"), Qt::CaseInsensitive) ||
                objects.join('|').contains(QStringLiteral("Depth area"), Qt::CaseInsensitive))
        << objects.join('|').toStdString();
    shot(form, inspector, "h67-query-chart.png");
    form.ExitExecute();
}

// The operator's way to the notice search: the query click opens the window beside the details of the notice
// hit, "Options" (where the window shows it) opens the options area, a click into "Find notice", "Wreck" typed
// and Enter: the chart goes to the wreck and the window shows it. Each control is clicked where the window
// shows it: the control under that point is the one meant, or the operator could not reach it.
TEST_F(AioNoticesOnTheChartTest, TheOperatorFindsTheWreckThroughTheWindowsOptions) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    MapView& map = *form.g_map();
    S63Manager cells;
    ASSERT_EQ(cells.RefreshDatabaseState("(S63-GB)", cells.databaseState, nullptr), 0);
    setS63Manager(&cells);
    const std::optional<QPoint> at = insideWreck(form);
    ASSERT_TRUE(at);
    queryClick(form, *at);
    ASSERT_TRUE(window.isVisible());
    ASSERT_TRUE(window.ButtonDetails->isChecked()) << "the window opens beside the details";
    QApplication::processEvents();
    const auto clickAsSeen = [&](QWidget* control) {
        const QPoint centre = control->mapTo(&window, control->rect().center());
        QWidget* seen = window.childAt(centre);
        EXPECT_TRUE(seen == control || control->isAncestorOf(seen))
            << control->objectName().toStdString() << " is covered by " << (seen ? seen->objectName().toStdString() : "nothing") << " at "
            << centre.x() << "," << centre.y();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QApplication::processEvents();
    };
    clickAsSeen(window.ButtonOptions);
    ASSERT_TRUE(window.EditFind->isVisible()) << "\"Find notice\" shows with Options down";
    // Away from the notices at another scale, as after the operator's own panning.
    const GeoPoint away{map.centreLon + deg2nrm(0.2), map.centreLat - deg2nrm(0.1)};
    map.BeginUpdate();
    (void)map.SetCenter(&away);
    (void)map.SetScale(90000, 0);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));
    clickAsSeen(window.EditFind);
    QTest::keyClicks(window.EditFind, QStringLiteral("Wreck"));
    QTest::keyClick(window.EditFind, Qt::Key_Return);
    EXPECT_EQ(map.scale, static_cast<double>(compilationScale));
    EXPECT_EQ(selectedName(window), kWreck);
    shot(form, window, "h80b-find-through-options.png");
    form.toolButton("QueryBtn")->setChecked(false);
    form.ExitExecute();
}

// At start no chart load has filled the loader's cell list yet: "Wreck" + Enter takes the installed cells of
// the overlay's chart database "(S63-GB)" from the loader's state file of that database, or from the chart
// engine when there is no such file, and leaves the loader's own list as it is. A state file without a cell of
// producer "GB" gives no candidate, and the chart stays where it is.
TEST_F(AioNoticesOnTheChartTest, FindingTheWreckAtStartTakesTheOverlayDatabasesInstalledCells) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    MapView& map = *form.g_map();
    S63Manager cells;
    setS63Manager(&cells);
    DatabaseStateMap installed;
    ASSERT_EQ(cells.RefreshDatabaseState("(S63-GB)", installed, nullptr), 0);
    ASSERT_EQ(installed.count("GB500003"), 1u);
    S57_VerifyData other = installed.at("GB500003");
    other.Name = "AA500001";
    const fs::path stateFile = home.path() / "S63SYS" / "S63-GB contents.csv";
    fs::create_directories(stateFile.parent_path());
    window.show();
    struct Case {
        const char* what;
        std::optional<DatabaseStateMap> stateFile;
        bool centres;
    };
    for (const Case& c : {Case{"no state file: the chart engine's cells", std::nullopt, true},
                          Case{"the state file's cells", installed, true},
                          Case{"a state file without a GB cell", DatabaseStateMap{{"AA500001", other}}, false}}) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(stateFile, ec);
        if (c.stateFile) ASSERT_EQ(cells.SaveDatabaseContents("(S63-GB)", *c.stateFile), 0);
        const GeoPoint away{orveld::testing::aioSceneCentre().x + deg2nrm(0.2), orveld::testing::aioSceneCentre().y - deg2nrm(0.1)};
        map.BeginUpdate();
        (void)map.SetCenter(&away);
        (void)map.SetScale(90000, 0);
        map.EndUpdate(false);
        ASSERT_TRUE(settled(map));
        window.EditFind->setText(QStringLiteral("Wreck"));
        QTest::keyClick(window.EditFind, Qt::Key_Return);
        EXPECT_EQ(map.scale, c.centres ? static_cast<double>(compilationScale) : 90000.0);
        if (c.centres) EXPECT_EQ(selectedName(window), kWreck);
        else EXPECT_TRUE(map.centreLon == away.x && map.centreLat == away.y);
        EXPECT_TRUE(cells.databaseState.empty()) << "the loader's list is the loader's";
    }
    form.ExitExecute();
}

// The wreck's picture on the Image tab is drawn as read by day; the change to night shades it by 90 % at the
// 100 ms tick's palette pass.
TEST_F(AioNoticesOnTheChartTest, TheChangeToNightShadesTheShownPicture) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    TDavodoAIOInspector window(std::make_unique<AioNoticesWiring>());
    const std::optional<QPoint> at = insideWreck(form);
    ASSERT_TRUE(at);
    queryClick(form, *at);
    ASSERT_TRUE(window.isVisible());
    for (int row = 1; row < window.Grid()->RowCount(); ++row)
        if (window.Grid()->Cell(0, row) == kWreck) window.FeatureGrid->setCurrentCell(row - 1, 0);
    ASSERT_EQ(selectedName(window), kWreck);
    window.FeatureGridClick(3, window.Grid()->SelectedRow());
    ASSERT_EQ(window.PageControl->currentWidget(), window.PictureTab);
    const QImage day = window.mXPICREPView->picture();
    ASSERT_FALSE(day.isNull());
    EXPECT_EQ(window.mXPICREPView->shading(), 0);

    form.ViewColourScheme(2);
    ASSERT_EQ(form.g_map()->paletteType, 4);
    ASSERT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return !requestFlags().PaletteChangePending;
    }));
    EXPECT_EQ(window.mXPICREPView->shading(), 90);
    const QImage night = window.mXPICREPView->picture();
    ASSERT_EQ(night.size(), day.size());
    int off = 0;
    for (int y = 0; y < day.height(); ++y)
        for (int x = 0; x < day.width(); ++x) {
            const QRgb d = day.pixel(x, y), n = night.pixel(x, y);
            for (const auto& [a, b] : {std::pair{qRed(d), qRed(n)}, std::pair{qGreen(d), qGreen(n)}, std::pair{qBlue(d), qBlue(n)}})
                off += std::abs(a * 10 / 100 - b) > 1;
        }
    EXPECT_EQ(off, 0) << "every channel at 10 % of the day's";
    shot(form, window, "h67-night-picture.png");
    form.ExitExecute();
}

// The operator's stored choice for the overlay ("Supplementary.ini", [(S63-GB)] 80) comes back with the start,
// which shows the S 52 presentation: on stays on, off stays off.
class StoredOverlaySwitchTest : public AioNoticesOnTheChartTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(StoredOverlaySwitchTest, TheStartInS52RestoresTheStoredOverlaySwitch) {
    const auto [stored, shown] = GetParam();
    home.writeFile("Supplementary.ini", std::string("[(S63-GB)]\r\n80=") + stored + "\r\n");
    TForm1 form;
    form.resize(1200, 800);
    form.show();
    FormsCreated = true;
    for (int i = 0; i < 6 && form.startup().phase() != StartupPhase::Running; ++i) form.iTimers1Timer3();
    ASSERT_EQ(form.startup().phase(), StartupPhase::Running) << "the start-up's last step ran";
    ASSERT_TRUE(waitFor([] { return chartViewSignals().mainViewFirstPicture.load(); }));
    MapView& map = *form.g_map();
    EXPECT_TRUE(map.aioLoaded);
    EXPECT_EQ(settingsImage().get(SettingsFields::pres_mode), 0) << "the start shows S 52";
    EXPECT_EQ(map.aioShown, shown);
    std::vector<TMapSupplementaryData> sets;
    form.mapManager()->GetSupplementaryData("(S63-GB)", &sets);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].visible != 0, shown) << "the supplementary-data window shows the same state";
    if (shown) {
        const GeoPoint centre = orveld::testing::aioSceneCentre();
        map.BeginUpdate();
        (void)map.SetCenter(&centre);
        (void)map.SetScale(45000, 0);
        map.EndUpdate(false);
        EXPECT_TRUE(waitFor([&] { return wreck(map).has_value(); })) << "the overlay is drawn over the notices";
    }
    form.ExitExecute();
}

INSTANTIATE_TEST_SUITE_P(StoredOnOrOff, StoredOverlaySwitchTest,
                         ::testing::Values(std::pair<const char*, bool>{"1", true}, std::pair<const char*, bool>{"0", false}));

}  // namespace
}  // namespace orveld::mainwindowtest
