// The mark pictures: the program's own symbols4.bmp in its cell layout, and the loader's refusals.
#include "chartprogram/overlays/SymbolBitmap.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orveld {
namespace {

TEST(SymbolBitmap, TheInstalledFileIsTheGeneratorsOutput) {
    std::ifstream in(std::string(ORVELD_SOURCE_DIR) + "/data/default/symbols4.bmp", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Regenerate with make_symbols4 when the pictures change on purpose.
    EXPECT_EQ(bytes.str(), MakeSymbolBitmap());
}

TEST(SymbolBitmap, CellLayoutMasksAndColourRows) {
    QImage image;
    ASSERT_TRUE(LoadSymbolBitmapFromBytes(MakeSymbolBitmap(), &image));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.width(), kSymbolBitmapWidth);
    EXPECT_EQ(image.height(), kSymbolBitmapHeight);
    // Code 0 (a filled circle): its centre is covered in the mask, its corner is not; the colour rows
    // carry the colour-table entries of their colour numbers.
    const int x = kSymbolPitch * 0 + 8, y = 8;
    EXPECT_EQ(image.pixelIndex(x, y), 0);
    EXPECT_EQ(image.pixelIndex(kSymbolPitch * 0, 0), 255);
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(image.pixelIndex(x, kSymbolPitch * k + y), kSymbolColourEntries[static_cast<std::size_t>(k)]) << k;
    // Code 17 (white centre variant): white detail at the centre of every colour row.
    EXPECT_EQ(image.pixelIndex(kSymbolPitch * 17 + 8, kSymbolPitch * 3 + 8), kSymbolWhiteEntry);
    // The mark of code 60 lies in cell 50.
    bool covered = false;
    for (int px = 0; px < kSymbolCell; ++px) covered = covered || image.pixelIndex(kSymbolPitch * 50 + px, 7) == 0;
    EXPECT_TRUE(covered);
    // Nothing outside the cells: the separating column of every cell is empty.
    for (int code = 0; code < kSymbolCodes; ++code)
        for (int row = 1; row <= kSymbolColours; ++row)
            EXPECT_EQ(image.pixelIndex(kSymbolPitch * code + kSymbolCell, kSymbolPitch * row + 5), 0) << code;
}

TEST(SymbolBitmap, BadFilesAreRefused) {
    const std::string good = MakeSymbolBitmap();
    QImage image;
    EXPECT_FALSE(LoadSymbolBitmapFromBytes("", &image));
    EXPECT_FALSE(LoadSymbolBitmapFromBytes("BM", &image));
    EXPECT_FALSE(LoadSymbolBitmapFromBytes(good.substr(0, 1078), &image));   // headers only
    EXPECT_FALSE(LoadSymbolBitmapFromBytes("GIF89a" + good.substr(6), &image));
    // A 24-bit picture of the right size is not the 8-bit bitmap the recolouring needs.
    QImage colour(kSymbolBitmapWidth, kSymbolBitmapHeight, QImage::Format_RGB888);
    colour.fill(Qt::white);
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(colour.save(&buffer, "BMP"));
    }
    EXPECT_FALSE(LoadSymbolBitmapFromBytes(std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())), &image));
    // Too small.
    QImage small(100, 50, QImage::Format_Indexed8);
    small.setColorCount(256);
    small.fill(0);
    encoded.clear();
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&buffer, "BMP"));
    }
    EXPECT_FALSE(LoadSymbolBitmapFromBytes(std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())), &image));
    EXPECT_FALSE(LoadSymbolBitmap("/nonexistent/symbols4.bmp", &image));
}

}  // namespace
}  // namespace orveld
