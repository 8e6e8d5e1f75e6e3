#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/chartengine/TextSpace.h"

namespace orveld::chartengine {
namespace {

// Whether r overlaps a taken rectangle, by looking at every one of them.
bool freeByHand(const std::vector<QRectF>& taken, const QRectF& r, const QRectF& own)
{
    if (r.isEmpty()) return true;
    for (const QRectF& t : taken)
        if (t.intersects(r) && !(!own.isEmpty() && own.contains(t.center()))) return false;
    return true;
}

// A text is free where it overlaps nothing taken, wherever it stands: in the picture, beyond it on any
// side, far out, and across the border between the picture's surroundings and beyond.
TEST(TextSpace, AOverlapIsFoundWhereverTheTextsStand)
{
    struct Case {
        const char* what;
        QRectF taken;
        QRectF asked;
        bool free;
    };
    const Case cases[] = {
        {"in the picture", {100, 100, 40, 12}, {130, 105, 40, 12}, false},
        {"edges touching", {100, 100, 40, 12}, {140, 100, 40, 12}, true},
        {"apart", {100, 100, 40, 12}, {300, 100, 40, 12}, true},
        {"left of the picture", {-900, 50, 40, 12}, {-880, 55, 40, 12}, false},
        {"across the left border of the kept cells", {-1040, 10, 40, 12}, {-1010, 15, 40, 12}, false},
        {"beyond the kept cells", {-5000, -4000, 60, 20}, {-4970, -3990, 40, 12}, false},
        {"far right and down", {9000, 7000, 60, 20}, {9030, 7010, 40, 12}, false},
        {"far out, apart", {9000, 7000, 60, 20}, {9100, 7010, 40, 12}, true},
        {"across the bottom border", {500, 3060, 40, 30}, {510, 3080, 40, 12}, false},
        {"very far", {1e12, -1e12, 50, 50}, {1e12 + 10, -1e12 + 10, 10, 10}, false},
        {"a wide taken text reaching into the picture", {-2000, 200, 2100, 12}, {50, 205, 20, 12}, false},
        {"a sliver too thin to tell its edges apart far out", {1e17, 0, 1, 10}, {1e17 - 64, 2, 200, 5}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TextSpace space;
        space.Take(k.taken);
        EXPECT_EQ(space.Free(k.asked), k.free);
        EXPECT_EQ(space.Moved(QPointF(3000, -2500)).Free(k.asked.translated(3000, -2500)), k.free) << "moved";
    }
}

// Many texts of every size over and around a picture: the grid answers as a look at every text does.
TEST(TextSpace, AnswersAsLookingAtEveryTextDoes)
{
    std::mt19937 random(85);
    std::uniform_real_distribution<double> at(-3000, 6000), size(0, 300);
    TextSpace space;
    std::vector<QRectF> taken;
    for (int i = 0; i < 1500; ++i) {
        const QRectF r(at(random), at(random), size(random), size(random) / 4);
        space.Take(r);
        if (!r.isEmpty()) taken.push_back(r);
    }
    ASSERT_EQ(space.Taken(), taken);
    int free = 0;
    for (int i = 0; i < 4000; ++i) {
        const QRectF r(at(random), at(random), size(random), size(random) / 4);
        const QRectF own = i % 3 == 0 ? r.adjusted(-20, -20, 20, 20) : QRectF();
        const bool expected = freeByHand(taken, r, own);
        ASSERT_EQ(space.FreeBeside(r, own), expected) << i;
        free += expected ? 1 : 0;
    }
    EXPECT_GT(free, 400);
    EXPECT_LT(free, 3600);
}

TEST(TextSpace, PlaceTakesTheFirstFreeCandidateOrNothing)
{
    TextSpace space;
    space.Take({0, 0, 50, 20});
    EXPECT_EQ(space.Place({30, 10}, {QPointF(10, 5), QPointF(60, 5), QPointF(120, 5)}), QPointF(60, 5));
    EXPECT_FALSE(space.Free({70, 8, 5, 5})) << "the placed text is taken";
    EXPECT_EQ(space.Place({30, 10}, {QPointF(10, 5), QPointF(65, 5)}), std::nullopt);
    EXPECT_EQ(space.Taken().size(), 2u) << "nothing taken for a text left out";

    // Beside its own symbol: the symbol's rectangle does not count, another's does.
    TextSpace symbols;
    symbols.Take({200, 200, 10, 10});
    symbols.Take({240, 200, 10, 10});
    const QRectF own(195, 195, 20, 20);
    EXPECT_EQ(space.Place({30, 10}, {QPointF(205, 203), QPointF(300, 203)}, symbols, own), QPointF(205, 203));
    EXPECT_EQ(space.Place({30, 10}, {QPointF(225, 230), QPointF(225, 260)}, symbols, own), QPointF(225, 230));
    EXPECT_EQ(space.Place({30, 10}, {QPointF(230, 203)}, symbols, own), std::nullopt);

    space.Clear();
    EXPECT_TRUE(space.Taken().empty());
    EXPECT_TRUE(space.Free({0, 0, 50, 20}));
    EXPECT_TRUE(space.Free({-5000, -4000, 60, 20}));
    TextSpace empty;
    empty.Take({});
    EXPECT_TRUE(empty.Taken().empty()) << "an empty rectangle takes nothing";
    EXPECT_TRUE(empty.Free({0, 0, 10, 10}));
}

}  // namespace
}  // namespace orveld::chartengine
