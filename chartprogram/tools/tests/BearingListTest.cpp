/*
 * Checks the bearing list from its text file up to its use on a chart. The file tests pass records
 * through the writer and the reader and compare the layout, what a round trip loses and how bad
 * input ends. The logic tests drive a BearingList without a view: notes, button states, ids,
 * deletion and the making of records from sensor values. The chart tests share a plain view and
 * turn pixels into positions, because lines are picked and crossed in pixels. Tests that write
 * files do so in a temporary program folder.
 */
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/MarCalcModel.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orveld {
namespace {

// Longitude comes first here, while a record line in the file begins with the latitude.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// The result counts in days, so half an hour is 0.5 / 24. The 0 between month and day is the day
// of the week; the report test still expects Thursday for 3 March 2016, so the name has to come
// from the date itself.
double date(int y, int m, int d, int hh, int mm, int ss)
{
    return os::toDateValue(os::SystemTime{static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), 0,
                                          static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(hh),
                                          static_cast<std::uint16_t>(mm), static_cast<std::uint16_t>(ss), 0});
}

TBearings record()
{
    TBearings r;
    r.fromPos = deg(10.5, -5.5);
    r.toPos = deg(-70.25, 59.25);
    r.time = date(2016, 3, 3, 14, 5, 9);
    r.lop = 1;
    r.type = 2;
    r.bearing = 5.2;
    r.distance = 0.5;
    r.note = "Light; tower";
    return r;
}

TEST(BearingFile, RecordLineLayout)
{
    // The distance is stored in whole metres, cut and not rounded: 0.5 NM x 1851.8518 = 925.9
    // gives 925. The latitude has no zero in front because the minus sign already fills the width
    // of nine.
    EXPECT_EQ(FormatBearingRecord(record()),
              "-5.500000;010.500000;59.250000;-70.250000;2016-03-03;14:05:09;1;2;005.2;925;\"Light; tower\"\n");
    TBearings r = record();
    // CR and LF each become one blank, hence the two blanks in the expected note. A line break
    // left in would split the record when the file is read line by line.
    r.note = "two\r\nlines";
    r.lop = 0;
    EXPECT_NE(FormatBearingRecord(r).find(";0;2;005.2;925;\"two  lines\"\n"), std::string::npos) << "one record a line";
}

// The record's numbers are written as printf's "%09.6f;%010.6f;%09.6f;%010.6f;...;%05.1f;%d;" writes them:
// widths filled with zeros after the sign, rounding at the last place, values wider than their field.
TEST(BearingFile, RecordNumbersAreWrittenAsPrintfWritesThem)
{
    struct Case {
        double fromLon, fromLat, toLon, toLat, bearing, distance;
    };
    // The rows aim at the edges of the format: tiny negative values that round to zero, 89.9999999
    // and 9.99999951 that round up to one more digit, 359.96 that becomes 360.0, a negative
    // distance, and 1234567 NM, whose 2.29 thousand million metres do not fit an int.
    const Case cases[] = {
        {10.5, -5.5, -70.25, 59.25, 5.2, 0.5},
        {0.0, 0.0, -0.0000001, -0.0000004, 0.0, 0.0},
        {179.9999996, 89.9999999, -179.9999996, -89.9999996, 359.96, 10000.0},
        {-5.123456789, 9.99999951, 5.0000005, -9.9999996, 12.25, -3.0},
        {123.456789, -0.5, 0.05, 45.0, 99.95, 1234567.0},
    };
    for (const Case& c : cases) {
        TBearings r = record();
        r.fromPos = deg(c.fromLon, c.fromLat);
        r.toPos = deg(c.toLon, c.toLat);
        r.bearing = c.bearing;
        r.distance = c.distance;
        // Clamped before the cast, because converting a double outside the range of int is
        // undefined in C++. The last row therefore expects 2147483647.
        const double metres = std::clamp(std::trunc(r.distance * static_cast<double>(kToolMetresPerNm)), -2147483648.0, 2147483647.0);
        char expected[256];
        // The expected text is made from the stored positions turned back into degrees, so a
        // rounding in deg2nrm affects both sides alike and only the formatting is compared.
        std::snprintf(expected, sizeof expected, "%09.6f;%010.6f;%09.6f;%010.6f;2016-03-03;14:05:09;1;2;%05.1f;%d;\"Light; tower\"\n",
                      nrm2deg(r.fromPos.y), nrm2deg(r.fromPos.x), nrm2deg(r.toPos.y), nrm2deg(r.toPos.x), r.bearing, static_cast<int>(metres));
        EXPECT_EQ(FormatBearingRecord(r), expected) << c.fromLon << " " << c.fromLat << " " << c.bearing;
    }
}

TEST(BearingFile, WriteAndReadBack)
{
    std::vector<TBearings> records{record(), record()};
    records[1].bearing = 123.4;
    records[1].distance = 2.0;
    records[1].note = "cut \"here\" away";
    // The selection is not part of the file: record 1 is written as selected and comes back as 0.
    // It matters only for the export below, which leaves record 0 out.
    records[1].selected = 1;
    const std::string text = WriteBearingFile(records, false);
    EXPECT_EQ(text.rfind(std::string(kBearingFileHeader) + "\n", 0), 0u);
    std::vector<TBearings> read;
    ASSERT_EQ(ReadBearingFile(text, true, read), BearingReadResult::Ok);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].note, "Light; tower") << "a ';' survives";
    EXPECT_EQ(read[1].note, "cut ") << "a quote ends the note";
    EXPECT_DOUBLE_EQ(read[1].bearing, 123.40000152587891) << "single precision";
    // 2.0 NM are written as 3703 metres (3703.7 cut), so about 1.9996 NM come back.
    EXPECT_DOUBLE_EQ(read[1].distance, 3703.0 / static_cast<double>(1851.8518f)) << "whole metres";
    EXPECT_EQ(read[0].lop, 1);
    EXPECT_EQ(read[0].type, 2);
    EXPECT_EQ(read[1].selected, 0);
    EXPECT_NEAR(nrm2deg(read[0].fromPos.y), -5.5, 1e-6);
    EXPECT_NEAR(nrm2deg(read[0].toPos.x), -70.25, 1e-6);
    // 1e-8 of a day is just under a millisecond, so the whole second has to survive the round
    // trip.
    EXPECT_NEAR(read[0].time, records[0].time, 1e-8);
    // Export: the selected records only.
    std::vector<TBearings> selected;
    ASSERT_EQ(ReadBearingFile(WriteBearingFile(records, true), true, selected), BearingReadResult::Ok);
    EXPECT_EQ(selected.size(), 1u);
}

TEST(BearingFile, BadInput)
{
    const std::string good = FormatBearingRecord(record());
    std::string header(kBearingFileHeader);
    struct Case {
        std::string text;
        bool checkHeader;
        BearingReadResult result;
        std::size_t records;
    };
    const std::string longNote = "-5.500000;010.500000;59.250000;-70.250000;2016-03-03;14:05:09;1;2;005.2;925;\"" +
                                 std::string(400, 'n') + "\"\n";
    // A short line is passed over and reading goes on, but a bad date ends it. The records before
    // it are kept and the good one after it is not read, which is why that case expects 1 and not
    // 2. 30 February and the hour 24 both count as bad dates. An empty text fails only where the
    // header is checked.
    const Case cases[] = {
        {"Foreign;header\n" + good, true, BearingReadResult::BadHeader, 0},
        {"Foreign;header\n" + good, false, BearingReadResult::Ok, 1},     // the automatic load does not check
        {header + "\r\n" + good, true, BearingReadResult::Ok, 1},           // CR LF
        {header + "\n" + "1;2;3\n" + good, true, BearingReadResult::Ok, 1}, // a short line is skipped
        {header + "\n" + longNote, true, BearingReadResult::Ok, 1},         // a long note stays one record
        {header + "\n" + good + "-5.5;10.5;59;-70;2016-02-30;14:05:09;1;2;005.2;925;\"x\"\n" + good, true,
         BearingReadResult::StoppedAtBadDate, 1},
        {header + "\n" + "-5.5;10.5;59;-70;2016-03-03;24:00:00;1;2;5;925;\"x\"\n", true, BearingReadResult::StoppedAtBadDate, 0},
        {"", true, BearingReadResult::BadHeader, 0},
        {"", false, BearingReadResult::Ok, 0},
    };
    for (const Case& c : cases) {
        std::vector<TBearings> read;
        EXPECT_EQ(ReadBearingFile(c.text, c.checkHeader, read), c.result) << c.text.substr(0, 60);
        EXPECT_EQ(read.size(), c.records) << c.text.substr(0, 60);
    }
}

TEST(BearingFile, AFailedSaveKeepsTheOldFile)
{
    testing::TempProgramFolder home;
    const auto file = os::mapPath("Log\\bearings.csv");
    // The writer ends its lines with a bare LF; the CR LF found in the file below is put in by the
    // save.
    ASSERT_TRUE(SaveBearingFile(file, WriteBearingFile({record()}, false)));
    const std::string before = home.readFile("Log/bearings.csv");
    EXPECT_NE(before.find("\r\n"), std::string::npos);
    // Returning false at the "rename" step makes the save fail there. The new text is an empty
    // list, so the comparison with the old bytes would show if it had reached the file.
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) { return std::strcmp(step, "rename") != 0; });
    EXPECT_FALSE(SaveBearingFile(file, WriteBearingFile({}, false)));
    // The hook stays set until it is replaced, so without this line it would make later saves in
    // the same process fail too.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(home.readFile("Log/bearings.csv"), before);
}

TEST(BearingListLogic, RangeNotes)
{
    BearingList list;
    TBearings r = record();
    r.type = 1;
    r.distance = 1.25;
    list.Append(r);
    EXPECT_FALSE(list.EditNote(0, "range", false));
    EXPECT_EQ(list.records[0].note, "range");
    // "Range " turns the record into type 4 and has the distance put behind it. EditNote returns
    // true for this edit and for the emptying below, which takes the type back to 1; text added
    // after the range changes only the note.
    EXPECT_TRUE(list.EditNote(0, "Range ", true));
    EXPECT_EQ(list.records[0].type, 4);
    EXPECT_EQ(list.records[0].note, "Range 1.25 NM");
    EXPECT_FALSE(list.EditNote(0, "Range 1.25 NM buoy", false));
    EXPECT_EQ(list.records[0].note, "Range 1.25 NM buoy");
    EXPECT_TRUE(list.EditNote(0, "", false));
    EXPECT_EQ(list.records[0].type, 1);
    EXPECT_EQ(list.records[0].note, "");
}

TEST(BearingListLogic, ButtonsIdsAndDeletion)
{
    BearingList list;
    // With no records the export button offers the import instead, so it is enabled although
    // nothing is selected. Once there are records it needs a selection.
    EXPECT_TRUE(list.Buttons().exportIsImport);
    EXPECT_TRUE(list.Buttons().exportButton);
    EXPECT_FALSE(list.Buttons().reAnchor);
    for (int i = 0; i < 4; ++i) list.Append(record());
    EXPECT_EQ(list.records[3].id, 3);
    EXPECT_EQ(list.GridOrder().front(), 3) << "newest first";
    BearingButtons b = list.Buttons();
    EXPECT_TRUE(b.all && b.reAnchor);
    EXPECT_FALSE(b.del || b.exportButton || b.saveEp || b.print);
    list.ToggleSelected(1);
    list.ToggleSelected(2);
    b = list.Buttons();
    EXPECT_TRUE(b.del && b.exportButton && b.saveEp && b.print);
    list.SelectAll(true);
    EXPECT_FALSE(list.Buttons().saveEp) << "four selected";
    list.SelectAll(false);
    // The two selected records are not neighbours, so a deletion that lost its place after the
    // first removal would show. The remaining records keep their ids 1 and 3 and are not numbered
    // again.
    list.ToggleSelected(0);
    list.ToggleSelected(2);
    list.DeleteSelected();
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.records[0].id, 1);
    EXPECT_EQ(list.records[1].id, 3);
    EXPECT_EQ(list.current, 1);
    list.Clear();
    list.Append(record());
    EXPECT_EQ(list.records[0].id, 0) << "a new list counts from 0";
}

TEST(BearingListLogic, MakingRecords)
{
    BearingSources s;
    s.ownShip = deg(10, 59);
    s.cursor = deg(10, 59.1);
    s.now = date(2016, 3, 3, 12, 0, 0);
    // 0.1 degree of latitude is 6 minutes, which is 6 NM due north.
    TBearings one = MakeBearingRecord(1, 0, s);
    EXPECT_EQ(one.fromPos, s.ownShip);
    EXPECT_EQ(one.toPos, s.cursor);
    EXPECT_NEAR(one.distance, 6.0, 0.05);
    EXPECT_NEAR(one.bearing, 0.0, 1e-6);
    // The bearing device: observed at 11:30, 12 kn on heading 90: 6 NM back to the west.
    s.sogKnots = 12;
    s.headingDeg = 90;
    s.observedNumber = 7;
    s.observedBearing = 45;
    s.farDistanceNm = 3;
    // The second argument is the time of the observation as a fraction of the day. Half an hour at
    // 12 kn puts the ship 6 NM back along heading 90, and the line starts there with the observed
    // bearing of 45 and the given length of 3 NM.
    TBearings three = MakeBearingRecord(3, 11.5 / 24.0, s);
    EXPECT_NEAR(three.time, s.now - 0.5 / 24.0, 1e-9);
    EXPECT_EQ(three.note, "OBD 07");
    double d = 0, brg = 0;
    RhumbLineDistanceBearing(d, brg, s.ownShip, three.fromPos);
    EXPECT_NEAR(d, 6.0, 0.01);
    EXPECT_NEAR(brg, 270.0, 0.1);
    EXPECT_NEAR(three.bearing, 45.0, 0.2);
    EXPECT_NEAR(three.distance, 3.0, 0.01);
    // A range of 1.5 NM from the radar at own ship.
    s.radarOrigin = s.ownShip;
    s.radarBearing = 180;
    // The radar range counts in hundredths of a mile: 150 is 1.50 NM.
    s.radarRange = 150;
    TBearings four = MakeBearingRecord(4, 0, s);
    EXPECT_NEAR(four.distance, 1.5, 0.001);
    EXPECT_EQ(four.note, "Range 1.50 NM");
}

// The view is a member and so is built before SetUp resets the overlay world; the reset has to
// leave an existing view usable.
class BearingListOnChart : public ::testing::Test {
protected:
    void SetUp() override { overlaytest::ResetOverlayWorld(); }
    // The result of the conversion is ignored: for a point that cannot be converted the default
    // position comes back.
    GeoPoint at(QPoint p) const
    {
        GeoPoint g;
        (void)view.view->ScreenToGeoPoint(p, &g);
        return g;
    }
    overlaytest::PlainView view;
    BearingList list;
};

TEST_F(BearingListOnChart, ReAnchoringAnUnfixedLineLengthensIt)
{
    TBearings r;
    r.fromPos = view.centre();
    GeoPoint to;
    // The direction is in radians and the distance in miles, so this is 2 NM due east; 0 means
    // success.
    ASSERT_EQ(DirPosComputation_f(r.fromPos, &to, static_cast<float>(M_PI / 2), 2.0f), 0);
    r.toPos = to;
    RhumbLineDistanceBearing(r.distance, r.bearing, r.fromPos, r.toPos);
    list.Append(r);
    const QPoint far = view.point(to);
    EXPECT_FALSE(list.ReAnchorBearingAtCursor(far + QPoint(11, 0), at(far + QPoint(11, 0))));
    EXPECT_EQ(list.picked, -1) << "11 pixels away";
    // The first call near an end only picks the line and returns false; the next one moves it. The
    // reach counts along each axis: (10, -10) is 14 pixels away in a straight line and still
    // picks, while 11 pixels along one axis do not.
    EXPECT_FALSE(list.ReAnchorBearingAtCursor(far + QPoint(10, -10), at(far)));
    EXPECT_EQ(list.picked, 0);
    // Dropped 1 NM from the old fromPos: the stored 2 NM is longer; unfixed, x 1.25.
    GeoPoint drop;
    ASSERT_EQ(DirPosComputation_f(r.fromPos, &drop, 0.0f, 1.0f), 0);
    // With a line picked, the geographic position decides, so an empty pixel point will do. The
    // longer of 2 NM and 1 NM is 2, x 1.25 = 2.5 NM, and fromPos is moved to lie that far from the
    // drop on the old bearing. The line then counts as fixed (lop 1).
    EXPECT_TRUE(list.ReAnchorBearingAtCursor(QPoint(), drop));
    const TBearings& moved = list.records[0];
    EXPECT_NEAR(moved.distance, 2.5, 1e-5);
    EXPECT_EQ(moved.lop, 1);
    EXPECT_EQ(moved.toPos, drop);
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, moved.fromPos, moved.toPos);
    EXPECT_NEAR(d, 2.5, 0.001);
    EXPECT_NEAR(b, r.bearing, 0.05) << "the line keeps its bearing";
    // A range keeps its distance.
    list.records[0].type = 4;
    EXPECT_EQ(list.DraggedLength(list.records[0], view.centre()), moved.distance);
}

TEST_F(BearingListOnChart, SaveEpFromSelectedLines)
{
    const auto line = [this](QPoint a, QPoint b) {
        TBearings r;
        r.fromPos = at(a);
        r.toPos = at(b);
        r.selected = 1;
        list.Append(r);
    };
    // A horizontal line at y = 300 and an upright one at x = 400 cross at (400, 300). The
    // tolerance of one pixel allows for the way from pixels to positions and back.
    line({100, 300}, {700, 300});
    line({400, 100}, {400, 500});
    QPoint ep;
    ASSERT_TRUE(list.SaveEpPoint(&ep));
    EXPECT_NEAR(ep.x(), 400, 1);
    EXPECT_NEAR(ep.y(), 300, 1);
    // The copy brings the selection along, so two lines stay selected; the new ends only shift it
    // to y = 400, parallel to the first.
    list.records[1] = list.records[0];
    list.records[1].fromPos = at({100, 400});
    list.records[1].toPos = at({700, 400});
    EXPECT_FALSE(list.SaveEpPoint(&ep)) << "parallel lines: no EP";
    list.SelectAll(false);
    list.records[0].selected = 1;
    ASSERT_TRUE(list.SaveEpPoint(&ep));
    EXPECT_NEAR(ep.x(), 100, 1) << "one line: its fromPos";
}

TEST_F(BearingListOnChart, TheReportOfTheSelectedRecords)
{
    testing::TempProgramFolder home;
    list.Append(record());
    TBearings range = record();
    range.type = 4;
    range.lop = 0;
    range.distance = 1.25;
    range.note = "Range 1.25 NM buoy";
    list.Append(range);
    list.SelectAll(true);
    ASSERT_TRUE(list.WriteReport(os::mapPath("log\\bearings.txt"), date(2016, 3, 3, 14, 30, 0)));
    const std::string text = home.readFile("log/bearings.txt");
    EXPECT_EQ(text.rfind("Bearing list, Thursday, 3 March 2016  14:30\r\n\r\nTime         Lat.", 0), 0u) << text;
    // The literals are split after \xB0 because a hex escape takes in all hex digits that follow,
    // and the 3 of "30.000" would become part of it. The X marks the record whose lop is 1.
    EXPECT_NE(text.find("03/03 14:05  05\xB0" "30.000'S  010\xB0" "30.000'E  005.2\xB0             X   Light; tower\r\n"),
              std::string::npos)
        << text;
    // "Range 1.25 NM" is cut out of the note because the distance has its own column; the blank
    // before "buoy" is what was left of the note. The nine blanks run across the place of the X,
    // as lop is 0.
    EXPECT_NE(text.find(std::string("005.2\xB0    1.25") + std::string(6 + 3, ' ') + " buoy\r\n"), std::string::npos)
        << "the range text taken out of the note: " << text;
    BearingList empty;
    // With no records the report is refused before a file is made.
    EXPECT_FALSE(empty.WriteReport(os::mapPath("log\\empty.txt"), 0));
    EXPECT_FALSE(home.exists("log/empty.txt"));
}

}  // namespace
}  // namespace orveld
