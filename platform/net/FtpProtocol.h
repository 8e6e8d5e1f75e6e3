// The text side of the small FTP subset the two stations speak (RFC 959): splitting a command line,
// reading a reply line, the passive-mode address, and the test an upload name must pass. No sockets
// here, so that the fuzz targets and the tests reach every rule without a network.
//
// The subset: the server knows USER, PASS, TYPE I, PASV, STOR, NOOP and QUIT and refuses everything
// else; the client follows the reply codes 220, 331, 230, 227, 150/125 and 226.
//
// Thread safety: pure functions.
//
// Example:
//   auto c = orveld::net::ParseFtpCommandLine("STOR TransferData.zip");   // verb "STOR", argument ...
//   auto r = orveld::net::ParseFtpReplyLine("226 Transfer complete.");    // code 226, last line
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orveld::net {

// A command line longer than this (without its line end) is refused and the connection closed.
inline constexpr std::size_t kFtpMaxCommandLine = 512;
// The longest upload name taken.
inline constexpr std::size_t kFtpMaxFileName = 128;

struct FtpCommand {
    std::string verb;       // upper case, at most 4 letters
    std::string argument;   // what follows the first blank, as sent
};

// Splits one command line (its CR LF already removed). Empty when the verb is not 3 or 4 letters.
[[nodiscard]] std::optional<FtpCommand> ParseFtpCommandLine(std::string_view line);

struct FtpReply {
    int code = 0;           // 100..599
    bool last = true;       // "ddd " ends a reply, "ddd-" continues it
    std::string text;       // after the code and its separator
};

// Reads one reply line (line end removed). Empty for a line that does not begin with a code; inside a
// multi-line reply such lines are text and the caller skips them.
[[nodiscard]] std::optional<FtpReply> ParseFtpReplyLine(std::string_view line);

struct PassiveAddress {
    std::uint32_t ipv4 = 0;   // host order
    std::uint16_t port = 0;
};

// The "(h1,h2,h3,h4,p1,p2)" of a 227 reply; empty when any number is missing or above 255.
[[nodiscard]] std::optional<PassiveAddress> ParsePassiveReply(std::string_view text);
// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)."
[[nodiscard]] std::string PassiveReplyText(std::uint32_t ipv4, std::uint16_t port);

// An upload name is taken only as a plain base name: not empty, at most kFtpMaxFileName bytes, no "/"
// or "\", no ":", no "..", no control characters (below 32 and 127).
[[nodiscard]] bool IsSafeUploadName(std::string_view name);

}  // namespace orveld::net
