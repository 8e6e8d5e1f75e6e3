// The XML binding runtime: output buffer, reading context, number and text routines, element links.
#include "chartprogram/xmlbinding/xmlBAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBase.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace orveld {
namespace {

// The runtime's text routines with the weather binding's message numbers.
class TextRoutines : public xmlBAcceptor {
public:
    // The first number belongs to "&a" followed by a wrong letter, the second to an unknown entity
    // start, so the DecodeEntity cases expect 145 for "ax;" and 146 for "x;".
    TextRoutines() : xmlBAcceptor(145, 146) {}
};

std::string written(const xmlBStringBuffer& out)
{
    return std::string(out.View());
}

// The capacity does not count the closing zero: 2048 characters fit a capacity of 2048 with the
// zero at index 2048, and the next character doubles it.
TEST(xmlBStringBuffer, GrowsBy2048ThenDoubles)
{
    xmlBStringBuffer out;
    EXPECT_EQ(out.text, nullptr);
    EXPECT_EQ(out.capacity, 0);
    for (int i = 0; i < 2048; ++i) out.PutChar('x');
    EXPECT_EQ(out.capacity, 2048);
    EXPECT_EQ(out.length, 2048);
    EXPECT_EQ(out.text[2048], '\0');
    out.PutChar('y');
    EXPECT_EQ(out.capacity, 4096);
    // 2049 + 4096 = 6145 characters do not fit 4096, so one more doubling to 8192 is enough.
    out.PutText(std::string(4096, 'z').c_str());
    EXPECT_EQ(out.capacity, 8192);
    EXPECT_EQ(out.length, 2049 + 4096);
    EXPECT_EQ(out.text[out.length], '\0');
    out.NewLine();
    EXPECT_EQ(out.text[out.length - 1], '\n');
}

// Neither an empty nor a null text may allocate, so the text pointer stays null and a reader of
// the buffer has to allow for that.
TEST(xmlBStringBuffer, EmptyTextWritesNothing)
{
    xmlBStringBuffer out;
    out.PutText("");
    out.PutText(static_cast<const char*>(nullptr));
    EXPECT_EQ(out.text, nullptr);
    EXPECT_EQ(out.length, 0);
}


TEST(xmlBContext, SkipWhitespaceStopsAtTheFirstElement)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"declaration, comment, document type with an internal subset",
         "<?xml version=\"1.0\"?> <!-- a comment --> <!DOCTYPE a [<!ENTITY e \"x\">]> <a>"},
        {"CDATA between elements counts its brackets", "<![CDATA[<x>]]>\n<a>"},
        {"no-break space and a byte-order mark are blanks", "\xA0\xEF\xBB\xBF<a>"},
        {"tabs and line ends", "\t\r\n <a>"},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(std::string_view(c.text));
        EXPECT_EQ(in.SkipWhitespace(), 0) << c.name;
        // Every text ends in the three characters "<a>", so the read must stop three before the
        // end: the tab case has seven characters and stops at 4.
        EXPECT_EQ(in.GetPosition(), static_cast<int>(c.text.size()) - 3) << c.name;
        // The match shows that the element's '<' was left unread for the caller.
        EXPECT_TRUE(in.MatchString("<a>")) << c.name;
    }
}

TEST(xmlBContext, UnterminatedConstructsEndTheReadWithoutLooping)
{
    const char* inputs[] = {"<!-- never closed", "<?xml version='1.0'", "<!DOCTYPE a [<!ENTITY", "   "};
    for (const char* text : inputs) {
        xmlBStringContext in;
        in.AppendText(text);
        // SkipWhitespace returns 1 when the input ends before an element, and blanks alone count
        // as such an end.
        EXPECT_EQ(in.SkipWhitespace(), 1) << text;
        // rfind with start 0 matches only at the front. The message is followed by an excerpt of
        // the input, so only its beginning is compared.
        EXPECT_EQ(in.ErrorText().rfind("Unexpected end of file", 0), 0u) << text;
    }
    xmlBStringContext in;
    in.AppendText("abc");
    // Without a closing quote the characters read so far still come back, and only the error flag
    // tells that the value is incomplete.
    auto value = in.ReadAttributeValue(-1, '"');
    EXPECT_EQ(*value, "abc");
    EXPECT_EQ(in.ErrorFlag(), 1);
}

// A match moves the position behind the seven characters of "<Object", leaving the next character
// unread; a mismatch leaves the position at 0. A letter or digit behind the name refuses the
// match, while the end of the input or the byte C4 lets it pass.
TEST(xmlBContext, MatchTagNeedsTheNameToEnd)
{
    struct Case {
        const char* text;
        int matched;
        int position;
    };
    const Case cases[] = {
        {"<Objects>", 0, 0}, {"<Object>", 1, 7}, {"<Object id='1'", 1, 7}, {"<Object/>", 1, 7},
        {"<Object<", 1, 7},  {"<Object", 1, 7},  {"<Object\xC4", 1, 7},  {"<Object1", 0, 0},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.text);
        EXPECT_EQ(in.MatchTag("<Object"), c.matched) << c.text;
        EXPECT_EQ(in.GetPosition(), c.position) << c.text;
    }
}

TEST(xmlBContext, SetErrorKeepsTheFirstMessageWithAnExcerpt)
{
    std::string input;
    for (int i = 0; i < 100; ++i) input += static_cast<char>('A' + i % 26);
    xmlBStringContext in;
    in.AppendText(std::string_view(input));
    in.SetPosition(10);
    in.SetError("X");
    // At position 10 all ten characters before it are shown, then the caret, then 40 of the 90
    // that follow.
    EXPECT_EQ(in.ErrorText(), "X" + input.substr(0, 10) + "^" + input.substr(10, 40));
    EXPECT_EQ(in.ErrorPosition(), 10);
    in.SetPosition(50);
    in.SetError("Y");
    // A later error changes neither the text nor the position, so the report points at the first
    // cause and not at its consequences.
    EXPECT_EQ(in.ErrorText(), "X" + input.substr(0, 10) + "^" + input.substr(10, 40));
    EXPECT_EQ(in.ErrorPosition(), 10);

    // A long message leaves less room for the excerpt: 256 characters in all, plus the caret.
    xmlBStringContext longer;
    longer.AppendText(std::string_view(input));
    longer.SetPosition(60);
    longer.SetError(std::string(300, 'm').c_str());
    // The message alone is cut from 300 to 256 characters and uses up all the room, so neither
    // excerpt nor caret follows.
    EXPECT_EQ(longer.ErrorText(), std::string(256, 'm'));
    xmlBStringContext shortInput;
    shortInput.AppendText("abc");
    shortInput.SetPosition(3);
    shortInput.SetError("E");
    EXPECT_EQ(shortInput.ErrorText(), "Eabc") << "the caret stands outside the excerpt";
}

// Reading stops at the first character that is no digit. A lone sign is consumed and gives 0,
// whereas "x" gives 0 without moving, so a caller can tell the two apart only by the position.
// 4294967297 is 2^32 + 1 and wraps to 1.
TEST(xmlBContext, ReadInt)
{
    struct Case {
        const char* text;
        int value;
        int position;
    };
    const Case cases[] = {
        {"12a", 12, 2}, {"+7", 7, 2}, {"-", 0, 1}, {"x", 0, 0}, {"-42>", -42, 3},
        {"2147483647", INT_MAX, 10}, {"-2147483648", INT_MIN, 11},
        {"4294967297", 1, 10},   // 32-bit two's-complement arithmetic, no overflow test
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.text);
        EXPECT_EQ(in.ReadInt(), c.value) << c.text;
        EXPECT_EQ(in.GetPosition(), c.position) << c.text;
    }
}

// An 'e' without digits is consumed and changes nothing: "7e" gives 7 and ends at 2. A comma is no
// decimal point, so "12,5" stops at 2. In "00012.50e-1" the leading zeros do not count and 12.5 is
// scaled to 1.25.
TEST(xmlBContext, ReadDouble)
{
    struct Case {
        const char* text;
        double value;
        int position;
    };
    const Case cases[] = {
        {"1.5e2", 150.0, 5}, {".5", 0.5, 2}, {"-2E-1", -0.2, 5}, {"7e", 7.0, 2}, {"+3", 3.0, 2},
        {"x", 0.0, 0},       {"12,5", 12.0, 2}, {"0e999999999", 0.0, 11}, {"1e-2000000000", 0.0, 13},
        // Read exactly, so that a written number reads back to itself (found: summing the digits one by
        // one read 0.75 as 0.7500000000000001 and 11.8125 as 11.812500000000002).
        {"0.75", 0.75, 4}, {"11.8125", 11.8125, 7}, {"0.1", 0.1, 3}, {"0.10000000000000000555", 0.1, 22},
        {"-0.0", -0.0, 4}, {"4.9e-324", 4.9e-324, 8}, {"1.7976931348623157e308", 1.7976931348623157e308, 22},
        {"00012.50e-1", 1.25, 11},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.text);
        // The comparison has no tolerance: a result one rounding step off must fail, or written
        // numbers would drift when read again.
        EXPECT_EQ(in.ReadDouble(), c.value) << c.text;
        EXPECT_EQ(in.GetPosition(), c.position) << c.text;
    }
    // Long digit strings round exactly: 2^53 + 1 lies halfway between two doubles; a 1 far behind it
    // tips the rounding upwards.
    const std::string halfway = "9007199254740993." + std::string(900, '0');
    for (const auto& [text, value] : {std::pair{halfway, 9007199254740992.0}, std::pair{halfway + "1", 9007199254740994.0}}) {
        // The exact tie goes to the even neighbour, ending in 992. With the final 1 the value lies
        // above the tie and gives 994, so digits far beyond a double's precision may not be
        // dropped.
        xmlBStringContext in;
        in.AppendText(std::string_view(text));
        EXPECT_EQ(in.ReadDouble(), value);
        // The whole number is consumed, including digits that no longer change the value.
        EXPECT_EQ(in.GetPosition(), static_cast<int>(text.size()));
    }
    // A huge exponent gives infinity, a huge negative one zero (found: "1e2000000000" multiplied for
    // seconds; the parse bench watches the time).
    for (const auto& [text, isInf] : {std::pair{"1e2000000000", true}, std::pair{"1e-2000000000", false}}) {
        xmlBStringContext in;
        in.AppendText(text);
        const double value = in.ReadDouble();
        EXPECT_EQ(std::isinf(value), isInf) << text;
        // Only the negative exponent is compared with zero; the positive one has passed as
        // infinity above.
        if (!isInf) EXPECT_EQ(value, 0.0) << text;
    }
}

// With an error standing, both routines return zero and leave the position alone, so a reader may
// run on to its next error check without consuming input.
TEST(xmlBContext, NumbersReadNothingOnceAnErrorStands)
{
    xmlBStringContext in;
    in.AppendText("12");
    in.SetError("first");
    EXPECT_EQ(in.ReadInt(), 0);
    EXPECT_EQ(in.ReadDouble(), 0.0);
    EXPECT_EQ(in.GetPosition(), 0);
}

// At least one digit stays behind the point, hence "3.0", and no exponent is written, even for
// 1e21. 0.1 shows 20 decimals; ReadDouble's cases read that same text back to 0.1.
TEST(WriteDouble, FixedPointWithTrailingZerosTrimmed)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3.0, "3.0"}, {0.5, "0.5"}, {-0.25, "-0.25"}, {0.0, "0.0"}, {40000.5, "40000.5"}, {12.5, "12.5"},
        {1e21, "1000000000000000000000.0"}, {0.1, "0.10000000000000000555"},
        // Not finite: written so that the document still reads back.
        {std::numeric_limits<double>::infinity(), "0.0"}, {std::nan(""), "0.0"},
    };
    for (const Case& c : cases) {
        xmlBStringBuffer out;
        WriteDouble(&out, c.value);
        EXPECT_EQ(written(out), c.text) << c.value;
    }
    xmlBStringBuffer out;
    WriteDouble(&out, std::numeric_limits<double>::max());
    // The largest double has 309 digits before the point; ".0" adds two.
    EXPECT_EQ(out.length, 309 + 2);
}

// The byte E9 and the final blank pass through unchanged. "&'" puts two special characters side by
// side, with no plain run between them.
TEST(xmlBAcceptor, EscapeTextReplacesTheFiveSpecialCharacters)
{
    xmlBStringBuffer out;
    TextRoutines().EscapeText(&out, "a<b&'c'\"d>\xE9 ");
    EXPECT_EQ(written(out), "a&lt;b&amp;&apos;c&apos;&quot;d&gt;\xE9 ");
}

// A known start with a wrong ending still yields its character along with the error: "am;" gives
// '&'. Callers must therefore test the error flag and not the value. Numeric references such as
// "#65;" are refused.
TEST(xmlBAcceptor, DecodeEntity)
{
    struct Case {
        const char* text;   // behind the '&'
        char value;
        const char* error;  // message, or null
    };
    const Case cases[] = {
        {"amp;", '&', nullptr},  {"apos;", '\'', nullptr}, {"gt;", '>', nullptr},
        {"lt;", '<', nullptr},   {"nbsp;", ' ', nullptr},  {"quot;", '"', nullptr},
        {"am;", '&', "String expected: p;\n"}, {"apo;", '\'', "String expected: os;\n"},
        {"g;", '>', "String expected: t;\n"},  {"nbs;", ' ', "String expected: bsp;\n"},
        {"quo;", '"', "String expected: uot;\n"}, {"ax;", 0, "Other character expected (145)"},
        {"#65;", 0, "Other character expected (146)"}, {"x;", 0, "Other character expected (146)"},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.text);
        EXPECT_EQ(TextRoutines().DecodeEntity(&in), c.value) << c.text;
        if (c.error) EXPECT_EQ(in.ErrorText().rfind(c.error, 0), 0u) << c.text << ": " << in.ErrorText();
        else EXPECT_EQ(in.ErrorFlag(), 0) << c.text;
    }
}

// Collapsing turns "  a \t\n b  " into "a b", but blanks made by "&nbsp;" stay. Entities inside a
// CDATA section are left as they stand. A text that ends with the input is no error, while an open
// CDATA section is one. With a limit of 3, "abc" passes and "abcd" does not.
TEST(xmlBAcceptor, ReadText)
{
    struct Case {
        const char* text;
        int mode;
        int maxLength;
        const char* value;   // null for no text
        const char* error;
    };
    const Case cases[] = {
        {"  a \t\n b  <", xmlBAcceptor::kCollapse, -1, "a b", nullptr},
        {"   <", xmlBAcceptor::kCollapse, -1, nullptr, nullptr},
        {"x&lt;y<", xmlBAcceptor::kPreserve, -1, "x<y", nullptr},
        {" a\tb\n<", xmlBAcceptor::kPreserve, -1, " a\tb\n", nullptr},
        {" a\tb\n<", xmlBAcceptor::kReplace, -1, " a b ", nullptr},
        {"<![CDATA[<x>&amp;]]><", xmlBAcceptor::kPreserve, -1, "<x>&amp;", nullptr},
        {"a<![CDATA[ b ]]>c<", xmlBAcceptor::kPreserve, -1, "a b c", nullptr},
        {"<![CDATA[]]><", xmlBAcceptor::kPreserve, -1, nullptr, nullptr},
        {"<", xmlBAcceptor::kPreserve, -1, nullptr, nullptr},
        {"text to the end", xmlBAcceptor::kPreserve, -1, "text to the end", nullptr},
        {"&nbsp;&nbsp;x<", xmlBAcceptor::kCollapse, -1, "  x", nullptr},
        {"abcd<", xmlBAcceptor::kPreserve, 3, nullptr, "Maximum length exceeded"},
        {"abc<", xmlBAcceptor::kPreserve, 3, "abc", nullptr},
        {"a&#65;<", xmlBAcceptor::kPreserve, -1, nullptr, "Other character expected (146)"},
        {"<![CDATA[never closed", xmlBAcceptor::kPreserve, -1, nullptr, "Unexpected end of file"},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.text);
        auto text = TextRoutines().ReadText(&in, c.maxLength, 0, c.mode);
        if (c.value) {
            ASSERT_TRUE(text) << c.text;
            EXPECT_EQ(*text, c.value) << c.text;
        } else {
            // Null stands for both an empty text and a failed read; the error check below
            // separates them.
            EXPECT_FALSE(text) << c.text;
        }
        if (c.error) EXPECT_EQ(in.ErrorText().rfind(c.error, 0), 0u) << c.text << ": " << in.ErrorText();
        else EXPECT_EQ(in.ErrorFlag(), 0) << c.text << ": " << in.ErrorText();
    }
    // Found: with a terminator other than 0 the text ran on past the end of the input forever.
    xmlBStringContext in;
    in.AppendText("abc");
    // The terminator never occurs in the input, so the end of the input has to stop the read.
    auto text = TextRoutines().ReadText(&in, -1, ';', xmlBAcceptor::kPreserve);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "abc");
}

TEST(xmlBContext, ReadUntilAndReadAttributeValue)
{
    xmlBStringContext in;
    in.AppendText("a comment -->rest");
    // The end mark is consumed but not returned, so "rest" is next.
    auto text = in.ReadUntil("-->", 1);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "a comment ");
    EXPECT_TRUE(in.MatchString("rest"));

    xmlBStringContext empty;
    empty.AppendText("-->");
    // Nothing before the mark gives null, yet the mark is still consumed: the position is 3.
    EXPECT_FALSE(empty.ReadUntil("-->", 1));
    EXPECT_EQ(empty.GetPosition(), 3);

    xmlBStringContext value;
    value.AppendText("abcde'");
    // A value over the limit is recorded as an error but returned whole, and the closing quote is
    // left for the caller to consume.
    EXPECT_EQ(*value.ReadAttributeValue(3, '\''), "abcde");
    EXPECT_EQ(value.ErrorText().rfind("Maximum attribute length exceeded:  5 > 3\n", 0), 0u);
    EXPECT_EQ(value.Current(), '\'');
}

TEST(xmlBStringContext, CharactersBeyondTheEndAreZero)
{
    xmlBStringContext in;
    in.AppendText("ab");
    EXPECT_EQ(in.CharAt(1), 'b');
    EXPECT_EQ(in.CharAt(2), 0);
    EXPECT_EQ(in.CharAt(-1), 0);
    // Position 2, right behind the last character, still counts as in range; 3 does not.
    EXPECT_EQ(in.InRange(2), 1);
    EXPECT_EQ(in.InRange(3), 0);
    EXPECT_EQ(in.Match2('b', 0), 0);
    in.SetPosition(1);
    // The 'b' matches, but the second character lies beyond the end and reads as zero.
    EXPECT_EQ(in.Match2('b', 'c'), 0);
    EXPECT_EQ(in.Substring(1, 5), "b");
    EXPECT_EQ(in.Reserved(), 0);
    in.Advance();
    in.Advance();
    // Two steps from position 1 lead to 3, one past the last position allowed, and only then does
    // the check record an error.
    in.CheckNotAtEnd();
    EXPECT_EQ(in.ErrorText(), "Unexpected end of fileab");
    in.Reset();
    EXPECT_EQ(in.ErrorFlag(), 0);
    EXPECT_EQ(in.ErrorPosition(), -1);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(in.input.length, 0);
}

TEST(xmlBStringContext, AZeroByteEndsAnAppendedText)
{
    // Found by fuzzing: a zero byte inside a CDATA section was kept, and the text written back from it
    // no longer read.
    xmlBStringContext in;
    // The length is given because a plain literal would already stop at the zero byte. "<b>" is
    // dropped, and the next text joins directly behind "<a>".
    in.AppendText(std::string_view("<a>\0<b>", 7));
    in.AppendText("<c>");
    EXPECT_EQ(std::string(in.input.View()), "<a><c>");
}

TEST(xmlBStringContext, LoadFile)
{
    testing::TempProgramFolder folder;
    const std::string path = folder.path().string() + "/doc.xml";
    {
        // Binary mode keeps the platform from changing the line ends under test, and the enclosing
        // block closes the file before it is loaded.
        std::ofstream f(path, std::ios::binary);
        f << std::string("<a>\r\nx\ry\r\n</a>\0tail", 19);
    }
    xmlBStringContext in;
    in.AppendText("old");
    in.SetError("old error");
    // Loading replaces the earlier text and clears the earlier error. Only the pair CR LF is
    // converted; the lone CR between x and y stays.
    EXPECT_EQ(in.LoadFile(path.c_str()), 1);
    EXPECT_EQ(std::string(in.input.View()), "<a>\nx\ry\n</a>") << "CR LF as LF, the text ends at a zero byte";
    EXPECT_EQ(in.ErrorFlag(), 0);

    // A failed load returns 0 and leaves the context empty, not with the previous document.
    EXPECT_EQ(in.LoadFile((path + ".missing").c_str()), 0);
    EXPECT_EQ(in.input.length, 0);
    EXPECT_EQ(in.GetPosition(), 0);
}

// A stand-in element for the link bookkeeping.
class Node final : public xmlBBase {
public:
    Node() : xmlBBase(1) {}
    // One letter per element lets the chain test count the elements written.
    void Write(xmlBBuffer* out, const char*, const char*) const override { out->PutChar('n'); }
    int Read(xmlBContext*, const char*, int) override { return 0; }
    int ReadContent(xmlBContext*) override { return 0; }
    void WriteContent(xmlBBuffer*) const override {}
};

// Counts by following the links from the parent, so a child left behind in an old list or entered
// twice shows up in the number.
int childCount(const xmlBBase& parent)
{
    int n = 0;
    for (const xmlBBase* c = parent.firstChild; c; c = c->nextSibling) ++n;
    return n;
}

TEST(xmlBBase, AdoptChildMovesAndNeverDoubles)
{
    Node a, b, c, d;
    a.AdoptChild(&c);
    a.AdoptChild(&d);
    EXPECT_EQ(a.firstChild, &d) << "adoption puts the child at the head";
    EXPECT_EQ(d.nextSibling, &c);
    // Adoption by b must also take c out of a's list, where it stood behind d.
    b.AdoptChild(&c);
    EXPECT_EQ(c.parent, &b);
    EXPECT_EQ(childCount(a), 1);
    EXPECT_EQ(childCount(b), 1);
    // Adopting a child the parent already has leaves one entry; adopting null does nothing.
    b.AdoptChild(&c);
    EXPECT_EQ(childCount(b), 1);
    b.AdoptChild(nullptr);
    Node chained;
    chained.chainLink = &d;
    b.AdoptChild(&chained);
    // An element with a chain link of its own is not adopted and keeps a null parent.
    EXPECT_EQ(chained.parent, nullptr);
}

TEST(xmlBBase, DestroyedChildLeavesItsParentsList)
{
    Node parent;
    auto first = std::make_unique<Node>();
    auto second = std::make_unique<Node>();
    parent.AdoptChild(first.get());
    parent.AdoptChild(second.get());
    // The node adopted first stands at the tail, so this removes the tail and the next reset
    // removes the head.
    first.reset();
    EXPECT_EQ(childCount(parent), 1);
    second.reset();
    EXPECT_EQ(parent.firstChild, nullptr);
}

// Cloning onto an existing target cuts all its links: it leaves its parent's list, its child loses
// its parent, and its chain link is cleared. The qualified call runs the base's version whatever a
// derived class overrides.
TEST(xmlBBase, CloneOfTheBase)
{
    Node source, target, parent, child;
    parent.AdoptChild(&target);
    target.AdoptChild(&child);
    target.chainLink = &source;
    EXPECT_EQ(source.xmlBBase::Clone(&target), &target);
    EXPECT_EQ(target.parent, nullptr);
    EXPECT_EQ(target.firstChild, nullptr);
    EXPECT_EQ(target.chainLink, nullptr);
    EXPECT_EQ(parent.firstChild, nullptr);
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(source.xmlBBase::Clone(nullptr), nullptr) << "no instance of the base to make";
}

TEST(WriteElementChain, WritesEveryChainedElement)
{
    Node a, b, c;
    a.chainLink = &b;
    b.chainLink = &c;
    xmlBStringBuffer out;
    WriteElementChain(&a, &out);
    // A null start writes nothing, so the three letters all come from the first call.
    WriteElementChain(nullptr, &out);
    EXPECT_EQ(written(out), "nnn");
}

}  // namespace
}  // namespace orveld
