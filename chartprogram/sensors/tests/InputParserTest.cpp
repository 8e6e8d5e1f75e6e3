/*
 * Raw bytes are fed to the parser port by port, and the tests check the returned change flags, the
 * own-ship state and the statistics of each port. Bytes are collected over several calls until a
 * sentence ends, its checksum is judged under the rules of the autopilot setting, and the sentence
 * then goes to an own-ship handler or to the registered outside handler. Parser, settings and
 * own-ship state are shared through the fixture, so loops over cases reset what an earlier case
 * could have left behind.
 */
#include "chartprogram/sensors/InputParser.h"

#include "chartprogram/common/InputSentence.h"
#include "SensorTestSupport.h"

#include <string>
#include <vector>

namespace orveld {
namespace {

using sensorinput::nmea;

// The heading sensor set here is what lets the HDT sentences take effect; tests for depth or the
// display monitor configure their own sensor.
class InputParserTest : public sensorinput::SensorFixture {
protected:
    void SetUp() override {
        SensorFixture::SetUp();
        sensor(5, 1, 20);   // heading 1: HDT on COM1
    }
};

// Records the sentences the parser hands to the target/route/alert handlers.
class RecordingHandler : public OtherSentenceHandler {
public:
    bool Handles(std::string_view id) const override { return id == "VDM" || id == "TTM" || id == "OSD"; }
    int Handle(const InputSentence& s) override {
        // The fields are copied into one string, since the views in the sentence need not outlive
        // the call.
        seen.push_back(std::string(s.talker) + "|" + std::string(s.id) + "|" + std::string(s.text) + "|" + std::to_string(s.port));
        return kParseTargetsChanged;
    }
    std::vector<std::string> seen;
};

TEST(InputParserTables, TalkersAndSentencesAsTheTablesGiveThem) {
    // The start character is part of the lookup key, and 99 is the answer for a talker that is not
    // listed.
    EXPECT_EQ(TalkerIndexOf("$GP"), 1);
    EXPECT_EQ(TalkerIndexOf("!AI"), 10);
    EXPECT_EQ(TalkerIndexOf("$TI"), 20);
    EXPECT_EQ(TalkerIndexOf("$XX"), 99);
    EXPECT_EQ(TalkerIndexOf("$AI"), 99);   // AI only with "!"
    // The code depends on the three letters after the talker; 0 means that the sentence is
    // unknown.
    EXPECT_EQ(SentenceCodeOf("$GPGGA"), 1);
    EXPECT_EQ(SentenceCodeOf("$HETHS"), 27);
    EXPECT_EQ(SentenceCodeOf("!AIVDM"), 22);
    EXPECT_EQ(SentenceCodeOf("$AIVDM"), 0);   // VDM, VDO and TTD only with "!"
    EXPECT_EQ(SentenceCodeOf("!RATTD"), 36);
    EXPECT_EQ(SentenceCodeOf("$RATLB"), 37);
    EXPECT_EQ(SentenceCodeOf("$GPXYZ"), 0);
}

TEST_F(InputParserTest, SentenceSplitAtEveryByteIsAssembledOnce) {
    const std::string s = nmea("$HEHDT,123.4,T");
    // Both parts always hold at least one byte, and the cuts include those inside the checksum and
    // the line end.
    for (std::size_t cut = 1; cut < s.size(); ++cut) {
        // Without this reset the heading stored for the previous cut would satisfy the check
        // below.
        resetOwnShipStateForTesting();
        const int m1 = feed(0, std::string_view(s).substr(0, cut));
        const int m2 = feed(0, std::string_view(s).substr(cut));
        // Either call may be the one that completes the sentence, so the two results are combined.
        EXPECT_EQ(m1 | m2, kParseNewHeading) << "cut at " << cut;
        // The field is read as a float and stored as a double. 123.4f widened is about
        // 123.4000015, which a comparison with the double 123.4 would refuse.
        EXPECT_DOUBLE_EQ(ownShipState().heading, 123.4f) << "cut at " << cut;
    }
}

TEST_F(InputParserTest, EmptyFieldsReadZeroExceptTheLastBeforeStar) {
    // The own-ship handler sees the token; DBT with empty feet/metres fields reads the fathoms.
    sensor(13, 1, 31);
    EXPECT_EQ(feed(0, nmea("$SDDBT,,f,,M,2.0,F")), 0);
    // Two fathoms at 1.8288 m each make 3.6576 m. The depth is stored although the call returned
    // 0, as it raises no change flag.
    EXPECT_NEAR(ownShipState().depthBelowSurface, 2.0 * 1.8288, 1e-4);
    // Three commas after the address give two "0" fields: DPT with two empty fields and no offset.
    sensor(13, 1, 30);
    feed(0, nmea("$SDDPT,,,"));
    EXPECT_DOUBLE_EQ(ownShipState().depthBelowSurface, 0.0);
    // A depth of 0.0 alone would not show that the sentence was taken; the freshness count of 30
    // does.
    EXPECT_EQ(ownShipState().depthFresh, 30);
}

TEST_F(InputParserTest, WrongMissingAndBrokenChecksumsAreDroppedAndCounted) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{1});   // with track control "*hh" is required
    struct Case {
        const char* text;
        const char* what;
    };
    const Case cases[] = {
        {"$HEHDT,123.4,T*00\r\n", "wrong checksum"},
        {"$HEHDT,123.4,T*Z1\r\n", "not hexadecimal"},
        {"$HEHDT,123.4,T*3\r\n", "one checksum digit"},
        {"$HEHDT,123.4,T\r\n", "no checksum"},
    };
    for (const Case& c : cases) {
        resetOwnShipStateForTesting();
        EXPECT_EQ(feed(0, c.text), 0) << c.what;
        EXPECT_EQ(ownShipState().heading, 0.0) << c.what;
    }
    // The counts add up over the whole loop, because resetting the own-ship state does not touch
    // the parser statistics: three faulty checksums and one that is absent.
    EXPECT_EQ(inputParser().stats(0).badChecksum, 3u);
    EXPECT_EQ(inputParser().stats(0).missingChecksum, 1u);
    EXPECT_EQ(inputParser().stats(0).sentences, 0u);
}

TEST_F(InputParserTest, SentenceWithoutChecksumIsTakenOnlyWithoutTrackControl) {
    // Autopilot kind 3 (no track control) keeps talkers older than NMEA 0183 2.0 that send no "*hh";
    // kinds 0..2 drop such a sentence. A checksum that is there is checked with every kind.
    struct Case {
        std::uint8_t kind;
        const char* text;
        bool taken;
    };
    // The checksum is the XOR of the characters between "$" and "*", which for this sentence gives
    // 2D. The last row also shows that a lone LF ends a sentence.
    const Case cases[] = {
        {0, "$HEHDT,200.0,T\r\n", false},    {1, "$HEHDT,200.0,T\r\n", false},
        {2, "$HEHDT,200.0,T\r\n", false},    {3, "$HEHDT,200.0,T\r\n", true},
        {3, "$HEHDT,200.0,T*00\r\n", false}, {3, "$HEHDT,200.0,T*2\r\n", false},
        {3, "$HEHDT,200.0,T*2D\r\n", true},  {0, "$HEHDT,200.0,T*2D\r\n", true},
        {3, "$HEHDT,123.4,T\n", true},
    };
    for (const Case& c : cases) {
        // Clears the statistics, so each case can expect a count of exactly 0 or 1.
        inputParser().reset();
        settingsImage().set(SettingsFields::tc_ap_type, c.kind);
        sensor(5, 1, 20);
        resetOwnShipStateForTesting();
        EXPECT_EQ(feed(0, c.text), c.taken ? kParseNewHeading : 0) << int(c.kind) << " " << c.text;
        EXPECT_EQ(ownShipState().heading != 0.0, c.taken) << int(c.kind) << " " << c.text;
        EXPECT_EQ(inputParser().stats(0).sentences, c.taken ? 1u : 0u) << int(c.kind) << " " << c.text;
    }
}

TEST_F(InputParserTest, PlottingSentencesMayComeWithoutChecksum) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{0});
    // Kind 0 drops a heading sentence without checksum but lets this one through. The two
    // sentences carry different orientations, so the second check cannot pass on the value of the
    // first.
    feed(0, "$PRTNS,P,59.5,10.25,45.0\r\n");
    EXPECT_DOUBLE_EQ(proprietaryState().plotReferenceOrientation, 45.0);
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});
    feed(0, "$PRTNS,P,59.5,10.25,90.0\r\n");
    EXPECT_DOUBLE_EQ(proprietaryState().plotReferenceOrientation, 90.0);
}

TEST_F(InputParserTest, LostLineEndNeverMergesTwoSentences) {
    // The first sentence lost its CR LF and its checksum; a "$" inside a sentence starts a new one.
    const std::string merged = "$HEHDT,111.0," + nmea("$HEHDT,222.0,T");
    // The unfinished 111.0 sentence is given up at the second "$" and counted as broken; its value
    // never reaches the own-ship state.
    EXPECT_EQ(feed(0, merged), kParseNewHeading);
    EXPECT_DOUBLE_EQ(ownShipState().heading, 222.0);
    EXPECT_EQ(inputParser().stats(0).broken, 1u);

    // A "!" does the same, also in the middle of a chunk.
    resetOwnShipStateForTesting();
    const std::string s = nmea("$HEHDT,10.0,T");
    // The first nine bytes are "$HEHDT,10", followed by an unfinished "!" sentence and then the
    // whole one. Each start character discards what was collected before it, so only the last
    // sentence counts.
    EXPECT_EQ(feed(0, s.substr(0, 9) + "!AIVDM,1,1" + s), kParseNewHeading);
    EXPECT_DOUBLE_EQ(ownShipState().heading, 10.0);
}

TEST_F(InputParserTest, OverlongSentenceIsDroppedAndTheNextOneTaken) {
    // The text is 185 characters long before the checksum. It has to be dropped as a whole, since
    // a shortened sentence could still hold a readable heading.
    std::string longSentence = "$HEHDT,123.4,T," + std::string(170, '1');
    EXPECT_EQ(feed(0, nmea(longSentence)), 0);
    EXPECT_EQ(inputParser().stats(0).overlong, 1u);
    // The 5000 bytes contain no start character, so they are skipped, and the sentence right
    // behind them needs no line end in between.
    EXPECT_EQ(feed(0, std::string(5000, 'x') + nmea("$HEHDT,1.5,T")), kParseNewHeading);
    EXPECT_DOUBLE_EQ(ownShipState().heading, 1.5);
}

TEST_F(InputParserTest, TalkerOutsideTheTableIsStillDispatched) {
    sensor(5, 1, 20);
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});
    EXPECT_EQ(feed(0, nmea("$QQHDT,45.0,T")), kParseNewHeading);
    EXPECT_DOUBLE_EQ(ownShipState().heading, 45.0);
}

TEST_F(InputParserTest, OtherSentencesGoToTheRegisteredHandlerWithPortAndRawText) {
    RecordingHandler handler;
    SetOtherSentenceHandler(&handler);
    EXPECT_EQ(feed(13, nmea("!AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0")), kParseTargetsChanged);
    EXPECT_EQ(feed(13, nmea("$AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0")), 0);   // "$" VDM is unknown
    EXPECT_EQ(feed(2, nmea("$RATTM,01,1.5,45.0,T,10.0,90.0,T,0.5,12.0,N,A,T,,123456.00,A")), kParseTargetsChanged);
    // The handler is a local object, so it is unregistered before it goes out of scope. Doing this
    // ahead of the ASSERT matters, as a failed ASSERT leaves the test at once.
    SetOtherSentenceHandler(nullptr);
    ASSERT_EQ(handler.seen.size(), 2u);
    // The handler gets the text with its start character but without the checksum and line end,
    // along with the index of the port.
    EXPECT_EQ(handler.seen[0], "AI|VDM|!AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0|13");
    EXPECT_EQ(handler.seen[1].substr(0, 18), "RA|TTM|$RATTM,01,1");
    EXPECT_EQ(feed(13, nmea("!AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0")), 0);   // no handler: dropped
}

TEST_F(InputParserTest, ReplayModeIgnoresEverySentence) {
    // The sentence itself is valid and its sensor is configured, so replay mode is the only reason
    // for it to be ignored.
    mainWindow.replay = true;
    EXPECT_EQ(feed(0, nmea("$HEHDT,123.4,T")), 0);
    EXPECT_EQ(ownShipState().heading, 0.0);
}

TEST_F(InputParserTest, PortOutsideTheTableAndBinaryNoiseAreHarmless) {
    const std::string s = nmea("$HEHDT,123.4,T");
    EXPECT_EQ(inputParser().Parse(-1, s.data(), s.size()), 0);
    EXPECT_EQ(inputParser().Parse(18, s.data(), s.size()), 0);
    std::string noise;
    // 7919 is odd, so every 256 steps run through all byte values once, among them "$", "!", "*"
    // and the line ends. The sequence is the same in each run.
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919) & 0xFF));
    (void)feed(0, noise);
    // The leading line end closes whatever the noise left open, so the sentence after it starts
    // from a known state.
    EXPECT_EQ(feed(0, "\r\n" + s), kParseNewHeading);
}

TEST_F(InputParserTest, EveryByteFromTheDisplayMonitorPortRestartsItsCountdown) {
    sensor(30, 14);   // display monitor on link 2 (index 13)
    (void)feed(13, "x");
    // A single "x" is not a sentence, yet it restarts the countdown: for this port any traffic
    // counts as a sign of life.
    EXPECT_EQ(sensorTimeouts().value(18), 30);
    EXPECT_TRUE(alerts.has({'S', 18, 1, {}}));
}

}  // namespace
}  // namespace orveld
