/*
 * Walks a cTable by two numbers: m_position, the place in the visiting order, and m_currentRow,
 * the table row found there. SortBy builds a cAssortment that maps positions to rows, and GoTo
 * applies it to each move by position. Searches that yield a table row go through goToRow, which
 * turns the row back into a position. Getters read the current row through current(), and text
 * input passes through convert() before it reaches the table. m_rowCount is a cached copy,
 * refreshed before moves because another cursor may change the same table.
 */
#include "chartprogram/catalogue/cRow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartprogram/catalogue/cMultitude.h"

namespace orveld::catalogue {

// --- cAssortment ----------------------------------------------------------------------------------------------

bool cAssortment::Build(cArray* values, std::int32_t rows)
{
    m_order.reset();
    if (!values || values->Count() == 0) return false;
    std::unique_ptr<cArray> scratch;
    switch (values->Type()) {
    case 0: scratch = std::make_unique<cTextArray>(); break;
    case 3: scratch = std::make_unique<cUintArray>(); break;
    case 7: scratch = std::make_unique<cWTextArray>(); break;
    default: return false;
    }
    // scratch and order grow in parallel: a value goes to its sorted place in scratch, and its row
    // number to the same place in order. Values 30, 10, 20 get places 0, 0, 1, so order becomes 0,
    // then 1 0, then 1 2 0.
    auto order = std::make_unique<cUintArray>();
    // Runs over the table's rows, not the array's count, so a column shorter than the table still
    // gets an entry for each row.
    for (std::int32_t i = 0; i < rows; ++i) {
        const void* v = values->At(i);
        std::int32_t p = 0;
        if (values->Type() == 3) {
            const std::uint32_t u = v ? *static_cast<const std::uint32_t*>(v) : 0;
            p = scratch->AddSorted(&u);
        } else {
            p = scratch->AddSorted(v);   // an empty element sorts as the empty text
        }
        const std::uint32_t row = static_cast<std::uint32_t>(i);
        order->Insert(&row, p < 0 ? 0 : p);
    }
    m_order = std::move(order);
    return true;
}

std::int32_t cAssortment::Map(std::int32_t position) const
{
    // With the order 1 2 0, position 0 holds row 1. A position past the end maps to itself, which
    // lets Set reach a row appended after the sort: with three entries, position 3 is row 3.
    if (!m_order || position < 0 || static_cast<std::uint32_t>(position) >= m_order->Count()) return position;
    return static_cast<std::int32_t>(m_order->GetValue(position));
}

std::int32_t cAssortment::PositionOf(std::int32_t row) const
{
    if (!m_order) return row;
    const std::uint32_t r = static_cast<std::uint32_t>(row);
    return m_order->Find(&r, 0);
}

void cAssortment::Remove(std::int32_t row)
{
    if (!m_order) return;
    const std::int32_t at = PositionOf(row);
    if (at < 0) return;
    m_order->Delete(at);
    // Entries are row numbers, so those above the deleted row must drop by one to match the table.
    // Removing row 1 from 1 2 0 leaves 2 0, which becomes 1 0; when the highest row goes, there is
    // nothing to renumber.
    if (static_cast<std::uint32_t>(row) < m_order->Count()) {
        const std::uint32_t r = static_cast<std::uint32_t>(row);
        m_order->AdjustAbove(&r, 1);
    }
}

// --- cRow -------------------------------------------------------------------------------------------------------

cRow::cRow(cTable* table)
{
    Attach(table);
    First();
}

cRow::~cRow() = default;

void cRow::Attach(cTable* table)
{
    // An order lists rows of the old table and would misdirect moves in the new one.
    m_order.reset();
    m_table = table;
    m_currentRow = -1;
    m_position = -1;
    m_rowCount = table ? table->RowCount() : 0;
}

void cRow::refresh() { m_rowCount = m_table ? m_table->RowCount() : 0; }

bool cRow::GoTo(std::int32_t position)
{
    if (position < 0) return false;
    // Stored before the range check: after a Next past the end, Position() gives the refused
    // position while m_currentRow and the getters stay on the previous row.
    m_position = position;
    refresh();
    if (position >= m_rowCount) return false;
    if (m_order) {
        const std::int32_t row = m_order->Map(position);
        // The order can be older than the table: after deletions through another cursor an entry
        // may name a row that is gone, and the plain position is used instead.
        m_currentRow = row < m_rowCount ? row : position;
    } else {
        m_currentRow = position;
    }
    return true;
}

// Takes a table row, as the column searches return it, and finds its position, so that a following
// Next continues in the sort order.
std::int32_t cRow::goToRow(std::int32_t row)
{
    if (row < 0) return -1;
    if (!m_order) return GoTo(row) ? row : -1;
    const std::int32_t position = m_order->PositionOf(row);
    if (position >= 0) return GoTo(position) ? row : -1;
    // A row the order does not hold yet (added after the sort).
    refresh();
    if (row >= m_rowCount) return -1;
    m_currentRow = row;
    m_position = row;
    return row;
}

bool cRow::First() { return GoTo(0); }
bool cRow::Next() { return GoTo(m_position + 1); }
bool cRow::Last()
{
    refresh();
    return m_rowCount > 0 && GoTo(m_rowCount - 1);
}

std::int32_t cRow::ColumnCount() const { return m_table ? m_table->ColumnCount() : 0; }

// On success value points either at the caller's text or into bytes, so both must stay alive until
// the table call has used it.
bool cRow::convert(std::int32_t column, const char* text, std::string& bytes, const void*& value) const
{
    const std::int32_t type = ColumnType(column);
    switch (type) {
    case 0:
        value = text;
        return true;
    case 1: case 2: case 3: {
        const long v = std::atol(text);
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        // Takes the first bytes of u, which are the low ones on a little-endian machine: in a byte
        // column "300" (0x12C) is stored as 44.
        bytes.assign(reinterpret_cast<const char*>(&u), type == 1 ? 1 : (type == 2 ? 2 : 4));
        value = bytes.data();
        return true;
    }
    case 8: {
        // Text that does not parse is stored as a default GUID, not refused.
        const com::Guid g = com::Guid::parse(text).value_or(com::Guid{});
        bytes.assign(reinterpret_cast<const char*>(&g), sizeof g);
        value = bytes.data();
        return true;
    }
    case 9: {
        const double d = std::strtod(text, nullptr);
        bytes.assign(reinterpret_cast<const char*>(&d), sizeof d);
        value = bytes.data();
        return true;
    }
    default:
        return false;
    }
}

std::int32_t cRow::Add(std::int32_t column, const void* value)
{
    if (!m_table) return -1;
    const std::int32_t row = m_table->AppendValue(column, value, &m_rowCount);
    if (row < 0) return -1;
    goToRow(row);
    return row;
}

std::int32_t cRow::Add(std::int32_t column, const char* text)
{
    if (!m_table || ColumnType(column) == 7) return -1;
    std::string bytes;
    const void* value = nullptr;
    if (!convert(column, text ? text : "", bytes, value)) return -1;
    // value is a const void*, so this picks the raw overload; passing a const char* would call
    // this method again.
    return Add(column, value);
}

bool cRow::Set(std::int32_t column, std::int32_t position, const void* value)
{
    if (!m_table) return false;
    const std::int32_t row = m_order ? m_order->Map(position) : position;
    return m_table->SetValue(column, row, value, &m_rowCount);
}

bool cRow::Set(std::int32_t column, std::int32_t position, const char* text)
{
    if (!m_table) return false;
    std::string bytes;
    const void* value = nullptr;
    if (!convert(column, text ? text : "0", bytes, value)) return false;
    return Set(column, position, value);
}

bool cRow::Insert(std::int32_t column, const void* value)
{
    if (!m_table) return false;
    // No mapping here, unlike in Set: m_currentRow is already a table row.
    return m_table->InsertValue(column, m_currentRow, value, &m_rowCount);
}

bool cRow::Insert(std::int32_t column, const char* text)
{
    if (!m_table) return false;
    std::string bytes;
    const void* value = nullptr;
    if (!convert(column, text ? text : "", bytes, value)) return false;
    return Insert(column, value);
}

void cRow::DeleteCurrentRow()
{
    if (!m_table || m_currentRow < 0) return;
    refresh();
    if (m_currentRow >= m_rowCount) return;
    m_rowCount = m_table->DeleteRow(m_currentRow);
    if (m_order) m_order->Remove(m_currentRow);
    m_currentRow = -1;
    // From -1, Next starts over at position 0. To delete while walking, save Position() first and
    // call GoTo with it afterwards, since the following row has moved into that place.
    m_position = -1;
}

std::int32_t cRow::FindPrefixRow(std::int32_t column, const char* text)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindFirstPrefix(text, m_order ? m_order->Order() : nullptr) : -1;
}

std::int32_t cRow::FindNextPrefixRow(std::int32_t column, const char* text)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindNextPrefix(text, m_order ? m_order->Order() : nullptr) : -1;
}

const void* cRow::current(std::int32_t column) const
{
    if (!m_table || m_currentRow < 0) return nullptr;
    return m_table->ValueAt(column, m_currentRow);
}

void* cRow::pointerAt(std::int32_t column) const
{
    const void* p = current(column);
    if (!p) return nullptr;
    void* v;
    std::memcpy(&v, p, sizeof v);
    return reinterpret_cast<std::uintptr_t>(v) == ~std::uintptr_t(0) ? nullptr : v;
}

cText cRow::GetAsText(std::int32_t column) const
{
    char buf[64];
    switch (ColumnType(column)) {
    case 0: return GetText(column);
    case 1: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(GetByte(column))); return cText(buf);
    case 2: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(GetWord(column))); return cText(buf);
    // Printed signed: a stored 4294967295 reads "-1", and that is the text the key comparisons in
    // FindPair and FindByKey see.
    case 3: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(GetUint(column))); return cText(buf);
    case 4: case 5: case 10: case 11:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(reinterpret_cast<std::intptr_t>(pointerAt(column))));
        return cText(buf);
    case 7: {
        const std::u16string w = GetWText(column);
        return cText(w.c_str());
    }
    case 8: return cText(GetGUID(column).toString().c_str());
    // %g keeps six significant digits, so 1234567.0 reads "1.23457e+06".
    case 9: std::snprintf(buf, sizeof buf, "%g", GetDouble(column)); return cText(buf);
    default: return cText("");
    }
}

std::int32_t cRow::FindRow(std::int32_t column, const void* value)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    // Answers a table row and leaves the cursor where it is; Seek is the form that moves. While
    // sorted, this number is no position for GoTo.
    return c ? c->FindValue(value) : -1;
}

std::int32_t cRow::FindUintRow(std::int32_t column, std::uint32_t value)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    // With the order passed along the result is a position, which is why SeekUint uses GoTo and
    // not goToRow.
    return c ? c->FindUint(&value, m_order ? m_order->Order() : nullptr) : -1;
}

std::int32_t cRow::FindTableRow(std::int32_t column, const cTable* table)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindTable(table) : -1;
}

std::int32_t cRow::FindGUIDRow(std::int32_t column, const com::Guid& guid)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindObject(&guid) : -1;
}

std::int32_t cRow::FindWordRow(std::int32_t column, const char* text, char terminator)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindWord(text, terminator, m_order ? m_order->Order() : nullptr) : -1;
}

std::int32_t cRow::FindUnknownRow(std::int32_t column, const com::RefCounted* pointer)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    return c ? c->FindObject(pointer) : -1;
}

bool cRow::Seek(std::int32_t column, const void* value)
{
    refresh();
    const std::int32_t row = FindRow(column, value);
    return row >= 0 && goToRow(row) >= 0;
}

bool cRow::SeekUint(std::int32_t column, std::uint32_t value)
{
    refresh();
    const std::int32_t position = FindUintRow(column, value);
    return position >= 0 && GoTo(position);
}

bool cRow::SeekWord(std::int32_t column, const char* text, char terminator)
{
    if (terminator == '\0') return Seek(column, text);
    refresh();
    const std::int32_t position = FindWordRow(column, text, terminator);
    return position >= 0 && GoTo(position);
}

std::int32_t cRow::FindPair(std::int32_t column, const void* value, std::int32_t keyColumn, const char* keyText)
{
    if (!m_table) return -1;
    cTable* c = m_table->Column(column);
    if (!c) return -1;
    const bool keyed = keyText && keyColumn != -1;
    if (keyed && !m_table->Column(keyColumn)) return -1;
    std::int32_t row = c->FindFirst(value);
    if (row < 0 || goToRow(row) < 0) return -1;
    if (!keyed) return row;
    // GetAsText reads the current row, so the cursor must move to a candidate before its key is
    // compared. If none matches, it stays on the last candidate, not where it began.
    while (!GetAsText(keyColumn).EqualsNoCase(keyText)) {
        row = c->FindNext(value);
        if (row < 0 || goToRow(row) < 0) return -1;
    }
    return row;
}

std::int32_t cRow::FindByKey(const char* keys)
{
    if (!keys || !m_table) return -1;
    // Key i belongs to column i: "CH;12" looks for a row with CH in column 0 whose column 1 reads
    // as 12. Reading stops at the first empty token.
    cTable sample;
    sample.ParseSchema("T,sample");
    cRow keyRow(&sample);
    cText list(keys);
    list.SetDelimiters(";", nullptr);
    for (cText k = list.NextToken(); k.Length() > 0; k = list.NextToken()) keyRow.Add(0, k.c_str());
    const std::int32_t n = sample.RowCount();
    if (n < 1 || ColumnCount() < n) return -1;
    const cText first(static_cast<const char*>(sample.ValueAt(0, 0)));
    cTable* column0 = m_table->Column(0);
    // Column 0 is searched with the key's raw characters, so it must be a text column; the others
    // are compared through GetAsText and may have other types.
    std::int32_t row = column0->FindFirst(first.c_str());
    while (row >= 0) {
        if (goToRow(row) < 0) return -1;
        bool all = true;
        for (std::int32_t i = 1; i < n && all; ++i) all = GetAsText(i).EqualsNoCase(static_cast<const char*>(sample.ValueAt(0, i)));
        if (all) return row;
        row = column0->FindNext(first.c_str());
    }
    return -1;
}

std::int32_t cRow::FindNextRow(std::int32_t column, const void* value)
{
    cTable* c = m_table ? m_table->Column(column) : nullptr;
    if (!c) return -1;
    // FindNext gets no start row, so it resumes from what the column itself keeps; another search
    // of that column in between can change where it goes on.
    const std::int32_t row = c->FindNext(value);
    return row >= 0 ? goToRow(row) : -1;
}

void cRow::DeleteColumn(std::int32_t i)
{
    if (m_table) m_table->DeleteColumn(i);
    refresh();
}

std::uint8_t cRow::GetByte(std::int32_t column) const
{
    const void* p = current(column);
    return p ? *static_cast<const std::uint8_t*>(p) : 0;
}

std::uint16_t cRow::GetWord(std::int32_t column) const
{
    const void* p = current(column);
    std::uint16_t v = 0;
    if (p) std::memcpy(&v, p, 2);
    return v;
}

std::uint32_t cRow::GetUint(std::int32_t column) const
{
    const void* p = current(column);
    std::uint32_t v = 0;
    if (p) std::memcpy(&v, p, 4);
    return v;
}

cText cRow::GetText(std::int32_t column) const
{
    const void* p = current(column);
    return cText(p ? static_cast<const char*>(p) : "");
}

std::u16string cRow::GetWText(std::int32_t column) const
{
    const void* p = current(column);
    return p ? std::u16string(static_cast<const char16_t*>(p)) : std::u16string();
}

cTable* cRow::GetTable(std::int32_t column) const { return static_cast<cTable*>(pointerAt(column)); }
const com::RefCounted* cRow::GetUnknown(std::int32_t column) const { return static_cast<const com::RefCounted*>(pointerAt(column)); }
cMultitude* cRow::GetMultitude(std::int32_t column) const { return static_cast<cMultitude*>(pointerAt(column)); }
cArray* cRow::GetArray(std::int32_t column) const { return static_cast<cArray*>(pointerAt(column)); }

cPoint cRow::GetPoint(std::int32_t column) const
{
    const void* p = current(column);
    cPoint v;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

com::Guid cRow::GetGUID(std::int32_t column) const
{
    const void* p = current(column);
    com::Guid g;
    if (p) std::memcpy(&g, p, sizeof g);
    return g;
}

double cRow::GetDouble(std::int32_t column) const
{
    const void* p = current(column);
    double v = 0.0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

void cRow::SortBy(std::int32_t column)
{
    // Dropped first, so a column that cannot be sorted leaves the cursor in table order, not in
    // the previous sort.
    m_order.reset();
    cTableColumn* c = m_table ? m_table->Column(column) : nullptr;
    if (!c || !c->Values()) return;
    auto order = std::make_unique<cAssortment>();
    refresh();
    // The cursor does not move: m_position keeps its number though another row may now stand
    // there, so call First() before walking the new order.
    if (order->Build(c->Values(), m_rowCount)) m_order = std::move(order);
}

std::int32_t cRow::ColumnIndex(const char* name) const { return m_table ? m_table->ColumnIndexOf(name) : -1; }

std::int32_t cRow::ColumnIndexByCaption(const char* caption) const
{
    // ColumnCount() is 0 without a table, so m_table is set inside the loop. Case matters, and the
    // first of equal captions wins.
    for (std::int32_t i = 0; caption && i < ColumnCount(); ++i)
        if (std::strcmp(m_table->ColumnCaption(i).c_str(), caption) == 0) return i;
    return -1;
}

cText cRow::ColumnName(std::int32_t i) const { return m_table ? m_table->ColumnName(i) : cText(""); }
cText cRow::ColumnCaption(std::int32_t i) const { return m_table ? m_table->ColumnCaption(i) : cText(""); }

void cRow::ClearRows()
{
    if (!m_table) return;
    m_table->ClearRows();
    m_rowCount = 0;
}

// Without a table the answer is 3, so GetAsText on an unattached cursor gives "0", not an empty
// text.
std::int32_t cRow::ColumnType(std::int32_t i) const { return m_table ? m_table->ColumnType(i) : 3; }

std::int32_t cRow::ColumnNumber(std::int32_t i) const
{
    const cTableColumn* c = m_table ? m_table->Column(i) : nullptr;
    // A missing column also answers 0; SetColumnNumber tells the difference by returning false.
    return c ? c->Number() : 0;
}

bool cRow::SetColumnNumber(std::int32_t i, std::int32_t number)
{
    cTableColumn* c = m_table ? m_table->Column(i) : nullptr;
    if (!c) return false;
    c->SetNumber(number);
    return true;
}

}  // namespace orveld::catalogue
