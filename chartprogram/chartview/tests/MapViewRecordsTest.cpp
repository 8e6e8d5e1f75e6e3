// The records a view embeds (pictures, worker threads, property tables) and the raster outline tracer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "chartprogram/chartview/CRastrTool.h"
#include "chartprogram/chartview/MapViewRecords.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

using namespace std::chrono_literals;

// One picture is taken through its whole life here: refused, made, reused, remade for a new size,
// handed over and released. Each step starts from the state the step before left in the scene, so
// the order of the blocks matters.
TEST(SceneTest, PrepareMatchAndSwap)
{
    Scene scene;
    bool needs = false;
    const QSize screen(1920, 1080);
    // A client area of 3 by 3 pixels gives no picture, yet the flag turns from false to true. A
    // caller therefore has to test the returned pointer before acting on the flag.
    EXPECT_EQ(scene.Prepare(screen, {0, 0, 3, 3}, {1, 2}, 5000, 0.0, 3000, nullptr, 1, &needs), nullptr);
    EXPECT_TRUE(needs);
    QImage* image = scene.Prepare(screen, {0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 1, &needs);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(needs);
    EXPECT_EQ(image->size(), QSize(200, 100));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(scene.state, Scene::kPrepared);
    EXPECT_NE(scene.bits, nullptr);
    EXPECT_TRUE(scene.info);
    EXPECT_EQ(scene.screenWidth, 1920);

    // The same state again: nothing to draw; a dirty mark or another state makes it draw.
    ASSERT_NE(scene.Prepare(screen, {0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 1, &needs), nullptr);
    EXPECT_FALSE(needs);
    EXPECT_TRUE(scene.Matches({0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 1));
    // The dirty bit is added to the prepared state rather than replacing it. Every argument below
    // is the same as before, so the refusal can come from this bit alone.
    scene.state |= Scene::kDirty;
    EXPECT_FALSE(scene.Matches({0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 1));
    // Without taking the dirty mark away again the next three comparisons would fail for the wrong
    // reason. From here each call differs from the stored state in exactly one argument.
    scene.state = Scene::kPrepared;
    // A difference of 0.0001 already counts as another state, so a slowly turning view is drawn
    // again rather than shown from the old picture.
    EXPECT_FALSE(scene.Matches({0, 0, 200, 100}, {1, 2}, 5000, 0.0001, 3000, nullptr, 1));
    EXPECT_FALSE(scene.Matches({0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 2));
    const ChartPalette palette = std::make_shared<const std::vector<chartengine::ColorRef>>(4, 0);
    // The scene was prepared with a null palette, so having any palette at all is a difference,
    // even one of four zero entries.
    EXPECT_FALSE(scene.Matches({0, 0, 200, 100}, {1, 2}, 5000, 0.0, 3000, palette, 1));

    // A changed client size makes a new picture.
    image = scene.Prepare(screen, {0, 0, 300, 100}, {1, 2}, 5000, 0.0, 3000, nullptr, 1, &needs);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 300);
    EXPECT_TRUE(needs);

    // The swap moves the picture instead of copying it: the receiver gets the 300 pixel wide image
    // and counts as presented, while the giver is left with the receiver's former empty image.
    Scene other;
    other.Swap(scene);
    EXPECT_EQ(other.state, Scene::kPresented);
    EXPECT_EQ(other.width, 300);
    EXPECT_TRUE(scene.image.isNull());
    other.Release();
    EXPECT_TRUE(other.image.isNull());
    EXPECT_EQ(other.state, Scene::kEmpty);
    EXPECT_FALSE(other.info);
}

TEST(SceneTest, DrawingBitmaps)
{
    // The pointer to the pixels is filled in only for the 32-bit picture below. With 8 bits the
    // image has its 256 colours but the pointer stays null, so a caller cannot write through it.
    uchar* bits = nullptr;
    const QImage indexed = CreateDrawingBitmap({800, 600}, 16, 16, 8, &bits);
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.colorCount(), 256);
    EXPECT_EQ(bits, nullptr);
    // A width and height of zero stand for the size given first, here 800 by 600. A negative width
    // is not treated that way and ends in a null image, as the last check shows.
    const QImage full = CreateDrawingBitmap({800, 600}, 0, 0, 32, &bits);
    EXPECT_EQ(full.size(), QSize(800, 600));
    EXPECT_NE(bits, nullptr);
    uchar* untouched = nullptr;
    // A depth of 12 is not refused: the result is an ordinary RGB32 picture, but without the pixel
    // pointer that a request for 32 bits delivers.
    const QImage other = CreateDrawingBitmap({800, 600}, 10, 10, 12, &untouched);
    EXPECT_EQ(other.format(), QImage::Format_RGB32);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_TRUE(CreateDrawingBitmap({800, 600}, -5, 10, 32, &bits).isNull());
}

// A worker that counts its passes: one pass per wake or interval until it is stopped.
struct CountingWorker {
    // The thread works directly on this record, so a test has to stop it before the record goes
    // out of scope. The counter is atomic because the test reads it while the worker adds to it.
    CThreadData data;
    std::atomic<int> passes{0};
    static void entry(void* parameter)
    {
        auto* self = static_cast<CountingWorker*>(parameter);
        // The worker holds its own reference to the event. Stop sets the pointer in the record to
        // null, and a worker that went through the record each time could then wait on nothing.
        const auto event = self->data.wakeEvent;
        while (self->data.running) {
            const int interval = self->data.interval;
            // Only a wait that ended by a signal resets the event; one that ran out of time has
            // nothing to reset. A negative interval waits without limit, so passes then come from
            // signals alone.
            if (event->wait(interval < 0 ? threads::kInfinite : interval)) event->reset();
            // The flag is looked at again after the wait, so that a worker woken up in order to
            // stop leaves without counting one more pass.
            if (!self->data.running) break;
            ++self->passes;
        }
    }
};

TEST(CThreadDataTest, StartStopAndStartAgain)
{
    CountingWorker w;
    EXPECT_EQ(w.data.timeSpan, 300.0);
    EXPECT_EQ(w.data.interval, 1000);
    EXPECT_FALSE(w.data.Stop());
    // Keeping this reference alive means the first event's address cannot be given to a later one,
    // which makes the comparison after the second start meaningful.
    const auto firstEvent = w.data.wakeEvent;
    EXPECT_TRUE(firstEvent->isSet());   // created signalled
    // With no time limit on the wait the number of passes is exact: one for each signal. The
    // default of 1000 ms could slip in an extra pass on a slow machine.
    w.data.interval = -1;
    ASSERT_TRUE(w.data.Start(&w, &CountingWorker::entry));
    EXPECT_FALSE(w.data.Start(&w, &CountingWorker::entry));
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(w.passes > 0));
    EXPECT_EQ(w.passes, 1);   // the signalled event gives one pass; then it waits until woken
    w.data.wakeEvent->set();
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(w.passes >= 2));
    EXPECT_EQ(w.passes, 2);
    EXPECT_TRUE(w.data.Stop());
    EXPECT_EQ(w.data.wakeEvent, nullptr);
    EXPECT_FALSE(w.data.HasThread());

    // Started again: a fresh event, and the interval is honoured.
    w.passes = 0;
    // Nobody signals the event in this round. The first pass comes from its initial signalled
    // state and the other three from the 10 ms interval running out.
    w.data.interval = 10;
    ASSERT_TRUE(w.data.Start(&w, &CountingWorker::entry));
    EXPECT_NE(w.data.wakeEvent, firstEvent);
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(w.passes >= 4));
    EXPECT_TRUE(w.data.Stop());
}

TEST(CThreadDataTest, StopWaitsForABusyWorkerRatherThanFreeingItsState)
{
    struct Slow {
        CThreadData data;
        std::atomic<bool> finished{false};
        static void entry(void* p)
        {
            auto* self = static_cast<Slow*>(p);
            // Ignores the stop request for a while and then still uses its record.
            std::this_thread::sleep_for(std::chrono::milliseconds(CThreadData::kStopWaitMs + 300));
            // This read comes after the wait limit of Stop has passed. If Stop gave up at the
            // limit and returned, the record on the test's stack could be gone by now.
            self->finished = self->data.params[0].isEmpty();
        }
    } slow;
    ASSERT_TRUE(slow.data.Start(&slow, &Slow::entry));
    // The worker may already be asleep when the clock is read. It sleeps 300 ms longer than the
    // limit, which leaves room for that delay in the lower bound checked below.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(slow.data.Stop());
    EXPECT_TRUE(slow.finished);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CThreadData::kStopWaitMs));
}

TEST(ViewPropertyTableTest, SetGetCopyClear)
{
    ViewPropertyTable table;
    EXPECT_EQ(table.Clear(), com::S_FALSE);
    // Set takes a null value as an empty variant and still adds the code. SetExisting refuses null
    // and does not add a code it cannot find.
    EXPECT_EQ(table.Set(4, nullptr), com::S_OK);
    ASSERT_EQ(table.count, 1u);
    EXPECT_TRUE(table.values[0].isEmpty());
    const com::Variant two = com::Variant::fromInt32(2);
    EXPECT_EQ(table.SetExisting(9, &two), com::S_FALSE);
    EXPECT_EQ(table.SetExisting(4, &two), com::S_OK);
    EXPECT_EQ(table.SetExisting(4, nullptr), com::E_INVALIDARG);
    com::Variant out;
    EXPECT_EQ(table.Get(4, &out), com::S_OK);
    EXPECT_EQ(out, two);
    EXPECT_EQ(table.Get(5, &out), com::S_FALSE);
    EXPECT_EQ(table.Get(4, nullptr), com::E_INVALIDARG);
    const com::Variant f = com::Variant::fromFloat(1.5f);
    EXPECT_EQ(table.Set(7, &f), com::S_OK);
    EXPECT_EQ(table.codes, (std::vector<std::int32_t>{4, 7}));
    EXPECT_EQ(table.ToDrawProperties().at(7), f);

    ViewPropertyTable copy;
    EXPECT_EQ(ViewPropertyTable::Copy(&copy, &table), com::S_OK);
    EXPECT_EQ(copy.codes, table.codes);
    EXPECT_EQ(copy.values, table.values);
    const ViewPropertyTable empty;
    // Copying an empty table empties the target: the two entries copied before must not survive.
    EXPECT_EQ(ViewPropertyTable::Copy(&copy, &empty), com::S_OK);
    EXPECT_EQ(copy.count, 0u);
    EXPECT_TRUE(copy.codes.empty());
    EXPECT_EQ(ViewPropertyTable::Copy(nullptr, &table), com::E_INVALIDARG);
    EXPECT_EQ(table.Clear(), com::S_OK);
    EXPECT_EQ(table.count, 0u);
}

TEST(PaletteTest, CopiesAreNewPalettesAndNearestEntries)
{
    const ChartPalette p = std::make_shared<const std::vector<chartengine::ColorRef>>(std::vector<chartengine::ColorRef>{0x000000, 0x0000FF, 0xFFFFFF});
    const ChartPalette c = CopyChartPalette(p);
    EXPECT_NE(c, p);
    EXPECT_EQ(*c, *p);
    EXPECT_EQ(CopyChartPalette(nullptr), nullptr);
    // The nearest entry is meant, not an equal one: 0x0000F0 is 15 away from 0x0000FF in one
    // channel but 240 away from black. An empty palette gives 0, the same answer as a match with
    // the first entry.
    EXPECT_EQ(NearestPaletteIndex(*p, 0x0000F0), 1);
    EXPECT_EQ(NearestPaletteIndex(*p, 0xEEEEEE), 2);
    EXPECT_EQ(NearestPaletteIndex({}, 0xEEEEEE), 0);
}

// --- the raster outline tracer ---------------------------------------------------------------------------------

struct Run {
    int y;
    int x1;
    int x2;
    // A new row has to be announced, because the height does not tell it. Several cases use y 5
    // twice, once to close the band above and once to open the one below.
    bool newRow;
};

struct RastrCase {
    const char* what;
    std::vector<Run> runs;
    std::vector<bool> addResults;                  // empty: all true
    bool built;
    std::vector<std::vector<RastrPoint>> polygons;   // empty with built: only the count below is checked
    int polygonCount;
};

TEST(CRastrToolTest, OutlinesTable)
{
    // Outlines are closed, so the first point comes back at the end: a rectangle has five points,
    // not four. In the step cases the edge moves at y 5; a move from 10 to 15 keeps both corners,
    // while one from 10 to 11 drops them and leaves a slanted side from (11,10) to (10,0).
    const std::vector<RastrCase> cases = {
        {"one rectangle", {{5, 10, 20, true}, {9, 10, 20, true}}, {}, true, {{{10, 9}, {20, 9}, {20, 5}, {10, 5}, {10, 9}}}, 1},
        {"two rectangles side by side",
         {{0, 0, 10, true}, {0, 20, 30, false}, {5, 0, 10, true}, {5, 20, 30, false}},
         {},
         true,
         {{{0, 5}, {10, 5}, {10, 0}, {0, 0}, {0, 5}}, {{20, 5}, {30, 5}, {30, 0}, {20, 0}, {20, 5}}},
         2},
        {"an upper run spanning two lower runs",
         {{0, 0, 30, true}, {5, 0, 30, true}, {5, 0, 10, true}, {5, 20, 30, false}, {10, 0, 10, true}, {10, 20, 30, false}},
         {},
         true,
         {},
         1},
        {"a step of five pixels stays",
         {{0, 0, 10, true}, {5, 0, 10, true}, {5, 0, 15, true}, {10, 0, 15, true}},
         {},
         true,
         {{{0, 10}, {15, 10}, {15, 5}, {10, 5}, {10, 0}, {0, 0}, {0, 10}}},
         1},
        {"a step of one pixel is smoothed away",
         {{0, 0, 10, true}, {5, 0, 10, true}, {5, 0, 11, true}, {10, 0, 11, true}},
         {},
         true,
         {{{0, 10}, {11, 10}, {10, 0}, {0, 0}, {0, 10}}},
         1},
        {"touching runs in one row", {{0, 0, 10, true}, {0, 10, 20, false}}, {true, false}, false, {}, 0},
        {"an empty run is refused", {{0, 5, 5, true}, {0, 0, 10, true}, {4, 0, 10, true}}, {false, true, true}, true,
         {{{0, 4}, {10, 4}, {10, 0}, {0, 0}, {0, 4}}}, 1},
        {"one row only", {{0, 0, 10, true}}, {}, false, {}, 0},
        {"nothing", {}, {}, false, {}, 0},
    };
    for (const auto& c : cases) {
        CRastrTool tool;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            if (c.runs[i].newRow) tool.newRow = true;
            const bool added = tool.AddRun(c.runs[i].y, c.runs[i].x1, c.runs[i].x2);
            EXPECT_EQ(added, c.addResults.empty() ? true : static_cast<bool>(c.addResults[i])) << c.what << " run " << i;
        }
        // The counts start at -1, a value no successful build can give, so results that were left
        // unwritten would show up in the comparisons.
        std::int32_t n = -1, total = -1;
        const std::int32_t* counts = nullptr;
        const RastrPoint* points = nullptr;
        EXPECT_EQ(tool.BuildPolygons(&n, &counts, &points, &total), c.built) << c.what;
        if (!c.built) continue;
        EXPECT_EQ(n, c.polygonCount) << c.what;
        std::vector<std::vector<RastrPoint>> got;
        // All polygons lie one after the other in a single array, and the counts tell where each
        // ends. Two rectangles have counts 5 and 5, so the second starts at index 5 and the total
        // is 10.
        const RastrPoint* p = points;
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            got.emplace_back(p, p + counts[i]);
            p += counts[i];
            sum += counts[i];
        }
        EXPECT_EQ(sum, total) << c.what;
        if (!c.polygons.empty()) {
            EXPECT_EQ(got, c.polygons) << c.what;
        }
        // The case is picked by its text, so its wording in the table and here must change
        // together, or these corner checks no longer run.
        if (std::string(c.what) == "an upper run spanning two lower runs") {
            // One outline around all three runs, with the notch between the lower runs.
            const auto& poly = got.at(0);
            EXPECT_NE(std::find(poly.begin(), poly.end(), RastrPoint{10, 5}), poly.end());
            EXPECT_NE(std::find(poly.begin(), poly.end(), RastrPoint{20, 5}), poly.end());
            EXPECT_NE(std::find(poly.begin(), poly.end(), RastrPoint{0, 0}), poly.end());
            EXPECT_NE(std::find(poly.begin(), poly.end(), RastrPoint{30, 10}), poly.end());
        }
    }
    // Reset starts a new filling.
    CRastrTool tool;
    // This run must leave no trace. Reset also raises the new-row flag again, which is why the run
    // at y 1 needs no announcement but the one at y 3 does.
    tool.AddRun(0, 0, 4);
    tool.Reset();
    EXPECT_TRUE(tool.newRow);
    tool.AddRun(1, 0, 4);
    tool.newRow = true;
    tool.AddRun(3, 0, 4);
    std::int32_t n = 0, total = 0;
    const std::int32_t* counts = nullptr;
    const RastrPoint* points = nullptr;
    ASSERT_TRUE(tool.BuildPolygons(&n, &counts, &points, &total));
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace orveld
