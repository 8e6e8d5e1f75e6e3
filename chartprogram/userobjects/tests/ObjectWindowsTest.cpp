// The object windows' logic: the selection bar's searches, rows, sorts and export names, the symbol and
// line filter's colour mask, the past-track window's period list, deviation entry and sounding export,
// the position list's typed positions; and the selection bar's export through its window.
#include "UserObjectsTestSupport.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDbObj.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/userobjects/UserObjectsService.h"

#include <QListWidget>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace orveld {
namespace {

using testsupport::UserObjectsFixture;

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string, so a check for some content fails instead of passing by accident.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The models behind these windows are global and outlive a test. They are reset both before and
// after each test, so that no test depends on the order in which the tests run.
class ObjectWindowsTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        reset();
    }
    void TearDown() override {
        // The resets run before the base class is taken down, the reverse of the order in SetUp.
        reset();
        UserObjectsFixture::TearDown();
    }
    static void reset() {
        resetObjectSelectionForTesting();
        resetPastTrackOptionsForTesting();
        resetPositionListForTesting();
        resetChartInputStateForTesting();
        resetObjectDrawingStateForTesting();
        resetUserDataStateForTesting();
    }
};

// ---- selection bar ------------------------------------------------------------------------------------------

TEST_F(ObjectWindowsTest, SearchFoldsCaseAndTheNordicLetters) {
    // The texts are single-byte strings with the Nordic letters as Latin-1 codes. Upper and lower
    // case of a letter match, but 0xD8 is a letter of its own and does not match a plain O.
    struct Case {
        const char* field;
        const char* text;
        bool matches;
    };
    for (const Case c : {Case{"Oster", "ost", true}, Case{"HOSTA", "ost", true}, Case{"\xD8st", "ost", false},
                         Case{"\xD8ST", "\xF8st", true}, Case{"\xC6r\xF8", "\xE6R\xD8", true}, Case{"\xC5sgard", "\xE5s", true},
                         Case{"Bergen", "", true}, Case{"", "", false}, Case{"", "x", false}}) {
        // The text may stand anywhere in the field, as "ost" does in "HOSTA". An empty search text
        // matches a filled field, but an empty field matches nothing, not even the empty text.
        EXPECT_EQ(SearchMatches(c.field, c.text), c.matches) << c.field << " / " << c.text;
    }
}

TEST_F(ObjectWindowsTest, RowsOfNamedAndUnnamedRoutesAndTheSearch) {
    ObjectSelectionModel& bar = objectSelection();
    Rselect_typ unnamed;
    unnamed.name = UnnamedRouteName(123);
    unnamed.id = 123;
    unnamed.from = "";
    Rselect_typ named;
    named.name = "Oster";
    named.from = "Bergen";
    named.id = 7;
    // The unnamed route is put in first, so the order of the rows below comes from the sort and
    // not from the order of the records.
    bar.records = {unnamed, named};
    // FillObjectList works on request. The flag is raised again before each later fill, after the
    // search has been changed.
    bar.refill = true;
    bar.FillObjectList();
    ASSERT_EQ(bar.rows.size(), 2u);
    EXPECT_EQ(bar.rows[0].substr(0, 30), "Oster" + std::string(25, ' ')) << "named routes before unnamed ones";
    // The name column is 30 characters wide. An unnamed route shows "#", then its id right-aligned
    // in nine places, which makes 10 characters and leaves 20 blanks.
    EXPECT_EQ(bar.rows[1].substr(0, 30), "#      123" + std::string(20, ' '));
    // In the row the id starts at offset 7. It is found at 6 here, because the leading mark is not
    // part of the id text.
    EXPECT_EQ(RowIdText(bar.rows[1]).find("123"), 6u);
    // The name search shows the stored mark; the from search never lists an empty from-tag.
    bar.searchMode = true;
    bar.SetSearch(0, "");
    bar.refill = true;
    bar.FillObjectList();
    ASSERT_EQ(bar.rows.size(), 2u);
    // The cast is needed because plain char may be signed. The byte 0xE5 would then be a negative
    // number and never equal 0xE5.
    EXPECT_EQ(static_cast<unsigned char>(bar.rows[1][0]), 0xE5);
    bar.SetSearch(1, "");
    bar.refill = true;
    bar.FillObjectList();
    ASSERT_EQ(bar.rows.size(), 1u);
    // The search leaves one of the two records in the list, so a row has to lead back to its own
    // record and not merely to the record with the same index.
    EXPECT_EQ(bar.RecordOfRow(0)->id, 7u);
}

// A moved chart centre asks a shown, sorted list with entries to be collected again; nothing else does.
TEST_F(ObjectWindowsTest, AMovedChartCentreAsksOnlyAShownSortedListWithEntriesToResort) {
    ObjectSelectionModel& bar = objectSelection();
    struct Case {
        // The first case meets all three conditions. Each of the others breaks exactly one of
        // them, so a condition left out of RequestResort makes one case fail.
        bool shown, search, entries, resort;
    } const cases[] = {{true, false, true, true}, {false, false, true, false}, {true, true, true, false}, {true, false, false, false}};
    for (const Case& c : cases) {
        bar.shown = c.shown;
        bar.searchMode = c.search;
        bar.rows = c.entries ? std::vector<std::string>{"Oster"} : std::vector<std::string>{};
        bar.refill = false;
        bar.RequestResort();
        EXPECT_EQ(bar.refill, c.resort) << c.shown << c.search << c.entries;
        bar.ClearResort();
        EXPECT_FALSE(bar.refill);
    }
}

// Many equal and empty names, equal distances and dates: every sort keeps every row (the comparators are
// strict weak orders) and orders by its key.
TEST_F(ObjectWindowsTest, EverySortOrdersByItsKeyWithEqualAndEmptyValues) {
    ObjectSelectionModel& bar = objectSelection();
    // With a fixed seed the generator yields the same numbers in each run, so a failing sort can
    // be repeated.
    std::mt19937 random(29);
    for (int sort = 0; sort <= 4; ++sort) {
        bar.records.clear();
        for (int i = 0; i < 200; ++i) {
            Rselect_typ r;
            r.name = i % 3 == 0 ? std::string() : (i % 2 ? "Alpha" : "beta");
            // This replaces the names set above, some of the empty ones too: 21 is divisible by 3
            // and by 7, so record 21 gets an unnamed route's name.
            if (i % 7 == 0) r.name = UnnamedRouteName(std::uint32_t(i));
            // Four possible values for 200 records give long runs of equal keys. A comparator that
            // calls two equal records "less" in both directions would break the sort here.
            r.startDistance = double(random() % 4);
            r.endDistance = double(random() % 4);
            r.passingDistance = double(random() % 4);
            r.date = double(45000 + random() % 3);
            r.id = std::uint32_t(i + 1);
            bar.records.push_back(r);
        }
        bar.SetSortChoice(sort);
        bar.refill = true;
        bar.FillObjectList();
        ASSERT_EQ(bar.rows.size(), 200u) << "sort " << sort;
        // Comparing each record with the one before it is enough, since an order that holds
        // between neighbours holds for the whole list.
        for (std::size_t i = 1; i < bar.records.size(); ++i) {
            const Rselect_typ& a = bar.records[i - 1];
            const Rselect_typ& b = bar.records[i];
            switch (sort) {
            case 1: EXPECT_LE(a.startDistance, b.startDistance); break;
            case 2: EXPECT_LE(a.endDistance, b.endDistance); break;
            case 3: EXPECT_LE(a.passingDistance, b.passingDistance); break;
            case 4: EXPECT_GE(a.date, b.date) << "newest first"; break;
            // The name sort is checked for one rule: no empty name may stand directly before a
            // filled one. As this is tested for each pair of neighbours, the empty names must all
            // be at the end.
            default: EXPECT_FALSE(a.name.empty() && !b.name.empty()) << "empty names last"; break;
            }
        }
    }
}

TEST_F(ObjectWindowsTest, ExportNames) {
    // Filter 1 stands for .lst and filter 2 for .csv. The colon is replaced because Windows does
    // not allow it in a file name. An empty name gives an empty proposal, not a bare extension.
    EXPECT_EQ(ExportFileProposal("id: 4711", 1), "id# 4711.lst");
    EXPECT_EQ(ExportFileProposal("Fjord", 2), "Fjord.csv");
    EXPECT_EQ(ExportFileProposal("", 1), "");
    const ExportName mismatch = ExportNameFor("/data/a.lst", 2);
    EXPECT_NE(mismatch.question.find("'a.lst'"), std::string::npos);
    EXPECT_EQ(mismatch.changed, "/data/a.csv");
    // Here the new name depends on the user's answer to the question. A name without an extension,
    // as in the last case, gets one whatever the answer is.
    EXPECT_FALSE(mismatch.changedWhateverAnswer);
    EXPECT_TRUE(ExportNameFor("/data/a.csv", 2).question.empty());
    const ExportName bare = ExportNameFor("/data/a", 1);
    EXPECT_EQ(bare.changed, "/data/a.lst");
    EXPECT_TRUE(bare.changedWhateverAnswer);
}

// The CSV filter with the name "a.lst", the question answered No: the route is written as an LST file.
TEST_F(ObjectWindowsTest, ExportKeepsTheTypedLstNameWhenTheChangeIsRefused) {
    // The service lives in this test and not in the fixture, so the global pointer has to be
    // cleared below before the function ends. No ASSERT stands in between that could leave early
    // and skip it.
    UserObjectsService service;
    setUserObjects(&service);
    os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        // Questions are answered No and other boxes Ok. The requests are kept, so the test can
        // check that the question was really asked.
        return r.buttons == os::MessageButtons::YesNo ? os::MessageResult::No : os::MessageResult::Ok;
    });
    R_typ& route = *EditedRoute();
    // The route is set up directly in the edited route and not stored in the database. The export
    // takes its points from there.
    route.id = 5;
    std::snprintf(route.name, sizeof route.name, "%s", "Fjord");
    route.count = 2;
    route.wp[0].pos = {deg2nrm(10.5), deg2nrm(59.5)};
    route.wp[1].pos = {deg2nrm(10.7), deg2nrm(59.7)};
    const std::filesystem::path file = home.path() / "a.lst";
    {
        TDbObj window;
        // Takes the place of the file dialog: accepted, the name "a.lst", and filter 2, which is
        // CSV. Name and filter contradict each other, and that is what brings up the question.
        window.saveDialog = [&](const std::string&, const std::string&, int) {
            return TDbObj::SaveChoice{true, file.string(), 2};
        };
        window.btnExportClick();
    }
    setUserObjects(nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].buttons, os::MessageButtons::YesNo);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "a.csv"));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(readAll(file).find("$PZQNR"), std::string::npos) << "written as route sentences";
    // The remembered type follows the file that was written, 1 for LST, and not the filter that
    // was chosen in the dialog.
    EXPECT_EQ(LastRouteSaveType(), 1);
}

// ---- symbol and line filter ---------------------------------------------------------------------------------

TEST_F(ObjectWindowsTest, ColourMaskOfTheCheckedColours) {
    // Each checked colour sets the bit of its place in the list: places 2 and 5 give 4 + 32 = 36,
    // and all six give 63.
    EXPECT_EQ(ObjectColourMask({false, false, true, false, false, true}), 36) << "green and black";
    EXPECT_EQ(ObjectColourMask({true, true, true, true, true, true}), 63);
    EXPECT_EQ(ObjectColourMask({}), 0);
}

TEST_F(ObjectWindowsTest, TheColourListShowsEveryColourNameWhole) {
    // The wide date fields beside the list squeezed it to a sliver in which no name could be read.
    TSymbDlg dialog;
    QListWidget* list = dialog.cklSelObjColor;
    ASSERT_EQ(list->count(), 6);
    // The longest name has to be set before the window is shown, so that the layout and the width
    // check below both work with it.
    list->item(4)->setText(QStringLiteral("Sel obj color magenta"));   // as the language file names them
    dialog.show();
    for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        // The viewport is the part of the list that shows text, without frame and scroll bar. The
        // width of the whole widget would make the check too lenient.
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(index).width()) << list->item(i)->text().toStdString();
    }
}

// ---- past tracks ----------------------------------------------------------------------------------------------

TEST_F(ObjectWindowsTest, PeriodListEntries) {
    // Index 0 is the entry in hours and index 1 is today. The value need not equal an entry: 5
    // days select index 4, which reads " 3 days". The second argument is the number of entries in
    // the list.
    struct Case {
        double days;
        int index;
    };
    for (const Case c : {Case{0.5, 0}, Case{0, 1}, Case{1, 2}, Case{5, 4}, Case{60, 7}, Case{1500, -1}}) {
        EXPECT_EQ(PeriodEntryIndex(c.days, 9), c.index) << c.days << " days";
    }
    // With nine entries 1500 days find no place and give -1. One entry more, at index 9, takes
    // them.
    EXPECT_EQ(PeriodEntryIndex(1500, 10), 9) << "with the first extra entry";
    const std::vector<PeriodEntry> one = PeriodEntries(1);
    ASSERT_EQ(one.size(), 9u);
    // The argument is the number of hours in the first entry, which also decides between "hour"
    // and "hours".
    EXPECT_EQ(one[0].text, "1 hour");
    EXPECT_EQ(PeriodEntries(6)[0].text, "6 hours");
    EXPECT_EQ(one[1].text, " today");
    EXPECT_EQ(one[4].text, " 3 days");
}

TEST_F(ObjectWindowsTest, TypedDeviationReadsEitherDecimalMark) {
    // Two kinds of failure are kept apart. "0.", ",5" and an empty field may still become a number
    // while the user types, so they are reported as in progress. "abc" and "1.2.3" cannot.
    struct Case {
        const char* text;
        bool ok;
        int hundredths;
        bool inProgress;
    };
    for (const Case c : {Case{"0.25", true, 25, false}, Case{"0,25", true, 25, false}, Case{"0.25 NM", true, 25, false},
                         Case{"1", true, 100, false}, Case{"0.", false, 0, true}, Case{",5", false, 0, true},
                         Case{"", false, 0, true}, Case{"abc", false, 0, false}, Case{"1.2.3", false, 0, false}}) {
        int value = -1;
        bool progress = false;
        EXPECT_EQ(ParseDeviationText(c.text, value, &progress), c.ok) << c.text;
        // The value is compared for accepted texts only; what it holds after a failure is not laid
        // down here.
        if (c.ok) EXPECT_EQ(value, c.hundredths) << c.text;
        EXPECT_EQ(progress, c.inProgress) << c.text;
    }
    // The displayed text carries the unit, and the parser has to accept "0.25 NM" because the
    // field may hold this very text when it is read again.
    EXPECT_EQ(DeviationText(25), "0.25 NM");
}

TEST_F(ObjectWindowsTest, SoundingLineAndExport) {
    UserPointRecord p;
    // Positions are in ten-thousandths of a minute, 600000 to a degree: 59 * 600000 + 19540 gives
    // 59 degrees and 1.954 minutes.
    p.setLatitude(35419540);     // 59 01.954 N
    p.setLongitude(6291920);     // 010 29.192 E
    p.setTime(1714979100);       // 2024-05-06 07:05 UTC
    p.setDepth10(123);
    // The literals are split after \xB0 because a hex escape takes in all hex digits that follow,
    // here the 01 of the minutes. The hour has no leading zero, and the depth of 123 tenths is
    // written with a decimal comma.
    EXPECT_EQ(SoundingLine(p), "2024.05.06 7:05; 59\xB0" "01.954'N;010\xB0" "29.192'E;12,3\n");
    // 36000 seconds are ten hours, which gives an hour of two digits and a line one character
    // longer.
    p.setTime(1714979100 + 36000);
    EXPECT_EQ(SoundingLine(p).substr(0, 17), "2024.05.06 17:05;");

    ASSERT_EQ(addObject(kObjectTrack, 31, 35419540, 6291920, 1, 0, 1, 1714979100), 0);
    // SavePointRecord writes the shared point buffer, so the record is filled in there. Owner 31
    // ties it to the track added above, and the time is set back because p was moved on by ten
    // hours.
    UserPointRecord& point = db().records().point;
    point = p;
    point.setOwner(31);
    point.setSequence(1);
    point.setTime(1714979100);
    ASSERT_TRUE(db().SavePointRecord());
    DisplayFilterValues all;
    const std::filesystem::path file = home.path() / "soundings.csv";
    ASSERT_TRUE(ExportTrackSoundings(file, all));
    EXPECT_EQ(readAll(file).find("2024.05.06 7:05; 59\xB0" "01.954'N;010\xB0" "29.192'E;12,3"), 0u);
    home.writeFile("plain", "x");
    // The parent of the path is an ordinary file, so the export file cannot be created. This has
    // to come back as false.
    EXPECT_FALSE(ExportTrackSoundings(home.path() / "plain" / "soundings.csv", all)) << "a file in the folder's place";
}

// ---- position list ------------------------------------------------------------------------------------------

TEST_F(ObjectWindowsTest, TypedPositions) {
    struct Case {
        const char* latitude;
        bool ok;
        std::int32_t value;
        bool refused;
    };
    // A latitude of zero fails without being refused, since it is what an untouched mask contains.
    // Exactly 90 degrees, 90 * 600000 = 54000000, is accepted, and one thousandth of a minute more
    // is refused.
    for (const Case c : {Case{" 59\xB0 01.954' N", true, 35419540, false}, Case{" 59\xB0 01.954' S", true, -35419540, false},
                         Case{" 00\xB0 00.001' N", true, 10, false}, Case{" 00\xB0 00.000' N", false, 0, false},
                         Case{" 90\xB0 00.000' N", true, 54000000, false}, Case{" 91\xB0 00.000' N", false, 0, true},
                         Case{" 90\xB0 00.001' N", false, 0, true}}) {
        std::int32_t v = 0;
        bool refused = false;
        EXPECT_EQ(ParseMaskedLatitude(c.latitude, v, &refused), c.ok) << c.latitude;
        if (c.ok) EXPECT_EQ(v, c.value) << c.latitude;
        EXPECT_EQ(refused, c.refused) << c.latitude;
    }
    std::int32_t lon = 0;
    ASSERT_TRUE(ParseMaskedLongitude("010\xB0 29.192' E", lon));
    EXPECT_EQ(lon, 6291920);
    // A longitude that is too large is not refused like a latitude but brought down to 179 59.999,
    // that is 107400000 + 599990.
    ASSERT_TRUE(ParseMaskedLongitude("185\xB0 00.000' E", lon));
    EXPECT_EQ(lon, 179 * 600000 + 599990) << "179 59.999";
    ASSERT_TRUE(ParseMaskedLongitude("010\xB0 29.192' W", lon));
    EXPECT_EQ(lon, -6291920);
    EXPECT_FALSE(ParseMaskedLongitude("000\xB0 00.000' E", lon));
}

// The first typed point of a new line creates the line and makes it the selected line; a latitude above
// 90 degrees is refused with nothing stored and the row kept marked.
TEST_F(ObjectWindowsTest, TypedPointsAreStoredAtOnce) {
    PositionListModel& list = positionList();
    // The line type chosen in the bar. It must turn up as the type of the line object that the
    // first stored point creates.
    objectDrawingState().lineBarType = 11;
    list.edited = true;
    EXPECT_EQ(list.StoreListPosition(1, " 91\xB0 00.000' N", "010\xB0 29.192' E"), StoreResult::Refused);
    EXPECT_TRUE(list.edited) << "the row stays marked";
    EXPECT_EQ(objectPickState().SelectedLineId, 0u) << "nothing stored";

    // The row's mark is not set again here: the refused attempt left it on, so the corrected text
    // can be stored straight away.
    EXPECT_EQ(list.StoreListPosition(1, " 59\xB0 01.954' N", "010\xB0 29.192' E"), StoreResult::Stored);
    const std::uint32_t line = objectPickState().SelectedLineId;
    ASSERT_NE(line, 0u);
    UserObjectRecord object;
    ASSERT_TRUE(db().ReadObject(kObjectLineOrArea, line, object));
    EXPECT_EQ(object.type(), 11);
    EXPECT_EQ(object.firstLatitude(), 35419540);
    EXPECT_EQ(countPoints(line), 1);
    UserPointRecord p;
    // Reads the point by line and sequence directly from the index file, to show that the position
    // is on disk before the list is closed. A result of 0 means found.
    ASSERT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(line, 1), p.bytes), 0);
    EXPECT_EQ(p.latitude(), 35419540);
    EXPECT_EQ(p.longitude(), 6291920);

    // The number of points already on the line is set by hand before the second row is stored.
    chartInputState().EditPointCount = 1;
    list.edited = true;
    EXPECT_EQ(list.StoreListPosition(2, " 59\xB0 02.000' N", "185\xB0 00.000' E"), StoreResult::Stored);
    EXPECT_EQ(objectPickState().SelectedLineId, line) << "the second point adds to the same line";
    ASSERT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(line, 2), p.bytes), 0);
    EXPECT_EQ(p.longitude(), 179 * 600000 + 599990);

    // Each new entry needs the mark again; a row without it is ignored.
    list.edited = true;
    EXPECT_EQ(list.StoreListPosition(3, " 00\xB0 00.000' N", "010\xB0 00.000' E"), StoreResult::Nothing);
    EXPECT_EQ(countPoints(line), 2);
    // The zero latitude before this gave Nothing and also took the mark off. The position is good
    // this time, but the row no longer counts as edited and is not stored.
    EXPECT_EQ(list.StoreListPosition(3, " 59\xB0 02.000' N", "010\xB0 00.000' E"), StoreResult::NotEdited);
}

}  // namespace
}  // namespace orveld
