// The attribute editor of ManualUpdateManager: the Attributes page's list and value editor, the MultiAttribute
// page of list-valued attributes, and the component tree of complex objects.
#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld::catalogue {

namespace {

// The catalogue's values of an attribute collected as value items (the window's list or combo box).
class ValueItemBox final : public ValueListBox {
public:
    void ResetContent() override
    {
        items.clear();
        current = -1;
    }
    // A new item carries code 0 until SetItemData sets one; the returned index is the handle for
    // that call.
    std::int32_t AddString(const std::string& text) override
    {
        items.push_back({text, 0});
        return static_cast<std::int32_t>(items.size()) - 1;
    }
    void SetItemData(std::int32_t index, std::int64_t data) override
    {
        // An index outside the list is ignored, so a failed insertion cannot write past the items.
        if (index >= 0 && index < static_cast<std::int32_t>(items.size())) items[static_cast<std::size_t>(index)].code = data;
    }
    // The index is stored unchecked; -1 stands for no selection.
    void SetCurSel(std::int32_t index) override { current = index; }

    std::vector<ValueItem> items;
    int current = -1;
};

// VT_UI1 and VT_UI2 are left out on purpose of the flow below: ShowAttributeValue shows those two
// as coded values in the combo, not as numbers.
bool isIntegerType(com::VARTYPE t) { return t == com::VT_I2 || t == com::VT_I4 || t == com::VT_I1 || t == com::VT_UI4; }
// A list type is the array flag combined with its element type, so both must match exactly.
bool isListType(com::VARTYPE t) { return t == (com::VT_ARRAY | com::VT_UI1) || t == (com::VT_ARRAY | com::VT_UI2); }

// The elements of a byte or 16-bit array value, in order (empty for any other value).
std::vector<std::int64_t> arrayElements(const com::Variant& value)
{
    std::vector<std::int64_t> out;
    const com::ByteArray* a = value.array();
    if (!a) return out;
    const std::uint32_t n = value.elementCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        // The size check drops elements that the stored bytes do not cover. A 16-bit element i
        // occupies bytes 2i and 2i+1, so element 1 is read at offset 2 and needs at least 4 bytes.
        if (value.elementType() == com::VT_UI1 && i < a->size()) out.push_back(a->uint8At(i));
        else if (value.elementType() == com::VT_UI2 && 2u * i + 1 < a->size()) out.push_back(a->uint16At(2u * i));
    }
    return out;
}

// The text goes through QString as UTF-8, so letters beyond ASCII are lowered too.
std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// The row of a list table's item: its "name" and "child" columns.
struct EntryRow {
    cTable* list = nullptr;
    std::int32_t row = -1;
    std::string name;
    cTable* children = nullptr;
    cTable* attributes = nullptr;
};

// Resets the result first, then fills it from the catalogue row of the entry. On false the name
// and the child table are not filled in, though the list and row may already be set.
bool findEntryRow(cHtmlParser& catalogue, const std::string& entryName, EntryRow& out)
{
    out = {};
    out.list = catalogue.FindEntry(entryName.c_str(), &out.row, nullptr);
    if (!out.list) return false;
    cRow item(out.list);
    if (!item.GoTo(out.row)) return false;
    out.name = item.GetAsText(item.ColumnIndex("name")).str();
    out.children = item.GetTable(item.ColumnIndex("child"));
    out.attributes = item.GetTable(item.ColumnIndex("table"));
    return true;
}

}  // namespace

// Fetches the dictionary anew on each call and gives null when the manual update or its dictionary
// cannot be had, so callers have to test the result.
const chartengine::S57Dictionary* ManualUpdateManager::dictionary() const
{
    com::ComPtr<chartengine::ManualUpdate> mu;
    const chartengine::S57Dictionary* dict = nullptr;
    if (manualUpdate(&mu) != com::S_OK || mu->GetDictionary(dict) != com::S_OK) return nullptr;
    return dict;
}

// A complex object gets its component tree, where each node has its own attributes; a simple one
// edits the attributes of m_tree.feature directly, with an empty component name.
bool ManualUpdateManager::openAttributeEditor(const std::string& entryName, bool complex)
{
    m_controls->ShowComplexPanel(complex);
    if (complex) return LoadComplexObject(entryName);
    return LoadAttributeList(entryName, std::string(), &m_tree.feature);
}

// --- attribute list and value editor --------------------------------------------------------------------------------

bool ManualUpdateManager::LoadAttributeList(const std::string& entryName, const std::string& componentName, CGeoFeature* feature)
{
    if (!m_controls) return false;
    // Emptying the codes first makes AttributeEntryAt return null for any index, so a commit
    // during the reload has no entry to write to.
    m_attributeCodes.clear();
    const chartengine::S57Dictionary* dict = dictionary();
    m_attributeEntry = entryName;
    m_attributeComponent = componentName;
    m_attributeFeature = feature;
    m_controls->SetAttributeList({});
    const char* component = componentName.empty() ? nullptr : componentName.c_str();
    // Defaults are added only to a feature without attributes, so values it already has are left
    // alone.
    if (m_catalogueLoaded && feature && feature->attributes.Empty())
        (void)m_catalogue.AddDefaultAttributes(entryName.c_str(), component, feature, dict);
    CFeatureEntry allowed;
    // Collects the attributes the catalogue permits into a temporary entry, of which only the
    // codes are used. On failure the list on the page stays empty.
    if (!m_catalogue.ListClassAttributes(entryName.c_str(), component, &allowed, dict)) return false;
    std::vector<std::string> names;
    // Names and codes are appended in pairs, so row i of the list always belongs to
    // m_attributeCodes[i]. An attribute without a dictionary name is left out of both; skipping it
    // in one alone would shift every later row.
    for (const CAttributeEntry* a = allowed.attributes.First(); a; a = a->Next()) {
        std::string name;
        if (!dict || dict->GetAttributeName(a->code, name) != com::S_OK) continue;
        names.push_back(name);
        m_attributeCodes.push_back(a->code);
    }
    m_controls->SetAttributeList(names);
    if (!names.empty()) m_controls->SelectAttributeRow(0);
    // Nothing is committed by the first selection.
    m_attributeIndex = -1;
    // With the index at -1 the commit at the start of this call finds no entry. Otherwise the text
    // still in the editor from the previous feature could be written into this one.
    ShowAttributeValue();
    return true;
}

// Maps a list row to its code and looks the entry up by that code, since the list also shows
// attributes the feature does not hold. Null means no feature, a row out of range or an attribute
// not yet present.
CAttributeEntry* ManualUpdateManager::AttributeEntryAt(int index) const
{
    if (!m_attributeFeature || index < 0 || index >= static_cast<int>(m_attributeCodes.size())) return nullptr;
    return m_attributeFeature->attributes.Find(m_attributeCodes[static_cast<std::size_t>(index)]);
}

// As AttributeEntryAt, but an attribute the feature lacks is added with an empty value, so that a
// later commit has an entry to write to. Null remains for a missing feature or a row out of range.
CAttributeEntry* ManualUpdateManager::EnsureAttributeEntry(int index)
{
    if (CAttributeEntry* e = AttributeEntryAt(index)) return e;
    if (!m_attributeFeature || index < 0 || index >= static_cast<int>(m_attributeCodes.size())) return nullptr;
    const std::int32_t code = m_attributeCodes[static_cast<std::size_t>(index)];
    m_attributeFeature->attributes.SetAttribute(code, com::Variant());
    return m_attributeFeature->attributes.Find(code);
}

void ManualUpdateManager::SelectAttribute() { ShowAttributeValue(); }

void ManualUpdateManager::ShowAttributeValue()
{
    if (!m_controls) return;
    // Has to come first: m_attributeIndex still names the row being left and the editor still
    // holds its text. After the clearing below, the edit would be lost.
    CommitAttributeValue();
    m_valueChoices.clear();
    m_controls->SetValueChoices(m_valueChoices, -1);
    m_controls->SetValueText(std::string());
    // From here on the editor belongs to the new row, and the next commit writes to it.
    m_attributeIndex = m_controls->SelectedAttribute();
    CAttributeEntry* entry = EnsureAttributeEntry(m_attributeIndex);
    if (!entry) return;
    const chartengine::S57Dictionary* dict = dictionary();
    com::VARTYPE type = com::VT_EMPTY;
    std::string acronym;
    if (!dict || dict->GetValueType(entry->code, type) != com::S_OK || dict->GetAttributeAcronym(entry->code, acronym) != com::S_OK) return;
    const com::Variant& v = entry->value;
    const char* component = m_attributeComponent.empty() ? nullptr : m_attributeComponent.c_str();
    if (isIntegerType(type)) {
        m_controls->SetValueEditor(3);
        // A value that is not set shows as empty text, which the commit turns back into an empty
        // value.
        const auto n = v.integer();
        m_controls->SetValueText(n ? std::to_string(static_cast<std::int32_t>(*n)) : std::string());
    } else if (type == com::VT_R4 || type == com::VT_R8) {
        m_controls->SetValueEditor(3);
        // An empty value is tested apart from the conversion, so it shows as empty text and not as
        // a number.
        const auto d = v.vt() == com::VT_EMPTY ? std::nullopt : v.toDouble();
        char text[64] = "";
        // Two decimals are shown, so 2.5 appears as "2.50"; snprintf limits the text to the
        // buffer.
        if (d) std::snprintf(text, sizeof text, "%.2f", *d);
        m_controls->SetValueText(text);
    } else if (type == com::VT_DATE) {
        // Dates are not edited here.
    } else if (type == com::VT_UI1 || type == com::VT_UI2) {
        m_controls->SetValueEditor(2);
        // The stored value counts as the selection only when its type is exactly the dictionary's;
        // otherwise -1 is passed, the code the commit treats as no value.
        const std::int32_t selected = v.vt() == type ? static_cast<std::int32_t>(v.integer().value_or(-1)) : -1;
        ValueItemBox box;
        (void)m_catalogue.FillValueList(m_attributeEntry.c_str(), component, acronym.c_str(), &box, true, selected, dict);
        // The choices are kept because the combo reports an index, and the commit needs the code
        // behind it.
        m_valueChoices = box.items;
        m_controls->SetValueChoices(m_valueChoices, box.current);
    } else if (isListType(type)) {
        m_controls->SetValueEditor(1);
        // The code and acronym are remembered for the MultiAttribute page: FillValueLists reads
        // the value by them and StoreListValues writes it back.
        m_listCode = entry->code;
        m_listAcronym = acronym;
        m_controls->SetValueText(ListValueNames(m_attributeEntry, m_attributeComponent, acronym, entry));
    } else {
        m_controls->SetValueEditor(0);
        m_controls->SetValueText(v.vt() == com::VT_BSTR ? v.toString() : std::string());
    }
}

// Writes the editor's content into the entry of m_attributeIndex, the row last shown, not the row
// selected now. The editor mode decides where the value is read, and the dictionary type decides
// how it is stored. Without an entry nothing happens, and none is created.
void ManualUpdateManager::CommitAttributeValue()
{
    if (!m_controls) return;
    CAttributeEntry* entry = AttributeEntryAt(m_attributeIndex);
    if (!entry) return;
    const chartengine::S57Dictionary* dict = dictionary();
    com::VARTYPE type = com::VT_EMPTY;
    if (dict) (void)dict->GetValueType(entry->code, type);
    switch (m_controls->ValueEditor()) {
    case 2: {
        const int index = m_controls->CurrentValueChoice();
        // With no choice in the combo the stored value stays as it is; clearing it takes the
        // choice with code -1.
        if (index < 0 || index >= static_cast<int>(m_valueChoices.size())) return;
        const std::int64_t code = m_valueChoices[static_cast<std::size_t>(index)].code;
        if (code == -1) entry->value = com::Variant();
        else entry->value = type == com::VT_UI1 || type == com::VT_UI2 ? com::Variant::fromInteger(type, code) : com::Variant();
        return;
    }
    case 3: {
        const std::string text = m_controls->ValueText();
        // Empty text removes the value instead of storing 0.
        if (text.empty()) {
            entry->value = com::Variant();
        } else if (isIntegerType(type)) {
            // The leading decimal integer, 0 when there is none.
            entry->value = com::Variant::fromInteger(type, std::strtol(text.c_str(), nullptr, 10));
        } else if (type == com::VT_R4) {
            // strtod reads the leading number as well, so "1.5m" gives 1.5 and text without a
            // number gives 0.
            entry->value = com::Variant::fromFloat(static_cast<float>(std::strtod(text.c_str(), nullptr)));
        } else if (type == com::VT_R8) {
            entry->value = com::Variant::fromDouble(std::strtod(text.c_str(), nullptr));
        } else {
            entry->value = com::Variant();
        }
        return;
    }
    case 0: {
        const std::string text = m_controls->ValueText();
        // Empty text is stored as no value, not as an empty string.
        entry->value = text.empty() ? com::Variant() : com::Variant::fromString(text);
        return;
    }
    default:
        // A list value is stored by its own page.
        return;
    }
}

void ManualUpdateManager::CommitIfAttributesPage()
{
    // Page 1 is the Attributes page; on the other pages the value editor is not what the user is
    // working in, so nothing is written.
    if (m_controls && m_controls->CurrentPage() == 1) CommitAttributeValue();
}

// --- list-valued attributes -----------------------------------------------------------------------------------------

void ManualUpdateManager::EditListValue()
{
    // Works on the list attribute that ShowAttributeValue last remembered in m_listCode. The lists
    // are filled before page 5 is shown, and the caption is left unchanged when no valid row is
    // selected.
    if (!m_controls) return;
    FillValueLists();
    const int index = m_controls->SelectedAttribute();
    if (index >= 0 && index < static_cast<int>(m_attributeCodes.size())) {
        std::string name;
        if (const auto* dict = dictionary()) (void)dict->GetAttributeName(m_attributeCodes[static_cast<std::size_t>(index)], name);
        m_controls->SetMultiAttributeCaption("Edit Attribute: " + name);
    }
    m_controls->ShowPage(5);
}

// Starts with all catalogue values as available, then moves those stored in the attribute to the
// chosen list, in their stored order. These two lists are a working copy; the attribute changes
// only in StoreListValues.
void ManualUpdateManager::FillValueLists()
{
    if (!m_controls) return;
    m_available.clear();
    m_chosen.clear();
    int current = -1;
    if (m_catalogueLoaded) {
        ValueItemBox box;
        const char* component = m_attributeComponent.empty() ? nullptr : m_attributeComponent.c_str();
        (void)m_catalogue.FillValueList(m_attributeEntry.c_str(), component, m_listAcronym.c_str(), &box, false, 0, dictionary());
        m_available = box.items;
        current = box.current;
        // The controls need the full list before the moves, because MoveToSelected reads the
        // current selection back from them.
        m_controls->SetListValues(m_available, current, m_chosen, -1);
        if (const CAttributeEntry* entry = m_attributeFeature ? m_attributeFeature->attributes.Find(m_listCode) : nullptr)
            for (const std::int64_t element : arrayElements(entry->value))
                for (std::size_t i = 0; i < m_available.size();) {
                    const std::int64_t code = m_available[i].code;
                    // A value already chosen must be skipped here: MoveToSelected would refuse it
                    // without erasing anything, and the loop would stay at the same i forever.
                    // This also covers an element stored twice.
                    const bool chosen = std::any_of(m_chosen.begin(), m_chosen.end(), [&](const ValueItem& c) { return c.code == code; });
                    // The low 16 bits of the code are compared, so code 65539 matches element 3.
                    // After a move i stays, because the erase brings the next item to the same
                    // index.
                    if ((code & 0xFFFF) == element && !chosen) MoveToSelected(static_cast<int>(i));
                    else ++i;
                }
    }
    // Runs without a loaded catalogue too, which then empties both lists on the page.
    m_controls->SetListValues(m_available, m_controls->CurrentAvailableValue(), m_chosen, -1);
}

void ManualUpdateManager::MoveToSelected(int availableIndex)
{
    if (!m_controls || availableIndex < 0 || availableIndex >= static_cast<int>(m_available.size())) return;
    // A copy, not a reference, because the erase below would leave a reference pointing at another
    // item or past the end.
    const ValueItem item = m_available[static_cast<std::size_t>(availableIndex)];
    if (std::any_of(m_chosen.begin(), m_chosen.end(), [&](const ValueItem& c) { return c.code == item.code; })) return;
    int current = m_controls->CurrentAvailableValue();
    m_available.erase(m_available.begin() + availableIndex);
    m_chosen.push_back(item);
    // Keeps the selection on the same value when an earlier one leaves: with 3 selected, moving
    // item 1 gives 2. Moving the selected item itself selects the one before it, and moving item 0
    // while it is selected gives -1, none.
    if (current >= availableIndex) --current;
    m_controls->SetListValues(m_available, current, m_chosen, m_controls->CurrentSelectedValue());
}

void ManualUpdateManager::AddListValue()
{
    if (!m_controls) return;
    const int index = m_controls->CurrentAvailableValue();
    if (index >= 0) MoveToSelected(index);
}

void ManualUpdateManager::RemoveListValue()
{
    if (!m_controls) return;
    const int index = m_controls->CurrentSelectedValue();
    if (index < 0 || index >= static_cast<int>(m_chosen.size())) return;
    // The value goes to the end of the available list, not back to its catalogue position.
    m_available.push_back(m_chosen[static_cast<std::size_t>(index)]);
    m_chosen.erase(m_chosen.begin() + index);
    // The entry that moves up stays selected, or the new last one: removing index 2 of three gives
    // min(2, 1) = 1, and removing the sole entry gives -1, none.
    const int selected = std::min(index, static_cast<int>(m_chosen.size()) - 1);
    m_controls->SetListValues(m_available, m_controls->CurrentAvailableValue(), m_chosen, selected);
}

void ManualUpdateManager::AvailableValueClick(bool doubleClick)
{
    if (doubleClick) AddListValue();
}

void ManualUpdateManager::SelectedValueClick(bool doubleClick)
{
    if (doubleClick) RemoveListValue();
}

// The value is stored before it is shown again. The commit inside ShowAttributeValue does not
// overwrite it, because an editor in list mode writes nothing.
void ManualUpdateManager::AcceptListValues()
{
    if (!m_controls) return;
    StoreListValues();
    m_controls->ShowPage(1);
    ShowAttributeValue();
}

// The attribute needs no restoring, since the moves changed only the working lists, and
// EditListValue rebuilds those from the stored value.
void ManualUpdateManager::CancelListValues()
{
    if (m_controls) m_controls->ShowPage(1);
}

void ManualUpdateManager::StoreListValues()
{
    if (!m_attributeFeature || m_listCode < 0) return;
    CAttributeEntry* entry = m_attributeFeature->attributes.Find(m_listCode);
    // The attribute may be missing from the feature, so it is added empty and looked up again to
    // get its entry.
    if (!entry) {
        m_attributeFeature->attributes.SetAttribute(m_listCode, com::Variant());
        entry = m_attributeFeature->attributes.Find(m_listCode);
        if (!entry) return;
    }
    // Cleared before anything else, so an empty choice, or a type that is neither of the two
    // arrays, leaves the attribute without a value.
    entry->value = com::Variant();
    com::VARTYPE type = com::VT_EMPTY;
    if (const auto* dict = dictionary()) (void)dict->GetValueType(m_listCode, type);
    if (m_chosen.empty()) return;
    if (type == (com::VT_ARRAY | com::VT_UI1)) {
        std::vector<std::uint8_t> bytes;
        // Code 255 is stored as 0; any other code keeps its low eight bits, so 259 would become 3.
        for (const ValueItem& c : m_chosen) bytes.push_back(c.code == 255 ? 0 : static_cast<std::uint8_t>(c.code));
        // The numbers passed are the size of one element in bytes and the count of elements, not
        // the total size.
        MakeSafeArray(entry->value, bytes.data(), 1, static_cast<std::uint32_t>(bytes.size()), com::VT_UI1);
    } else if (type == (com::VT_ARRAY | com::VT_UI2)) {
        std::vector<std::uint16_t> words;
        // In the 16-bit form it is code -1 that is stored as 0; other codes keep their low 16
        // bits.
        for (const ValueItem& c : m_chosen) words.push_back(c.code == -1 ? 0 : static_cast<std::uint16_t>(c.code));
        MakeSafeArray(entry->value, words.data(), 2, static_cast<std::uint32_t>(words.size()), com::VT_UI2);
    }
}

// Turns a list value into the text shown beside the "Edit" button by looking up each element's
// name. The result is empty when the catalogue, the dictionary or the entry is missing, or when
// the catalogue does not list the acronym for this object.
std::string ManualUpdateManager::ListValueNames(const std::string& entryName, const std::string& componentName, const std::string& acronym,
                                                const CAttributeEntry* entry)
{
    const chartengine::S57Dictionary* dict = dictionary();
    if (!m_catalogueLoaded || !dict || !entry) return {};
    cRow a;
    if (!m_catalogue.SelectAttributeTable(a, entryName.c_str(), componentName.empty() ? nullptr : componentName.c_str()) || !a.First() ||
        !a.Seek(a.ColumnIndex("Value1"), acronym.c_str()))
        return {};
    std::int32_t code = 0;
    if (dict->GetAttributeCode(acronym, code) != com::S_OK) return {};
    std::string out;
    for (const std::int64_t element : arrayElements(entry->value)) {
        std::string name;
        // An element the dictionary has no name for is left out of the text; the stored value
        // keeps it.
        if (dict->GetValueName(code, static_cast<std::int32_t>(element), name) != com::S_OK) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// --- complex objects ------------------------------------------------------------------------------------------------

bool ManualUpdateManager::LoadComplexObject(const std::string& entryName)
{
    if (!m_controls) return false;
    m_controls->ClearComponentTree();
    const chartengine::S57Dictionary* dict = dictionary();
    // Comes before the new nodes are built, so neither old nodes nor an editor still bound to an
    // old component survive the reload.
    ClearComponents();
    m_complexEntry = entryName;
    EntryRow entry;
    if (!findEntryRow(m_catalogue, entryName, entry)) {
        ShowMessage("Couldn't find object");
        return false;
    }
    auto root = std::make_unique<ComplectObject>();
    root->entry = entryName;
    root->feature = &m_tree.feature;
    // The image doubles as the kind of node: 2 is the object itself, 3 a component. Deleting and
    // the duplicate check both test for 3.
    root->image = 2;
    root->text = entry.name;
    root->node = m_controls->AddComponentNode(-1, entry.name, 2);
    // Kept in a variable because root is null once it has been moved into m_components. The root
    // goes in first, and other methods rely on it being at the front.
    const int rootNode = root->node;
    m_components.push_back(std::move(root));
    (void)m_catalogue.AddDefaultAttributes(entryName.c_str(), nullptr, &m_tree.feature, dict);
    // Gives each related feature a node when its class is found in the entry's child table. A
    // class without a name ends the loop, while other failures skip just that component; the
    // feature itself stays in the list either way.
    for (CGeoFeature* component = m_tree.feature.related.First(); component && dict; component = component->Next()) {
        std::string className, acronym;
        if (dict->GetClassName(component->classCode, className) != com::S_OK) break;
        if (!entry.children || dict->GetClassAcronym(component->classCode, acronym) != com::S_OK) continue;
        std::int32_t row = -1;
        cTable* list = m_catalogue.FindClassTable(acronym.c_str(), &row, entry.children);
        if (!list) continue;
        cRow c(list);
        if (!c.GoTo(row)) continue;
        auto node = std::make_unique<ComplectObject>();
        node->entry = entryName;
        // The catalogue's name is kept for looking up attributes, while the tree shows the
        // dictionary's class name.
        node->component = c.GetAsText(c.ColumnIndex("name")).str();
        node->feature = component;
        node->image = 3;
        node->text = className;
        node->node = m_controls->AddComponentNode(rootNode, className, 3);
        m_controls->SelectComponentNode(node->node);
        m_components.push_back(std::move(node));
    }
    std::vector<std::string> kinds;
    // The kinds offered for adding are all rows of the child table, whether or not the object
    // already has such a component.
    if (entry.children) {
        cRow c(entry.children);
        for (bool ok = c.First(); ok; ok = c.Next()) kinds.push_back(c.GetAsText(c.ColumnIndex("name")).str());
    }
    m_controls->SetComponentKinds(kinds);
    m_controls->SelectComponentNode(rootNode);
    // Loads the attributes of the node selected in the controls, so the root must be selected
    // first.
    SelectComponent();
    return true;
}

void ManualUpdateManager::SelectComponent()
{
    if (!m_controls) return;
    const int node = m_controls->SelectedComponentNode();
    // The feature test passes over components already deleted, whose nodes stay in m_components
    // with a null feature.
    const auto it = std::find_if(m_components.begin(), m_components.end(), [&](const auto& c) { return c->node == node && c->feature; });
    m_controls->EnableComponentDelete(it != m_components.end() && (*it)->image == 3);
    // The pending edit must be written before LoadAttributeList switches to another feature and
    // empties the codes that lead to the old entry.
    CommitAttributeValue();
    if (it == m_components.end()) return;
    (void)LoadAttributeList((*it)->entry, (*it)->component, (*it)->feature);
}

void ManualUpdateManager::AddComponent()
{
    // No nodes means no complex object is loaded, so there is no root to attach a component to.
    if (!m_controls || m_components.empty()) return;
    const std::string name = trimmed(m_controls->ComponentKind());
    if (name.empty()) return;
    // Every kind of component once; lights any number of times.
    if (lower(name) != "light")
        for (const auto& c : m_components)
            if (c->image == 3 && c->feature && lower(c->text) == lower(name)) return;
    auto* feature = new CGeoFeature;
    auto node = std::make_unique<ComplectObject>();
    node->entry = m_complexEntry;
    node->component = name;
    node->feature = feature;
    node->image = 3;
    node->text = name;
    node->node = m_controls->AddComponentNode(m_components.front()->node, name, 3);
    (void)m_catalogue.AddDefaultAttributes(m_complexEntry.c_str(), name.c_str(), feature, dictionary());
    // From here the list owns the feature and deletes it when cleared; the node merely points to
    // it.
    m_tree.feature.related.Append(feature);
    // The handle is taken out before the move, which leaves node null.
    const int handle = node->node;
    m_components.push_back(std::move(node));
    // Saves the edit of the component shown so far, before the selection moves to the new one.
    CommitAttributeValue();
    m_controls->SelectComponentNode(handle);
    SelectComponent();
}

void ManualUpdateManager::DeleteComponent()
{
    if (!m_controls) return;
    const int node = m_controls->SelectedComponentNode();
    // The image test keeps the root from being deleted, as its feature belongs to m_tree.
    const auto it = std::find_if(m_components.begin(), m_components.end(),
                                 [&](const auto& c) { return c->node == node && c->feature && c->image == 3; });
    if (it == m_components.end()) return;
    if (!AskYesNo("Do you really want to delete the Light ?")) return;
    CGeoFeature* feature = (*it)->feature;
    // The editor lets go of the deleted component before it is freed.
    if (m_attributeFeature == feature) {
        m_attributeFeature = nullptr;
        m_attributeIndex = -1;
        m_attributeCodes.clear();
    }
    // Remove only unlinks, so the delete below is needed as well. Deleting first would make Remove
    // read the links of a freed feature.
    m_tree.feature.related.Remove(feature);
    delete feature;
    (*it)->feature = nullptr;
    (*it)->node = -1;
    // The entry was emptied beforehand, so a selection change during the removal can no longer
    // find the freed feature. It stays in m_components, and searches by node skip it.
    m_controls->RemoveComponentNode(node);
    // The root is always there to fall back on: it is added first, and single entries are never
    // erased.
    m_controls->SelectComponentNode(m_components.front()->node);
    SelectComponent();
}

void ManualUpdateManager::ClearComponents()
{
    m_components.clear();
    // An editor bound to a component lets go of it, while one bound to m_tree.feature may stay,
    // since that feature is not a component. Clearing the codes along with the index leaves a
    // later commit without a target.
    if (m_attributeFeature && m_attributeFeature != &m_tree.feature) {
        m_attributeFeature = nullptr;
        m_attributeIndex = -1;
        m_attributeCodes.clear();
    }
}

}  // namespace orveld::catalogue
