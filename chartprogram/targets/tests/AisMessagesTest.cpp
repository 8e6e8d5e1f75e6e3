// AIS messages and own voyage data: the sentences byte for byte (checksums computed here), as the AIS
// transponder reads them at the far end of a pseudo-terminal on the AIS port, the message history in the
// info set, and what the operator is told when nothing could be sent.
#include "TargetWindowTestSupport.h"

#include "chartprogram/common/NetworkLinkSender.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/targets/AisMessageHistory.h"
#include "chartprogram/targets/AisPortOutput.h"
#include "chartprogram/targets/TargetTexts.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"

#include <chrono>
#include <cstdio>

namespace orveld {
namespace {

using namespace testsupport;
using namespace std::chrono_literals;

// The sentence with "*hh" and CR LF, the checksum computed independently of the program.
std::string closed(const std::string& body) {
    unsigned sum = 0;
    // The sum starts at index 1 because the leading '!' or '$' is not part of the checksum.
    for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
    // Room enough: '*', two hex digits, CR, LF and the terminating zero take six bytes, as the XOR
    // of bytes never exceeds FF.
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return body + tail;
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A normal message carries 28 bits ahead of its text, and each character adds 6. "A" makes 34
// bits, which fill six symbols of 6 bits with 2 bits left over; that remainder is the 2 at the end
// of the sentence.
TEST(AisMessageSentences, BroadcastNormalSymbolsAndArmour) {
    const std::vector<std::uint8_t> symbols = AisMessageSymbols("A", false, 257123456);
    EXPECT_EQ(symbols, (std::vector<std::uint8_t>{26, 16, 1, 0, 40, 4}));
    EXPECT_EQ(RegionalIdentifier(257123456), 257);
    EXPECT_EQ(RegionalIdentifier(0), 0);
    // The identifier is the first three digits of the number whatever its length, so 2570 also
    // gives 257.
    EXPECT_EQ(RegionalIdentifier(2570), 257);

    AisMessageRequest r;
    r.broadcast = true;
    r.channel = 3;
    r.ownMmsi = 257123456;
    r.text = "A";
    // 26 'J', 16 '@', 1 '1', 0 '0', 40 '`', 4 '4'
    EXPECT_EQ(ComposeAisMessageSentences(r), std::vector<std::string>{closed("!AIBBM,1,1,0,3,8,J@10`4,2")});
}

// Safety text has no bits ahead of it, so three characters make three symbols and no fill bits.
// 'S' is 19 and is sent as character 19 + 48 = 67, 'C'; 'O' is 15 and becomes 63, '?'. The message
// number is 14 here, where a normal broadcast has 8.
TEST(AisMessageSentences, SafetyTextIsOneArmouredCharacterEach) {
    AisMessageRequest r;
    r.broadcast = true;
    r.safety = true;
    r.channel = 1;
    r.text = "SOS";
    EXPECT_EQ(ComposeAisMessageSentences(r), std::vector<std::string>{closed("!AIBBM,1,1,0,1,14,C?C,0")});
    // Lower case is sent upper case.
    r.text = "sos";
    EXPECT_EQ(ComposeAisMessageSentences(r), std::vector<std::string>{closed("!AIBBM,1,1,0,1,14,C?C,0")});
}

// The share of the first sentence depends on the total. Up to 108 symbols it takes at most 48 and
// the second up to 60; from 109 on three sentences are needed, with at most 42, 54 and 54, which
// together make the 150 character limit.
TEST(AisMessageSentences, SplittingByTheSymbolCount) {
    struct Case {
        std::size_t characters;
        std::vector<int> parts;
    };
    const Case cases[] = {{48, {48}}, {49, {48, 1}}, {108, {48, 60}}, {109, {42, 54, 13}}, {150, {42, 54, 54}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        AisMessageRequest r;
        r.broadcast = false;
        r.destMmsi = 211000123;
        // Safety text makes one symbol per character, so the character counts in the table are
        // also symbol counts.
        r.safety = true;
        r.channel = 2;
        r.sequentialId = 1;
        r.text = repeat('K', c.characters);
        const std::vector<std::string> out = ComposeAisMessageSentences(r);
        ASSERT_EQ(out.size(), c.parts.size());
        const int total = static_cast<int>(c.parts.size());
        for (int k = 0; k < total; ++k) {
            const std::string part = repeat(ArmourSymbol('K'), static_cast<std::size_t>(c.parts[static_cast<std::size_t>(k)]));
            // Only the first sentence names the destination, channel and message number. Later
            // ones leave these fields empty but keep their commas, so the receiver joins them by
            // total, sentence number and sequential identifier.
            const std::string body =
                k == 0 ? "!AIABM," + std::to_string(total) + ",1,1,211000123,2,12," + part + ",0"
                       : "!AIABM," + std::to_string(total) + "," + std::to_string(k + 1) + ",1,,,," + part + ",0";
            EXPECT_EQ(out[static_cast<std::size_t>(k)], closed(body));
        }
    }
    // A "Normal" text of 44 characters is 49 symbols: two sentences, the last with 2 fill bits.
    AisMessageRequest n;
    n.broadcast = true;
    // 28 + 44 * 6 = 292 bits. The first 48 symbols take 288, and the remaining 4 bits need one
    // more symbol with 2 fill bits.
    n.text = repeat('B', 44);
    n.ownMmsi = 257000000;
    const std::vector<std::string> two = ComposeAisMessageSentences(n);
    ASSERT_EQ(two.size(), 2u);
    // The fill count belongs to the last sentence; the ones before it are made of whole symbols
    // and report 0.
    EXPECT_NE(two[0].find(",0*"), std::string::npos);
    EXPECT_NE(two[1].find(",2*"), std::string::npos);
    EXPECT_EQ(SplitSymbolCounts(49), (std::vector<int>{48, 1}));
}

TEST(AisMessageSentences, FilteredTextCannotInjectSentenceCharacters) {
    // The text filter changes to upper case and drops control characters and bytes outside the
    // six-bit set, but it keeps '!', '*', ',' and '$'. It is the armouring that turns those into
    // other characters, for example '!' (33) into 'Q' and '*' (42) into 'b'.
    EXPECT_EQ(FilterAisMessageText("ab!*,\r\n$\x01\xB0zz"), "AB!*,$ZZ");
    EXPECT_EQ(FilterAisMessageText(repeat('x', 200)).size(), kAisMessageMaxLength);
    EXPECT_EQ(FilterAisMessageText("{|}~"), "");
    AisMessageRequest r;
    r.safety = true;
    // This text goes into the request unfiltered, so composing must itself cope with line ends and
    // high bytes.
    r.text = "A!*,\x8A\xFF\r\nZ";
    for (const std::string& s : ComposeAisMessageSentences(r)) {
        const std::string payload = s.substr(0, s.find('*'));
        for (const char c : payload.substr(1)) EXPECT_TRUE(c != '!' && c != '$' && c != '*' && c >= 32 && c < 127) << s;
    }
    // The key filter: typing.
    EXPECT_EQ(FilterAisMessageKey('a', 0), 'A');
    EXPECT_EQ(FilterAisMessageKey(' ', 0), ' ');
    EXPECT_EQ(FilterAisMessageKey('{', 0), std::nullopt);
    EXPECT_EQ(FilterAisMessageKey('\r', 0), std::nullopt);
    EXPECT_EQ(FilterAisMessageKey('A', 150), std::nullopt);
    // Backspace passes even at the full 150 characters; otherwise a full message could not be
    // shortened.
    EXPECT_EQ(FilterAisMessageKey('\b', 150), '\b');
}

TEST(AisMessageSentences, VoyageDataFieldsAndClamps) {
    EXPECT_EQ(ParseEtaField("31.12  23:59"), (VoyageEta{31, 12, 23, 59}));
    // Each part is limited on its own: day 31, month 12, hour 24, minute 60. An hour that ends at
    // 24 also forces the minute to 60, which is why the 10 is lost here, while 12:61 in the next
    // case keeps its hour.
    EXPECT_EQ(ParseEtaField("40.13  25:10"), (VoyageEta{31, 12, 24, 60}));
    EXPECT_EQ(ParseEtaField("21.03  12:61"), (VoyageEta{21, 3, 12, 60}));
    EXPECT_EQ(ParseEtaField(" 5. 3   7: 5"), (VoyageEta{5, 3, 7, 5}));
    EXPECT_EQ(ParseEtaField(""), (VoyageEta{0, 0, 0, 0}));
    EXPECT_EQ(ParsePersonsField("9000"), 8191);
    EXPECT_EQ(ParsePersonsField("12"), 12);
    EXPECT_EQ(ParsePersonsField("x"), 0);
    // The clamp functions return a text only when the field has to be rewritten; no value means
    // the entry can stay as typed.
    EXPECT_EQ(ClampPersonsText("8192"), std::optional<std::string>("8191"));
    EXPECT_EQ(ClampPersonsText("8191"), std::nullopt);
    EXPECT_DOUBLE_EQ(ParseDraughtField("30.1"), 25.5);
    EXPECT_DOUBLE_EQ(ParseDraughtField(" 7.4"), 7.4);
    EXPECT_DOUBLE_EQ(ParseDraughtField("__._"), 0.0);
    EXPECT_EQ(ClampDraughtText("25.6"), std::optional<std::string>("25.5"));
    // The cargo index supplies the second digit for types that have cargo categories, so 19 with 2
    // gives 72. Type index 7 is the fixed code 36 and ignores the cargo, and index 22 leaves the
    // field empty.
    EXPECT_EQ(VoyageTypeField(19, 2), "72");
    EXPECT_EQ(VoyageTypeField(22, 0), "");
    EXPECT_EQ(VoyageTypeField(7, 6), "36");
    // An empty destination is sent as one space, so the field is never left empty.
    EXPECT_EQ(VoyageDestinationField(""), " ");
    EXPECT_EQ(VoyageDestinationField("oslo"), "OSLO");
    // Characters that would break up the sentence are written as '^' and their hex code: ',' is 2C
    // and '*' is 2A.
    EXPECT_EQ(VoyageDestinationField("A,B*C"), "A^2CB^2AC");

    VoyageData v;
    v.typeIndex = 19;
    v.cargoIndex = 2;
    v.draughtMetres = 12.25;
    v.persons = 21;
    v.destination = "NEW YORK";
    v.eta = ParseEtaField("40.13  25:10");
    v.statusIndex = 9;
    // 12.25 lies exactly between two tenths and comes out as 12.2. The clamped arrival splits into
    // the time 246000, then day 31 and month 12.
    EXPECT_EQ(ComposeVoyageDataSentence(v), closed("$AIVSD,72,12.2,21,NEW YORK,246000,31,12,9,"));

    std::array<std::string, kRememberedDestinations> list{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    // The entry is cut to 20 characters and put in front. The others move down one place and the
    // last, J, drops out.
    RememberDestination(list, "A DESTINATION LONGER THAN TWENTY");
    EXPECT_EQ(list[0], "A DESTINATION LONGER");
    EXPECT_EQ(list[1], "A");
    EXPECT_EQ(list[9], "I");
    RememberDestination(list, "");
    EXPECT_EQ(list[0], "");
}

TEST(AisMessageSentences, SequentialIdentifierWraps) {
    // The counter is shared by the whole program, so it is reset to make the expected identifiers
    // independent of tests run earlier.
    ResetSequentialMessageIdForTesting();
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(TakeSequentialMessageId());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(ComposeAisAcknowledgement(7), closed("$AIACK,7"));
}

TEST(AisMessageHistoryHeaders, MmsiAtOffset17) {
    // The date and time take 17 characters (10 + 2 + 5), and the MMSI is read from there. Text
    // without a number, a header that is too short and a number too large for an MMSI all give 0.
    EXPECT_EQ(HeaderMmsi("14.12.2025  20:00  257123456  Addr."), 257123456);
    EXPECT_EQ(HeaderMmsi("14.12.2025  20:00  Broadcast   Tx"), 0);
    EXPECT_EQ(HeaderMmsi("short"), 0);
    EXPECT_EQ(HeaderMmsi("14.12.2025  20:00  99999999999999999999"), 0);
    const std::string h = SentMessageHeader(1767268800, false, "211000123", true);
    EXPECT_EQ(h.size(), 17u + 2 + 9 + 2 + 7);
    EXPECT_EQ(h.substr(17), "  211000123  Tx Safe");
    EXPECT_EQ(SentMessageHeader(1767268800, true, "", false).substr(17), "  Broadcast   Tx");
}

// The window's message page and voyage page sending to the AIS port.
class AisMessagePageTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        serial::clearDevicePaths();
        // Device paths are set by COM number, one higher than the port index. The program opens
        // the slave end, and the tests read what it sent at the other.
        serial::setDevicePath(kPort + 1, pty.slavePath());
        ASSERT_TRUE(portTable().OpenComPort(kPort));
        portTable().SetOpenFlag(kPort, true);
        dispatcher.aisSendPort = kPort;
        Arpa_typ& own = w.table[kOwnAisSlot];
        own.kind = kTargetMessageSource;
        own.ais_mmsi = 257123456;
        // Positions are held in units of 1/600000 degree, which puts the own ship at 10 degrees
        // longitude and 59 degrees latitude.
        own.lon = 10 * 600000;
        own.lat = 59 * 600000;
        // Draught is held in tenths of a metre: 74 appears as " 7.4" on the voyage page.
        own.static_data.draught = 74;
        CopyText(own.static_data.destination, "BERGEN");
        own.static_data.ship_type = 72;
        own.nav_status = 0;
        vessel = &put(30, kTargetAisVessel, 211000123);
        vessel->channel = 'B';
    }
    void TearDown() override {
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        // A test may have registered a sender that lives on its own stack, so the global pointer
        // is cleared here.
        setNetworkLinkSender(nullptr);
        TargetWindowFixture::TearDown();
    }
    // Reads with a 150 ms timeout, so an empty result means that nothing arrived in that time.
    std::string received() { return pty.readAll(150ms); }

    static constexpr int kPort = 3;   // COM4
    testing::PtyPair pty;
    Arpa_typ* vessel = nullptr;
};

TEST_F(AisMessagePageTest, AddressedMessageReachesThePortAndTheHistory) {
    show(30);
    model->btnMessClick(true);
    EXPECT_EQ(model->view().channel, 2);   // the target's channel letter B
    EXPECT_EQ(model->view().page, TargetPage::Mess);
    model->btnNewClick();
    EXPECT_EQ(model->view().historyText, "Message to 211000123");
    EXPECT_EQ(model->view().height, TargetWindowHeight::Full);
    // The safety choice turns the addressed message into number 12 and its text into one symbol
    // per character.
    model->SetSafety(true);
    model->memoTxtChange("sos");
    model->btnSendClick();
    EXPECT_EQ(received(), closed("!AIABM,1,1,0,211000123,2,12,C?C,0"));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(model->view().height, TargetWindowHeight::Small);

    // The history of that vessel now lists it; another vessel's does not.
    const std::vector<std::string> list = FillMessageHistory(false, 211000123, now);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], SentMessageHeader(now, false, "211000123", true));
    // The history keeps the upper-case text that was sent, not what was typed.
    EXPECT_EQ(ReadHistoryMessage(false, 0, list[0], now), std::optional<std::string>("SOS"));
    EXPECT_TRUE(FillMessageHistory(false, 211000124, now).empty());
}

TEST_F(AisMessagePageTest, BroadcastsUseTheSequentialIdentifierAndChannel) {
    show(kOwnAisSlot);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        model->btnMessClick(true);
        // The fifth message goes out with channel 0 to show that the choice "none" reaches the
        // sentence. Its identifier is 0 again, as i % 4 expects.
        model->SetChannel(i == 4 ? 0 : 3);
        model->btnNewClick();
        EXPECT_EQ(model->view().historyText, "Broadcast message");
        model->memoTxtChange("A");
        model->btnSendClick();
        expected += closed("!AIBBM,1,1," + std::to_string(i % 4) + "," + (i == 4 ? "0" : "3") + ",8,J@10`4,2");
        // Messages are stored under the second they were sent, so moving the clock on gives each
        // its own entry.
        now += 1;
    }
    EXPECT_EQ(received(), expected);
    // The own-ship record lists every message.
    EXPECT_EQ(FillMessageHistory(true, 0, now).size(), 5u);
}

TEST_F(AisMessagePageTest, HistoryOlderThan31DaysIsDeletedWhenAListIsFilled) {
    // 32 days lie just past the limit. The other two entries are recent and differ in their
    // vessel, so the vessel's own list must hold one and the own-ship list both.
    StoreSentMessage(&store, now - 32 * 86400, SentMessageHeader(now - 32 * 86400, false, "211000123", false), "OLD");
    StoreSentMessage(&store, now - 86400, SentMessageHeader(now - 86400, false, "211000123", false), "NEW");
    // This header's date need not match the storing time: the age comes from the stored key and
    // the vessel from the MMSI at offset 17.
    StoreSentMessage(&store, now - 3600, "14.12.2025  20:00  244000001  Addr.", "OTHER");
    // A met/hydro report and an object's info text in the same set are not messages.
    ASSERT_TRUE(objectDatabase().WriteInfo(992509977, 0, "met"));
    ASSERT_TRUE(objectDatabase().WriteInfo(20001, 0, "symbol info"));
    EXPECT_EQ(FillMessageHistory(false, 211000123, now).size(), 1u);
    EXPECT_EQ(FillMessageHistory(true, 0, now).size(), 2u);
    std::string text;
    // Message entries are keyed by their time in seconds, so this reads the old entry directly and
    // shows that filling the list removed it from the store, not just from the result.
    EXPECT_FALSE(objectDatabase().ReadInfo(static_cast<std::uint32_t>(now - 32 * 86400), 0, text));
    EXPECT_TRUE(objectDatabase().ReadInfo(992509977, 0, text));
    EXPECT_TRUE(objectDatabase().ReadInfo(20001, 0, text));
    // The own-ship list shows the entries newest first.
    show(kOwnAisSlot);
    model->btnMessClick(true);
    ASSERT_EQ(model->view().history.size(), 2u);
    // The first entry is selected when the page opens. OTHER was stored an hour ago and NEW a day
    // ago, so OTHER leads.
    EXPECT_EQ(model->view().messageText, "OTHER");
    model->cmbMessChange(1);
    EXPECT_EQ(model->view().messageText, "NEW");
}

TEST_F(AisMessagePageTest, AcknowledgementOfATransponderAlarm) {
    dispatcher.pendingAisAlarm = 6;
    show(kOwnAisSlot);
    model->ShowAisAlarm("ANTENNA FAULT");
    EXPECT_TRUE(model->view().ackEnabled);
    // While an alarm waits for its acknowledgement, no new message can be started.
    EXPECT_FALSE(model->view().newEnabled);
    EXPECT_EQ(model->view().historyText, "ALARM -- ALARM -- ALARM -- ALARM");
    EXPECT_EQ(model->view().messageText, "ANTENNA FAULT");
    EXPECT_EQ(model->view().page, TargetPage::Mess);
    // Showing the alarm leaves it pending. The confirm button sends the acknowledgement, sets the
    // value back to -1 and closes the window.
    EXPECT_EQ(dispatcher.pendingAisAlarm, 6);
    model->btnConfirmClick();
    EXPECT_EQ(received(), closed("$AIACK,6"));
    EXPECT_EQ(dispatcher.pendingAisAlarm, -1);
    EXPECT_FALSE(model->view().visible);
}

TEST_F(AisMessagePageTest, VoyageDataSentAndDestinationRemembered) {
    host.SetPersonsOnBoard(14);
    show(kOwnAisSlot);
    // The record's ship type 72 is taken apart into type index 19 and cargo index 2, the reverse
    // of what is done when sending.
    EXPECT_EQ(model->TypeIndex(), 19);
    EXPECT_EQ(model->CargoIndex(), 2);
    model->btnOwnClick();
    EXPECT_TRUE(model->Editing());
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysText);
    // This is a reference into the model, so later checks through v see the state after each
    // handler.
    const TargetWindowView& v = model->view();
    EXPECT_EQ(v.persons, "14");
    EXPECT_EQ(v.typeIndex, 19);
    EXPECT_EQ(v.cargoIndex, 2);
    EXPECT_TRUE(v.cargoEnabled);
    EXPECT_EQ(v.destination, "BERGEN");
    EXPECT_EQ(v.draught, " 7.4");
    EXPECT_FALSE(v.setEnabled);
    // Refreshes leave the page being edited alone.
    vessel->nav_status = 3;
    // An update must not replace the voyage page while it is edited, or the operator's entries
    // would be lost.
    model->Update();
    EXPECT_EQ(model->view().page, TargetPage::Own);

    model->edEtaChange("40.13  25:10");
    model->cmbStatusChange(kStatusNone);
    model->edPersonsChange("9999");
    EXPECT_EQ(v.persons, "8191");
    // Clearing the destination counts as a change too: it is sent as a space and remembered as an
    // empty entry.
    model->cmbDestChange("");
    EXPECT_TRUE(v.setEnabled);
    EXPECT_TRUE(v.etaChanged);
    model->btnSetClick();
    // The "none" status is sent as 9, and the persons are limited to 8191. Type and draught were
    // not touched and come from the own ship's record.
    EXPECT_EQ(received(), closed("$AIVSD,72,7.4,8191, ,246000,31,12,9,"));
    EXPECT_FALSE(model->Editing());
    EXPECT_EQ(host.PersonsOnBoard(), 8191);
    EXPECT_EQ(host.Destinations()[0], "");
    EXPECT_EQ(model->view().page, TargetPage::Ais);

    model->btnOwnClick();
    model->cmbTypeChange(7);   // "36  Sailing": no cargo category
    EXPECT_FALSE(v.cargoEnabled);
    model->cmbCargoChange(3);
    // Choosing no type also sets the cargo back to 0 and leaves the type field of the sentence
    // empty.
    model->cmbTypeChange(kTypeNone);
    EXPECT_EQ(v.cargoIndex, 0);
    model->cmbDestChange("oslo");
    model->edDraughtChange("30.0");
    EXPECT_EQ(v.draught, "25.5");
    model->btnSetClick();
    // The arrival from the first send is still used although it was not entered again, while the
    // status is back at the record's 0.
    EXPECT_EQ(received(), closed("$AIVSD,,25.5,8191,OSLO,246000,31,12,0,"));
    EXPECT_EQ(host.Destinations()[0], "OSLO");
    EXPECT_EQ(host.Destinations()[1], "");
}

// A message that cannot be sent is still kept in the history, and the operator is told both that
// it is stored and why it did not go out.
TEST_F(AisMessagePageTest, NoAisPortStoresTheMessageAndTellsTheOperator) {
    dispatcher.aisSendPort = -1;
    show(30);
    model->btnMessClick(true);
    model->btnNewClick();
    model->memoTxtChange("HELLO");
    model->btnSendClick();
    EXPECT_EQ(received(), "");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Send AIS message|The message is stored."), std::string::npos);
    EXPECT_NE(notes[0].find("not known"), std::string::npos);
    EXPECT_EQ(FillMessageHistory(false, 211000123, now).size(), 1u);
}

// Records each port and sentence, and returns a result the test can change to act out a failed
// link.
class FakeLinkSender : public NetworkLinkSender {
public:
    LinkSendResult SendOnLink(int port, std::string_view text) override {
        sent.emplace_back(port, std::string(text));
        return result;
    }
    LinkSendResult result = LinkSendResult::Sent;
    std::vector<std::pair<int, std::string>> sent;
};

TEST_F(AisMessagePageTest, NetworkLinksGoThroughTheSendOnLinkCall) {
    FakeLinkSender links;
    setNetworkLinkSender(&links);
    // Port indices from 12 on stand for network links here: 13 is link 2 and 16 is link 5, so the
    // link number is the index less 11.
    dispatcher.aisSendPort = 13;   // link 2
    show(kOwnAisSlot);
    model->btnMessClick(true);
    model->btnNewClick();
    model->memoTxtChange("A");
    model->btnSendClick();
    dispatcher.pendingAisAlarm = 2;
    model->ShowAisAlarm("X");
    model->btnConfirmClick();
    ASSERT_EQ(links.sent.size(), 2u);
    EXPECT_EQ(links.sent[0], std::make_pair(13, closed("!AIBBM,1,1,0,3,8,J@10`4,2")));
    EXPECT_EQ(links.sent[1], std::make_pair(13, closed("$AIACK,2")));
    EXPECT_TRUE(notes.empty());

    // The call is still made and recorded, but its result now has to reach the operator as a
    // message.
    links.result = LinkSendResult::NotConnected;
    show(kOwnAisSlot);
    model->btnOwnClick();
    model->btnSetClick();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("network link 2 is not connected"), std::string::npos);

    // Link 5 (index 16) has no path to the transponder.
    dispatcher.aisSendPort = 16;
    show(kOwnAisSlot);
    model->btnOwnClick();
    model->btnSetClick();
    // The third entry is the attempt on the unconnected link 2. Link 5 is turned down before the
    // sender is called, so it adds a message but no entry.
    EXPECT_EQ(links.sent.size(), 3u);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[1].find("network link 5 has no path"), std::string::npos);
    EXPECT_EQ(received(), "");
}

TEST_F(AisMessagePageTest, ReceivedMessageOpensTheMessagePage) {
    // Through the AIS input: a safety message addressed to the own ship from the vessel in slot 30.
    w.env.settings.mmsi = 257123456;
    // With no dialog attached to the decoder, the test itself makes the two model calls that
    // follow a received message.
    w.env.dialog = nullptr;
    // The decoder finds the sender's MMSI in slot 30 and selects that target, so the message page
    // opens on the vessel that sent the text.
    w.decoder.ShowAisTextMessage(211000123, 257123456, 12, "KEEP CLEAR");
    EXPECT_EQ(w.table.SelectedTarget, 30);
    model->ShowTarget();
    model->ShowAisMessage(true);
    EXPECT_TRUE(model->view().messageDown);
    EXPECT_TRUE(model->view().safety);
    EXPECT_EQ(host.aisButtonsPutDown, 1);
    ASSERT_EQ(model->view().history.size(), 1u);
    EXPECT_EQ(model->view().messageText, "KEEP CLEAR");
}

}  // namespace
}  // namespace orveld
