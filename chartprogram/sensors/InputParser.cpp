/*
 * Assembles sentences from raw port bytes, checks them and hands the accepted ones to a handler.
 * Parse feeds one character at a time into the port's Assembler, which lives between calls, so a
 * sentence may be split over several chunks. It builds two texts side by side: raw, as received,
 * and token, in which fields are separated by blanks. At the end of a sentence finish tests the
 * checksum and the code and picks the handler by code; the handlers' result bits are combined by
 * OR and returned.
 */
#include "chartprogram/sensors/InputParser.h"

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <cstring>

namespace orveld {

namespace {

// IEC 61162-1 talkers the program knows, three characters each with the start character.
constexpr std::string_view kTalkers = "$GP$LC$EC$EI$GL$GN$IN$II$SN!AI$HC$HE$HN$RA$SD$VD$VM$VW$WI$TI";
// Sentence formatters, six characters each; VDM, VDO and TTD only with "!".
constexpr std::string_view kSentences =
    "$??GGA$??GLL$??VTG$??RMC$??TTM$??HDT$??GNS$??DPT$??DBT$??MTW$??RSD$??OSD$??VHW$??ZDA$??MWV$??ROT"
    "$??WPL$??RTE$??VBW$??ALR$??ABK!??VDM!??VDO$??DTM$??RSA$??BRG$??THS$??NRX$??ACK$??VDR$??ALF$??ACN"
    "$??HBT$??ALC$??ARC!??TTD$??TLB";

constexpr int kMonitorSensorSlot = 30;
constexpr int kAutopilotSensorSlot = 29;
constexpr int kMonitorTimeoutSlot = 18;

bool isOwnShipCode(int code) {
    switch (code) {
    case SentenceCode::GGA: case SentenceCode::GLL: case SentenceCode::VTG: case SentenceCode::RMC:
    case SentenceCode::HDT: case SentenceCode::GNS: case SentenceCode::DPT: case SentenceCode::DBT:
    case SentenceCode::MTW: case SentenceCode::VHW: case SentenceCode::ZDA: case SentenceCode::MWV:
    case SentenceCode::ROT: case SentenceCode::VBW: case SentenceCode::DTM: case SentenceCode::THS:
        return true;
    default:
        return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Sentences that may arrive without "*hh": the two external plotting systems and, with autopilot
// kind 0, its course-to-steer and rate sentences. Without track control (autopilot kind 3) every
// sentence may: such installations keep talkers older than NMEA 0183 2.0, which send no checksum (a
// gyro's "$HEHDT,123.4,T"). A checksum that is present is checked whatever the kind.
bool checksumOptional(int code, int tcApType) {
    if (tcApType == 3) return true;
    if (code == SentenceCode::PRTNS || code == SentenceCode::DN) return true;
    if ((code == SentenceCode::IICTS || code == SentenceCode::PADRT) && tcApType == 0) return true;
    return false;
}

}  // namespace

int TalkerIndexOf(std::string_view start3) {
    if (start3.size() != 3) return 99;
    // Steps by whole entries, so a match cannot straddle two of them; the result is one-based,
    // with $GP as 1 and !AI as 10.
    for (std::size_t i = 0; i + 3 <= kTalkers.size(); i += 3) {
        if (kTalkers.substr(i, 3) == start3) return static_cast<int>(i / 3 + 1);
    }
    return 99;
}

int SentenceCodeOf(std::string_view address6) {
    if (address6.size() != 6) return 0;
    char pattern[6] = {address6[0], '?', '?', address6[3], address6[4], address6[5]};
    const std::string_view p(pattern, 6);
    for (std::size_t i = 0; i + 6 <= kSentences.size(); i += 6) {
        if (kSentences.substr(i, 6) == p) return static_cast<int>(i / 6 + 1);
    }
    return 0;
}

InputParser::InputParser() = default;

void InputParser::reset() {
    m_ports = {};
    m_stats = {};
}

const PortParseStats& InputParser::stats(int port) const {
    static const PortParseStats kNone{};
    return port >= 0 && port < kPortSlots ? m_stats[static_cast<std::size_t>(port)] : kNone;
}

void InputParser::start(Assembler& a, char c) {
    a.inSentence = true;
    a.identified = false;
    a.tokenLength = 0;
    a.code = 0;
    a.talkerIndex = 99;
    a.checksum = 0;
    a.starPosition = -1;
    a.afterStar = 0;
    a.rawLength = 0;
    a.rawStar = -1;
    a.previous = 0;
    (void)c;
}

int InputParser::Parse(int port, const char* bytes, std::size_t length) {
    if (port < 0 || port >= kPortSlots || bytes == nullptr) return 0;
    Assembler& a = m_ports[static_cast<std::size_t>(port)];
    PortParseStats& st = m_stats[static_cast<std::size_t>(port)];
    const SettingsImage& settings = settingsImage();
    const bool monitorPort = SensorOnPort(kMonitorSensorSlot, port);
    const int tcApType = settings.get(SettingsFields::tc_ap_type);
    const bool trackControl = tcApType != 3;
    const bool autopilotPort = trackControl && SensorOnPort(kAutopilotSensorSlot, port);
    int mask = 0;

    for (std::size_t i = 0; i < length; ++i) {
        char c = bytes[i];
        if (c == '$' || c == '!') {
            // A start character inside a sentence means its end was lost: drop the broken part
            // and start again, so two sentences never merge into one.
            if (a.inSentence) ++st.broken;
            start(a, c);
        } else if (a.inSentence && a.starPosition >= 0) {
            // Two checksum characters follow "*"; the third character ends the sentence
            // whatever it is (normally CR).
            if (a.afterStar < 2) {
                // A CR that comes too early is stored here as well; it then ends the sentence
                // below, and hexValue rejects it.
                a.hex[a.afterStar] = c;
                ++a.afterStar;
            } else {
                c = '\r';
            }
        } else if (a.inSentence && c == '*') {
            // finish cuts token back to this length, because the star itself is still appended
            // below.
            a.starPosition = a.tokenLength;
            a.rawStar = a.rawLength;
        } else if (a.inSentence && c != '\r' && c != '\n') {
            // Runs on the character as received, before blanks and commas are replaced below.
            a.checksum ^= static_cast<std::uint8_t>(c);
        }
        // Every byte counts, even outside a sentence.
        if (monitorPort) RestartSensorTimeout(kMonitorTimeoutSlot, 30);
        if (!a.inSentence) continue;

        // Identification at token lengths 3, 5 and 6 (before the next character is appended).
        if (a.tokenLength == 3) {
            a.talkerIndex = TalkerIndexOf(std::string_view(a.token, 3));
        } else if (a.tokenLength == 5) {
            // These addresses are recognised at five characters; identified then keeps the
            // six-character lookup from replacing the code.
            const std::string_view t(a.token, 5);
            if (t == "$DNCN" || t == "$DNPS" || t == "$DNPE") {
                a.identified = true;
                a.code = SentenceCode::DN;
            }
        } else if (a.tokenLength == 6 && !a.identified) {
            const std::string_view t(a.token, 6);
            a.code = ProprietaryCodeOf(t, autopilotPort, tcApType);
            if (a.code == 0) a.code = SentenceCodeOf(t);
            if (a.code != 0) a.identified = true;
        }

        if (a.starPosition < 0 && c != '\r' && c != '\n' && a.rawLength < kMaxSentenceLength) {
            a.raw[a.rawLength++] = c;
        }

        // An LF after the CR finds inSentence false and is skipped, so a sentence is finished
        // once.
        if (c == '\r' || c == '\n') {
            a.inSentence = false;
            mask |= finish(port, a);
            continue;
        }
        if (a.starPosition >= 0 && a.tokenLength > a.starPosition) continue;   // checksum characters

        // Blanks mark field borders in token, so a received blank becomes an underscore, except in
        // ROT.
        if (c == ' ' && a.code != SentenceCode::ROT) c = '_';
        if (c == ',') {
            // An empty field between two commas is filled with 0 so that it still takes up a
            // place: $GPGGA,12,,N becomes $GPGGA 12 0 N.
            if (a.previous == ',') a.token[a.tokenLength++] = '0';
            a.previous = ',';
            c = ' ';
        } else {
            a.previous = c;
        }
        a.token[a.tokenLength++] = c;
        // The test follows the write, and a comma can add two characters, so token needs room for
        // kMaxSentenceLength + 2. The rest of an overlong sentence is skipped until the next start
        // character.
        if (a.tokenLength > kMaxSentenceLength) {
            a.inSentence = false;
            a.tokenLength = 0;
            ++st.overlong;
        }
    }
    return mask;
}

// Each call raises exactly one of the port's counters. The checksum is tested before anything
// else, so a damaged sentence counts as bad even when its code is unknown.
int InputParser::finish(int port, Assembler& a) {
    PortParseStats& st = m_stats[static_cast<std::size_t>(port)];
    a.token[a.tokenLength] = 0;
    const int tcApType = settingsImage().get(SettingsFields::tc_ap_type);
    if (a.starPosition >= 0) {
        // start does not clear hex, so afterStar tells which digits belong to this sentence. The
        // digits 4F give 4 and 15, that is 79.
        const int hi = a.afterStar >= 1 ? hexValue(a.hex[0]) : -1;
        const int lo = a.afterStar >= 2 ? hexValue(a.hex[1]) : -1;
        if (hi < 0 || lo < 0 || ((hi << 4) | lo) != a.checksum) {
            ++st.badChecksum;
            return 0;
        }
        a.tokenLength = a.starPosition;
        a.token[a.tokenLength] = 0;
    } else if (a.code != 0 && !checksumOptional(a.code, tcApType)) {
        // Only a known code is counted here; an unknown one without a checksum goes on to ignored.
        ++st.missingChecksum;
        return 0;
    }
    // The last field may have left a trailing blank ("...,A,*"): harmless for the field scans.
    if (a.code == 0 || a.tokenLength < 6) {
        ++st.ignored;
        return 0;
    }
    // In replay mode port input is dropped only here, after the checksum tests have updated their
    // counters.
    if (auto* mw = sensorLinks().mainWindow; mw && mw->ReplayMode()) {
        ++st.ignored;
        return 0;
    }
    ++st.sentences;
    const int rawEnd = a.rawStar >= 0 ? a.rawStar : a.rawLength;
    ParsedSentence s;
    s.port = port;
    s.code = a.code;
    s.talkerIndex = a.talkerIndex;
    s.token = a.token;
    s.raw = std::string_view(a.raw, static_cast<std::size_t>(rawEnd));

    int mask = 0;
    // Relies on the proprietary codes being numbered from PESSD upwards, above the standard ones.
    if (a.code >= SentenceCode::PESSD) {
        return HandleProprietarySentence(s);
    }
    // OSD: the radar part (other handler) first, then the own-ship part.
    if (!isOwnShipCode(a.code) || a.code == SentenceCode::OSD) {
        if (OtherSentenceHandler* other = GetOtherSentenceHandler()) {
            // Splits the address by position: $RATTM gives talker RA and id TTM.
            const std::string_view id = s.raw.size() >= 6 ? s.raw.substr(3, 3) : std::string_view{};
            if (other->Handles(id)) {
                InputSentence in;
                in.port = port;
                in.talker = s.raw.substr(1, 2);
                in.id = id;
                in.text = s.raw;
                mask |= other->Handle(in);
            }
        }
    }
    if (isOwnShipCode(a.code) || a.code == SentenceCode::OSD) mask |= HandleOwnShipSentence(s);
    return mask;
}

InputParser& inputParser() {
    static InputParser parser;
    return parser;
}

// Parses the port's current chunk without marking it as used, so calling it twice for one chunk
// would handle the same bytes twice.
int ParseInputSentence(int port) {
    if (port < 0 || port >= kPortSlots) return 0;
    const PortChunk& chunk = portTable().chunk(port);
    return inputParser().Parse(port, chunk.bytes.data(), chunk.length);
}

}  // namespace orveld
