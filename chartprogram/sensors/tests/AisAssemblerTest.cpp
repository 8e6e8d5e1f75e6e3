/*
 * Checks how AIS sentences are split into fields and how their fragments are joined into whole
 * payloads. The joining tests describe a message as a list of Steps, which feed passes through one
 * assembler, so leftovers of earlier steps influence later ones. The parsing tests call
 * ParseAisFragment directly, with the sentence already cut before its checksum. The last test
 * links both: a fragment parsed from a temporary string goes on into an assembler.
 */
#include "chartprogram/sensors/AisAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace orveld {
namespace {

// One fragment as a port receives it. The payload is a plain pointer, so the text behind it has to
// live until feed returns.
struct Step {
    int port;
    int total, number, seq;
    const char* payload;
    int fill;
};

// Feeds the steps and returns the payloads that came out complete.
std::vector<std::string> feed(const std::vector<Step>& steps) {
    // A fresh assembler for each call keeps the table rows independent of each other.
    AisAssembler a;
    std::vector<std::string> out;
    for (const Step& s : steps) {
        // The channel is fixed to 'A', so these cases vary only port, total, number, sequential
        // id, payload and fill bits.
        AisFragment f{s.total, s.number, s.seq, 'A', s.payload, s.fill};
        if (auto done = a.Add(s.port, f)) out.push_back(done->payload + "/" + std::to_string(done->fillBits));
    }
    return out;
}

// Each expected entry is the payload, a slash and the fill bits. "ABCD/2" shows that the fill bits
// of the last fragment count. An empty list means that no step completed a message.
TEST(AisAssembler, FragmentsAreJoinedOnlyWithinOneMessageOfOnePort) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"single sentence", {{0, 1, 1, -1, "AB", 0}}, {"AB/0"}},
        {"two in order", {{0, 2, 1, 3, "AB", 0}, {0, 2, 2, 3, "CD", 2}}, {"ABCD/2"}},
        {"three with the second lost", {{0, 3, 1, 1, "A", 0}, {0, 3, 3, 1, "C", 0}}, {}},
        {"out of order", {{0, 2, 2, 1, "B", 0}, {0, 2, 1, 1, "A", 0}}, {}},
        {"another sequential id in between",
         {{0, 2, 1, 1, "A", 0}, {0, 2, 2, 2, "X", 0}, {0, 2, 1, 2, "B", 0}, {0, 2, 2, 2, "C", 0}}, {"BC/0"}},
        {"another total", {{0, 3, 1, 1, "A", 0}, {0, 2, 2, 1, "B", 0}}, {}},
        {"two ports interleaved",
         {{0, 2, 1, 1, "A", 0}, {1, 2, 1, 1, "X", 0}, {0, 2, 2, 1, "B", 0}, {1, 2, 2, 1, "Y", 0}},
         {"AB/0", "XY/0"}},
        {"a new first fragment drops the leftover",
         {{0, 2, 1, 1, "OLD", 0}, {0, 2, 1, 1, "NEW", 0}, {0, 2, 2, 1, "END", 0}}, {"NEWEND/0"}},
        {"completed message leaves nothing behind", {{0, 2, 1, 1, "A", 0}, {0, 2, 2, 1, "B", 0}, {0, 2, 2, 1, "C", 0}},
         {"AB/0"}},
        {"bad port", {{18, 1, 1, -1, "A", 0}, {-1, 1, 1, -1, "A", 0}}, {}},
        {"number above total", {{0, 1, 2, -1, "A", 0}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(feed(c.steps), c.expected) << c.what;
}

// The limit applies to the joined text as well as to a single fragment: 120 + 120 = 240 and a lone
// 201 are dropped, while 100 + 100 = 200 still passes.
TEST(AisAssembler, PayloadLongerThan200CharactersIsDropped) {
    const std::string part(120, '1');
    EXPECT_TRUE(feed({{0, 2, 1, 1, part.c_str(), 0}, {0, 2, 2, 1, part.c_str(), 0}}).empty());
    const std::string whole(201, '1');
    EXPECT_TRUE(feed({{0, 1, 1, -1, whole.c_str(), 0}}).empty());
    const std::string fits(100, '1');
    EXPECT_EQ(feed({{0, 2, 1, 1, fits.c_str(), 0}, {0, 2, 2, 1, fits.c_str(), 0}}).size(), 1u);
}

// An empty sequential id is read as -1 and an empty channel as a blank. The fill field must be one
// digit, and 6 is already refused; an empty field and "00" fail too.
TEST(AisAssembler, FragmentFields) {
    const struct { const char* sentence; bool ok; int total, number, seq; char channel; const char* payload; int fill; } cases[] = {
        {"!AIVDM,1,1,,A,15RTgt,0", true, 1, 1, -1, 'A', "15RTgt", 0},
        {"!AIVDM,2,2,7,B,888,2", true, 2, 2, 7, 'B', "888", 2},
        {"!AIVDM,1,1,,,15RTgt,0", true, 1, 1, -1, ' ', "15RTgt", 0},
        {"!AIVDM,1,1,,A,15RTgt,6", false},
        {"!AIVDM,1,1,,A,15RTgt,", false},
        {"!AIVDM,1,1,,A,15RTgt,00", false},
        {"!AIVDM,0,1,,A,15RTgt,0", false},
        {"!AIVDM,1,2,,A,15RTgt,0", false},
        {"!AIVDM,1,1,X,A,15RTgt,0", false},
        {"!AIVDM,1,1,,A,,0", false},
        {"!AIVDM,1,1,,A", false},
        {"", false},
    };
    for (const auto& c : cases) {
        AisFragment f;
        ASSERT_EQ(ParseAisFragment(c.sentence, f), c.ok) << c.sentence;
        // Refused rows leave the remaining members zeroed, so their payload is a null pointer that
        // must not reach the string comparison below.
        if (!c.ok) continue;
        EXPECT_EQ(f.total, c.total);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.sequentialId, c.seq);
        EXPECT_EQ(f.channel, c.channel);
        EXPECT_EQ(f.payload, c.payload);
        EXPECT_EQ(f.fillBits, c.fill);
    }
}

// Found 2026-12: the fragment kept a view into the caller's text, so a fragment parsed from a temporary
// (a substring of the line) pointed into freed memory. It owns its payload now: under ASan a read of
// freed memory would end this test.
TEST(AisFragment, ParsedFromATemporaryKeepsItsPayload) {
    const std::string line = "!AIVDM,1,1,,B,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24";
    AisFragment f;
    // The substring lives only until the end of this statement, so the checks that follow work on
    // what the fragment itself holds.
    ASSERT_TRUE(ParseAisFragment(line.substr(0, line.find('*')), f));
    std::string other(200, 'x');   // reuse what the temporary held
    EXPECT_EQ(f.payload, "13u?etPv2;0n:dDPwUM1U1Cb069D");
    AisAssembler a;
    const auto done = a.Add(0, f);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->payload, "13u?etPv2;0n:dDPwUM1U1Cb069D");
    // A refused sentence leaves the fragment as it was.
    EXPECT_FALSE(ParseAisFragment(std::string("!AIVDM,1,1,,A,,0"), f));
    // The refused sentence had an empty payload; a parser that wrote into f before it had checked
    // everything would have cleared this text.
    EXPECT_EQ(f.payload, "13u?etPv2;0n:dDPwUM1U1Cb069D");
    static_assert(std::is_same_v<decltype(AisFragment::payload), std::string>, "the fragment owns its text");
}

}  // namespace
}  // namespace orveld
