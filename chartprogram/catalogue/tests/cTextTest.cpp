// Text and comparisons of the container library.
#include <gtest/gtest.h>

#include "chartprogram/catalogue/cText.h"

using namespace orveld::catalogue;

TEST(cText, ConvertsToNumbersOnlyWhenTheTextIsDigitsAndPoints)
{
    struct Case {
        const char* text;
        bool number;
        std::int32_t value;
    };
    // IsNumber accepts only digits and points and wants at least one character, so a sign fails
    // it. ToInt drops what follows the point, so "3.7" gives 3, and it gives 0 for text that is
    // not a number: "12a" gives 0, not 12.
    const Case cases[] = {{"-5", false, 0}, {"12a", false, 0}, {"3.7", true, 3}, {"42", true, 42}, {"", false, 0}, {".", true, 0}};
    for (const Case& c : cases) {
        const cText t(c.text);
        EXPECT_EQ(t.IsNumber(), c.number) << c.text;
        EXPECT_EQ(t.ToInt(), c.value) << c.text;
    }
    EXPECT_STREQ(cText(-17).c_str(), "-17");
    // A hex escape takes every hex digit that follows; this one ends after FC because n is not
    // one. The test expects U+00FC as that single byte.
    EXPECT_STREQ(cText(u"Gr\u00FCn").c_str(), "Gr\xFCn");
    EXPECT_STREQ(cText(static_cast<const char16_t*>(nullptr)).c_str(), "");
}

TEST(cText, ComparesWithOneFoldingTable)
{
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    // This pair and the next two lie 0x20, 0x10 and 0x10 apart, so folding by one fixed offset, as
    // for ASCII letters, would fail here.
    EXPECT_EQ(CompareNoCase("\xE0", "\xC0"), 0);
    EXPECT_EQ(CompareNoCase("\xB8", "\xA8"), 0);
    EXPECT_EQ(CompareNoCase("\x9A", "\x8A"), 0);
    EXPECT_EQ(CompareNoCase("a", "B"), -1);
    EXPECT_EQ(CompareNoCase("b", "A"), 1);
    EXPECT_EQ(CompareNoCaseN("abc", "ABX", 2), 0);
    EXPECT_EQ(CompareNoCaseN("ab", "abc", 3), -1);
    EXPECT_EQ(CompareNoCaseN("abc", "ab", 3), 1);

    struct Word {
        const char* b;
        char terminator;
        int result;
    };
    // After three matching characters the next one decides: with ',' as terminator a space ends
    // the word too, but the end of the text counts only when the terminator is '\0'.
    const Word words[] = {{"abc def", ',', 0}, {"abc,def", ',', 0}, {"abcdef", ',', 1}, {"abc", ',', 1}, {"abc", '\0', 0}};
    for (const Word& w : words) EXPECT_EQ(CompareWordNoCase("abc", w.b, 3, w.terminator), w.result) << w.b;
    EXPECT_EQ(CompareWordNoCase("x", "y", 0, ','), 0);
    EXPECT_TRUE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_FALSE(IsDigits("1a"));
}

TEST(cText, TokensSkipEmptyFieldsAndKeepQuotes)
{
    cText t(";;a;;b;");
    t.SetDelimiters(";", nullptr);
    EXPECT_EQ(t.CountTokens(), 2);
    EXPECT_STREQ(t.NextToken().c_str(), "a");
    EXPECT_STREQ(t.NextToken().c_str(), "b");
    EXPECT_EQ(t.NextToken().Length(), 0);

    cText q("a,'b,c',d");
    q.SetDelimiters(",", "'");
    EXPECT_STREQ(q.NextToken().c_str(), "a");
    EXPECT_STREQ(q.NextToken().c_str(), "'b,c'");
    EXPECT_STREQ(q.NextToken().c_str(), "d");

    // The unclosed quote runs to the end and shields the second comma, leaving the tokens x and
    // 'y,z.
    cText open("x,'y,z");
    open.SetDelimiters(",", "'");
    EXPECT_EQ(open.CountTokens(), 2);

    // Without delimiters CountTokens gives 0 while NextToken still hands out the whole text, so a
    // loop bounded by the count would miss it.
    cText none("whole text");
    EXPECT_EQ(none.CountTokens(), 0);
    EXPECT_STREQ(none.NextToken().c_str(), "whole text");
    none.SetDelimiters("", nullptr);   // ignored
    EXPECT_EQ(none.CountTokens(), 0);
}

TEST(cText, EditingOperations)
{
    cText t("  abc  ");
    t.TrimLeft(' ');
    t.TrimRight(' ');
    EXPECT_STREQ(t.c_str(), "abc");
    t.Append("de");
    t.AppendChar('f');
    t.AppendChar('\0');
    t.Append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(t.c_str(), "abcdef");
    EXPECT_EQ(t.Find('d'), 3);
    EXPECT_EQ(t.FindLast('z'), -1);
    EXPECT_EQ(t.CharAt(5), 'f');
    EXPECT_EQ(t.CharAt(6), 0);
    // Lengths outside the text are ignored: 10 is more than the 6 characters, and -1 does not
    // empty it.
    t.Truncate(10);
    t.Truncate(-1);
    EXPECT_EQ(t.Length(), 6);
    t.Truncate(3);
    EXPECT_STREQ(t.c_str(), "abc");
    EXPECT_TRUE(t.EqualsNoCase("ABC"));
    EXPECT_FALSE(cText().EqualsNoCase(""));   // never assigned
    EXPECT_STREQ((cText("a") + "b" + cText("c")).c_str(), "abc");

    t.Format("%s-%04d", "N", 7);
    EXPECT_STREQ(t.c_str(), "N-0007");
    const std::string wide(5000, 'x');
    t.Format("%s!", wide.c_str());
    EXPECT_EQ(t.Length(), 5001);
    t.Format(nullptr);
    EXPECT_EQ(t.Length(), 5001);

    char* b = t.GetBuffer(4);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "    ");
    b[0] = 'o';
    b[1] = 'k';
    b[2] = '\0';
    EXPECT_EQ(t.ReleaseBuffer(), 2);
    EXPECT_STREQ(t.c_str(), "ok");
    EXPECT_EQ(t.GetBuffer(std::int64_t(1) << 32), nullptr);   // beyond 2^31 bytes: nothing done
    EXPECT_STREQ(t.c_str(), "ok");

    cText self("abcdef");
    // The source lies inside the text's own storage, so Assign must not overwrite or free it
    // before the copy is done.
    self.Assign(self.c_str() + 2, 2);
    EXPECT_STREQ(self.c_str(), "cd");
    self.Append(self);
    EXPECT_STREQ(self.c_str(), "cdcd");
}

TEST(cText, FolderOfAPath)
{
    EXPECT_STREQ(FolderOf("C:\\x\\y/z.htm", "a.txt").c_str(), "C:\\x\\y/a.txt");
    EXPECT_STREQ(FolderOf("C:\\x\\y\\z.htm", nullptr).c_str(), "C:\\x\\y\\");
    EXPECT_STREQ(FolderOf("name", "a.txt").c_str(), "");
    EXPECT_STREQ(FolderOf(nullptr, "a.txt").c_str(), "");
    const cText here = ModuleFolderPath("ManUpdate.htm");
    // sizeof counts the closing zero, so this asks for more than 14 characters: the name's 13 and
    // at least two of folder.
    EXPECT_GT(here.Length(), static_cast<std::int32_t>(sizeof "ManUpdate.htm"));
    EXPECT_EQ(here.str().substr(static_cast<std::size_t>(here.Length()) - 13), "ManUpdate.htm");
}
