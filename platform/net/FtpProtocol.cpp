/*
 * Scans single lines of FTP text by hand and keeps nothing between calls. The parsers return an
 * empty optional at the first character that breaks the format, so a caller never sees a
 * half-filled result. PassiveReplyText writes the form that ParsePassiveReply reads, and the two
 * must agree on the order of the six numbers.
 */
#include "platform/net/FtpProtocol.h"

#include <cstdio>

namespace orveld::net {

std::optional<FtpCommand> ParseFtpCommandLine(std::string_view line) {
    if (line.size() > kFtpMaxCommandLine) return std::nullopt;
    const std::size_t blank = line.find(' ');
    // Without a blank, find gives npos and substr takes the whole line, so "NOOP" is all verb and
    // its argument stays empty.
    const std::string_view verb = line.substr(0, blank);
    if (verb.size() < 3 || verb.size() > 4) return std::nullopt;
    FtpCommand c;
    for (const char ch : verb) {
        if (ch >= 'a' && ch <= 'z') c.verb.push_back(static_cast<char>(ch - 'a' + 'A'));
        else if (ch >= 'A' && ch <= 'Z') c.verb.push_back(ch);
        else return std::nullopt;
    }
    if (blank != std::string_view::npos) c.argument = std::string(line.substr(blank + 1));
    return c;
}

std::optional<FtpReply> ParseFtpReplyLine(std::string_view line) {
    if (line.size() < 3) return std::nullopt;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char ch = line[static_cast<std::size_t>(i)];
        if (ch < '0' || ch > '9') return std::nullopt;
        code = code * 10 + (ch - '0');
    }
    if (code < 100 || code > 599) return std::nullopt;
    FtpReply r;
    r.code = code;
    // A bare "331" skips this block and counts as a last line. For "226 " the substr(4) starts
    // exactly at the end, which is allowed and gives empty text.
    if (line.size() > 3) {
        if (line[3] == '-') r.last = false;
        else if (line[3] != ' ') return std::nullopt;
        r.text = std::string(line.substr(4));
    }
    return r;
}

std::optional<PassiveAddress> ParsePassiveReply(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    unsigned v[6] = {};
    std::size_t at = open + 1;
    for (int i = 0; i < 6; ++i) {
        unsigned n = 0;
        int digits = 0;
        // Stopping after four digits keeps n from overflowing; a fifth digit then fails the
        // separator test below.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            n = n * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || n > 255) return std::nullopt;
        v[i] = n;
        const char want = i < 5 ? ',' : ')';
        if (at >= text.size() || text[at] != want) return std::nullopt;
        ++at;
    }
    PassiveAddress a;
    a.ipv4 = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
    // High byte first: 195 and 80 give 195 * 256 + 80 = 50000.
    a.port = static_cast<std::uint16_t>((v[4] << 8) | v[5]);
    return a;
}

std::string PassiveReplyText(std::uint32_t ipv4, std::uint16_t port) {
    char text[96];
    std::snprintf(text, sizeof text, "227 Entering Passive Mode (%u,%u,%u,%u,%u,%u).", (ipv4 >> 24) & 255u,
                  (ipv4 >> 16) & 255u, (ipv4 >> 8) & 255u, ipv4 & 255u, (port >> 8) & 255u, port & 255u);
    return text;
}

bool IsSafeUploadName(std::string_view name) {
    if (name.empty() || name.size() > kFtpMaxFileName) return false;
    if (name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char ch : name) {
        // Unsigned, so that bytes of 128 and above, as in UTF-8 names, are not taken as negative
        // and refused as below 32.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127 || ch == '/' || ch == '\\' || ch == ':') return false;
    }
    return true;
}

}  // namespace orveld::net
