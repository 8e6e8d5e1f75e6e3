/*
 * Passes NAVTEX sentences to NavtexReception and checks which messages reach the ring. Sentences
 * are collected per port until the last one of a message arrives; the joined text is decoded and
 * then either replaces an earlier reception of the same message or takes the next ring entry,
 * which also calls messageStored. The clock is a replaceable function, fixed here so that the age
 * of a record does not depend on the day the tests run.
 */
#include "chartprogram/startup/NavtexReception.h"

#include "chartprogram/common/PositionText.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

// 4 January 2026 12:00 UTC.
double kNow() { return os::toDateValue(os::SystemTime{2026, 1, 0, 4, 12, 0, 0, 0}); }

// Builds a sentence that is accepted as it stands, so a test changes just the field it is about.
// Its date and time, 4 January 2026 09:30, lie two and a half hours before kNow().
NavtexSentence nrx(int total, int number, int id, std::string text, int port = 1, std::string code = "NA12",
                   int frequency = 2) {
    NavtexSentence s;
    s.port = port;
    s.total = total;
    s.number = number;
    s.sequentialId = id;
    s.messageCode = std::move(code);
    s.frequency = frequency;
    s.time = "093000.00";
    s.day = 4;
    s.month = 1;
    s.year = 2026;
    s.status = 'A';
    s.text = std::move(text);
    return s;
}

struct Fixture {
    // The ring has to be declared before the reception, because members are initialised in
    // declaration order and the reception is constructed from it.
    NavtexRing ring;
    NavtexReception reception{ring};
    int stored = 0;
    Fixture() {
        reception.now = [] { return kNow(); };
        // Both the callback and the reception are tied to this object's own members, so a Fixture
        // must stay where it was built and not be copied.
        reception.messageStored = [this] { ++stored; };
    }
    void feed(const std::vector<NavtexSentence>& sentences) {
        for (const NavtexSentence& s : sentences) reception.HandleNavtexSentence(s);
    }
    // An entry with an empty text counts as free, so the messages are the entries with text.
    [[nodiscard]] int messages() const {
        int n = 0;
        for (const navtexmsgtyp& r : ring.records) n += r.text.empty() ? 0 : 1;
        return n;
    }
};

// A caret introduces two hexadecimal digits. A bad escape gives one star and counts once, and its
// two following characters are consumed with it: "A^ZZB^G1" becomes "A*B*" with 2 bad characters.
// An escape cut off by the end of the field also costs one star, whether one digit or none is
// left. An unescaped star in the field ends the text and is not copied.
TEST(DecodeNavtexText, Escapes) {
    struct Case {
        const char* name;
        std::string field;
        std::string text;
        int bad;
    } const cases[] = {
        {"underscore is a blank", "GALE_WARNING", "GALE WARNING", 0},
        {"CR removed, LF kept", "LINE1^0D^0ALINE2", "LINE1\nLINE2", 0},
        {"hex code", "A^2CB^5EC", "A,B^C", 0},
        {"lower-case hex", "^2c", ",", 0},
        {"star ends the text", "ABC*12", "ABC", 0},
        {"not hexadecimal", "A^ZZB^G1", "A*B*", 2},
        {"caret cut off at the end", "AB^4", "AB*", 1},
        {"lone caret at the end", "AB^", "AB*", 1},
        {"empty", "", "", 0},
    };
    for (const Case& c : cases) {
        const DecodedNavtexText d = DecodeNavtexText(c.field);
        EXPECT_EQ(d.text, c.text) << c.name;
        EXPECT_EQ(d.badCharacters, c.bad) << c.name;
    }
}

TEST(NavtexReception, MultiSentenceMessageIsStoredWhole) {
    Fixture f;
    f.feed({nrx(3, 1, 7, "ZCZC_NA12^0D^0A"), nrx(3, 2, 7, "WRECK_58-12.5N_010-23.4E_AND_BUOY_"),
            nrx(3, 3, 7, "59-01.0N_011-02.0E^0D^0ANNNN^ZZ")});
    // A new ring stands at its last entry, 199, so the first message wraps round to entry 0.
    EXPECT_EQ(f.ring.index, 0);
    EXPECT_EQ(f.stored, 1);
    const navtexmsgtyp& r = f.ring.records[0];
    EXPECT_EQ(r.text, "ZCZC NA12\nWRECK 58-12.5N 010-23.4E AND BUOY 59-01.0N 011-02.0E\nNNNN*");
    EXPECT_EQ(r.number, 7);
    // The single "^ZZ" at the end of the third sentence is the one star in the text; the count
    // covers the whole message, not one sentence.
    EXPECT_EQ(r.badCharacters, 1);
    EXPECT_EQ(r.code, "NA12");
    EXPECT_EQ(r.frequency, 2);
    EXPECT_FALSE(r.kept);
    EXPECT_FALSE(r.read);
    // The reception time comes from the date and time in the sentence, 09:30, and not from the
    // clock, which says 12:00.
    EXPECT_DOUBLE_EQ(r.received, os::toDateValue(os::SystemTime{2026, 1, 0, 4, 9, 30, 0, 0}));
    EXPECT_EQ(r.screenPoint, (NavtexScreenPoint{-100, -100}));
    std::vector<GeoPoint> expected;
    ASSERT_TRUE(ExtractPositionsFromText(r.text, expected));
    // The text has two positions, so the list holds both and the single position field repeats the
    // first.
    ASSERT_EQ(expected.size(), 2U);
    EXPECT_EQ(r.position, expected[0]);
    EXPECT_EQ(r.positions, expected);
    EXPECT_FALSE(f.reception.assembling(1));
    EXPECT_EQ(f.messages(), 1);
}

TEST(NavtexReception, SingleSentenceMessageAndRingWrap) {
    Fixture f;
    // The index names the entry filled last. Starting from 198, ONE goes to 199 and TWO to 0. The
    // two codes differ, since a repeated code on the same frequency would be taken for a second
    // reception of the first message.
    f.ring.index = kNavtexRingSize - 2;
    f.feed({nrx(1, 1, 1, "ONE", 1, "NA01"), nrx(1, 1, 2, "TWO", 1, "NA02")});
    EXPECT_EQ(f.ring.index, 0) << "199 wraps to 0";
    EXPECT_EQ(f.ring.records[199].text, "ONE");
    EXPECT_EQ(f.ring.records[0].text, "TWO");
    // A text without coordinates leaves the position at its default and the list empty.
    EXPECT_EQ(f.ring.records[0].position, GeoPoint{});
    EXPECT_TRUE(f.ring.records[0].positions.empty());
}

// A record counts as an earlier reception when code and frequency agree, it is not marked kept and
// it is at most 66 hours old. The new text then replaces it only if it has fewer bad characters;
// with equal damage the old one stays.
TEST(NavtexReception, RepeatedMessage) {
    // The first reception sits in ring entry 5; the second arrives with secondBad undecodable escapes.
    struct Case {
        const char* name;
        int firstBad, secondBad;
        bool firstKept;
        // The age runs up to the clock and not to the time in the new sentence. 2.8 days are 67.2
        // hours before kNow(), beyond the limit; counted up to the sentence's 09:30 they would be
        // 64.7 hours and still within it.
        double firstAgeDays;
        int expectedMessages;
        // When the text is replaced, "OLD" goes but the notes from the label onwards are carried
        // over, on a line of their own.
        const char* expectedText;   // of entry 5
        int expectedBad;            // of entry 5
    } const cases[] = {
        {"fewer damaged characters: new text with the old operator notes", 5, 2, false, 1.0, 1,
         "NEW**\nOperator Notes: seen", 2},
        {"more damaged characters: entry kept", 2, 5, false, 1.0, 1, "OLD Operator Notes: seen", 2},
        {"same damage: entry kept", 3, 3, false, 1.0, 1, "OLD Operator Notes: seen", 3},
        {"kept entry is no duplicate", 5, 2, true, 1.0, 2, "OLD Operator Notes: seen", 5},
        {"older than 66 hours is no duplicate", 5, 2, false, 2.8, 2, "OLD Operator Notes: seen", 5},
    };
    for (const Case& c : cases) {
        Fixture f;
        navtexmsgtyp old;
        old.code = "NA12";
        old.frequency = 2;
        old.badCharacters = c.firstBad;
        old.kept = c.firstKept;
        old.received = kNow() - c.firstAgeDays;
        old.text = "OLD Operator Notes: seen";
        f.ring.index = 5;
        f.ring.records[5] = old;
        std::string damaged;
        // Each "^ZZ" decodes to one star, so a secondBad of 2 makes the joined text "NEW**".
        for (int i = 0; i < c.secondBad; ++i) damaged += "^ZZ";
        f.feed({nrx(2, 1, 3, "NE"), nrx(2, 2, 3, "W" + damaged)});
        EXPECT_EQ(f.messages(), c.expectedMessages) << c.name;
        // The old record was put into the ring directly and caused no callback. The count is
        // therefore 1 when the second reception takes its own entry, and 0 when it replaces the
        // old text or is dropped.
        EXPECT_EQ(f.stored, c.expectedMessages - 1) << c.name;
        EXPECT_EQ(f.ring.records[5].text, c.expectedText) << c.name;
        EXPECT_EQ(f.ring.records[5].badCharacters, c.expectedBad) << c.name;
        if (c.expectedMessages == 2) {
            EXPECT_EQ(f.ring.index, 6) << c.name;
            EXPECT_EQ(f.ring.records[6].text, "NEW" + std::string(static_cast<std::size_t>(c.secondBad), '*'))
                << c.name;
        }
    }
}

TEST(NavtexReception, OperatorNotesNeedTwoCharactersAfterTheLabel) {
    Fixture f;
    navtexmsgtyp old;
    old.code = "NA12";
    old.frequency = 2;
    old.badCharacters = 4;
    old.received = kNow();
    // Only one character follows the label, which is too little to count as notes, so the
    // replacement below is the bare "NEW".
    old.text = "OLD Operator Notes:x";
    f.ring.records[0] = old;
    f.ring.index = 0;
    f.feed({nrx(1, 1, 3, "NEW")});
    EXPECT_EQ(f.ring.records[0].text, "NEW");
    EXPECT_EQ(f.ring.records[0].badCharacters, 0);
    EXPECT_EQ(f.stored, 0) << "a replaced text is no new message";
}

// A sentence of the message being assembled that has the wrong number ends the assembly, and what
// follows it is ignored until a new first sentence. A sentence with another id or another total is
// skipped and leaves the assembly alone. A first sentence discards whatever the port had begun.
// Ports are assembled apart from each other, and the message completed first is stored first,
// hence "CD" before "AB" in the interleaved case.
TEST(NavtexReception, FragmentsAreNeverJoined) {
    struct Case {
        const char* name;
        std::vector<NavtexSentence> sentences;
        std::vector<std::string> texts;   // ring 0, 1, ... after feeding
    } const cases[] = {
        {"out of order", {nrx(3, 1, 7, "A"), nrx(3, 3, 7, "C"), nrx(3, 2, 7, "B")}, {}},
        {"lost middle sentence", {nrx(3, 1, 7, "A"), nrx(3, 3, 7, "C")}, {}},
        {"repeated sentence", {nrx(3, 1, 7, "A"), nrx(3, 2, 7, "B"), nrx(3, 2, 7, "B"), nrx(3, 3, 7, "C")}, {}},
        {"rest without a start", {nrx(2, 2, 7, "B")}, {}},
        {"other message in the middle is ignored",
         {nrx(2, 1, 7, "A"), nrx(2, 2, 8, "X^ZZ"), nrx(3, 2, 7, "Y"), nrx(2, 2, 7, "B")},
         {"AB"}},
        {"new start abandons the unfinished message",
         {nrx(2, 1, 7, "A", 1, "NA01"), nrx(2, 1, 8, "C", 1, "NA02"), nrx(2, 2, 7, "B", 1, "NA01"),
          nrx(2, 2, 8, "D", 1, "NA02")},
         {"CD"}},
        {"leftover cleared after a broken message",
         {nrx(2, 1, 7, "A"), nrx(2, 1, 7, "C", 1, "NA13"), nrx(2, 2, 7, "D", 1, "NA13"), nrx(2, 2, 7, "B")},
         {"CD"}},
        {"two ports interleaved",
         {nrx(2, 1, 7, "A", 1, "NA01"), nrx(2, 1, 7, "C", 2, "NB01"), nrx(2, 2, 7, "D", 2, "NB01"),
          nrx(2, 2, 7, "B", 1, "NA01")},
         {"CD", "AB"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Standing at the last entry makes the next message go to entry 0, so texts[i] can be
        // compared with records[i].
        f.ring.index = kNavtexRingSize - 1;
        f.feed(c.sentences);
        ASSERT_EQ(f.messages(), static_cast<int>(c.texts.size())) << c.name;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(f.ring.records[i].text, c.texts[i]) << c.name;
            // The skipped sentence "X^ZZ" contains a bad escape; it must not add to the count of
            // the message around it.
            EXPECT_EQ(f.ring.records[i].badCharacters, 0) << c.name;
        }
        // Neither the broken nor the completed sequences may leave an assembly open, or later
        // sentences could be joined to it.
        EXPECT_FALSE(f.reception.assembling(1)) << c.name;
        EXPECT_FALSE(f.reception.assembling(2)) << c.name;
    }
}

TEST(NavtexReception, GarbageStoresNothing) {
    // Takes a sentence that would be stored unchanged and spoils one field, so the refusal can
    // only come from that field.
    auto with = [](auto change) {
        NavtexSentence s = nrx(1, 1, 1, "TEXT");
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        NavtexSentence sentence;
    } const cases[] = {
        {"status V", with([](NavtexSentence& s) { s.status = 'V'; })},
        {"code not starting with a letter", with([](NavtexSentence& s) { s.messageCode = "1A12"; })},
        {"lower-case transmitter", with([](NavtexSentence& s) { s.messageCode = "na12"; })},
        {"empty code", with([](NavtexSentence& s) { s.messageCode.clear(); })},
        {"total 0", with([](NavtexSentence& s) { s.total = 0; })},
        {"negative number", with([](NavtexSentence& s) { s.number = -1; })},
        {"number above total", with([](NavtexSentence& s) { s.number = 2; })},
        {"huge total", with([](NavtexSentence& s) { s.total = 2000000000; })},
        {"frequency out of range", with([](NavtexSentence& s) { s.frequency = 256; })},
        {"negative frequency", with([](NavtexSentence& s) { s.frequency = -1; })},
        {"empty text", with([](NavtexSentence& s) { s.text.clear(); })},
        {"text only a star", with([](NavtexSentence& s) { s.text = "*ABC"; })},
        {"text too long",
         with([](NavtexSentence& s) { s.text = std::string(kMaxNavtexTextLength + 1, 'A'); })},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.reception.HandleNavtexSentence(c.sentence);
        EXPECT_EQ(f.messages(), 0) << c.name;
        // The index has to stay at its starting value too; advancing it without storing would
        // leave an empty entry between messages.
        EXPECT_EQ(f.ring.index, kNavtexRingSize - 1) << c.name;
    }
}

TEST(NavtexReception, StatusVStartsNothingAndItsRestIsIgnored) {
    Fixture f;
    // The refused first sentence opens no assembly, so the valid second one has nothing to be
    // added to.
    NavtexSentence first = nrx(2, 1, 7, "A");
    first.status = 'V';
    f.feed({first, nrx(2, 2, 7, "B")});
    EXPECT_EQ(f.messages(), 0);
}

TEST(NavtexReception, AssembledTextIsBounded) {
    Fixture f;
    // Two chunks together reach the limit, and the single letter of the third sentence goes beyond
    // it. No sentence is too long by itself, so it is the joined length that is bounded, and the
    // whole message is dropped rather than cut.
    const std::string chunk(kMaxNavtexTextLength / 2, 'A');
    f.feed({nrx(3, 1, 7, chunk), nrx(3, 2, 7, chunk), nrx(3, 3, 7, "B")});
    EXPECT_EQ(f.messages(), 0);
    EXPECT_FALSE(f.reception.assembling(1));
}

// A date that is not in the calendar gives the reception time 0, yet the message is still stored.
// If only the time is unreadable, the date stays and the result is midnight. Leap years are
// observed: 29 February is accepted in 2024 and refused in 2025.
TEST(NavtexReception, ReceivedTime) {
    struct Case {
        const char* name;
        int day, month, year;
        std::string time;
        double expected;
    } const cases[] = {
        {"date and time", 29, 2, 2024, "231500.00", os::toDateValue(os::SystemTime{2024, 2, 0, 29, 23, 15, 0, 0})},
        {"unreadable time adds nothing", 4, 1, 2026, "xx", os::toDateValue(os::SystemTime{2026, 1, 0, 4, 0, 0, 0, 0})},
        {"month 13", 4, 13, 2026, "093000", 0.0},
        {"30 February", 30, 2, 2026, "093000", 0.0},
        {"29 February of a common year", 29, 2, 2025, "093000", 0.0},
        {"no date", 0, 0, 0, "093000", 0.0},
    };
    for (const Case& c : cases) {
        Fixture f;
        NavtexSentence s = nrx(1, 1, 1, "TEXT");
        s.day = c.day;
        s.month = c.month;
        s.year = c.year;
        s.time = c.time;
        f.reception.HandleNavtexSentence(s);
        ASSERT_EQ(f.messages(), 1) << c.name;
        EXPECT_DOUBLE_EQ(f.ring.records[0].received, c.expected) << c.name;
    }
}

TEST(NavtexReception, TransmitterSelectionFiltersFrequenciesOneAndTwo) {
    struct Case {
        int frequency;
        bool stored;
    } const cases[] = {{1, false}, {2, true}, {3, true}, {0, true}};
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::pair<int, int>> asked;
        f.reception.transmitterSelected = [&asked](int frequency, int transmitter) {
            asked.emplace_back(frequency, transmitter);
            // Transmitters are numbered from the first letter of the message code with A as 0, so
            // NA12 asks for 13. Just this transmitter on frequency 2 is selected here.
            return frequency == 2 && transmitter == 'N' - 'A';
        };
        f.reception.HandleNavtexSentence(nrx(1, 1, 1, "TEXT", 1, "NA12", c.frequency));
        EXPECT_EQ(f.messages(), c.stored ? 1 : 0) << c.frequency;
        // The selection is asked once for frequencies 1 and 2. For 0 and 3 it is not consulted at
        // all and the message is stored.
        if (c.frequency == 1 || c.frequency == 2)
            EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{c.frequency, 'N' - 'A'}})) << c.frequency;
        else
            EXPECT_TRUE(asked.empty()) << c.frequency;
    }
}

}  // namespace
}  // namespace orveld
