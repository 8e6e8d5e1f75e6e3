/*
 * Describes the record layouts and indexes of the object database and builds the lookup keys that
 * match them. userDatabaseSets turns file names into set definitions, and the key functions pack
 * their values in the segment order of those definitions before made converts them for the index.
 * A change to an index segment therefore needs the same change in its key function.
 */
#include "chartprogram/userobjects/UserDatabaseSets.h"

#include <cstring>

namespace orveld {
namespace {

using isam::KeySegment;
using isam::SegmentMode;

constexpr KeySegment integer(std::uint16_t offset, std::uint16_t length) {
    return {offset, length, SegmentMode::SignedInteger};
}
constexpr KeySegment text(std::uint16_t offset, std::uint16_t length) { return {offset, length, SegmentMode::Text}; }

// For a variable-length set, `length` is the fixed part at the start of the record.
isam::SetDefinition set(std::filesystem::path name, int file, std::uint32_t length, bool variable,
                        std::vector<isam::IndexDefinition> indexes) {
    isam::SetDefinition d;
    d.name = std::move(name);
    d.dataFileNumber = file;
    d.recordLength = length;
    d.variableLength = variable;
    d.fileMode = variable ? isam::kModeVariable : isam::kModeFixed;
    d.extensionSize = 4096;
    d.indexes = std::move(indexes);
    return d;
}

// The index number chooses the segment layout by which the raw bytes are converted, so it must
// belong to the key being built.
template <std::size_t N>
std::array<std::uint8_t, N> made(std::array<std::uint8_t, N> raw, int index) {
    (void)isam::IsamMakeKey(index, raw);
    return raw;
}

}  // namespace

UserDatabaseSets userDatabaseSets(const DatabaseFileNames& n) {
    UserDatabaseSets s;
    // The flag after the index number allows duplicate keys. Segments are offset and length in the
    // record: kind at 2 and id at 4 make the 6 bytes that ObjectKey packs.
    s.objects = set(n.id, kObjectsFile, 64, false,
                    {{kObjectKindIdIndex, false, {integer(2, 2), integer(4, 4)}},
                     {kObjectPositionIndex, false, {integer(2, 2), integer(8, 4), integer(12, 4)}},
                     {kObjectIdIndex, false, {integer(4, 4)}}});
    s.points = set(n.point, kPointsFile, 38, false, {{kPointIndex, false, {integer(2, 4), integer(6, 2)}}});
    // The key ends at byte 6 + 2 = 8, so it lies wholly inside the fixed part.
    s.info = set(n.info, kInfoFile, 8, true, {{kInfoIndex, false, {integer(2, 4), integer(6, 2)}}});
    s.ais = set(n.aisinfo, kAisFile, kAisRecordSize, false,
                {{kAisNameIndex, true, {text(18, 12)}},
                 {kAisMmsiIndex, false, {integer(2, 4)}},
                 {kAisImoIndex, true, {integer(6, 4)}},
                 {kAisCallSignIndex, true, {text(10, 8)}}});
    return s;
}

DatabaseFileNames userDatabaseNames(const std::filesystem::path& folder) {
    return {folder / "Data_A" / "id", folder / "Data_A" / "point", folder / "Data_A" / "info",
            folder / "Replay" / "aisinfo"};
}

std::array<std::uint8_t, 6> ObjectKey(std::uint16_t kind, std::uint32_t id) {
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &kind, 2);
    std::memcpy(k.data() + 2, &id, 4);
    return made(k, kObjectKindIdIndex);
}

std::array<std::uint8_t, 4> ObjectIdKey(std::uint32_t id) {
    std::array<std::uint8_t, 4> k{};
    std::memcpy(k.data(), &id, 4);
    return made(k, kObjectIdIndex);
}

// The owner comes first, so an owner's points lie together in sequence order and PointKey(owner,
// 0) is where a read of them starts.
std::array<std::uint8_t, 6> PointKey(std::uint32_t owner, std::uint16_t sequence) {
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &owner, 4);
    std::memcpy(k.data() + 4, &sequence, 2);
    return made(k, kPointIndex);
}

std::array<std::uint8_t, 6> InfoKey(std::uint32_t owner, std::uint16_t sequence) {
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &owner, 4);
    std::memcpy(k.data() + 4, &sequence, 2);
    return made(k, kInfoIndex);
}

std::array<std::uint8_t, 4> MmsiKey(std::int32_t mmsi) {
    std::array<std::uint8_t, 4> k{};
    std::memcpy(k.data(), &mmsi, 4);
    return made(k, kAisMmsiIndex);
}

}  // namespace orveld
