/*
 * Writes and reads the byte sequence of a user-data backup set. AppendBackupEntry and
 * ParseBackupSet follow the same field order: object, points, info text, index lines, check value.
 * IsCheckedRoute decides in both where the info text stands and whether a check value follows, so
 * a change to that rule or to the order must be made on both sides. Parsing hands over each entry
 * as soon as it is complete, so entries before a damaged one have already reached the callback
 * when an error code is returned.
 */
#include "chartprogram/userobjects/BackupSet.h"

#include "chartprogram/common/Crc32.h"

#include <cstring>

namespace orveld {
namespace {

void appendU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// Shifting puts the low byte first whatever the host order: 0x12345678 is written as 78 56 34 12.
void appendU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

template <class Record>
void appendRecord(std::string& out, const Record& r) {
    out.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

// Takes and returns the running value, so the object and its points chain into one check value.
template <class Record>
std::uint32_t crcOf(const Record& r, std::uint32_t crc) {
    for (std::uint8_t b : r.bytes) crc = Crc32Update(b, crc);
    return crc;
}

// A cursor over bytes it does not own; the viewed data must outlive it. Each read tests the
// remaining length first and advances only on success, so m_at never passes the end and the
// unsigned subtractions cannot wrap.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    [[nodiscard]] bool atEnd() const { return m_at >= m_bytes.size(); }
    template <class Record>
    bool record(Record& r) {
        if (m_bytes.size() - m_at < Record::kSize) return false;
        std::memcpy(r.bytes.data(), m_bytes.data() + m_at, Record::kSize);
        m_at += Record::kSize;
        return true;
    }
    bool u16(std::uint16_t& v) {
        if (m_bytes.size() - m_at < 2) return false;
        // The cast to an unsigned byte stops values above 0x7F from being sign-extended into the
        // high byte.
        v = static_cast<std::uint16_t>(std::uint8_t(m_bytes[m_at]) | std::uint8_t(m_bytes[m_at + 1]) << 8);
        m_at += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (m_bytes.size() - m_at < 4) return false;
        v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(m_bytes[m_at + std::size_t(i)]);
        m_at += 4;
        return true;
    }
    bool text(std::size_t n, std::string& out) {
        if (m_bytes.size() - m_at < n) return false;
        out.assign(m_bytes.substr(m_at, n));
        m_at += n;
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

constexpr int kDataError = 2;
constexpr int kPointInfoTooLong = 3;
constexpr int kObjectInfoTooLong = 5;

}  // namespace

bool IsCheckedRoute(const UserObjectRecord& o, bool oldFormat) {
    if (o.kind() != kObjectRoute) return false;
    return oldFormat ? (o.type() == 27 || o.type() == 28) : o.creationTime() > kCheckedRouteTime;
}

void AppendBackupEntry(std::string& set, BackupEntry& e) {
    // The written format is always the new one, so the creation time decides and any earlier value
    // of `checked` is overwritten.
    e.checked = IsCheckedRoute(e.object, false);
    std::uint32_t crc = kUserDataCrcStart;
    appendRecord(set, e.object);
    if (e.checked) crc = crcOf(e.object, crc);
    const std::uint16_t kind = e.object.kind();
    if (kind >= 1 && kind <= 4) {
        // The loop follows the vector, while the reader follows the point count inside the object
        // record. The caller must keep the two equal, or the reader loses its place.
        for (std::size_t i = 0; i < e.points.size(); ++i) {
            appendRecord(set, e.points[i]);
            if (!e.checked) continue;
            crc = crcOf(e.points[i], crc);
            // A point without an info text gets length 0. The cut at 4792 keeps written texts
            // below the 4800 that the reader accepts. Neither length nor text enters the check
            // value.
            const std::string info = i < e.pointInfos.size() ? e.pointInfos[i].substr(0, kWrittenInfoLimit) : std::string();
            appendU16(set, static_cast<std::uint16_t>(info.size()));
            set += info;
        }
    }
    if (!e.checked) {
        const std::string info = e.objectInfo ? e.objectInfo->substr(0, kWrittenInfoLimit) : std::string();
        appendU16(set, static_cast<std::uint16_t>(info.size()));
        set += info;
    }
    if (kind == kObjectRoute) {
        // More than 65535 lines are cut to what the 16-bit count can hold. The count is written
        // twice because the reader takes an equal pair as the sign that index lines follow.
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(e.indexLines.size(), 0xFFFF));
        appendU16(set, n);
        appendU16(set, n);
        for (std::size_t i = 0; i < n; ++i) appendRecord(set, e.indexLines[i]);
    }
    if (e.checked) {
        e.computedCheck = e.storedCheck = crc;
        appendU32(set, crc);
    }
}

int ParseBackupSet(std::string_view set, bool oldFormat, const std::function<bool(BackupEntry&)>& onEntry) {
    Reader in(set);
    while (!in.atEnd()) {
        BackupEntry e;
        if (!in.record(e.object)) return kDataError;
        const std::uint16_t kind = e.object.kind();
        if (kind == 0 || kind > 10) return kDataError;
        e.checked = IsCheckedRoute(e.object, oldFormat);
        std::uint32_t crc = kUserDataCrcStart;
        if (e.checked) crc = crcOf(e.object, crc);
        if (kind >= 1 && kind <= 4 && e.object.pointCount() > 0) {
            const std::size_t n = e.object.pointCount();
            e.points.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                UserPointRecord p;
                if (!in.record(p)) return kDataError;
                if (e.checked) {
                    crc = crcOf(p, crc);
                    std::uint16_t length = 0;
                    if (!in.u16(length)) return kDataError;
                    if (length > kBackupInfoLimit) return kPointInfoTooLong;
                    std::string info;
                    if (!in.text(length, info)) return kDataError;
                    e.pointInfos.push_back(std::move(info));
                }
                e.points.push_back(p);
            }
        }
        if (!e.checked) {
            std::uint16_t length = 0;
            if (!in.u16(length)) return kDataError;
            if (length > kBackupInfoLimit) return kObjectInfoTooLong;
            std::string info;
            if (!in.text(length, info)) return kDataError;
            // A length of 0 leaves objectInfo unset, so an empty text that was written comes back
            // as no text.
            if (length > 0) e.objectInfo = std::move(info);
        }
        bool checkRead = false;
        if (kind == kObjectRoute && !oldFormat) {
            std::uint16_t first = 0, second = 0;
            if (!in.u16(first) || !in.u16(second)) return kDataError;
            // Differing counts are the two halves of a check value: 0x1234 and 0x5678 give
            // 0x12345678. An unchecked route has no check value, so there the difference is a data
            // error.
            if (first != second) {
                if (!e.checked) return kDataError;
                e.storedCheck = std::uint32_t(first) * 65536u + second;
                checkRead = true;
            } else {
                for (std::uint16_t i = 0; i < first; ++i) {
                    UserObjectRecord line;
                    if (!in.record(line)) return kDataError;
                    // The record has already been consumed, so skipping it keeps the following
                    // lines in step.
                    if (line.kind() != kObjectIndexLine) {
                        ++e.refusedIndexLines;
                        continue;
                    }
                    e.indexLines.push_back(line);
                }
            }
        }
        if (e.checked) {
            // When the counts already supplied the check value, reading four more bytes would eat
            // into the next entry. A mismatch between stored and computed value is not an error
            // here; the callback receives both and can compare them.
            if (!checkRead && !in.u32(e.storedCheck)) return kDataError;
            e.computedCheck = crc;
        }
        if (!onEntry(e)) return 0;
    }
    return 0;
}

}  // namespace orveld
