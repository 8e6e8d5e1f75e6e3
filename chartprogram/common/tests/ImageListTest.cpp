// Recolouring a picture of an image list: the refused arguments, the defaults for a missing target, the
// white ground and transparent colour, and the order in which colour pairs apply.
#include "chartprogram/common/ImageList.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// 2 x 1 pictures: pixel 0 black, pixel 1 transparent.
TImageList pattern(int count = 2) {
    TImageList list(2, 1, count);
    for (int i = 0; i < count; ++i) list.setPixel(i, 0, 0, 0x000000);
    return list;
}

TEST(ImageList, RefusedArgumentsChangeNothing) {
    TImageList source = pattern();
    TImageList target(2, 1, 2);
    const auto untouched = [&] { return target.isMasked(0, 0, 0) && target.isMasked(1, 0, 0); };
    RecolourImageListImage(nullptr, 0, {0}, 0, &target, {kRed});
    RecolourImageListImage(&source, 2, {0}, 0, &target, {kRed});
    RecolourImageListImage(&source, -1, {0}, 0, &target, {kRed});
    RecolourImageListImage(&source, 0, {}, 0, &target, {});
    RecolourImageListImage(&source, 0, {0, kWhite}, 0, &target, {kRed});
    RecolourImageListImage(&source, 0, {0}, 2, &target, {kRed});
    TImageList other(3, 3, 2);
    RecolourImageListImage(&source, 0, {0}, 0, &other, {kRed});
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(other.isMasked(0, 0, 0));
}

TEST(ImageList, PictureOnAWhiteGroundStoredWithWhiteTransparent) {
    const TImageList source = pattern();
    TImageList target(2, 1, 2);
    RecolourImageListImage(&source, 0, {0x000000}, 1, &target, {kRed});
    EXPECT_EQ(target.pixel(1, 0, 0), kRed);
    EXPECT_FALSE(target.isMasked(1, 0, 0));
    EXPECT_EQ(target.pixel(1, 1, 0), kWhite);   // the ground shows where the source is transparent
    EXPECT_TRUE(target.isMasked(1, 1, 0));
    EXPECT_TRUE(target.isMasked(0, 0, 0));      // other pictures untouched
    EXPECT_EQ(source.pixel(0, 0, 0), 0u);       // the source never changes
    // The ground can be recoloured too, and is then no longer transparent.
    RecolourImageListImage(&source, 0, {0x000000, kWhite}, 0, &target, {kRed, kBlue});
    EXPECT_EQ(target.pixel(0, 0, 0), kRed);
    EXPECT_EQ(target.pixel(0, 1, 0), kBlue);
    EXPECT_FALSE(target.isMasked(0, 1, 0));
}

TEST(ImageList, PairsApplyInOrderToThePixelAsItStands) {
    const TImageList source = pattern();
    TImageList target(2, 1, 1);
    RecolourImageListImage(&source, 0, {0x000000, kRed}, 0, &target, {kRed, kBlue});
    EXPECT_EQ(target.pixel(0, 0, 0), kBlue);   // black -> red -> blue
    RecolourImageListImage(&source, 0, {kRed, 0x000000}, 0, &target, {kBlue, kRed});
    EXPECT_EQ(target.pixel(0, 0, 0), kRed);    // red comes later: black -> red only
}

TEST(ImageList, MissingTargetIsTheSourceListAndANegativeIndexTheSourceIndex) {
    TImageList list = pattern();
    RecolourImageListImage(&list, 1, {0x000000}, -1, nullptr, {kRed});
    EXPECT_EQ(list.pixel(1, 0, 0), kRed);
    EXPECT_EQ(list.pixel(0, 0, 0), 0u);
    TImageList target(2, 1, 2);
    RecolourImageListImage(&list, 0, {0x000000}, -5, &target, {kBlue});
    EXPECT_EQ(target.pixel(0, 0, 0), kBlue);
    EXPECT_TRUE(target.isMasked(1, 0, 0));
}

}  // namespace
}  // namespace orveld
