// cHtmlParser: the reader of the manual-update object catalogue ManUpdate.htm, an HTML page of nested bulleted
// lists whose items are groups or object classes, an item optionally carrying a table of attribute rows; and
// the queries that interpret those rows for the manual updates (key attributes, value rules, defaults).
//
// The reader knows only these tags, each within one line: li (item), ul (list), table, tr (row), th/td (cell);
// closing ul and table end a list or table, everything else is skipped. Lines are read in pieces of at most
// 1023 characters (a longer line is parsed piece by piece). Every table it builds has the schema
// "T,name;B,layer;Tb,child;Tb,table"; an attribute table adds a text column "Value<n>" for the n-th further
// cell of every row. Lists nested deeper than kMaxListDepth drop their items, which bounds the tree and with it
// the recursive searches.
//
// Attribute rows: name (label), Value1 (attribute acronym), Value2 ("+" for a key attribute), Value3 (the value
// rule: "a-b" a range, "a,b,c" a list, "n" a single value; "#d" a default, "#0..." also the empty mark). The
// first row of an attribute table is "acronim" with the class acronym in Value1.
//
// Thread safety: main thread only; the tree lives until the next Load or Clear.
//
// Example:
//   cHtmlParser catalogue;
//   if (catalogue.Load("ManUpdate.htm")) {
//       cText entry;
//       cTable* t = catalogue.FindClassEntryAll(entry, &feature, &S57Dictionary::instance());
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chartprogram/catalogue/cArray.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "chartprogram/catalogue/cText.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {
class S57Dictionary;
}

namespace orveld::catalogue {

class CFeatureEntry;
struct TMUTreeItem;

// A stack of pointer-sized values (the enclosing lists while reading).
class cStack {
public:
    void Push(void* value) { m_values.push_back(value); }
    // Null when empty.
    void* Pop();
    [[nodiscard]] std::size_t Count() const { return m_values.size(); }

private:
    std::vector<void*> m_values;
};

// The list box or combo box the value list is filled into (the manual-update window's control).
class ValueListBox {
public:
    virtual ~ValueListBox() = default;
    virtual void ResetContent() = 0;
    // The new item's index.
    virtual std::int32_t AddString(const std::string& text) = 0;
    virtual void SetItemData(std::int32_t index, std::int64_t data) = 0;
    virtual void SetCurSel(std::int32_t index) = 0;
};

inline constexpr std::int32_t kMaxListDepth = 64;

// Tag codes of NextTag.
inline constexpr std::int32_t kTagItem = 1, kTagList = 2, kTagTable = 4, kTagRow = 8, kTagCell = 16;
inline constexpr std::int32_t kTagEndCell = 32, kTagEndRow = 64, kTagEndTable = 128, kTagEndList = 256, kTagEndItem = 512;
inline constexpr std::int32_t kTagOther = 4096;

// The next tag from cursor (moved past it); 0 when the piece holds none.
std::int32_t NextTag(const char*& cursor, const char* end);
// A new table of the list schema.
[[nodiscard]] cTable* NewListTable();

class cHtmlParser {
public:
    cHtmlParser();
    ~cHtmlParser();
    cHtmlParser(const cHtmlParser&) = delete;
    cHtmlParser& operator=(const cHtmlParser&) = delete;

    void Clear();
    // True when the file was read to its end; false when it cannot be opened (empty tree).
    bool Load(const char* fileName);
    // The same reading of a text in memory.
    bool LoadText(std::string_view text);

    // The list table holding the first item (depth first) named name (blanks trimmed, case-insensitive);
    // its row in *row (-1 when none). table null: the root.
    cTable* FindEntry(const char* name, std::int32_t* row, cTable* table);
    // The list table holding the first item whose attribute table starts with ("acronim", acronym).
    cTable* FindClassTable(const char* acronym, std::int32_t* row, cTable* table);
    // One TMUTreeItem per item of table (both null: the root) appended to parent's children, or to items.
    void BuildTree(std::vector<std::unique_ptr<TMUTreeItem>>* items, cTable* table, TMUTreeItem* parent);

    void ParseLine(const char* piece, std::size_t length);
    cText ReadText(const char*& cursor, const char* end);
    void OpenList();
    void CloseList();
    void AddItem(const char* text);
    void OpenTable();
    void OpenRow();
    void AddCell(const char* text);

    // --- catalogue queries (row: a cursor on an attribute row) ---
    bool IsKeyAttribute(const cRow& row) const;
    bool HasEmptyMark(const cRow& row) const;
    bool GetDefaultValue(const cRow& row, std::int32_t& value) const;
    bool GetValueRange(const cRow& row, std::int32_t& min, std::int32_t& max) const;
    bool GetValueList(const cRow& row, cUintArray& values) const;
    bool ValueMatches(const com::Variant& value, const cRow& row) const;

    bool SelectAttributeTable(cRow& row, const char* entryName, const char* subEntryName);
    cTable* FindClassEntry(cText& entryText, const char* entryName, const CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary);
    cTable* FindClassEntryAll(cText& entryText, const CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary);
    bool ListClassAttributes(const char* entryName, const char* subEntryName, CFeatureEntry* entry, const chartengine::S57Dictionary* dictionary);
    bool AddDefaultAttributes(const char* entryName, const char* subEntryName, CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary);
    bool FillValueList(const char* entryName, const char* subEntryName, const char* attributeAcronym, ValueListBox* window, bool isCombo,
                       std::int32_t selected, const chartengine::S57Dictionary* dictionary);

    [[nodiscard]] cTable* Root() const { return m_root.get(); }
    std::int32_t bestCount = -1;
    cTable* bestTable = nullptr;

private:
    void FindBestClass(cText& entryText, const char* acronym, const CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary,
                       cTable* table);
    // The attribute table of the catalogue entry (and sub-entry), or null.
    cTable* attributeTable(const char* entryName, const char* subEntryName);
    // Sets the feature's class from the entry's "acronim" row and hands every further row (and the Value1 column)
    // to each; false when the entry has no attribute table.
    bool forClassRows(const char* entryName, const char* subEntryName, CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary,
                      const std::function<void(const cRow&, std::int32_t)>& each);
    bool parsePieces(std::string_view text);
    // The text from cursor to the next tag or line end (as ReadText), valid until the next call.
    const char* textAt(const char*& cursor, const char* end);

    std::unique_ptr<cTable> m_root;
    std::int32_t m_depth = 0;
    cTable* m_list = nullptr;
    cRow m_listCursor;
    cTable* m_table = nullptr;
    cRow m_tableCursor;
    std::int32_t m_cells = 0;
    std::unique_ptr<cStack> m_stack;
    std::vector<std::int32_t> m_valueColumns;   // of the current table: the first "Value<n>" column at n - 1
    std::string m_text;
};

// Adds one value to the box: "not defined" first for -1 and 0, then the dictionary's name of the value; selects
// the last item added when value equals selected.
void AddValueItem(ValueListBox* window, bool isCombo, std::int32_t attributeCode, std::int32_t value, std::int32_t selected,
                  const chartengine::S57Dictionary* dictionary);
// A one-dimensional array of count elements of elementSize bytes from data into holder (emptied first; stays
// empty without data, for count 0 or for an element type the variant cannot hold).
void MakeSafeArray(com::Variant& holder, const void* data, std::uint32_t elementSize, std::uint32_t count, com::VARTYPE vt);

}  // namespace orveld::catalogue
