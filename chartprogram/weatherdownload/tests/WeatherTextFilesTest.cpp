// The UTF-16 text files, result texts, listing-file removal and the date forms of the weather documents.
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"
#include "platform/com/HResult.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orveld {
namespace {

using namespace testsupport;
using namespace std::string_literals;

// Checks the conversions beneath the weather documents: text files in UTF-16 against 8-bit strings
// in memory, result codes against message texts, and OLE dates against calendar fields and request
// texts. It also covers which files saving and listing removal may touch. Most tests run a table
// of cases, and outputs are often preset to a marker such as "keep", so a refusal that alters them
// is noticed. Files live in a TempFolder per test, and ole() supplies expected dates for the
// parsing table.
TEST(LoadUnicodeTextFile, ReadsEachEncodingByItsMark)
{
    // The s suffix matters: a plain literal converted to std::string would end at its first zero
    // byte. Characters without an 8-bit equivalent become "?", one per character, so the surrogate
    // pair D83D DE00 gives a single "?" and each unpaired half gives its own. The euro sign 20AC
    // has a place in the code page, 0x80.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
    } cases[] = {
        {"utf16le", "\xFF\xFE\x41\x00\x42\x00"s, true, "AB"},
        {"utf16be", "\xFE\xFF\x00\x41\x00\x42"s, true, "AB"},
        {"eight bit", "AB", true, "AB"},
        {"odd last byte dropped", "\xFF\xFE\x41\x00\x42"s, true, "A"},
        {"one byte behind the mark", "\xFF\xFE\x41"s, false, "keep"},
        {"mark alone is 8-bit text", "\xFF\xFE"s, true, "\xFF\xFE"},
        {"empty file", "", false, "keep"},
        {"outside the code page", "\xFF\xFE\x2D\x4E\x41\x00"s, true, "?A"},
        {"euro sign", "\xFF\xFE\xAC\x20"s, true, "\x80"},
        {"unpaired high surrogate", "\xFF\xFE\x00\xD8\x41\x00"s, true, "?A"},
        {"unpaired low surrogate", "\xFF\xFE\x41\x00\x00\xDC"s, true, "A?"},
        {"pair is one character", "\xFF\xFE\x3D\xD8\x00\xDE\x41\x00"s, true, "?A"},
        {"utf8 mark stays", "\xEF\xBB\xBF<a/>"s, true, "\xEF\xBB\xBF<a/>"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        writeBytes(dir / "t.xml", c.bytes);
        std::string text = "keep";
        EXPECT_EQ(LoadUnicodeTextFile(dir / "t.xml", text), c.ok) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(LoadUnicodeTextFile, MissingAndOversizedFilesAreRefused)
{
    TempFolder dir;
    std::string text = "keep";
    EXPECT_FALSE(LoadUnicodeTextFile(dir / "none.xml", text));
    // One byte over the limit is enough for a refusal.
    writeBytes(dir / "big.xml", std::string(kMaxWeatherTextFile + 1, 'a'));
    EXPECT_FALSE(LoadUnicodeTextFile(dir / "big.xml", text));
    EXPECT_EQ(text, "keep");
    // A folder exists under the requested name but is no file to read, so it is refused like a
    // missing one.
    std::filesystem::create_directories(dir / "folder.xml");
    EXPECT_FALSE(LoadUnicodeTextFile(dir / "folder.xml", text));
}

TEST(SaveUnicodeTextFile, WritesLittleEndianBehindTheMarkAndReplacesWhole)
{
    TempFolder dir;
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "a.xml", "AB"));
    EXPECT_EQ(readBytes(dir / "a.xml"), "\xFF\xFE\x41\x00\x42\x00"s);
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "a.xml", ""));
    // Empty text leaves just the mark. By the loading table above, such a file reads back as the
    // two 8-bit characters of the mark, not as an empty string.
    EXPECT_EQ(readBytes(dir / "a.xml"), "\xFF\xFE"s);
    // 0x80 is the euro sign in the 8-bit code page and is stored as U+20AC, low byte first: AC 20.
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "a.xml", "\x80"));
    EXPECT_EQ(readBytes(dir / "a.xml"), "\xFF\xFE\xAC\x20"s);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    std::string back;
    ASSERT_TRUE(LoadUnicodeTextFile(dir / "a.xml", back));
    EXPECT_EQ(back, "\x80");
}

TEST(SaveUnicodeTextFile, ReadOnlyFileAndMissingFolderGiveFalse)
{
    // The file's own read-only mark decides, for every user (root too): 0444 and 0400 stay.
    TempFolder dir;
    using std::filesystem::perms;
    // Neither mode has the owner's write bit. Saving must fail and leave both the content and the
    // mode as they were.
    for (const perms mode : {perms::owner_read, perms::owner_read | perms::group_read | perms::others_read}) {
        writeBytes(dir / "ro.xml", "old");
        std::filesystem::permissions(dir / "ro.xml", mode);
        EXPECT_FALSE(SaveUnicodeTextFile(dir / "ro.xml", "new"));
        EXPECT_EQ(readBytes(dir / "ro.xml"), "old");
        EXPECT_EQ(std::filesystem::status(dir / "ro.xml").permissions() & perms::all, mode);
        // Write permission returns and the file goes, so that the next round's writeBytes can
        // create it afresh with default permissions.
        std::filesystem::permissions(dir / "ro.xml", perms::owner_all);
        std::filesystem::remove(dir / "ro.xml");
    }
    // Writable by its owner: replaced.
    writeBytes(dir / "rw.xml", "old");
    std::filesystem::permissions(dir / "rw.xml", perms::owner_read | perms::owner_write);
    EXPECT_TRUE(SaveUnicodeTextFile(dir / "rw.xml", "new"));
    // Saving does not create missing folders, unlike the helper writeBytes, which does.
    EXPECT_FALSE(SaveUnicodeTextFile(dir / "no" / "such.xml", "new"));
}

TEST(SaveUnicodeTextFile, PrivateFileIsOwnerOnly)
{
    TempFolder dir;
    // The third argument asks for a private file: read and write for the owner, nothing for
    // others.
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "configuration.xml", "x", true));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "configuration.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "plain.xml", "x"));
    ASSERT_EQ(::stat((dir / "plain.xml").c_str(), &st), 0);
    // The mask covers the group and other bits alone: both may read and neither may write.
    EXPECT_EQ(st.st_mode & 0077, 0044u);
}

TEST(ResultCodeText, FormatsTheSystemTextWithTheCode)
{
    // The code is printed in hex, padded with zeros to eight characters including the 0x: 21 gives
    // 0x000015. Zero gets no prefix, hence 00000000, and a negative HRESULT shows its 32 bits
    // unsigned, running to ten characters. An unknown code gets a general text.
    struct Case {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {21, "The device is not ready (HR=0x000015)"},
        {170, "The requested resource is in use (HR=0x0000aa)"},
        {com::E_INVALIDARG, "The parameter is incorrect (HR=0x80070057)"},
        {com::E_FAIL, "Unspecified error (HR=0x80004005)"},
        {0, "The operation completed successfully (HR=00000000)"},
        {12345, "Unidentified error (HR=0x003039)"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        // The text is both returned and stored in the argument, whose old content is replaced.
        EXPECT_EQ(ResultCodeText(c.code, out), c.text);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(FormatResultText(c.code), c.text);
    }
}

TEST(DeleteSubscriptionListFiles, RemovesOnlyListingFilesAndNotLinkTargets)
{
    TempFolder dir;
    TempFolder outside;
    // Only names that end in .products.xml or .subscription.xml count. The match is
    // case-sensitive, so x.PRODUCTS.xml stays, and so does a name with .bak behind the ending.
    for (const char* name : {"a.products.xml", "b.subscription.xml", "c.xml", "Subscription.xml", "x.PRODUCTS.xml", "d.products.xml.bak"})
        writeBytes(dir / name, "x");
    writeBytes(outside / "target.xml", "keep");
    std::filesystem::create_symlink(outside / "target.xml", dir / "link.products.xml");
    DeleteSubscriptionListFiles(dir.path());
    // symlink_status looks at the link itself, so a link left behind would be found even if its
    // target had gone.
    for (const char* gone : {"a.products.xml", "b.subscription.xml", "link.products.xml"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / gone))) << gone;
    for (const char* kept : {"c.xml", "Subscription.xml", "x.PRODUCTS.xml", "d.products.xml.bak"})
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    EXPECT_EQ(readBytes(outside / "target.xml"), "keep");
    DeleteSubscriptionListFiles(dir / "missing");   // nothing to do, no failure
}

double ole(int y, int mo, int d, int h, int mi, int s)
{
    double out = 0;
    // EXPECT rather than ASSERT, because googletest's ASSERT macros need a function that returns
    // void. After a failure the result is whatever out holds.
    EXPECT_TRUE(CalendarToOleDate(CalendarTime{y, mo, d, h, mi, s}, out));
    return out;
}

TEST(RequestDateTime, ParsesFixedPositionsWithDefaults)
{
    // Fields are taken by position and the final Z is optional. An unreadable year falls back to
    // 1899 and an unreadable month to 12, but numbers out of range, a February 30 or a missing
    // time give -1, the same value that marks an unset date.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2009-05-17T14:30:05Z", ole(2009, 5, 17, 14, 30, 5)},
        {"2009-05-17T14:30:05", ole(2009, 5, 17, 14, 30, 5)},
        {"2009-05-17", -1.0},
        {"2009-13-17T14:30:05Z", -1.0},
        {"2009-05-17T24:30:05Z", -1.0},
        {"abcd-05-17T14:30:05Z", ole(1899, 5, 17, 14, 30, 5)},
        {"2009-xx-17T14:30:05Z", ole(2009, 12, 17, 14, 30, 5)},
        {"2009-02-30T14:30:05Z", -1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseRequestDateTime(c.text), c.expected) << c.text;
    std::string text;
    ASSERT_TRUE(FormatRequestDateTime(ole(2009, 5, 17, 14, 30, 5), text));
    EXPECT_EQ(text, "2009-05-17T14:30:05Z");
}

TEST(OleDates, CalendarFormKeepsWholeSecondsWithinYears100To9999)
{
    CalendarTime t;
    ASSERT_TRUE(OleDateToCalendar(0.0, t));
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour}), (std::array{1899, 12, 30, 0}));
    ASSERT_TRUE(OleDateToCalendar(40179.5, t));
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour}), (std::array{2010, 1, 1, 12}));
    // The fraction of a negative date still counts forward within its day: -1 is 1899-12-29 and
    // .25 makes it 06:00 on that day, not 18:00 on the day before.
    ASSERT_TRUE(OleDateToCalendar(-1.25, t));
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour}), (std::array{1899, 12, 29, 6}));
    EXPECT_FALSE(OleDateToCalendar(-700000.0, t));
    EXPECT_FALSE(OleDateToCalendar(std::nan(""), t));
    double whole = 0;
    // 0.4 seconds past noon comes back as noon itself.
    ASSERT_TRUE(WholeSecondsOleDate(40179.5 + 0.4 / 86400.0, whole));
    EXPECT_DOUBLE_EQ(whole, 40179.5);
}

}  // namespace
}  // namespace orveld
