// The records table's pages as SQLite lays them out (its file format, "Database File Format"): a table
// b-tree of interior pages (type 5: child page and dividing position per cell, then the right-most
// child) and leaf pages (type 13: payload size, position and payload per cell, the payload's end in a
// chain of overflow pages when it does not fit).
#include "platform/isam/detail/PageSalvage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace orveld::isam::detail {
namespace {

constexpr std::uint8_t kInteriorTable = 0x05;
constexpr std::uint8_t kLeafTable = 0x0D;
constexpr int kMaxDepth = 32;
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// SQLite's variable-length integer; 0 bytes used when it runs past `end`.
int varint(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            value = (value << 8) | p[i];
            return 9;
        }
        value = (value << 7) | (p[i] & 0x7F);
        if ((p[i] & 0x80) == 0) return i + 1;
    }
    return 0;
}

struct Range {
    std::int64_t low;    // exclusive
    std::int64_t high;   // inclusive
    [[nodiscard]] bool holds(std::int64_t v) const { return v > low && v <= high; }
};

class Salvager {
public:
    Salvager(std::span<const std::uint8_t> image, SalvagedRecords& out) : m_image(image), m_out(out) {
        const bool header = image.size() >= 100 && std::memcmp(image.data(), "SQLite format 3", 16) == 0;
        std::uint32_t pageSize = header ? be16(image.data() + 16) : 0;
        if (pageSize == 1) pageSize = 65536;
        const bool sizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
        m_pageSize = sizeValid ? pageSize : 4096;
        const std::uint32_t reserved = header && sizeValid ? image[20] : 0;
        m_usable = m_pageSize - reserved;
        m_pages = std::uint32_t(std::min<std::size_t>(image.size() / m_pageSize, std::numeric_limits<std::uint32_t>::max()));
        if (header && sizeValid) readFreeList(be32(image.data() + 32), be32(image.data() + 36));
    }

    void run(std::uint32_t root) {
        if (m_usable < 480) return;
        walk(root, root, {kLowest, kHighest}, 0);
        if (m_missing.empty()) return;
        // Records of a damaged subtree may stand on pages nothing else claims: taken only within its range.
        for (std::uint32_t p = 1; p <= m_pages; ++p) {
            if (m_claimed.count(p) || m_free.count(p) || type(p) != kLeafTable) continue;
            m_claimed.insert(p);
            readLeaf(p, nullptr);
        }
    }

private:
    const std::uint8_t* page(std::uint32_t n) const { return m_image.data() + std::size_t(n - 1) * m_pageSize; }
    std::size_t headerAt(std::uint32_t n) const { return n == 1 ? 100 : 0; }
    std::uint8_t type(std::uint32_t n) const { return page(n)[headerAt(n)]; }
    bool inFile(std::uint32_t n) const { return n >= 1 && n <= m_pages; }

    void readFreeList(std::uint32_t trunk, std::uint32_t count) {
        std::set<std::uint32_t> seen;
        while (inFile(trunk) && seen.insert(trunk).second && m_free.size() < count) {
            m_free.insert(trunk);
            const std::uint8_t* t = page(trunk);
            const std::uint32_t leaves = std::min<std::uint32_t>(be32(t + 4), (m_usable - 8) / 4);
            for (std::uint32_t i = 0; i < leaves; ++i)
                if (const std::uint32_t leaf = be32(t + 8 + 4 * i); inFile(leaf)) m_free.insert(leaf);
            trunk = be32(t);
        }
    }

    void damaged(std::uint32_t n) {
        if (m_damaged.insert(n).second) ++m_out.damagedPages;
    }

    void missing(Range r, std::uint32_t pageNumber) {
        damaged(pageNumber);
        m_missing.push_back(r);
    }

    // The cell pointers of a page: those inside the page's content area; false for the page as a whole
    // when its cell count cannot be right.
    bool cellPointers(std::uint32_t n, std::size_t headerSize, std::vector<std::size_t>& cells, bool& bad) const {
        const std::uint8_t* p = page(n);
        const std::size_t h = headerAt(n);
        const std::uint32_t count = be16(p + h + 3);
        const std::size_t first = h + headerSize + 2 * std::size_t(count);
        if (first > m_usable) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = be16(p + h + headerSize + 2 * i);
            if (at < first || at >= m_usable) bad = true;
            cells.push_back(at < first || at >= m_usable ? 0 : at);
        }
        return true;
    }

    // A page of the tree and its subtree; `parent` is the page whose pointer led here (the damaged one when
    // the pointer leads nowhere a tree page can be).
    void walk(std::uint32_t n, std::uint32_t parent, Range range, int depth) {
        if (!inFile(n) || depth > kMaxDepth || m_claimed.count(n) || m_free.count(n)) {
            missing(range, parent);
            return;
        }
        m_claimed.insert(n);
        const std::uint8_t t = type(n);
        if (t == kLeafTable) {
            readLeaf(n, &range);
            return;
        }
        std::vector<std::size_t> cells;
        bool bad = false;
        if (t != kInteriorTable || !cellPointers(n, 12, cells, bad)) {
            missing(range, n);
            return;
        }
        const std::uint8_t* p = page(n);
        const std::uint8_t* end = p + m_usable;
        std::int64_t low = range.low;
        bool gap = false;   // a cell before this one could not be read: its child's range is missing
        for (std::size_t at : cells) {
            std::uint64_t key = 0;
            const int used = at != 0 && at + 4 <= m_usable ? varint(p + at + 4, end, key) : 0;
            const std::int64_t k = std::int64_t(key);
            if (used == 0 || !Range{low, range.high}.holds(k)) {
                gap = true;
                continue;
            }
            if (gap) missing({low, k}, n);
            gap = false;
            walk(be32(p + at), n, {low, k}, depth + 1);
            low = k;
        }
        if (gap) missing({low, range.high}, n);
        walk(be32(p + headerAt(n) + 8), n, {low, range.high}, depth + 1);
    }

    // A leaf's records. Walked from the tree (`range` given) every cell belongs to it; found by the
    // search for a damaged subtree's records, only cells in a missing range are taken.
    void readLeaf(std::uint32_t n, const Range* range) {
        std::vector<std::size_t> cells;
        bool bad = false;
        const bool counted = cellPointers(n, 8, cells, bad);
        bool cellLost = bad || !counted;
        // Each byte of the page serves one cell at most, so that damage never makes one record many.
        std::vector<bool> used(m_usable, false);
        for (std::size_t at : cells) {
            if (at == 0) continue;
            if (takeCell(n, at, range, used) != Taken::Yes) cellLost = true;
        }
        // Free blocks hold no record (a deleted one's bytes may still stand there): never probed.
        std::vector<bool> probed = used;
        if (!contentAccountedFor(n, probed)) cellLost = true;
        if (!cellLost) return;
        // Damage in the page's header or cell pointers leaves the cells themselves whole: every byte that no
        // cell took yet is tried as the start of one, and a cell of the records' form found there is taken.
        used = probed;
        for (std::size_t at = headerAt(n) + 8; at < m_usable; ++at)
            if (!used[at] && takeCell(n, at, range, used, true) == Taken::Yes)
                while (at + 1 < m_usable && used[at + 1]) ++at;
        if (range && !counted) missing(*range, n);
        else if (range) damaged(n);
    }

    // Whether the page's content area is all cells taken, free blocks and its counted fragments; the free
    // blocks' bytes are marked in `used`. A cell count or pointer damaged into a sound-looking page leaves
    // content that nothing accounts for.
    bool contentAccountedFor(std::uint32_t n, std::vector<bool>& used) const {
        const std::uint8_t* p = page(n);
        const std::size_t h = headerAt(n);
        std::size_t start = be16(p + h + 5);
        if (start == 0) start = 65536;
        if (start < h + 8 || start > m_usable) return false;
        bool sound = true;
        std::set<std::size_t> seen;
        for (std::size_t block = be16(p + h + 1); block != 0; block = be16(p + block)) {
            if (block < start || block + 4 > m_usable || !seen.insert(block).second) {
                sound = false;
                break;
            }
            const std::size_t end = std::min<std::size_t>(block + be16(p + block + 2), m_usable);
            for (std::size_t i = block; i < end; ++i) used[i] = true;
        }
        const std::size_t loose = std::size_t(std::count(used.begin() + std::ptrdiff_t(start), used.end(), false));
        return sound && loose <= p[h + 7];
    }

    enum class Taken { Yes, No, NotWanted };

    // Takes the cell at `at` of leaf n when it reads whole in the records' form, lies on bytes no other cell
    // took and belongs where the page was found (its range, or a missing one). `probing`: a byte tried as a
    // cell start only, never one the page points at.
    Taken takeCell(std::uint32_t n, std::size_t at, const Range* range, std::vector<bool>& used, bool probing = false) {
        std::int64_t position = 0;
        std::vector<std::uint8_t> data;
        std::vector<std::uint32_t> overflow;
        std::size_t end = 0;
        if (!readCell(n, at, position, data, overflow, end, !probing) ||
            std::any_of(used.begin() + std::ptrdiff_t(at), used.begin() + std::ptrdiff_t(end), [](bool b) { return b; }))
            return Taken::No;
        const bool wanted = range ? range->holds(position)
                                  : std::any_of(m_missing.begin(), m_missing.end(),
                                                [&](const Range& r) { return r.holds(position); });
        if (!wanted) return Taken::NotWanted;
        // A probed cell never displaces a record read already: it may be a stale copy in the page's free space.
        if (probing && m_out.records.count(position)) return Taken::No;
        if (m_out.records.emplace(position, std::move(data)).second) {
            m_claimed.insert(overflow.begin(), overflow.end());
            std::fill(used.begin() + std::ptrdiff_t(at), used.begin() + std::ptrdiff_t(end), true);
        }
        return Taken::Yes;
    }

    // One cell of a leaf; `cellEnd` is the page offset just past it.
    // A probed byte is never taken to start a cell that spills: following a chain from every byte of a page
    // would make a damaged file slow to read.
    bool readCell(std::uint32_t n, std::size_t at, std::int64_t& position, std::vector<std::uint8_t>& data,
                  std::vector<std::uint32_t>& overflow, std::size_t& cellEnd, bool mayOverflow = true) const {
        const std::uint8_t* p = page(n);
        const std::uint8_t* end = p + m_usable;
        std::uint64_t payloadSize = 0, rowid = 0;
        int used = varint(p + at, end, payloadSize);
        if (used == 0) return false;
        at += std::size_t(used);
        used = varint(p + at, end, rowid);
        if (used == 0) return false;
        at += std::size_t(used);
        // Far beyond any record of a set, or beyond the file itself.
        if (payloadSize > (std::uint64_t(1) << 24) || payloadSize > m_image.size()) return false;
        const std::size_t total = std::size_t(payloadSize);
        const std::size_t maxLocal = m_usable - 35;
        std::size_t local = total;
        if (total > maxLocal) {
            const std::size_t minLocal = (m_usable - 12) * 32 / 255 - 23;
            const std::size_t k = minLocal + (total - minLocal) % (m_usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        const bool spills = local < total;
        if (spills && !mayOverflow) return false;
        if (at + local + (spills ? 4 : 0) > m_usable) return false;
        cellEnd = at + local + (spills ? 4 : 0);
        // The record's header starts with its size (one byte) and the position's NULL: most stray bytes end here.
        if (local < 3 || p[at + 1] != 0) return false;
        std::vector<std::uint8_t> payload(p + at, p + at + local);
        if (spills) {
            std::uint32_t next = be32(p + at + local);
            std::set<std::uint32_t> chain;
            while (payload.size() < total) {
                // An overflow page is no tree page and serves one record.
                if (!inFile(next) || !chain.insert(next).second || m_free.count(next) || m_claimed.count(next)) return false;
                const std::uint8_t* o = page(next);
                const std::size_t take = std::min<std::size_t>(m_usable - 4, total - payload.size());
                payload.insert(payload.end(), o + 4, o + 4 + take);
                overflow.push_back(next);
                next = be32(o);
            }
        }
        // The record: a header of two columns, NULL (the position) and a BLOB, the BLOB filling the rest.
        const std::uint8_t* r = payload.data();
        const std::uint8_t* rEnd = r + payload.size();
        std::uint64_t headerSize = 0, first = 0, second = 0;
        const int h = varint(r, rEnd, headerSize);
        if (h == 0 || headerSize > payload.size()) return false;
        const int a = varint(r + h, r + headerSize, first);
        if (a == 0) return false;
        const int b = varint(r + h + a, r + headerSize, second);
        if (b == 0 || std::uint64_t(h + a + b) != headerSize || first != 0 || second < 12 || second % 2 != 0) return false;
        if (headerSize + (second - 12) / 2 != payload.size()) return false;
        position = std::int64_t(rowid);
        data.assign(payload.begin() + std::ptrdiff_t(headerSize), payload.end());
        return true;
    }

    std::span<const std::uint8_t> m_image;
    SalvagedRecords& m_out;
    std::uint32_t m_pageSize = 4096;
    std::uint32_t m_usable = 4096;
    std::uint32_t m_pages = 0;
    std::set<std::uint32_t> m_free, m_claimed, m_damaged;
    std::vector<Range> m_missing;
};

}  // namespace

SalvagedRecords SalvageRecords(std::span<const std::uint8_t> image, std::uint32_t rootPage) {
    SalvagedRecords out;
    Salvager s(image, out);
    s.run(rootPage);
    return out;
}

}  // namespace orveld::isam::detail
