// InputParser: turns the byte chunks of the 18 ports into whole NMEA 0183 / IEC 61162-1 sentences,
// one assembler per port, checks the "*hh" checksum, identifies talker and sentence, and dispatches
// each sentence: own-ship sentences to the own-ship handlers, proprietary sentences to their
// handlers, the target/route/alert/NAVTEX/bearing sentences to the registered OtherSentenceHandler
// (chartprogram/common/InputSentence.h). Returns the result mask (kParseNewPosition,
// kParseTargetsChanged, kParseNewHeading) ORed over the chunk.
//
// Assembly: a sentence runs from "$" or "!" to CR (or LF), or to the second character after "*".
// A "$" or "!" inside a sentence starts a new one: a lost line end never merges two sentences.
// Sentences longer than 159 characters, with a wrong checksum, or without a checksum where one is
// required are dropped and counted per port (stats()).
//
// Thread safety: main thread only (the 100 ms poll). No allocation per byte.
//
// Example:
//   int mask = orveld::inputParser().Parse(0, chunk, length);     // bytes of COM1
//   int mask2 = orveld::ParseInputSentence(0);                     // the chunk of PortTable slot 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orveld {

inline constexpr int kPortSlots = 18;
inline constexpr int kMaxSentenceLength = 159;

// Sentence codes (position in the sentence table + 1) and proprietary codes.
namespace SentenceCode {
inline constexpr int GGA = 1, GLL = 2, VTG = 3, RMC = 4, TTM = 5, HDT = 6, GNS = 7, DPT = 8, DBT = 9,
                     MTW = 10, RSD = 11, OSD = 12, VHW = 13, ZDA = 14, MWV = 15, ROT = 16, WPL = 17,
                     RTE = 18, VBW = 19, ALR = 20, ABK = 21, VDM = 22, VDO = 23, DTM = 24, RSA = 25,
                     BRG = 26, THS = 27, NRX = 28, ACK = 29, VDR = 30, ALF = 31, ACN = 32, HBT = 33,
                     ALC = 34, ARC = 35, TTD = 36, TLB = 37;
inline constexpr int PESSD = 88, PZQNP_S = 90, PZQNC = 91, POLOP = 92, POBLN = 93, PRTNS = 94, DN = 95,
                     PANZR = 96, IICTS = 97, PADRT = 98, PANZS = 99;
}  // namespace SentenceCode

// Talker index of a 3-character start ("$GP" 1 ... "$TI" 20); 99 when not in the table.
[[nodiscard]] int TalkerIndexOf(std::string_view start3);
// Sentence code of a 6-character address ("$GPGGA" 1, "!AIVDM" 22); 0 when not in the table.
[[nodiscard]] int SentenceCodeOf(std::string_view address6);

// What a handler gets: the port, the token (fields separated by blanks, empty fields "0", cut at
// "*"), the raw sentence up to "*" and the talker index.
struct ParsedSentence {
    int port = -1;
    int code = 0;
    int talkerIndex = 99;
    const char* token = "";          // zero-terminated
    std::string_view raw;            // "$GPGGA,..." without "*hh"
};

struct PortParseStats {
    std::uint32_t sentences = 0;     // complete sentences dispatched
    std::uint32_t badChecksum = 0;   // wrong "*hh" (or unreadable hex)
    std::uint32_t missingChecksum = 0;
    std::uint32_t overlong = 0;      // longer than 159 characters
    std::uint32_t broken = 0;        // cut by a new "$" or "!" before its end
    std::uint32_t ignored = 0;       // unknown address or replay mode
};

class InputParser {
public:
    InputParser();
    // Assembles and dispatches the bytes of one chunk of the port (0..17). Returns the result mask;
    // 0 for a port outside 0..17.
    [[nodiscard]] int Parse(int port, const char* bytes, std::size_t length);
    [[nodiscard]] const PortParseStats& stats(int port) const;
    void reset();

private:
    struct Assembler {
        bool inSentence = false;
        bool identified = false;
        char token[kMaxSentenceLength + 8] = {};
        int tokenLength = 0;
        int code = 0;
        int talkerIndex = 99;
        std::uint8_t checksum = 0;
        int starPosition = -1;       // token length at "*"
        int afterStar = 0;           // characters seen after "*"
        char raw[kMaxSentenceLength + 2] = {};
        int rawLength = 0;
        int rawStar = -1;            // raw length at "*"
        char previous = 0;
        char hex[2] = {};
    };

    void start(Assembler& a, char c);
    int finish(int port, Assembler& a);

    std::array<Assembler, kPortSlots> m_ports{};
    std::array<PortParseStats, kPortSlots> m_stats{};
};

[[nodiscard]] InputParser& inputParser();

// Parses the chunk that the port polling put into the port's chunk buffer (PortTable).
[[nodiscard]] int ParseInputSentence(int port);

}  // namespace orveld
