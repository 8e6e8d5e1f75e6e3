// Guid: a 16-byte identifier with the Windows GUID layout (Data1 little-endian uint32, Data2 and Data3
// little-endian uint16, Data4 eight bytes) and its braced text form
// "{4C0D7C80-BE95-11D2-8D71-008048C219D3}" (upper-case hex on output, any case on input).
//
// Thread safety: a plain value.
//
// Example:
//   auto topic = orveld::com::Guid::parse("{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
//   std::string text = topic->toString();
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orveld::com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;

    [[nodiscard]] bool isNull() const { return *this == Guid{}; }
    // Braced text, 38 characters.
    [[nodiscard]] std::string toString() const;
    // Accepts the braced form (braces optional); nullopt for anything else.
    [[nodiscard]] static std::optional<Guid> parse(std::string_view text);
    // The 16 bytes as they lie in memory on Windows (little-endian fields).
    [[nodiscard]] std::array<std::uint8_t, 16> bytes() const;
    [[nodiscard]] static Guid fromBytes(const std::uint8_t* bytes16);
    // A new random identifier (version 4, RFC 4122 variant) from the system's random source.
    [[nodiscard]] static Guid create();
};

}  // namespace orveld::com
