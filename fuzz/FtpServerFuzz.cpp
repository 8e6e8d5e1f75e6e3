// Fuzz target of the FTP server's command lines: what a peer sends on the control connection, split
// into lines as the server splits them. Invariants: a parsed verb is 3 or 4 upper-case letters, a name
// that passes the upload test holds no separator, no ".." and no control character.
#include "platform/net/FtpProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld::net;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    while (from <= all.size()) {
        std::size_t end = all.find('\n', from);
        std::string_view line = all.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const auto c = ParseFtpCommandLine(line)) {
            if (c->verb.size() < 3 || c->verb.size() > 4) __builtin_trap();
            for (const char ch : c->verb)
                if (ch < 'A' || ch > 'Z') __builtin_trap();
            if (IsSafeUploadName(c->argument)) {
                const std::string& n = c->argument;
                if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
                    n.find("..") != std::string::npos)
                    __builtin_trap();
                for (const char ch : n)
                    if (static_cast<unsigned char>(ch) < 32) __builtin_trap();
            }
        }
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return 0;
}
