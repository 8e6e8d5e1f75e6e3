/*
 * Checks that CreateCursorFromBitmap makes the given colour transparent, keeps other pixels and
 * the hot spot, and returns no cursor for a null image.
 */
#include "chartprogram/startup/CursorBitmap.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(CursorBitmap, TransparentColourBecomesSeeThroughAndHotSpotIsKept) {
    QImage bitmap(32, 32, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 0, 255));                  // Windows 0xFF0000 is blue
    // Row 16 turns yellow and must stay opaque; pixel (3, 3) keeps the blue that becomes
    // transparent.
    for (int i = 0; i < 32; ++i) bitmap.setPixel(i, 16, qRgb(255, 255, 0));
    const auto cursor = CreateCursorFromBitmap(bitmap, 0xFF0000, 16, 16);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), QPoint(16, 16));
    const QImage shown = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 0);
    EXPECT_EQ(shown.pixel(5, 16), qRgba(255, 255, 0, 255));
    EXPECT_FALSE(CreateCursorFromBitmap(QImage(), 0xFF0000, 16, 16).has_value());
}

}  // namespace
}  // namespace orveld
