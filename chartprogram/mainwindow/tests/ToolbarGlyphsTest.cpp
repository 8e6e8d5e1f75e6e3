// The glyph lists recoloured from their masters: once per scheme, again after the S-52 / INT-1 buttons for
// lists 1 to 3, the route editor's markers written four times, and the tinted cursors made once per scheme.
#include "chartprogram/mainwindow/ToolbarGlyphs.h"

#include "chartprogram/mainwindow/SchemeCursors.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

class ToolbarGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetUiColoursForTesting();
        resetToolbarGlyphsForTesting();
        resetScreenCursorsForTesting();
        toolbarGlyphHooks().ListRecoloured = [this](int list) { recoloured.push_back(list); };
        toolbarGlyphHooks().MakeCursors = [this](int scheme, UiColour colour) { cursors.push_back({scheme, colour}); };
    }
    void TearDown() override {
        resetUiColoursForTesting();
        resetToolbarGlyphsForTesting();
        resetScreenCursorsForTesting();
    }
    static void scheme(int s) { ComputeUiColourScheme(s, false, paletteColours(), UiColourScheme()); }

    std::vector<int> recoloured;
    std::vector<std::pair<int, UiColour>> cursors;
};

TEST_F(ToolbarGlyphsTest, AListIsRecolouredOnlyWhenItsSchemeChanges) {
    TImageList master(2, 1, 1);
    master.setPixel(0, 0, 0, RgbColour(255, 0, 0));   // the accent
    master.setPixel(0, 1, 0, RgbColour(0, 0, 0));     // black
    for (int list : {1, 4}) toolbarGlyphs().SetMasters(list, master);
    scheme(0);
    RecolourToolbarGlyphs(1);
    const TImageList* live = toolbarGlyphs().Live(1);
    EXPECT_EQ(live->pixel(0, 0, 0), UiColourScheme().ToolbarAccent);
    EXPECT_EQ(live->pixel(0, 1, 0), UiColourScheme().DrawingColours[16]);
    EXPECT_EQ(toolbarGlyphs().Master(1)->pixel(0, 0, 0), RgbColour(255, 0, 0));   // the master stays
    RecolourToolbarGlyphs(1);   // the same scheme: untouched
    RecolourToolbarGlyphs(4);
    EXPECT_EQ(recoloured, (std::vector<int>{1, 4}));

    // The presentation-library buttons make lists 1 to 3 due again, not list 4.
    toolbarGlyphs().ResetPresentationLists();
    RecolourToolbarGlyphs(1);
    RecolourToolbarGlyphs(4);
    EXPECT_EQ(recoloured, (std::vector<int>{1, 4, 1}));

    scheme(2);
    RecolourToolbarGlyphs(4);
    EXPECT_EQ(toolbarGlyphs().AppliedScheme(4), 2);
    EXPECT_EQ(toolbarGlyphs().Live(4)->pixel(0, 0, 0), UiColourScheme().DrawingColours[1]);   // lists 2-4: red is user red
}

TEST_F(ToolbarGlyphsTest, RouteEditorMarkersAreWrittenInFourColours) {
    TImageList markers(1, 1, 4);
    for (int i = 0; i < 4; ++i) markers.setPixel(i, 0, 0, RgbColour(0, 0, 0));
    toolbarGlyphs().SetMasters(5, markers);
    scheme(1);
    RecolourToolbarGlyphs(5);
    const TImageList* live = toolbarGlyphs().Live(5);
    ASSERT_EQ(live->Count(), 16);
    const auto& d = UiColourScheme().DrawingColours;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(live->pixel(i, 0, 0), d[6]);
        EXPECT_EQ(live->pixel(4 + i, 0, 0), d[1]);
        EXPECT_EQ(live->pixel(8 + i, 0, 0), d[4]);
        EXPECT_EQ(live->pixel(12 + i, 0, 0), d[3]);
    }
}

TEST_F(ToolbarGlyphsTest, EachSchemesCursorsAreMadeOnce) {
    paletteColours().CURSR = RgbColour(250, 5, 7);
    scheme(1);
    RecolourToolbarGlyphs(1);
    RecolourToolbarGlyphs(4);
    scheme(0);
    RecolourToolbarGlyphs(1);
    scheme(1);
    RecolourToolbarGlyphs(1);   // dusk's cursors exist already
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0], (std::pair<int, UiColour>{1, RgbColour(10, 14, 7)}));   // the dusk carry
    EXPECT_EQ(cursors[1], (std::pair<int, UiColour>{0, RgbColour(250, 5, 7)}));
}

TEST_F(ToolbarGlyphsTest, SchemeCursorsAreRegisteredInTheirSlots) {
    const QImage tinted = TintCursorPicture(CursorPicture(1), RgbColour(0, 200, 0));
    EXPECT_EQ(tinted.pixel(16, 2) & 0xFFFFFF, 0x00C800u);    // a red line pixel
    EXPECT_EQ(tinted.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);     // the see-through blue stays
    MakeSchemeCursors(2, RgbColour(0, 200, 0));
    EXPECT_TRUE(ScreenCursor(13).has_value());
    EXPECT_TRUE(ScreenCursor(16).has_value());
    EXPECT_FALSE(ScreenCursor(11).has_value());
    EXPECT_EQ(ScreenCursor(13)->hotSpot(), QPoint(16, 16));
}

}  // namespace
}  // namespace orveld
