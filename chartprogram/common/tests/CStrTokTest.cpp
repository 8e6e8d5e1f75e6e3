/*
 * Exercises CStrTok with a table of complete passes and with hand-written call sequences for
 * changing delimiters, stopping, repositioning and nesting. The tokenizer ends each token inside
 * the caller's own buffer and later puts the overwritten character back. The tests therefore use
 * writable arrays and compare the text as well as the tokens.
 */
#include "chartprogram/common/CStrTok.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orveld {
namespace {

using Tokens = std::vector<std::optional<std::string>>;

// One text with one setting of the three switches; an empty expected list means that GetFirst
// itself returns null.
struct PassCase {
    const char* name;
    const char* text;
    const char* delimiters;
    bool delimitersAsTokens;
    bool emptyTokens;
    bool wholeDelimiter;
    std::vector<std::string> expected;   // then nullptr
};

// Runs one pass to its end and records every token; checks the text is whole again afterwards.
std::vector<std::string> runPass(const PassCase& c) {
    // The literal must not be written to, so the pass runs on a copy, which needs its terminator
    // added by hand.
    std::string buffer = c.text;
    std::vector<char> text(buffer.begin(), buffer.end());
    text.push_back('\0');
    CStrTok tok;
    tok.DelimitersAsTokens = c.delimitersAsTokens;
    tok.EmptyTokens = c.emptyTokens;
    tok.WholeDelimiter = c.wholeDelimiter;
    std::vector<std::string> out;
    for (char* t = tok.GetFirst(text.data(), c.delimiters); t != nullptr; t = tok.GetNext(c.delimiters)) {
        out.emplace_back(t);
        if (out.size() > 64) break;   // a runaway pass fails below instead of hanging
    }
    // Also catches a pass cut off by the limit above, since that one has not reached its end.
    EXPECT_TRUE(tok.IsEnd()) << c.name;
    EXPECT_EQ(tok.GetNext(c.delimiters), nullptr) << c.name << ": none again after the end";
    EXPECT_STREQ(text.data(), c.text) << c.name << ": text whole after the pass";
    return out;
}

TEST(CStrTok, PassesGiveTheDocumentedTokens) {
    // With empty tokens on, "A,,B," gives four tokens, the last from behind the trailing comma. A
    // leading single-character delimiter yields an empty first token, but a leading whole
    // delimiter does not: "::A" gives just "A".
    const PassCase cases[] = {
        {"plain", "A,,B,", ",", false, false, false, {"A", "B"}},
        {"empty tokens", "A,,B,", ",", false, true, false, {"A", "", "B", ""}},
        {"delimiters as tokens", "A,,B,", ",", true, false, false, {"A", ",", ",", "B", ","}},
        {"whole", "A::::B", "::", false, false, true, {"A", "B"}},
        {"whole, empty tokens", "A::::B", "::", false, true, true, {"A", "", "B"}},
        {"whole as tokens", "A::B", "::", true, false, true, {"A", "::", "B"}},
        {"empty text", "", ",", false, false, false, {}},
        {"empty text, empty tokens", "", ",", false, true, false, {""}},
        {"leading delimiter, empty tokens", ",A", ",", false, true, false, {"", "A"}},
        {"leading delimiter", ",A", ",", false, false, false, {"A"}},
        {"leading whole delimiter, empty tokens", "::A", "::", false, true, true, {"A"}},
        {"trailing delimiter, empty tokens", "A,", ",", false, true, false, {"A", ""}},
        {"trailing delimiter", "A,", ",", false, false, false, {"A"}},
        {"empty delimiter set", "A,B C", "", false, false, false, {"A,B C"}},
        {"empty whole delimiter", "A::B", "", false, false, true, {"A::B"}},
        {"character set", "a b;c", " ;", false, false, false, {"a", "b", "c"}},
        {"only delimiters", ",,,", ",", false, false, false, {}},
        {"only delimiters, empty tokens", ",,", ",", false, true, false, {"", "", ""}},
        {"NMEA fields", "$RATTM,01,,T,", ",", false, true, false, {"$RATTM", "01", "", "T", ""}},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(runPass(c), c.expected) << c.name;
}

TEST(CStrTok, DelimitersMayChangeFromCallToCall) {
    char text[] = "12,34)";
    CStrTok tok;
    char* a = tok.GetFirst(text, ",");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "12");
    // The wider set applies from this call on: "34" now ends at the bracket, and nothing is left
    // behind it.
    char* b = tok.GetNext(",)");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "34");
    EXPECT_EQ(tok.GetNext(",)"), nullptr);
    EXPECT_STREQ(text, "12,34)");
}

TEST(CStrTok, StopRestoresAnAbandonedPassAndGetFirstRestartsCleanly) {
    char text[] = "a,b,c";
    CStrTok tok;
    EXPECT_STREQ(tok.GetFirst(text, ","), "a");
    EXPECT_STREQ(tok.GetNext(","), "b");
    // "c" is still to come, so the pass is open and the comma after "b" is still overwritten until
    // Stop.
    EXPECT_FALSE(tok.IsEnd());
    tok.Stop();
    EXPECT_TRUE(tok.IsEnd());
    EXPECT_STREQ(text, "a,b,c");
    EXPECT_EQ(tok.GetNext(","), nullptr);

    // A new pass over another text puts the first text's character back first.
    char other[] = "x y";
    EXPECT_STREQ(tok.GetFirst(text, ","), "a");
    // The pass over the first text was left after "a"; starting on another buffer must repair the
    // first one, as the next check shows.
    EXPECT_STREQ(tok.GetFirst(other, " "), "x");
    EXPECT_STREQ(text, "a,b,c");
    EXPECT_STREQ(tok.GetNext(" "), "y");
    EXPECT_EQ(tok.GetFirst(nullptr, ","), nullptr);
    EXPECT_STREQ(other, "x y");
}

TEST(CStrTok, SetNextContinuesAtAGivenPosition) {
    char text[] = "key=value;rest";
    CStrTok tok;
    EXPECT_STREQ(tok.GetFirst(text, "="), "key");
    // Offset 10 is the "r" after the semicolon, so "value" is skipped. The "=" must be back at
    // once, before the next GetNext.
    tok.SetNext(text + 10);   // skip to "rest"
    EXPECT_STREQ(text, "key=value;rest");
    EXPECT_STREQ(tok.GetNext(";"), "rest");
    // The last token ran to the end of the text, so the end is known without another GetNext
    // returning null.
    EXPECT_TRUE(tok.IsEnd());
}

TEST(CStrTok, NestedPassesOverDifferentTextsDoNotDisturbEachOther) {
    char outer[] = "1:2,3:4";
    CStrTok a;
    CStrTok b;
    std::vector<std::string> seen;
    for (char* pair = a.GetFirst(outer, ","); pair; pair = a.GetNext(",")) {
        // The inner pass writes into its own copy, because the outer one still holds its place in
        // the outer text. It runs to null before the copy is destroyed, so no character remains to
        // be put back into freed memory.
        std::string copy = pair;
        for (char* v = b.GetFirst(copy.data(), ":"); v; v = b.GetNext(":")) seen.emplace_back(v);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_STREQ(outer, "1:2,3:4");
}

}  // namespace
}  // namespace orveld
