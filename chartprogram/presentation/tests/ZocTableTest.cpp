// The zone-of-confidence table's contents: cell texts byte for byte, which press opens which note, the
// notes' texts, and the column widths by window width.
#include "chartprogram/presentation/ZocTable.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Holds the table's lookup functions to literal expectations. Cells are addressed column first and
// then row, while the array of expected notes is indexed row first, so the two index orders must
// not be mixed. Texts are compared as raw bytes, with the plus-minus sign as the single byte B1.
// The width cases sit on both sides of the window widths where the layout changes. The tests share
// no state and can run in any order.
TEST(ZocTable, CellTexts) {
    EXPECT_EQ(ZocCellText(0, 0), "ZOC");
    EXPECT_EQ(ZocCellText(4, 0), "Typical Survey Characteristics");
    // The literal is split because a hex escape takes in the hex digits that follow it: written in
    // one piece, the 5 would become part of the escape. The later literals have a blank there,
    // which ends it.
    EXPECT_EQ(ZocCellText(1, 1), "\xB1" "5m + 5% depth");   // no blank after the sign in A1 only
    EXPECT_EQ(ZocCellText(1, 2), "\xB1 20 m");
    EXPECT_EQ(ZocCellText(1, 4), "\xB1 500 m");
    EXPECT_EQ(ZocCellText(2, 1), "= 0.50 + 1%d");
    EXPECT_EQ(ZocCellText(2, 4), "= 2.00 + 5%d");
    EXPECT_EQ(ZocCellText(0, 6), "U");
    EXPECT_EQ(ZocCellText(3, 6), "Unassessed");
    EXPECT_EQ(ZocCellText(4, 6), "The quality of the bathymetric data has yet to be assessed.\n");
    EXPECT_EQ(ZocCellText(1, 5), "worse than ZOC C\n");
    // Column 5, row 7 and a negative column give an empty text.
    EXPECT_EQ(ZocCellText(5, 0), "");
    EXPECT_EQ(ZocCellText(0, 7), "");
    EXPECT_EQ(ZocCellText(-1, 0), "");
    // Columns 3 and 4 of rows 1-5, column 4 of row 6 and the two "worse than" texts end with a line feed.
    for (int r = 0; r < kZocRows; ++r)
        for (int c = 0; c < kZocColumns; ++c) {
            // Row 6 shows the difference by column: "Unassessed" in column 3 has no line feed, the
            // sentence in column 4 has one.
            const bool lineFeed = (r >= 1 && r <= 5 && c >= 3) || (r == 6 && c == 4) || (r == 5 && (c == 1 || c == 2));
            // The emptiness test comes first because back() on an empty string is undefined.
            EXPECT_EQ(!ZocCellText(c, r).empty() && ZocCellText(c, r).back() == '\n', lineFeed) << c << "," << r;
        }
}

TEST(ZocTable, WhichPressOpensWhichNote) {
    // Value-initialised, so a cell not assigned below expects the enumerator whose value is zero.
    ZocNote expected[kZocRows][kZocColumns] = {};
    expected[0][0] = ZocNote::General;
    expected[0][1] = ZocNote::PositionAccuracy;
    expected[0][2] = ZocNote::DepthAccuracy;
    expected[0][4] = ZocNote::TypicalSurvey;
    expected[1][2] = ZocNote::DepthExamplesA1;
    expected[2][2] = ZocNote::DepthExamplesA2;
    expected[3][2] = ZocNote::DepthExamplesB;
    expected[4][2] = ZocNote::DepthExamplesC;
    expected[1][3] = expected[2][3] = ZocNote::SeafloorFeatures;
    expected[1][4] = ZocNote::ControlledSurveys;
    expected[2][4] = expected[3][4] = ZocNote::ControlledSurveysEchosounder;
    for (int r = 0; r < kZocRows; ++r)
        for (int c = 0; c < kZocColumns; ++c) EXPECT_EQ(ZocNoteAt(c, r), expected[r][c]) << c << "," << r;
    EXPECT_EQ(ZocNoteAt(-1, -1), ZocNote::None);
    EXPECT_TRUE(ZocNarrowNote(ZocNote::DepthExamplesC));
    EXPECT_FALSE(ZocNarrowNote(ZocNote::DepthAccuracy));
}

TEST(ZocTable, NoteTexts) {
    // The figures follow the A1 cell "= 0.50 + 1%d": 10 m gives 0.5 + 0.1 = 0.6 and 1000 m gives
    // 0.5 + 10 = 10.5.
    EXPECT_EQ(ZocNoteText(ZocNote::DepthExamplesA1),
              "ZOC A1:\nDepth\t(Accuracy)\n10 m\t(\xB1 0.6 m)\n30 m\t(\xB1 0.8 m)\n100 m\t(\xB1 1.5 m)\n1000 m\t(\xB1 10.5 m)\n");
    EXPECT_EQ(ZocNoteText(ZocNote::DepthExamplesB),
              "ZOC B:\nDepth\t(Accuracy)\n10 m\t(\xB1 1.2 m)\n30 m\t(\xB1 1.6 m)\n100 m\t(\xB1 3.0 m)\n1000 m\t(\xB1 21.0 m)\n");
    // Same rule with the C cell "= 2.00 + 5%d": 30 m gives 2.0 + 1.5 = 3.5. A change to either
    // text needs the other changed with it.
    EXPECT_EQ(ZocNoteText(ZocNote::DepthExamplesC),
              "ZOC C:\nDepth\t(Accuracy)\n10 m\t(\xB1 2.5 m)\n30 m\t(\xB1 3.5 m)\n100 m\t(\xB1 7.0 m)\n1000 m\t(\xB1 52.0 m)\n");
    EXPECT_EQ(ZocNoteText(ZocNote::ControlledSurveysEchosounder),
              "Controlled, systematic surveys:\n"
              "Surveys comprising planned survey lines, on a geodetic datum that can be transformed to WGS 84.\n"
              "\n"
              "Modern survey echosounder:\n"
              "A high precision single beam depth measuring equipment, generally including all survey echosounders "
              "designed post 1970. (See also 1.Cl.42)\n");
    EXPECT_EQ(ZocNoteText(ZocNote::TypicalSurvey),
              "Typical Survey Characteristics:\nTypical Survey Characteristics - These descriptions should be seen as "
              "indicative examples only. 19 S-57 Supplement No. 2 June 2009\n");
    const std::string features = ZocNoteText(ZocNote::SeafloorFeatures);
    EXPECT_NE(features.find("\n\n\tDepth\tFeature\na.\t<40 m\t2 m\nb.\t>40 m\t10% depth\n\n"), std::string::npos);
    const std::string general = ZocNoteText(ZocNote::General);
    // rfind with start position 0 can match just at the beginning, so this is a starts-with test.
    EXPECT_EQ(general.rfind("ZOC:\n", 0), 0u);
    EXPECT_NE(general.find("\n\nc) SURSTA, SUREND and TECSOU may be used to indicate the start and end dates of the "
                           "survey and the technique of sounding measurement.\n"),
              std::string::npos);
    EXPECT_EQ(ZocNoteText(ZocNote::PositionAccuracy).rfind("Position Accuracy:\n", 0), 0u);
    EXPECT_NE(ZocNoteText(ZocNote::DepthAccuracy).find("= a + (b*d)/100 at 95% CI (2.00 sigma)"), std::string::npos);
    for (ZocNote n : {ZocNote::General, ZocNote::PositionAccuracy, ZocNote::DepthAccuracy, ZocNote::SeafloorFeatures}) {
        const std::string text = ZocNoteText(n);
        EXPECT_EQ(text.back(), '\n');
    }
    EXPECT_EQ(ZocNoteText(ZocNote::None), "");
}

TEST(ZocTable, ColumnWidthsByWindowWidth) {
    const int scrollBar = 17;
    // The cases come in pairs one pixel apart. At 1090 column 3 is fixed at 400 and column 4 takes
    // the rest; at 1089 column 4 is fixed at 420 and column 3 takes the rest.
    const struct {
        int outer;
        int fixedColumn;
        int fixedWidth;
    } cases[] = {{1090, 3, 400}, {1089, 4, 420}, {877, 4, 420}, {876, 3, 185},
                 {651, 3, 185},  {650, 4, 192},  {576, 4, 192}, {575, 3, 115}};
    for (const auto& c : cases) {
        const int grid = c.outer - 8;
        const auto w = ZocColumnWidths(c.outer, grid, scrollBar);
        EXPECT_EQ(w[0], 40);
        EXPECT_EQ(w[1], 100);
        EXPECT_EQ(w[2], 100);
        EXPECT_EQ(w[static_cast<std::size_t>(c.fixedColumn)], c.fixedWidth) << c.outer;
        // 240 is the sum of the three leading columns, 40 + 100 + 100. For an outer width of 1090
        // the grid is 1082 and the rest column gets 1082 - 400 - 240 - 17 - 6 = 419.
        EXPECT_EQ(w[c.fixedColumn == 3 ? 4u : 3u], grid - c.fixedWidth - 240 - scrollBar - 6) << c.outer;
    }
    // A very narrow window gives the rest column a negative width; nothing else changes.
    EXPECT_EQ(ZocColumnWidths(300, 292, 17)[4], 292 - 115 - 240 - 17 - 6);
}

}  // namespace
}  // namespace orveld
