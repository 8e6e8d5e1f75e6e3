// The object catalogue queries of cHtmlParser: value rules of attribute rows, the catalogue entry that best
// fits a chart object, the attributes of a class and their defaults, and the allowed values of an attribute.
#include "chartprogram/catalogue/cHtmlParser.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "chartprogram/catalogue/CFeatureEntry.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld::catalogue {

namespace {

// Column positions in the list schema "T,name;B,layer;Tb,child;Tb,table"; they have to follow any
// change to that string. The layer column at 1 is not read here.
constexpr std::int32_t kName = 0, kChild = 2, kTable = 3;

// The value rule's text of an attribute row: Value3 ("0" without such a column, as a missing column reads).
cText ruleText(const cRow& row) { return row.GetAsText(row.ColumnIndex("Value3")); }

// The part of the rule before "#" and the part after it (absent: empty, found false).
void splitRule(const cText& rule, cText& before, cText& after, bool& hasMark)
{
    // For the rule "1-5#3" hash is 3, so before becomes "1-5" and after "3"; without a mark the
    // whole rule stays in before.
    const std::int32_t hash = rule.Find('#');
    hasMark = hash >= 0;
    before = rule;
    after = "";
    if (hasMark) {
        after.Assign(rule.c_str() + hash + 1);
        before.Truncate(hash);
    }
}

std::int32_t numberOf(const cText& text)
{
    // Parsed in 64 bits and then clamped, so "3000000000" becomes 2147483647 instead of wrapping
    // to a negative number.
    const long long v = std::atoll(text.c_str());
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The integer a rule compares (see the value table of the catalogue queries); false for a type every rule accepts.
bool ruleInteger(const com::Variant& value, std::int64_t& out, bool& empty)
{
    empty = false;
    const com::VARTYPE vt = value.vt();
    switch (vt) {
    case com::VT_EMPTY: out = 0; empty = true; return true;
    // Both 16-bit types are compared as signed, so an unsigned 65535 counts as -1; the 32-bit case
    // below does the same.
    case com::VT_I2: case com::VT_UI2: out = static_cast<std::int16_t>(value.integer().value_or(0)); return true;
    case com::VT_I4: case com::VT_UI4: out = static_cast<std::int32_t>(value.integer().value_or(0)); return true;
    case com::VT_R4: case com::VT_R8: {
        const double d = value.toDouble().value_or(0.0);
        // The fraction is cut off, so 3.7 compares as 3. NaN and values outside the 32-bit range
        // become 0, because casting them directly could be undefined.
        out = d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<std::int64_t>(d) : 0;
        return true;
    }
    // Single bytes go the other way and compare as unsigned: a signed -1 counts as 255.
    case com::VT_I1: case com::VT_UI1: out = static_cast<std::uint8_t>(value.integer().value_or(0)); return true;
    case com::VT_ARRAY | com::VT_UI1: {
        const com::ByteArray* a = value.array();
        // Only the first element decides. A missing array, an empty one and a leading 0 are all
        // reported as empty, which lets the rule's empty mark accept them.
        out = a && !a->empty() ? a->uint8At(0) : 0;
        empty = out == 0;
        return true;
    }
    case com::VT_ARRAY | com::VT_UI2: {
        const com::ByteArray* a = value.array();
        // A 16-bit element needs two bytes; a shorter array reads as 0 and therefore as empty.
        out = a && a->size() >= 2 ? a->uint16At(0) : 0;
        empty = out == 0;
        return true;
    }
    default: return false;
    }
}

bool sameText(const cText& a, const char* b) { return strcasecmp(a.c_str(), b ? b : "") == 0; }

}  // namespace

bool cHtmlParser::IsKeyAttribute(const cRow& row) const
{
    const std::int32_t column = row.ColumnIndex("Value2");
    if (column < 0) return false;
    // Leading blanks are dropped and only the first character counts, so " +" marks a key and text
    // after the plus sign is ignored.
    cText text = row.GetAsText(column);
    text.TrimLeft(' ');
    return text.CharAt(0) == '+';
}

bool cHtmlParser::HasEmptyMark(const cRow& row) const
{
    cText before, after;
    bool mark = false;
    splitRule(ruleText(row), before, after, mark);
    // Tests the character directly after "#", without trimming: "1-5#0" has the mark, "1-5#3" and
    // a plain "0" do not. Since "#0" is also a number, such a row has a default of 0 as well.
    return mark && after.CharAt(0) == '0';
}

bool cHtmlParser::GetDefaultValue(const cRow& row, std::int32_t& value) const
{
    cText before, after;
    bool mark = false;
    splitRule(ruleText(row), before, after, mark);
    // Without "#" the whole rule is tried as the default, so "7" gives 7 just as "1-5#7" does.
    // When the chosen part is no number, value is left untouched.
    const cText& text = mark ? after : before;
    if (!text.IsNumber()) return false;
    value = numberOf(text);
    return true;
}

bool cHtmlParser::GetValueRange(const cRow& row, std::int32_t& min, std::int32_t& max) const
{
    cText before, after;
    bool mark = false;
    splitRule(ruleText(row), before, after, mark);
    // "1-5#3" is cut to "1-5" and then into "1" and "5". Both tokens must be numbers, otherwise
    // min and max keep their old contents; their order is not checked.
    before.SetDelimiters("-", nullptr);
    const cText a = before.NextToken();
    const cText b = before.NextToken();
    if (!a.IsNumber() || !b.IsNumber()) return false;
    min = numberOf(a);
    max = numberOf(b);
    return true;
}

bool cHtmlParser::GetValueList(const cRow& row, cUintArray& values) const
{
    values.Reset();
    cText before, after;
    bool mark = false;
    splitRule(ruleText(row), before, after, mark);
    before.SetDelimiters(",", nullptr);
    // Reading stops at the first token that is not a number, so "1,2,x,4" yields 1 and 2. A single
    // value such as "7" is a list of one. Negative numbers are stored as their unsigned bit
    // pattern, and readers cast them back.
    for (cText t = before.NextToken(); t.IsNumber(); t = before.NextToken()) values.Add(static_cast<std::uint32_t>(numberOf(t)));
    return values.Count() > 0;
}

// The tests run from the most permissive to the strictest, and the first that applies decides.
// With the rule "1-5#9", 9 passes as the default, 3 passes by the range and 7 fails.
bool cHtmlParser::ValueMatches(const com::Variant& value, const cRow& row) const
{
    std::int64_t a = 0;
    bool empty = false;
    // Types that have no integer form here, such as strings, are not restricted by a rule.
    if (!ruleInteger(value, a, empty)) return true;
    // Without the mark an empty value is not rejected at once; it goes on through the tests below
    // as 0.
    if (empty && HasEmptyMark(row)) return true;
    if (std::int32_t d = 0; GetDefaultValue(row, d) && d == a) return true;
    if (std::int32_t min = 0, max = 0; GetValueRange(row, min, max)) return min <= a && a <= max;
    cUintArray list;
    if (GetValueList(row, list)) {
        for (std::uint32_t i = 0; i < list.Count(); ++i)
            if (static_cast<std::int32_t>(list.GetValue(static_cast<std::int32_t>(i))) == a) return true;
        return false;
    }
    // A rule that gives neither a range nor a list restricts nothing.
    return true;
}

// The returned table belongs to the catalogue tree, so the pointer must not be kept past the next
// Load or Clear.
cTable* cHtmlParser::attributeTable(const char* entryName, const char* subEntryName)
{
    std::int32_t row = -1;
    cTable* list = FindEntry(entryName, &row, nullptr);
    if (!list) return nullptr;
    cRow item(list);
    if (!item.GoTo(row)) return nullptr;
    if (subEntryName && *subEntryName) {
        cTable* children = item.GetTable(kChild);
        if (!children) return nullptr;
        // The sub-entry is searched only below the entry's own children, so an item of the same
        // name elsewhere in the catalogue is not picked up.
        list = FindEntry(subEntryName, &row, children);
        if (!list) return nullptr;
        // The row index now refers to the list found by the second search, so the cursor has to
        // move to that list before GoTo.
        item.Attach(list);
        if (!item.GoTo(row)) return nullptr;
    }
    return item.GetTable(kTable);
}

bool cHtmlParser::SelectAttributeTable(cRow& row, const char* entryName, const char* subEntryName)
{
    // On failure row is left as it was. The callers here call First before they read through the
    // cursor.
    cTable* table = attributeTable(entryName, subEntryName);
    if (!table) return false;
    row.Attach(table);
    return true;
}

// Walks the tree depth first and keeps the winner in bestCount, bestTable and entryText, which the
// caller must reset beforehand. An entry of the class wins when all its key attributes match and
// it has more of them than the best so far; on a tie the earlier one stays. If none matches fully,
// the first entry of the class is the fallback.
void cHtmlParser::FindBestClass(cText& entryText, const char* acronym, const CFeatureEntry* feature,
                                const chartengine::S57Dictionary* dictionary, cTable* table)
{
    if (!table) table = m_root.get();
    if (!table || !feature || !dictionary) return;
    cRow r(table);
    for (bool ok = r.First(); ok; ok = r.Next()) {
        if (cTable* attributes = r.GetTable(kTable)) {
            cRow a(attributes);
            // The new cursor is read where it stands, without First; the CurrentRow test keeps an
            // empty attribute table from being read.
            if (a.CurrentRow() >= 0 && sameText(a.GetAsText(kName), "acronim") && sameText(a.GetAsText(a.ColumnIndex("Value1")), acronym)) {
                std::int32_t keys = 0, matching = 0;
                const std::int32_t value1 = a.ColumnIndex("Value1");
                for (bool more = a.Next(); more; more = a.Next()) {
                    if (!IsKeyAttribute(a)) continue;
                    // Counted before the lookups, so a key with an unknown acronym, or one the
                    // feature lacks, leaves matching below keys and rules the entry out as a full
                    // match.
                    ++keys;
                    std::int32_t code = 0;
                    if (dictionary->GetAttributeCode(a.GetAsText(value1).c_str(), code) != com::S_OK) continue;
                    const CAttributeEntry* attribute = feature->attributes.Find(code);
                    if (attribute && ValueMatches(attribute->value, a)) ++matching;
                }
                // With bestCount starting at -1, an entry without keys still wins (0 equals 0 and
                // exceeds -1), and a later entry with two matching keys out of two replaces it.
                if (matching == keys && matching > bestCount) {
                    bestCount = matching;
                    entryText = r.GetText(kName);
                    bestTable = attributes;
                } else if (entryText.Length() == 0 && !bestTable) {
                    entryText = r.GetText(kName);
                    bestTable = attributes;
                }
            }
        }
        if (cTable* child = r.GetTable(kChild)) FindBestClass(entryText, acronym, feature, dictionary, child);
    }
}

cTable* cHtmlParser::FindClassEntry(cText& entryText, const char* entryName, const CFeatureEntry* feature,
                                    const chartengine::S57Dictionary* dictionary)
{
    // FindBestClass only ever raises bestCount, so a count of 3 left from an earlier search would
    // hide every match with three keys or fewer.
    bestCount = -1;
    bestTable = nullptr;
    entryText = "";
    if (!feature || !dictionary) return nullptr;
    std::string acronym;
    if (dictionary->GetClassAcronym(feature->classCode, acronym) != com::S_OK) return nullptr;
    std::int32_t row = -1;
    cTable* list = FindEntry(entryName, &row, nullptr);
    if (!list) return nullptr;
    cRow item(list);
    if (!item.GoTo(row)) return nullptr;
    // The search starts at the children, so the named entry's own attribute table is not a
    // candidate.
    cTable* children = item.GetTable(kChild);
    if (!children) return nullptr;
    FindBestClass(entryText, acronym.c_str(), feature, dictionary, children);
    entryText.TrimLeft(' ');
    entryText.TrimRight(' ');
    return bestTable;
}

cTable* cHtmlParser::FindClassEntryAll(cText& entryText, const CFeatureEntry* feature, const chartengine::S57Dictionary* dictionary)
{
    bestCount = -1;
    bestTable = nullptr;
    entryText = "";
    if (!feature || !dictionary || !m_root) return nullptr;
    std::string acronym;
    if (dictionary->GetClassAcronym(feature->classCode, acronym) != com::S_OK) return nullptr;
    // Same search as FindClassEntry, but over the whole tree, so top-level items can win too.
    FindBestClass(entryText, acronym.c_str(), feature, dictionary, m_root.get());
    entryText.TrimLeft(' ');
    entryText.TrimRight(' ');
    return bestTable;
}

// False means only that no attribute table was found. An empty table or an unknown class acronym
// returns true without calling each, and an unknown acronym leaves the feature's class code
// unchanged.
bool cHtmlParser::forClassRows(const char* entryName, const char* subEntryName, CFeatureEntry* feature,
                               const chartengine::S57Dictionary* dictionary, const std::function<void(const cRow&, std::int32_t)>& each)
{
    cRow a;
    if (!SelectAttributeTable(a, entryName, subEntryName)) return false;
    if (!a.First()) return true;
    const std::int32_t value1 = a.ColumnIndex("Value1");
    // An exception, including one thrown by each, ends the walk but the result is still true; the
    // class code and attributes set so far remain.
    try {
        std::int32_t classCode = -1;
        if (dictionary->GetClassCode(a.GetAsText(value1).c_str(), classCode) != com::S_OK) return true;
        feature->classCode = classCode;
        for (bool more = a.Next(); more; more = a.Next()) each(a, value1);
    } catch (...) {
        // What was read stays.
    }
    return true;
}

bool cHtmlParser::ListClassAttributes(const char* entryName, const char* subEntryName, CFeatureEntry* entry,
                                      const chartengine::S57Dictionary* dictionary)
{
    if (!entryName || !*entryName || !entry || !dictionary) return false;
    // Cleared before the lookup, so the old attributes are gone even when the entry is not found
    // and false is returned.
    entry->attributes.Clear();
    return forClassRows(entryName, subEntryName, entry, dictionary, [&](const cRow& a, std::int32_t value1) {
        std::int32_t code = 0;
        // The attribute is entered with an empty value, which records that the class has it;
        // acronyms the dictionary does not know are skipped.
        if (dictionary->GetAttributeCode(a.GetAsText(value1).c_str(), code) == com::S_OK) entry->attributes.SetAttribute(code, com::Variant());
    });
}

bool cHtmlParser::AddDefaultAttributes(const char* entryName, const char* subEntryName, CFeatureEntry* feature,
                                       const chartengine::S57Dictionary* dictionary)
{
    if (!entryName || !*entryName || !feature || !dictionary) return false;
    return forClassRows(entryName, subEntryName, feature, dictionary, [&](const cRow& a, std::int32_t value1) {
        std::int32_t d = 0;
        const bool hasDefault = GetDefaultValue(a, d);
        // A row is used if it has a default, an empty mark or a key sign; a key without a default
        // is thus added with no value to be filled in.
        if (!hasDefault && !HasEmptyMark(a) && !IsKeyAttribute(a)) return;
        std::int32_t code = 0;
        com::VARTYPE type = com::VT_EMPTY;
        // Attributes the feature already has are kept, so defaults never overwrite a value that
        // was set.
        if (dictionary->GetAttributeCode(a.GetAsText(value1).c_str(), code) != com::S_OK || feature->attributes.Find(code) ||
            dictionary->GetValueType(code, type) != com::S_OK)
            return;
        com::Variant value;
        switch (type) {
        case com::VT_I2: case com::VT_I4: case com::VT_I1: case com::VT_UI1: case com::VT_UI2: case com::VT_UI4:
            if (hasDefault) value = com::Variant::fromInteger(type, d);
            break;
        case com::VT_R4:
            if (hasDefault) value = com::Variant::fromFloat(static_cast<float>(d));
            break;
        case com::VT_ARRAY | com::VT_UI1: {
            // Array types get one element even without a default; its 0 is what ruleInteger reads
            // as empty. A default above 255 keeps only its low byte, so 300 is stored as 44.
            const std::uint8_t b = hasDefault ? static_cast<std::uint8_t>(d) : 0;
            MakeSafeArray(value, &b, 1, 1, com::VT_UI1);
            break;
        }
        case com::VT_ARRAY | com::VT_UI2: {
            const std::uint16_t w = hasDefault ? static_cast<std::uint16_t>(d) : 0;
            MakeSafeArray(value, &w, 2, 1, com::VT_UI2);
            break;
        }
        default:   // VT_R8 and every other type: a double
            if (hasDefault) value = com::Variant::fromDouble(d);
            break;
        }
        feature->attributes.SetAttribute(code, value);
    });
}

bool cHtmlParser::FillValueList(const char* entryName, const char* subEntryName, const char* attributeAcronym, ValueListBox* window,
                                bool isCombo, std::int32_t selected, const chartengine::S57Dictionary* dictionary)
{
    if (!window || !entryName || !*entryName || !dictionary) return false;
    // Emptied before the lookups, so a false result leaves an empty box rather than the values of
    // another attribute.
    window->ResetContent();
    cRow a;
    if (!SelectAttributeTable(a, entryName, subEntryName) || !a.First()) return false;
    std::int32_t code = 0;
    if (!attributeAcronym || dictionary->GetAttributeCode(attributeAcronym, code) != com::S_OK) return false;
    if (!a.Seek(a.ColumnIndex("Value1"), attributeAcronym)) return false;
    // Here -1 asks for the row's default to be preselected, or 0 when it has none.
    if (selected == -1) {
        std::int32_t d = 0;
        selected = GetDefaultValue(a, d) ? d : 0;
    }
    if (HasEmptyMark(a)) {
        const std::int32_t item = window->AddString("not defined");
        window->SetItemData(item, isCombo ? -1 : 0);
        // This selection is provisional: a later item whose value equals selected takes it over in
        // AddValueItem.
        window->SetCurSel(item);
    }
    cUintArray list;
    std::int32_t min = 0, max = 0;
    if (GetValueList(a, list)) {
        for (std::uint32_t i = 0; i < list.Count(); ++i)
            AddValueItem(window, isCombo, code, static_cast<std::int32_t>(list.GetValue(static_cast<std::int32_t>(i))), selected, dictionary);
    } else if (GetValueRange(a, min, max)) {
        // Only the values that add an item or a selection do anything: -1, 0, the named ones and the selected one.
        std::vector<std::int32_t> values = dictionary->ValueCodes(code);
        // For the range 1-5 with named codes 1, 2 and 9 and 2 selected, the merged values are -1,
        // 0, 1, 2, 9, and only 1 and 2 pass the range test. The work thus depends on the number of
        // named codes, not on the width of the range.
        values.insert(values.end(), {-1, 0, selected});
        // Sorting must come first, because unique removes only neighbouring duplicates.
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (const std::int32_t v : values)
            if (v >= min && v <= max) AddValueItem(window, isCombo, code, v, selected, dictionary);
    }
    return true;
}

void AddValueItem(ValueListBox* window, bool, std::int32_t attributeCode, std::int32_t value, std::int32_t selected,
                  const chartengine::S57Dictionary* dictionary)
{
    if (!window) return;
    // Stays -1 when the value added no item, and then the selection is left alone. If 0 also has a
    // dictionary name, two items are added and the named one is selected.
    std::int32_t last = -1;
    if (value == -1 || value == 0) {
        last = window->AddString("not defined");
        window->SetItemData(last, value);
    }
    std::string name;
    if (dictionary && dictionary->GetValueName(attributeCode, value, name) == com::S_OK) {
        last = window->AddString(name);
        window->SetItemData(last, value);
    }
    if (value == selected && last >= 0) window->SetCurSel(last);
}

void MakeSafeArray(com::Variant& holder, const void* data, std::uint32_t elementSize, std::uint32_t count, com::VARTYPE vt)
{
    holder = com::Variant();
    // A size that does not fit the element type leaves holder empty, since the bytes would
    // otherwise be split into wrong elements.
    if (!data || count == 0 || com::elementSizeOf(vt) != elementSize) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so callers may pass the address of a local variable. The size is
    // widened before multiplying to avoid 32-bit overflow.
    holder = com::Variant::fromArray(vt, com::ByteArray(std::vector<std::uint8_t>(bytes, bytes + std::size_t(count) * elementSize)));
}

}  // namespace orveld::catalogue
