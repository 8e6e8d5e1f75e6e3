/*
 * Checks the text of the NMEA sentences sent for alerts by calling the formatting functions
 * directly, without an alert manager. The tests build an alert with fixed fields, change the few
 * that matter, and mostly compare whole sentences including checksum and line end. A change to a
 * field, its order or its padding therefore fails here. The sentence number is passed in by the
 * caller, while the revision and the escalation come from the alert.
 */
#include "chartprogram/alerts/AlertSentences.h"

#include "chartprogram/common/NmeaChecksum.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// The date is fixed, so tests vary just the time of day. The casts are needed because brace
// initialisation does not allow narrowing an int variable.
double At(int h, int m, int s, int ms = 0) {
    return os::toDateValue(os::SystemTime{2026, 1, 4, 1, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
                                          static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(ms)});
}

// Derives the ALF identifier from the id, for example 264 gives 10264, and sets the display number
// to the id. Tests that need the two to differ overwrite DisplayNumber afterwards.
TAlarm LocalAlert(int id, std::string text, int priority, char category = 'B') {
    TAlarm a(At(12, 0, 0));
    a.AlertId = id;
    a.DisplayNumber = id;
    a.Text = std::move(text);
    a.Priority = priority;
    a.Category = category;
    a.Manufacturer = "WJQ";
    a.AlertIdentifier = id + 10000;
    return a;
}

// The return value is the new length: 13 characters plus "*7F" and CR LF make 18. An empty string
// stays empty and does not get a checksum of its own.
TEST(NmeaChecksum, AppendsXorAfterDollarAndCrLf) {
    std::string s = "$EIALR,,,V,V,";
    EXPECT_EQ(AppendNmeaChecksum(s), 18u);
    EXPECT_EQ(s, "$EIALR,,,V,V,*7F\r\n");
    std::string empty;
    EXPECT_EQ(AppendNmeaChecksum(empty), 0u);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(WithNmeaChecksum(""), "");
    EXPECT_EQ(EmptyAlrSentence(), "$EIALR,,,V,V,*7F\r\n");
}

TEST(AlertSentences, AlrCarriesConditionAcknowledgeAndFixedTexts) {
    TAlarm a = LocalAlert(264, "Lost Sensor Position 2", 3);
    a.RaiseTime = At(9, 5, 7);
    EXPECT_EQ(FormatAlrSentence(a, true), "$EIALR,090507,264,A,V,Lost Sensor Position 2*6A\r\n");
    // Both sentences end in 6A because the checksum is an XOR: swapping A,V to V,A changes the
    // order of the characters but not their sum.
    a.Active = 0;
    a.Acknowledged = 1;
    EXPECT_EQ(FormatAlrSentence(a, true), "$EIALR,090507,264,V,A,Lost Sensor Position 2*6A\r\n");

    TAlarm cpa = LocalAlert(259, "Ship CPA", 3);
    // Display numbers are padded to three digits, so 7 becomes 007. With true as second argument
    // alert 259 gets a fixed text; with false it keeps its own.
    cpa.DisplayNumber = 7;
    EXPECT_EQ(FormatAlrSentence(cpa, true), "$EIALR,120000,007,A,V,Danger CPA*15\r\n");
    EXPECT_EQ(FormatAlrSentence(cpa, false), "$EIALR,120000,007,A,V,Ship CPA*0C\r\n");
}

// A local alert sends the byte B0 as it is, a remote one sends the three characters ^B0. ALR
// carries the display number 18063, while ALF carries the identifier 10001.
TEST(AlertSentences, DegreeSignEscapedOnlyForRemoteAlerts) {
    TAlarm a = LocalAlert(1, "Hdg 5\xB0 off", 2);
    a.DisplayNumber = 18063;
    EXPECT_EQ(FormatAlrSentence(a, true), "$EIALR,120000,18063,A,V,Hdg 5\xB0 off*F6\r\n");
    a.Remote = 1;
    EXPECT_EQ(FormatAlrSentence(a, true), "$EIALR,120000,18063,A,V,Hdg 5^B0 off*6A\r\n");
    std::vector<std::string> alf;
    FormatAlfSentences(a, alf, 0);
    ASSERT_EQ(alf.size(), 1u);
    EXPECT_EQ(alf[0], "$EIALF,1,1,0,120000.000,B,W,V,WJQ,10001,,1,0,Hdg 5^B0 off*45\r\n");
}

// The length is measured after trimming, so 16 characters between blanks still fit one sentence.
// With 17 the first sentence holds the first 16 characters and the second starts the text again
// from the beginning.
TEST(AlertSentences, AlfSplitsTextsLongerThanSixteenCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"  Exactly16chars!  ", {"$EIALF,1,1,3,120000.000,B,A,V,WJQ,10264,,1,0,Exactly16chars!*7F\r\n"}},
        {"Seventeen chars!!",
         {"$EIALF,2,1,3,120000.000,B,A,V,WJQ,10264,,1,0,Seventeen chars!*54\r\n",
          "$EIALF,2,2,3,,,,,WJQ,10264,,1,0,Seventeen chars!!*3E\r\n"}},
        // The second sentence keeps at most 66 - 20 characters of the text (20: its fields).
        {"A very long alert text that goes on and on beyond the sentence limit",
         {"$EIALF,2,1,3,120000.000,B,A,V,WJQ,10264,,1,0,A very long aler*06\r\n",
          "$EIALF,2,2,3,,,,,WJQ,10264,,1,0,A very long alert text that goes on and on bey*06\r\n"}},
    };
    for (const Case& c : cases) {
        TAlarm a = LocalAlert(264, c.text, 3);
        std::vector<std::string> out;
        FormatAlfSentences(a, out, 3);
        EXPECT_EQ(out, c.expected) << c.text;
        EXPECT_EQ(a.SecondSentencePending, 0);
    }
}

// For an ended alert the letter tells how it was left: N acknowledged, S silenced, U neither. A
// transfer shows as O in the acknowledged row, but the unacknowledged caution stays V.
TEST(AlertSentences, AlfStateAndPriorityLetters) {
    struct Case {
        int priority;
        bool active, acknowledged, silenced, transferred;
        const char* fields;   // priority letter and state letter
    };
    const Case cases[] = {
        {4, true, false, false, false, "E,V"}, {3, true, true, false, false, "A,A"},
        {2, true, false, true, false, "W,S"},  {1, true, false, false, true, "C,V"},
        {2, true, true, false, true, "W,O"},   {3, false, true, false, false, "A,N"},
        {3, false, false, true, false, "A,S"}, {3, false, false, false, false, "A,U"},
    };
    for (const Case& c : cases) {
        TAlarm a = LocalAlert(264, "X", c.priority);
        a.Active = c.active;
        a.Acknowledged = c.acknowledged;
        a.Silenced = c.silenced;
        a.ResponsibilityTransferred = c.transferred;
        a.Instance = 17;
        std::vector<std::string> out;
        FormatAlfSentences(a, out, 0);
        ASSERT_EQ(out.size(), 1u);
        // The 35 characters run up to the first digit of the identifier. The rest is checked
        // separately for instance 17, a field that is blank when the instance is 0.
        EXPECT_EQ(out[0].substr(0, 35), std::string("$EIALF,1,1,0,120000.000,B,") + c.fields + ",WJQ,1") << c.fields;
        EXPECT_NE(out[0].find(",10264,17,1,0,X*"), std::string::npos) << out[0];
    }
}

TEST(AlertSentences, AlcPacksEntriesBelowEightyCharacters) {
    // An empty list still gives one sentence with count 0, so the receiver learns that no alert is
    // left.
    EXPECT_EQ(FormatAlcSentences({}, 7), std::vector<std::string>{"$EIALC,01,01,07,0*75\r\n"});
    // Ten entries of 20 characters: 20 + 3 x 21 reaches 80, so each sentence holds two.
    std::vector<std::string> entries;
    for (int i = 0; i < 10; ++i) entries.push_back("WJQ,100" + std::to_string(500 + i) + ",123456,12");
    ASSERT_EQ(entries[0].size(), 20u);
    auto out = FormatAlcSentences(entries, 42);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], "$EIALC,05,01,42,2,WJQ,100500,123456,12,WJQ,100501,123456,12*73\r\n");
    EXPECT_EQ(out[4], "$EIALC,05,05,42,2,WJQ,100508,123456,12,WJQ,100509,123456,12*77\r\n");
    // Shorter entries fit three to a sentence.
    auto shorter = FormatAlcSentences({"WJQ,10264,,1", "WJQ,10558,,1", "WJQ,10559,,1", "WJQ,10284,,1"}, 0);
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_EQ(shorter[0], "$EIALC,01,01,00,4,WJQ,10264,,1,WJQ,10558,,1,WJQ,10559,,1,WJQ,10284,,1*79\r\n");
    TAlarm a = LocalAlert(264, "X", 3);
    EXPECT_EQ(FormatAlcEntry(a), "WJQ,10264,,1");
    a.Instance = 3;
    a.Revision = 12;
    EXPECT_EQ(FormatAlcEntry(a), "WJQ,10264,3,12");
}

// The 28.0 matches the 28 s between heartbeats in the sequence tests. Milliseconds are padded to
// three digits, so 7 becomes .007.
TEST(AlertSentences, HeartbeatLayout) {
    EXPECT_EQ(FormatHbtSentence('A', 0), "$EIHBT,28.0,A,0*1B\r\n");
    EXPECT_EQ(FormatHbtSentence('V', 9), "$EIHBT,28.0,V,9*05\r\n");
    EXPECT_EQ(FormatTimeHmsMs(At(23, 59, 58, 7)), "235958.007");
}

}  // namespace
}  // namespace orveld
