// data_repair.log: the two line forms, the time stamp in the short date and time formats, and the whole
// file replaced after every line.
#include "RepairTestSupport.h"

namespace orveld::repair {
namespace {

using namespace testsupport;

// An empty subclass, so the tests run under this suite name while the locale, clock and folder all
// come from the fixture.
class RepairLog : public RepairFixture {};

TEST_F(RepairLog, StampIsTheShortDateAndShortTimeOfTheLocale) {
    // The day of the month is the fourth field, 14, followed by hour 9, minute 5 and second 30;
    // the seconds reach none of the stamps.
    const os::SystemTime t{2026, 3, 6, 14, 9, 5, 30, 0};
    EXPECT_EQ(FormatLogTime(t), "14/03/2026 09:05");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::string us = FormatLogTime(t);
    // With position 0, rfind can match only at the very front, so this is a prefix test that
    // leaves the AM/PM ending open.
    EXPECT_EQ(us.rfind("3/14/26 9:05", 0), 0u) << us;
    for (const char c : us) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << us;   // no narrow blanks left
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatLogTime(t), "14.03.26 09:05");
}

TEST_F(RepairLog, SkyldeAndHelperLinesDifferInTheMarker) {
    EXPECT_EQ(LogLineText("Removing .idx files", true), stamp() + ": Removing .idx files");
    EXPECT_EQ(LogLineText("-----", false), "-----");
    EXPECT_EQ(HelperLogLineText("Washing data...", true), stamp() + " <HELPER>: Washing data...");
    EXPECT_EQ(HelperLogLineText("-----", false), "-----");
}

TEST_F(RepairLog, EveryLineRewritesTheWholeFileWithCrLf) {
    // The list below starts empty, so this older line must vanish with the first write instead of
    // being appended to.
    home.writeFile("data_repair.log", "a line of an earlier run\r\n");
    std::vector<std::string> lines;
    LogLineTo(folder(), &lines, true, "Searching for user data");
    EXPECT_EQ(home.readFile("data_repair.log"), stamped("Searching for user data") + "\r\n");
    LogHelperLineTo(folder(), &lines, false, "-----");
    EXPECT_EQ(home.readFile("data_repair.log"), stamped("Searching for user data") + "\r\n-----\r\n");
    EXPECT_FALSE(home.exists("data_repair.log.tmp"));
    EXPECT_EQ(LoadLogLines(folder()), lines);

    // Without a list nothing is written.
    LogLineTo(folder(), nullptr, false, "lost");
    // The file still holds the two earlier lines, which shows that a null list leaves it
    // untouched.
    EXPECT_EQ(LoadLogLines(folder()), lines);
}

TEST_F(RepairLog, LoadTakesAnyLineEnds) {
    EXPECT_TRUE(LoadLogLines(folder()).empty());
    home.writeFile("data_repair.log", "one\ntwo\r\n\r\nlast");
    // Both line ends count, the blank line stays as an empty entry, and "last" is kept without a
    // terminator.
    EXPECT_EQ(LoadLogLines(folder()), (std::vector<std::string>{"one", "two", "", "last"}));
}

}  // namespace
}  // namespace orveld::repair
