#include "chartprogram/catalogue/cHtmlParser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "chartprogram/catalogue/TMUTreeItem.h"

namespace orveld::catalogue {

namespace {

constexpr std::int32_t kName = 0, kLayer = 1, kChild = 2, kTable = 3;
constexpr std::size_t kPiece = 1023;   // what one fgets into a 1024-byte buffer reads

// ASCII letters folded to lower case (the tags' names are ASCII).
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool startsWithNoCase(const char* name, std::size_t length, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= length || lowerAscii(name[i]) != prefix[i]) return false;
    return true;
}

// The first c at or after from, else end (memchr: most of a catalogue's bytes are passed over).
const char* findChar(const char* from, const char* end, char c)
{
    if (from >= end) return end;
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at ? static_cast<const char*>(at) : end;
}

// The item's name without leading and trailing blanks.
std::string trimmed(const cText& text)
{
    std::string s = text.str();
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

void* cStack::Pop()
{
    if (m_values.empty()) return nullptr;
    void* v = m_values.back();
    m_values.pop_back();
    return v;
}

cTable* NewListTable()
{
    // The schema "T,name;B,layer;Tb,child;Tb,table", its columns added directly: a catalogue makes one such
    // table per class.
    auto* t = new cTable;
    t->AddColumn(0, "name", "name", 0);
    t->AddColumn(1, "layer", "layer", 0);
    t->AddColumn(4, "child", "child", 0);
    t->AddColumn(4, "table", "table", 0);
    return t;
}

std::int32_t NextTag(const char*& cursor, const char* end)
{
    cursor = findChar(cursor, end, '<');
    if (cursor >= end) return 0;
    ++cursor;
    bool closing = false;
    if (cursor < end && *cursor == '/') {
        closing = true;
        ++cursor;
    }
    const char* name = cursor;
    while (cursor < end && *cursor != ' ' && *cursor != '=' && *cursor != '>') ++cursor;
    if (cursor >= end) return 0;
    const std::size_t length = static_cast<std::size_t>(cursor - name);
    cursor = findChar(cursor, end, '>');
    if (cursor < end) ++cursor;
    // Most tags are none of ours: one look at the first letter.
    switch (length ? lowerAscii(*name) : '\0') {
    case 'l': case 'u': case 't': break;
    default: return kTagOther;
    }
    if (startsWithNoCase(name, length, "li")) return closing ? kTagEndItem : kTagItem;
    if (startsWithNoCase(name, length, "ul")) return closing ? kTagEndList : kTagList;
    if (startsWithNoCase(name, length, "table")) return closing ? kTagEndTable : kTagTable;
    if (startsWithNoCase(name, length, "tr")) return closing ? kTagEndRow : kTagRow;
    if (startsWithNoCase(name, length, "th") || startsWithNoCase(name, length, "td")) return closing ? kTagEndCell : kTagCell;
    return kTagOther;
}

cHtmlParser::cHtmlParser() : m_stack(std::make_unique<cStack>()) {}

cHtmlParser::~cHtmlParser() { Clear(); }

void cHtmlParser::Clear()
{
    m_listCursor.Attach(nullptr);
    m_tableCursor.Attach(nullptr);
    m_stack.reset();
    m_root.reset();
    m_depth = 0;
    m_list = nullptr;
    m_table = nullptr;
    m_cells = 0;
    bestCount = -1;
    bestTable = nullptr;
}

bool cHtmlParser::Load(const char* fileName)
{
    Clear();
    m_stack = std::make_unique<cStack>();
    if (!fileName) return false;
    std::FILE* f = std::fopen(fileName, "r");
    if (!f) return false;
    char buffer[kPiece + 1];
    bool ok = true;
    try {
        while (std::fgets(buffer, sizeof buffer, f)) {
            std::size_t n = std::strlen(buffer);
            // Text mode: a CR LF line end reads as LF.
            if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
                buffer[n - 2] = '\n';
                buffer[--n] = '\0';
            }
            ParseLine(buffer, n);
        }
    } catch (...) {
        ok = false;
    }
    std::fclose(f);
    return ok;
}

bool cHtmlParser::LoadText(std::string_view text)
{
    Clear();
    m_stack = std::make_unique<cStack>();
    return parsePieces(text);
}

bool cHtmlParser::parsePieces(std::string_view text)
{
    try {
        std::size_t pos = 0;
        while (pos < text.size()) {
            // One fgets: up to and including the next LF, at most kPiece characters, read in place.
            const char* piece = text.data() + pos;
            const std::size_t rest = std::min(text.size() - pos, kPiece);
            const void* lf = std::memchr(piece, '\n', rest);
            const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - piece) + 1 : rest;
            pos += n;
            // fgets stops at a zero byte's string end: the rest of the piece is not seen.
            const void* zero = std::memchr(piece, '\0', n);
            std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - piece) : n;
            // Text mode reads a CR LF line end as LF. Dropping both reads alike: a line's text, a tag and the
            // search for the next tag all end at the LF as at the piece's end.
            if (!zero && length >= 2 && piece[length - 2] == '\r' && piece[length - 1] == '\n') length -= 2;
            ParseLine(piece, length);
        }
    } catch (...) {
        return false;
    }
    return true;
}

cText cHtmlParser::ReadText(const char*& cursor, const char* end)
{
    const char* start = cursor;
    while (cursor < end && *cursor != '<' && *cursor != '\n') ++cursor;
    cText text("");
    text.Assign(start, cursor - start);
    return text;
}

const char* cHtmlParser::textAt(const char*& cursor, const char* end)
{
    // ReadText's text, in one buffer kept for the whole load.
    const char* start = cursor;
    cursor = findChar(start, findChar(start, end, '<'), '\n');
    m_text.assign(start, static_cast<std::size_t>(cursor - start));
    return m_text.c_str();
}

void cHtmlParser::ParseLine(const char* piece, std::size_t length)
{
    if (!piece) return;
    const char* cursor = piece;
    const char* end = piece + length;
    while (cursor < end) {
        switch (NextTag(cursor, end)) {
        case 0: return;
        case kTagItem: AddItem(textAt(cursor, end)); break;
        case kTagList: OpenList(); break;
        case kTagTable: OpenTable(); break;
        case kTagRow: OpenRow(); break;
        case kTagCell: AddCell(textAt(cursor, end)); break;
        case kTagEndTable: m_table = nullptr; break;
        case kTagEndList: CloseList(); break;
        default: break;
        }
    }
}

void cHtmlParser::OpenList()
{
    ++m_depth;
    if (!m_root) {
        m_root.reset(NewListTable());
        m_list = m_root.get();
    } else if (m_list && m_listCursor.Table() == m_list && m_listCursor.CurrentRow() >= 0 && m_depth <= kMaxListDepth) {
        const std::int32_t item = m_listCursor.CurrentRow();
        cTable* child = m_listCursor.GetTable(kChild);
        if (!child) {
            child = NewListTable();
            m_listCursor.Set(kChild, item, child);
        }
        m_stack->Push(m_list);
        m_stack->Push(reinterpret_cast<void*>(static_cast<std::intptr_t>(item)));
        m_list = child;
    } else {
        // A list that follows no item (or one nested too deep): its items are dropped.
        m_list = nullptr;
    }
    m_listCursor.Attach(m_list);
}

void cHtmlParser::CloseList()
{
    m_tableCursor.Attach(nullptr);
    if (!m_stack || m_stack->Count() == 0) return;
    const auto item = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m_stack->Pop()));
    m_list = static_cast<cTable*>(m_stack->Pop());
    m_listCursor.Attach(m_list);
    m_listCursor.GoTo(item);
    --m_depth;
}

void cHtmlParser::AddItem(const char* text)
{
    if (!m_list) return;
    const std::int32_t row = m_listCursor.Add(kLayer, static_cast<std::uint8_t>(m_depth));
    if (row < 0) return;
    m_listCursor.Set(kName, row, text);
    m_listCursor.Set(kChild, row, static_cast<cTable*>(nullptr));
    m_listCursor.Set(kTable, row, static_cast<cTable*>(nullptr));
}

void cHtmlParser::OpenTable()
{
    m_table = nullptr;
    m_cells = 0;
    m_valueColumns.clear();
    if (m_list && m_listCursor.Table() == m_list && m_listCursor.CurrentRow() >= 0) {
        cTable* table = NewListTable();
        // The item's earlier attribute table, if any, is deleted by the owning column.
        m_listCursor.Set(kTable, m_listCursor.CurrentRow(), table);
        m_table = table;
    }
    m_tableCursor.Attach(m_table);
}

void cHtmlParser::OpenRow()
{
    if (!m_table) return;
    const std::int32_t row = m_tableCursor.Add(kLayer, static_cast<std::uint8_t>(255));
    if (row >= 0) {
        m_tableCursor.Set(kName, row, "");
        m_tableCursor.Set(kChild, row, static_cast<cTable*>(nullptr));
        m_tableCursor.Set(kTable, row, static_cast<cTable*>(nullptr));
    }
    m_cells = 0;
}

void cHtmlParser::AddCell(const char* text)
{
    if (!m_table) return;
    const std::int32_t row = m_tableCursor.CurrentRow();
    if (m_cells == 0) {
        if (row >= 0) m_tableCursor.Set(kName, row, text);
    } else {
        char name[24] = "Value";
        *std::to_chars(name + 5, name + sizeof name - 1, m_cells).ptr = '\0';
        // Every row adds its own "Value<n>" columns, light ones: only the first of a name holds values (its
        // index kept rather than searched for among the table's many columns), the others are never made
        // unless asked for.
        const std::int32_t added = m_table->AddLightColumn(0, name);
        const auto n = static_cast<std::size_t>(m_cells);
        if (m_valueColumns.size() < n) m_valueColumns.resize(n, -1);
        if (m_valueColumns[n - 1] < 0) m_valueColumns[n - 1] = added;
        const std::int32_t column = m_valueColumns[n - 1];
        if (row >= 0 && column >= 0) m_tableCursor.Set(column, row, text);
    }
    ++m_cells;
}

cTable* cHtmlParser::FindEntry(const char* name, std::int32_t* row, cTable* table)
{
    if (row) *row = -1;
    if (!table) table = m_root.get();
    if (!table || !name) return nullptr;
    cRow r(table);
    for (bool ok = r.First(); ok; ok = r.Next()) {
        if (strcasecmp(trimmed(r.GetText(kName)).c_str(), name) == 0) {
            if (row) *row = r.CurrentRow();
            return table;
        }
        if (cTable* child = r.GetTable(kChild))
            if (cTable* found = FindEntry(name, row, child)) return found;
    }
    if (row) *row = -1;
    return nullptr;
}

cTable* cHtmlParser::FindClassTable(const char* acronym, std::int32_t* row, cTable* table)
{
    if (row) *row = -1;
    if (!table) table = m_root.get();
    if (!table || !acronym) return nullptr;
    cRow r(table);
    for (bool ok = r.First(); ok; ok = r.Next()) {
        if (cTable* attributes = r.GetTable(kTable)) {
            cRow a(attributes);
            if (a.CurrentRow() >= 0 && strcasecmp(a.GetAsText(kName).c_str(), "acronim") == 0 &&
                strcasecmp(a.GetAsText(a.ColumnIndex("Value1")).c_str(), acronym) == 0) {
                if (row) *row = r.CurrentRow();
                return table;
            }
        }
        if (cTable* child = r.GetTable(kChild))
            if (cTable* found = FindClassTable(acronym, row, child)) return found;
    }
    if (row) *row = -1;
    return nullptr;
}

void cHtmlParser::BuildTree(std::vector<std::unique_ptr<TMUTreeItem>>* items, cTable* table, TMUTreeItem* parent)
{
    if (!table && !parent) table = m_root.get();
    if (!table || !items) return;
    cRow r(table);
    for (bool ok = r.First(); ok; ok = r.Next()) {
        auto item = std::make_unique<TMUTreeItem>();
        item->name = r.GetText(kName);
        item->table = r.GetTable(kTable);
        item->kind = item->table ? 2 : 0;
        TMUTreeItem* added = item.get();
        (parent ? parent->children : *items).push_back(std::move(item));
        if (cTable* child = r.GetTable(kChild); child && !added->table) BuildTree(items, child, added);
    }
}

}  // namespace orveld::catalogue
