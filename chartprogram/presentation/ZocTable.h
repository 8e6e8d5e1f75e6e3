// The contents of the zone-of-confidence window: the table of the six ZOC categories of S-57 data (A1, A2,
// B, C, D, U) with their position and depth accuracy, seafloor coverage and typical survey, the notes that
// a press on a heading or a cell opens, and the column widths by window width. The wording is that of the
// ZOC table of S-57 Supplement No. 2 (June 2009) and the notes under it. Texts are Windows-1252 bytes ("±"
// is the one byte 0xB1); "%d" in the depth accuracies is text (per cent of the depth d).
//
// Thread safety: constant data and pure functions, any thread.
//
// Example:
//   std::string a1 = ZocCellText(2, 1);                       // "= 0.50 + 1%d"
//   if (ZocNoteAt(0, 0) == ZocNote::General) show(ZocNoteText(ZocNote::General));
#pragma once

#include <array>
#include <string>

namespace orveld {

inline constexpr int kZocColumns = 5;
inline constexpr int kZocRows = 7;

// The text of cell (column, row), both from 0; "" outside the table.
[[nodiscard]] std::string ZocCellText(int column, int row);

enum class ZocNote {
    None,
    General,                        // heading "ZOC"
    PositionAccuracy,               // heading "Pos. Accuracy"
    DepthAccuracy,                  // heading "Dpt. Accuracy"
    TypicalSurvey,                  // heading "Typical Survey Characteristics"
    DepthExamplesA1,                // depth accuracy of A1 ... C at 10, 30, 100 and 1000 m
    DepthExamplesA2,
    DepthExamplesB,
    DepthExamplesC,
    SeafloorFeatures,               // seafloor coverage of A1 and A2
    ControlledSurveys,              // typical survey of A1
    ControlledSurveysEchosounder,   // typical survey of A2 and B
};

// The note a press on cell (column, row) opens; None for the other cells and for -1, -1 (no cell).
[[nodiscard]] ZocNote ZocNoteAt(int column, int row);
// The note's lines, each ending with a line feed.
[[nodiscard]] std::string ZocNoteText(ZocNote note);
// The depth-accuracy examples open in a narrow panel beside their column.
[[nodiscard]] inline bool ZocNarrowNote(ZocNote note) {
    return note == ZocNote::DepthExamplesA1 || note == ZocNote::DepthExamplesA2 || note == ZocNote::DepthExamplesB ||
           note == ZocNote::DepthExamplesC;
}

// The widths of the five columns for the window's outer width W: columns 0-2 are 40, 100, 100; one of
// columns 3 and 4 takes a fixed width by W and the other the rest of the grid, less a vertical scroll bar
// and 6 pixels (the rest may come out zero or negative in a very narrow window).
[[nodiscard]] std::array<int, kZocColumns> ZocColumnWidths(int outerWidth, int gridWidth, int scrollBarWidth);

}  // namespace orveld
