/*
 * Holds the zone-of-confidence texts and the layout rule for the grid that shows them. A caller
 * fills the grid cell by cell from ZocCellText, turns a pressed cell into a note with ZocNoteAt
 * and fetches that note's wording with ZocNoteText; ZocColumnWidths divides the available width
 * among the columns. Nothing here keeps state, so the calls can come in whatever order. The texts
 * are single-byte strings in which the plus-minus sign is the byte B1, so they must be decoded as
 * Windows-1252; read as UTF-8, that byte is invalid.
 */
#include "chartprogram/presentation/ZocTable.h"

#include <cstdio>

namespace orveld {

namespace {

// "\xB1" is "±" in Windows-1252.
constexpr const char* kCells[kZocRows][kZocColumns] = {
    {"ZOC", "Pos. Accuracy", "Dpt. Accuracy", "Seafloor Coverage", "Typical Survey Characteristics"},
    {"A1", "\xB1" "5m + 5% depth", "= 0.50 + 1%d",
     "Full area search undertaken. Significant seafloor features detected and depths measured.\n",
     "Controlled, systematic survey high position and depth accuracy achieved using DGPS or a minimum three high "
     "quality lines of position (LOP) and a multibeam, channel or mechanical sweep system.\n"},
    {"A2", "\xB1" " 20 m", "= 1.00 + 2%d",
     "Full area search undertaken. Significant seafloor features detected and depths measured.\n",
     "Controlled, systematic survey achieving position and depth accuracy less than ZOC A1 and using a modern survey "
     "echosounder and a sonar or mechanical sweep system.\n"},
    {"B", "\xB1" " 50 m", "= 1.00 + 2%d",
     "Full seafloor coverage not achieved; uncharted features, hazardous to surface navigation are not expected but "
     "may exist.\n",
     "Controlled, systematic survey achieving similar depth. But lesser position accuracies than ZOC A2, using a "
     "modern survey echosounder, but no sonar or mechanical sweep system.\n"},
    {"C", "\xB1" " 500 m", "= 2.00 + 5%d", "Full seafloor coverage not achieved, depth anomalies may be expected.\n",
     "Low accuracy survey or data collected on an opportunity basis such as soundings on passage.\n"},
    {"D", "worse than ZOC C\n", "worse than ZOC C\n",
     "Full seafloor coverage not achieved, large depth anomalies may be expected.\n",
     "Poor quality data or data that cannot be quality assessed due to lack of information.\n"},
    {"U", "Unassessed", "Unassessed", "Unassessed", "The quality of the bathymetric data has yet to be assessed.\n"},
};

// Depth accuracy a + b*d/100 at 10, 30, 100 and 1000 m, in decimetres (one decimal, a point whatever the
// locale).
std::string depthExamples(const char* category, const int (&decimetres)[4]) {
    // Runs parallel to the decimetres argument: entry i of the one belongs to entry i of the
    // other.
    static constexpr const char* kDepths[4] = {"10 m", "30 m", "100 m", "1000 m"};
    // The first literal is made a std::string because two plain character pointers cannot be
    // added.
    std::string text = std::string("ZOC ") + category + ":\n" + "Depth\t(Accuracy)\n";
    for (int i = 0; i < 4; ++i) {
        // The longest line made from the figures below takes 18 characters and the closing null;
        // snprintf would cut off a longer one instead of writing past the buffer.
        char line[64];
        // Whole metres and the tenth are split off with integer arithmetic: 105 gives 10 and 5,
        // printed as 10.5. This holds for values that are not negative. The space after \xB1 also
        // ends the hex escape, which would otherwise take in a following hex digit.
        std::snprintf(line, sizeof line, "%s\t(\xB1 %d.%d m)\n", kDepths[i], decimetres[i] / 10, decimetres[i] % 10);
        text += line;
    }
    return text;
}

// Shared by the two controlled-survey notes, so a change here shows in both.
constexpr const char* kControlled =
    "Controlled, systematic surveys:\n"
    "Surveys comprising planned survey lines, on a geodetic datum that can be transformed to WGS 84.\n";

}  // namespace

// Arguments come as column, row while the array is indexed row first. Row 0 holds the headings and
// rows 1 to 6 the categories A1 to U. A position outside the table, negative ones included, gives
// an empty string.
std::string ZocCellText(int column, int row) {
    if (column < 0 || column >= kZocColumns || row < 0 || row >= kZocRows) return {};
    return kCells[row][column];
}

// The rows and columns here are those of kCells, so reordering the table means changing this
// mapping too. Positions outside the table need no check of their own: they match no case and give
// None.
ZocNote ZocNoteAt(int column, int row) {
    // This branch returns for each column, so the tests below only see category rows. The heading
    // of column 3, "Seafloor Coverage", has no note.
    if (row == 0) {
        switch (column) {
        case 0: return ZocNote::General;
        case 1: return ZocNote::PositionAccuracy;
        case 2: return ZocNote::DepthAccuracy;
        case 4: return ZocNote::TypicalSurvey;
        default: return ZocNote::None;
        }
    }
    // Only A1 to C state a depth formula that examples can be worked from. The cells of D and U
    // hold words, so they open nothing.
    if (column == 2) {
        switch (row) {
        case 1: return ZocNote::DepthExamplesA1;
        case 2: return ZocNote::DepthExamplesA2;
        case 3: return ZocNote::DepthExamplesB;
        case 4: return ZocNote::DepthExamplesC;
        default: return ZocNote::None;
        }
    }
    // Just these two cells speak of significant seafloor features, the term the note defines.
    if (column == 3 && (row == 1 || row == 2)) return ZocNote::SeafloorFeatures;
    if (column == 4 && row == 1) return ZocNote::ControlledSurveys;
    // The texts of A2 and B mention a modern survey echosounder and that of A1 does not, so they
    // get the longer note that explains it as well.
    if (column == 4 && (row == 2 || row == 3)) return ZocNote::ControlledSurveysEchosounder;
    return ZocNote::None;
}

// Multi-line texts use newlines and tabs for their layout, so the view that shows them has to
// honour both. None gives an empty string.
std::string ZocNoteText(ZocNote note) {
    switch (note) {
    case ZocNote::None:
        return {};
    // The figures are worked out by hand from the formula in the table's A1 row, 0.50 m + 1% of
    // depth: at 10 m that is 0.5 + 0.1 = 0.6 m, stored as 6, and at 1000 m 0.5 + 10 = 10.5 m,
    // stored as 105. A change to the formula in kCells does not carry over to them.
    case ZocNote::DepthExamplesA1:
        return depthExamples("A1", {6, 8, 15, 105});
    case ZocNote::DepthExamplesA2:
        return depthExamples("A2", {12, 16, 30, 210});
    // B has the same depth formula as A2, 1.00 m + 2%, so the figures agree and only the heading
    // differs: at 30 m, 1.0 + 0.6 = 1.6 m, stored as 16.
    case ZocNote::DepthExamplesB:
        return depthExamples("B", {12, 16, 30, 210});
    // From 2.00 m + 5%: at 100 m, 2 + 5 = 7.0 m, stored as 70.
    case ZocNote::DepthExamplesC:
        return depthExamples("C", {25, 35, 70, 520});
    case ZocNote::TypicalSurvey:
        // The page number and footer of the standard's page are part of the text.
        return "Typical Survey Characteristics:\n"
               "Typical Survey Characteristics - These descriptions should be seen as indicative examples only. 19 "
               "S-57 Supplement No. 2 June 2009\n";
    case ZocNote::ControlledSurveys:
        return kControlled;
    case ZocNote::ControlledSurveysEchosounder:
        return std::string(kControlled) +
               "\n"
               "Modern survey echosounder:\n"
               "A high precision single beam depth measuring equipment, generally including all survey echosounders "
               "designed post 1970. (See also 1.Cl.42)\n";
    case ZocNote::PositionAccuracy:
        return "Position Accuracy:\n"
               "Position Accuracy of depicted soundings at 95% CI (2.45 sigma) with respect to the given datum. It is "
               "the cumulative error and includes survey, transformation and digitizing errors etc. Position accuracy "
               "need not be rigorously computed for ZOCs B, C and D but may be estimated based on type of equipment, "
               "calibration regime, historical accuracy etc.\n";
    case ZocNote::DepthAccuracy:
        return "Depth Accuracy:\n"
               "Depth accuracy of depicted soundings = a + (b*d)/100 at 95% CI (2.00 sigma), where d = depth in metres "
               "at the critical depth. Depth accuracy need not be rigorously computed for ZOCs B, C and D but may be "
               "estimated based on type of equipment, calibration regime, historical accuracy etc.\n";
    case ZocNote::SeafloorFeatures:
        return "Significant seafloor features:\n"
               "Significant seafloor features are defined as those rising above depicted depths by more than:\n"
               "\n"
               "\tDepth\tFeature\n"
               "a.\t<40 m\t2 m\n"
               "b.\t>40 m\t10% depth\n"
               "\n"
               "Full seafloor search indicates that a systematic survey was conducted using detection systems, depth "
               "measurement systems, procedures, and trained personnel designed to detect and measure depths on "
               "significant seafloor features. Significant features are included on the chart as scale allows. It is "
               "impossible to guarantee that no significant feature could remain undetected, and significant features "
               "may have become present in the area since the time of the survey.\n";
    case ZocNote::General:
        return "ZOC:\n"
               "The allocation of a ZOC indicates that particular data meets minimum criteria for position and depth "
               "accuracy and seafloor coverage defined in this Table. ZOC categories reflect a charting standard and "
               "not just a hydrographic survey standard. Depth and position accuracies specified for each ZOC category "
               "refer to the errors of the final depicted soundings and include not only survey errors but also other "
               "errors introduced in the chart production process. Data may be further qualified by Object Class "
               "'Quality of Data' (M_QUAL) sub-attributes as follows:\n"
               "\n"
               "a) Positional Accuracy (POSACC) and Sounding Accuracy (SOUACC) may be used to indicate that a higher "
               "position or depth accuracy has been achieved than defined in this Table (e.g. a survey where full "
               "seafloor coverage was not achieved could not be classified higher that ZOC B; however, if the position "
               "accuracy was, for instance, \xB1 15 metres, the sub-attribute POSACC could be used to indicate this).\n"
               "\n"
               "b) Swept areas where the clearance depth is accurately known but the actual seabed depth is not "
               "accurately known may be accorded a 'higher' ZOC (i.e. A1 or A2) providing positional and depth "
               "accuracies of the swept depth meets the criteria in this Table. In this instance, Depth Range Value 1 "
               "(DRVAL1) may be used to specify the swept depth. The position accuracy criteria apply to the "
               "boundaries of swept areas.\n"
               "\n"
               "c) SURSTA, SUREND and TECSOU may be used to indicate the start and end dates of the survey and the "
               "technique of sounding measurement.\n";
    }
    // Reached only by a value that matches no case, for example a number cast to ZocNote; it gives
    // the same empty text as None.
    return {};
}

// Columns 0 to 2 keep constant widths. Of the two text columns, one gets a fixed width chosen by
// the window's outer width and the other takes what is left of the grid. The widths add up to
// gridWidth - scrollBarWidth - 6.
std::array<int, kZocColumns> ZocColumnWidths(int outerWidth, int gridWidth, int scrollBarWidth) {
    std::array<int, kZocColumns> w = {40, 100, 100, 0, 0};
    // These two values stand when the window is narrower than 576: column 3 gets 115.
    int fixedColumn = 3;
    int fixedWidth = 115;
    // The limits must be tested from the largest down, since a width of 1100 would also meet the
    // lower ones. The fixed column alternates between the steps: 3 from 1090, 4 from 877, 3 from
    // 651 and 4 from 576. The comma keeps both assignments inside their branch without braces.
    if (outerWidth >= 1090) fixedWidth = 400;
    else if (outerWidth >= 877) fixedColumn = 4, fixedWidth = 420;
    else if (outerWidth >= 651) fixedWidth = 185;
    else if (outerWidth >= 576) fixedColumn = 4, fixedWidth = 192;
    // With outerWidth 900, gridWidth 890 and scrollBarWidth 17, column 4 is fixed at 420 and
    // column 3 gets 890 - 420 - 240 - 17 - 6 = 207. The result is not clamped: in the narrowest
    // step it stays at 0 or above only while gridWidth is at least 361 + scrollBarWidth.
    const int rest = gridWidth - fixedWidth - w[2] - w[1] - w[0] - scrollBarWidth - 6;
    w[static_cast<std::size_t>(fixedColumn)] = fixedWidth;
    // Picks the text column that was not fixed, so both zeros from the initial array are replaced
    // in each case.
    w[static_cast<std::size_t>(fixedColumn == 3 ? 4 : 3)] = rest;
    return w;
}

}  // namespace orveld
