/*
 * Checks that "$PZQN" sentences, read from text, a file or a port, end up as the right records in
 * the user object database, and that a route in its buffer is written back as the same kind of
 * sentences. In the reading direction the tests pass text to the importer and then walk the
 * database through objects() and points(). In the writing direction they fill a route buffer and
 * compare the text line by line. Database, route buffers, host and path settings are shared state,
 * so a test that reads its own output back first resets the database and then the buffers.
 */
#include "UserDataTestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace orveld {
namespace {

using namespace testsupport;

// Splits at line feeds and takes one carriage return off each line's end, so CRLF and LF text
// compare alike. A final line end adds no empty line, while blank lines inside the text are kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Adds to the fixture a ready-made route buffer and readers that collect stored records by kind or
// by owner.
class LstFilesTest : public UserDataFixture {
protected:
    // A route buffer of n waypoints along 59 N (not stored).
    R_typ& buffer(int n, const char* name = "Route", const char* name2 = "") {
        // The reference is to the Route1() object itself and the route is built in place, so each
        // call wipes what the previous call put there.
        R_typ& r = Route1();
        SetEditedRoute(&r);
        r = R_typ{};
        // snprintf cuts a name that is too long for its field and still terminates it, so tests
        // may pass names of any length.
        std::snprintf(r.name, sizeof r.name, "%s", name);
        std::snprintf(r.name2, sizeof r.name2, "%s", name2);
        r.count = n;
        r.def_lane = 20;
        r.def_turn = 30;
        r.def_speed = 100;
        for (int i = 0; i < n; ++i) {
            // Latitudes repeat 59.00, 59.01, 59.02 while the longitude grows by 0.1 degree, so
            // neighbouring waypoints never coincide and no leg has zero length.
            r.wp[std::size_t(i)].pos = at(10.0 + 0.1 * i, 59.0 + 0.01 * (i % 3));
            r.wp[std::size_t(i)].ix_side = 1;
        }
        // There is one leg fewer than waypoints: three waypoints update legs 0 and 1, and a single
        // waypoint updates none. This must follow the loop above, since the positions have to be
        // set first.
        for (int i = 0; i + 1 < n; ++i) UpdateLeg(i);
        return r;
    }
    // Imports from memory under a made-up path and a fixed file time. That time is what an object
    // gets as its creation time when its name carries no date, as the date stamp test checks.
    LstImportResult importText(const std::string& text, LstImportOptions o = {}) {
        return ImportLstText(text, "/x/import.lst", 1767268861, o);
    }
    // Collects the records of one kind by starting at the lowest key of that kind and stepping
    // through the index until a call returns non-zero or a record of another kind turns up.
    std::vector<UserObjectRecord> objects(std::uint16_t kind) {
        std::vector<UserObjectRecord> out;
        UserObjectRecord r;
        for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kind, 0), r.bytes); s == 0 && r.kind() == kind;
             s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
            out.push_back(r);
        // The index runs by kind and id, which depends on how ids were given out. Sorting by first
        // latitude lets the tests address objects by position, which is why their input uses
        // rising latitudes: back() is then the northernmost, and so the latest sent.
        std::stable_sort(out.begin(), out.end(), [](const UserObjectRecord& a, const UserObjectRecord& b) {
            return a.firstLatitude() < b.firstLatitude();
        });
        return out;
    }
    // Walks the point index from the owner's lowest key until the owner changes. Nothing is sorted
    // here, so p[0] and p[1] in the tests rely on the order of the index. An owner without points
    // gives an empty vector.
    std::vector<UserPointRecord> points(std::uint32_t owner) {
        std::vector<UserPointRecord> out;
        UserPointRecord p;
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(owner, 0), p.bytes); s == 0 && p.owner() == owner;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            out.push_back(p);
        return out;
    }
};

TEST_F(LstFilesTest, SentenceHelpers) {
    std::string line = "a,b,c,d";
    // The result is the position just behind the last comma replaced: in "a,b,c,d" the second
    // comma is at 3, so 4 is returned and the third comma stays.
    EXPECT_EQ(BlankFirstCommas(2, line), 4u);
    EXPECT_EQ(line, "a b c,d");
    std::string few = "a,b";
    EXPECT_EQ(BlankFirstCommas(3, few), 3u) << "fewer commas: the line's end";
    std::string none = "abc";
    EXPECT_EQ(BlankFirstCommas(0, none), 0u);

    // Latitude and longitude are in 1/10000 minute, so a degree is 600000. 5930.123 N is 59
    // degrees and 30.123 minutes, 59 * 600000 + 301230; south and west are negative. value7 is the
    // number behind the longitude's letter, which the parser returns.
    struct Case {
        const char* line;
        int type;
        std::int32_t lat, lon;
        double value7;
        bool complete;
    } cases[] = {
        {"$PZQNP,9,5930.123,N,01030.456,E,10,10,100", 9, 59 * 600000 + 301230, 10 * 600000 + 304560, 10, true},
        {"$PZQNP,9,0000.000,S,00000.000,W,0", 9, 0, 0, 0, true},
        {"$PZQNP,9,3330.000,S,07015.500,W,7", 9, -(33 * 600000 + 300000), -(70 * 600000 + 155000), 7, true},
        {"$PZQNP,9,5930.123,X,01030.456,E,1", 9, 0, 0, 1, false},    // bad hemisphere letter
        {"$PZQNP,9,9130.000,N,01030.456,E,1", 9, 0, 0, 1, false},    // beyond the pole
        {"$PZQNP,9,5930.123,N,18130.000,E,1", 9, 0, 0, 1, false},    // beyond 180
        {"$PZQNP,9,,N,01030.456,E,1", 9, 0, 0, 0, false},            // empty field
        {"$PZQNP", 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::string l = c.line;
        // The outputs start at values that an incomplete sentence must not leave behind, so a
        // parser that returned early without setting them would fail the rows expecting zeros and
        // false.
        int type = -1;
        std::int32_t lat = -1, lon = -1;
        bool complete = true;
        // One bad coordinate zeroes both, but the type is still given. With a wrong letter or a
        // range error the value behind the position is still read as 1; with an empty field it
        // comes back as 0.
        const double v = ParsePointSentence(l, &type, &lat, &lon, &complete);
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_EQ(lat, c.lat) << c.line;
        EXPECT_EQ(lon, c.lon) << c.line;
        EXPECT_DOUBLE_EQ(v, c.value7) << c.line;
        EXPECT_EQ(complete, c.complete) << c.line;
    }
}

TEST_F(LstFilesTest, ColourTableAndCodes) {
    // The position in this list is the colour index in the file and the entry is the colour
    // stored: index 10 becomes 1, index 13 becomes 4.
    const int fromFile[14] = {6, 1, 2, 3, 4, 5, 6, 6, 2, 5, 1, 3, 6, 4};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(ObjectColourOf(i, false), fromFile[i]) << i;
    // With true the index is kept as it is instead of going through the table. The range check
    // applies either way, so -1 and 14 give the outside value in both modes.
    EXPECT_EQ(ObjectColourOf(10, true), 10);
    for (long outside : {-1L, 14L, 99L, 100000L}) {
        EXPECT_EQ(ObjectColourOf(outside, false), kColourOutsideTable);
        EXPECT_EQ(ObjectColourOf(outside, true), kColourOutsideTable);
    }
    // Most codes checked here end as a symbol number, changed (15 to 48, 66 to 62) or unchanged
    // (40). Codes 20, 21, 22 and 25 choose another kind of object instead.
    EXPECT_EQ(MapSymbolCode(15).mapped, 48);
    EXPECT_EQ(MapSymbolCode(20).kind, kObjectLineOrArea);
    EXPECT_EQ(MapSymbolCode(21).kind, kObjectRectangle);
    EXPECT_EQ(MapSymbolCode(22).kind, kObjectCircle);
    EXPECT_EQ(MapSymbolCode(25).kind, kObjectIndexLine);
    EXPECT_EQ(MapSymbolCode(66).mapped, 62);
    EXPECT_EQ(MapSymbolCode(40).mapped, 40);
}

TEST_F(LstFilesTest, WriterTitlePositionsAndRemarkPieces) {
    R_typ& r = buffer(2, "A very long route name that is cut", "x");
    // Zero has no sign to choose a letter by, so the writer's choice is pinned here. Read back, S
    // and W with zeros give zero again, as the parser's second row shows.
    r.wp[0].pos = at(0.0, 0.0);
    // The remark has 150 letters, an empty line and a short word. It is cut into pieces of at most
    // 73 characters, 73 + 73 + 4, and with the 7 characters of the sentence head a full line is 80
    // long. The empty line makes no sentence, so the 6 of "second" comes next.
    r.wp[1].remark = std::string(150, 'r') + "\r\n\r\nsecond";
    r.wp[1].leg_kind = 0;
    const std::vector<std::string> lines = linesOf(RouteSentencesText(r));
    EXPECT_EQ(lines[0], "$PZQNR,0,0,A very long route name that i");
    EXPECT_EQ(lines[0].size(), 11u + 29u);
    // The type 8 line repeats the first waypoint's position and carries the route's defaults for
    // lane, turn and speed. The type 9 line after it is the first waypoint itself, with its own
    // values, all zero here.
    EXPECT_EQ(lines[1], "$PZQNP,8,0000.000,S,00000.000,W,20,30,100") << "0 degrees: S and W";
    EXPECT_EQ(lines[2], "$PZQNP,9,0000.000,S,00000.000,W,0,0,0,0,L,N,0");
    std::vector<std::size_t> pieces;
    for (const std::string& l : lines)
        if (l.rfind("$PZQNI,", 0) == 0) pieces.push_back(l.size() - 7);
    EXPECT_EQ(pieces, (std::vector<std::size_t>{73, 73, 4, 6}));

    // This refills the same buffer, so the checks on the long name have to be finished before this
    // point.
    R_typ& plain = buffer(1, "Short");
    EXPECT_EQ(linesOf(RouteSentencesText(plain))[0], "$PZQNR,0,0,Short") << "no second name, no \"-\"";
    R_typ& joined = buffer(1, "First", "Second");
    EXPECT_EQ(linesOf(RouteSentencesText(joined))[0], "$PZQNR,0,0,First-Second");
    // A line break inside a name would let the rest of the name start a sentence of its own. The
    // carriage return and the line feed each become a blank, hence the two blanks in the expected
    // title.
    R_typ& forged = buffer(1, "A\r\n$PZQNS,15,1");
    forged.wp[0].remark = "x\r$PZQNS,15";
    const std::vector<std::string> f = linesOf(RouteSentencesText(forged));
    EXPECT_EQ(f[0], "$PZQNR,0,0,A  $PZQNS,15,1") << "a name stays on its line";
    for (std::size_t i = 1; i < f.size(); ++i) EXPECT_NE(f[i].rfind("$PZQNS", 0), 0u) << f[i];
}

TEST_F(LstFilesTest, SymbolSentencesFromAFileAndFromAPort) {
    // In a file the fields are separated by commas and the colour goes through the table. A
    // sentence from a port has blanks instead and keeps its colour index.
    const auto r = importText("$PZQNS,15,10,5930.000,N,01030.000,E,Buoy\r\n");
    EXPECT_EQ(r.symbols, 1);
    std::vector<UserObjectRecord> symbols = objects(kObjectSymbol);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].type(), 1) << "colour index 10 read from a file is red";
    EXPECT_EQ(symbols[0].symbolCode(), 36) << "code 15 maps to 48, less 12";
    EXPECT_EQ(symbols[0].name(), "Buoy");

    // This sentence is 35 characters long. A name begins at character 41, so there is none to
    // read.
    ReceiveObjectSentence("$PZQNS 15 10 5931.000 N 01031.000 E");
    symbols = objects(kObjectSymbol);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[1].type(), 10) << "the same sentence received on a port keeps 10";
    EXPECT_EQ(symbols[1].name(), "") << "a sentence shorter than 41 characters has no name";
    EXPECT_GE(symbols[1].id(), 20000u);

    // A port sentence with colour index 77 is still stored, with the outside colour. In a file the
    // index 100 makes the importer drop the line, see the test of malformed sentences.
    ReceiveObjectSentence("$PZQNS 15 77 5932.000 N 01031.000 E");
    EXPECT_EQ(objects(kObjectSymbol).back().type(), kColourOutsideTable) << "an index outside the table";
    // A code 100 higher than the plain symbol's marks an external object, and its id comes from
    // the range starting at 200000 rather than 20000. The blanks behind the E bring the name to
    // character 41.
    ReceiveObjectSentence("$PZQNS 115 1 5933.000 N 01031.000 E     Lighthouse_North");
    const UserObjectRecord external = objects(kObjectSymbol).back();
    EXPECT_GE(external.id(), 200000u);
    EXPECT_EQ(external.name(), "Lighthouse_North");
}

TEST_F(LstFilesTest, DepthSymbolAndDateStampedNames) {
    importText("$PZQNS,40,1,5930.000,N,01030.000,E,@12.5\r\n"
               "$PZQNS,40,2,5931.000,N,01030.000,E,240526 1330 Wreck\r\n"
               "$PZQNS,40,2,5932.000,N,01030.000,E, \r\n");
    const std::vector<UserObjectRecord> s = objects(kObjectSymbol);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name(), "@");
    // A name of "@" and a number is a depth: the number leaves the name and is kept in tenths in
    // the length field, 12.5 as 125.
    EXPECT_EQ(s[0].length(), 125);
    // The leading "240526 1330 " is read as day, month, year, hour and minute and removed from the
    // name, which leaves the word behind it.
    EXPECT_EQ(s[1].name(), "Wreck");
    EXPECT_EQ(s[1].creationTime(), 1779629400u) << "24 May 2026 13:30 ship's time (zone 0)";
    EXPECT_EQ(s[2].name(), "") << "a single blank is no name";
    EXPECT_EQ(s[2].creationTime(), 1767268861u) << "the file's time";
}

TEST_F(LstFilesTest, MalformedSentencesAreDropped) {
    // Each of these lines but the sixth has one thing wrong, so a check that stops working shows
    // up as one drop too few or one symbol too many.
    const auto r = importText("$PZQNS,15,100,5930.000,N,01030.000,E,colour index too big\r\n"
                              "$PZQNS,150,1,5930.000,N,01030.000,E,code too big\r\n"
                              "$PZQNS,15,1,5930.000,N,01030.000,Q,bad letter\r\n"
                              "$PZQNS,15,1,5930.000,N\r\n"
                              "$PZQNS,21,1,5930.000,N,01030.000,E,rectangle without points\r\n"
                              "$PZQNS,15,1,5935.000,N,01030.000,E,good\r\n"
                              "garbage line\r\n");
    EXPECT_EQ(r.symbols, 1);
    EXPECT_EQ(r.lines, 0);
    // Seven lines give one symbol and five drops, so dropped is not simply the number of lines
    // that were not stored.
    EXPECT_EQ(r.dropped, 5);
}

TEST_F(LstFilesTest, ShapesAndLinesWithTheirPoints) {
    // A header that stands for a shape takes the type 0 points behind it. Code 22 makes a circle
    // from two points; code 30 becomes an area from three. The symbol at the end shows that the
    // next header closes the area.
    const auto r = importText("$PZQNS,22,2,5930.000,N,01030.000,E,Circle\r\n"
                              "$PZQNP,0,5930.000,N,01030.000,E\r\n"
                              "$PZQNP,0,5931.000,N,01030.000,E\r\n"
                              "$PZQNS,30,3,5940.000,N,01040.000,E,Area\r\n"
                              "$PZQNP,0,5940.000,N,01040.000,E\r\n"
                              "$PZQNP,0,5941.000,N,01040.000,E\r\n"
                              "$PZQNP,0,5941.000,N,01041.000,E\r\n"
                              "$PZQNS,15,1,5950.000,N,01030.000,E,after\r\n");
    // Circles and areas are counted together as lines, while only the plain symbol counts as a
    // symbol.
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(r.symbols, 1);
    const std::vector<UserObjectRecord> circles = objects(kObjectCircle);
    ASSERT_EQ(circles.size(), 1u);
    // The circle's last position comes from its second point, 59 degrees 31 minutes.
    EXPECT_EQ(circles[0].lastLatitude(), 59 * 600000 + 310000);
    const std::vector<UserObjectRecord> areas = objects(kObjectLineOrArea);
    ASSERT_EQ(areas.size(), 1u);
    // Colour index 3 stays 3 in the table, and the 10 added for an area makes 13.
    EXPECT_EQ(areas[0].type(), 13) << "an area's colour plus 10";
    const std::vector<UserPointRecord> p = points(areas[0].id());
    ASSERT_EQ(p.size(), 3u);
    // The closed mark stands on each of the three points, and no repeat of the first corner is
    // stored to close the area.
    for (const UserPointRecord& q : p) EXPECT_EQ(q.areaMark(), kClosedAreaMark);
}

TEST_F(LstFilesTest, RouteFileWithoutTypeEightTakesTheFileDefaultsAndNotTheFirstSpeedAndDelay) {
    // The numbers behind a type 9 position are lane, turn radius, speed, delay, leg letter,
    // critical letter and critical value. The first waypoint has values for speed and delay here
    // so that it shows when they are wrongly taken.
    const auto r = importText("$PZQNR,0,0,No defaults\r\n"
                              "$PZQNP,9,5930.000,N,01030.000,E,5,6,77,12,L,N,0\r\n"
                              "$PZQNP,13,5935.000,N,01040.000,E,5,6,77\r\n"
                              "$PZQNP,9,5940.000,N,01050.000,E,7,8,90,3,G,T,15\r\n"
                              "$PZQNI,{FR}Oslo\r\n"
                              "$PZQNI,line one{}line two\r\n");
    ASSERT_EQ(r.routes, 1);
    const std::uint32_t id = r.firstRouteId;
    EXPECT_EQ(EditedRoute()->id, id) << "an empty route buffer takes the imported route";
    const std::vector<UserPointRecord> p = points(id);
    ASSERT_EQ(p.size(), 2u) << "the type 13 line makes no point";
    EXPECT_EQ(p[0].sequence(), 1);
    EXPECT_EQ(p[1].sequence(), 2) << "the next waypoint keeps the next number";
    // Without a type 8 line the defaults are lane 10, turn radius 10 and speed 100.
    EXPECT_EQ(p[0].defaultLane(), 10);
    // The first point's turn radius reads 10, the default, and not the 6 on its own line. Its lane
    // below does come from the line.
    EXPECT_EQ(p[0].turnRadius(), 10);
    EXPECT_EQ(p[0].defaultSpeed(), 100);
    EXPECT_EQ(p[0].legSpeed(), 0) << "the first waypoint's own speed is not taken";
    EXPECT_EQ(p[0].delay(), 0) << "nor its delay";
    EXPECT_EQ(p[0].lane(), 5);
    EXPECT_EQ(p[1].lane(), 7);
    EXPECT_EQ(p[1].turnRadius(), 8);
    EXPECT_EQ(p[1].legSpeed(), 90);
    EXPECT_EQ(p[1].delay(), 3);
    // The letters G and T on the line are both stored as 1; the number behind T is the critical
    // value, 15.
    EXPECT_EQ(p[1].legKind(), 1);
    EXPECT_EQ(p[1].criticalType(), 1);
    EXPECT_EQ(p[1].criticalValue(), 15);
    std::string info;
    // Information lines belong to the point read last, so these are found under point 2. Each
    // sentence starts a new line, and "{}" inside a sentence is a line break too.
    ASSERT_TRUE(db().ReadInfo(id, 2, info));
    EXPECT_EQ(info, "{FR}Oslo\r\nline one\r\nline two");
}

TEST_F(LstFilesTest, InformationBeforeTheFirstPointBelongsToTheObject) {
    // The information line comes before any point, so it is stored under number 0, which stands
    // for the object as a whole. Behind a point it would be stored under that point's number.
    const auto r = importText("$PZQNT,1.5,2,Morning track\r\n"
                              "$PZQNI,weather fine\r\n"
                              "$PZQNP,3,5930.000,N,01030.000,E,12.3\r\n"
                              "$PZQNP,3,5931.000,N,01030.000,E,12.4\r\n");
    ASSERT_EQ(r.tracks, 1);
    const std::vector<UserObjectRecord> t = objects(kObjectTrack);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].type(), 3) << "colour of the first point's type field";
    // The header's 1.5 is kept in tenths, as 15.
    EXPECT_EQ(t[0].length(), 15);
    std::string info;
    ASSERT_TRUE(db().ReadInfo(t[0].id(), 0, info));
    EXPECT_EQ(info, "weather fine");
    const std::vector<UserPointRecord> p = points(t[0].id());
    ASSERT_EQ(p.size(), 2u);
    // The value behind a track point's position is a depth in tenths, 12.3 as 123, and it is
    // written to both depth fields.
    EXPECT_EQ(p[0].depth10(), 123);
    EXPECT_EQ(p[0].depthAgain10(), 123);
}

TEST_F(LstFilesTest, SeparatorStartsANewObjectWithTheSameHeader) {
    // The third point, 90 degrees north on the zero meridian, is a separator and not a position.
    // It closes the track and opens another under the same header, and is not stored itself: five
    // point lines give two tracks of two points.
    const auto r = importText("$PZQNT,0,0,Split\r\n"
                              "$PZQNP,1,5930.000,N,01030.000,E,0\r\n"
                              "$PZQNP,1,5931.000,N,01030.000,E,0\r\n"
                              "$PZQNP,1,9000.000,N,00000.000,E,0\r\n"
                              "$PZQNP,1,5940.000,N,01030.000,E,0\r\n"
                              "$PZQNP,1,5941.000,N,01030.000,E,0\r\n");
    EXPECT_EQ(r.tracks, 2);
    for (const UserObjectRecord& t : objects(kObjectTrack)) {
        EXPECT_EQ(t.name(), "Split");
        EXPECT_EQ(points(t.id()).size(), 2u);
    }
}

TEST_F(LstFilesTest, ExternalSymbolsAreDeletedByCodeHundredAndNothingElse) {
    // Codes 115 and 120 make an external symbol and an external line, and the two point sentences
    // that follow go to the line. Code 15 makes an ordinary symbol that has to survive the
    // deletion.
    ReceiveObjectSentence("$PZQNS 115 1 5930.000 N 01030.000 E");
    ReceiveObjectSentence("$PZQNS 120 2 5931.000 N 01030.000 E");
    ReceiveObjectSentence("$PZQNP 0 5931.000 N 01030.000 E");
    ReceiveObjectSentence("$PZQNP 0 5932.000 N 01030.000 E");
    ReceiveObjectSentence("$PZQNS 15 1 5933.000 N 01030.000 E");
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}});
    // Index lines get their ids from the same range as external objects, which the id check below
    // makes sure of. A deletion that went by id alone would therefore take the route's index line
    // as well.
    UserObjectRecord index;
    index.setKind(kObjectIndexLine);
    index.setId(db().AllocateObjectId(kObjectIndexLine));
    index.setFirstLatitude(units(59.0));
    index.setFirstLongitude(units(10.0));
    index.setOwningRouteId(501);
    ASSERT_EQ(db().AddObjectRecordStepping(index), 0);
    ASSERT_GE(index.id(), 200000u);
    const std::vector<UserObjectRecord> lines = objects(kObjectLineOrArea);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(points(lines[0].id()).size(), 2u);
    // The id is noted before the deletion, since afterwards there is no object to ask, and the
    // line's points must be gone too rather than left without an owner.
    const std::uint32_t externalLine = lines[0].id();

    ReceiveObjectSentence("$PZQNS 100 0 0000.000 N 00000.000 E");
    EXPECT_TRUE(objects(kObjectLineOrArea).empty());
    EXPECT_TRUE(points(externalLine).empty());
    const std::vector<UserObjectRecord> symbols = objects(kObjectSymbol);
    ASSERT_EQ(symbols.size(), 1u) << "the symbol from 20000 stays";
    EXPECT_LT(symbols[0].id(), 200000u);
    EXPECT_EQ(objects(kObjectIndexLine).size(), 1u) << "the route's index line stays";
    EXPECT_TRUE(objectExists(kObjectRoute, 501));
}

// A route of 500 waypoints, 50 critical points and two index lines, written from its buffer, read back
// into a new database, loaded and written again.
TEST_F(LstFilesTest, FullRouteRoundTripKeepsEveryFieldTheFormatCarries) {
    std::vector<StoredPoint> stored;
    // The fields repeat at different lengths (40, 30, 3, 11, 17, 5), so their combinations vary
    // along the route and a value put on the wrong waypoint or in the wrong field is likely to
    // differ from the right one.
    for (int i = 0; i < 500; ++i) {
        StoredPoint s{4.0 + 0.02 * i, 54.0 + 0.013 * (i % 7)};
        s.lane = std::uint16_t(5 + i % 40);
        s.turn = std::uint16_t(i % 30);
        // Every third waypoint has speed 0 and the others 80 to 129, so both a zero and a set
        // speed have to survive. Point 1 has speed 0 but a delay of 5, which the import does not
        // take.
        s.speed = std::uint16_t(i % 3 == 0 ? 0 : 80 + i % 50);
        s.delay = std::int16_t(i % 11 == 0 ? 5 : 0);
        s.legKind = std::uint8_t(i % 17 == 0 ? 1 : 0);
        s.cpType = std::int16_t(i % 5 == 0 ? 1 + i % 2 : 0);
        s.cpValue = std::int16_t(i % 5 == 0 ? i % 20 : 0);
        stored.push_back(s);
    }
    storeRoute(501, stored, "Long passage", 0, 22, 33, 111);
    // The critical points are numbered 501 to 550, behind the 500 waypoints, and appear in the
    // loaded buffer at those same positions. Position 500 lies between the two groups and is not
    // compared.
    for (int k = 0; k < 50; ++k) storeCriticalPoint(501, std::uint16_t(501 + k), std::uint16_t(2 + k * 9), std::uint16_t(30 + k), std::int16_t(1 + k % 2), std::int16_t(k));
    // The tags and the note are stored under point 1. {FR} and {TO} must come back, {SW} must not.
    db().WriteInfo(501, 1, "{FR}Esbjerg\r\n{TO}Leith\r\n{SW}abc\r\nFirst note");
    db().WriteInfo(501, 250, "Pilot on board");
    for (int k = 0; k < 2; ++k) {
        UserObjectRecord ix;
        ix.setKind(kObjectIndexLine);
        ix.setId(db().AllocateObjectId(kObjectIndexLine));
        ix.setFirstLatitude(units(54.5 + k));
        ix.setFirstLongitude(units(5.0));
        ix.setLastLatitude(units(54.6 + k));
        ix.setLastLongitude(units(5.1));
        ix.setWaypointNumber(std::uint16_t(10 + k));
        ix.setPointCount(std::uint16_t(7 + k));
        ix.setOwningRouteId(501);
        ASSERT_EQ(db().AddObjectRecordStepping(ix), 0);
    }
    // This is a copy, since the buffers are reset and another route is loaded before the
    // comparison.
    const R_typ original = load(501);
    ASSERT_EQ(original.count, 500);
    ASSERT_EQ(original.cp_count, 50);
    // The writer takes its target file from this path, so it has to be set before the call.
    userDataState().paths.pathBuffer = (home.path() / "long.lst").string();
    ASSERT_TRUE(WriteRouteSentences(3));
    const std::string firstText = home.readFile("long.lst");
    EXPECT_NE(firstText.find("$PZQNP,8,"), std::string::npos);
    EXPECT_NE(firstText.find("\r\n"), std::string::npos);

    // A new database.
    resetObjectDatabaseForTesting();
    // The order matters: the open database is reset first, then its directory is deleted, then an
    // empty one is opened. Without this the import would add to the old data, and the object
    // counts below would include the old index lines.
    std::filesystem::remove_all(home.path() / "Data_A");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    // Empties the buffers as well, so that the comparison can only see what was imported and then
    // loaded from the new database.
    resetRouteBuffersForTesting();
    const LstImportResult imported = ImportLstFile(home.path() / "long.lst", {});
    ASSERT_EQ(imported.routes, 1);
    EXPECT_EQ(imported.firstRouteName, "Long passage");
    const R_typ& back = load(imported.firstRouteId);
    ASSERT_EQ(back.count, 500);
    ASSERT_EQ(back.cp_count, 50);
    EXPECT_EQ(back.def_lane, 22);
    EXPECT_EQ(back.def_turn, 33);
    EXPECT_EQ(back.def_speed, 111);
    for (int i = 0; i < 500; ++i) {
        const WP_typ& a = original.wp[std::size_t(i)];
        const WP_typ& b = back.wp[std::size_t(i)];
        EXPECT_LT(distanceNm(a.pos, b.pos), 0.002) << i;   // positions carry 0.001 minute
        // Point 1 is left out here because its speed and delay are not taken on import: its stored
        // delay of 5 would come back as 0.
        if (i > 0) {
            EXPECT_EQ(b.speed, a.speed) << i;
            EXPECT_EQ(b.delay, a.delay) << i;
        }
        EXPECT_EQ(b.lane, a.lane) << i;
        EXPECT_EQ(b.turn_radius, a.turn_radius) << i;
        EXPECT_EQ(b.leg_kind, a.leg_kind) << i;
        if (i > 0) {
            EXPECT_EQ(b.cp_type, a.cp_type) << i;
            EXPECT_EQ(b.cp_value, a.cp_value) << i;
        }
        EXPECT_EQ(b.remark, a.remark) << i;
    }
    EXPECT_EQ(back.wp[0].speed, 0) << "point 1's speed is not carried";
    for (int k = 501; k <= 550; ++k) {
        const WP_typ& a = original.wp[std::size_t(k)];
        const WP_typ& b = back.wp[std::size_t(k)];
        EXPECT_EQ(b.wp_number, a.wp_number) << k;
        EXPECT_EQ(b.lane, a.lane) << k;
        EXPECT_EQ(b.cp_type, a.cp_type) << k;
        EXPECT_EQ(b.cp_value, a.cp_value) << k;
        // The tolerance is wider than the 0.002 NM for waypoints, because a critical point's place
        // is carried as a distance along its leg and not as a position of its own.
        EXPECT_LT(distanceNm(a.pos, b.pos), 0.01) << k;
    }
    ObjectInfoTags tags;
    ASSERT_TRUE(db().ReadObjectInfo(back.id, tags));
    EXPECT_EQ(tags.from, "Esbjerg");
    EXPECT_EQ(tags.to, "Leith");
    EXPECT_EQ(tags.serviceRouteId, "") << "{SW} is not carried";
    const std::vector<UserObjectRecord> lines = objects(kObjectIndexLine);
    ASSERT_EQ(lines.size(), 2u);
    for (const UserObjectRecord& l : lines) EXPECT_EQ(l.owningRouteId(), back.id);
    // The sums hold in whichever order the two index lines are returned: 10 + 11 for the waypoint
    // numbers and 7 + 8 for the point counts.
    EXPECT_EQ(lines[0].waypointNumber() + lines[1].waypointNumber(), 21);
    EXPECT_EQ(lines[0].pointCount() + lines[1].pointCount(), 15);

    // Written again: the same text but for the speed and delay of point 1 and the {SW} tag.
    userDataState().paths.pathBuffer = (home.path() / "again.lst").string();
    ASSERT_TRUE(WriteRouteSentences(3));
    const std::vector<std::string> first = linesOf(firstText), second = linesOf(home.readFile("again.lst"));
    ASSERT_EQ(first.size(), second.size());
    // Index 2 is the first waypoint's type 9 line, behind the title and the type 8 line, and the
    // only line allowed to differ.
    for (std::size_t i = 0; i < first.size(); ++i)
        if (i != 2) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(LstFilesTest, ReversedBufferWritesTheReversedRouteWithCriticalPointsInPlace) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.0}, {11.2, 58.8}}, "North");
    storeCriticalPoint(501, 501, 2, 300);
    GeoPoint criticalStored;
    {
        // The position is copied out in its own block, before the same route is loaded a second
        // time the other way round.
        const R_typ& forward = load(501, true);
        criticalStored = forward.wp[501].pos;
    }
    const R_typ& reversed = load(501, false);
    userDataState().paths.pathBuffer = (home.path() / "rev.lst").string();
    ASSERT_TRUE(WriteRouteSentences(3));
    const std::vector<std::string> lines = linesOf(home.readFile("rev.lst"));
    EXPECT_EQ(lines[0], "$PZQNR,0,0,North (Retour)");
    // The last stored waypoint, 58.8 N 11.2 E, now leads: 0.8 degree is 48 minutes and 0.2 degree
    // is 12, hence 5848.000 and 01112.000.
    EXPECT_EQ(lines[1].substr(0, 30), "$PZQNP,8,5848.000,N,01112.000,") << "the buffer's first waypoint first";

    resetObjectDatabaseForTesting();
    std::filesystem::remove_all(home.path() / "Data_A");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    resetRouteBuffersForTesting();
    const LstImportResult imported = ImportLstFile(home.path() / "rev.lst", {});
    ASSERT_EQ(imported.routes, 1);
    // The file already holds the waypoints in reversed order, so the imported route is loaded
    // forward; reversing it again would restore the old order.
    const R_typ& back = load(imported.firstRouteId, true);
    ASSERT_EQ(back.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(distanceNm(back.wp[std::size_t(i)].pos, reversed.wp[std::size_t(i)].pos), 0.002) << i;
    ASSERT_EQ(back.cp_count, 1);
    // The distance from the other end of the leg carries 0.01 NM.
    EXPECT_LT(distanceNm(back.wp[501].pos, criticalStored), 0.011) << "the critical point stays where it was";
}

TEST_F(LstFilesTest, SingleObjectImportTakesTheFileNameAndOnlyTheFirstRoute) {
    // The title in the file differs from the file's name, and a second route follows, so the test
    // can tell which name is used and whether reading goes on past the first route.
    home.writeFile("Data/Harbour run.lst", "$PZQNR,0,0,id: 17\r\n"
                                           "$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n"
                                           "$PZQNP,9,5931.000,N,01030.000,E,0,0,0,0,L,N,0\r\n"
                                           "$PZQNR,0,0,Second\r\n"
                                           "$PZQNP,9,5940.000,N,01030.000,E,0,0,0,0,L,N,0\r\n");
    LstImportOptions o;
    o.singleObject = true;
    const LstImportResult r = ImportLstFile(home.path() / "Data" / "Harbour run.lst", o);
    EXPECT_EQ(r.routes, 1);
    // The route is named after the file without its extension, and the title "id: 17" is not used.
    EXPECT_EQ(r.firstRouteName, "Harbour run");
}

// Found 2026-12: a route file cut in the middle of a waypoint line imported as whole, the cut line's
// speed of 12 taken for 120, and the operator told only that the route was imported. A last line without
// its line end that is short of the fields of its kind is a cut: that waypoint is left out and said.
TEST_F(LstFilesTest, AFileCutInsideAWaypointLeavesThatWaypointOutAndSaysSo) {
    const std::string head = "$PZQNR,0,0,DEMO PASSAGE\r\n"
                             "$PZQNP,8,3229.100,S,06104.500,E,20,30,120\r\n"
                             "$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0,L,N,0\r\n"
                             "$PZQNP,9,2800.000,S,06000.000,E,20,30,120,0,L,N,0\r\n";
    // Cutting this line after 22 characters ends it inside the longitude, after 40 inside the
    // speed, where 120 reads as 12, and after 42 just behind the speed's comma. A change to the
    // line moves these places, so the lengths below must follow it.
    const std::string third = "$PZQNP,9,2300.000,S,05800.000,E,20,30,120,0,L,N,0";
    // These lines stop behind the delay, without the leg and critical fields. The last one has no
    // line end either, yet must count as whole, so a missing line end alone is not taken for a
    // cut.
    const std::string shortForm = "$PZQNR,0,0,OLD\r\n"
                                  "$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0\r\n"
                                  "$PZQNP,9,2800.000,S,06000.000,E,20,30,120,0";
    // Holds a single whole waypoint, so a cut in the line added to it leaves too few for a route.
    const std::string headOfTwo = "$PZQNR,0,0,DEMO PASSAGE\r\n"
                                  "$PZQNP,8,3229.100,S,06104.500,E,20,30,120\r\n"
                                  "$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0,L,N,0\r\n";
    const std::string second = "$PZQNP,9,2800.000,S,06000.000,E,20,30,120,0,L,N,0";
    struct Case {
        const char* what;
        std::string text;
        bool track;
        bool cut;
        std::size_t points;   // stored for the object, or whole before the cut when it is not kept
        bool kept;            // the object is stored
    };
    const Case cases[] = {
        {"cut inside the position", head + third.substr(0, 22), false, true, 2, true},
        {"cut inside the speed (120 read as 12)", head + third.substr(0, 40), false, true, 2, true},
        {"cut behind the speed's comma", head + third.substr(0, 42), false, true, 2, true},
        // A route needs two waypoints: a cut that leaves fewer keeps nothing of it.
        {"cut inside the first waypoint", "$PZQNR,0,0,DEMO PASSAGE\r\n$PZQNP,8,3229.100,S,06104.500,E,20,30,120\r\n$PZQNP,9,3229.1",
         false, true, 0, false},
        {"cut inside the second waypoint's position", headOfTwo + second.substr(0, 20), false, true, 1, false},
        {"cut inside the second waypoint's speed", headOfTwo + second.substr(0, 40), false, true, 1, false},
        {"cut inside the second waypoint, no type 8 line",
         "$PZQNR,0,0,DEMO PASSAGE\r\n$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0,L,N,0\r\n" + second.substr(0, 30), false,
         true, 1, false},
        {"two waypoints, the last line whole without its line end", headOfTwo + second, false, false, 2, true},
        {"cut at a line end", head + third + "\r\n", false, false, 3, true},
        {"last line whole without its line end", head + third, false, false, 3, true},
        {"short lines of an older writer, no last line end", shortForm, false, false, 2, true},
        {"track cut inside a point", "$PZQNT,0,0,Trk\r\n$PZQNP,1,5930.000,N,01030.000,E,0\r\n$PZQNP,1,5931.0", true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one stored object or none, so those of the case before are
        // removed. objects() returns a copy, so deleting does not disturb the walk through the
        // index.
        for (std::uint16_t kind : {kObjectRoute, kObjectTrack})
            for (const UserObjectRecord& o : objects(kind)) db().DeleteUserObject(kind, o.id());
        // The import puts its route only into an empty buffer, so the id is cleared for each case.
        // It also gives meaning to the later check that no id is left behind when the route is not
        // kept.
        EditedRoute()->id = 0;
        const LstImportResult r = importText(c.text);
        EXPECT_EQ(r.endedInsidePoint, c.cut);
        const std::vector<UserObjectRecord> stored = objects(c.track ? kObjectTrack : kObjectRoute);
        const std::string said = LstDamageText(r, "/x/import.lst");
        if (!c.kept) {
            EXPECT_EQ(stored.size(), 0u);
            EXPECT_EQ(r.routes, 0);
            EXPECT_EQ(r.firstRouteId, 0u);
            EXPECT_EQ(EditedRoute()->id, 0u) << "the route buffer holds no route that is gone";
            // The count still tells how many whole waypoints were read, even though none of them
            // is stored.
            EXPECT_EQ(r.cutObjectPointsTaken, static_cast<int>(c.points));
            EXPECT_NE(said.find("The file '/x/import.lst' ended inside a waypoint of the route 'DEMO PASSAGE'"), std::string::npos)
                << said;
            // The expected wording follows the number: "1 waypoint" but "0 waypoints".
            EXPECT_NE(said.find("with " + std::to_string(c.points) + (c.points == 1 ? " waypoint" : " waypoints") +
                                " left the route was not imported: a route needs at least two waypoints."),
                      std::string::npos)
                << said;
            continue;
        }
        ASSERT_EQ(stored.size(), 1u);
        const std::vector<UserPointRecord> p = points(stored[0].id());
        ASSERT_EQ(p.size(), c.points);
        // Starts at the second waypoint because the first one's own speed is not taken on import.
        // Tracks are left out, as their points carry no such speed.
        for (std::size_t i = 1; !c.track && i < p.size(); ++i) EXPECT_EQ(p[i].legSpeed(), 120) << "no waypoint takes a cut value";
        if (!c.cut) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(r.cutObjectName, c.track ? "Trk" : "DEMO PASSAGE");
        EXPECT_EQ(r.cutObjectPointsTaken, static_cast<int>(c.points));
        const std::string point = c.track ? "point" : "waypoint";
        EXPECT_NE(said.find("The file '/x/import.lst' ended inside a " + point), std::string::npos) << said;
        // One point gives "1 point was taken", two give "2 waypoints were taken".
        EXPECT_NE(said.find(std::to_string(c.points) + " " + point + (c.points == 1 ? " was" : "s were") + " taken"),
                  std::string::npos)
            << said;
    }
}

// Found 2026-12: a block of garbage over the middle of a route file ended the route at the garbage and
// the waypoints behind it, outside any route now, were passed over without a word.
TEST_F(LstFilesTest, LinesThatCannotBeReadAndThePointsTheyCutOffAreCountedAndSaid) {
    // Garbage on a line of its own ends the route, so the two waypoints behind it are stray.
    // Garbage inside a waypoint's line loses only that line, and the next waypoint still joins the
    // route. In the text "\x07garbage" the g ends the hex escape; a word starting with a to f
    // would be read as part of the byte.
    const struct {
        const char* what;
        std::string text;
        int unreadable, stray;
        std::size_t points;
    } cases[] = {
        {"sound file with a blank line", "$PZQNR,0,0,R\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n\r\n", 0, 0, 1},
        {"garbage between waypoints",
         "$PZQNR,0,0,R\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n\x91\x07garbage\x03\r\n"
         "$PZQNP,9,5931.000,N,01030.000,E,0,0,0,0,L,N,0\r\n$PZQNP,9,5932.000,N,01030.000,E,0,0,0,0,L,N,0\r\n",
         1, 2, 1},
        {"garbage inside a waypoint's position",
         "$PZQNR,0,0,R\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n$PZQNP,9,59\x91\x07,N,01030.000,E,0,0,0,0,L,N,0\r\n"
         "$PZQNP,9,5932.000,N,01030.000,E,0,0,0,0,L,N,0\r\n",
         1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const UserObjectRecord& o : objects(kObjectRoute)) db().DeleteUserObject(kObjectRoute, o.id());
        const LstImportResult r = importText(c.text);
        EXPECT_EQ(r.unreadableLines, c.unreadable);
        EXPECT_EQ(r.strayPoints, c.stray);
        // The first two cases store a route with a single waypoint. The minimum of two is applied
        // to a route that the end of the file cuts off, not to these.
        ASSERT_EQ(r.routes, 1);
        EXPECT_EQ(points(r.firstRouteId).size(), c.points);
        const std::string said = LstDamageText(r, "/x/import.lst");
        if (c.unreadable == 0 && c.stray == 0) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(said.rfind("The file '/x/import.lst' is damaged: 1 line could not be read", 0), 0u) << said;
        // Both sides are yes or no, so the sentence about stray points has to be present when
        // there are any and missing when there are none.
        EXPECT_EQ(said.find("2 points behind them belong to no route") != std::string::npos, c.stray > 0) << said;
    }
}

TEST_F(LstFilesTest, WeatherRoutingImportIsToldTheFirstRoute) {
    // Set before the import, this makes the importer hand the first route's id and name to the
    // host. The edited route then stays empty, unlike in an ordinary import into an empty buffer.
    host.routingImporting = true;
    const LstImportResult r = importText("$PZQNAD\r\n$PZQNR,10.5,2,Optimised\r\n"
                                         "$PZQNP,8,5930.000,N,01030.000,E,0,0,0,L,N,0\r\n"
                                         "$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n"
                                         "$PZQNP,9,5940.000,N,01030.000,E,0,0,0,0,L,N,0\r\n");
    ASSERT_EQ(r.routes, 1);
    EXPECT_EQ(host.routingRoute, r.firstRouteId);
    EXPECT_EQ(host.routingName, "Optimised");
    EXPECT_EQ(EditedRoute()->id, 0u);
    // The title's 10.5 is kept in tenths, as 105.
    EXPECT_EQ(objects(kObjectRoute)[0].length(), 105);
}

}  // namespace
}  // namespace orveld
