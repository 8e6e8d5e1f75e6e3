/*
 * Checks the payload decoder from single bits up to whole messages. The large test decodes a
 * recorded log through the same path as live data, ParseAisFragment, AisAssembler and
 * DecodeAisPayload, and compares each result with the values gpsd gives for that log. Small
 * helpers pick fields out of gpsd's JSON lines by text search. The remaining tests use tables of
 * hand-made inputs for armour characters, bit fields, six-bit text, positions and broken payloads.
 */
#include "chartprogram/sensors/AisPayload.h"

#include "chartprogram/sensors/AisAssembler.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orveld {
namespace {

// A field of one flat JSON object line of gpsd's decode ("key":value); nullopt when absent.
std::optional<std::string> jsonField(const std::string& line, const std::string& key) {
    // The opening quote belongs to the search text, so "type" does not match inside "shiptype".
    const std::string tag = "\"" + key + "\":";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos) return std::nullopt;
    std::size_t p = at + tag.size();
    if (p < line.size() && line[p] == '"') {
        const std::size_t end = line.find('"', p + 1);
        return line.substr(p + 1, end - p - 1);
    }
    // An unquoted value ends at the next comma or closing brace, which suits numbers and true or
    // false but not nested objects.
    const std::size_t end = line.find_first_of(",}", p);
    return line.substr(p, end - p);
}

// A missing field gives NaN, which equals nothing. The comparisons therefore fail instead of
// passing by chance, and a line without the field is not matched in the search.
double jsonNumber(const std::string& line, const std::string& key) {
    auto v = jsonField(line, key);
    return v ? std::stod(*v) : std::nan("");
}

std::string sixBitPrefix(const std::string& text, std::size_t count) {
    // Cutting comes before trimming, because the cut itself can leave a blank at the end.
    std::string s = text.substr(0, std::min(count, text.size()));
    while (!s.empty() && (s.back() == ' ' || s.back() == '@')) s.pop_back();
    return s;
}

struct Decoded {
    AisMessage msg;
    int line = 0;
};

// Returns the messages that decoded with status Ok, in log order. dropped counts only sentences
// that ParseAisFragment refused; incomplete messages and payloads with another status are passed
// over without being counted.
std::vector<Decoded> decodeSampleFile(int* dropped) {
    std::ifstream in(testing::testDataFolder() / "ais" / "sample.aivdm");
    // EXPECT is used since ASSERT works only in functions returning void. A missing file gives an
    // empty list, and the count per type at the end of the test then fails as well.
    EXPECT_TRUE(in.good());
    AisAssembler assembler;
    std::vector<Decoded> out;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] != '!') continue;
        const std::string sentence = line.substr(0, line.find('*'));
        AisFragment f;
        if (!ParseAisFragment(sentence, f)) {
            ++*dropped;
            continue;
        }
        // All sentences go in as port 0, so the log is treated as the stream of one receiver.
        auto done = assembler.Add(0, f);
        if (!done) continue;
        Decoded d;
        // For a message of several fragments this is the line of the last one, where it became
        // complete.
        d.line = lineNo;
        if (DecodeAisPayload(done->payload, done->fillBits, done->channel, d.msg) == AisPayloadStatus::Ok)
            out.push_back(d);
    }
    return out;
}

// Every message of the gpsd sample log that the decoder handles gives the values gpsd expects.
TEST(AisPayload, SampleLogDecodesToTheExpectedValues) {
    std::ifstream chk(testing::testDataFolder() / "ais" / "sample.aivdm.js.chk");
    ASSERT_TRUE(chk.good());
    std::vector<std::string> expected;
    for (std::string l; std::getline(chk, l);)
        if (!l.empty()) expected.push_back(l);

    int dropped = 0;
    const std::vector<Decoded> decoded = decodeSampleFile(&dropped);
    std::map<int, int> checkedByType;
    // First line of gpsd's output not yet used. Searching onward from here pairs repeated reports
    // of one vessel with their own lines in log order, instead of comparing each with the vessel's
    // first line.
    std::size_t cursor = 0;
    for (const Decoded& d : decoded) {
        const AisMessage& m = d.msg;
        SCOPED_TRACE("sample.aivdm line " + std::to_string(d.line) + " type " + std::to_string(m.type));
        // gpsd prints one line per message (message 24 parts A and B merged into the line of B).
        // gpsd emits a message 24 only once parts A and B of one MMSI paired up (never a lone part),
        // so those lines are looked up anywhere and a part gpsd never paired is not compared.
        const bool classBStatic = m.type == 24;
        // The list size serves as the mark for not found.
        std::size_t found = expected.size();
        for (std::size_t i = classBStatic ? 0 : cursor; i < expected.size(); ++i) {
            if (jsonNumber(expected[i], "type") == m.type && jsonNumber(expected[i], "mmsi") == m.mmsi) {
                found = i;
                break;
            }
        }
        if (classBStatic && found == expected.size()) continue;
        ASSERT_LT(found, expected.size()) << "no gpsd line for mmsi " << m.mmsi;
        const std::string& e = expected[found];
        // A message 24 may match a line far ahead or behind. Moving the cursor there would make
        // the following messages miss their lines or meet old ones.
        if (!classBStatic) cursor = found + 1;
        ++checkedByType[m.type];

        EXPECT_EQ(m.repeat, jsonNumber(e, "repeat"));
        switch (m.type) {
        case 1: case 2: case 3: case 18:
            EXPECT_TRUE(m.position_available);
            // Positions are kept in 1/10000 minute, 600000 to the degree, so 10.5 degrees is
            // 6300000.
            EXPECT_NEAR(m.lon / 600000.0, jsonNumber(e, "lon"), 1e-6);
            EXPECT_NEAR(m.lat / 600000.0, jsonNumber(e, "lat"), 1e-6);
            EXPECT_NEAR(m.cog10 / 10.0, jsonNumber(e, "course"), 1e-9);
            EXPECT_NEAR(m.sog10 / 10.0, jsonNumber(e, "speed"), 1e-9);
            // The decoder marks a missing heading with 4094 where gpsd prints 511. Other headings
            // are in tenths, so 2150 / 10 gives 215.
            EXPECT_EQ(m.heading10 == 4094 ? 511 : m.heading10 / 10, jsonNumber(e, "heading"));
            EXPECT_EQ(m.utc_second, jsonNumber(e, "second"));
            // Message 18 of class B equipment carries no navigational status.
            if (m.type != 18) {
                EXPECT_EQ(m.nav_status, jsonNumber(e, "status"));
            }
            break;
        case 5:
            EXPECT_EQ(m.static_block.imo, jsonNumber(e, "imo"));
            // The conversion to std::string makes this compare the text; a char array would
            // otherwise be compared as a pointer.
            EXPECT_EQ(std::string(m.static_block.call_sign), jsonField(e, "callsign").value());
            EXPECT_EQ(std::string(m.static_block.ship_name), jsonField(e, "shipname").value());
            EXPECT_EQ(std::string(m.static_block.destination), jsonField(e, "destination").value());
            EXPECT_EQ(m.static_block.ship_type, jsonNumber(e, "shiptype"));
            EXPECT_EQ(m.static_block.dim_bow, jsonNumber(e, "to_bow"));
            EXPECT_EQ(m.static_block.dim_stern, jsonNumber(e, "to_stern"));
            EXPECT_EQ(m.static_block.dim_port, jsonNumber(e, "to_port"));
            EXPECT_EQ(m.static_block.dim_starboard, jsonNumber(e, "to_starboard"));
            EXPECT_NEAR(m.static_block.draught / 10.0, jsonNumber(e, "draught"), 1e-9);
            EXPECT_EQ(m.dte, jsonNumber(e, "dte"));
            break;
        case 8:
            // The position in this message comes in 1/1000 minute, about 0.0000167 degree a step,
            // and is brought to the same 600000 per degree as the others. The tolerance of 0.0001
            // covers about six such steps.
            EXPECT_NEAR(m.lat / 600000.0, jsonNumber(e, "lat"), 1e-4);
            EXPECT_NEAR(m.lon / 600000.0, jsonNumber(e, "lon"), 1e-4);
            EXPECT_EQ(m.met.wind_speed, jsonNumber(e, "wspeed"));
            EXPECT_EQ(m.met.gust_speed, jsonNumber(e, "wgust"));
            EXPECT_EQ(m.met.wind_direction, jsonNumber(e, "wdir"));
            EXPECT_EQ(m.met.gust_direction, jsonNumber(e, "wgustdir"));
            EXPECT_EQ(m.met.humidity, jsonNumber(e, "humidity"));
            // The pressure is stored as transmitted, as an offset from 800 hPa: 213 stands for
            // 1013.
            EXPECT_EQ(m.met.air_pressure + 800, jsonNumber(e, "pressure"));
            break;
        case 12:
            EXPECT_EQ(m.dest_mmsi, jsonNumber(e, "dest_mmsi"));
            EXPECT_EQ(m.text, jsonField(e, "text").value());
            break;
        case 14:
            EXPECT_EQ(m.text, jsonField(e, "text").value());
            break;
        case 21:
            EXPECT_EQ(m.static_block.ship_type, jsonNumber(e, "aid_type"));
            // The chart program reads the 20-character name, not the name extension.
            EXPECT_EQ(std::string(m.static_block.ship_name), sixBitPrefix(jsonField(e, "name").value(), 20));
            EXPECT_NEAR(m.lon / 600000.0, jsonNumber(e, "lon"), 1e-6);
            EXPECT_NEAR(m.lat / 600000.0, jsonNumber(e, "lat"), 1e-6);
            EXPECT_EQ(m.static_block.dim_bow, jsonNumber(e, "to_bow"));
            EXPECT_EQ(m.static_block.dim_starboard, jsonNumber(e, "to_starboard"));
            EXPECT_EQ(m.utc_second, jsonNumber(e, "second"));
            // In message 21 the channel member carries flags: bit 0 for a virtual aid and bit 1
            // for an aid off its position. The channel letter passed to the decoder is not kept
            // there.
            EXPECT_EQ((m.channel & 0x01) != 0, jsonField(e, "virtual_aid").value() == "true");
            EXPECT_EQ((m.channel & 0x02) != 0, jsonField(e, "off_position").value() == "true");
            break;
        case 24:
            // Part A brings only the name; the call sign, type and dimensions are in part B. A
            // member of the other part must not be compared here.
            if (m.part == 0) {
                EXPECT_EQ(std::string(m.static_block.ship_name), jsonField(e, "shipname").value());
            } else {
                EXPECT_EQ(std::string(m.static_block.call_sign), jsonField(e, "callsign").value());
                EXPECT_EQ(m.static_block.ship_type, jsonNumber(e, "shiptype"));
                // Message 24 has no destination, so the decoder fills the field with the vendor id
                // and a fixed text, which has to match to the letter.
                EXPECT_EQ(std::string(m.static_block.destination),
                          jsonField(e, "vendorid").value() + " AiS class B");
                EXPECT_EQ(m.static_block.dim_stern, jsonNumber(e, "to_stern"));
                EXPECT_EQ(m.static_block.dim_starboard, jsonNumber(e, "to_starboard"));
                // The message has no draught either, and part B must come out with 255.
                EXPECT_EQ(m.static_block.draught, 255);
            }
            break;
        // A type the decoder newly accepts ends up here as soon as the log contains it, so it
        // needs a case of its own above and an entry in the list below.
        default:
            ADD_FAILURE() << "unexpected type decoded";
        }
    }
    // Each handled message type of the log was met (and checked) at least once.
    for (int type : {1, 2, 3, 5, 8, 12, 14, 18, 21, 24}) EXPECT_GT(checkedByType[type], 0) << "type " << type;
}

// The armour alphabet has two ranges, '0' to 'W' for 0 to 39 and '`' to 'w' for 40 to 63, so 'w'
// is 119 - 48 - 8 = 63. Characters outside give 0, the same as a real '0', and only
// IsArmourCharacter tells them apart. '\x80' is negative where char is signed.
TEST(AisPayload, ArmourValues) {
    const struct { char c; int value; bool armour; } cases[] = {
        {'0', 0, true}, {'W', 39, true}, {'`', 40, true}, {'w', 63, true},
        {'X', 0, false}, {'x', 0, false}, {'/', 0, false}, {'\x80', 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SixBitValue(c.c), c.value) << c.c;
        EXPECT_EQ(IsArmourCharacter(c.c), c.armour) << c.c;
    }
}

// "w" is six one bits. Six bits from position 3 are three ones followed by three zeros from beyond
// the end, 111000. A width above 32 or a negative start reads as 0, and as a signed field the six
// ones are -1.
TEST(AisPayload, BitFieldsBeyondThePayloadReadZero) {
    EXPECT_EQ(ReadBitField("w", 0, 6), 63u);
    EXPECT_EQ(ReadBitField("w", 3, 6), 0b111000u);
    EXPECT_EQ(ReadBitField("w", 600, 32), 0u);
    EXPECT_EQ(ReadBitField("w", 0, 33), 0u);
    EXPECT_EQ(ReadBitField("w", -1, 6), 0u);
    EXPECT_EQ(ReadSignedBitField("w", 0, 6), -1);
}

TEST(AisPayload, SixBitTextDropsTrailingBlanksAndAt) {
    // "A" = 1 -> 'A'; 32 -> ' '; 0 -> '@'.
    EXPECT_EQ(ReadSixBitText("1P0", 0, 3), "A");
    // 'P' is 32, a blank, and '0' is 0, an '@', so nothing is left of the text.
    EXPECT_EQ(ReadSixBitText("P0", 0, 2), "");
    // Found 2026-12: an aid-to-navigation name padded "IBC G BUOY@?????????" - "@" ends the text.
    EXPECT_EQ(ReadSixBitText("10w", 0, 3), "A");
    // A negative character count gives an empty text.
    EXPECT_EQ(ReadSixBitText("1", 0, -4), "");
}

// The raw fields arrive unsigned, 28 bits for longitude and 27 for latitude, and are
// sign-extended: 268435456 - 108000000 comes out as -108000000. The numbers are written even when
// the position is not available, so users of the message have to look at position_available first.
TEST(AisPayload, PositionFields) {
    const struct { std::uint32_t lon, lat; bool available; std::int32_t lonOut, latOut; } cases[] = {
        {268435455u, 0, true, -1, 0},                       // 28-bit two's complement of -1
        {108600000u, 0, false, 108600000, 0},               // 181 degrees: not available
        {0, 54600000u, false, 0, 54600000},                 // 91 degrees: not available
        {108000000u, 54000000u, true, 108000000, 54000000}, // 180 E, 90 N
        {(1u << 28) - 108000000u, (1u << 27) - 54000000u, true, -108000000, -54000000},
        {108599999u, 0, false, 108599999, 0},               // beyond 180 degrees
    };
    for (const auto& c : cases) {
        AisMessage m;
        EXPECT_EQ(ConvertAisPositionFields(c.lon, c.lat, m), c.available) << c.lon << " " << c.lat;
        EXPECT_EQ(m.position_available, c.available);
        EXPECT_EQ(m.lon, c.lonOut);
        EXPECT_EQ(m.lat, c.latOut);
    }
}

// The good payload is 28 characters, 168 bits, which is just enough: one character less or a
// single fill bit makes it too short. Fill bits must lie in 0 to 5. "4" is reported as NotUsed
// although it is as short as "5", so the type decides before the length does.
TEST(AisPayload, BrokenPayloadsAreDropped) {
    const std::string good = "15RTgt0PAso;90TKcjM8h6g208CQ";
    const struct { std::string payload; int fill; AisPayloadStatus status; } cases[] = {
        {good, 0, AisPayloadStatus::Ok},
        {"", 0, AisPayloadStatus::Empty},
        {"15RTgt0PAso;90TKcjM8h6g208CX", 0, AisPayloadStatus::BadArmour},
        {"15RTgt0PAso;90TKcjM8h6g2 8CQ", 0, AisPayloadStatus::BadArmour},
        {good, 6, AisPayloadStatus::BadFillBits},
        {good, -1, AisPayloadStatus::BadFillBits},
        {good.substr(0, 27), 0, AisPayloadStatus::TooShort},
        {good, 1, AisPayloadStatus::TooShort},
        {"5", 0, AisPayloadStatus::TooShort},
        {"<", 0, AisPayloadStatus::TooShort},   // message 12 without its header
        {"4", 0, AisPayloadStatus::NotUsed},
        {std::string(201, '1'), 0, AisPayloadStatus::TooLong},
    };
    for (const auto& c : cases) {
        AisMessage m;
        EXPECT_EQ(DecodeAisPayload(c.payload, c.fill, 'A', m), c.status) << c.payload << " fill " << c.fill;
    }
}

TEST(AisPayload, HeadingNotAvailableAndScaled) {
    AisMessage m;
    ASSERT_EQ(DecodeAisPayload("15RTgt0PAso;90TKcjM8h6g208CQ", 0, 'B', m), AisPayloadStatus::Ok);
    EXPECT_EQ(m.heading10, 2150);   // 215 degrees
    EXPECT_EQ(m.channel, 'B');
    // The same message object is decoded into again, so the 2150 of the first report must be
    // replaced by the mark for no heading and not survive.
    ASSERT_EQ(DecodeAisPayload("16SteH0P00Jt63hHaa6SagvJ087r", 0, 'A', m), AisPayloadStatus::Ok);
    EXPECT_EQ(m.heading10, 4094);   // 511: not available
    EXPECT_EQ(m.rot, -128);
}

}  // namespace
}  // namespace orveld
