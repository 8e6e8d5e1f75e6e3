// Feeds NRX sentences built from arbitrary bytes to the NAVTEX reception: one sentence per line,
// "port total number id frequency status day month year" as the line's first nine bytes, the message
// code and text after them ("code text"). Looks for crashes, reads outside the text and a ring that
// leaves its bounds.
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto ring = std::make_unique<orveld::NavtexRing>();
    orveld::NavtexReception reception(*ring);
    reception.now = [] { return 46000.0; };
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 9) continue;
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(line[i]); };
        orveld::NavtexSentence s;
        s.port = byte(0) % 4;
        s.total = static_cast<std::int8_t>(byte(1));
        s.number = static_cast<std::int8_t>(byte(2));
        s.sequentialId = byte(3);
        s.frequency = static_cast<std::int8_t>(byte(4));
        s.status = static_cast<char>(byte(5));
        s.day = byte(6) % 40;
        s.month = byte(7) % 16;
        s.year = 2000 + byte(8);
        s.time = "123456.00";
        const std::string_view rest = line.substr(9);
        const std::size_t blank = rest.find(' ');
        s.messageCode = std::string(rest.substr(0, blank));
        if (blank != std::string_view::npos) s.text = std::string(rest.substr(blank + 1));
        reception.HandleNavtexSentence(s);
        if (ring->index < 0 || ring->index >= orveld::kNavtexRingSize) __builtin_trap();
    }
    for (const orveld::navtexmsgtyp& r : ring->records)
        if (r.text.size() > 2 * orveld::kMaxNavtexTextLength + 1 || r.badCharacters < 0) __builtin_trap();
    return 0;
}
