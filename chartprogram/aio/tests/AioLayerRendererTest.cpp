/*
 * Runs the AIO notice renderer, its layer manager, the damaged-store warning and the texture
 * write-back against a fixture store and checks what they draw, record, report and refuse. A
 * drawing test installs the store first, centres a PassCanvas on the notice cell's envelope,
 * renders through a QPainter and then reads the result from the picture, the rendered-feature map
 * or a hit test. The canvas supplies the projection and the shown chart cells, which decide where
 * notices may appear. The manager singleton, the message box handler and the list of stores
 * already reported outlive a single call, so tests set or reset them before relying on them.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/AioStoreCheck.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/tests/AioTestSupport.h"
#include "testing/FullDiskVfs.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"

namespace orveld::davodo {
namespace {

namespace fs = std::filesystem;
using sdk::gdb::ObjectID;

constexpr sdk::SDKResult kNotFound = sdk::kSdkNotFound;
// The renderer answers this one code for quite different refusals, such as a null context, an
// unsuitable picture or a failed notice, so an expectation on it does not tell which check
// refused.
constexpr sdk::SDKResult kFailed = sdk::kSdkInternalError;

// The drawing record of a view as a pass sees it: an 800 x 600 picture, a projection over the fixture's
// notices and the chart database "(S63-GB)" showing GB500003 with the given coverage (picture pixels).
struct PassCanvas {
    // The projection has no centre or scale until showEnvelope() is called. A test that expects
    // notices to be drawn needs that call after the store is installed, because the envelope is
    // read from the store.
    explicit PassCanvas(const fs::path& folder, const std::string& databaseName = "(S63-GB)")
    {
        picture.fill(QColor(200, 220, 240));
        avcs = com::makeComObject<chartengine::ChartDatabase>();
        (void)avcs->Open(folder, databaseName);
        info = com::makeComObject<chartengine::GeoInfo>();
        // The logical rectangle has its origin in the middle of the picture and y pointing up.
        // Picture pixel x = 0 is logical -400, x = 400 is logical 0 and x = 800 is logical 400.
        context.left = -400;
        context.top = 300;
        context.right = 400;
        context.bottom = -300;
        // The context holds plain pointers into this object and to the chart record it owns, so
        // the canvas has to outlive any pass that uses the context, and a copied canvas would
        // still point at the first one's members.
        context.projection = &projection;
        context.viewport = &viewport;
        context.info = info.get();
    }
    // Centres the projection on an envelope, fitting it into 700 x 500 pixels.
    void showEnvelope(const sdk::gdb::Envelope& e)
    {
        // The midpoint is averaged in degrees and turned back into the envelope's own unit, which
        // is what the projection is given as its centre.
        const GeoPoint centre{deg2nrm((nrm2deg(e.west) + nrm2deg(e.east)) / 2), deg2nrm((nrm2deg(e.south) + nrm2deg(e.north)) / 2)};
        (void)projection.SetInit({10000, centre.x, centre.y, 2000, 2000, 3779.5, 3779.5});
        // The projection is set up twice. At the trial scale of 10000 the envelope is measured in
        // plane units, and the scale is then multiplied by how far it overshoots or undershoots
        // 700 x 500.
        const auto r = projection.GeoRectToPlane({e.west, e.south, e.east, e.north});
        // The larger ratio wins so that both sides fit. An envelope measuring 1400 x 500 gives
        // max(2, 1) = 2 and a scale of 20000; one measuring 35 x 20 gives 0.05, and the resulting
        // 500 is raised to the lower limit of 1000.
        const double factor = std::max((r.x2 - r.x1) / 700.0, (r.y2 - r.y1) / 500.0);
        (void)projection.SetInit({static_cast<std::uint32_t>(std::max(1000.0, 10000 * factor)), centre.x, centre.y, 2000, 2000, 3779.5, 3779.5});
    }
    // Coverage is in picture pixels, not in the logical coordinates of the context. Ids count up
    // from 1 in the order of the calls, and the visible-cells test relies on the second cell
    // having id 2.
    void addCell(const std::string& name, const QPolygonF& coverage)
    {
        chartengine::GeoInfo::DrawnCell cell;
        cell.database = avcs;
        cell.cell.id = ++cells;
        cell.cell.name = name;
        cell.coveragePixels = {coverage};
        info->AddCell(cell);
    }
    QImage picture{800, 600, QImage::Format_ARGB32_Premultiplied};
    chartengine::GeoProjection projection;
    chartengine::GeoViewport viewport;
    chartengine::ChartDatabasePtr avcs;
    com::ComPtr<chartengine::GeoInfo> info;
    AioDrawContext context;
    std::int64_t cells = 0;
};

// Pixels of the picture in a colour (exactly).
int countColour(const QImage& image, QRgb colour, QRect within = {})
{
    if (within.isNull()) within = image.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

class AioLayerRendererTest : public AioSdkTest {
protected:
    void SetUp() override
    {
        AioSdkTest::SetUp();
        // Taken after the base set-up and given back before the base tear-down, so the fixture
        // holds the manager just while the base environment stands.
        manager = DavodoAIOManager::GetInstance();
        ASSERT_TRUE(manager);
    }
    void TearDown() override
    {
        manager.reset();
        AioSdkTest::TearDown();
    }
    // The GB810001 cell's envelope from the store.
    sdk::gdb::Envelope noticeCellEnvelope()
    {
        // Needs installStore() to have run. The checks are EXPECT and ADD_FAILURE because the
        // ASSERT macros return without a value and so cannot be used in a function that returns an
        // envelope.
        DavodoAIOWorkspaceProviderSP provider;
        sdk::gdb::IWorkspaceSP workspace;
        EXPECT_EQ(manager->GetWorkspaceProvider(provider), sdk::kSdkOk);
        EXPECT_EQ(provider->GetWorkspace(workspace), sdk::kSdkOk);
        sdk::SDKRefPtr<sdk::gdb::IEnumFeatureDataset> datasets;
        EXPECT_EQ(workspace->QueryDatasets(nullptr, datasets.put()), sdk::kSdkOk);
        sdk::SDKRefPtr<sdk::gdb::IFeatureDataset> ds;
        while (datasets->Next(ds.put()) == sdk::kSdkOk && ds) {
            std::string name;
            (void)ds->GetName(name);
            sdk::gdb::Envelope e;
            if (name == "GB810001" && ds->GetEnvelope(e) == sdk::kSdkOk) return e;
        }
        ADD_FAILURE() << "no GB810001 in the store";
        return {};
    }
    DavodoAIOLayerRendererSP newRenderer() { return DavodoAIOLayerRendererSP(new DavodoAIOLayerRenderer(manager)); }
    // The names (OBJNAM, or the class for none) of the notices the last pass drew, in map order.
    static std::vector<std::string> drawnNames(DavodoAIOLayerRenderer& r)
    {
        RenderedFeatureMap map;
        EXPECT_EQ(r.CopyRenderedFeatureMap(map), sdk::kSdkOk);
        std::vector<std::string> names;
        // The order follows the map's ascending object ids, not the order of drawing. A notice
        // without a name shows up as its class number in text, for example "21384".
        for (const auto& [id, f] : map) {
            sdk::SDKAny v;
            names.push_back(f.feature->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(v)
                                                                                             : std::to_string(f.classCode));
        }
        return names;
    }
    DavodoAIOManagerSP manager;
};

// --- layer manager ---------------------------------------------------------------------------------------------

TEST_F(AioLayerRendererTest, TheLayerManagerMakesBothRenderersWithOrWithoutAStore)
{
    DavodoAIOLayerManagerSP layers(new DavodoAIOLayerManager);
    // A recognisable non-null value, so that the next check can tell that a refused query leaves
    // the caller's pointer as it was instead of clearing it.
    void* untouched = &layers;
    EXPECT_EQ(layers->QueryInterface(sdk::MakeSdkId("ISDKComponent"), &untouched), sdk::kSdkNotImplemented);
    EXPECT_EQ(untouched, &layers);
    // The smart pointer holds the one reference, so AddRef gives 2 and Release brings it back to
    // 1. The pair has to stay balanced, or the object would leak or be freed too early.
    EXPECT_EQ(layers->AddRef(), 2);
    EXPECT_EQ(layers->Release(), 1);

    DavodoAIOLayerRendererSP notices;
    DavodoAIOTextLayerRendererSP texts;
    // The missing store is reported in the result, yet both renderers are still made. A caller
    // must therefore not take this code to mean that the pointers are empty.
    EXPECT_EQ(layers->CreateRenderers(notices, texts), kNotFound) << "no store yet";
    EXPECT_TRUE(notices);
    EXPECT_TRUE(texts);
    installStore();
    // Just the address is kept for comparison. It is not dereferenced, since the repeated call
    // replaces the reference held by notices.
    const auto* before = notices.get();
    EXPECT_EQ(layers->CreateRenderers(notices, texts), sdk::kSdkOk);
    EXPECT_NE(notices.get(), before) << "a repeated call makes new renderers";

    // The common adapter the views hold hands out the same objects with one reference each.
    AioLayerManagerAdapter adapter;
    std::shared_ptr<AioLayerRenderer> area, text;
    EXPECT_EQ(adapter.CreateRenderers(area, text), sdk::kSdkOk);
    ASSERT_TRUE(dynamic_cast<DavodoAIOLayerRenderer*>(area.get()));
    ASSERT_TRUE(dynamic_cast<DavodoAIOTextLayerRenderer*>(text.get()));
}

// A store file overwritten at its head, emptied or with a bad page in the middle still opens as a workspace (the
// file is read on first use), and nothing was drawn, listed or said. The layer set-up tells it once per file, in a box and in the
// loader's day log, naming the file, and leaves the file byte for byte as it was.
TEST_F(AioLayerRendererTest, ADamagedStoreIsToldOnceNamingItsFileAndIsLeftAsItIs)
{
    installStore();
    const fs::path store = geo / "AIO" / "charts.sqlite";
    ASSERT_TRUE(fs::is_regular_file(store));
    const auto readAll = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // The empty braces make a default-constructed iterator, which marks the end of the stream,
        // so the whole file is read. Binary mode keeps the bytes unchanged for the later
        // comparison.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string sound = readAll(store);
    std::vector<os::MessageBoxRequest> boxes;
    // Takes the place of a real box: the request is kept for checking and answered with Ok at
    // once, so the test does not wait for a user.
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    struct Damage {
        const char* what;
        std::function<std::string(std::string)> apply;
    };
    const Damage damages[] = {
        {"garbage over the head",
         [](std::string bytes) {
             // A fixed pattern rather than random bytes, so that each run does the same damage:
             // 13, 151, 38 and so on. It covers the first 3000 bytes, or the whole file if that is
             // shorter.
             for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 3000); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             return bytes;
         }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"a bad page in the middle",
         [](std::string bytes) {
             // The first page from the middle on that holds records (a b-tree page with cells): garbage over
             // the free space of an empty page harms nothing and is rightly not told.
             constexpr std::size_t kPage = 4096;
             // Integer division rounds the middle down to a page start. A file of 100000 bytes
             // gives 50000, then page 12, then offset 49152. This holds just as long as the
             // fixture store uses pages of 4096 bytes.
             std::size_t page = bytes.size() / 2 / kPage * kPage;
             const auto holdsRecords = [&bytes](std::size_t at) {
                 const auto type = static_cast<unsigned char>(bytes[at]);
                 // The cell count is stored high byte first, so the bytes 0x01 and 0x2C mean 300
                 // cells. The casts to unsigned char matter because a plain char may be signed and
                 // would turn a byte such as 0xF0 negative.
                 const int cells = (static_cast<unsigned char>(bytes[at + 3]) << 8) | static_cast<unsigned char>(bytes[at + 4]);
                 return (type == 0x02 || type == 0x05 || type == 0x0A || type == 0x0D) && cells >= 8;
             };
             while (page + kPage <= bytes.size() && !holdsRecords(page)) page += kPage;
             // If no page qualifies, the scan runs off the end of the file and this check reports
             // it, rather than leaving the test to fail later because no box appeared.
             EXPECT_LE(page + kPage, bytes.size()) << "a page from the middle on holds records";
             // The first 12 bytes stay as they are, so the page keeps its type and cell count and
             // still passes for a record page, while the 300 bytes after them are garbage. The
             // second condition keeps the write inside the buffer.
             for (std::size_t i = 0; i < 300 && page + 12 + i < bytes.size(); ++i) bytes[page + 12 + i] = static_cast<char>((i * 7919 + 13) % 251);
             return bytes;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // All rounds damage the same path, and a file is reported just once. Without this reset
        // the second and third rounds would see no box.
        resetToldAioStoresForTesting();
        boxes.clear();
        // The stream is a temporary, so it is closed at the end of this statement and the whole
        // file is written before the renderers are made from it. The sound bytes also undo the
        // damage of the round before.
        std::ofstream(store, std::ios::binary | std::ios::trunc) << sound;
        DavodoAIOLayerRendererSP notices;
        DavodoAIOTextLayerRendererSP texts;
        DavodoAIOLayerManagerSP layers(new DavodoAIOLayerManager);
        EXPECT_EQ(layers->CreateRenderers(notices, texts), sdk::kSdkOk);
        EXPECT_TRUE(boxes.empty()) << "a sound store says nothing";

        const std::string damaged = d.apply(sound);
        std::ofstream(store, std::ios::binary | std::ios::trunc) << damaged;
        // The outcome of this call is deliberately not checked. What counts here is what the user
        // is told and that the file keeps its bytes.
        DavodoAIOLayerManagerSP again(new DavodoAIOLayerManager);
        (void)again->CreateRenderers(notices, texts);
        // An ASSERT, because the lines below read boxes[0], which does not exist if no box was
        // shown.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, kDamagedAioStoreCaption);
        EXPECT_NE(boxes[0].text.find(store.string()), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
        // Once: the next view's set-up (after a chart database change) says nothing more.
        (void)again->CreateRenderers(notices, texts);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(readAll(store), damaged) << "the damaged file is kept as it is";
        std::string log;
        std::error_code ec;
        // With the error code a missing log folder gives an empty loop instead of an exception.
        // The text then stays empty and the search below fails with a readable message.
        for (const auto& entry : fs::directory_iterator(home.path() / "Log", ec))
            if (entry.path().filename().string().starts_with("S63Import")) log += readAll(entry.path());
        EXPECT_NE(log.find(store.string()), std::string::npos) << log;
    }
    // The handler refers to the local list of boxes, which ends with this function.
    os::setMessageBoxHandler(nullptr);
}

// Found 2026-12: on a full disk the sound store was told as damaged, with the advice to install the AIO medium
// again. The disk is now named as the cause, and nothing is said about replacing the store.
TEST_F(AioLayerRendererTest, AStoreOnAFullDiskIsToldAsAFullDiskNotAsDamage)
{
    installStore();
    const fs::path store = geo / "AIO" / "charts.sqlite";
    ASSERT_TRUE(fs::is_regular_file(store));
    resetToldAioStoresForTesting();
    std::vector<os::MessageBoxRequest> boxes;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    {
        // Declared first in the block and so destroyed last: the layer manager and both renderers
        // are gone before the full disk is lifted.
        testing::FullDiskVfs disk;
        disk.fillAfter(0);
        DavodoAIOLayerRendererSP notices;
        DavodoAIOTextLayerRendererSP texts;
        DavodoAIOLayerManagerSP layers(new DavodoAIOLayerManager);
        (void)layers->CreateRenderers(notices, texts);
    }
    // Taken off before the ASSERT below, which may leave the function early while the handler
    // still refers to the local list.
    os::setMessageBoxHandler(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kAioStoreDiskFullCaption);
    EXPECT_NE(boxes[0].text.find(store.string()), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("the disk holding it is full"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("damaged"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("Install the AIO medium again"), std::string::npos) << boxes[0].text;
}

TEST_F(AioLayerRendererTest, RendererIdentityAndCounts)
{
    DavodoAIOLayerRendererSP r = newRenderer();
    struct Case {
        const char* id;
        bool holding;
        sdk::SDKResult result;
    };
    for (const Case& c : {Case{"IAIOLayerRenderer", false, sdk::kSdkOk}, Case{"ISDKComponent", false, sdk::kSdkOk},
                          Case{"ISDKComponent", true, kFailed}, Case{"IFeature", false, sdk::kSdkNotImplemented}}) {
        // In the holding case the caller's pointer is already in use. The query has to refuse it,
        // because overwriting it would lose the reference it stands for.
        void* out = c.holding ? static_cast<void*>(r.get()) : nullptr;
        EXPECT_EQ(r->QueryInterface(sdk::MakeSdkId(c.id), &out), c.result) << c.id << c.holding;
        if (c.result == sdk::kSdkOk) {
            // Both accepted ids give the pointer to the component base. Through a void pointer the
            // compiler cannot adjust addresses, so the comparison needs exactly this cast.
            EXPECT_EQ(out, static_cast<sdk::ISDKComponent*>(r.get()));
            // A successful query adds a reference. Giving it back here brings the count to 1
            // again, so the next case starts from the same state.
            EXPECT_EQ(r->Release(), 1);
        }
    }
    EXPECT_EQ(r->QueryInterface(sdk::MakeSdkId("ISDKComponent"), nullptr), kFailed);
    DavodoAIOTextLayerRendererSP t(new DavodoAIOTextLayerRenderer(manager, r));
    void* holding = t.get();
    // The text renderer refuses a pointer already in use with a different code than the notice
    // renderer, which answers kFailed in the same situation.
    EXPECT_EQ(t->QueryInterface(sdk::MakeSdkId("ISDKComponent"), &holding), sdk::kSdkWrongArgument);
    EXPECT_EQ(t->AddRef(), 2);
    EXPECT_EQ(t->Release(), 1);
}

// --- a pass over the fixture store -------------------------------------------------------------------------------

TEST_F(AioLayerRendererTest, APassDrawsTheNoticesOfTheShownCellsAndRecordsThem)
{
    installStore();
    PassCanvas canvas(home.path() / "avcs");
    canvas.showEnvelope(noticeCellEnvelope());
    // GB500003 shows in the left half only.
    canvas.addCell("GB500003", QPolygonF(QRectF(0, 0, 400, 600)));
    DavodoAIOLayerRendererSP r = newRenderer();
    // QImage copies share their pixels until one of them is written to. The painter's first change
    // separates the two, so this one keeps the picture as it was before the pass.
    const QImage before = canvas.picture;
    {
        QPainter p(&canvas.picture);
        EXPECT_EQ(r->Render(&canvas.context, &p), sdk::kSdkOk);
    }
    EXPECT_NE(canvas.picture, before);
    // Every GB810001 notice (the N.I. one has no name) and GB810002's light, which lists no cell.
    const auto names = drawnNames(*r);
    // Compared as sets, so a notice recorded twice would not show here. "21384" is the unnamed
    // notice, listed by its class number.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"T 123/24 Wreck", "P 45/24 (P) Survey", "EP 7/24 (EP) Cable", "21384", "T 9/24 Buoy", "T 1/25 Light"}));
    // Nothing of GB810001 right of the coverage; GB810002's light may lie anywhere on the canvas.
    RenderedFeatureMap map;
    ASSERT_EQ(r->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    for (const auto& [id, f] : map) {
        sdk::geometry::GeometryPathUtilsSP utils;
        ASSERT_EQ(f.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
        sdk::RectF b;
        ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
        sdk::SDKAny v;
        // The light is recognised by its name and exempted below, since a notice that lists no
        // cell is not clipped to the coverage of one.
        const bool light = f.feature->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk && sdk::GetAnyValue<std::string>(v) == "T 1/25 Light";
        // Coverage up to picture pixel 400 ends at logical 0, and 4.5 units of overshoot are
        // tolerated. Bounds starting at -120 with a width of 122 end at 2 and pass; with a width
        // of 126 they end at 6 and fail.
        if (!light) EXPECT_LE(b.x + b.width, 0.5f + 4.0f) << "clipped to GB500003's coverage (x <= 0 logical)";
    }
    // Map access: ascending ids; a Render that fails (here: no canvas) empties it.
    EXPECT_TRUE(std::is_sorted(map.begin(), map.end(), [](const auto& a, const auto& b) { return OIDLessCompare{}(a.first, b.first); }));
    {
        QPainter p(&canvas.picture);
        // The map was filled by the pass before, so finding it empty afterwards shows that a
        // failed Render discards the earlier record rather than leaving outdated notices to be
        // picked.
        EXPECT_EQ(r->Render(nullptr, &p), kFailed);
    }
    ASSERT_EQ(r->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    EXPECT_TRUE(map.empty());
}

TEST_F(AioLayerRendererTest, PassesThatDrawNothingLeaveThePictureAlone)
{
    PassCanvas canvas(home.path() / "avcs");
    canvas.addCell("GB500003", QPolygonF(QRectF(0, 0, 800, 600)));
    DavodoAIOLayerRendererSP r = newRenderer();
    const QImage before = canvas.picture;
    QPainter p(&canvas.picture);
    // No store: 0, untouched.
    EXPECT_EQ(r->Render(&canvas.context, &p), sdk::kSdkOk);
    // The painter is used again further down, and begin() fails on a painter that is still active,
    // so each use is closed with end().
    p.end();
    EXPECT_EQ(canvas.picture, before);

    installStore();
    canvas.showEnvelope(noticeCellEnvelope());
    // All four notice kinds off: the pass has nothing to draw (2), Render answers 0, the picture stays.
    EXPECT_EQ(r->SetDisplayOptions(false, false, false, false, true, true, true), sdk::kSdkOk);
    p.begin(&canvas.picture);
    EXPECT_EQ(r->Render(&canvas.context, &p), sdk::kSdkOk);
    p.end();
    EXPECT_EQ(canvas.picture, before);

    // A painter on something that is no 32-bit picture fails.
    QImage mono(8, 8, QImage::Format_Mono);
    p.begin(&mono);
    EXPECT_EQ(r->Render(&canvas.context, &p), kFailed);
    p.end();
    // Two separate refusals: the first call has a valid size but no pixels, the second has pixels
    // but a width of zero.
    sdk::gfx::RenderTargetSP target;
    sdk::vis::scene::ITextureSP texture;
    EXPECT_EQ(r->CreateTextureRenderTarget({8, 8}, 32, nullptr, target, texture), kFailed);
    EXPECT_EQ(r->CreateTextureRenderTarget({0, 8}, 32, mono.constBits(), target, texture), kFailed);
}

TEST_F(AioLayerRendererTest, TheQueryListsTheKindsSwitchedOn)
{
    installStore();
    PassCanvas canvas(home.path() / "avcs");
    // No cell is added to this canvas, yet the notices of GB810001 are listed below. The query
    // therefore does not depend on their charts being shown, unlike the drawing pass.
    canvas.showEnvelope(noticeCellEnvelope());
    DavodoAIOWorkspaceProviderSP provider;
    sdk::gdb::IWorkspaceSP workspace;
    ASSERT_EQ(manager->GetWorkspaceProvider(provider), sdk::kSdkOk);
    ASSERT_EQ(provider->GetWorkspace(workspace), sdk::kSdkOk);
    DavodoAIOLayerRendererSP r = newRenderer();
    struct Case {
        bool t, p, ep, ni;
        // A multiset, so that a notice listed twice fails the comparison. The unnamed notice
        // appears as "N.I." here, not by its class number as in drawnNames().
        std::multiset<std::string> listed;
    };
    const Case cases[] = {
        {true, true, true, true, {"T 123/24 Wreck", "P 45/24 (P) Survey", "EP 7/24 (EP) Cable", "N.I.", "T 9/24 Buoy", "T 1/25 Light"}},
        {true, false, false, false, {"T 123/24 Wreck", "T 9/24 Buoy", "T 1/25 Light"}},
        {false, true, false, false, {"P 45/24 (P) Survey"}},
        {false, false, true, false, {"EP 7/24 (EP) Cable"}},
        {false, false, false, true, {"N.I."}},
        {false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        (void)r->SetDisplayOptions(c.t, c.p, c.ep, c.ni, true, true, true);
        AIOFeatures features;
        ASSERT_EQ(r->QueryVisibleFeatures(workspace.get(), &canvas.projection, &canvas.viewport, canvas.context, features), sdk::kSdkOk);
        std::multiset<std::string> listed;
        for (const auto& f : features) {
            sdk::SDKAny v;
            listed.insert(f->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(v) : "N.I.");
        }
        // On failure the four switches are printed as digits, so 1000 means that just the first
        // kind was on.
        EXPECT_EQ(listed, c.listed) << c.t << c.p << c.ep << c.ni;
    }
    AIOFeatures none;
    EXPECT_EQ(r->QueryVisibleFeatures(nullptr, &canvas.projection, &canvas.viewport, canvas.context, none), sdk::kSdkNullPointer);
    EXPECT_EQ(r->QueryVisibleFeatures(workspace.get(), nullptr, &canvas.viewport, canvas.context, none), sdk::kSdkNullPointer);
}

TEST_F(AioLayerRendererTest, PickingAfterAPassAndAfterAFailedOne)
{
    installStore();
    PassCanvas canvas(home.path() / "avcs");
    canvas.showEnvelope(noticeCellEnvelope());
    canvas.addCell("GB500003", QPolygonF(QRectF(0, 0, 800, 600)));
    struct Failing : DavodoAIOLayerRenderer {
        using DavodoAIOLayerRenderer::DavodoAIOLayerRenderer;
        // With this set the first notice is still drawn and a later one refused, because the map
        // passed in is empty until a notice has been recorded. The pass thus breaks off half done
        // rather than at its start.
        bool fail = false;
        // A click while the pass draws its first notice: what the pick finds then.
        std::optional<sdk::IntPoint> probeAt;
        // Optional, so that a pick that found nothing (0) can be told from a pick that did not
        // take place.
        std::optional<std::size_t> probed;
        sdk::SDKResult RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>& f, const AioDrawContext* c, const sdk::gfx::RenderTargetSP& t,
                                     const sdk::gfx::RenderTargetFactorySP& tf, const sdk::geometry::GeometryPathFactorySP& pf,
                                     RenderedFeatureMap& m, const ObjectID& s) override
        {
            if (fail && !m.empty()) return kFailed;
            // The pick runs from inside the pass, while the new map is still empty, so HitTest has
            // to be callable during Render. Finding notices then means that it reads the last
            // finished pass.
            if (probeAt && m.empty()) {
                AIOFeatures during;
                (void)HitTest(*probeAt, during);
                probed = during.size();
            }
            return DavodoAIOLayerRenderer::RenderFeature(f, c, t, tf, pf, m, s);
        }
    };
    sdk::SDKRefPtr<Failing> r(new Failing(manager));
    AioFeatures none;
    // There are two overloads with look-alike list types: x and y with AioFeatures gives the
    // view's records holding id1 and id2, while a point with AIOFeatures gives the feature objects
    // themselves.
    EXPECT_EQ(r->HitTest(0, 0, none), sdk::kSdkOk);
    EXPECT_TRUE(none.empty()) << "before the first pass";
    {
        QPainter p(&canvas.picture);
        ASSERT_EQ(r->Render(&canvas.context, &p), sdk::kSdkOk);
    }
    // The T area and the N.I. area share one outline: a point inside both finds both, in ascending id order.
    RenderedFeatureMap map;
    ASSERT_EQ(r->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    // Despite its name this points to the record of the no-information area, whose outline the
    // wreck's area shares. It points into the local map, which must therefore stay unchanged while
    // it is in use.
    const RenderedFeature* wreck = nullptr;
    for (const auto& [id, f] : map)
        if (f.classCode == kClassNoInformation) wreck = &f;
    ASSERT_NE(wreck, nullptr);
    sdk::geometry::GeometryPathUtilsSP utils;
    ASSERT_EQ(wreck->path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
    sdk::RectF b;
    ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
    // A point of the area: scan its bounds for one inside.
    std::optional<sdk::IntPoint> inside;
    // An area of irregular shape need not contain the centre of its bounds, so points are tried
    // row by row in steps of one unit. Both loops stop at the first hit. The point is in the same
    // coordinates that HitTest takes.
    for (int y = static_cast<int>(b.y); !inside && y < b.y + b.height; ++y)
        for (int x = static_cast<int>(b.x); !inside && x < b.x + b.width; ++x) {
            bool in = false;
            (void)utils->IsPointInside({static_cast<float>(x), static_cast<float>(y)}, sdk::kIdentityMatrix, in);
            if (in) inside = sdk::IntPoint{x, y};
        }
    ASSERT_TRUE(inside);
    AIOFeatures hits;
    ASSERT_EQ(r->HitTest(*inside, hits), sdk::kSdkOk);
    std::vector<std::int32_t> classes;
    std::vector<ObjectID> ids;
    for (const auto& f : hits) {
        std::int32_t c = 0;
        ObjectID id;
        (void)f->GetClass(c);
        (void)f->GetObjectID(id);
        classes.push_back(c);
        ids.push_back(id);
    }
    EXPECT_EQ(std::set<std::int32_t>(classes.begin(), classes.end()), (std::set<std::int32_t>{kClassTemporary, kClassNoInformation}));
    // The feature list is ordered by id alone, so the no-information area comes first here. The
    // view's list, checked next, puts the named notice in front.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), OIDLessCompare{}));
    // The view's pick takes the first of these: the notice the click means, the wreck. The unnamed
    // no-information area under it, lower in id, comes after it.
    AioFeatures common;
    EXPECT_EQ(r->HitTest(inside->x, inside->y, common), sdk::kSdkOk);
    ASSERT_EQ(common.size(), hits.size());
    // The view's record carries the object id as two separate numbers. They are put together again
    // to find the drawn notice in the map copied after the pass.
    const auto first = map.find(ObjectID{static_cast<std::uint32_t>(common.front().id1), static_cast<std::uint32_t>(common.front().id2)});
    ASSERT_NE(first, map.end());
    EXPECT_EQ(first->second.classCode, kClassTemporary);
    // The list still holds the hits from before, so this also shows that a pick that finds nothing
    // clears the caller's list.
    EXPECT_EQ(r->HitTest(100000, 100000, common), sdk::kSdkOk);
    EXPECT_TRUE(common.empty()) << "nothing drawn there";

    // While the next pass draws, the shown picture is still the last pass's, and so are the notices picked.
    r->probeAt = *inside;
    {
        QPainter p(&canvas.picture);
        ASSERT_EQ(r->Render(&canvas.context, &p), sdk::kSdkOk);
    }
    ASSERT_TRUE(r->probed.has_value());
    EXPECT_EQ(*r->probed, hits.size()) << "a click during a redraw found no notice";
    // Without this the failing pass below would run the pick once more.
    r->probeAt.reset();

    // A pass in which one notice fails leaves nothing to pick.
    r->fail = true;
    {
        QPainter p(&canvas.picture);
        EXPECT_EQ(r->Render(&canvas.context, &p), kFailed);
    }
    // The list is still filled from the successful pick, and the pass before had recorded notices
    // at this very point. Both have to be gone now.
    EXPECT_EQ(r->HitTest(*inside, hits), sdk::kSdkOk);
    EXPECT_TRUE(hits.empty());
    AIOFeatures listed;
    EXPECT_EQ(r->GetRenderedFeatureList(listed), sdk::kSdkOk);
    EXPECT_TRUE(listed.empty());
}

// --- visible AVCS cells and ENCAFF ---------------------------------------------------------------------------------

TEST_F(AioLayerRendererTest, VisibleAvcsCells)
{
    struct Case {
        const char* what;
        // The name has to match exactly. Another letter case or a trailing blank gives an empty
        // map, though the call still succeeds.
        std::string database;
        std::vector<std::string> cells;
        // Given in ascending order, because they are compared one by one with the keys in map
        // order.
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {"the AVCS database", "(S63-GB)", {"GB500003", "GB500004"}, {L"GB500003", L"GB500004"}},
        {"another letter case", "(s63-gb)", {"GB500003"}, {}},
        {"a trailing blank", "(S63-GB) ", {"GB500003"}, {}},
        {"names with an extension are cut to eight", "(S63-GB)", {"GB500003.000"}, {L"GB500003"}},
        {"two names alike in eight characters give one entry", "(S63-GB)", {"GB500003.000", "GB500003.001"}, {L"GB500003"}},
        {"a short name is taken whole", "(S63-GB)", {"GB5"}, {L"GB5"}},
        {"no cell", "(S63-GB)", {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case opens its chart database in a folder of its own, so no case sees what another
        // one left there.
        PassCanvas canvas(home.path() / ("db" + std::to_string(++n)), c.database);
        for (const auto& cell : c.cells) canvas.addCell(cell, QPolygonF(QRectF(0, 0, 10, 10)));
        DavodoAIOLayerRendererSP r = newRenderer();
        VisibleDatasetMap map;
        // The call has to replace the map, not add to it. In the cases without a match this entry
        // would otherwise be left over.
        map[L"stale"] = {};
        EXPECT_EQ(r->GetVisibleAVCSDatasets(canvas.info.get(), map), sdk::kSdkOk) << c.what;
        std::vector<std::wstring> keys;
        for (const auto& [k, v] : map) keys.push_back(k);
        EXPECT_EQ(keys, c.keys) << c.what;
        // Applies to the two names alike in eight characters: GB500003.000 gets id 1 and
        // GB500003.001 gets id 2, both are cut to GB500003, and the second replaces the first.
        if (c.cells.size() == 2 && map.size() == 1) EXPECT_EQ(map.begin()->second.dataset.id, 2) << "the later dataset wins";
    }
    DavodoAIOLayerRendererSP r = newRenderer();
    VisibleDatasetMap map;
    EXPECT_EQ(r->GetVisibleAVCSDatasets(nullptr, map), sdk::kSdkNullPointer);
    // The chart record is valid in the last call, so the refusal comes from the missing manager
    // and not from a null argument.
    DavodoAIOLayerRendererSP orphan(new DavodoAIOLayerRenderer(DavodoAIOManagerSP()));
    PassCanvas canvas(home.path() / "avcs");
    EXPECT_EQ(orphan->GetVisibleAVCSDatasets(canvas.info.get(), map), sdk::kSdkNotInitialized);
}

TEST_F(AioLayerRendererTest, AffectedCellsOfTheEncaffText)
{
    DavodoAIOLayerRendererSP r = newRenderer();
    // Fills the shown cells directly, without a pass. The entries stay empty because the expected
    // results depend on the names alone.
    r->VisibleDatasetsForTesting()[L"GB500002"] = {};
    r->VisibleDatasetsForTesting()[L"GB500004"] = {};
    struct Case {
        const char* what;
        std::optional<sdk::SDKAny> value;
        sdk::SDKResult result;
        // Tells whether the notice names any cells at all, while names holds those of them that
        // are shown. From GB500001 to GB500004 just 2 and 4 are shown, so two names remain.
        // "gb500002" gives listed with no names, which differs from an empty text, where nothing
        // is listed.
        bool listed;
        std::set<std::wstring> names;
    };
    const Case cases[] = {
        {"four names, three separators", sdk::SDKAny::fromString("GB500001,GB500002 GB500003;GB500004"), sdk::kSdkOk, true, {L"GB500002", L"GB500004"}},
        {"two commas in a row", sdk::SDKAny::fromString("GB500002,,GB500004"), sdk::kSdkOk, true, {L"GB500002", L"GB500004"}},
        {"a twelve-character name counts for nothing", sdk::SDKAny::fromString("GB500002.000"), sdk::kSdkOk, true, {}},
        {"an empty text lists nothing", sdk::SDKAny::fromString(""), sdk::kSdkOk, false, {}},
        {"no attribute", std::nullopt, sdk::kSdkOk, false, {}},
        {"letter case counts", sdk::SDKAny::fromString("gb500002"), sdk::kSdkOk, true, {}},
        {"a number fails", sdk::SDKAny::fromNumber(sdk::kAnyInt32Value, 500002), kFailed, false, {}},
    };
    for (const Case& c : cases) {
        sdk::SDKRefPtr<FakeFeature> f(new FakeFeature);
        if (c.value) f->attributes[kAttributeEncAffected] = *c.value;
        // Set to the opposite of what is expected, and the name set to an old entry, so that a
        // call that leaves either output untouched is caught. This covers the failing case too.
        bool listed = !c.listed;
        DatasetNameSet names{L"old"};
        EXPECT_EQ(r->GetAffectedENCDatasets(f.get(), listed, names), c.result) << c.what;
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(AioNoticeCommands, ThePairOfEachKind)
{
    struct Case {
        std::int32_t classCode;
        // The ep flag separates the two rows of class 21386, which get different colours. In these
        // rows highlighting changes the width in the area command from 0 to 3, while the line's
        // width stays 5.
        bool ep, highlighted;
        const wchar_t* area;
        const wchar_t* line;
    };
    const Case cases[] = {
        {21384, false, true, LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHGRF"))", LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRD"))"},
        {21385, false, false, LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.CHRED"))", LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHRED"))"},
        {21386, true, false, LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.RESBL"))", LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.RESBL"))"},
        {21386, false, true, LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHGRN"))", LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRN"))"},
        {42, false, true, L"SDL(s52.QUESMRK1)", L"SDL(s52.LC_QUESMRK1)"},
    };
    for (const Case& c : cases) {
        const SdlCommandPair pair = NoticeCommands(c.classCode, c.ep, c.highlighted);
        EXPECT_EQ(std::wstring(pair.area), c.area) << c.classCode;
        EXPECT_EQ(std::wstring(pair.line), c.line) << c.classCode;
        // Drawn in ascending text order: area before line; for the question mark the line first.
        const std::set<std::wstring> order{pair.area, pair.line};
        // "SDL(aio" sorts before "SDL(s52" because a comes before s, so the area is drawn first.
        // For the question mark both begin with "SDL(s52.", and the L of the line's name comes
        // before the Q of the area's.
        EXPECT_EQ(*order.begin(), c.classCode == 42 ? std::wstring(c.line) : std::wstring(c.area));
    }
}

// A pass's texture written back gives the pixels of compositing it over the picture: on the view's pictures
// without alpha (opaque rows copied straight in, others composited) as on pictures with alpha, whatever the
// painter's transform and clip. A texture smaller than the picture leaves it alone and fails.
TEST_F(AioLayerRendererTest, WritingATextureBackGivesThePixelsOfItCompositedOverThePicture)
{
    sdk::vis::scene::IGraphicContextSP cache, context;
    ASSERT_EQ(MakeCachedGraphicContext(cache, context), sdk::kSdkOk);
    constexpr int w = 64, h = 24;
    // Opaque but for a half-transparent red run in row 5 and a transparent pixel in row 17 (premultiplied).
    QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red grows by 4 per column up to 252 and green by 10 per row up to 230, so neither wraps and
    // no two pixels are alike. A row or column written to the wrong place therefore shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.setPixel(x, y, qRgb((x * 4) & 255, (y * 10) & 255, 128));
    // setPixel stores the value as given in this format, so the colour has to be premultiplied by
    // hand: red 255 at alpha 128 becomes 128.
    for (int x = 10; x < 30; ++x) pixels.setPixel(x, 5, qPremultiply(qRgba(255, 0, 0, 128)));
    pixels.setPixel(40, 17, 0);
    const auto textureOf = [&](const QImage& image) {
        sdk::vis::scene::ITextureSP t;
        const sdk::SizeU size{static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height())};
        EXPECT_EQ(context->CreateTexture(sdk::vis::scene::kTextureArgbPremultiplied, size, t.put()), sdk::kSdkOk);
        // The array describes the image's own pixels without copying them here, so the image has
        // to live until the set-up call returns. The cast is needed because the array takes a
        // pointer that is not const.
        const sdk::SDKArray array{image.sizeInBytes(), sdk::kArrayBytes, 1, const_cast<uchar*>(image.constBits())};
        EXPECT_EQ(t->SetUpFromImage(size, sdk::vis::scene::kPixelLayoutArgb32, static_cast<std::uint32_t>(image.bytesPerLine()),
                                    sdk::vis::scene::kPixelElementWord, array),
                  sdk::kSdkOk);
        return t;
    };
    const sdk::vis::scene::ITextureSP texture = textureOf(pixels);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        QImage picture(w, h, format);
        // The formats with alpha start partly transparent, so the picture's own alpha takes part
        // in the result. The format without alpha is filled opaque.
        picture.fill(QColor(30, 90, 150, format == QImage::Format_RGB32 ? 255 : 200));
        // The expected pixels come from Qt's own drawing with a fresh painter, which has neither
        // transform nor clip.
        QImage expected = picture;
        {
            QPainter e(&expected);
            e.drawImage(0, 0, pixels);
        }
        QPainter p(&picture);
        // If the write-back followed the painter's state, the texture would move by 5 pixels and
        // be cut to 3 x 3. Equality with the expected picture shows that all 64 x 24 pixels are
        // written from the top left corner.
        p.translate(5, 5);
        p.setClipRect(0, 0, 3, 3);
        EXPECT_EQ(WriteTextureBack(&p, texture.get(), {w, h}), sdk::kSdkOk);
        p.end();
        EXPECT_EQ(picture, expected);
    }

    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 150));
    const QImage before = picture;
    // One row short: 64 x 23 against the requested 64 x 24. The call has to refuse before it
    // writes anything, as the 23 rows that do exist must not reach the picture either.
    const sdk::vis::scene::ITextureSP smaller = textureOf(pixels.copy(0, 0, w, h - 1));
    QPainter p(&picture);
    EXPECT_NE(WriteTextureBack(&p, smaller.get(), {w, h}), sdk::kSdkOk);
    p.end();
    EXPECT_EQ(picture, before);
}

}  // namespace
}  // namespace orveld::davodo
