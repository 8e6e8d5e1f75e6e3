/*
 * Checks the pure arithmetic behind chart rendering: degrees to wrapping 32-bit units, view
 * filters, DPI and window coordinates, whole-world envelopes, cell list splitting and the coverage
 * byte layout. Most tests walk a table of inputs and expected results and stream the input or a
 * label, so a failure names its row. The tests share only the two integer limits and can run in
 * any order. Only the coverage test carries data from step to step: it builds bytes, reads them,
 * and later rewrites a copy.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chartprogram/aio/AioRenderMath.h"

namespace orveld::davodo {
namespace {

// Also the unit value of both +180 and -180 degrees, since the circle is 2^32 units and half of it
// wraps to the minimum.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(AioRenderMath, FilterUnitsOfDegrees)
{
    struct Case {
        double degrees;
        std::int32_t units;
    };
    // One degree is 2^32 / 360 units, so 1e-7 degrees is about 1.19 and gives 1. 540 degrees is
    // one and a half turns and wraps to the same value as 180. NaN has no defined integer
    // conversion in C++, so its result is pinned to 0.
    for (const Case& c : {Case{0.0, 0}, Case{180.0, kMin}, Case{-180.0, kMin}, Case{90.0, 1 << 30}, Case{-90.0, -(1 << 30)},
                          Case{45.0, 1 << 29}, Case{360.0, 0}, Case{-360.0, 0}, Case{540.0, kMin}, Case{1e-7, 1}, Case{-1e-7, -1},
                          Case{std::nan(""), 0}})
        EXPECT_EQ(FilterUnitsOfDegrees(c.degrees), c.units) << c.degrees;
}

TEST(AioRenderMath, NoticeFilterOfAViewRectangle)
{
    struct Case {
        const char* what;
        double west, south, east, north;
        sdk::gdb::Envelope expected;
    };
    // Width must be judged in degrees before wrapping. Converted edge by edge, -180 to 180 would
    // give kMin twice, and -200 to 200 would become a 40 degree band from 160 to -160.
    const Case cases[] = {
        {"a plain band", -10.0, 50.0, 10.0, 60.0, {FilterUnitsOfDegrees(-10), FilterUnitsOfDegrees(50), FilterUnitsOfDegrees(10), FilterUnitsOfDegrees(60)}},
        {"reaching +180 degrees", 170.0, 0.0, 180.0, 10.0, {FilterUnitsOfDegrees(170), 0, kMin, FilterUnitsOfDegrees(10)}},
        {"across the antimeridian stays west > east", 170.0, 0.0, 190.0, 10.0,
         {FilterUnitsOfDegrees(170), 0, FilterUnitsOfDegrees(-170), FilterUnitsOfDegrees(10)}},
        {"360 degrees wide is the whole world", -180.0, -80.0, 180.0, 80.0, {kMin, FilterUnitsOfDegrees(-80), kMax, FilterUnitsOfDegrees(80)}},
        {"wider than 360 degrees too", -200.0, -80.0, 200.0, 80.0, {kMin, FilterUnitsOfDegrees(-80), kMax, FilterUnitsOfDegrees(80)}},
    };
    for (const Case& c : cases) EXPECT_EQ(NoticeFilterOfDegrees(c.west, c.south, c.east, c.north), c.expected) << c.what;
    const auto across = NoticeFilterOfDegrees(170.0, 0.0, 190.0, 10.0);
    EXPECT_GT(across.west, across.east);
}

TEST(AioRenderMath, DpiTranslationAndWindowCoordinates)
{
    // Dots per metre times 0.0254 metres per inch: 4900 gives 124.46.
    EXPECT_EQ(DpiOfResolution(4900), 124.459999f);
    EXPECT_EQ(DpiOfResolution(0), 0.0f);

    struct Case {
        std::int32_t ox, oy;
        std::uint32_t w, h;
        float dx, dy;
    };
    // dx is ox - w / 2 and dy is h / 2 - oy, so an odd size leaves a half pixel: 400 - 801 / 2 =
    // -0.5. The kMax row is computed in double because doubling kMax overflows 32 bits.
    for (const Case& c : {Case{0, 0, 800, 600, -400.0f, 300.0f}, Case{400, 300, 800, 600, 0.0f, 0.0f}, Case{400, 300, 801, 600, -0.5f, 0.0f},
                          Case{400, 300, 800, 601, 0.0f, 0.5f}, Case{kMax, 0, 1, 1, static_cast<float>((2.0 * kMax - 1) / 2), 0.5f}}) {
        const Translation t = CentredTranslation(c.ox, c.oy, c.w, c.h);
        EXPECT_EQ(t.dx, c.dx) << c.ox << " " << c.w;
        EXPECT_EQ(t.dy, c.dy) << c.oy << " " << c.h;
    }

    struct Point {
        double device;
        std::int32_t window;
    };
    // -12.5 going to -13 rules out plain truncation. Results are clamped to 2^24 either way, the
    // range in which a float holds every integer exactly.
    for (const Point& p : {Point{12.4, 12}, Point{-12.5, -13}, Point{1e12, 1 << 24}, Point{-1e12, -(1 << 24)}, Point{std::nan(""), 0},
                           Point{std::numeric_limits<double>::infinity(), 1 << 24}})
        EXPECT_EQ(WindowCoordinate(p.device), p.window) << p.device;
}

TEST(AioRenderMath, WholeWorldEnvelopes)
{
    struct Case {
        const char* what;
        std::int32_t minX, minY, maxX, maxY;
        bool world;
    };
    // Latitudes run from -90 degrees, -(1 << 30), to one unit below +90. Full longitude alone is
    // not enough.
    const Case cases[] = {
        {"every longitude and latitude", kMin, -(1 << 30), kMax, (1 << 30) - 1, true},
        {"minimum x 1 over maximum x 0 is 0xFFFFFFFE wide", 1, -(1 << 30), 0, (1 << 30) - 1, false},
        {"every longitude, half the latitudes", kMin, 0, kMax, (1 << 30) - 1, false},
        {"a cell", 0, 0, 1000, 1000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(EnvelopeCoversWorld(c.minX, c.minY, c.maxX, c.maxY), c.world) << c.what;
}

TEST(AioRenderMath, EncaffTokens)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> tokens;
    };
    // Comma, space and semicolon all separate. An empty token survives at the start or between
    // separators, but a trailing separator adds none.
    const Case cases[] = {
        {L"GB500001,GB500002 GB500003;GB500004", {L"GB500001", L"GB500002", L"GB500003", L"GB500004"}},
        {L"GB500001,,GB500002", {L"GB500001", L"", L"GB500002"}},
        {L"GB500003.000", {L"GB500003.000"}},
        {L"", {}},
        {L"GB500003;", {L"GB500003"}},
        {L" GB500003", {L"", L"GB500003"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitEncaffText(c.text), c.tokens) << sdk::NarrowString(c.text);
}

TEST(AioRenderMath, CoverageBytesAreCheckedBeforeTheyAreRead)
{
    // QRegion takes x, y, width and height, while the stored rectangle holds edges: 10 + 100 = 110
    // and 20 + 200 = 220.
    const std::vector<std::uint8_t> bytes = DatasetBoundsBytes(QRegion(10, 20, 100, 200));
    ASSERT_EQ(bytes.size(), kBoundsHeaderSize + kBoundsRectSize);
    std::vector<BoundsRect> rects;
    ASSERT_EQ(ReadDatasetBounds(bytes, rects), sdk::kSdkOk);
    EXPECT_EQ(rects, (std::vector<BoundsRect>{{10, 20, 110, 220}}));

    struct Case {
        const char* what;
        std::size_t size;
        std::int32_t count;
        sdk::SDKResult result;
        std::size_t rects;
    };
    // A rectangle takes 16 bytes after the 36-byte header. 0x10000001 * 16 wraps to 16 in 32 bits,
    // which would match the 52 bytes present, so the size check needs wider arithmetic.
    const Case cases[] = {
        {"35 bytes", 35, 0, sdk::kSdkInternalError, 0},
        {"36 bytes, no rectangle", 36, 0, sdk::kSdkOk, 0},
        {"one rectangle", 52, 1, sdk::kSdkOk, 1},
        {"two counted, one present", 52, 2, sdk::kSdkInternalError, 0},
        {"a negative count", 52, -1, sdk::kSdkInternalError, 0},
        {"a count whose size overflows 32 bits", 52, 0x10000001, sdk::kSdkInternalError, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b(c.size, 0);
        // The count is a little-endian 32-bit value at offset 12.
        if (c.size >= 16)
            for (int i = 0; i < 4; ++i) b[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.count) >> (8 * i));
        // Stale entries show that the reader replaces the output, and leaves it empty on failure.
        rects.assign(3, {});
        EXPECT_EQ(ReadDatasetBounds(b, rects), c.result) << c.what;
        EXPECT_EQ(rects.size(), c.rects) << c.what;
    }

    // Rectangles written back in place (the logical frame).
    std::vector<std::uint8_t> copy = bytes;
    // The same rectangle with its origin at the centre of an 800 x 600 canvas and y up: 10 - 400 =
    // -390, 300 - 20 = 280. Top is therefore greater than bottom.
    WriteDatasetBounds(copy, {{-390, 280, -290, 80}});
    ASSERT_EQ(ReadDatasetBounds(copy, rects), sdk::kSdkOk);
    EXPECT_EQ(rects, (std::vector<BoundsRect>{{-390, 280, -290, 80}}));
    EXPECT_TRUE(DatasetBoundsBytes(QRegion()).size() == kBoundsHeaderSize);
}

}  // namespace
}  // namespace orveld::davodo
