// Assembly of multi-sentence AIS messages (IEC 61162-1 VDM/VDO: total, sentence number, sequential
// message id, channel, payload, fill bits), kept separately for every input port. A fragment is
// joined only to the fragments of the same port with the same total and sequential id, and only in
// order (1, 2, ... total); anything else drops the partial message, so fragments of two messages are
// never joined and a message with a lost fragment is never decoded. A payload longer than 200
// characters is dropped.
//
// Thread safety: main thread only (the input parser).
//
// Example:
//   orveld::AisAssembler a;
//   auto done = a.Add(port, {total, number, seqId, 'A', payload, fill});
//   if (done) decode(done->payload, done->fillBits, done->channel);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orveld {

struct AisFragment {
    int total = 0;          // 1..9
    int number = 0;         // 1..total
    int sequentialId = -1;  // 0..9; -1 when the field is empty
    char channel = ' ';
    // The fragment owns its payload text: a fragment parsed from a temporary line stays valid.
    std::string payload;
    int fillBits = 0;       // 0..5
};

struct AisAssembled {
    std::string payload;
    int fillBits = 0;
    char channel = ' ';
};

enum class AisFragmentFields { Ok, Bad };

class AisAssembler {
public:
    static constexpr int kPorts = 18;

    // Takes one fragment of `port` (0..17); the complete message when this fragment completes it.
    [[nodiscard]] std::optional<AisAssembled> Add(int port, const AisFragment& fragment);

    // Drops a partial message of the port (or of every port with -1).
    void Clear(int port = -1);
    [[nodiscard]] bool Pending(int port) const;

private:
    struct Partial {
        std::string payload;
        int total = 0;
        int next = 0;       // the sentence number expected next; 0 = nothing pending
        int sequentialId = -1;
        char channel = ' ';
    };
    std::array<Partial, kPorts> m_ports{};
};

// Splits "!AIVDM,2,1,3,A,<payload>,0" (the sentence up to, not including, '*') into a fragment;
// false (and `out` unchanged) when a field is missing or out of range. The payload is copied into
// `out`, whose storage is reused when the same fragment object parses again.
[[nodiscard]] bool ParseAisFragment(std::string_view sentence, AisFragment& out);

}  // namespace orveld
