/*
 * Builds index keys by two routes: in place from raw segment bytes, or from a record's fields
 * copied to an output buffer. Both pass each segment through the same transformation, so a search
 * key and a stored key for equal values come out byte for byte alike. Segments are packed in
 * definition order, and a duplicates index ends with the record position.
 */
#include "platform/isam/detail/KeyCodec.h"

#include <algorithm>

namespace orveld::isam::detail {
namespace {

void transformSegment(const KeySegment& segment, std::uint8_t* bytes) {
    const std::size_t n = segment.length;
    if (segment.mode == SegmentMode::SignedInteger) {
        // With 4 bytes, -1 goes from FF FF FF FF to 7F FF FF FF, and 1 from 01 00 00 00 to 80 00
        // 00 01.
        std::reverse(bytes, bytes + n);   // little-endian to big-endian
        if (n > 0) bytes[0] ^= 0x80;      // negative values sort first
        return;
    }
    // Bytes left over after the terminator must not tell equal texts apart: "ab", 0, "x" becomes
    // "AB", 0, 0.
    bool ended = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (ended) {
            bytes[i] = 0;
        } else if (bytes[i] == 0) {
            ended = true;
        } else if (bytes[i] >= 'a' && bytes[i] <= 'z') {
            bytes[i] = static_cast<std::uint8_t>(bytes[i] - 'a' + 'A');
        }
    }
}

void putBigEndian32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

void transformKey(const IndexDefinition& index, std::span<std::uint8_t> bytes) {
    std::size_t at = 0;
    for (const KeySegment& s : index.segments) {
        // A span too short for the next segment ends the work, leaving the earlier segments
        // transformed and the rest raw.
        if (at + s.length > bytes.size()) return;
        transformSegment(s, bytes.data() + at);
        at += s.length;
    }
    if (index.duplicates && at + 4 <= bytes.size()) {
        // The position is read whole before putBigEndian32 overwrites the same four bytes.
        const std::uint32_t position = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                       std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        putBigEndian32(bytes.data() + at, position);
    }
}

std::size_t recordKeyInto(const IndexDefinition& index, std::span<const std::uint8_t> record, std::int64_t position,
                          std::uint8_t* out) {
    std::size_t at = 0;
    for (const KeySegment& s : index.segments) {
        if (at + s.length > std::size_t(kMaxKeyLength)) return at;
        // A segment not wholly inside the record counts as zero bytes, so an integer there gets
        // the key of 0.
        if (std::size_t(s.offset) + s.length <= record.size())
            std::copy_n(record.data() + s.offset, s.length, out + at);
        else
            std::fill_n(out + at, s.length, std::uint8_t{0});
        transformSegment(s, out + at);
        at += s.length;
    }
    if (index.duplicates && at + 4 <= std::size_t(kMaxKeyLength)) {
        // Equal segment values thus sort by position, of which the low 32 bits are kept.
        putBigEndian32(out + at, static_cast<std::uint32_t>(position));
        at += 4;
    }
    return at;
}

std::vector<std::uint8_t> recordKey(const IndexDefinition& index, std::span<const std::uint8_t> record,
                                    std::int64_t position) {
    std::uint8_t buffer[kMaxKeyLength];
    const std::size_t n = recordKeyInto(index, record, position, buffer);
    return std::vector<std::uint8_t>(buffer, buffer + n);
}

// Partly covered segments do not count as fitting; an index without segments fits any length.
bool segmentsFit(const IndexDefinition& index, std::size_t length) {
    return std::all_of(index.segments.begin(), index.segments.end(),
                       [&](const KeySegment& s) { return std::size_t(s.offset) + s.length <= length; });
}

}  // namespace orveld::isam::detail
