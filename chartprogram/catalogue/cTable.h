// cTable: a column-oriented in-memory table of the container library. Each column (cTableColumn, itself a
// cTable) keeps its values in one typed array (cArray.h) and carries a name, a caption and a number; a row is
// the values of one index in every column, and the row count is the length of the longest column.
//
// Schema texts declare columns: entries "type,name[,caption[,number]]" separated by ";" (runs of separators
// count as one). Type letters: T text (0; "Te" too), B byte (1), W word (2), U uint (3), T+other table (4, as
// "Tb"), M multitude (5), P point (6), Wt UTF-16 text (7), G GUID (8), D double (9), Un interface (10),
// A array (11); case-insensitive, any other letter skips the entry.
//
// Locking: every table has its own lock; ClearRows, DeleteColumn, DeleteRow, AppendValue, SetValue, InsertValue
// and ValueAt run under it, as does making a light column's object when it is first asked for (so readers of one
// table may meet there). A pointer ValueAt returns is used after the lock is released, so threads must not
// change one column at the same time.
//
// Thread safety: see above; AddColumn, AddLightColumn, ParseSchema, CopyFrom and the name operations take no lock.
//
// Example:
//   cTable t;
//   t.ParseSchema("T,name;B,layer;Tb,child;Tb,table");
//   cRow row(&t);
//   row.Add(0, "Buoys");
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "chartprogram/catalogue/cArray.h"
#include "chartprogram/catalogue/cText.h"

namespace orveld::catalogue {

class cTableColumn;

class cTable : public cObject {
public:
    cTable();
    ~cTable() override;
    cTable(const cTable&) = delete;
    cTable& operator=(const cTable&) = delete;

    // Appends a column (caption: the name when null); its index, -1 when the column list cannot be had.
    virtual std::int32_t AddColumn(std::int32_t type, const char* name, const char* caption, std::int32_t number);
    // Appends a column as AddColumn(type, name, name, 0) does, its object made only when first asked for
    // (Column, or a value stored in it), so a table can cheaply carry many columns that never hold a value.
    std::int32_t AddLightColumn(std::int32_t type, const char* name);
    // 1, or 0 for a null schema.
    virtual std::int32_t ParseSchema(const char* schema);
    [[nodiscard]] virtual std::int32_t ColumnCount() const;

    // Column searches (a table answers -1; cTableColumn searches its values).
    virtual std::int32_t FindValue(const void* value);
    virtual std::int32_t FindUint(const void* value, const cUintArray* order);
    virtual std::int32_t FindTable(const cTable* table);
    virtual std::int32_t FindWord(const char* text, char terminator, const cUintArray* order);
    virtual std::int32_t FindFirst(const void* value);
    virtual std::int32_t FindNext(const void* value);
    virtual std::int32_t FindFirstPrefix(const char* text, const cUintArray* order);
    virtual std::int32_t FindNextPrefix(const char* text, const cUintArray* order);
    virtual std::int32_t FindObject(const void* key);
    virtual std::int32_t FindUnknown(const void* pointer);
    virtual std::int32_t FindGUID(const com::Guid& guid);

    // Binary search in an ascending column; the row or -1.
    virtual std::int32_t FindSorted(std::int32_t column, const void* value);
    [[nodiscard]] virtual cText ColumnName(std::int32_t i) const;
    [[nodiscard]] virtual cText ColumnCaption(std::int32_t i) const;
    // The first column whose ColumnName is name, -1 when none (or name is null); compares without copies.
    [[nodiscard]] virtual std::int32_t ColumnIndexOf(const char* name) const;
    [[nodiscard]] virtual cText Name() const { return m_name; }
    [[nodiscard]] virtual cText Caption() const { return m_caption; }
    virtual void SetName(const char* name, const char* caption);
    // 3 for a bad index.
    [[nodiscard]] virtual std::int32_t ColumnType(std::int32_t i) const;
    virtual void RecountRows();
    virtual bool CopyFrom(const cTable* other);
    virtual cTable& Assign(const cTable* other);
    virtual void ClearRows();
    // -1 deletes every column (and empties the name and caption).
    virtual void DeleteColumn(std::int32_t i);
    // Returns the row count; -1 or a row not below the count changes nothing.
    virtual std::int32_t DeleteRow(std::int32_t row);
    virtual std::int32_t AppendValue(std::int32_t column, const void* value, std::int32_t* rowCount);
    virtual bool SetValue(std::int32_t column, std::int32_t row, const void* value, std::int32_t* rowCount);
    virtual bool InsertValue(std::int32_t column, std::int32_t row, const void* value, std::int32_t* rowCount);
    // The element (text columns: the string); null for a bad column, row -1, a row not below the count or beyond
    // the column's end.
    virtual const void* ValueAt(std::int32_t column, std::int32_t row);

    [[nodiscard]] std::int32_t RowCount() const { return m_rowCount; }
    [[nodiscard]] std::int32_t Number() const { return m_number; }
    void SetNumber(std::int32_t number) { m_number = number; }
    [[nodiscard]] cTableColumn* Column(std::int32_t i) const;
    [[nodiscard]] cArray* Values() const { return m_values; }

protected:
    cArray* m_values = nullptr;   // a column's values (null in a table)
    cText m_name;
    cText m_caption;
    std::int32_t m_number = 0;
    std::int32_t m_rowCount = 0;
    std::int32_t m_lastMatch = -1;
    cText m_lastSearch;
    std::int32_t m_findPosition = -1;
    mutable std::recursive_mutex m_lock;

private:
    struct ColumnList;
    // The column at i, or its light entry's index (the column not made yet) in *light; null and -1 out of range.
    cTableColumn* columnOrLight(std::int32_t i, std::int32_t* light) const;
    // Adds the slot of a column or a light entry; false (column not deleted) when there is no room.
    bool addSlot(std::uintptr_t slot);
    // A table's columns (null in a column, and in a table until its first column).
    std::unique_ptr<ColumnList> m_columns;
};

class cTableColumn : public cTable {
public:
    cTableColumn(std::int32_t type, const char* name, const char* caption, std::int32_t number);
    ~cTableColumn() override;

    std::int32_t FindValue(const void* value) override;
    std::int32_t FindUint(const void* value, const cUintArray* order) override;
    std::int32_t FindTable(const cTable* table) override;
    std::int32_t FindWord(const char* text, char terminator, const cUintArray* order) override;
    std::int32_t FindFirst(const void* value) override;
    std::int32_t FindNext(const void* value) override;
    std::int32_t FindFirstPrefix(const char* text, const cUintArray* order) override;
    std::int32_t FindNextPrefix(const char* text, const cUintArray* order) override;
    std::int32_t FindObject(const void* key) override;
    std::int32_t FindUnknown(const void* pointer) override;
    std::int32_t FindGUID(const com::Guid& guid) override;
    // The text "Column".
    [[nodiscard]] cText ColumnName(std::int32_t i) const override;
    [[nodiscard]] cText ColumnCaption(std::int32_t i) const override;
    [[nodiscard]] std::int32_t ColumnIndexOf(const char* name) const override;
    void ClearRows() override;

    [[nodiscard]] std::int32_t TypeCode() const { return m_type; }
    [[nodiscard]] cText OwnName() const { return m_name; }
    [[nodiscard]] cText OwnCaption() const { return m_captionIsName ? m_name : m_caption; }
    [[nodiscard]] cText Caption() const override { return OwnCaption(); }
    void SetName(const char* name, const char* caption) override;

private:
    std::int32_t prefixFrom(const char* text, std::int32_t start, const cUintArray* order);
    std::int32_t m_type;
    // A caption equal to the name is not stored twice (a catalogue makes a column per attribute cell).
    bool m_captionIsName = false;
    // The values live in the column (one block less per column).
    alignas(kArrayStorageAlign) unsigned char m_valueStorage[kArrayStorageSize];
};

}  // namespace orveld::catalogue
