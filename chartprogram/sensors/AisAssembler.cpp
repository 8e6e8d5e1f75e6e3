/*
 * Splits AIS sentences into fragments and joins the fragments of each input port into whole
 * payloads. ParseAisFragment checks the text fields and fills an AisFragment; Add checks the
 * ranges again and keeps one Partial per port until the last fragment arrives. The first fragment
 * fixes total, sequential id and channel, while the last one supplies the fill bits. Resetting a
 * whole Partial puts its port back to "nothing pending" (next is 0).
 */
#include "chartprogram/sensors/AisAssembler.h"

#include "chartprogram/sensors/AisPayload.h"

namespace orveld {

namespace {

// The size test comes first, so an empty field is not indexed and "10" is refused. `out` is
// written even when the range test then fails.
bool singleDigit(std::string_view f, int lo, int hi, int& out) {
    if (f.size() != 1 || f[0] < '0' || f[0] > '9') return false;
    out = f[0] - '0';
    return out >= lo && out <= hi;
}

}  // namespace

std::optional<AisAssembled> AisAssembler::Add(int port, const AisFragment& f) {
    if (port < 0 || port >= kPorts) return std::nullopt;
    Partial& p = m_ports[port];
    const bool valid = f.total >= 1 && f.total <= 9 && f.number >= 1 && f.number <= f.total &&
                       f.fillBits >= 0 && f.fillBits <= 5 && !f.payload.empty();
    if (!valid) {
        p = Partial{};
        return std::nullopt;
    }
    if (f.number == 1) {
        // A first fragment starts a new message; a leftover partial one is dropped.
        p = Partial{};
        if (f.total == 1) {
            if (f.payload.size() > kAisPayloadMax) return std::nullopt;
            return AisAssembled{std::string(f.payload), f.fillBits, f.channel};
        }
        p.payload.assign(f.payload);
        p.total = f.total;
        p.next = 2;
        p.sequentialId = f.sequentialId;
        p.channel = f.channel;
        if (p.payload.size() > kAisPayloadMax) p = Partial{};
        return std::nullopt;
    }
    // With nothing pending, next is 0 and matches no valid number, so a stray later fragment ends
    // here, as does a repeated one.
    if (p.next != f.number || p.total != f.total || p.sequentialId != f.sequentialId) {
        // Out of order, from another message, or a fragment was lost: drop the partial message.
        p = Partial{};
        return std::nullopt;
    }
    if (p.payload.size() + f.payload.size() > kAisPayloadMax) {
        p = Partial{};
        return std::nullopt;
    }
    p.payload.append(f.payload);
    if (f.number < f.total) {
        ++p.next;
        return std::nullopt;
    }
    // The payload is moved out before the reset; the reset then gives the port a known empty state
    // again.
    AisAssembled done{std::move(p.payload), f.fillBits, p.channel};
    p = Partial{};
    return done;
}

void AisAssembler::Clear(int port) {
    if (port < 0) {
        for (auto& p : m_ports) p = Partial{};
    } else if (port < kPorts) {
        m_ports[port] = Partial{};
    }
}

bool AisAssembler::Pending(int port) const { return port >= 0 && port < kPorts && m_ports[port].next != 0; }

bool ParseAisFragment(std::string_view sentence, AisFragment& out) {
    std::string_view fields[7];
    int n = 0;
    std::size_t start = 0;
    while (n < 7) {
        const std::size_t comma = sentence.find(',', start);
        if (comma == std::string_view::npos) {
            fields[n++] = sentence.substr(start);
            break;
        }
        fields[n++] = sentence.substr(start, comma - start);
        start = comma + 1;
    }
    if (n < 7) return false;
    int total = 0, number = 0, sequentialId = -1, fillBits = 0;
    // Values go into locals first, so a failure in a later field leaves `out` untouched. The fill
    // field must be one character, so a sentence passed with its "*hh" checksum fails.
    if (!singleDigit(fields[1], 1, 9, total) || !singleDigit(fields[2], 1, 9, number)) return false;
    if (!fields[3].empty() && !singleDigit(fields[3], 0, 9, sequentialId)) return false;
    if (!singleDigit(fields[6], 0, 5, fillBits)) return false;
    if (number > total || fields[5].empty()) return false;
    out.total = total;
    out.number = number;
    out.sequentialId = sequentialId;
    out.channel = fields[4].empty() ? ' ' : fields[4][0];
    out.payload.assign(fields[5]);
    out.fillBits = fillBits;
    return true;
}

}  // namespace orveld
