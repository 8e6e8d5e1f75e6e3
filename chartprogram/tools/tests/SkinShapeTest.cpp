/*
 * Checks how a picture gives a window its outline: pixels near white are left out, and the
 * remaining runs form the region set as the window's mask. The second test takes the picture
 * through a skin archive in the program folder.
 */
#include "chartprogram/tools/SkinShape.h"

#include "chartprogram/presentation/SkinArchive.h"
#include "testing/TempProgramFolder.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Row 2 holds one dark run from x = 5 to 14, and two single pixels in row 5 lie on either side of
// the limit of 10 per colour. The region therefore has two rectangles: the run and the pixel at x
// = 3.
QImage disc()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int x = 5; x < 15; ++x) image.setPixel(x, 2, qRgb(40, 40, 40));
    image.setPixel(2, 5, qRgb(246, 250, 252));   // within 10 of white: transparent
    image.setPixel(3, 5, qRgb(244, 255, 255));   // 11 off in red: part of the window
    return image;
}

TEST(SkinShape, NonWhiteRunsMakeTheRegion)
{
    const QRegion r = SkinRegion(disc());
    EXPECT_EQ(r.rectCount(), 2);
    EXPECT_TRUE(r.contains(QPoint(5, 2)));
    EXPECT_TRUE(r.contains(QPoint(14, 2)));
    EXPECT_FALSE(r.contains(QPoint(15, 2)));
    EXPECT_FALSE(r.contains(QPoint(2, 5)));
    EXPECT_TRUE(r.contains(QPoint(3, 5)));
    EXPECT_TRUE(SkinRegion(QImage()).isEmpty());
}

TEST(SkinShape, TheWindowTakesTheShapeFromTheArchiveOrStaysRectangular)
{
    testing::TempProgramFolder home;
    QWidget window;
    window.resize(20, 10);
    EXPECT_FALSE(ApplySkinShape(&window, "vok2.dat", "skin3BM.bmp")) << "no archive";
    EXPECT_TRUE(window.mask().isEmpty());
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(disc().save(&buffer, "BMP"));
    ASSERT_TRUE(WriteSkinArchive(home.path() / "vok2.dat", {{"skin3BM.bmp", std::vector<std::uint8_t>(bmp.begin(), bmp.end())}}));
    EXPECT_TRUE(ApplySkinShape(&window, "vok2.dat", "skin3BM.bmp"));
    EXPECT_EQ(window.mask(), SkinRegion(disc()));
    // The mask from the successful call is still set here, so this also shows that a failure
    // removes an old shape.
    EXPECT_FALSE(ApplySkinShape(&window, "vok2.dat", "skin3CM.bmp")) << "a missing entry";
    EXPECT_TRUE(window.mask().isEmpty());
}

}  // namespace
}  // namespace orveld
