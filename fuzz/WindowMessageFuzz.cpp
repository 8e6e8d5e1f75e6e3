// Fuzz target of the window directory's message reader: the bytes another program sent on a local
// connection, read as they arrive. Invariants: what is read as a whole message stays that message
// however many more bytes arrive, a refusal stays a refusal, and a message never holds more than the
// announced bytes or the 16 MiB limit; a named sender's names stay within their limit.
#include "platform/os/WindowDirectory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld::os::WindowDirectory;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    Message whole;
    const ReadStatus final = readMessage(all, whole);
    if (final == ReadStatus::Complete &&
        (whole.bytes.size() > kMaxMessageBytes || whole.bytes.size() + 13 > size ||
         whole.sender.windowClass.size() > kMaxNameBytes || whole.sender.title.size() > kMaxNameBytes))
        __builtin_trap();
    // The same bytes arriving in pieces: every prefix agrees with the whole.
    bool refused = false, complete = false;
    for (std::size_t n = 0; n <= size; n += 1 + n / 8) {
        Message part;
        const ReadStatus s = readMessage(all.substr(0, n), part);
        if (refused && s != ReadStatus::Malformed) __builtin_trap();
        if (complete && s != ReadStatus::Complete) __builtin_trap();
        if (s == ReadStatus::Malformed) refused = true;
        if (s == ReadStatus::Complete) {
            complete = true;
            if (part.kind != whole.kind || part.id != whole.id || part.bytes != whole.bytes || part.named != whole.named ||
                part.sender != whole.sender)
                __builtin_trap();
        }
    }
    if (refused && final != ReadStatus::Malformed) __builtin_trap();
    return 0;
}
