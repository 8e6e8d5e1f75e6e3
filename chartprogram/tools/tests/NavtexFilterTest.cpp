/*
 * Checks how received NAVTEX messages are chosen and laid out for a list, and how notes and
 * printed pages are built. The fixture holds a ring of messages and a station table; a message is
 * listed when its station is selected and its subject, frequency and age pass the filter.
 * MarkNearestNavtexStation adds the station nearest to the ship to the selection, so it has to run
 * before the list is filled.
 */
#include "chartprogram/tools/NavtexFilter.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

constexpr double kNow = 45000.5;

struct Fixture {
    NavtexRing ring;
    std::array<NavtexStation, kNavtexStationCount> stations{};
    Fixture()
    {
        // A station can have one letter for 518 kHz and another for 490 kHz; 0 means it has none
        // there. Slots after the third stay empty.
        stations[0] = station("Bodo", "Norway", 14.4, 67.3, 'B', 0);
        stations[1] = station("Rogaland", "Norway", 5.6, 58.6, 'L', 'M');
        stations[2] = station("Portpatrick", "UK", -5.1, 54.8, 'O', 0);
        stations[2].selected = true;
    }
    static NavtexStation station(const char* name, const char* country, double lon, double lat, char id518, char id490)
    {
        NavtexStation s;
        s.name = name;
        s.text = country;
        s.position = GeoPoint{deg2nrm(lon), deg2nrm(lat)};
        s.ident1 = id518;
        s.ident2 = id490;
        return s;
    }
    int add(const char* code, std::uint8_t frequency, double received, bool read = false, bool kept = false)
    {
        // The index moves before the record is written, so it always points at the newest message,
        // and it wraps to 0 at the end of the ring. The first message lands in slot 0.
        ring.index = (ring.index + 1) % kNavtexRingSize;
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(ring.index)];
        m.number = ring.index + 1;
        m.code = code;
        m.frequency = frequency;
        m.received = received;
        m.read = read;
        m.kept = kept;
        m.text = std::string("ZCZC ") + code + "\nTEXT\nNNNN";
        return ring.index;
    }
    // The default of -1 means that no message is selected, so no row is listed just for that
    // reason.
    std::vector<std::string> codes(const NavtexFilterState& f, int selected = -1)
    {
        std::vector<std::string> out;
        for (const NavtexRow& r : FillNavtexRows(ring, stations, f, selected, kNow, 0)) out.push_back(r.code);
        return out;
    }
};

TEST(NavtexFilter, SubjectItemsAndEmptyCheckLists)
{
    const std::pair<char, int> subjects[] = {{'A', 0}, {'L', 0}, {'B', 1}, {'E', 1}, {'C', 2}, {'D', 3}, {'Z', 4}, {'\0', 4}};
    for (const auto& [letter, item] : subjects) EXPECT_EQ(NavtexSubjectItem(letter), item) << letter;
    // The results are bit masks: bit 0 is item 0, "Nav.", and a frequency mask of 2 is 518. An
    // empty mask would hide every message, so one bit is put back.
    EXPECT_EQ(CheckedNavtexSubjects(0), 1u) << "the last subject unchecked re-checks \"Nav.\"";
    EXPECT_EQ(CheckedNavtexSubjects(4), 4u);
    EXPECT_EQ(CheckedNavtexFrequencies(0), 2u) << "the last frequency unchecked re-checks \"518\"";
    EXPECT_EQ(CheckedNavtexFrequencies(1), 1u);
}

TEST(NavtexFilter, StationsAgeSubjectsAndFrequencies)
{
    Fixture f;
    f.add("OA01", 2, kNow - 0.1);              // Portpatrick, selected
    f.add("BA02", 2, kNow - 0.1);              // Bodo: neither selected nor nearest
    f.add("LB03", 2, kNow - 67.0 / 24);        // Rogaland, 67 hours old
    f.add("MA04", 1, 0);                       // Rogaland on 490, no receive time
    f.add("OA05", 2, kNow - 0.1, true);        // read
    f.add("OA06", 2, kNow - 0.1, true, true);  // read and kept
    f.add("OD07", 3, kNow - 0.1);              // 4209 kHz
    f.add("OC08", 2, kNow - 0.1);              // ice

    EXPECT_EQ(MarkNearestNavtexStation(f.stations, GeoPoint{deg2nrm(5.0), deg2nrm(58.0)}), 1) << "Rogaland";
    // 31 sets the bits of all five subject items, 0 to 4, and 7 the lowest three frequency bits,
    // so here the stations and frequencies decide what is left out.
    NavtexFilterState all{31, 7, NavtexAge::All};
    EXPECT_EQ(f.codes(all), (std::vector<std::string>{"OC08", "OA06", "OA05", "MA04", "LB03", "OA01"}))
        << "newest first; Bodo and 4209 kHz are not listed";

    NavtexFilterState hours{31, 7, NavtexAge::Hours66};
    EXPECT_EQ(f.codes(hours), (std::vector<std::string>{"OC08", "OA06", "OA05", "MA04", "OA01"}))
        << "67 hours old hidden; no receive time listed";
    // Slot 2 is the third message added, LB03, the one just hidden for its age.
    f.ring.records[2].kept = true;
    EXPECT_EQ(f.codes(hours).size(), 6u) << "kept: listed at any age";

    NavtexFilterState fresh{31, 7, NavtexAge::New};
    EXPECT_EQ(f.codes(fresh), (std::vector<std::string>{"OC08", "OA06", "MA04", "LB03", "OA01"})) << "read dropped unless kept";
    // Slot 4 is OA05, which is read but not kept. Being selected keeps it in the list.
    EXPECT_EQ(f.codes(fresh, 4).size(), 6u) << "unless it is the selected message";

    NavtexFilterState navOnly518{1, 2, NavtexAge::All};
    // The second letter of a code is its subject. LB03 and OC08 fail on it, while MA04 has the
    // right subject but was received on 490.
    EXPECT_EQ(f.codes(navOnly518), (std::vector<std::string>{"OA06", "OA05", "OA01"}));

    // The ship moves: Bodo becomes the nearest and is added; Rogaland stays selected.
    EXPECT_EQ(MarkNearestNavtexStation(f.stations, GeoPoint{deg2nrm(14.0), deg2nrm(67.0)}), 0);
    EXPECT_TRUE(f.stations[1].selected);
    // The six from before plus BA02, as Bodo is now selected too. Marking a new nearest station
    // does not clear the earlier one.
    EXPECT_EQ(f.codes(all).size(), 7u);
}

// The list's unused slots hold nothing at 0°N 0°E: off West Africa they were nearer than every station. The
// search takes only slots that hold a station; a station really at 0°N 0°E still counts.
TEST(NavtexFilter, TheNearestStationIsNeverAnEmptySlot)
{
    Fixture f;
    const GeoPoint gulfOfGuinea{deg2nrm(0.5), deg2nrm(0.5)};
    EXPECT_EQ(MarkNearestNavtexStation(f.stations, gulfOfGuinea), 2) << "Portpatrick, the nearest real station";
    for (std::size_t i = 3; i < f.stations.size(); ++i) EXPECT_FALSE(f.stations[i].selected) << i;

    // Placed far behind the other stations, with empty slots between, so a search that stopped at
    // the first empty slot would miss it.
    f.stations[150] = Fixture::station("Null Island", "", 0.0, 0.0, 'X', 0);
    EXPECT_EQ(MarkNearestNavtexStation(f.stations, gulfOfGuinea), 150);
    EXPECT_TRUE(f.stations[150].selected);

    std::array<NavtexStation, kNavtexStationCount> none{};
    EXPECT_EQ(MarkNearestNavtexStation(none, gulfOfGuinea), -1) << "an empty list selects nothing";
}

TEST(NavtexFilter, RowTextsAndListedFlags)
{
    Fixture f;
    const int at = f.add("OA01", 2, 45000.0 + 13.5 / 24);
    std::array<bool, kNavtexRingSize> listed{};
    // Filled with true first, so that the cleared flags below are seen to be the work of the call.
    listed.fill(true);
    const auto rows = FillNavtexRows(f.ring, f.stations, {31, 7, NavtexAge::All}, -1, kNow, -6, &listed);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ringIndex, at);
    EXPECT_EQ(rows[0].country, "UK");
    EXPECT_EQ(rows[0].station, "Portpatrick");
    EXPECT_EQ(rows[0].frequency, "518");
    EXPECT_EQ(rows[0].time, "15/03 14:30") << "time zone -6 (one hour) added back";
    EXPECT_EQ(rows[0].message, "ZCZC OA01 TEXT NNNN") << "line feeds as blanks";
    EXPECT_TRUE(listed[static_cast<std::size_t>(at)]);
    EXPECT_FALSE(listed[1]) << "every other entry's flag cleared";
}

TEST(NavtexFilter, NotesAndPrintPages)
{
    std::string text = AddNavtexNote("NAV", "first", "15.03.23 10:00");
    // The heading is already in the text, so the second note adds only its own line.
    text = AddNavtexNote(text, "second", "15.03.23 10:05");
    EXPECT_EQ(text, "NAV\nOperator Notes:\nfirst (15.03.23 10:00)\nsecond (15.03.23 10:05)\n");

    std::vector<std::string> lines(70, "line");
    const auto pages = NavtexPrintPages(lines);
    ASSERT_EQ(pages.size(), 2u) << "70 lines on two pages";
    // A page takes 67 lines, which leaves 70 - 67 = 3 for the second.
    EXPECT_EQ(pages[0].size(), 67u);
    EXPECT_EQ(pages[1].size(), 3u);
    EXPECT_TRUE(NavtexPrintPages({"", "  ", "\t"}).empty()) << "only blank lines: nothing printed";
}

}  // namespace
}  // namespace orveld
