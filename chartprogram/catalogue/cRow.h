// cRow: a cursor over a cTable (cTable.h). It moves from row to row, in index order or in the order of one
// column (cAssortment, built by SortBy), reads and writes the values of the current row and finds rows.
// Finds that answer a row put the cursor on it; with an order the cursor goes to that row's position.
//
// Writing: Add appends to one column and moves there (fill a record with Add on the first column, then Set on
// the others at CurrentRow()); Set writes at a position (growing the column); Insert inserts in one column at
// the current row. The text forms convert by the column type: text columns take the text, GUID columns the
// braced registry form, double columns strtod, byte/word/uint columns atol; other columns refuse (-1 for Add,
// false for Set and Insert).
//
// Getters read the current row and give their default (0, empty text, null, (0, 0), zero GUID, 0.0) for a
// missing column, a row beyond a shorter column or no current row.
//
// Thread safety: a cursor is not locked and belongs to one thread; it never owns its table and must not
// outlive it. After changes through another cursor its row count and order are stale until its next move.
//
// Example:
//   cRow row(&table);
//   for (bool ok = row.First(); ok; ok = row.Next()) use(row.GetText(0));
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chartprogram/catalogue/cArray.h"
#include "chartprogram/catalogue/cTable.h"
#include "chartprogram/catalogue/cText.h"
#include "platform/com/Guid.h"

namespace orveld::com {
class RefCounted;
}

namespace orveld::catalogue {

class cMultitude;

// A visiting order: entry k is the row at position k.
class cAssortment {
public:
    virtual ~cAssortment() = default;
    // Builds the order of a column's values (text columns case-insensitively, uint columns by value, UTF-16
    // columns case-insensitively); false (no order) for other types or no values.
    bool Build(cArray* values, std::int32_t rows);
    // The row at position (position itself without an order or out of range).
    [[nodiscard]] virtual std::int32_t Map(std::int32_t position) const;
    // The position of row (-1 when absent; row itself without an order).
    [[nodiscard]] virtual std::int32_t PositionOf(std::int32_t row) const;
    // Drops row from the order; later rows move up one.
    void Remove(std::int32_t row);
    [[nodiscard]] const cUintArray* Order() const { return m_order.get(); }

private:
    std::unique_ptr<cUintArray> m_order;
};

class cRow : public cObject {
public:
    explicit cRow(cTable* table = nullptr);
    ~cRow() override;
    cRow(const cRow&) = delete;
    cRow& operator=(const cRow&) = delete;

    // Drops the order; current row and position -1; row count from the table.
    void Attach(cTable* table);

    std::int32_t Add(std::int32_t column, const void* value);
    std::int32_t Add(std::int32_t column, std::uint8_t v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, std::uint16_t v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, std::uint32_t v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, std::int32_t v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, double v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, cPoint v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, const com::Guid& v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, cTable* v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, cMultitude* v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, cArray* v) { return Add(column, static_cast<const void*>(&v)); }
    // Hands one reference of the interface to the table.
    std::int32_t Add(std::int32_t column, const com::RefCounted* v) { return Add(column, static_cast<const void*>(&v)); }
    std::int32_t Add(std::int32_t column, const char* text);   // converting
    std::int32_t Add(std::int32_t column, const char16_t* text) { return Add(column, static_cast<const void*>(text)); }

    bool Set(std::int32_t column, std::int32_t position, const void* value);
    bool Set(std::int32_t column, std::int32_t position, std::uint8_t v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, std::uint16_t v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, std::uint32_t v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, std::int32_t v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, double v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, cPoint v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, const com::Guid& v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, cTable* v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, cMultitude* v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, cArray* v) { return Set(column, position, static_cast<const void*>(&v)); }
    bool Set(std::int32_t column, std::int32_t position, const com::RefCounted* v) { return Set(column, position, static_cast<const void*>(&v)); }
    // Converting; a null text writes "0".
    bool Set(std::int32_t column, std::int32_t position, const char* text);
    bool Set(std::int32_t column, std::int32_t position, const char16_t* text) { return Set(column, position, static_cast<const void*>(text)); }

    bool Insert(std::int32_t column, const void* value);
    bool Insert(std::int32_t column, std::uint8_t v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, std::uint16_t v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, std::uint32_t v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, std::int32_t v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, double v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, cPoint v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, const com::Guid& v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, cTable* v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, cMultitude* v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, cArray* v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, const com::RefCounted* v) { return Insert(column, static_cast<const void*>(&v)); }
    bool Insert(std::int32_t column, const char* text);   // converting
    bool Insert(std::int32_t column, const char16_t* text) { return Insert(column, static_cast<const void*>(text)); }

    void DeleteCurrentRow();
    // Prefix searches of a column through the order; the position, without moving.
    std::int32_t FindPrefixRow(std::int32_t column, const char* text);
    std::int32_t FindNextPrefixRow(std::int32_t column, const char* text);
    [[nodiscard]] cText GetAsText(std::int32_t column) const;
    [[nodiscard]] std::int32_t ColumnCount() const;
    [[nodiscard]] std::int32_t RowCount() const { return m_rowCount; }
    bool GoTo(std::int32_t position);
    bool Seek(std::int32_t column, const void* value);
    bool Seek(std::int32_t column, const char* text) { return Seek(column, static_cast<const void*>(text)); }
    bool SeekUint(std::int32_t column, std::uint32_t value);
    bool SeekWord(std::int32_t column, const char* text, char terminator);
    bool First();
    bool Next();
    bool Last();
    std::int32_t FindRow(std::int32_t column, const void* value);
    std::int32_t FindUintRow(std::int32_t column, std::uint32_t value);
    std::int32_t FindTableRow(std::int32_t column, const cTable* table);
    std::int32_t FindGUIDRow(std::int32_t column, const com::Guid& guid);
    std::int32_t FindWordRow(std::int32_t column, const char* text, char terminator);
    std::int32_t FindUnknownRow(std::int32_t column, const com::RefCounted* pointer);
    std::int32_t FindPair(std::int32_t column, const void* value, std::int32_t keyColumn, const char* keyText);
    std::int32_t FindByKey(const char* keys);
    std::int32_t FindNextRow(std::int32_t column, const void* value);
    void DeleteColumn(std::int32_t i);

    [[nodiscard]] std::uint8_t GetByte(std::int32_t column) const;
    [[nodiscard]] std::uint16_t GetWord(std::int32_t column) const;
    [[nodiscard]] std::uint32_t GetUint(std::int32_t column) const;
    [[nodiscard]] cText GetText(std::int32_t column) const;
    // A new UTF-16 copy (the caller owns it); empty for a missing value.
    [[nodiscard]] std::u16string GetWText(std::int32_t column) const;
    [[nodiscard]] cTable* GetTable(std::int32_t column) const;
    [[nodiscard]] const com::RefCounted* GetUnknown(std::int32_t column) const;
    [[nodiscard]] cMultitude* GetMultitude(std::int32_t column) const;
    [[nodiscard]] cPoint GetPoint(std::int32_t column) const;
    [[nodiscard]] com::Guid GetGUID(std::int32_t column) const;
    [[nodiscard]] double GetDouble(std::int32_t column) const;
    [[nodiscard]] cArray* GetArray(std::int32_t column) const;

    [[nodiscard]] std::int32_t CurrentRow() const { return m_currentRow; }
    [[nodiscard]] std::int32_t Position() const { return m_position; }
    void SortBy(std::int32_t column);
    [[nodiscard]] std::int32_t ColumnIndex(const char* name) const;
    [[nodiscard]] std::int32_t ColumnIndexByCaption(const char* caption) const;
    [[nodiscard]] cText ColumnName(std::int32_t i) const;
    [[nodiscard]] cText ColumnCaption(std::int32_t i) const;
    void ClearRows();
    [[nodiscard]] std::int32_t ColumnType(std::int32_t i) const;
    [[nodiscard]] std::int32_t ColumnNumber(std::int32_t i) const;
    bool SetColumnNumber(std::int32_t i, std::int32_t number);
    [[nodiscard]] cTable* Table() const { return m_table; }
    [[nodiscard]] const cAssortment* Order() const { return m_order.get(); }

private:
    // The value at the current row; null for none.
    const void* current(std::int32_t column) const;
    // A stored pointer of a pointer column, null for an empty or all-ones one.
    void* pointerAt(std::int32_t column) const;
    // Goes to the position holding row; the row, or -1.
    std::int32_t goToRow(std::int32_t row);
    // The bytes a text form converts to for the column; false when the column's type takes no text.
    bool convert(std::int32_t column, const char* text, std::string& bytes, const void*& value) const;
    void refresh();

    std::unique_ptr<cAssortment> m_order;
    std::int32_t m_currentRow = -1;
    std::int32_t m_position = -1;
    std::int32_t m_rowCount = 0;
    cTable* m_table = nullptr;
};

}  // namespace orveld::catalogue
