// Fuzz target of the FTP client's reply reading: reply lines and the passive address of a 227 reply,
// as another station's server (or anything that answers on its port) sends them. Invariants: a code is
// always 100..599, a passive port fits 16 bits and the address re-formats to the text it came from.
#include "platform/net/FtpProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld::net;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    while (from <= all.size()) {
        const std::size_t end = all.find('\n', from);
        const std::string_view line = all.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (const auto r = ParseFtpReplyLine(line); r && (r->code < 100 || r->code > 599)) __builtin_trap();
        if (const auto p = ParsePassiveReply(line)) {
            const auto again = ParsePassiveReply(PassiveReplyText(p->ipv4, p->port));
            if (!again || again->ipv4 != p->ipv4 || again->port != p->port) __builtin_trap();
        }
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return 0;
}
