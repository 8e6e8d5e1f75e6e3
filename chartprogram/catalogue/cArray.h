// The typed growable arrays of the container library: cArray (32-bit elements) and its twelve kinds, each
// with the type code a table column of that type carries:
//   0 cTextArray (offsets into its character pool, -1 empty)   1 cByteArray   2 cWordArray   3 cUintArray
//   4 cTableArray (owned cTable*)   5 cMultitudeArray (owned cMultitude*)   6 cPointArray (x, y int32)
//   7 cWTextArray (byte offsets into its UTF-16 pool)   8 cGUIDArray   9 cDoubleArray
//   10 cIUnknownArray (one com::RefCounted reference per element)   11 cArrayArray (owned cArray*)
// Pointer elements are sizeof(void*) wide. An element operation takes a pointer to the element's bytes; the
// text arrays take the string itself.
//
// Growth: Reserve doubles the capacity until it exceeds the request, halves it while half still does, keeps
// at least 16 bytes and fills the new part with the array's fill byte. Sizes are computed in 64 bits; a buffer
// that would pass 2^31 bytes is not made (the operation does nothing), and a buffer that cannot be had is
// dropped, after which the array ignores changes. Indexes out of range never fault.
//
// Owning arrays (tables, arrays, multitudes, interfaces) delete (release) an element when it is deleted,
// replaced, reset or the array destroyed; null (and, except for multitudes, all-ones) elements are empty.
// Their Copy refuses arrays that hold objects (no object may be deleted twice); cIUnknownArray's copies take
// one reference per element.
//
// Thread safety: none (the owning table's lock serialises table columns).
//
// Example:
//   cTextArray names;
//   names.AddSorted("B"); names.AddSorted("a");     // "a", "B"
//   const char* first = static_cast<const char*>(names.At(0));
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "chartprogram/catalogue/cText.h"
#include "platform/com/Guid.h"

namespace orveld::com {
class RefCounted;
}

namespace orveld::catalogue {

class cTable;
class cMultitude;
class cUintArray;

struct cPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const cPoint&, const cPoint&) = default;
};

class cArray : public cObject {
public:
    cArray();
    ~cArray() override;
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // A byte copy of the other array's element size, fill, capacity, elements and count.
    virtual bool Copy(const cArray& other);
    virtual void Reset();
    virtual std::int32_t Add(const void* value);
    // Binary search of an ascending array: an equal element's index, else the insertion position with
    // *notFound set (the 32-bit and double forms answer -1 instead when notFound is null). 0 for a null value.
    virtual std::int32_t FindSorted(const void* value, bool* notFound);
    virtual std::int32_t Find(const void* value, std::int32_t start);
    virtual std::int32_t FindFrom(const void* value, std::int32_t start, std::int32_t length, const cUintArray* order);
    virtual std::int32_t FindWord(const void* value, std::int32_t start, std::int32_t length, char terminator,
                                  const cUintArray* order);
    virtual std::int32_t AdjustAbove(const void* value, std::int32_t delta);
    // Inserts one element at index (later ones move up); beyond the count it is stored at index with empty
    // elements between. Returns the new count.
    virtual std::int32_t Insert(const void* value, std::int32_t index);
    virtual void Delete(std::int32_t index);
    virtual std::int32_t Set(const void* value, std::int32_t index);
    virtual void* At(std::int32_t index);
    virtual cArray& Assign(const cArray& other);
    [[nodiscard]] virtual std::int32_t Type() const { return 3; }
    virtual std::int32_t AddSorted(const void* value);
    virtual bool Reserve(std::int64_t bytes);

    [[nodiscard]] std::uint32_t Count() const { return m_count; }
    [[nodiscard]] std::int32_t ElementSize() const { return m_elementSize; }
    [[nodiscard]] std::int32_t Capacity() const { return m_capacity; }
    [[nodiscard]] const void* At(std::int32_t index) const { return const_cast<cArray*>(this)->At(index); }

protected:
    // The element bytes at index (no range check).
    std::uint8_t* element(std::uint32_t index) const { return m_elements + std::size_t(index) * std::size_t(m_elementSize); }
    // Starts over with a fresh 16-byte buffer of the fill byte and the given element size.
    void resetTo(std::int32_t elementSize);
    // Makes room for `total` elements; false when the buffer cannot be had.
    bool ensureElements(std::int64_t total, std::int64_t adding);
    std::int32_t findSortedBy(const void* value, bool* notFound, int (*compare)(const void*, const void*, const cArray&),
                              bool minusOneWithoutFlag);
    // Removes the element at index without caring for what it holds.
    void removeRaw(std::int32_t index);
    // Frees the element buffer unless it is the array's own first buffer.
    void releaseElements();

    // The first buffer lives in the array: a catalogue makes many arrays that hold a few elements or none.
    static constexpr std::int32_t kFirstBuffer = 16;

    std::uint8_t* m_elements = nullptr;
    std::uint32_t m_count = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_elementSize = 4;
    std::uint8_t m_fill = 0;
    alignas(8) std::uint8_t m_first[kFirstBuffer];
};

class cUintArray : public cArray {
public:
    using cArray::Add;
    using cArray::AddSorted;
    std::int32_t Add(std::uint32_t v) { return cArray::Add(&v); }
    std::int32_t AddSorted(std::uint32_t v) { return cArray::AddSorted(&v); }
    std::int32_t FindFrom(const void* value, std::int32_t start, std::int32_t length, const cUintArray* order) override;
    std::int32_t AdjustAbove(const void* value, std::int32_t delta) override;
    [[nodiscard]] virtual std::uint32_t GetValue(std::int32_t index) const;
};

class cWordArray : public cArray {
public:
    cWordArray();
    void Reset() override;
    [[nodiscard]] std::int32_t Type() const override { return 2; }
};

class cByteArray : public cArray {
public:
    cByteArray();
    void Reset() override;
    [[nodiscard]] std::int32_t Type() const override { return 1; }
    [[nodiscard]] virtual std::uint8_t GetValue(std::int32_t index) const;
};

class cDoubleArray : public cArray {
public:
    cDoubleArray();
    void Reset() override;
    std::int32_t FindSorted(const void* value, bool* notFound) override;
    [[nodiscard]] std::int32_t Type() const override { return 9; }
    [[nodiscard]] virtual double GetValue(std::int32_t index) const;
};

class cGUIDArray : public cArray {
public:
    cGUIDArray();
    void Reset() override;
    std::int32_t FindSorted(const void* value, bool* notFound) override;
    [[nodiscard]] std::int32_t Type() const override { return 8; }
    // The same search comparing an 8-byte key with bytes 8 to 15 of each element.
    virtual std::int32_t FindSortedTail(const void* key8, bool* notFound);
};

class cPointArray : public cArray {
public:
    cPointArray();
    void Reset() override;
    [[nodiscard]] std::int32_t Type() const override { return 6; }
    [[nodiscard]] virtual cPoint GetValue(std::int32_t index) const;
};

// The texts of the text arrays, each copied with its terminator to the end of one pool; an element holds the
// byte offset of its text (-1 empty). Searches and the sorted order fold case (CompareNoCase; UTF-16 units below
// 256 through the same table).
template <class Char>
class cPooledTextArray : public cArray {
public:
    cPooledTextArray();
    ~cPooledTextArray() override;
    void Reset() override;
    std::int32_t Add(const void* text) override;
    std::int32_t FindSorted(const void* text, bool* notFound) override;
    std::int32_t Find(const void* text, std::int32_t start) override;
    // A null text is stored as the empty text.
    std::int32_t Insert(const void* text, std::int32_t index) override;
    // Removes the text and closes its gap in the pool (unless it ends the pool).
    void Delete(std::int32_t index) override;
    std::int32_t Set(const void* text, std::int32_t index) override;
    // The text (null for an empty element).
    void* At(std::int32_t index) override;
    std::int32_t AddSorted(const void* text) override;
    // Only from an array of the same kind, pool included.
    bool Copy(const cArray& other) override;

    [[nodiscard]] const Char* Text(std::int32_t index) const { return static_cast<const Char*>(const_cast<cPooledTextArray*>(this)->At(index)); }
    [[nodiscard]] std::int32_t PoolUsed() const { return m_poolUsed; }

protected:
    bool copyPool(const cPooledTextArray& other);

private:
    bool reservePool(std::int64_t bytes);
    std::uint8_t* m_pool = nullptr;
    std::int32_t m_poolUsed = 0;
    std::int32_t m_poolCapacity = 0;
};
extern template class cPooledTextArray<char>;
extern template class cPooledTextArray<char16_t>;

// 8-bit texts.
class cTextArray : public cPooledTextArray<char> {
public:
    // length -1: the key's length.
    std::int32_t FindFrom(const void* text, std::int32_t start, std::int32_t length, const cUintArray* order) override;
    std::int32_t FindWord(const void* text, std::int32_t start, std::int32_t length, char terminator, const cUintArray* order) override;
    [[nodiscard]] std::int32_t Type() const override { return 0; }
    virtual cTextArray& AssignText(const cTextArray& other);
    virtual bool CopyText(const cTextArray& other) { return copyPool(other); }
};

// UTF-16 texts.
class cWTextArray : public cPooledTextArray<char16_t> {
public:
    [[nodiscard]] std::int32_t Type() const override { return 7; }
    virtual bool CopyText(const cWTextArray& other) { return copyPool(other); }
    virtual cWTextArray& AssignText(const cWTextArray& other);
};

// The base of the arrays that own what their elements point to.
class cOwningArray : public cArray {
public:
    cOwningArray();
    void Reset() override;
    std::int32_t Find(const void* value, std::int32_t start) override;
    // -1 deletes every element and resets the array.
    void Delete(std::int32_t index) override;
    std::int32_t Set(const void* value, std::int32_t index) override;
    // Refused (false, the array emptied) when the other array holds objects.
    bool Copy(const cArray& other) override;

    [[nodiscard]] void* Pointer(std::int32_t index) const;

protected:
    // Frees one non-empty element.
    virtual void destroy(void* p) = 0;
    [[nodiscard]] virtual bool isEmpty(void* p) const;
    void destroyAll();
};

class cTableArray : public cOwningArray {
public:
    ~cTableArray() override;
    [[nodiscard]] std::int32_t Type() const override { return 4; }
    [[nodiscard]] cTable* GetTable(std::int32_t index) const { return static_cast<cTable*>(Pointer(index)); }

protected:
    void destroy(void* p) override;
};

class cArrayArray : public cOwningArray {
public:
    ~cArrayArray() override;
    [[nodiscard]] std::int32_t Type() const override { return 11; }
    [[nodiscard]] cArray* GetArray(std::int32_t index) const { return static_cast<cArray*>(Pointer(index)); }

protected:
    void destroy(void* p) override;
};

class cMultitudeArray : public cOwningArray {
public:
    ~cMultitudeArray() override;
    [[nodiscard]] std::int32_t Type() const override { return 5; }
    [[nodiscard]] cMultitude* GetMultitude(std::int32_t index) const { return static_cast<cMultitude*>(Pointer(index)); }

protected:
    void destroy(void* p) override;
    [[nodiscard]] bool isEmpty(void* p) const override { return p == nullptr; }
};

// Adding a pointer hands one reference over to the array; the array adds none.
class cIUnknownArray : public cOwningArray {
public:
    ~cIUnknownArray() override;
    [[nodiscard]] std::int32_t Type() const override { return 10; }
    // Takes the other array's elements with one reference each (what it held is released first).
    bool Copy(const cArray& other) override;
    [[nodiscard]] virtual const com::RefCounted* GetValue(std::int32_t index) const;
    virtual cIUnknownArray& AssignReferences(const cIUnknownArray& other);
    virtual bool CopyReferences(const cIUnknownArray& other);

protected:
    void destroy(void* p) override;
};

// The array of a column type code (a plain cArray outside 0..11).
[[nodiscard]] cArray* NewArrayOfType(std::int32_t type);

// Room for an array of any kind, for NewArrayOfTypeAt.
inline constexpr std::size_t kArrayStorageSize =
    std::max({sizeof(cArray), sizeof(cUintArray), sizeof(cWordArray), sizeof(cByteArray), sizeof(cDoubleArray), sizeof(cGUIDArray),
              sizeof(cPointArray), sizeof(cTextArray), sizeof(cWTextArray), sizeof(cTableArray), sizeof(cArrayArray), sizeof(cMultitudeArray),
              sizeof(cIUnknownArray)});
inline constexpr std::size_t kArrayStorageAlign = alignof(cArray);
// The same array built in storage (kArrayStorageSize bytes aligned as kArrayStorageAlign); the caller destroys it
// (~cArray) and never deletes it.
[[nodiscard]] cArray* NewArrayOfTypeAt(std::int32_t type, void* storage);

}  // namespace orveld::catalogue
