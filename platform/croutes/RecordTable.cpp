/*
 * Shows a shared record store as a filtered and sorted list of record keys with a current
 * position. Each table has its own filters, sort order and position, while the records and the
 * generation counter belong to the store. Adding or deleting a record raises the counter, and a
 * table whose own number differs makes its view anew before it goes on. A position equal to the
 * view's size means past the last record; -1 goes with an empty view.
 */
#include "platform/croutes/RecordTable.h"

#include <algorithm>
#include <cctype>

namespace orveld::croutes {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper needs a non-negative value, and bytes above 127 are negative where char is signed.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Texts compare without regard to letter case; numbers as numbers; a text sorts before a number.
int compareValues(const com::Variant& a, const com::Variant& b) {
    const std::string* ta = a.text();
    const std::string* tb = b.text();
    if (ta && tb) {
        const std::string ua = upper(*ta), ub = upper(*tb);
        if (ua != ub) return ua < ub ? -1 : 1;
        // Texts that differ only in case are ordered by their bytes, "ABC" before "abc", so only
        // identical texts tie.
        return *ta == *tb ? 0 : (*ta < *tb ? -1 : 1);
    }
    if (ta || tb) return ta ? -1 : 1;
    // A value without a number counts as 0, so empty fields sort along with zeros.
    const double da = a.toDouble().value_or(0), db = b.toDouble().value_or(0);
    return da < db ? -1 : (da > db ? 1 : 0);
}

bool equalValues(const com::Variant& a, const com::Variant& b) {
    const std::string* ta = a.text();
    const std::string* tb = b.text();
    // A text does not match a number even if it reads as one: "7" and 7 differ. Two empty values
    // do not match either.
    if (ta || tb) return ta && tb && upper(*ta) == upper(*tb);
    const auto da = a.toDouble(), db = b.toDouble();
    return da && db && *da == *db;
}

}  // namespace

RecordTable::RecordTable(std::shared_ptr<RecordStore> store) : m_store(std::move(store)) { rebuild(); }

int RecordTable::columnOf(const com::Variant& column) const {
    if (column.vt() != com::VT_I4) return -1;
    const std::int32_t n = column.toInt32().value_or(-1);
    return n >= 0 && static_cast<std::size_t>(n) < m_store->columnCount ? n : -1;
}

void RecordTable::rebuild() {
    const RecordStore::Record* was = current();
    // The current record is remembered by key, because its index can change; 0 means there was
    // none.
    const std::uint64_t keep = was ? was->key : 0;
    m_view.clear();
    for (const RecordStore::Record& r : m_store->records) {
        bool pass = true;
        for (const auto& [col, prefix] : m_filters) {
            const std::string* text = r.values[static_cast<std::size_t>(col)].text();
            // Prefixes are stored in upper case, so "AB" lets "abc" pass. A value that is no text
            // fails, and a record has to pass every filter.
            if (!text || upper(*text).compare(0, prefix.size(), prefix) != 0) {
                pass = false;
                break;
            }
        }
        if (pass) m_view.push_back(r.key);
    }
    if (m_sortColumn >= 0) {
        const auto find = [this](std::uint64_t key) -> const RecordStore::Record& {
            return *std::find_if(m_store->records.begin(), m_store->records.end(),
                                 [key](const RecordStore::Record& r) { return r.key == key; });
        };
        const auto col = static_cast<std::size_t>(m_sortColumn);
        std::stable_sort(m_view.begin(), m_view.end(), [&](std::uint64_t a, std::uint64_t b) {
            const int c = compareValues(find(a).values[col], find(b).values[col]);
            return m_ascending ? c < 0 : c > 0;
        });
    }
    m_generation = m_store->generation;
    const auto at = std::find(m_view.begin(), m_view.end(), keep);
    if (keep != 0 && at != m_view.end()) m_current = static_cast<std::int32_t>(at - m_view.begin());
    else m_current = m_view.empty() ? -1 : 0;
}

void RecordTable::refresh() {
    if (m_generation != m_store->generation) rebuild();
}

// Looks the record up by key on each call. The result points into the store and must not be used
// after that record is erased.
RecordStore::Record* RecordTable::current() {
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_view.size()) return nullptr;
    const std::uint64_t key = m_view[static_cast<std::size_t>(m_current)];
    for (RecordStore::Record& r : m_store->records)
        if (r.key == key) return &r;
    return nullptr;
}

com::HRESULT RecordTable::MoveTo(std::int32_t position) {
    refresh();
    const auto size = static_cast<std::int32_t>(m_view.size());
    if (position == kMoveFirst) position = 0;
    else if (position == kMoveNext) position = m_current < 0 ? 0 : m_current + 1;
    else if (position < 0) return com::E_INVALIDARG;
    // Moving on from index 2 of 3 gives 3: the position stays past the last record and the caller
    // gets S_FALSE.
    if (position >= size) {
        m_current = size;
        return com::S_FALSE;
    }
    m_current = position;
    return com::S_OK;
}

com::HRESULT RecordTable::Find(std::int32_t start, const com::Variant& column, const com::Variant& value) {
    refresh();
    const int col = columnOf(column);
    if (col < 0) return com::E_INVALIDARG;
    // The search begins after start, so passing the last hit finds the next one, and -1 begins at
    // row 0.
    for (std::size_t i = static_cast<std::size_t>(std::max(start + 1, 0)); i < m_view.size(); ++i) {
        // current() reads m_current, so it has to be set before the comparison; a hit leaves it
        // there.
        m_current = static_cast<std::int32_t>(i);
        if (equalValues(current()->values[static_cast<std::size_t>(col)], value)) return com::S_OK;
    }
    m_current = static_cast<std::int32_t>(m_view.size());
    return com::S_FALSE;
}

com::HRESULT RecordTable::SetFilter(const com::Variant& column, const com::Variant& value) {
    const int col = columnOf(column);
    if (col < 0) return com::E_INVALIDARG;
    const std::string text = value.toString();
    if (text.empty()) m_filters.erase(col);
    else m_filters[col] = upper(text);
    rebuild();
    return com::S_OK;
}

com::HRESULT RecordTable::Sort(const com::Variant& column, std::int32_t ascending) {
    const int col = columnOf(column);
    if (col < 0) return com::E_INVALIDARG;
    m_sortColumn = col;
    m_ascending = ascending != 0;
    rebuild();
    return com::S_OK;
}

com::HRESULT RecordTable::Update() {
    refresh();
    // Without a current record (all deleted) there is nothing left to store.
    if (m_store->changed) m_store->changed();
    return com::S_OK;
}

com::HRESULT RecordTable::AddNew() {
    // Other tables' changes have to be taken in first, since taking over the generation below
    // marks the view as up to date.
    refresh();
    RecordStore::Record r;
    r.key = m_store->nextKey++;
    r.values.resize(m_store->columnCount);
    m_store->records.push_back(std::move(r));
    ++m_store->generation;
    // The new record is current whatever the filters say, until the view is made again.
    m_view.push_back(m_store->records.back().key);
    // Without this the next refresh would rebuild and could drop or move the new row.
    m_generation = m_store->generation;
    m_current = static_cast<std::int32_t>(m_view.size() - 1);
    return com::S_OK;
}

com::HRESULT RecordTable::Delete() {
    refresh();
    const RecordStore::Record* r = current();
    if (r == nullptr) return com::E_FAIL;
    // Copied because r points at the record about to be erased.
    const std::uint64_t key = r->key;
    std::erase_if(m_store->records, [key](const RecordStore::Record& x) { return x.key == key; });
    ++m_store->generation;
    m_view.erase(m_view.begin() + m_current);
    m_generation = m_store->generation;
    // The index now names the following record. Deleting the last of three goes from 2 to 1;
    // deleting the only one gives -1.
    if (static_cast<std::size_t>(m_current) >= m_view.size()) m_current = m_view.empty() ? -1 : static_cast<std::int32_t>(m_view.size() - 1);
    if (m_store->changed) m_store->changed();
    return com::S_OK;
}

com::HRESULT RecordTable::GetValue(const com::Variant& column, com::Variant* out) {
    if (out == nullptr) return com::E_POINTER;
    const int col = columnOf(column);
    if (col < 0) return com::E_INVALIDARG;
    refresh();
    const RecordStore::Record* r = current();
    if (r == nullptr) return com::E_FAIL;
    *out = r->values[static_cast<std::size_t>(col)];
    return com::S_OK;
}

com::HRESULT RecordTable::PutValue(const com::Variant& column, const com::Variant& value) {
    const int col = columnOf(column);
    if (col < 0) return com::E_INVALIDARG;
    refresh();
    RecordStore::Record* r = current();
    if (r == nullptr) return com::E_FAIL;
    // Filters and sorting are not applied again here, so the record keeps its place until the next
    // rebuild.
    r->values[static_cast<std::size_t>(col)] = value;
    return com::S_OK;
}

com::HRESULT RecordTable::GetCount(std::int32_t* count) {
    if (count == nullptr) return com::E_POINTER;
    refresh();
    *count = static_cast<std::int32_t>(m_view.size());
    return com::S_OK;
}

com::HRESULT RecordTable::GetPosition(std::int32_t* position) {
    if (position == nullptr) return com::E_POINTER;
    refresh();
    *position = m_current;
    return com::S_OK;
}

}  // namespace orveld::croutes
