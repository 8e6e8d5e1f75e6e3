/*
 * Implements growable arrays over raw bytes, with element type and size fixed at run time. cArray
 * starts in the built-in buffer m_first and moves to a heap block when that gets too small; the
 * value arrays set their own element size and, where needed, their own comparison. Text arrays
 * keep 4-byte offsets into a separate text pool, so adding or deleting a text has to keep both
 * buffers in step. Owning arrays hold pointers and destroy or release the objects when their slots
 * go. Callers pass the address of a value, and the factories at the end choose the class by type
 * number.
 */
#include "chartprogram/catalogue/cArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "chartprogram/catalogue/cMultitude.h"
#include "chartprogram/catalogue/cTable.h"
#include "platform/com/ComPtr.h"

namespace orveld::catalogue {

namespace {

// Capacities and pool offsets are kept in 32-bit signed fields, so a buffer has to stay below 2^31
// bytes.
constexpr std::int64_t kMaxBytes = std::int64_t(1) << 31;

// The capacity Reserve grows to for a request (see cArray.h).
std::int64_t grownCapacity(std::int64_t current, std::int64_t request, std::int64_t least)
{
    // The result is strictly above the request and moves in steps of two. With least 256, a
    // request of 256 gives 512; a capacity of 1024 with a request of 300 shrinks to 512.
    std::int64_t c = current > 0 ? current : least;
    while (c <= request) c *= 2;
    while (c / 2 > request) c /= 2;
    // The halving may go below the minimum: 1024 with a request of 100 comes down to 128 and is
    // raised to 256 here.
    return c < least ? least : c;
}

// Elements lie in a byte buffer, so the comparisons copy them out with memcpy instead of casting
// the pointer.
int compareUint(const void* a, const void* b, const cArray&)
{
    std::uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareDouble(const void* a, const void* b, const cArray&)
{
    double x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Orders by raw bytes from the first to the last, not by the numeric fields of a GUID.
int compareGuid(const void* a, const void* b, const cArray&) { return std::memcmp(a, b, 16) < 0 ? -1 : (std::memcmp(a, b, 16) > 0 ? 1 : 0); }

// Compares an 8-byte key with bytes 8 to 15 of a 16-byte element. A binary search with it needs
// the elements in the order of those bytes.
int compareTail(const void* key, const void* element, const cArray&)
{
    const int r = std::memcmp(key, static_cast<const std::uint8_t*>(element) + 8, 8);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::int32_t readOffset(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void writeOffset(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }

// Only codes below 256 are folded; higher ones compare by their exact value, so case matters
// there.
char16_t foldWide(char16_t c) { return c < 256 ? FoldCase(static_cast<unsigned char>(c)) : c; }

// Null counts as empty text, and a text that is the beginning of another sorts before it, because
// its terminator is the smaller value.
int compareWide(const char16_t* a, const char16_t* b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    for (;; ++a, ++b) {
        const char16_t x = foldWide(*a), y = foldWide(*b);
        if (x != y) return x < y ? -1 : 1;
        if (*a == u'\0') return 0;
    }
}

}  // namespace

// --- cArray ---------------------------------------------------------------------------------------------------

cArray::cArray() { resetTo(4); }

cArray::~cArray() { releaseElements(); }

// The first buffer did not come from malloc and must not be freed. Afterwards m_elements is null,
// so the caller has to give the array a new buffer or set capacity and count to 0.
void cArray::releaseElements()
{
    if (m_elements != m_first) std::free(m_elements);
    m_elements = nullptr;
}

// Empties the array and goes back to the first buffer. m_fill has to be set before the call, as
// the whole buffer is filled with it.
void cArray::resetTo(std::int32_t elementSize)
{
    releaseElements();
    m_elements = m_first;
    m_capacity = kFirstBuffer;
    std::memset(m_elements, m_fill, kFirstBuffer);
    m_count = 0;
    m_elementSize = elementSize;
}

// Grows or shrinks the buffer to more than the given number of bytes. A size that is out of range
// is refused with the array unchanged, whereas a failed allocation empties it.
bool cArray::Reserve(std::int64_t bytes)
{
    if (bytes < 0 || bytes >= kMaxBytes) return false;
    const std::int64_t want = grownCapacity(m_capacity, bytes, kFirstBuffer);
    if (want >= kMaxBytes) return false;
    if (want == m_capacity && m_elements) return true;
    std::uint8_t* grown = nullptr;
    if (m_elements == m_first) {
        // Leaving the first buffer (which is never shrunk to, so want is larger).
        grown = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(want)));
        if (grown) std::memcpy(grown, m_first, static_cast<std::size_t>(m_capacity));
    } else {
        // After a lost buffer m_elements is null and realloc acts like malloc, so a later Reserve
        // can bring the array back.
        grown = static_cast<std::uint8_t*>(std::realloc(m_elements, static_cast<std::size_t>(want)));
    }
    if (!grown) {
        // The array loses its buffer and ignores further changes.
        releaseElements();
        m_capacity = 0;
        m_count = 0;
        return false;
    }
    // Only the new bytes are filled, so slots that were never written read as m_fill.
    if (want > m_capacity) std::memset(grown + m_capacity, m_fill, static_cast<std::size_t>(want - m_capacity));
    m_elements = grown;
    m_capacity = static_cast<std::int32_t>(want);
    // After shrinking, elements that no longer fit whole are dropped from the count.
    if (std::int64_t(m_count) * m_elementSize > m_capacity) m_count = static_cast<std::uint32_t>(m_capacity / m_elementSize);
    return true;
}

// Does nothing while the elements fit. Otherwise it asks for at least the present capacity, and
// since Reserve goes above its request, the buffer at least doubles.
bool cArray::ensureElements(std::int64_t total, std::int64_t adding)
{
    const std::int64_t need = total * m_elementSize;
    if (need <= m_capacity) return true;
    if (need >= kMaxBytes) return false;
    return Reserve(std::max<std::int64_t>(std::int64_t(m_capacity) + adding * m_elementSize, need));
}

bool cArray::Copy(const cArray& other)
{
    if (&other == this) return true;
    m_elementSize = other.m_elementSize;
    m_fill = other.m_fill;
    // A source that has lost its buffer makes this array lose its own as well.
    if (!other.m_elements) {
        releaseElements();
        m_capacity = 0;
        m_count = 0;
        return false;
    }
    // The old elements don't count any more, so Reserve has no count to cut down.
    m_count = 0;
    // Reserve goes strictly above its request, hence the minus one: 1023 leads to a capacity of
    // 1024, while 1024 would lead to 2048.
    if (!Reserve(other.m_capacity - 1 < kFirstBuffer ? kFirstBuffer : other.m_capacity - 1)) return false;
    std::memcpy(m_elements, other.m_elements, std::size_t(other.m_count) * std::size_t(other.m_elementSize));
    m_count = other.m_count;
    return true;
}

void cArray::Reset() { resetTo(4); }

std::int32_t cArray::Add(const void* value)
{
    // Insert returns a count, so success shows in m_count having grown; the result here is the new
    // index, or -1.
    const std::uint32_t at = m_count;
    Insert(value, static_cast<std::int32_t>(at));
    return m_count > at ? static_cast<std::int32_t>(at) : -1;
}

// Binary search in ascending elements, returning a match or the place to insert. For 25 in {10,
// 20, 30} it tries 20, then 30, and returns 2. Among equal elements any one may be hit. notFound
// is only ever set to true, so the caller must clear it first.
std::int32_t cArray::findSortedBy(const void* value, bool* notFound, int (*compare)(const void*, const void*, const cArray&),
                                  bool minusOneWithoutFlag)
{
    if (!value) return 0;
    std::uint32_t low = 0, high = m_count;
    while (low < high) {
        const std::uint32_t mid = (low + high) / 2;
        const int c = compare(value, element(mid), *this);
        if (c < 0) high = mid;
        else if (c > 0) low = mid + 1;
        else return static_cast<std::int32_t>(mid);
    }
    if (notFound) *notFound = true;
    else if (minusOneWithoutFlag) return -1;
    return static_cast<std::int32_t>(high);
}

std::int32_t cArray::FindSorted(const void* value, bool* notFound) { return findSortedBy(value, notFound, compareUint, true); }

// Compares all bytes of the element, so 0.0 and -0.0 are different values. A negative start counts
// as 0.
std::int32_t cArray::Find(const void* value, std::int32_t start)
{
    if (!value || !m_elements) return -1;
    for (std::uint32_t i = start < 0 ? 0 : static_cast<std::uint32_t>(start); i < m_count; ++i)
        if (std::memcmp(element(i), value, static_cast<std::size_t>(m_elementSize)) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

// The base array finds nothing here; cUintArray and cTextArray bring their own search.
std::int32_t cArray::FindFrom(const void*, std::int32_t, std::int32_t, const cUintArray*) { return -1; }

std::int32_t cArray::FindWord(const void*, std::int32_t, std::int32_t, char, const cUintArray*) { return -1; }

std::int32_t cArray::AdjustAbove(const void*, std::int32_t) { return static_cast<std::int32_t>(m_count); }

// Returns the count afterwards, unchanged if nothing was inserted. The value must lie outside this
// array's buffer, because growing and shifting move the elements before it is copied.
std::int32_t cArray::Insert(const void* value, std::int32_t index)
{
    if (index < 0 || !m_elements || !value) return static_cast<std::int32_t>(m_count);
    const bool inside = static_cast<std::uint32_t>(index) <= m_count;
    const std::int64_t total = inside ? std::int64_t(m_count) + 1 : std::int64_t(index) + 1;
    if (!ensureElements(total, total - m_count)) return static_cast<std::int32_t>(m_count);
    const std::size_t size = static_cast<std::size_t>(m_elementSize);
    if (inside) {
        std::memmove(element(static_cast<std::uint32_t>(index) + 1), element(static_cast<std::uint32_t>(index)),
                     (m_count - static_cast<std::uint32_t>(index)) * size);
    } else {
        // An index past the end leaves a gap of m_fill bytes: with 3 elements and index 5, slots 3
        // and 4 are filled and the count becomes 6.
        std::memset(element(m_count), m_fill, (static_cast<std::uint32_t>(index) - m_count) * size);
    }
    std::memcpy(element(static_cast<std::uint32_t>(index)), value, size);
    m_count = static_cast<std::uint32_t>(total);
    return static_cast<std::int32_t>(m_count);
}

// Closes the gap without destroying what the element refers to; Delete of the text and owning
// arrays does that part around this call. An index out of range is ignored.
void cArray::removeRaw(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_count || !m_elements) return;
    const std::size_t size = static_cast<std::size_t>(m_elementSize);
    std::memmove(element(static_cast<std::uint32_t>(index)), element(static_cast<std::uint32_t>(index) + 1),
                 (m_count - static_cast<std::uint32_t>(index) - 1) * size);
    --m_count;
    // The freed last slot returns to the fill value, like a slot that was never used.
    std::memset(element(m_count), m_fill, size);
}

void cArray::Delete(std::int32_t index) { removeRaw(index); }

// Overwrites an existing element; at or past the end it goes on to Insert, which may leave a
// filled gap. The result is the count, or 0 for a negative index.
std::int32_t cArray::Set(const void* value, std::int32_t index)
{
    if (index < 0) return 0;
    if (static_cast<std::uint32_t>(index) < m_count && value) {
        std::memcpy(element(static_cast<std::uint32_t>(index)), value, static_cast<std::size_t>(m_elementSize));
        return static_cast<std::int32_t>(m_count);
    }
    return Insert(value, index);
}

// The pointer leads into the buffer and holds only until the array next grows, shifts or is reset.
void* cArray::At(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_count || !m_elements) return nullptr;
    return element(static_cast<std::uint32_t>(index));
}

cArray& cArray::Assign(const cArray& other)
{
    Copy(other);
    return *this;
}

// Duplicates are kept: an equal value goes in at the index of the match, which moves up by one.
std::int32_t cArray::AddSorted(const void* value)
{
    bool notFound = false;
    const std::int32_t at = FindSorted(value, &notFound);
    Insert(value, at < 0 ? 0 : at);
    return at;
}

// --- value arrays -----------------------------------------------------------------------------------------------

std::int32_t cUintArray::FindFrom(const void* value, std::int32_t start, std::int32_t, const cUintArray* order)
{
    if (!value) return -1;
    std::uint32_t key;
    std::memcpy(&key, value, 4);
    // With an order array the search walks its positions, and the result is a position in it, not
    // an element index. For values {5, 9, 7}, order {2, 0, 1} and key 9 the result is 2; without
    // the order it is 1.
    const std::uint32_t positions = order ? order->Count() : m_count;
    for (std::uint32_t pos = start < 0 ? 0 : static_cast<std::uint32_t>(start); pos < positions; ++pos) {
        const std::uint32_t index = order ? order->GetValue(static_cast<std::int32_t>(pos)) : pos;
        if (index < m_count && GetValue(static_cast<std::int32_t>(index)) == key) return static_cast<std::int32_t>(pos);
    }
    return -1;
}

// Lowers every value above the limit by delta: {2, 5, 7} with limit 4 and delta 1 becomes {2, 4,
// 6}. A value equal to the limit stays. A negative delta raises the values through unsigned
// wrap-around.
std::int32_t cUintArray::AdjustAbove(const void* value, std::int32_t delta)
{
    if (!value) return static_cast<std::int32_t>(m_count);
    std::uint32_t limit;
    std::memcpy(&limit, value, 4);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, element(i), 4);
        if (v > limit) {
            v -= static_cast<std::uint32_t>(delta);
            std::memcpy(element(i), &v, 4);
        }
    }
    return static_cast<std::int32_t>(m_count);
}

// An index out of range gives 0, the same as a stored 0; check Count where that matters.
std::uint32_t cUintArray::GetValue(std::int32_t index) const
{
    const void* p = At(index);
    std::uint32_t v = 0;
    if (p) std::memcpy(&v, p, 4);
    return v;
}

cWordArray::cWordArray() { resetTo(2); }
// Each Reset repeats its own element size, since the base version would go back to 4 bytes.
void cWordArray::Reset() { resetTo(2); }

cByteArray::cByteArray() { resetTo(1); }
void cByteArray::Reset() { resetTo(1); }
std::uint8_t cByteArray::GetValue(std::int32_t index) const
{
    const void* p = At(index);
    return p ? *static_cast<const std::uint8_t*>(p) : 0;
}

cDoubleArray::cDoubleArray() { resetTo(8); }
void cDoubleArray::Reset() { resetTo(8); }
std::int32_t cDoubleArray::FindSorted(const void* value, bool* notFound) { return findSortedBy(value, notFound, compareDouble, true); }
double cDoubleArray::GetValue(std::int32_t index) const
{
    const void* p = At(index);
    double v = 0.0;
    if (p) std::memcpy(&v, p, 8);
    return v;
}

cGUIDArray::cGUIDArray() { resetTo(16); }
void cGUIDArray::Reset() { resetTo(16); }
// Unlike the integer and double arrays, a miss without a flag still returns the insert position,
// not -1.
std::int32_t cGUIDArray::FindSorted(const void* value, bool* notFound) { return findSortedBy(value, notFound, compareGuid, false); }
std::int32_t cGUIDArray::FindSortedTail(const void* key8, bool* notFound) { return findSortedBy(key8, notFound, compareTail, false); }

cPointArray::cPointArray() { resetTo(8); }
void cPointArray::Reset() { resetTo(8); }
cPoint cPointArray::GetValue(std::int32_t index) const
{
    const void* p = At(index);
    cPoint v;
    if (p) std::memcpy(&v, p, 8);
    return v;
}

// --- text arrays ------------------------------------------------------------------------------------------------

namespace {

template <class Char>
std::size_t textLength(const Char* s)
{
    std::size_t n = 0;
    while (s[n] != Char(0)) ++n;
    return n;
}

int compareTexts(const char* a, const char* b) { return CompareNoCase(a, b); }
int compareTexts(const char16_t* a, const char16_t* b) { return compareWide(a, b); }

// Stands in for a null text, so that the code below can read a terminator without a special case.
template <class Char>
const Char* emptyText()
{
    static const Char empty[1] = {Char(0)};
    return empty;
}

}  // namespace

template <class Char>
cPooledTextArray<Char>::cPooledTextArray()
{
    // Must come before resetTo: four 0xFF bytes read as offset -1, which marks an entry without
    // text.
    m_fill = 0xFF;
    resetTo(4);
    // The pool comes with the first text: many columns never hold one.
}

template <class Char>
cPooledTextArray<Char>::~cPooledTextArray()
{
    std::free(m_pool);
}

template <class Char>
void cPooledTextArray<Char>::Reset()
{
    m_fill = 0xFF;
    resetTo(4);
    // The pool's memory is kept and reused by the texts that follow.
    m_poolUsed = 0;
}

template <class Char>
bool cPooledTextArray<Char>::reservePool(std::int64_t bytes)
{
    if (bytes <= m_poolCapacity && m_pool) return true;
    if (bytes >= kMaxBytes) return false;
    const std::int64_t want = grownCapacity(m_poolCapacity, bytes, 256);
    if (want >= kMaxBytes) return false;
    // The old pool stays valid if this fails, so existing texts survive, unlike the elements in
    // Reserve.
    auto* grown = static_cast<std::uint8_t*>(std::realloc(m_pool, static_cast<std::size_t>(want)));
    if (!grown) return false;
    m_pool = grown;
    m_poolCapacity = static_cast<std::int32_t>(want);
    return true;
}

template <class Char>
std::int32_t cPooledTextArray<Char>::Add(const void* text)
{
    const std::uint32_t at = m_count;
    Insert(text, static_cast<std::int32_t>(at));
    return m_count > at ? static_cast<std::int32_t>(at) : -1;
}

// Appends the text to the end of the pool whatever the index; only its offset goes into the
// element order. A null text is stored as an empty one.
template <class Char>
std::int32_t cPooledTextArray<Char>::Insert(const void* text, std::int32_t index)
{
    if (index < 0 || !m_elements) return static_cast<std::int32_t>(m_count);
    const Char* s = text ? static_cast<const Char*>(text) : emptyText<Char>();
    // The terminator is stored too: "AB" takes 3 bytes as char and 6 as char16_t.
    const std::int64_t bytes = (static_cast<std::int64_t>(textLength(s)) + 1) * static_cast<std::int64_t>(sizeof(Char));
    if (!reservePool(std::int64_t(m_poolUsed) + bytes)) return static_cast<std::int32_t>(m_count);
    const std::int32_t offset = m_poolUsed;
    std::memcpy(m_pool + offset, s, static_cast<std::size_t>(bytes));
    m_poolUsed = static_cast<std::int32_t>(m_poolUsed + bytes);
    return cArray::Insert(&offset, index);
}

// Returns null for an index out of range and for a gap entry with offset -1. The pointer holds
// only until the pool next changes.
template <class Char>
void* cPooledTextArray<Char>::At(std::int32_t index)
{
    const void* p = cArray::At(index);
    if (!p || !m_pool) return nullptr;
    const std::int32_t offset = readOffset(static_cast<const std::uint8_t*>(p));
    return offset < 0 || offset >= m_poolUsed ? nullptr : m_pool + offset;
}

// Works like the search in cArray but ignores case, treats entries without text as empty, and
// returns the insert position on a miss even without a flag.
template <class Char>
std::int32_t cPooledTextArray<Char>::FindSorted(const void* text, bool* notFound)
{
    if (!text) return 0;
    std::uint32_t low = 0, high = m_count;
    while (low < high) {
        const std::uint32_t mid = (low + high) / 2;
        const int c = compareTexts(static_cast<const Char*>(text), Text(static_cast<std::int32_t>(mid)) ? Text(static_cast<std::int32_t>(mid)) : emptyText<Char>());
        if (c < 0) high = mid;
        else if (c > 0) low = mid + 1;
        else return static_cast<std::int32_t>(mid);
    }
    if (notFound) *notFound = true;
    return static_cast<std::int32_t>(high);
}

template <class Char>
std::int32_t cPooledTextArray<Char>::AddSorted(const void* text)
{
    bool notFound = false;
    const std::int32_t at = FindSorted(text ? text : emptyText<Char>(), &notFound);
    Insert(text, at);
    return at;
}

template <class Char>
std::int32_t cPooledTextArray<Char>::Find(const void* text, std::int32_t start)
{
    if (!text) return -1;
    // Entries without text never match, not even an empty search text.
    for (std::int32_t i = start < 0 ? 0 : start; static_cast<std::uint32_t>(i) < m_count; ++i) {
        const Char* s = Text(i);
        if (s && compareTexts(s, static_cast<const Char*>(text)) == 0) return i;
    }
    return -1;
}

template <class Char>
void cPooledTextArray<Char>::Delete(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_count || !m_elements || !m_pool) return;
    // The offset has to be read before removeRaw overwrites the slot.
    const std::int32_t offset = readOffset(element(static_cast<std::uint32_t>(index)));
    removeRaw(index);
    if (offset < 0 || offset >= m_poolUsed) return;
    // Limits the search for the terminator to the used part of the pool.
    const std::size_t room = static_cast<std::size_t>(m_poolUsed - offset) / sizeof(Char);
    std::size_t length = 0;
    Char c;
    while (length < room && (std::memcpy(&c, m_pool + offset + length * sizeof(Char), sizeof c), c != Char(0))) ++length;
    const auto size = static_cast<std::int32_t>((std::min(length + 1, room)) * sizeof(Char));
    const std::int32_t end = offset + size;
    if (end >= m_poolUsed) return;   // the last text: the pool stays as it is
    // Closes the hole in the pool, then moves later offsets down. With "AB", "CD", "EF" at 0, 3
    // and 6, deleting "CD" moves "EF" to 3, and the used size falls from 9 to 6.
    std::memmove(m_pool + offset, m_pool + end, static_cast<std::size_t>(m_poolUsed - end));
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const std::int32_t o = readOffset(element(i));
        if (o != -1 && o > offset) writeOffset(element(i), o - size);
    }
    m_poolUsed -= size;
}

// The new text goes to the end of the pool. It must not point into this array's own pool, because
// Delete may move or overwrite it first.
template <class Char>
std::int32_t cPooledTextArray<Char>::Set(const void* text, std::int32_t index)
{
    Delete(index);
    return Insert(text, index);
}

template <class Char>
bool cPooledTextArray<Char>::Copy(const cArray& other)
{
    // Only an array of the same character type can be copied; any other is refused and this array
    // stays as it was.
    const auto* same = dynamic_cast<const cPooledTextArray*>(&other);
    return same && copyPool(*same);
}

template <class Char>
bool cPooledTextArray<Char>::copyPool(const cPooledTextArray& other)
{
    if (&other == this) return true;
    // The offsets are taken over unchanged, so the pool has to follow byte for byte.
    if (!cArray::Copy(other)) return false;
    m_poolUsed = 0;
    if (!reservePool(other.m_poolCapacity)) {
        // Without a pool the copied offsets would point nowhere, so the array is emptied.
        Reset();
        return false;
    }
    if (other.m_poolUsed > 0) std::memcpy(m_pool, other.m_pool, static_cast<std::size_t>(other.m_poolUsed));
    m_poolUsed = other.m_poolUsed;
    return true;
}

// The template bodies stand in this source file, so both character types are instantiated here for
// the linker.
template class cPooledTextArray<char>;
template class cPooledTextArray<char16_t>;

std::int32_t cTextArray::FindFrom(const void* text, std::int32_t start, std::int32_t length, const cUintArray* order)
{
    if (!text) return -1;
    const char* key = static_cast<const char*>(text);
    // A negative length means the whole key. As in cUintArray, the result is a position in the
    // order array if one is given.
    const std::int64_t n = length < 0 ? static_cast<std::int64_t>(std::strlen(key)) : length;
    const std::uint32_t positions = order ? order->Count() : m_count;
    for (std::uint32_t pos = start < 0 ? 0 : static_cast<std::uint32_t>(start); pos < positions; ++pos) {
        const std::int32_t index = static_cast<std::int32_t>(order ? order->GetValue(static_cast<std::int32_t>(pos)) : pos);
        const char* s = Text(index);
        if (s && CompareNoCaseN(key, s, n) == 0) return static_cast<std::int32_t>(pos);
    }
    return -1;
}

// Differs from FindFrom in passing length and terminator straight to CompareWordNoCase; a negative
// length is not replaced here.
std::int32_t cTextArray::FindWord(const void* text, std::int32_t start, std::int32_t length, char terminator, const cUintArray* order)
{
    if (!text) return -1;
    const char* key = static_cast<const char*>(text);
    const std::uint32_t positions = order ? order->Count() : m_count;
    for (std::uint32_t pos = start < 0 ? 0 : static_cast<std::uint32_t>(start); pos < positions; ++pos) {
        const std::int32_t index = static_cast<std::int32_t>(order ? order->GetValue(static_cast<std::int32_t>(pos)) : pos);
        const char* s = Text(index);
        if (s && CompareWordNoCase(key, s, length, terminator) == 0) return static_cast<std::int32_t>(pos);
    }
    return -1;
}

cTextArray& cTextArray::AssignText(const cTextArray& other)
{
    CopyText(other);
    return *this;
}

cWTextArray& cWTextArray::AssignText(const cWTextArray& other)
{
    CopyText(other);
    return *this;
}

// --- owning arrays --------------------------------------------------------------------------------------------

cOwningArray::cOwningArray() { resetTo(static_cast<std::int32_t>(sizeof(void*))); }

void* cOwningArray::Pointer(std::int32_t index) const
{
    const void* p = cArray::At(index);
    if (!p) return nullptr;
    void* v;
    std::memcpy(&v, p, sizeof v);
    return isEmpty(v) ? nullptr : v;
}

// All bits set counts as empty too; a slot filled with 0xFF bytes reads that way.
bool cOwningArray::isEmpty(void* p) const { return p == nullptr || reinterpret_cast<std::uintptr_t>(p) == ~std::uintptr_t(0); }

void cOwningArray::destroyAll()
{
    for (std::uint32_t i = 0; i < m_count; ++i) {
        void* v;
        std::memcpy(&v, element(i), sizeof v);
        if (!isEmpty(v)) destroy(v);
    }
    // With the count at 0, a second call finds nothing left to destroy.
    m_count = 0;
}

void cOwningArray::Reset() { Delete(-1); }

std::int32_t cOwningArray::Find(const void* value, std::int32_t start) { return cArray::Find(value, start); }

// Index -1 destroys all elements and resets the array; any other index out of range does nothing.
void cOwningArray::Delete(std::int32_t index)
{
    if (index == -1) {
        destroyAll();
        resetTo(static_cast<std::int32_t>(sizeof(void*)));
        return;
    }
    if (void* v = Pointer(index)) destroy(v);
    removeRaw(index);
}

std::int32_t cOwningArray::Set(const void* value, std::int32_t index)
{
    if (index >= 0 && static_cast<std::uint32_t>(index) < m_count && value) {
        void* old = Pointer(index);
        void* now;
        std::memcpy(&now, value, sizeof now);
        // Storing the same pointer again must not destroy the object that stays in the slot.
        if (old && old != now) destroy(old);
    }
    return cArray::Set(value, index);
}

// Two arrays can't own the same objects, so nothing is copied: this array is emptied, and the
// result is true only if the source was empty.
bool cOwningArray::Copy(const cArray& other)
{
    if (&other == this) return true;
    Delete(-1);
    return other.Count() == 0;
}

// Each derived class does this in its own destructor, because in the base destructor the virtual
// destroy no longer reaches the derived version.
cTableArray::~cTableArray() { destroyAll(); }
void cTableArray::destroy(void* p) { delete static_cast<cTable*>(p); }

cArrayArray::~cArrayArray() { destroyAll(); }
// The slot holds an untyped pointer, so elements must have been stored as cArray pointers for this
// cast to be valid.
void cArrayArray::destroy(void* p) { delete static_cast<cArray*>(p); }

cMultitudeArray::~cMultitudeArray() { destroyAll(); }
void cMultitudeArray::destroy(void* p) { delete static_cast<cMultitude*>(p); }

cIUnknownArray::~cIUnknownArray() { destroyAll(); }

// Gives up one reference; the object lives on while others hold one.
void cIUnknownArray::destroy(void* p)
{
    try {
        static_cast<const com::RefCounted*>(p)->Release();
    } catch (...) {
        // A failing release must not stop the array from letting go of the others.
    }
}

const com::RefCounted* cIUnknownArray::GetValue(std::int32_t index) const { return static_cast<const com::RefCounted*>(Pointer(index)); }

bool cIUnknownArray::Copy(const cArray& other)
{
    if (&other == this) return true;
    const auto* o = dynamic_cast<const cIUnknownArray*>(&other);
    // The old references are released first, since the copy below overwrites the slots as plain
    // bytes.
    Delete(-1);
    if (!o) return other.Count() == 0;
    if (!cArray::Copy(other)) return false;
    // The bytes now hold the same pointers as the source, so each needs a reference of its own;
    // both arrays will release it later.
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (const auto* p = GetValue(static_cast<std::int32_t>(i))) p->AddRef();
    return true;
}

bool cIUnknownArray::CopyReferences(const cIUnknownArray& other) { return Copy(other); }

cIUnknownArray& cIUnknownArray::AssignReferences(const cIUnknownArray& other)
{
    CopyReferences(other);
    return *this;
}

// Builds the array in memory the caller provides, which must be large enough and aligned to
// kArrayStorageAlign. Such an array is ended by calling its destructor, not by delete.
cArray* NewArrayOfTypeAt(std::int32_t type, void* storage)
{
    static_assert(alignof(cTextArray) <= kArrayStorageAlign && alignof(cWTextArray) <= kArrayStorageAlign &&
                  alignof(cGUIDArray) <= kArrayStorageAlign && alignof(cIUnknownArray) <= kArrayStorageAlign);
    switch (type) {
    case 0: return new (storage) cTextArray;
    case 1: return new (storage) cByteArray;
    case 2: return new (storage) cWordArray;
    case 3: return new (storage) cUintArray;
    case 4: return new (storage) cTableArray;
    case 5: return new (storage) cMultitudeArray;
    case 6: return new (storage) cPointArray;
    case 7: return new (storage) cWTextArray;
    case 8: return new (storage) cGUIDArray;
    case 9: return new (storage) cDoubleArray;
    case 10: return new (storage) cIUnknownArray;
    case 11: return new (storage) cArrayArray;
    // An unknown type number gives a plain cArray with 4-byte elements, not null.
    default: return new (storage) cArray;
    }
}

// Creates the array on the heap, and the caller owns it. The type numbers must stay the same as in
// NewArrayOfTypeAt, so a new type has to be added to both.
cArray* NewArrayOfType(std::int32_t type)
{
    switch (type) {
    case 0: return new cTextArray;
    case 1: return new cByteArray;
    case 2: return new cWordArray;
    case 3: return new cUintArray;
    case 4: return new cTableArray;
    case 5: return new cMultitudeArray;
    case 6: return new cPointArray;
    case 7: return new cWTextArray;
    case 8: return new cGUIDArray;
    case 9: return new cDoubleArray;
    case 10: return new cIUnknownArray;
    case 11: return new cArrayArray;
    default: return new cArray;
    }
}

}  // namespace orveld::catalogue
