/*
 * Implements a table as a list of columns, each with one typed array, where a row is just an index
 * shared by them. A slot holds either a column object or a tagged number leading to a shared type
 * and name; columnOrLight tells them apart, and Column turns the second into the first. Writes go
 * to the column's array and then raise m_rowCount, while deletions count it afresh. The searches
 * work in cTableColumn, where FindNext and FindNextPrefix go on from the position an earlier call
 * stored. Locked methods call others that lock again, so the mutex must be recursive.
 */
#include "chartprogram/catalogue/cTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace orveld::catalogue {

namespace {

// The type code of a schema type field; -1 for an unknown letter.
std::int32_t schemaType(const cText& field)
{
    // CharAt gives 0 past the end, so a lone "T" meets second == 0 and yields 0, while "Tb" yields
    // 4. An empty field has first == 0 and ends in the default.
    const unsigned char first = FoldCase(field.CharAt(0));
    const unsigned char second = FoldCase(field.CharAt(1));
    switch (first) {
    case 'T': return second == 0 || second == 'E' ? 0 : 4;
    case 'B': return 1;
    case 'W': return second == 'T' ? 7 : 2;
    case 'U': return second == 'N' ? 10 : 3;
    case 'M': return 5;
    case 'P': return 6;
    case 'G': return 8;
    case 'D': return 9;
    case 'A': return 11;
    default: return -1;
    }
}

}  // namespace

// --- cTable ---------------------------------------------------------------------------------------------------

// Each slot holds an owned column's pointer, or (index << 1) | 1 of the light entry of a column not made yet
// (a column's address is even). A slot only turns from light to made, once, under the table's lock; it is read
// and written atomically so that readers of one table may meet there.
struct cTable::ColumnList {
    struct Light {
        std::int32_t type;
        std::string name;
    };
    std::vector<std::uintptr_t> entries;
    // Shared by every light column of the same type and name (a catalogue table has a few names, many columns).
    std::vector<Light> lights;

    // Room for a list table's columns and a few more at once.
    ColumnList() { entries.reserve(8); }
    // The list owns the columns behind its slots; a copy would delete each of them a second time.
    ColumnList(const ColumnList&) = delete;
    ColumnList& operator=(const ColumnList&) = delete;
    ~ColumnList()
    {
        for (const std::uintptr_t slot : entries)
            if (!isLight(slot)) delete columnOf(slot);
    }
    static bool isLight(std::uintptr_t slot) { return (slot & 1U) != 0; }
    static cTableColumn* columnOf(std::uintptr_t slot) { return reinterpret_cast<cTableColumn*>(slot); }
    std::uintptr_t load(std::size_t i) { return std::atomic_ref<std::uintptr_t>(entries[i]).load(std::memory_order_acquire); }
};

// Name and caption start unallocated: they read as empty, and a catalogue load makes a column per value cell.
cTable::cTable() = default;

cTable::~cTable()
{
    m_columns.reset();
    delete m_values;
}

// A made column is returned; a light one gives null with its lights index in *light; a bad index
// gives null with -1. Nothing is locked or made here, so reads that need just a name or a type use
// this and not Column.
cTableColumn* cTable::columnOrLight(std::int32_t i, std::int32_t* light) const
{
    if (light) *light = -1;
    if (!m_columns || i < 0 || static_cast<std::size_t>(i) >= m_columns->entries.size()) return nullptr;
    const std::uintptr_t slot = m_columns->load(static_cast<std::size_t>(i));
    if (!ColumnList::isLight(slot)) return ColumnList::columnOf(slot);
    // Shifting drops the tag bit: slot 7 is light entry 3.
    if (light) *light = static_cast<std::int32_t>(slot >> 1);
    return nullptr;
}

// Finds a made column without the lock and takes m_lock only to make one. Two readers may meet the
// same light slot at once, and without the lock each would build a column and one would be lost.
cTableColumn* cTable::Column(std::int32_t i) const
{
    std::int32_t light = -1;
    if (cTableColumn* c = columnOrLight(i, &light); c || light < 0) return c;
    std::lock_guard lock(m_lock);
    std::atomic_ref<std::uintptr_t> slot(m_columns->entries[static_cast<std::size_t>(i)]);
    // Another thread may have made the column between the first look and the lock, so the slot is
    // read again.
    if (const std::uintptr_t now = slot.load(std::memory_order_acquire); !ColumnList::isLight(now)) return ColumnList::columnOf(now);
    const ColumnList::Light& spec = m_columns->lights[static_cast<std::size_t>(light)];
    auto* made = new (std::nothrow) cTableColumn(spec.type, spec.name.c_str(), spec.name.c_str(), 0);
    // The release store pairs with the acquire loads, so a thread that sees the pointer also sees
    // the finished object. If the allocation failed, the slot stays light and a later call tries
    // again.
    if (made) slot.store(reinterpret_cast<std::uintptr_t>(made), std::memory_order_release);
    return made;
}

bool cTable::addSlot(std::uintptr_t slot)
{
    try {
        if (!m_columns) m_columns = std::make_unique<ColumnList>();
        m_columns->entries.push_back(slot);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::int32_t cTable::AddColumn(std::int32_t type, const char* name, const char* caption, std::int32_t number)
{
    cTableColumn* column = new (std::nothrow) cTableColumn(type, name, caption ? caption : name, number);
    if (!column) return -1;
    // Until addSlot succeeds the column belongs to this function, which has to delete it on
    // failure.
    if (!addSlot(reinterpret_cast<std::uintptr_t>(column))) {
        delete column;
        return -1;
    }
    return static_cast<std::int32_t>(m_columns->entries.size()) - 1;
}

// Looks for a shared entry with the same type and name, adds one if there is none, and stores only
// its number in the slot. With entries (0, "name") and (1, "layer") present, another (1, "layer")
// stops at 1 and is stored as (1 << 1) | 1 = 3.
std::int32_t cTable::AddLightColumn(std::int32_t type, const char* name)
{
    const char* n = name ? name : "";
    std::size_t at = 0;
    try {
        if (!m_columns) m_columns = std::make_unique<ColumnList>();
        std::vector<ColumnList::Light>& lights = m_columns->lights;
        if (lights.empty()) {
            // Light columns come in numbers (a catalogue table has a few names, one column per cell).
            lights.reserve(4);
            m_columns->entries.reserve(32);
        }
        while (at < lights.size() && (lights[at].type != type || lights[at].name != n)) ++at;
        if (at == lights.size()) lights.push_back({type, n});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!addSlot((static_cast<std::uintptr_t>(at) << 1) | 1U)) return -1;
    return static_cast<std::int32_t>(m_columns->entries.size()) - 1;
}

// Cuts the text twice: entries at ";", then the fields of each entry at ",". Empty fields are
// skipped and not counted, so later fields move up: "T,name,,5" gives the caption "5" and the
// number 0.
std::int32_t cTable::ParseSchema(const char* schema)
{
    if (!schema) return 0;
    cText entries(schema);
    entries.SetDelimiters(";", nullptr);
    for (cText entry = entries.NextToken(); entry.Length() > 0; entry = entries.NextToken()) {
        // Each entry arrives by move assignment without delimiters, so they are set anew on every
        // pass.
        entry.SetDelimiters(",", nullptr);
        const cText type = entry.NextToken();
        const std::int32_t code = schemaType(type);
        if (code < 0) continue;
        const cText name = entry.NextToken();
        if (name.Length() == 0) continue;
        cText caption = entry.NextToken();
        if (caption.Length() == 0) caption = name;
        const cText number = entry.NextToken();
        AddColumn(code, name.c_str(), caption.c_str(), number.Length() > 0 ? number.ToInt() : 0);
    }
    return 1;
}

std::int32_t cTable::ColumnCount() const { return m_columns ? static_cast<std::int32_t>(m_columns->entries.size()) : 0; }

std::int32_t cTable::FindValue(const void*) { return -1; }
std::int32_t cTable::FindUint(const void*, const cUintArray*) { return -1; }
std::int32_t cTable::FindTable(const cTable*) { return -1; }
std::int32_t cTable::FindWord(const char*, char, const cUintArray*) { return -1; }
std::int32_t cTable::FindFirst(const void*) { return -1; }
std::int32_t cTable::FindNext(const void*) { return -1; }
std::int32_t cTable::FindFirstPrefix(const char*, const cUintArray*) { return -1; }
std::int32_t cTable::FindNextPrefix(const char*, const cUintArray*) { return -1; }
std::int32_t cTable::FindObject(const void*) { return -1; }
std::int32_t cTable::FindUnknown(const void*) { return -1; }
std::int32_t cTable::FindGUID(const com::Guid&) { return -1; }

std::int32_t cTable::FindSorted(std::int32_t column, const void* value)
{
    cTableColumn* c = Column(column);
    if (!c || !c->Values()) return -1;
    bool notFound = false;
    const std::int32_t at = c->Values()->FindSorted(value, &notFound);
    return notFound ? -1 : at;
}

cText cTable::ColumnName(std::int32_t i) const
{
    std::int32_t light = -1;
    if (const cTableColumn* c = columnOrLight(i, &light)) return c->OwnName();
    return cText(light >= 0 ? m_columns->lights[static_cast<std::size_t>(light)].name.c_str() : "");
}

// Compares with strcmp, so case matters here, unlike in the type letters of a schema.
std::int32_t cTable::ColumnIndexOf(const char* name) const
{
    for (std::int32_t i = 0; name && i < ColumnCount(); ++i) {
        std::int32_t light = -1;
        const cTable* c = columnOrLight(i, &light);
        const char* own = c ? c->m_name.c_str() : light >= 0 ? m_columns->lights[static_cast<std::size_t>(light)].name.c_str() : "";
        if (std::strcmp(own, name) == 0) return i;
    }
    return -1;
}

cText cTable::ColumnCaption(std::int32_t i) const
{
    // A light column is captioned by its name.
    std::int32_t light = -1;
    if (const cTableColumn* c = columnOrLight(i, &light)) return c->OwnCaption();
    return cText(light >= 0 ? m_columns->lights[static_cast<std::size_t>(light)].name.c_str() : "");
}

void cTable::SetName(const char* name, const char* caption)
{
    m_name = name ? name : "";
    m_caption = caption ? cText(caption) : m_name;
}

std::int32_t cTable::ColumnType(std::int32_t i) const
{
    std::int32_t light = -1;
    if (const cTableColumn* c = columnOrLight(i, &light)) return c->TypeCode();
    return light >= 0 ? m_columns->lights[static_cast<std::size_t>(light)].type : 3;
}

// The count is the longest column's length, because AppendValue can leave columns uneven: lengths
// 3, 5 and 4 give 5.
void cTable::RecountRows()
{
    // A light column holds no value.
    std::int32_t rows = 0;
    for (std::int32_t i = 0; i < ColumnCount(); ++i) {
        const cTableColumn* c = columnOrLight(i, nullptr);
        if (c && c->Values()) rows = std::max(rows, static_cast<std::int32_t>(c->Values()->Count()));
    }
    m_rowCount = rows;
}

// Empties this table first, then rebuilds it column by column, so a failure leaves it without
// columns and not half filled. The name, caption and number of other are not taken over.
bool cTable::CopyFrom(const cTable* other)
{
    DeleteColumn(-1);
    if (!other) return false;
    for (std::int32_t i = 0; i < other->ColumnCount(); ++i) {
        std::int32_t light = -1;
        const cTableColumn* from = other->columnOrLight(i, &light);
        if (light >= 0) {
            // Its copy is as light: an empty column of the same type and name.
            const ColumnList::Light& spec = other->m_columns->lights[static_cast<std::size_t>(light)];
            if (AddLightColumn(spec.type, spec.name.c_str()) >= 0) continue;
            DeleteColumn(-1);
            return false;
        }
        if (!from || AddColumn(from->TypeCode(), from->OwnName().c_str(), from->OwnCaption().c_str(), from->Number()) < 0) {
            DeleteColumn(-1);
            return false;
        }
        // This table started empty and each pass adds one column, so index i is the copy of the
        // source's column i.
        cTableColumn* to = Column(i);
        cArray* target = to ? to->Values() : nullptr;
        const cArray* source = from->Values();
        if (!target || !source) {
            DeleteColumn(-1);
            return false;
        }
        bool copied = false;
        // The casts of target rely on both columns having been made from the same type code, so
        // that their arrays are of the same class.
        if (const auto* t = dynamic_cast<const cTextArray*>(source)) copied = static_cast<cTextArray*>(target)->CopyText(*t);
        else if (const auto* w = dynamic_cast<const cWTextArray*>(source)) copied = static_cast<cWTextArray*>(target)->CopyText(*w);
        else copied = target->Copy(*source);
        if (!copied) {
            DeleteColumn(-1);
            return false;
        }
    }
    m_rowCount = other->RowCount();
    return true;
}

cTable& cTable::Assign(const cTable* other)
{
    CopyFrom(other);
    return *this;
}

// Keeps the columns and empties the made ones. Each takes its own lock inside this table's lock,
// so the order is table first, then column.
void cTable::ClearRows()
{
    std::lock_guard lock(m_lock);
    for (std::int32_t i = 0; i < ColumnCount(); ++i)
        if (cTableColumn* c = columnOrLight(i, nullptr)) c->ClearRows();
    m_rowCount = 0;
}

// Deleting one column moves the later ones down: with 4 columns, deleting 1 turns 2 and 3 into 1
// and 2, so indexes a caller holds may be stale.
void cTable::DeleteColumn(std::int32_t i)
{
    std::lock_guard lock(m_lock);
    if (!m_columns) return;
    if (i == -1) {
        m_columns.reset();
        m_name = "";
        m_caption = "";
    } else if (i >= 0 && i < ColumnCount()) {
        const auto at = m_columns->entries.begin() + i;
        // Only a made column is owned by its slot. The entry of a light one stays in lights, since
        // other slots may share it and erasing it would shift the numbers they store.
        if (!ColumnList::isLight(*at)) delete ColumnList::columnOf(*at);
        m_columns->entries.erase(at);
    }
    RecountRows();
}

std::int32_t cTable::DeleteRow(std::int32_t row)
{
    std::lock_guard lock(m_lock);
    if (row < 0 || row >= m_rowCount) return m_rowCount;
    try {
        for (std::int32_t i = 0; i < ColumnCount(); ++i)
            if (cTableColumn* c = columnOrLight(i, nullptr); c && c->Values()) c->Values()->Delete(row);
    } catch (...) {
        // The columns after the failing one keep the row.
    }
    // Counted afresh and not lowered by one, because an exception may have ended the loop before
    // the longest column lost the row.
    RecountRows();
    return m_rowCount;
}

// The value goes to the end of its own column, not to a new table row. With columns of 3 and 5
// values, appending to the first returns 3, and the row count stays max(5, 4) = 5. To fill one
// row, append once to each column while they are equally long.
std::int32_t cTable::AppendValue(std::int32_t column, const void* value, std::int32_t* rowCount)
{
    std::lock_guard lock(m_lock);
    cTableColumn* c = Column(column);
    if (!c || !c->Values()) return -1;
    try {
        const std::int32_t at = c->Values()->Add(value);
        if (at < 0) return -1;
        m_rowCount = std::max(m_rowCount, at + 1);
        if (rowCount) *rowCount = m_rowCount;
        return at;
    } catch (...) {
        return -1;
    }
}

bool cTable::SetValue(std::int32_t column, std::int32_t row, const void* value, std::int32_t* rowCount)
{
    std::lock_guard lock(m_lock);
    cTableColumn* c = Column(column);
    if (!c || !c->Values() || row < 0) return false;
    try {
        c->Values()->Set(value, row);
    } catch (...) {
        return false;
    }
    m_rowCount = std::max(m_rowCount, static_cast<std::int32_t>(c->Values()->Count()));
    if (rowCount) *rowCount = m_rowCount;
    return true;
}

// Changes the one column only; the others keep their values at the same indexes, so inserting a
// whole row takes one call per column.
bool cTable::InsertValue(std::int32_t column, std::int32_t row, const void* value, std::int32_t* rowCount)
{
    std::lock_guard lock(m_lock);
    cTableColumn* c = Column(column);
    if (!c || !c->Values()) return false;
    try {
        c->Values()->Insert(value, row);
    } catch (...) {
        return false;
    }
    m_rowCount = std::max(m_rowCount, static_cast<std::int32_t>(c->Values()->Count()));
    if (rowCount) *rowCount = m_rowCount;
    return true;
}

const void* cTable::ValueAt(std::int32_t column, std::int32_t row)
{
    std::lock_guard lock(m_lock);
    // A light column holds no value: not made for a read.
    cTableColumn* c = columnOrLight(column, nullptr);
    // The row is checked against the table's count, which may exceed this column's length; At
    // deals with a row in between.
    if (!c || !c->Values() || row < 0 || row >= m_rowCount) return nullptr;
    return c->Values()->At(row);
}

// --- cTableColumn -----------------------------------------------------------------------------------------------

cTableColumn::cTableColumn(std::int32_t type, const char* name, const char* caption, std::int32_t number) : m_type(type)
{
    // The array is built inside m_valueStorage, so it lives as long as the column and must not be
    // freed on its own.
    m_values = NewArrayOfTypeAt(type, m_valueStorage);
    m_name = name ? name : "";
    if (!caption || std::strcmp(caption, m_name.c_str()) == 0) m_captionIsName = true;
    else m_caption = caption;
    m_number = number;
}

void cTableColumn::SetName(const char* name, const char* caption)
{
    // Without this, OwnCaption would go on returning the name and ignore the new caption.
    m_captionIsName = false;
    cTable::SetName(name, caption);
}

cTableColumn::~cTableColumn()
{
    // Built in place: destroyed here, not deleted by the table.
    if (m_values) m_values->~cArray();
    // ~cTable runs next and deletes m_values; null makes that a no-op, where the old pointer would
    // hand the heap an address inside this object.
    m_values = nullptr;
}

std::int32_t cTableColumn::FindValue(const void* value) { return m_values ? m_values->Find(value, 0) : -1; }

std::int32_t cTableColumn::FindUint(const void* value, const cUintArray* order)
{
    if (m_type != 3 || !m_values) return -1;
    return m_values->FindFrom(value, 0, -1, order);
}

std::int32_t cTableColumn::FindTable(const cTable* table)
{
    if (m_type != 4 || !m_values) return -1;
    return m_values->Find(&table, 0);
}

std::int32_t cTableColumn::FindWord(const char* text, char terminator, const cUintArray* order)
{
    if (m_type != 0 || !m_values || !text) return -1;
    return m_values->FindWord(text, 0, static_cast<std::int32_t>(std::strlen(text)), terminator, order);
}

// Starts a search that FindNext continues. With matches in rows 2 and 5, FindFirst gives 2,
// FindNext searches from 3 and gives 5, then from 6 and gives -1; it stays at -1 until FindFirst
// finds something again. The value is not remembered, so pass the same one each time.
std::int32_t cTableColumn::FindFirst(const void* value)
{
    m_findPosition = FindValue(value);
    return m_findPosition;
}

std::int32_t cTableColumn::FindNext(const void* value)
{
    if (m_findPosition == -1 || !m_values) return -1;
    m_findPosition = m_values->Find(value, m_findPosition + 1);
    return m_findPosition;
}

// Serves both prefix searches. A text column gets the text with its length; a uint column gets the
// whole text as one number, so "12" searches with the value 12 and "12a" gives -1.
std::int32_t cTableColumn::prefixFrom(const char* text, std::int32_t start, const cUintArray* order)
{
    if (!text || !*text || !m_values) return -1;
    if (m_type == 0) return m_values->FindFrom(text, start, static_cast<std::int32_t>(std::strlen(text)), order);
    if (!IsDigits(text)) return -1;
    if (m_type != 3) return -1;
    const std::uint32_t v = static_cast<std::uint32_t>(std::atol(text));
    return m_values->FindFrom(&v, start, -1, order);
}

std::int32_t cTableColumn::FindFirstPrefix(const char* text, const cUintArray* order)
{
    if (!text || !*text) return -1;
    m_lastMatch = prefixFrom(text, 0, order);
    m_lastSearch = text;
    return m_lastMatch;
}

// Goes on one row after the last match and wraps around. With matches in rows 2 and 5 and
// m_lastMatch at 5, the search from 6 fails and FindFirstPrefix returns 2 again, so a loop waiting
// for -1 would not end. With m_lastMatch at -1 the search already began at row 0, so a miss is
// final.
std::int32_t cTableColumn::FindNextPrefix(const char* text, const cUintArray* order)
{
    if (!text || !*text) return -1;
    const std::int32_t found = prefixFrom(text, m_lastMatch + 1, order);
    if (found < 0 && m_lastMatch >= 0) return FindFirstPrefix(text, order);
    m_lastMatch = found;
    m_lastSearch = text;
    return found;
}

// The key is read in two ways: in a type 10 column it is itself the element, so its address is
// passed; in a type 8 column it already points to the GUID.
std::int32_t cTableColumn::FindObject(const void* key)
{
    if (!m_values) return -1;
    if (m_type == 10) return m_values->Find(&key, 0);
    if (m_type == 8) return m_values->Find(key, 0);
    return -1;
}

std::int32_t cTableColumn::FindUnknown(const void* pointer)
{
    if (m_type != 10 || !m_values) return -1;
    return m_values->Find(&pointer, 0);
}

std::int32_t cTableColumn::FindGUID(const com::Guid& guid)
{
    if (m_type != 8 || !m_values) return -1;
    return m_values->Find(&guid, 0);
}

cText cTableColumn::ColumnName(std::int32_t) const { return cText("Column"); }

std::int32_t cTableColumn::ColumnIndexOf(const char* name) const
{
    return name && ColumnCount() > 0 && std::strcmp(name, "Column") == 0 ? 0 : -1;
}
cText cTableColumn::ColumnCaption(std::int32_t) const { return cText("Column"); }

void cTableColumn::ClearRows()
{
    std::lock_guard lock(m_lock);
    if (m_values) m_values->Reset();
    m_rowCount = 0;
}

}  // namespace orveld::catalogue
