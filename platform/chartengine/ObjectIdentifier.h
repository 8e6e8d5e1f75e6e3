// ObjectIdentifier: the 16-byte identifier of a chart object that the views, the danger lists, the tide ports
// and the piracy reports hand around. It is made from what S-57 keeps stable across editions and updates, so
// that an identifier taken before a cell is imported again still finds the object afterwards:
//   bytes 0..1   producing agency (FOID AGEN, little-endian)
//   bytes 2..5   feature identification number (FOID FIDN, little-endian)
//   bytes 6..7   feature identification subdivision (FOID FIDS, little-endian)
//   bytes 8..15  the cell name ("AA500003"), zero-padded
// All zero means "no object". Objects of databases written before identities were kept have none stored;
// theirs is made from the record identifier (agency 0, FIDN = RCID, FIDS 0) and found again by it.
// The text form is the braced GUID text of the 16 bytes (com::Guid::fromBytes).
//
// Thread safety: pure functions.
//
// Example:
//   ObjectIdentifier id = MakeObjectIdentifier("AA500003", 550, 12345, 1);
//   if (auto o = db->GetObjectByIdentifier(id)) use(*o);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orveld::chartengine {

using ObjectIdentifier = std::array<std::uint8_t, 16>;

[[nodiscard]] inline ObjectIdentifier MakeObjectIdentifier(std::string_view cellName, std::uint16_t agency, std::uint32_t number,
                                                           std::uint16_t subdivision)
{
    ObjectIdentifier id{};
    id[0] = static_cast<std::uint8_t>(agency);
    id[1] = static_cast<std::uint8_t>(agency >> 8);
    for (int i = 0; i < 4; ++i) id[static_cast<std::size_t>(2 + i)] = static_cast<std::uint8_t>(number >> (8 * i));
    id[6] = static_cast<std::uint8_t>(subdivision);
    id[7] = static_cast<std::uint8_t>(subdivision >> 8);
    for (std::size_t i = 0; i < 8 && i < cellName.size(); ++i) id[8 + i] = static_cast<std::uint8_t>(cellName[i]);
    return id;
}

[[nodiscard]] inline bool IsNullObjectIdentifier(const ObjectIdentifier& id)
{
    for (auto b : id)
        if (b != 0) return false;
    return true;
}

// The cell name held in bytes 8..15.
[[nodiscard]] inline std::string ObjectIdentifierCell(const ObjectIdentifier& id)
{
    std::string name;
    for (std::size_t i = 8; i < 16 && id[i] != 0; ++i) name.push_back(static_cast<char>(id[i]));
    return name;
}

struct ObjectIdentity {
    std::uint16_t agency = 0;
    std::uint32_t number = 0;
    std::uint16_t subdivision = 0;
};
[[nodiscard]] inline ObjectIdentity ObjectIdentifierIdentity(const ObjectIdentifier& id)
{
    ObjectIdentity r;
    r.agency = static_cast<std::uint16_t>(id[0] | (id[1] << 8));
    for (int i = 0; i < 4; ++i) r.number |= static_cast<std::uint32_t>(id[static_cast<std::size_t>(2 + i)]) << (8 * i);
    r.subdivision = static_cast<std::uint16_t>(id[6] | (id[7] << 8));
    return r;
}

}  // namespace orveld::chartengine
