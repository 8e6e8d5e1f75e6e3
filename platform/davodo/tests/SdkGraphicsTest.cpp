/*
 * Checks the SDK's paths, textures, render targets, logical frame and symbol drawing through their
 * interfaces and, where something is drawn, through the resulting pixels. One fixture builds a
 * graphic context and its factories for each test; a second adds a catalog of symbol sets and a
 * symbolizer. A drawing test makes paths, opens a target on a texture, draws, ends the drawing and
 * copies the texture into an image to read. The texture and target are shared fixture state that
 * the helpers replace, so a picture has to be taken before the next target is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include <QImage>

#include "platform/chartengine/ColourTable.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SdlSymbols.h"
#include "testing/TempProgramFolder.h"

namespace orveld::sdk {
namespace {

using geometry::GeometryPathSP;

// One run of points for path(). It needs at least one point, because path() takes front() and then
// size() - 1 more: an empty vector would have no front and would wrap that count. A single point
// is valid and makes a figure with no lines.
struct Figure {
    std::vector<PointF2D> points;
    // Filled areas keep the default, so {square(...)} alone gives a closed figure; lines and
    // single points have to pass false.
    bool closed = true;
};

// Corners in order round the edge, without repeating the first, since closing the figure adds the
// last side. The arguments are two opposite corners, not a corner and a size: square(25, 25, 75,
// 75) is 50 wide.
std::vector<PointF2D> square(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Holds what a test needs to make and draw paths. The static helpers work on paths alone; target()
// and picture() work on the texture and rt members.
class SdkGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The SDK configuration lives outside the fixture, so it is reset before the test and
        // again in TearDown(); otherwise one test could see the state another left.
        resetSdkConfigForTesting();
        // The settings are written before the first component is created below, so whatever
        // creation reads from this folder is already there.
        home.writeFile("Davodo/sdk.ini", "[config]\r\nglobal/version/sdk_version=1.5.4\r\n");
        vis::scene::IGraphicContextFactorySP factory;
        ASSERT_EQ(CreateSdkComponent("GraphicContextFactoryCID", "IGraphicContextFactory", factory), kSdkOk);
        // The factory supplies the parameter object that its own CreateGraphicContext() takes, so
        // the three calls have to run in this order. The path and target factories then come from
        // the context.
        vis::scene::IGraphicContextInitParametersSP parameters;
        ASSERT_EQ(factory->CreateInitialParameters(parameters.put()), kSdkOk);
        ASSERT_EQ(factory->CreateGraphicContext(vis::scene::kGraphicContextQt, parameters.get(), context.put()), kSdkOk);
        ASSERT_EQ(context->GetGeometryPathFactory(paths.put()), kSdkOk);
        ASSERT_EQ(context->GetRenderTargetFactory(targets.put()), kSdkOk);
    }
    void TearDown() override { resetSdkConfigForTesting(); }

    // Builds a path through the edit protocol: BeginEdit, then BeginFigure, AddLines and EndFigure
    // for each figure, then FinishEdit. The checks are EXPECT rather than ASSERT because ASSERT
    // returns without a value and cannot be used in a function that returns one.
    GeometryPathSP path(const std::vector<Figure>& figures)
    {
        GeometryPathSP p;
        EXPECT_EQ(paths->CreatePath(p.put()), kSdkOk);
        geometry::GeometryPathEditorSP editor;
        EXPECT_EQ(p->BeginEdit(editor.put()), kSdkOk);
        for (const auto& f : figures) {
            EXPECT_EQ(editor->BeginFigure(f.points.front()), kSdkOk);
            // The first point went to BeginFigure, so a square adds 3 points here and a single
            // point adds 0, with a pointer just past its only element that is not to be read.
            const std::uint32_t n = static_cast<std::uint32_t>(f.points.size() - 1);
            EXPECT_EQ(editor->AddLines(f.points.data() + 1, n), kSdkOk);
            EXPECT_EQ(editor->EndFigure(f.closed ? geometry::kFigureClosed : geometry::kFigureOpen), kSdkOk);
        }
        EXPECT_EQ(p->FinishEdit(), kSdkOk);
        return p;
    }
    GeometryPathSP infinite()
    {
        GeometryPathSP p;
        EXPECT_EQ(paths->CreateInfinitePath(p.put()), kSdkOk);
        return p;
    }
    // Combines a with b after b has been moved by m; a itself is not moved. The result is a new
    // path, so the same inputs can be used in several combinations.
    static GeometryPathSP combine(const GeometryPathSP& a, const GeometryPathSP& b, std::uint32_t mode,
                                  const Matrix3x2F& m = kIdentityMatrix)
    {
        geometry::GeometryPathTransformSP t;
        EXPECT_EQ(a->QueryInterface(MakeSdkId("I2DGeometryPathTransform"), t.out()), kSdkOk);
        GeometryPathSP out;
        EXPECT_EQ(t->Combine(b.get(), m, mode, out.put()), kSdkOk);
        return out;
    }
    // The queries sit on a separate interface of the same path object, fetched anew for each
    // question, so inside(), empty() and bounds() can take any path.
    static geometry::GeometryPathUtilsSP utils(const GeometryPathSP& p)
    {
        geometry::GeometryPathUtilsSP u;
        EXPECT_EQ(p->QueryInterface(MakeSdkId("I2DGeometryPathUtils"), u.out()), kSdkOk);
        return u;
    }
    // A failed call is reported as a test failure and leaves the answer false, so an expected
    // false cannot hide an error.
    static bool inside(const GeometryPathSP& p, float x, float y)
    {
        bool in = false;
        EXPECT_EQ(utils(p)->IsPointInside({x, y}, kIdentityMatrix, in), kSdkOk);
        return in;
    }
    static bool empty(const GeometryPathSP& p)
    {
        bool e = false;
        EXPECT_EQ(utils(p)->IsEmpty(e), kSdkOk);
        return e;
    }
    // Expects the call to succeed, which holds for an empty path too (a zero rectangle). An
    // infinite path refuses the question, so its test asks utils() directly.
    static RectF bounds(const GeometryPathSP& p)
    {
        RectF r;
        EXPECT_EQ(utils(p)->GetBounds(kIdentityMatrix, r), kSdkOk);
        return r;
    }

    // A transparent texture and a target on it, drawing begun, paths taken as pixels (the frame undone).
    void target(std::uint32_t w, std::uint32_t h)
    {
        // Opens a drawing and leaves it open: the caller draws and then calls EndDraw(). A second
        // call replaces both texture and rt, which lets loops start each round on a clean picture.
        ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {w, h}, texture.put()), kSdkOk);
        ASSERT_EQ(context->CreateRenderTargetOnTexture(texture.get(), rt.put()), kSdkOk);
        ASSERT_EQ(rt->SetMeasurementUnits(gfx::kUnitsPixels), kSdkOk);
        ASSERT_EQ(rt->SetAntiAliasingMode(gfx::kAntiAliasOn), kSdkOk);
        ASSERT_EQ(rt->BeginDraw(), kSdkOk);
        // The target's own frame is centred with y up, and this matrix cancels it. For 60 x 60,
        // path point (10, 10) becomes (10 - 30, -10 + 30) = (-20, 20), which the target puts at
        // pixel (30 - 20, 30 - 20) = (10, 10). The halves are taken in floating point so that odd
        // sizes cancel as well.
        ASSERT_EQ(rt->SetTransform({1, 0, 0, -1, -(w / 2.0f), h / 2.0f}), kSdkOk);
    }
    // Copies the whole texture into an image whose rows and pixel format suit the copy.
    // QImage::pixel() undoes the premultiplication, so tests compare plain colours; a fully
    // transparent pixel reads 0. Call it after EndDraw().
    QImage picture()
    {
        SizeU s;
        EXPECT_EQ(texture->GetSize(s), kSdkOk);
        QImage img(static_cast<int>(s.width), static_cast<int>(s.height), QImage::Format_ARGB32_Premultiplied);
        // The stride is the image's own bytesPerLine() and the capacity its sizeInBytes(), so the
        // copy fits whatever row length Qt has chosen.
        EXPECT_EQ(texture->CopyOut({0, 0, s.width, s.height}, vis::scene::kPixelLayoutArgb32, static_cast<std::uint32_t>(img.bytesPerLine()),
                                   vis::scene::kPixelElementWord, static_cast<std::uint32_t>(img.sizeInBytes()), img.bits()),
                  kSdkOk);
        return img;
    }

    // Declared first and so destroyed last: the folder outlives the SDK objects below it.
    testing::TempProgramFolder home;
    vis::scene::IGraphicContextSP context;
    geometry::GeometryPathFactorySP paths;
    gfx::RenderTargetFactorySP targets;
    // The texture behind rt, kept beside it because picture() reads the pixels from here, not from
    // the target.
    vis::scene::ITextureSP texture;
    gfx::RenderTargetSP rt;
};

TEST_F(SdkGraphicsTest, PointInsideFollowsOddEvenAreasAndNearnessToLines)
{
    // The inner square turns into a hole by odd-even counting: (10, 10) lies in one square and is
    // inside, (50, 50) lies in two and is not.
    const auto ring = path({{square(0, 0, 100, 100)}, {square(25, 25, 75, 75)}});
    const auto line = path({{{{0, 0}, {100, 0}}, false}});
    const auto dot = path({{{{50, 50}}, false}});
    // Lines and points have no area, so they count as hit when the point is near. The cases pin
    // the reach between 4 and 5 pixels across a line, and show that 5 beyond its end is too far.
    // The paths are held by pointer and have to outlive the table.
    struct Case {
        const char* what;
        const GeometryPathSP* p;
        float x, y;
        bool in;
    } cases[] = {
        {"ring body", &ring, 10, 10, true},
        {"ring hole (odd-even)", &ring, 50, 50, false},
        {"outside the ring", &ring, 150, 50, false},
        {"on the line", &line, 50, 0, true},
        {"4 px off the line", &line, 50, 4, true},
        {"5 px off the line", &line, 50, 5, false},
        {"beyond the line's end", &line, 105, 0, false},
        {"near a single point", &dot, 53, 50, true},
        {"away from a single point", &dot, 60, 50, false},
    };
    for (const auto& c : cases) EXPECT_EQ(inside(*c.p, c.x, c.y), c.in) << c.what;

    // The point is tested against the path moved by the matrix.
    bool in = false;
    // The matrix lifts the line from y = 0 to y = 20, so the point is on it. Against the unmoved
    // line it would be 20 away, well out of reach.
    EXPECT_EQ(utils(line)->IsPointInside({50, 20}, {1, 0, 0, 1, 0, 20}, in), kSdkOk);
    EXPECT_TRUE(in);
}

TEST_F(SdkGraphicsTest, CombineUnitesAreasAndNarrowsLinesToTheOtherArea)
{
    // The two squares share only x and y 40..60, which is why the intersection starts at 40 and is
    // 20 wide. The point (90, 10) used for the union lies within the bounds of both together but
    // in neither square.
    const auto a = path({{square(0, 0, 60, 60)}});
    const auto b = path({{square(40, 40, 100, 100)}});
    // Crosses the first square at y = 50 and sticks out on both sides, so clipping has to cut it
    // at x = 0 and x = 60.
    const auto line = path({{{{-50, 50}, {150, 50}}, false}});

    const auto both = combine(a, b, geometry::kCombineIntersect);
    EXPECT_TRUE(inside(both, 50, 50));
    EXPECT_FALSE(inside(both, 10, 10));
    const RectF r = bounds(both);
    EXPECT_FLOAT_EQ(r.x, 40);
    EXPECT_FLOAT_EQ(r.width, 20);

    const auto either = combine(a, b, geometry::kCombineUnion);
    EXPECT_TRUE(inside(either, 10, 10));
    EXPECT_TRUE(inside(either, 90, 90));
    EXPECT_FALSE(inside(either, 90, 10));

    // An intersection keeps the line a line, visible only inside the area.
    const auto clipped = combine(line, a, geometry::kCombineIntersect);
    EXPECT_FALSE(empty(clipped));
    EXPECT_TRUE(inside(clipped, 30, 50));
    EXPECT_TRUE(inside(clipped, 30, 53));
    EXPECT_FALSE(inside(clipped, 100, 50));
    EXPECT_FALSE(inside(clipped, 30, 30)) << "the line did not become an area";
    const RectF lb = bounds(clipped);
    EXPECT_FLOAT_EQ(lb.x, 0);
    EXPECT_FLOAT_EQ(lb.width, 60);
    // Narrowed again by the second area: only the overlap of both clips shows.
    const auto twice = combine(clipped, b, geometry::kCombineIntersect);
    EXPECT_TRUE(inside(twice, 50, 50));
    EXPECT_FALSE(inside(twice, 30, 50));
    EXPECT_FALSE(inside(twice, 80, 50));

    // Nothing in common: empty.
    const auto far = path({{square(200, 200, 210, 210)}});
    // Both kinds of path have to report emptiness: an area with no overlap, and a line whose clip
    // leaves none of it visible. The last check shows that combining left the first operand as it
    // was.
    EXPECT_TRUE(empty(combine(a, far, geometry::kCombineIntersect)));
    EXPECT_TRUE(empty(combine(line, far, geometry::kCombineIntersect)));
    EXPECT_FALSE(empty(a));

    // The other path moves by the matrix first.
    const auto moved = combine(a, a, geometry::kCombineIntersect, {1, 0, 0, 1, 50, 0});
    EXPECT_FLOAT_EQ(bounds(moved).x, 50);
    EXPECT_FLOAT_EQ(bounds(moved).width, 10);
}

// A point notice's path is a figure of one point: its bounds have no size but lie at the point (a name is
// centred there), also after clipping by an area that holds it; points of several figures all count.
TEST_F(SdkGraphicsTest, BoundsOfPointsLieAtThePoints)
{
    const auto clip = path({{square(-400, -300, 400, 300)}});
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        bool clipped;
        RectF expected;
    };
    // A figure without width or height still has to widen the bounds. In the last case the point
    // (50, 20) and the line from (-60, -40) to (10, -40) give a width of 50 + 60 = 110 and a
    // height of 20 + 40 = 60; without the point it would be 70 by 0.
    const std::vector<Case> cases = {
        {"one point", {{{{-250, 150}}, false}}, false, {-250, 150, 0, 0}},
        {"one point inside a clip", {{{{-250, 150}}, false}}, true, {-250, 150, 0, 0}},
        {"two points", {{{{-300, 100}}, false}, {{{-100, -100}}, false}}, false, {-300, -100, 200, 200}},
        {"two points inside a clip", {{{{-300, 100}}, false}, {{{-100, -100}}, false}}, true, {-300, -100, 200, 200}},
        {"a point and a horizontal line", {{{{50, 20}}, false}, {{{-60, -40}, {10, -40}}, false}}, false, {-60, -40, 110, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clip holds every point of the table, so the clipped and unclipped variants expect
        // the same rectangle.
        const auto p = c.clipped ? combine(path(c.figures), clip, geometry::kCombineIntersect) : path(c.figures);
        ASSERT_FALSE(empty(p));
        const RectF r = bounds(p);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
    // A point outside the clip shows nothing and has no bounds.
    const auto outside = combine(path({{{{900, 900}}, false}}), clip, geometry::kCombineIntersect);
    EXPECT_TRUE(empty(outside));
    const RectF none = bounds(outside);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(SdkGraphicsTest, InfinitePathCoversEverythingAndLeavesIntersectionsAlone)
{
    const auto all = infinite();
    const auto a = path({{square(0, 0, 10, 10)}});
    EXPECT_FALSE(empty(all));
    EXPECT_TRUE(inside(all, 1e7f, -1e7f));
    RectF r;
    // No finite rectangle describes this path, so the call fails rather than returning a large
    // one. Callers have to check the result before they use the bounds.
    EXPECT_EQ(utils(all)->GetBounds(kIdentityMatrix, r), kSdkCannotPerform);
    // Both operand orders are tried because either side may be the infinite one; each time the
    // finite square 0..10 has to be what remains.
    for (const auto& p : {combine(a, all, geometry::kCombineIntersect), combine(all, a, geometry::kCombineIntersect)}) {
        EXPECT_TRUE(inside(p, 5, 5));
        EXPECT_FALSE(inside(p, 15, 5));
    }
    // The square ends at 10, so (500, 500) can be inside just because the union took in the
    // infinite path.
    EXPECT_TRUE(inside(combine(a, all, geometry::kCombineUnion), 500, 500));
    geometry::GeometryPathEditorSP editor;
    // An infinite path has no figures to edit, so it refuses an editor.
    EXPECT_EQ(all->BeginEdit(editor.put()), kSdkCannotPerform);
}

// Walks through the edit protocol out of order. Each wrong step has to be answered with a result
// code and leave the path usable for the steps after it.
TEST_F(SdkGraphicsTest, MisusedPathsAndEditorsFailWithoutHarm)
{
    GeometryPathSP p;
    ASSERT_EQ(paths->CreatePath(p.put()), kSdkOk);
    // A new path with no figures is empty and answers with zero bounds, unlike an infinite path,
    // which refuses.
    EXPECT_TRUE(empty(p));
    EXPECT_FLOAT_EQ(bounds(p).width, 0);
    geometry::GeometryPathEditorSP editor, second;
    ASSERT_EQ(p->BeginEdit(editor.put()), kSdkOk);
    // One edit at a time: a second editor is refused while the first edit is open.
    EXPECT_EQ(p->BeginEdit(second.put()), kSdkCannotPerform);
    const PointF2D pts[] = {{1, 1}};
    // No figure has begun yet, so there is nothing to add lines to or to end. The same calls fail
    // below for another reason, a bad argument, and with another code.
    EXPECT_EQ(editor->AddLines(pts, 1), kSdkCannotPerform);
    EXPECT_EQ(editor->EndFigure(geometry::kFigureOpen), kSdkCannotPerform);
    ASSERT_EQ(editor->BeginFigure({0, 0}), kSdkOk);
    EXPECT_EQ(editor->AddLines(nullptr, 1), kSdkWrongArgument);
    EXPECT_EQ(editor->EndFigure(7), kSdkWrongArgument);
    // Finishing succeeds although the figure begun above had no successful EndFigure. The second
    // call fails because the edit is over.
    EXPECT_EQ(p->FinishEdit(), kSdkOk);
    EXPECT_EQ(p->FinishEdit(), kSdkCannotPerform);

    geometry::GeometryPathTransformSP t;
    ASSERT_EQ(p->QueryInterface(MakeSdkId("I2DGeometryPathTransform"), t.out()), kSdkOk);
    GeometryPathSP out;
    // A null path and an unknown mode have separate codes, and neither failure may leave an object
    // in out.
    EXPECT_EQ(t->Combine(nullptr, kIdentityMatrix, geometry::kCombineUnion, out.put()), kSdkNullPointer);
    EXPECT_EQ(t->Combine(p.get(), kIdentityMatrix, 2, out.put()), kSdkWrongArgument);
    EXPECT_FALSE(out);
}

// Region data as the chart engine's bounds carry it after their first 4 bytes.
std::vector<std::uint8_t> regionData(std::uint32_t count, const std::vector<std::array<std::int32_t, 4>>& rects)
{
    // The vector starts zero-filled, and just the first 16 of the header's bytes are written
    // below. The count is a parameter of its own, apart from rects, so that a test can announce
    // more rectangles than it supplies.
    std::vector<std::uint8_t> d(geometry::kRegionHeaderSize + rects.size() * geometry::kRegionRectSize);
    const std::int32_t header[4] = {32, 1, static_cast<std::int32_t>(count), 0};
    std::memcpy(d.data(), header, sizeof header);
    // The literal offsets 32 and 16 have to agree with kRegionHeaderSize and kRegionRectSize,
    // which sized the vector; if either constant shrank, these copies would run past its end.
    for (std::size_t i = 0; i < rects.size(); ++i) std::memcpy(d.data() + 32 + 16 * i, rects[i].data(), 16);
    return d;
}

TEST_F(SdkGraphicsTest, PathFromRegionDataCoversTheRectanglesAndRefusesShortData)
{
    geometry::GeometryPathFactoryWinSP win;
    ASSERT_EQ(paths->QueryInterface(MakeSdkId("I2DGeometryPathFactoryWin"), win.out()), kSdkOk);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        SDKResult result;
    };
    // Takes the data by value, so the shortened vector is a copy. The lengths used are one byte
    // short of a boundary: 31 against a header of 32, and 47 against 32 + 16 = 48.
    auto cut = [](std::vector<std::uint8_t> d, std::size_t n) {
        d.resize(n);
        return d;
    };
    // The case names count the 4 bytes that precede this data in the bounds, hence 35 for 31. The
    // huge count guards the size check: in 32-bit arithmetic 0xFFFFFFFF * 16 + 32 wraps round to
    // 16, which would seem to fit in the 48 bytes given.
    const Case cases[] = {
        {"bounds of 35 bytes", cut(regionData(0, {}), 31), kSdkWrongFormat},
        {"bounds of 36 bytes, no rectangle", regionData(0, {}), kSdkOk},
        {"one rectangle announced, none present", regionData(1, {}), kSdkWrongFormat},
        {"two announced, one present", regionData(2, {{0, 0, 10, 10}}), kSdkWrongFormat},
        {"count beyond any size", regionData(0xFFFFFFFFu, {{0, 0, 10, 10}}), kSdkWrongFormat},
        {"last rectangle cut short", cut(regionData(1, {{0, 0, 10, 10}}), 47), kSdkWrongFormat},
    };
    for (const auto& c : cases) {
        // Starts null in each round, so a failure can be checked to leave it null. No rectangles
        // is not a failure: it yields a path that exists and is empty.
        GeometryPathSP p;
        EXPECT_EQ(win->CreatePathFromRegionData(c.data.data(), c.data.size(), p.put()), c.result) << c.what;
        if (c.result == kSdkOk) EXPECT_TRUE(p && empty(p)) << c.what;
        else EXPECT_FALSE(p) << c.what;
    }

    // Overlapping and touching rectangles give their union; corners in logical order (top above bottom).
    const auto d = regionData(3, {{0, 100, 50, 50}, {25, 75, 75, 25}, {75, 50, 100, 0}});
    GeometryPathSP p;
    ASSERT_EQ(win->CreatePathFromRegionData(d.data(), d.size(), p.put()), kSdkOk);
    for (auto [x, y, in] : {std::tuple{10.f, 90.f, true}, {40.f, 60.f, true}, {60.f, 40.f, true}, {90.f, 10.f, true},
                            {90.f, 90.f, false}, {10.f, 10.f, false}})
        EXPECT_EQ(inside(p, x, y), in) << x << "," << y;
    const RectF r = bounds(p);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 100);

    // Corners far off are held within the coordinate range.
    const auto huge = regionData(1, {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}});
    ASSERT_EQ(win->CreatePathFromRegionData(huge.data(), huge.size(), p.put()), kSdkOk);
    EXPECT_TRUE(inside(p, 0, 0));
    // No data at all is reported as a wrong format, like any other data shorter than the header,
    // and not as a null pointer.
    EXPECT_EQ(win->CreatePathFromRegionData(nullptr, 0, p.put()), kSdkWrongFormat);
}

// A texture may take the pixels of one let go before it; it reads transparent all the same until written.
TEST_F(SdkGraphicsTest, ANewTextureShowsNothingOfTheOneBeforeIt)
{
    // The same size twice, then the sides swapped: 64 x 32 and 32 x 64 have equal pixel counts, so
    // reuse by byte size alone would be caught as well.
    for (const SizeU size : {SizeU{64, 32}, SizeU{64, 32}, SizeU{32, 64}}) {
        vis::scene::ITextureSP old;
        ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, size, old.put()), kSdkOk);
        std::vector<std::uint32_t> red(size.width * size.height, 0xFFFF0000u);
        // Describes the vector's own memory, 64 * 32 * 4 = 8192 bytes for the first size, without
        // owning it. It must therefore not go to SDKArrayDelete().
        const SDKArray in{static_cast<std::int64_t>(red.size() * 4), kArrayBytes, 1, red.data()};
        ASSERT_EQ(old->SetUpFromImage(size, vis::scene::kPixelLayoutArgb32, size.width * 4, vis::scene::kPixelElementWord, in), kSdkOk);
        // Let go before the next texture is created, since otherwise its pixels could not be taken
        // over and the test would prove nothing.
        old.reset();
        vis::scene::ITextureSP fresh;
        ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, size, fresh.put()), kSdkOk);
        // Filled with 1 so that a copy that writes nothing is not mistaken for transparent pixels.
        std::vector<std::uint32_t> seen(red.size(), 1u);
        ASSERT_EQ(fresh->CopyOut({0, 0, size.width, size.height}, vis::scene::kPixelLayoutArgb32, size.width * 4, vis::scene::kPixelElementWord,
                                 static_cast<std::uint32_t>(seen.size() * 4), seen.data()),
                  kSdkOk);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0u), static_cast<std::ptrdiff_t>(seen.size())) << size.width << " x " << size.height;
    }
}

TEST_F(SdkGraphicsTest, TexturesCopyPixelsInAndOutWithinTheirBounds)
{
    vis::scene::ITextureSP t;
    // An unknown texture kind and a side of zero are both refused before the valid 3 x 2 texture
    // is made.
    EXPECT_EQ(context->CreateTexture(2, {4, 4}, t.put()), kSdkWrongArgument);
    EXPECT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {0, 4}, t.put()), kSdkWrongArgument);
    ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {3, 2}, t.put()), kSdkOk);

    const std::uint32_t stride = 16;   // wider than the 12 bytes of a row
    SDKArray in;
    ASSERT_EQ(SDKArrayCreate(&in, kArrayBytes, 1, stride * 2), kSdkOk);
    auto* words = static_cast<std::uint32_t*>(in.data);
    // Numbers the words in memory order: the first row is 0, 1, 2 with 3 as padding, the second 4,
    // 5, 6 with 7 as padding. A stride taken wrongly shows up as a wrong number in the copy out.
    for (std::uint32_t i = 0; i < 8; ++i) words[i] = 0xFF000000u | i;
    struct SetUp {
        SizeU size;
        std::uint32_t stride;
        std::int32_t layout;
        // All but the last set-up are refused: a stride of 8 is below the 12 bytes of a row, the
        // size differs from the texture's, the layout is unknown, and a stride of 32 needs 64
        // bytes where the array has 32.
        SDKResult result;
    } setups[] = {{{3, 2}, 8, 2, kSdkWrongArgument}, {{2, 2}, stride, 2, kSdkWrongArgument}, {{3, 2}, stride, 3, kSdkWrongArgument},
                  {{3, 2}, 32, 2, kSdkWrongArgument}, {{3, 2}, stride, 2, kSdkOk}};
    for (const auto& s : setups)
        EXPECT_EQ(t->SetUpFromImage(s.size, s.layout, s.stride, vis::scene::kPixelElementWord, in), s.result) << s.stride << " " << s.size.width;
    SDKArrayDelete(&in);
    EXPECT_EQ(in.data, nullptr);

    std::uint32_t out[4] = {};
    // The rectangle is left, top, right, bottom, so this takes x 1..2 of the second row: words 4 +
    // 1 = 5 and 4 + 2 = 6. The row of two pixels needs a stride of 8.
    EXPECT_EQ(t->CopyOut({1, 1, 3, 2}, 2, 8, 1, sizeof out, out), kSdkOk);
    EXPECT_EQ(out[0], 0xFF000005u);
    EXPECT_EQ(out[1], 0xFF000006u);
    EXPECT_EQ(t->CopyOut({0, 0, 4, 2}, 2, 16, 1, 64, out), kSdkWrongArgument) << "past the right edge";
    // Two rows of 12 bytes need 24, so 23 is the largest capacity that has to fail.
    EXPECT_EQ(t->CopyOut({0, 0, 3, 2}, 2, 12, 1, 23, out), kSdkWrongArgument) << "buffer too small";

    // A new texture is transparent to whatever reads it first (its clearing is put off until then): the
    // copy out, a render target's drawing, a bitmap of it. A refused set-up leaves it so.
    for (int reader = 0; reader < 3; ++reader) {
        SCOPED_TRACE(reader);
        vis::scene::ITextureSP fresh;
        ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {3, 2}, fresh.put()), kSdkOk);
        SDKArray shortRows;
        // Holds 8 bytes where two rows of 12 need 24, so the set-up below is refused. The texture
        // must still read transparent afterwards, whichever reader comes first.
        ASSERT_EQ(SDKArrayCreate(&shortRows, kArrayBytes, 1, 8), kSdkOk);
        EXPECT_EQ(fresh->SetUpFromImage({3, 2}, 2, 12, vis::scene::kPixelElementWord, shortRows), kSdkWrongArgument);
        SDKArrayDelete(&shortRows);
        std::uint32_t seen[6] = {1, 1, 1, 1, 1, 1};
        if (reader == 0) {
            ASSERT_EQ(fresh->CopyOut({0, 0, 3, 2}, 2, 12, 1, sizeof seen, seen), kSdkOk);
        } else {
            gfx::RenderTargetSP onFresh;
            ASSERT_EQ(context->CreateRenderTargetOnTexture(fresh.get(), onFresh.put()), kSdkOk);
            if (reader == 1) {
                // An empty drawing: nothing is painted, so the zeros read next show that opening a
                // target on the texture does not expose old pixels.
                ASSERT_EQ(onFresh->BeginDraw(), kSdkOk);
                ASSERT_EQ(onFresh->EndDraw(), kSdkOk);
                ASSERT_EQ(fresh->CopyOut({0, 0, 3, 2}, 2, 12, 1, sizeof seen, seen), kSdkOk);
            } else {
                // The bitmap filled over an opaque white texture: a transparent one leaves the white.
                gfx::RenderTargetBitmapSP bitmap;
                ASSERT_EQ(onFresh->CreateBitmapFromTexture(fresh.get(), bitmap.put()), kSdkOk);
                gfx::RenderTargetBrushSP brush;
                ASSERT_EQ(onFresh->CreateBitmapBrush(bitmap.get(), gfx::kExtendWrap, gfx::kExtendWrap, brush.put()), kSdkOk);
                vis::scene::ITextureSP opaque;
                ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {3, 2}, opaque.put()), kSdkOk);
                gfx::RenderTargetSP onOpaque;
                ASSERT_EQ(context->CreateRenderTargetOnTexture(opaque.get(), onOpaque.put()), kSdkOk);
                ASSERT_EQ(onOpaque->BeginDraw(), kSdkOk);
                ASSERT_EQ(onOpaque->Clear({1, 1, 1, 1}), kSdkOk);
                gfx::RenderTargetFactorySP f;
                ASSERT_EQ(onOpaque->GetFactory(f.put()), kSdkOk);
                gfx::GraphicsPathSP all;
                // In the centred frame a 3 x 2 target spans -1.5..1.5 by -1..1, so this square
                // covers all of it with room to spare.
                ASSERT_EQ(f->CreateGraphicsPathFromGeometryPath(path({{square(-10, -10, 10, 10)}}).get(), all.put()), kSdkOk);
                ASSERT_EQ(onOpaque->FillPath(all.get(), brush.get()), kSdkOk);
                ASSERT_EQ(onOpaque->EndDraw(), kSdkOk);
                ASSERT_EQ(opaque->CopyOut({0, 0, 3, 2}, 2, 12, 1, sizeof seen, seen), kSdkOk);
                for (std::uint32_t px : seen) EXPECT_EQ(px, 0xFFFFFFFFu) << "a transparent bitmap leaves the white";
                // Here seen holds the white pixels of the opaque texture, so the check for zeros
                // after the branches must be skipped.
                continue;
            }
        }
        for (std::uint32_t px : seen) EXPECT_EQ(px, 0u);
    }

    SDKArray bad;
    // Refuses an element size of 0, a negative count, and 4 * 2^40 = 2^42 bytes. Nothing is
    // allocated in these cases, so there is nothing to delete.
    EXPECT_EQ(SDKArrayCreate(&bad, kArrayBytes, 0, 4), kSdkWrongArgument);
    EXPECT_EQ(SDKArrayCreate(&bad, kArrayBytes, 1, -1), kSdkWrongArgument);
    EXPECT_EQ(SDKArrayCreate(&bad, kArrayBytes, 4, std::int64_t{1} << 40), kSdkWrongArgument);
}

TEST_F(SdkGraphicsTest, RenderTargetDrawsOnlyBetweenBeginAndEndWithStackedTransforms)
{
    // Sets up the target by hand instead of calling target(), because the test needs one that is
    // not yet drawing and still has its logical frame.
    ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {20, 20}, texture.put()), kSdkOk);
    ASSERT_EQ(context->CreateRenderTargetOnTexture(texture.get(), rt.put()), kSdkOk);
    EXPECT_EQ(rt->SetMeasurementUnits(2), kSdkWrongArgument);
    // The DPI has to be a finite number within a range: 0, NaN and 1e9 are refused, while a
    // fractional value is accepted.
    EXPECT_EQ(rt->SetDPI(0), kSdkWrongArgument);
    EXPECT_EQ(rt->SetDPI(NAN), kSdkWrongArgument);
    EXPECT_EQ(rt->SetDPI(1e9f), kSdkWrongArgument);
    EXPECT_EQ(rt->SetDPI(124.459999f), kSdkOk);
    SizeU size;
    ASSERT_EQ(rt->GetSize(size), kSdkOk);
    EXPECT_EQ(size.width, 20u);

    gfx::RenderTargetBrushSP red;
    ASSERT_EQ(rt->CreateSolidColorBrush({1, 0, 0, 1}, red.put()), kSdkOk);
    gfx::GraphicsPathSP box;
    ASSERT_EQ(targets->CreateGraphicsPathFromGeometryPath(path({{square(0, 0, 4, 4)}}).get(), box.put()), kSdkOk);
    // Brushes and paths may be made before BeginDraw(), but filling may not happen until then.
    // EndDraw() without a drawing open is refused in the same way.
    EXPECT_EQ(rt->FillPath(box.get(), red.get()), kSdkCannotPerform);
    EXPECT_EQ(rt->EndDraw(), kSdkCannotPerform);
    EXPECT_EQ(rt->RestoreTransform(), kSdkCannotPerform) << "the logical frame is not taken off";

    // Paths are logical, y up, about the centre: (0..4, 0..4) covers pixels x 10..13, y 6..9.
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    EXPECT_EQ(rt->BeginDraw(), kSdkCannotPerform);
    ASSERT_EQ(rt->FillPath(box.get(), red.get()), kSdkOk);
    ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, -10, 0}), kSdkOk);
    ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, 0, -10}), kSdkOk);   // on top of the first
    ASSERT_EQ(rt->FillPath(box.get(), red.get()), kSdkOk);         // pixels x 0..3, y 16..19
    ASSERT_EQ(rt->RestoreTransform(), kSdkOk);
    ASSERT_EQ(rt->FillPath(box.get(), red.get()), kSdkOk);         // pixels x 0..3, y 6..9
    ASSERT_EQ(rt->RestoreTransform(), kSdkOk);
    // Two transforms were stacked and two taken off, so the third call finds nothing of the
    // caller's to undo and fails.
    EXPECT_EQ(rt->RestoreTransform(), kSdkCannotPerform);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);

    const QImage img = picture();
    // The first list has opposite corners of each of the three boxes, the second the pixels just
    // beside them and between them. An offset of one pixel in either direction fails at least one
    // of the two.
    for (auto [x, y] : {std::pair{10, 6}, {13, 9}, {0, 16}, {3, 19}, {0, 6}, {3, 9}}) EXPECT_EQ(img.pixel(x, y), 0xFFFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{14, 9}, {10, 10}, {10, 5}, {0, 12}, {12, 16}}) EXPECT_EQ(img.pixel(x, y), 0u) << x << "," << y;

    // Clear ignores the transform and replaces every pixel.
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, 5, 5}), kSdkOk);
    ASSERT_EQ(rt->Clear({0, 0, 0, 0}), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    // This pixel lay in the first red box. Painting a transparent colour over it in the usual
    // blending way would leave it red, so 0 shows that Clear() replaces.
    EXPECT_EQ(picture().pixel(12, 8), 0u);
}

TEST_F(SdkGraphicsTest, OddSizesMeetTheViewportOriginOnWholePixels)
{
    // 801 x 601: the frame's centre is (400.5, 300.5); the translation from the viewport origin
    // (400, 300) takes half a pixel off, so logical (0, 0) lands on pixel (400, 300) as DPtoLP says.
    ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {801, 601}, texture.put()), kSdkOk);
    ASSERT_EQ(context->CreateRenderTargetOnTexture(texture.get(), rt.put()), kSdkOk);
    IntPoint o;
    ASSERT_TRUE(GetViewportOrgEx({801, 601}, o));
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    // Gives (800 - 801) / 2 = -0.5 across and (601 - 600) / 2 = 0.5 up. The box's left edge falls
    // at 60 - 0.5 + 400.5 = 460 and its top at 300.5 - 41.5 = 259. Without the shift its edges
    // would run through the middle of pixels.
    ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, (2 * o.x - 801) / 2.0f, (601 - 2 * o.y) / 2.0f}), kSdkOk);
    gfx::RenderTargetBrushSP red;
    ASSERT_EQ(rt->CreateSolidColorBrush({1, 0, 0, 1}, red.put()), kSdkOk);
    gfx::GraphicsPathSP box;
    ASSERT_EQ(targets->CreateGraphicsPathFromGeometryPath(path({{square(60, 40, 61, 41)}}).get(), box.put()), kSdkOk);
    ASSERT_EQ(rt->FillPath(box.get(), red.get()), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    const QImage img = picture();
    EXPECT_EQ(img.pixel(460, 259), 0xFFFF0000u);
    // The reverse mapping subtracts the viewport origin: 460 - 400 = 60 and 300 - 259 = 41. The y
    // is 41 and not 40 because a pixel's top corner is its upper edge when y points up.
    IntPoint back{460, 259};
    ASSERT_TRUE(DPtoLP({801, 601}, &back, 1));
    EXPECT_EQ(back, (IntPoint{60, 41})) << "the pixel's top left corner";
}

TEST_F(SdkGraphicsTest, TilingBitmapBrushRepeatsAStrokedTile)
{
    // A 7 x 7 tile holding the parts of a diamond around its origin corner, as the selection hatch.
    vis::scene::ITextureSP tile;
    ASSERT_EQ(context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {7, 7}, tile.put()), kSdkOk);
    gfx::RenderTargetSP tileTarget;
    ASSERT_EQ(context->CreateRenderTargetOnTexture(tile.get(), tileTarget.put()), kSdkOk);
    gfx::RenderTargetBrushSP ink;
    ASSERT_EQ(tileTarget->CreateSolidColorBrush({1, 0, 1, 1}, ink.put()), kSdkOk);
    gfx::RenderTargetStrokeStyleSP style;
    ASSERT_EQ(tileTarget->CreateStrokeStyle({}, nullptr, 0, style.put()), kSdkOk);
    gfx::RenderTargetFactorySP f;
    ASSERT_EQ(tileTarget->GetFactory(f.put()), kSdkOk);
    gfx::GraphicsPathSP diamond;
    ASSERT_EQ(f->CreateGraphicsPath(diamond.put()), kSdkOk);
    {
        gfx::GraphicsPathEditorSP e;
        ASSERT_EQ(diamond->BeginEdit(e.put()), kSdkOk);
        // In the centred frame a 7 x 7 tile spans -3.5..3.5, so the diamond's four corners touch
        // the middles of the tile's sides and join up with those of the neighbouring tiles.
        const PointF2D rest[] = {{0, 3.5f}, {3.5f, 0}, {0, -3.5f}};
        ASSERT_EQ(e->BeginFigure({-3.5f, 0}, 0), kSdkOk);
        ASSERT_EQ(e->AddLines(rest, 3), kSdkOk);
        ASSERT_EQ(e->EndFigure(geometry::kFigureClosed), kSdkOk);
        ASSERT_EQ(diamond->FinishEdit(), kSdkOk);
    }
    ASSERT_EQ(tileTarget->BeginDraw(), kSdkOk);
    ASSERT_EQ(tileTarget->Clear({0, 0, 0, 0}), kSdkOk);
    ASSERT_EQ(tileTarget->DrawPath(diamond.get(), ink.get(), 1.0f, style.get()), kSdkOk);
    ASSERT_EQ(tileTarget->EndDraw(), kSdkOk);

    // Opened after the tile is finished. The tile has its own texture and target, so replacing the
    // fixture's does not affect it.
    target(28, 28);
    gfx::RenderTargetBitmapSP bitmap;
    ASSERT_EQ(rt->CreateBitmapFromTexture(tile.get(), bitmap.put()), kSdkOk);
    gfx::RenderTargetBrushSP brush;
    // Clamping is reported as not implemented; the brush repeats in both directions or is not
    // made.
    EXPECT_EQ(rt->CreateBitmapBrush(bitmap.get(), gfx::kExtendClamp, gfx::kExtendClamp, brush.put()), kSdkNotImplemented);
    ASSERT_EQ(rt->CreateBitmapBrush(bitmap.get(), gfx::kExtendWrap, gfx::kExtendWrap, brush.put()), kSdkOk);
    gfx::GraphicsPathSP all;
    ASSERT_EQ(targets->CreateGraphicsPathFromGeometryPath(path({{square(0, 0, 28, 28)}}).get(), all.put()), kSdkOk);
    ASSERT_EQ(rt->FillPath(all.get(), brush.get()), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);

    const QImage img = picture();
    int inked = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const QRgb px = img.pixel(x, y);
            inked += qAlpha(px) > 0;
            // The 28 x 28 picture holds 4 x 4 tiles. The first tile is compared with the one a
            // step right and two down, and with the one three steps right, so both directions of
            // repetition are covered.
            EXPECT_EQ(img.pixel(x + 7, y + 14), px) << x << "," << y;
            EXPECT_EQ(img.pixel(x + 21, y), px) << x << "," << y;
        }
    // Out of the 49 pixels of a tile. Partly covered pixels count as inked too, so the limits are
    // wide: they just tell a hatch from nothing and from a solid fill.
    EXPECT_GT(inked, 3);
    EXPECT_LT(inked, 40) << "only the diamond's edges, not a filled tile";
}

TEST(LogicalFrame, CentredYUpWhateverTheSize)
{
    // Logical x is the device x less the origin's, logical y the origin's less the device y. For
    // the last row INT32_MIN - 400 is below the 32-bit range and 300 - INT32_MIN above it, so both
    // are held at the limits instead of wrapping round.
    struct Case {
        DeviceFrame frame;
        IntPoint device, logical;
    } cases[] = {
        {{800, 600}, {0, 0}, {-400, 300}},
        {{800, 600}, {400, 300}, {0, 0}},
        {{800, 600}, {800, 600}, {400, -300}},
        {{801, 601}, {0, 0}, {-400, 300}},   // odd sides: the origin is rounded down
        {{800, 600}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}},   // held within the 32-bit range
    };
    for (const auto& c : cases) {
        IntPoint p = c.device;
        ASSERT_TRUE(DPtoLP(c.frame, &p, 1));
        EXPECT_EQ(p, c.logical) << c.device.x << "," << c.device.y;
    }
    IntPoint o;
    ASSERT_TRUE(GetViewportOrgEx({801, 601}, o));
    EXPECT_EQ(o, (IntPoint{400, 300}));
    // A negative side, a null array and a negative count are each refused.
    EXPECT_FALSE(GetViewportOrgEx({-1, 5}, o));
    EXPECT_FALSE(DPtoLP({10, 10}, nullptr, 1));
    EXPECT_FALSE(DPtoLP({10, 10}, &o, -1));
}

// The symbol sets the program ships.
class SdlDrawingTest : public SdkGraphicsTest {
protected:
    void SetUp() override
    {
        SdkGraphicsTest::SetUp();
        SDKRefPtr<vis::sdl::ISymbolSetCatalogFactory> factory;
        ASSERT_EQ(CreateSdkComponent("SDLCatalogFactoryID", "ISymbolSetCatalogFactory", factory), kSdkOk);
        ASSERT_EQ(factory->CreateCatalog(catalog.put()), kSdkOk);
        // Both sets go into one catalog, so a command of one set can name a colour of the other,
        // as the notice commands below do with "s52." colours.
        for (const char* psc : {"/s52/s52.psc", "/aio/aio.psc"}) {
            SDKRefPtr<base::ISDKResource> resource;
            ASSERT_EQ(SDKGetResource(L"file-system", L"entity", WidenString(std::string(ORVELD_PORTRAYAL_DATA) + psc), 0, 0, resource.put()), kSdkOk);
            base::ISDKStreamSP stream;
            ASSERT_EQ(resource->OpenStream(1, 0, stream.put()), kSdkOk);
            std::wstring name;
            ASSERT_EQ(catalog->RegisterSymbolSet(L"/", stream.get(), name), kSdkOk);
        }
        ASSERT_EQ(catalog->CreateSymbolizer(symbolizer.put()), kSdkOk);
        // The palette is chosen before anything is drawn, and the colours from token() follow it.
        // Tests of other palettes switch it themselves.
        ASSERT_EQ(symbolizer->SetCurrentPalette("DAY"), kSdkOk);
    }

    // Parses the command and draws it on the path (or at the matrix's origin).
    SDKResult draw(const std::wstring& sdl, const GeometryPathSP& p, const Matrix3x2F& m = kIdentityMatrix, float size = 1.0f)
    {
        // Returns the first result that is not kSdkOk, whether from parsing, creating the object
        // or drawing it, so a test can check a refusal at any of these steps. It draws on rt, so
        // target() has to have opened a drawing.
        std::uint16_t id = 0;
        base::ISDKStreamSP parameters;
        if (const SDKResult r = catalog->ParseSDLCommand(0, sdl, id, parameters.put()); r != kSdkOk) return r;
        EXPECT_NE(id, 0);
        vis::sdl::IVisualObjectSP object;
        if (const SDKResult r = symbolizer->CreateVisualObject(object.put(), id, rt.get(), size, parameters.get()); r != kSdkOk) return r;
        vis::sdl::IDrawingContextSP drawing;
        return symbolizer->Symbolize(object.get(), rt.get(), p.get(), m, drawing.put());
    }
    // Answers for the palette current at the time of the call, so ask for it before switching
    // palettes if the old colour is wanted.
    QRgb token(const char* name)
    {
        std::uint32_t argb = 0;
        EXPECT_EQ(symbolizer->GetTokenColour(name, argb), kSdkOk) << name;
        return argb;
    }
    // Bounds of the pixels of exactly that colour.
    static QRect pixelsOf(const QImage& img, QRgb colour)
    {
        // Starts as a null rectangle, which Qt's union ignores, so no match yields an empty
        // result. Blended edge pixels differ in colour and are left out.
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
        return r;
    }

    vis::sdl::ISymbolSetCatalogSP catalog;
    vis::sdl::ISymbolizerSP symbolizer;
};

TEST_F(SdlDrawingTest, ParsesTheDrawingCommandsIntoSymbolsWithParameters)
{
    // Each failure has its own code: an unknown set or symbol is not found, an unknown parameter
    // is a wrong argument, and broken syntax is a wrong format. In the eighth case the only
    // closing bracket at the end belongs to the raw string literal, so the command itself is
    // unclosed.
    struct Case {
        std::wstring sdl;
        SDKResult result;
    } cases[] = {
        {LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHGRF"))", kSdkOk},
        {LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRD"))", kSdkOk},
        {L"SDL(s52.QUESMRK1)", kSdkOk},
        {L"SDL(s52.LC_QUESMRK1)", kSdkOk},
        {L"SDL(aio.NO_SUCH)", kSdkNotFound},
        {L"SDL(xyz.LS)", kSdkNotFound},
        {LR"(SDL(s52.LS;SHADE:shade="1"))", kSdkWrongArgument},
        {LR"(SDL(s52.LS;WIDTH:width="5")", kSdkWrongFormat},
        {LR"(SDL(s52.LS;WIDTH:width="5;COLOR:color="x"))", kSdkWrongFormat},
        {LR"(SDL(s52.LS;WIDTH=5))", kSdkWrongFormat},
        {L"", kSdkWrongFormat},
    };
    for (const auto& c : cases) {
        // Set to a non-zero value beforehand, so the check below proves that a failed parse writes
        // 0 rather than leaving the id alone.
        std::uint16_t id = 7;
        base::ISDKStreamSP parameters;
        EXPECT_EQ(catalog->ParseSDLCommand(0, c.sdl, id, parameters.put()), c.result) << NarrowString(c.sdl);
        EXPECT_EQ(id != 0, c.result == kSdkOk) << NarrowString(c.sdl);
    }
    // Ids by name agree with the parsed ones.
    std::uint16_t set = 0, symbol = 0, parameter = 0, parsed = 0;
    ASSERT_EQ(catalog->GetSymbolSetIdByName(L"aio", set), kSdkOk);
    ASSERT_EQ(catalog->GetSymbolIdByName(set, L"AP_AOI_NOTICE", symbol), kSdkOk);
    base::ISDKStreamSP parameters;
    ASSERT_EQ(catalog->ParseSDLCommand(0, L"SDL(aio.AP_AOI_NOTICE)", parsed, parameters.put()), kSdkOk);
    EXPECT_EQ(parsed, symbol);
    EXPECT_EQ(catalog->GetParameterIdByName(set, symbol, L"COLOR", parameter), kSdkOk);
    EXPECT_EQ(parameter, 2);
    EXPECT_EQ(catalog->GetParameterIdByName(set, symbol, L"STRING", parameter), kSdkNotFound);
    // The lookup before this one had put 2 here; a failed lookup has to clear it, so that a stale
    // id is not used by mistake.
    EXPECT_EQ(parameter, 0);
    EXPECT_EQ(catalog->GetSymbolIdByName(set, L"QUESMRK1", symbol), kSdkNotFound) << "an S-52 symbol, not in the aio set";
    EXPECT_EQ(catalog->GetSymbolSetIdByName(L"none", set), kSdkNotFound);
}

TEST_F(SdlDrawingTest, NoticeAreaIsHatchedInItsColourWithTheBorderWidthAsked)
{
    // A closed square and an open line at y = 55 in one path. Just the square may be hatched, so
    // red below row 51 would mean the line was drawn too.
    const auto area = path({{square(10, 10, 50, 50)}, {{{0, 55}, {60, 55}}, false}});
    for (int width : {0, 3}) {
        SCOPED_TRACE(width);
        target(60, 60);
        const std::wstring sdl = LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width=")" + std::to_wstring(width) + LR"(";COLOR:color="s52.CHRED"))";
        ASSERT_EQ(draw(sdl, area), kSdkOk);
        ASSERT_EQ(rt->EndDraw(), kSdkOk);
        const QImage img = picture();
        const QRgb red = token("CHRED");
        int hatched = 0, clear = 0;
        // Looks at 30 x 30 = 900 pixels that keep 5 away from the square's sides, so a border
        // cannot be counted as hatch.
        for (int y = 15; y < 45; ++y)
            for (int x = 15; x < 45; ++x) (img.pixel(x, y) == red ? hatched : clear)++;
        EXPECT_GT(hatched, 30) << "a hatch, not nothing";
        EXPECT_GT(clear, 400) << "a hatch, not a solid fill";
        EXPECT_EQ(pixelsOf(img, red).adjusted(0, 0, 0, 0).bottom() < 52, true) << "the open figure is left alone";
        EXPECT_EQ(qAlpha(img.pixel(5, 30)), 0) << "nothing outside";
        // The border runs along every edge only when a width is asked for.
        int border = 0;
        // Walks down the left side at x = 10 over 48 - 12 = 36 rows. A border colours each of
        // them; without one, just the places where the hatch reaches the edge are red.
        for (int y = 12; y < 48; ++y) border += img.pixel(10, y) == red;
        if (width) EXPECT_EQ(border, 36);
        else EXPECT_LT(border, 10);
    }
}

TEST_F(SdlDrawingTest, LineWidthIsInS52UnitsAtTheTargetsDpi)
{
    const auto line = path({{{{0, 30}, {60, 30}}, false}});
    // 5 units of 0.32 mm: 6 px at 96 DPI, 12 px at 192 DPI.
    struct Case {
        float dpi;
        // The stroke is centred on y = 30, so half its width lies below: about 3 px reaches row 32
        // and leaves 35 clear, about 6 px reaches row 35 and leaves 38 clear.
        int reachedAt, clearAt;
    } cases[] = {{96, 32, 35}, {192, 35, 38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        target(60, 60);
        // Set before draw(), because the width in millimetres is turned into pixels by the DPI of
        // the target.
        ASSERT_EQ(rt->SetDPI(c.dpi), kSdkOk);
        ASSERT_EQ(draw(LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRN"))", line), kSdkOk);
        ASSERT_EQ(rt->EndDraw(), kSdkOk);
        const QImage img = picture();
        EXPECT_EQ(img.pixel(30, c.reachedAt), token("CHGRN"));
        EXPECT_EQ(qAlpha(img.pixel(30, c.clearAt)), 0);
    }
}

TEST_F(SdlDrawingTest, QuestionMarksComeFromTheChartEngine)
{
    // Spans x 10..70 and y 10..50, so its centre is (40, 30), where the single symbol is expected.
    const auto area = path({{square(10, 10, 70, 50)}});
    target(80, 60);
    ASSERT_EQ(draw(L"SDL(s52.QUESMRK1)", area), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    QImage img = picture();
    QRect inked;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y))) inked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_NEAR(inked.center().x(), 40, 3) << "at the path's centre";
    EXPECT_NEAR(inked.center().y(), 30, 3);
    EXPECT_LT(inked.width(), 40) << "one symbol, not the area";

    // The complex line runs along the whole figure.
    target(80, 60);
    ASSERT_EQ(draw(L"SDL(s52.LC_QUESMRK1)", area), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    img = picture();
    int onEdges = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y))) (x > 20 && x < 60 && y > 20 && y < 40 ? inside : onEdges)++;
    EXPECT_GT(onEdges, 40);
    EXPECT_EQ(inside, 0);
}

TEST_F(SdlDrawingTest, NameIsCentredOnTheOriginWithAHaloAndScaledBySize)
{
    std::uint16_t set = 0, symbol = 0, parameter = 0;
    ASSERT_EQ(catalog->GetSymbolSetIdByName(L"aio", set), kSdkOk);
    ASSERT_EQ(catalog->GetSymbolIdByName(set, L"AOI_NAME", symbol), kSdkOk);
    ASSERT_EQ(catalog->GetParameterIdByName(set, symbol, L"STRING", parameter), kSdkOk);
    vis::sdl::ISDLScriptSP script;
    ASSERT_EQ(catalog->CreateScript(script.put()), kSdkOk);
    vis::sdl::ISDLParametersCollectionSP parameters;
    ASSERT_EQ(script->CreateParameters(parameters.put()), kSdkOk);
    // The parameter takes text, so an integer is refused; the collection stays usable, as the next
    // Add() shows.
    EXPECT_EQ(parameters->Add(parameter, SDKAny::fromInt64(4)), kSdkWrongArgument);
    ASSERT_EQ(parameters->Add(parameter, SDKAny::fromWideString(L"T 12/26 WRECK")), kSdkOk);
    base::ISDKStreamSP serialized;
    ASSERT_EQ(parameters->Serialize(serialized.put()), kSdkOk);

    QRect box[2];
    const float sizes[2] = {1.0f, 0.75f};
    for (int i = 0; i < 2; ++i) {
        target(200, 60);
        vis::sdl::IVisualObjectSP text;
        ASSERT_EQ(symbolizer->CreateVisualObject(text.put(), symbol, rt.get(), sizes[i], serialized.get()), kSdkOk);
        // Stacked on the transform from target(), so the origin of the name moves to pixel (100,
        // 30), the middle of the picture. A name needs no path, hence the null.
        ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, 100, 30}), kSdkOk);
        ASSERT_EQ(symbolizer->Symbolize(text.get(), rt.get(), nullptr, kIdentityMatrix, nullptr), kSdkOk);
        ASSERT_EQ(rt->RestoreTransform(), kSdkOk);
        ASSERT_EQ(rt->EndDraw(), kSdkOk);
        const QImage img = picture();
        // The ink: opaque dark pixels (the glyph edges are blended into the halo).
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255 && qGray(img.pixel(x, y)) < 96) box[i] |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box[i].isEmpty());
        EXPECT_EQ(pixelsOf(img, token("CHBLK")).isEmpty(), false);
        EXPECT_NEAR(box[i].center().x(), 100, 2);
        EXPECT_NEAR(box[i].center().y(), 30, 2);
        // The sets have no CHWHT: the halo takes the chart engine's own day white.
        const chartengine::ColorRef white = chartengine::standardColours(chartengine::PaletteType::DayBright)[std::size_t(chartengine::ColourToken::CHWHT)];
        EXPECT_FALSE(pixelsOf(img, qRgb(chartengine::redOf(white), chartengine::greenOf(white), chartengine::blueOf(white))).isEmpty()) << "the halo";
    }
    // The widths come from bounds in whole pixels, so the ratio can only be near 0.75, not equal
    // to it.
    EXPECT_NEAR(double(box[1].width()) / box[0].width(), 0.75, 0.08);

    // In the logical frame (y up) the name stays upright: the same pixels as drawn in the pixel frame.
    target(200, 60);
    vis::sdl::IVisualObjectSP text;
    ASSERT_EQ(symbolizer->CreateVisualObject(text.put(), symbol, rt.get(), 1.0f, serialized.get()), kSdkOk);
    // The same placement as in the loop, but given as the matrix of the call instead of as a
    // transform on the target.
    ASSERT_EQ(symbolizer->Symbolize(text.get(), rt.get(), nullptr, {1, 0, 0, 1, 100, 30}, nullptr), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    const QImage pixelFrame = picture();
    // A new target on the same texture has no transform of its own, so its frame is centred with y
    // up. Its origin is pixel (200 / 2, 60 / 2) = (100, 30), the place used before. The texture
    // still holds the first drawing, which is why it has been copied already and is cleared next.
    ASSERT_EQ(context->CreateRenderTargetOnTexture(texture.get(), rt.put()), kSdkOk);
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    ASSERT_EQ(rt->Clear({0, 0, 0, 0}), kSdkOk);
    ASSERT_EQ(symbolizer->Symbolize(text.get(), rt.get(), nullptr, kIdentityMatrix, nullptr), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    EXPECT_EQ(picture(), pixelFrame);
}

// A notice's name reads on its halo in every palette: by day black on white; after dark the palette's ink
// and halo are greys of nearly one brightness (the names stood as dark text in a grey halo at night).
TEST_F(SdlDrawingTest, ANamesInkReadsOnItsHaloInEveryPalette)
{
    std::uint16_t set = 0, symbol = 0, parameter = 0;
    ASSERT_EQ(catalog->GetSymbolSetIdByName(L"aio", set), kSdkOk);
    ASSERT_EQ(catalog->GetSymbolIdByName(set, L"AOI_NAME", symbol), kSdkOk);
    ASSERT_EQ(catalog->GetParameterIdByName(set, symbol, L"STRING", parameter), kSdkOk);
    vis::sdl::ISDLScriptSP script;
    ASSERT_EQ(catalog->CreateScript(script.put()), kSdkOk);
    vis::sdl::ISDLParametersCollectionSP parameters;
    ASSERT_EQ(script->CreateParameters(parameters.put()), kSdkOk);
    ASSERT_EQ(parameters->Add(parameter, SDKAny::fromWideString(L"T 12/26 WRECK")), kSdkOk);
    base::ISDKStreamSP serialized;
    ASSERT_EQ(parameters->Serialize(serialized.put()), kSdkOk);
    // Relative luminance as in the WCAG contrast rules: each channel is made linear, then weighted
    // by how bright it looks. The ratio built on it runs from 1 for equal colours to (1 + 0.05) /
    // (0 + 0.05) = 21 for black on white.
    const auto lum = [](QRgb c) {
        const auto lin = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    const auto ratio = [&lum](QRgb a, QRgb b) { return (std::max(lum(a), lum(b)) + 0.05) / (std::min(lum(a), lum(b)) + 0.05); };
    for (const char* palette : {"DAY", "DUSK", "NIGHT"}) {
        SCOPED_TRACE(palette);
        // Chosen before the visual object is created and drawn, so that both steps see the palette
        // under test.
        ASSERT_EQ(symbolizer->SetCurrentPalette(palette), kSdkOk);
        target(200, 60);
        vis::sdl::IVisualObjectSP text;
        ASSERT_EQ(symbolizer->CreateVisualObject(text.put(), symbol, rt.get(), 1.0f, serialized.get()), kSdkOk);
        ASSERT_EQ(rt->SetTransform({1, 0, 0, 1, 100, 30}), kSdkOk);
        ASSERT_EQ(symbolizer->Symbolize(text.get(), rt.get(), nullptr, kIdentityMatrix, nullptr), kSdkOk);
        ASSERT_EQ(rt->RestoreTransform(), kSdkOk);
        ASSERT_EQ(rt->EndDraw(), kSdkOk);
        const QImage img = picture();
        // The halo: the commonest opaque colour; the ink: the opaque colour of a few pixels at least that
        // differs most from it.
        std::map<QRgb, int> opaque;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255) ++opaque[img.pixel(x, y)];
        ASSERT_FALSE(opaque.empty());
        QRgb halo = 0;
        int most = 0;
        for (const auto& [c, n] : opaque)
            if (n > most) {
                most = n;
                halo = c;
            }
        // Starts at 1, the ratio of a colour to itself. Colours with fewer than 4 pixels are
        // passed over, so a stray pixel cannot stand in for the ink.
        double best = 1;
        for (const auto& [c, n] : opaque)
            if (n >= 4) best = std::max(best, ratio(c, halo));
        EXPECT_GE(best, 2.95) << "ink on the halo " << std::hex << halo;
    }
}

// Within one drawing a notice's name that would overprint a name written before it gives way, as the
// chart's own texts do: it moves beside that name (two notices at one point both show their names), and is
// left out only when every place beside is taken too; names clear of each other all stand where they are
// written, and the next drawing starts afresh.
TEST_F(SdlDrawingTest, NamesGiveWayToTheNamesWrittenBeforeThemInTheSameDrawing)
{
    std::uint16_t set = 0, symbol = 0, parameter = 0;
    ASSERT_EQ(catalog->GetSymbolSetIdByName(L"aio", set), kSdkOk);
    ASSERT_EQ(catalog->GetSymbolIdByName(set, L"AOI_NAME", symbol), kSdkOk);
    ASSERT_EQ(catalog->GetParameterIdByName(set, symbol, L"STRING", parameter), kSdkOk);
    // Packs one name into a parameter stream. The stream is used after the script and collection
    // made here have gone, and again for each drawing of that name.
    const auto serialized = [&](const wchar_t* name) {
        vis::sdl::ISDLScriptSP script;
        EXPECT_EQ(catalog->CreateScript(script.put()), kSdkOk);
        vis::sdl::ISDLParametersCollectionSP parameters;
        EXPECT_EQ(script->CreateParameters(parameters.put()), kSdkOk);
        EXPECT_EQ(parameters->Add(parameter, SDKAny::fromWideString(name)), kSdkOk);
        base::ISDKStreamSP out;
        EXPECT_EQ(parameters->Serialize(out.put()), kSdkOk);
        return out;
    };
    const base::ISDKStreamSP light = serialized(L"T 1/25 Light"), wreck = serialized(L"T 123/24 Wreck");
    // Does not open or end a drawing, since the names have to share one for the test to mean
    // anything. An ASSERT that fails in here leaves the lambda alone, not the test.
    const auto write = [&](const base::ISDKStreamSP& name, float x, float y) {
        vis::sdl::IVisualObjectSP text;
        ASSERT_EQ(symbolizer->CreateVisualObject(text.put(), symbol, rt.get(), 0.75f, name.get()), kSdkOk);
        ASSERT_EQ(symbolizer->Symbolize(text.get(), rt.get(), nullptr, {1, 0, 0, 1, x, y}, nullptr), kSdkOk);
    };
    // Gives the reference picture for a name with nothing else in its drawing. The three pictures
    // below are taken first because each call replaces the texture.
    const auto alone = [&](const base::ISDKStreamSP& name, float x, float y) {
        target(300, 120);
        write(name, x, y);
        EXPECT_EQ(rt->EndDraw(), kSdkOk);
        return picture();
    };
    // The first two places are 6 pixels apart in both directions, so these names overlap; the
    // third is 55 rows below the first and clear of it.
    const QImage onlyLight = alone(light, 150, 40), onlyWreck = alone(wreck, 156, 46), wreckBelow = alone(wreck, 150, 95);

    // The wreck's name would overprint the light's: the light's stands as written alone, the wreck's whole
    // name is written below it, at its own place moved straight down.
    target(300, 120);
    write(light, 150, 40);
    write(wreck, 156, 46);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    const QImage shared = picture();
    // The bounds of the ink in rows fromRow .. toRow - 1.
    const auto ink = [](const QImage& img, int fromRow, int toRow = 1 << 20) {
        QRect r;
        for (int y = fromRow; y < std::min(toRow, img.height()); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255 && qGray(img.pixel(x, y)) < 96) r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect lightInk = ink(onlyLight, 0), wreckInk = ink(onlyWreck, 0);
    // QRect::bottom() is the last row inside, so the search starts in the first row under the
    // light's ink. Equal size and left edge then show that the second name was moved, neither cut
    // nor shifted sideways.
    const QRect moved = ink(shared, lightInk.bottom() + 1);
    ASSERT_FALSE(moved.isEmpty()) << "the wreck's name is left out";
    EXPECT_EQ(moved.size(), wreckInk.size()) << "the whole name";
    EXPECT_EQ(moved.left(), wreckInk.left()) << "straight down";
    EXPECT_GT(moved.top(), wreckInk.top());
    EXPECT_EQ(ink(shared, 0, lightInk.bottom() + 1), lightInk) << "the light's name as written alone";

    // The same name written six times at one point: the centre, below, above, right and left take five,
    // the sixth has no room and is left out.
    const auto repeated = [&](int times) {
        target(600, 240);
        for (int i = 0; i < times; ++i) write(wreck, 300, 120);
        EXPECT_EQ(rt->EndDraw(), kSdkOk);
        return picture();
    };
    const QImage five = repeated(5);
    // The fifth name changes the picture, so it was drawn; the sixth changes nothing, so it was
    // left out whole. The large target keeps its borders away from the places tried.
    EXPECT_NE(five, repeated(4));
    EXPECT_EQ(repeated(6), five);

    // Clear of it: both stand, each as written alone.
    target(300, 120);
    write(light, 150, 40);
    write(wreck, 150, 95);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    const QImage both = picture();
    int differing = 0;
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x)
            if (both.pixel(x, y) != (y < 68 ? onlyLight : wreckBelow).pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);

    // The next drawing on the same target has nothing written yet.
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    ASSERT_EQ(rt->Clear({0, 0, 0, 0}), kSdkOk);
    write(wreck, 156, 46);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    EXPECT_EQ(picture(), onlyWreck);
}

TEST_F(SdlDrawingTest, PaletteAndMisuseDecideWhatIsDrawn)
{
    const auto area = path({{square(0, 0, 20, 20)}});
    const std::wstring ls = LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHRED"))";
    std::uint16_t id = 0;
    base::ISDKStreamSP parameters;
    ASSERT_EQ(catalog->ParseSDLCommand(0, ls, id, parameters.put()), kSdkOk);
    target(20, 20);
    vis::sdl::IVisualObjectSP object;
    // Creation checks the symbol id, the size and the target separately, each with its own code.
    // The parameters are valid in all three calls.
    EXPECT_EQ(symbolizer->CreateVisualObject(object.put(), 0xFFF0, rt.get(), 1.0f, parameters.get()), kSdkNotFound);
    EXPECT_EQ(symbolizer->CreateVisualObject(object.put(), id, rt.get(), 0.0f, parameters.get()), kSdkWrongArgument);
    EXPECT_EQ(symbolizer->CreateVisualObject(object.put(), id, nullptr, 1.0f, parameters.get()), kSdkNullPointer);
    ASSERT_EQ(symbolizer->CreateVisualObject(object.put(), id, rt.get(), 1.0f, parameters.get()), kSdkOk);
    EXPECT_EQ(symbolizer->Symbolize(object.get(), rt.get(), nullptr, kIdentityMatrix, nullptr), kSdkWrongArgument) << "a line needs a path";
    // An infinite path has no outline to stroke. The next call passes a visual object where a path
    // belongs, which has to be detected as well.
    EXPECT_EQ(symbolizer->Symbolize(object.get(), rt.get(), infinite().get(), kIdentityMatrix, nullptr), kSdkWrongArgument);
    EXPECT_EQ(symbolizer->Symbolize(object.get(), rt.get(), object.get(), kIdentityMatrix, nullptr), kSdkWrongArgument);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    // Object, target and path are all valid here; it fails because the drawing has ended.
    EXPECT_EQ(symbolizer->Symbolize(object.get(), rt.get(), area.get(), kIdentityMatrix, nullptr), kSdkCannotPerform);
    ASSERT_EQ(rt->BeginDraw(), kSdkOk);
    // An unknown colour and a negative width pass the parser's syntax and are refused through
    // draw() with different codes.
    EXPECT_EQ(draw(LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.NOSUCH"))", area), kSdkNotFound);
    EXPECT_EQ(draw(LR"(SDL(s52.LS;WIDTH:width="-1";COLOR:color="s52.CHRED"))", area), kSdkWrongArgument);

    // The night palette draws the night colour.
    ASSERT_EQ(symbolizer->SetCurrentPalette("NIGHT"), kSdkOk);
    ASSERT_EQ(draw(ls, area), kSdkOk);
    ASSERT_EQ(rt->EndDraw(), kSdkOk);
    EXPECT_NE(token("CHRED"), 0xFFF15756u);
    // The stroke follows the area's left side at x = 0, so half its width falls inside the picture
    // and covers this pixel fully, which allows an exact comparison.
    EXPECT_EQ(picture().pixel(0, 10), token("CHRED"));
}

}  // namespace
}  // namespace orveld::sdk
