/*
 * Checks the logic behind the piracy panel without a window or a chart: reading and sorting picked
 * incidents, the texts of one report, the type switches, and the period that limits what a view
 * shows. A fake source hands out prepared reports, and the filter reads through it on each pick,
 * so a test can change the source between calls. The period calls write their dates into a view
 * filter that the caller owns, while the captions are read back from the filter itself.
 */
#include "chartprogram/tools/PiracyFilter.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// 1, 2 and 9 May 2024 as OLE dates.
constexpr double k1May = 45413.0, k2May = 45414.0, k9May = 45421.0;
constexpr double k15March2024 = 45366.0;

// Reports are matched to ids by position alone, so default ids will do. The shorter of the two
// lists ends the copy, and a failing read leaves the output list untouched.
class FakeSource : public PiracySource {
public:
    std::vector<TMapPiracy> reports;
    bool fails = false;
    std::string note;
    bool ReadPiracyObjects(const std::vector<MapObjectId>& ids, std::vector<TMapPiracy>& out) override
    {
        if (fails) return false;
        for (std::size_t i = 0; i < ids.size() && i < reports.size(); ++i) out.push_back(reports[i]);
        return true;
    }
    std::string PiracyNote() const override { return note; }
};

TMapPiracy report(double date, int type)
{
    TMapPiracy r;
    r.date = date;
    r.incidentType = type;
    return r;
}

TEST(PiracyFilter, PickedReportsNewestFirst)
{
    FakeSource source;
    // The reports go in as 2, 9 and 1 May, so neither the given order nor its reverse would pass.
    // The extra 0.5 is noon, and the tab text must still show the date alone.
    source.reports = {report(k2May, 1), report(k9May + 0.5, 3), report(k1May, 9)};
    PiracyFilter filter(source);
    ASSERT_TRUE(filter.ShowPicked({MapObjectId{}, MapObjectId{}, MapObjectId{}}));
    EXPECT_EQ(filter.TabTexts(), (std::vector<std::string>{"09.05.2024  Armed Robbery", "02.05.2024  Hijack",
                                                           "01.05.2024  Unknown Type"}));
    // An empty pick and a failed read both return false. The empty pick must also drop the three
    // records left by the call before.
    EXPECT_FALSE(filter.ShowPicked({})) << "nothing picked: compact form";
    EXPECT_TRUE(filter.Records().empty());
    source.fails = true;
    EXPECT_FALSE(filter.ShowPicked({MapObjectId{}}));
    source.note = "Note line 1|line 2";
    EXPECT_TRUE(filter.HasNote());
    EXPECT_EQ(filter.NoteText(), "Note line 1\r\nline 2");
}

TEST(PiracyFilter, TopLineAndReport)
{
    struct Case {
        const char* what;
        const char* name;
        const char* type;
        const char* flag;
        double date;
        const char* expected;
    };
    // Each filled part brings its own trailing blanks, so an empty one leaves no gap, and the time
    // stands last without any. The fraction 14.5 / 24 of a day is 14:30.
    const Case cases[] = {
        {"type and flag, no name: \"Vessel \" once", "", "Tanker", "Panama", k1May,
         "Vessel Type: Tanker         Flag State: Panama         "},
        {"all three and a time", "Sea Star", "Bulk", "Malta", k1May + 14.5 / 24,
         "Vessel Name: Sea Star         Type: Bulk         Flag State: Malta         Time: 14:30"},
        {"00:00 shows no time; &amp; becomes \" and \"", "", "Tug &amp; tow", "", k1May, "Vessel Type: Tug  and  tow         "},
        {"nothing", "", "", "", k1May, ""},
    };
    for (const Case& c : cases) {
        TMapPiracy r = report(c.date, 1);
        r.vesselName = c.name;
        r.vesselType = c.type;
        r.flagState = c.flag;
        EXPECT_EQ(PiracyTopLine(r), c.expected) << c.what;
    }
    TMapPiracy r = report(k1May, 1);
    r.information = "Boarded at anchor.";
    EXPECT_EQ(PiracyReportText(r), "Boarded at anchor.");
    r.reference = "IMB 2024-101";
    EXPECT_EQ(PiracyReportText(r), "Boarded at anchor.\n\nFor more information, see:\nIMB 2024-101");
}

TEST(PiracyFilter, TypesSizesAndPeriods)
{
    // Five types on already give Select None, four give Select All. The toggle does what the
    // caption says: four on become eight, and eight become none.
    std::array<bool, 8> types{true, true, true, true, true, false, false, false};
    EXPECT_EQ(PiracySelectAllCaption(types), "Select None") << "five types on";
    types[4] = false;
    EXPECT_EQ(PiracySelectAllCaption(types), "Select All");
    TogglePiracySelectAll(types);
    EXPECT_EQ(std::count(types.begin(), types.end(), true), 8);
    TogglePiracySelectAll(types);
    EXPECT_EQ(std::count(types.begin(), types.end(), true), 0);

    EXPECT_FALSE(AcceptPiracyWindowSize(326, 257, 1000)) << "height 257 refused";
    EXPECT_TRUE(AcceptPiracyWindowSize(326, 258, 1000));
    EXPECT_FALSE(AcceptPiracyWindowSize(1001, 300, 1000));

    FakeSource source;
    PiracyFilter filter(source);
    PiracyViewFilter view;
    filter.Initialise(k15March2024 + 28);   // 12 April 2024: 28 days before is 15 March
    EXPECT_EQ(filter.MonthCaption(), "March 2024");
    // Position 12 is the reference month and each step down is one month earlier: 9 crosses into
    // December 2023, and 1 lies eleven months back. The end date is the last day itself, 45017 +
    // 29 = 45046.
    filter.SetMonthPosition(1, view);
    EXPECT_EQ(filter.MonthCaption(), "April 2023") << "position 1, reference March 2024";
    EXPECT_DOUBLE_EQ(view.from, 45017.0) << "1 April 2023";
    EXPECT_DOUBLE_EQ(view.to, 45046.0) << "30 April 2023";
    filter.SetMonthPosition(12, view);
    EXPECT_EQ(filter.MonthCaption(), "March 2024");
    filter.SetMonthPosition(10, view);
    EXPECT_EQ(filter.MonthCaption(), "January 2024");
    filter.SetMonthPosition(9, view);
    EXPECT_EQ(filter.MonthCaption(), "December 2023");

    // Three weeks reach 21 days back from the given day: 45400 - 21 = 45379.
    filter.SetWeeks(3, 45400.0, view);
    EXPECT_EQ(filter.WeeksCaption(), "Latest 3 weeks");
    EXPECT_DOUBLE_EQ(view.from, 45379.0);
    EXPECT_DOUBLE_EQ(view.to, 45400.0);
    filter.SetPeriod(PiracyPeriod::All, 45400.0, view);
    EXPECT_DOUBLE_EQ(view.from, 36526.0) << "1 January 2000";
    EXPECT_DOUBLE_EQ(view.to, 72686.0) << "1 January 2099";
}

TEST(PiracyFilter, ClosingWithNothingDrawnWidensTheFilter)
{
    FakeSource source;
    PiracyFilter filter(source);
    PiracyViewFilter view;
    view.types.fill(false);
    filter.SetWeeks(1, 45400.0, view);
    // With all types off, only the drawn count can hold the widening back here.
    view.drawnCount = 3;
    EXPECT_FALSE(filter.WidenOnClose(45400.0, view)) << "incidents drawn: left as it is";
    view.drawnCount = 0;
    EXPECT_TRUE(filter.WidenOnClose(45400.0, view));
    EXPECT_EQ(std::count(view.types.begin(), view.types.end(), true), 8) << "all types";
    EXPECT_EQ(filter.Period(), PiracyPeriod::All);
    // The period is All by now, so this call is about the types: a single type left on must not be
    // replaced by all eight.
    view.types = {true, false, false, false, false, false, false, false};
    filter.WidenOnClose(45400.0, view);
    EXPECT_EQ(std::count(view.types.begin(), view.types.end(), true), 1) << "a type on stays as it is";
}

}  // namespace
}  // namespace orveld
