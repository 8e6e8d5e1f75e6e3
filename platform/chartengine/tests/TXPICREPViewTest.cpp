// The picture view: the notice picture (a TIFF) loaded from its file, emptied by an empty value, refused
// when it does not decode as a TIFF or is too large (the view then stays empty), shaded per channel, and zoomed
// only within 10 to 800 %.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <fstream>

#include "platform/chartengine/TXPICREPView.h"
#include "testing/AioFixtures.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

class TXPICREPViewTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir.path() + "/" + QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string writeImage(const std::string& name, QSize size, const char* format = "TIFF")
    {
        QImage image(size, QImage::Format_Mono);
        image.fill(1);
        const std::string path = (dir.path() + "/" + QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
    com::HRESULT load(const std::string& path) { return view.set_Property(PRV_PICTURE, com::Variant::fromString(path)); }

    QTemporaryDir dir;
    TXPICREPView view;
};

TEST_F(TXPICREPViewTest, LoadsTheNoticeTiffAndEmptiesOnAnEmptyValue)
{
    ASSERT_EQ(load(write("aio_tif", orveld::testing::aioPictureBytes())), com::S_OK);
    ASSERT_EQ(view.picture().size(), QSize(64, 48));
    // The fixture's grey ramp: column x is 4x.
    EXPECT_EQ(qGray(view.picture().pixel(10, 5)), 40);
    EXPECT_EQ(view.widget()->size(), QSize(64, 48));
    EXPECT_EQ(view.set_Property(PRV_PICTURE, com::Variant()), com::S_OK);
    EXPECT_TRUE(view.picture().isNull());
    EXPECT_EQ(view.widget()->size(), QSize(0, 0));
}

TEST_F(TXPICREPViewTest, APictureThatCannotBeShownIsALoadFailureWithAnEmptyView)
{
    const std::string tiff = orveld::testing::aioPictureBytes();
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"no such file", (dir.path() + "/missing.tif").toStdString()},
        {"not a picture", write("garbage", "this is no picture at all")},
        {"empty file", write("empty", "")},
        {"cut-off TIFF", write("cut", tiff.substr(0, 100))},
        {"wider than 8000", writeImage("wide.tif", {8001, 1})},
        {"higher than 8000", writeImage("high.tif", {1, 8001})},
        // Found 2026-12-16: any format Qt reads was decoded, so a PNG whose text chunk claims 1 GiB took 1 GB.
        {"a PNG, not a TIFF", writeImage("aio_tif", {4, 3}, "PNG")},
        {"a JPEG named .tif", writeImage("jpeg.tif", {4, 3}, "JPEG")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(load(write("good", tiff)), com::S_OK) << c.what;
        EXPECT_EQ(load(c.path), TXPICREPView::kLoadFailed) << c.what;
        EXPECT_TRUE(view.picture().isNull()) << c.what;
    }
    // A value that is no path empties the view and is refused.
    ASSERT_EQ(load(write("good", tiff)), com::S_OK);
    EXPECT_LT(view.set_Property(PRV_PICTURE, com::Variant::fromInt32(5)), 0);
    EXPECT_TRUE(view.picture().isNull());
    // 8000 on a side is still taken.
    EXPECT_EQ(load(writeImage("edge.tif", {8000, 1})), com::S_OK);
    EXPECT_EQ(view.picture().size(), QSize(8000, 1));
}

TEST_F(TXPICREPViewTest, ShadingScalesEveryChannelAndFollowsLaterLoads)
{
    const std::string path = write("aio_tif", orveld::testing::aioPictureBytes());
    ASSERT_EQ(load(path), com::S_OK);
    struct Case {
        int shading;
        int grey;   // of column 50 (200 unshaded)
    };
    for (const Case c : {Case{75, 50}, Case{90, 20}, Case{0, 200}, Case{100, 0}}) {
        ASSERT_EQ(view.SetPalIdxShading(0, c.shading), com::S_OK);
        const QRgb p = view.picture().pixel(50, 0);
        EXPECT_EQ(qRed(p), c.grey) << c.shading;
        EXPECT_EQ(qGreen(p), c.grey) << c.shading;
        EXPECT_EQ(qBlue(p), c.grey) << c.shading;
    }
    // Refused: another palette index, a shading outside 0..100; the shading in force stays.
    EXPECT_EQ(view.SetPalIdxShading(1, 50), com::E_INVALIDARG);
    EXPECT_EQ(view.SetPalIdxShading(0, 101), com::E_INVALIDARG);
    EXPECT_EQ(view.SetPalIdxShading(0, -1), com::E_INVALIDARG);
    EXPECT_EQ(view.shading(), 100);
    ASSERT_EQ(view.SetPalIdxShading(0, 90), com::S_OK);
    ASSERT_EQ(load(path), com::S_OK);
    EXPECT_EQ(qRed(view.picture().pixel(50, 0)), 20);
}

TEST_F(TXPICREPViewTest, ZoomTakesTenToEightHundredPercentAndKeepsItsValueOtherwise)
{
    ASSERT_EQ(load(write("aio_tif", orveld::testing::aioPictureBytes())), com::S_OK);
    com::Variant v;
    ASSERT_EQ(view.get_Property(PRV_ZOOM, &v), com::S_OK);
    EXPECT_EQ(v.toInt32(), 100);
    struct Case {
        std::int32_t value;
        bool taken;
    };
    int expected = 100;
    for (const Case c : {Case{110, true}, Case{10, true}, Case{9, false}, Case{800, true}, Case{801, false}, Case{0, false},
                         Case{-110, false}, Case{200, true}}) {
        const com::HRESULT hr = view.set_Property(PRV_ZOOM, com::Variant::fromInt32(c.value));
        EXPECT_EQ(com::succeeded(hr), c.taken) << c.value;
        if (c.taken) expected = c.value;
        ASSERT_EQ(view.get_Property(PRV_ZOOM, &v), com::S_OK);
        EXPECT_EQ(v.toInt32(), expected) << c.value;
    }
    // The canvas is the zoomed picture; a new load keeps the zoom.
    EXPECT_EQ(view.widget()->size(), QSize(128, 96));
    ASSERT_EQ(load(write("again", orveld::testing::aioPictureBytes())), com::S_OK);
    EXPECT_EQ(view.zoom(), 200);
    EXPECT_EQ(view.get_Property(PRV_ZOOM, nullptr), com::E_POINTER);
    EXPECT_LT(view.get_Property(PRV_PICTURE, &v), 0);
}

}  // namespace
