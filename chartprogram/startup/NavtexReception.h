// Assembles NAVTEX messages from NRX sentences (IEC 61162-1) and stores each complete message in the
// NAVTEX ring (NavtexStore.h). One assembly per port: a sentence continues a message only when it comes
// from the same port with the same total and sequential id and is the next sentence number; anything
// else abandons the unfinished message (a fragment of one message is never joined to another). A
// repeated reception of a message already in the ring replaces its text when it has fewer damaged
// characters, keeping the first reception's operator notes.
//
// Thread safety: main thread only (the input parser).
// Ownership: holds a reference to the ring it fills; the ring outlives it.
//
// Example:
//   NavtexReception reception(navtexRing());
//   dispatcher.navtex = &reception;       // OtherSentenceDispatcher, sensors/OtherSentences.h
#pragma once

#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/startup/NavtexStore.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orveld {

// Longest message text kept (bytes); a longer message is dropped whole.
inline constexpr std::size_t kMaxNavtexTextLength = 32 * 1024;
// Most sentences one NRX message may announce (the field has three digits).
inline constexpr int kMaxNavtexSentences = 999;

// The decoded text of one NRX text field and the number of characters that could not be decoded.
struct DecodedNavtexText {
    std::string text;
    int badCharacters = 0;
};

// "_" becomes a blank, "*" ends the text, "^0D" is removed, "^0A" becomes a line feed, "^" with two
// hexadecimal digits becomes that character; "^" without two hexadecimal digits becomes "*" and counts
// as a bad character.
[[nodiscard]] DecodedNavtexText DecodeNavtexText(std::string_view field);

// The first ring entry with the same frequency and code, not kept, received later than now - 2.75 days;
// -1 when none.
[[nodiscard]] int FindNavtexDuplicate(const NavtexRing& ring, const navtexmsgtyp& msg, double now);

class NavtexReception final : public NavtexSentenceSink {
public:
    explicit NavtexReception(NavtexRing& ring) : m_ring(ring) {}

    void HandleNavtexSentence(const NavtexSentence& sentence) override;

    // Whether the NAVTEX window's selection takes messages of this transmitter (0 = 'A' .. 25) on
    // frequency 1 or 2. Unset: every transmitter is taken.
    std::function<bool(int frequency, int transmitter)> transmitterSelected;
    // Called after a new message was stored (the NAVTEX window refreshes its list when shown).
    std::function<void()> messageStored;
    // The current time as a date value (UTC); unset: the program clock.
    std::function<double()> now;

    // Whether a message is being assembled on the port (for tests and diagnostics).
    [[nodiscard]] bool assembling(int port) const { return m_assemblies.count(port) != 0; }

private:
    struct Assembly {
        int total = 0;
        int sequentialId = 0;
        int nextNumber = 0;
        navtexmsgtyp record;
    };
    void complete(Assembly& a);
    [[nodiscard]] double currentTime() const;

    NavtexRing& m_ring;
    std::map<int, Assembly> m_assemblies;   // by port
};

}  // namespace orveld
