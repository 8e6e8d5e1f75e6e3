/*
 * Runs the manual-update window: lists the updates of a chart database as a tree, describes or
 * rejects the selected one, and adds, changes or deletes chart objects. BuildHistoryTree() fills
 * m_history and the tree control together, and node numbers tie the two. An edit starts in
 * StartNewObject(), ModifyAttributesOf(), ModifyMetricsOf() or DeleteObject(), which load
 * m_tree.feature. ApplyUpdate() then turns that feature into engine calls and commits them, and
 * DiscardEdit() empties it again. AttachControls() has to come first, because the window's
 * commands do nothing until ready() finds controls and an initialised chart manager.
 */
#include "chartprogram/catalogue/ManualUpdateManager.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <limits>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include "chartprogram/catalogue/CMetricsEntry.h"
#include "chartprogram/catalogue/ManualUpdateLookup.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/ObjectInspector.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/com/Guid.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::catalogue {

namespace {

constexpr std::int32_t kMainView = 27;
constexpr const char* kNoSelection =
    "There is no selected object! \n\rTo select an object please select an update object on the history tree.";

// An OLE date counts days, and 25569 is its value for 1 January 1970. So 25570.5 becomes 1.5 days,
// or 129600000 ms since the epoch, which is then shown in local time.
std::string dateText(double oleDate)
{
    const auto ms = static_cast<qint64>((oleDate - 25569.0) * 86400000.0);
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    return QLocale::system().toString(t, QLocale::ShortFormat).toStdString();
}

std::string shortDate(std::int64_t fileTime)
{
    // A Windows file time counts 100 ns ticks from 1601. The subtracted constant is the tick count
    // up to 1970, and 10000 ticks make one millisecond.
    const qint64 ms = (fileTime - 116444736000000000LL) / 10000;
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date(), QLocale::ShortFormat).toStdString();
}

bool isNull(const ObjectIdentifier& id) { return chartengine::IsNullObjectIdentifier(id); }

// Searches depth first and tests an item before its children, so the first match in tree order
// wins when an identifier occurs on several nodes.
const TMUHistoryItem* findById(const std::vector<std::unique_ptr<TMUHistoryItem>>& list, const ObjectIdentifier& id)
{
    for (const auto& item : list) {
        if (item->id == id) return item.get();
        if (const auto* found = findById(item->children, id)) return found;
    }
    return nullptr;
}

// Works like findById() but by node number, and reports through holder the list that contains the
// item. DescribeSelection() uses that list to reach the siblings of a selected record.
const TMUHistoryItem* findByNode(const std::vector<std::unique_ptr<TMUHistoryItem>>& list, int node,
                                 const std::vector<std::unique_ptr<TMUHistoryItem>>** holder)
{
    for (const auto& item : list) {
        if (item->node == node) {
            if (holder) *holder = &list;
            return item.get();
        }
        if (const auto* found = findByNode(item->children, node, holder)) return found;
    }
    return nullptr;
}

// The skin-of-the-earth classes a manual update may not touch.
bool skinOfTheEarth(std::int32_t classCode, std::int32_t primitive)
{
    switch (classCode) {
    case 42: case 46: case 57: case 65: case 95: case 154: return true;
    case 71: return primitive != 1;
    default: return false;
    }
}

std::vector<chartengine::ObjectAttribute> attributesOf(const CFeatureEntry& feature)
{
    std::vector<chartengine::ObjectAttribute> out;
    // An attribute left empty in the editor is not set on the object.
    for (const CAttributeEntry* a = feature.attributes.First(); a; a = a->Next())
        if (a->value.vt() != com::VT_EMPTY) out.push_back({a->code, a->value});
    return out;
}

}  // namespace

std::string GuidToText(const ObjectIdentifier& id) { return com::Guid::fromBytes(id.data()).toString(); }

// Finds the next node whose text contains the search, wrapping round at the end; -1 means no match
// or nothing to search. Node texts are lowered before the comparison but the search is not, so the
// caller has to pass it in lower case. With 5 texts and start 2 the order is 3, 4, 0, 1, 2.
int FindObjectTypeNode(const std::vector<std::string>& texts, int start, const std::string& search)
{
    if (search.empty() || texts.empty()) return -1;
    const int count = static_cast<int>(texts.size());
    start = std::clamp(start, 0, count - 1);
    const auto contains = [&](int i) {
        std::string lower = texts[static_cast<std::size_t>(i)];
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower.find(search) != std::string::npos;
    };
    // From the start node on, then from the top; the start node itself only when nothing else matches.
    for (int i = start + 1; i < count; ++i)
        if (contains(i)) return i;
    for (int i = 0; i < start; ++i)
        if (contains(i)) return i;
    return contains(start) ? start : -1;
}

// Takes the name from bytes 8 to 15 of the identifier, so at most eight characters. A zero byte or
// a dot ends it: bytes holding "AB12.000" give "AB12".
std::string CellNameOf(const ObjectIdentifier& id)
{
    std::string name;
    for (std::size_t i = 8; i < 16 && id[i] != 0 && id[i] != '.'; ++i) name.push_back(static_cast<char>(id[i]));
    return name;
}

// The flags are independent bits, so a record that was both modified and moved gets both words
// ahead of the date. A missing date or an empty user adds nothing.
std::string HistoryRecordText(std::uint32_t flags, std::optional<double> oleDate, const std::string& user)
{
    std::string text;
    if (flags & chartengine::kUpdateAdded) text += "Added   ";
    if (flags & chartengine::kUpdateModified) text += "Modified   ";
    if (flags & chartengine::kUpdateMoved) text += "Moved   ";
    if (flags & chartengine::kUpdateDeleted) text += "Deleted   ";
    if (oleDate) text += dateText(*oleDate);
    if (!user.empty()) text += "   Updated by : " + user;
    return text;
}

// A node has one image, so later tests override earlier ones: deleted beats moved, moved beats
// modified, modified beats added. Without one of these flags the image is 0.
int HistoryRecordImage(std::uint32_t flags)
{
    int image = 0;
    if (flags & chartengine::kUpdateAdded) image = kImageAdded;
    if (flags & chartengine::kUpdateModified) image = kImageModified;
    if (flags & chartengine::kUpdateMoved) image = kImageMoved;
    if (flags & chartengine::kUpdateDeleted) image = kImageDeleted;
    return image;
}

ManualUpdateManager::ManualUpdateManager(MapManager* manager) : m_manager(manager) {}

ManualUpdateManager::~ManualUpdateManager()
{
    // The global pointer is cleared only if it still names this object, so destroying an older
    // manager leaves a newer registration in place.
    if (orveld::ManualUpdateManager() == this) SetManualUpdateManager(nullptr);
}

MapManager* ManualUpdateManager::chartManager() const { return m_manager ? m_manager : presentationHost().ChartManager(); }

bool ManualUpdateManager::ready() const
{
    const MapManager* m = chartManager();
    return m && m->initialised != 0 && m_controls;
}

com::HRESULT ManualUpdateManager::manualUpdate(com::ComPtr<chartengine::ManualUpdate>* out) const
{
    return GetManualUpdate(chartManager(), out, m_controls ? m_controls->CurrentDataSet() : std::string());
}

void ManualUpdateManager::AttachControls(ManualUpdateControls* controls, const std::string& catalogueFile)
{
    if (controls) m_controls = controls;
    // Re-read every time the window is shown.
    m_catalogue.Clear();
    // A file named by the caller is the only one tried. Without one, the program folder comes
    // first and the registry folder second; the rest of the path is appended directly, so the
    // registry value must end in a separator.
    std::string path = catalogueFile.empty() ? (os::programFolder() / "ManUpdate.htm").string() : catalogueFile;
    m_catalogueLoaded = m_catalogue.Load(path.c_str());
    if (!m_catalogueLoaded && catalogueFile.empty()) {
        path = os::Registry::machine().readString("SOFTWARE\\C-Map\\CM93v3\\Enum", "KeyPath") + "SYSTEM/HTML/ManUpdate.htm";
        m_catalogueLoaded = m_catalogue.Load(path.c_str());
    }
    if (!m_catalogueLoaded) ShowMessage("Error: Couldn't read " + path);
}

// Lists the open databases by name and selects the first. The index runs until the manager returns
// an error or no database, since no count is asked for. Sorting comes before SetDataSets(),
// because index 0 refers to the sorted list.
void ManualUpdateManager::FillDataSets()
{
    if (!ready()) return;
    std::vector<std::string> names;
    for (std::int32_t i = 0;; ++i) {
        chartengine::ChartDatabasePtr db;
        if (chartManager()->GetBaseByIndex(i, &db) != com::S_OK || !db) break;
        const std::string name = db->Name();
        if (!name.empty()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    m_controls->SetDataSets(names);
    if (!names.empty()) m_controls->SelectDataSetIndex(0);
    RefreshHistory();
}

void ManualUpdateManager::RefreshHistory()
{
    if (!ready()) return;
    const std::string name = m_controls->CurrentDataSet();
    // An empty name would make GetManualUpdate() fall back to the first open database, so the tree
    // is left as it is.
    if (name.empty()) return;
    BuildHistoryTree(name);
}

// Rebuilds the tree from the engine's records; returns 0 when built and 1 when the controls, the
// database or its data sets can't be had. m_history has three levels, data set, object and record,
// while the control may nest an object under its master. Records that name no changed object or
// have no class are skipped.
int ManualUpdateManager::BuildHistoryTree(const std::string& databaseName)
{
    if (!m_controls) return 1;
    m_history.clear();
    m_controls->ClearHistory();
    m_controls->ClearMemo();
    com::ComPtr<chartengine::ManualUpdate> mu;
    std::vector<ObjectIdentifier> sets;
    if (GetManualUpdate(chartManager(), &mu, databaseName) != com::S_OK || mu->EnumDataSets(sets) != com::S_OK) return 1;
    const chartengine::S57Dictionary* dictionary = nullptr;
    (void)mu->GetDictionary(dictionary);
    for (const ObjectIdentifier& set : sets) {
        std::vector<chartengine::ChartObjectPtr> records;
        if (mu->EnumUpdateRecords(set, records) != com::S_OK) continue;
        auto root = std::make_unique<TMUHistoryItem>();
        root->id = set;
        root->node = m_controls->AddHistoryNode(-1, CellNameOf(set), kImageDataSet);
        // This raw pointer stays valid when m_history grows, because the vector moves the
        // unique_ptr and not the item.
        TMUHistoryItem* setItem = root.get();
        m_history.push_back(std::move(root));
        for (const auto& record : records) {
            com::Variant changed, flags;
            if (record->GetProperty(chartengine::kObjectPropertyChangedObject, changed) != com::S_OK || changed.vt() != com::VT_BSTR) continue;
            const auto guid = com::Guid::parse(changed.toString());
            if (!guid || record->ClassCode() == -1) continue;
            ObjectIdentifier objectId{};
            const auto bytes = guid->bytes();
            std::copy(bytes.begin(), bytes.end(), objectId.begin());
            TMUHistoryItem* objectItem = nullptr;
            for (const auto& child : setItem->children)
                if (child->id == objectId) objectItem = child.get();
            ObjectIdentifier master{};
            const bool hasMaster = record->GetMaster(master) == com::S_OK;
            // An object's first record creates its node, and later records without a master reuse
            // it. Three such records of one object give one object node with three record nodes
            // below it.
            if (hasMaster || !objectItem) {
                std::string name;
                if (!dictionary || dictionary->GetClassName(record->ClassCode(), name) != com::S_OK) name = std::to_string(record->ClassCode());
                int parent = setItem->node;
                // FindHistoryNode() sees only what has been added so far, so a master that comes
                // later in the enumeration leaves this object directly under its data set.
                if (hasMaster)
                    if (const int masterNode = FindHistoryNode(master); masterNode >= 0) parent = masterNode;
                const int primitive = record->PrimitiveCode();
                // Areas, lines and other primitives get images 4, 3 and 2. DescribeSelection()
                // reads the image back to tell objects from records, so these numbers must stay
                // below kImageAdded.
                const int image = primitive == 3 ? 4 : primitive == 2 ? 3 : 2;
                auto item = std::make_unique<TMUHistoryItem>();
                item->id = objectId;
                item->node = m_controls->AddHistoryNode(parent, name, image);
                if (!objectItem) objectItem = item.get();
                // The item joins the data set's list even when its node hangs below a master,
                // which keeps records at the third level, where objectToActOn() looks for them.
                setItem->children.push_back(std::move(item));
            }
            auto recordItem = std::make_unique<TMUHistoryItem>();
            recordItem->id = record->Identifier();
            (void)record->GetProperty(chartengine::kObjectPropertyUpdateFlags, flags);
            recordItem->flags = static_cast<std::uint32_t>(flags.integer().value_or(0));
            com::Variant v;
            std::optional<double> date;
            // The largest double marks a record without a date, and DescribeSelection() tests for
            // it. The separate optional keeps that marker out of the node text.
            recordItem->date = std::numeric_limits<double>::max();
            if (record->GetAttribute(chartengine::kAttrUpdateDate, v) == com::S_OK && v.vt() == com::VT_DATE) date = recordItem->date = v.toDouble().value_or(0);
            if (record->GetAttribute(chartengine::kAttrUpdateInformation, v) == com::S_OK && v.vt() == com::VT_BSTR) recordItem->information = v.toString();
            if (record->GetAttribute(chartengine::kAttrUpdateSource, v) == com::S_OK && v.vt() == com::VT_BSTR) recordItem->source = v.toString();
            if (record->GetAttribute(chartengine::kAttrUpdateUser, v) == com::S_OK && v.vt() == com::VT_BSTR) recordItem->user = v.toString();
            recordItem->node = m_controls->AddHistoryNode(objectItem->node, HistoryRecordText(recordItem->flags, date, recordItem->user),
                                                          HistoryRecordImage(recordItem->flags));
            // Records keep the order in which the engine returned them, and DescribeSelection()
            // takes the last one as the newest.
            objectItem->children.push_back(std::move(recordItem));
        }
    }
    SelectHistoryObject();
    return 0;
}

int ManualUpdateManager::FindHistoryNode(const ObjectIdentifier& id) const
{
    const auto* item = findById(m_history, id);
    return item ? item->node : -1;
}

const TMUHistoryItem* ManualUpdateManager::FindHistoryItem(int node) const { return findByNode(m_history, node, nullptr); }

// Without an identifier the last described selection, m_selected, is looked up; being an
// identifier and not a node number, it survives a rebuild of the tree. If it is gone, the first
// node is selected, and an empty tree selects nothing.
void ManualUpdateManager::SelectHistoryObject(const std::optional<ObjectIdentifier>& id)
{
    if (!m_controls) return;
    int node = FindHistoryNode(id.value_or(m_selected));
    if (node < 0) node = m_controls->FirstHistoryNode();
    if (node >= 0) m_controls->SelectHistoryNode(node);
}

void ManualUpdateManager::ShowSelectedUpdate()
{
    if (!ready()) return;
    DescribeSelection();
    (void)chartManager()->HighlightObjectInViews(kMainView, std::string(), 0);
    // Dropping the picked object makes the next edit act on the tree selection again.
    m_picked = {};
}

// Writes the memo for the selected node and updates the selection fields on which the edit and
// highlight commands depend. It uses m_controls without a test, so the caller must have checked
// ready().
void ManualUpdateManager::DescribeSelection()
{
    m_controls->ClearMemo();
    m_newestRecord = {};
    const int node = m_controls->SelectedHistoryNode();
    if (node < 0) return;
    const std::vector<std::unique_ptr<TMUHistoryItem>>* holder = nullptr;
    const TMUHistoryItem* item = findByNode(m_history, node, &holder);
    if (!item) return;
    const int image = m_controls->HistoryNodeImage(node);
    chartengine::ChartDatabasePtr db;
    const bool haveDb = chartManager()->GetBaseByName(m_controls->CurrentDataSet(), &db, nullptr) == com::S_OK && db;
    if (image == kImageDataSet) {
        m_controls->EnableHighlight(false);
        m_controls->EnableReject(true);
        m_selected = item->id;
        if (CellNameOf(item->id) == chartengine::kScaleIndependentDataSet) {
            m_controls->AddMemoLine("Scale independent DataSet");
            return;
        }
        com::ByteArray header;
        // 576 is the end of the four bytes at 572, the highest numbered offset read below, so this
        // one test covers the numbered offsets.
        if (!haveDb || db->GetDataSetRecord(item->id, header) != com::S_OK || header.size() < 576) return;
        // Copies a fixed field of 256 bytes and cuts it at the first zero byte; a field without
        // one is kept whole. The field at 60 ends at 316, where the file name starts, and that one
        // ends at 572.
        const auto text = [&](std::size_t offset) {
            std::string s(reinterpret_cast<const char*>(header.data() + offset), 256);
            return s.substr(0, s.find('\0'));
        };
        const auto date = [&](std::size_t offset) {
            std::int64_t ft = 0;
            // The bytes are copied because an offset such as 28 is no multiple of 8 and a direct
            // 64-bit read could be misaligned. Zero stands for no date and gives an empty text.
            std::memcpy(&ft, header.data() + offset, 8);
            return ft == 0 ? std::string() : shortDate(ft);
        };
        m_controls->AddMemoLine("DataSet filename : " + text(316));
        m_controls->AddMemoLine("Source identification code : " + text(60));
        // An agency by the name the object inspector gives; a code it does not know stays a number.
        const chartengine::ObjectInspector inspector;
        const auto agency = [&](std::size_t offset) {
            const std::int32_t code = header.int32At(offset);
            std::string name;
            std::string abbreviation;
            return inspector.GetAgencyName(code, name, abbreviation) == com::S_OK ? name : std::to_string(code);
        };
        m_controls->AddMemoLine("Source producing agency : " + agency(chartengine::dataset::kGroup));
        m_controls->AddMemoLine("Producing agency : " + agency(chartengine::dataset::kAgency));
        m_controls->AddMemoLine("Scale : " + std::to_string(header.int32At(16)));
        m_controls->AddMemoLine("Level : " + std::to_string(header.int32At(20)));
        m_controls->AddMemoLine("Intended usage : " + std::to_string(header.int32At(572)));
        m_controls->AddMemoLine("Update application date : " + date(28));
        m_controls->AddMemoLine("Issue date : " + date(36));
        m_controls->AddMemoLine("Edition number : " + std::to_string(header.uint16At(24)));
        m_controls->AddMemoLine("Update number : " + std::to_string(header.uint16At(26)));
        return;
    }
    // The image set by BuildHistoryTree() tells the level. Reject is offered for objects and data
    // sets, so it is switched off for a record.
    const bool objectNode = image < kImageAdded;
    m_controls->EnableHighlight(true);
    m_controls->EnableReject(objectNode);
    if (objectNode && !item->children.empty()) {
        m_selectionHasRecords = true;
        m_newestRecord = item->children.back()->id;
    } else if (!objectNode) {
        m_selectionHasRecords = false;
        m_newestRecord = holder->back()->id;
    }
    m_selected = item->id;
    // The description: the record's update attributes, then the object's class and attributes by name.
    const TMUHistoryItem* record = m_selectionHasRecords || !objectNode ? findById(m_history, m_newestRecord) : nullptr;
    if (record) {
        if (record->date != std::numeric_limits<double>::max()) m_controls->AddMemoLine("Date : " + dateText(record->date));
        if (!record->information.empty()) m_controls->AddMemoLine("Information : " + record->information);
        if (!record->source.empty()) m_controls->AddMemoLine("Source (updates source) : " + record->source);
        if (!record->user.empty()) m_controls->AddMemoLine("User code : " + record->user);
    }
    // A record is traced to its object by pointer: the third level is searched for this very item
    // and the identifier of its parent is used. An object node already carries the right one.
    const ObjectIdentifier objectId = objectNode ? item->id : [&] {
        for (const auto& set : m_history)
            for (const auto& object : set->children)
                for (const auto& r : object->children)
                    if (r.get() == item) return object->id;
        return ObjectIdentifier{};
    }();
    if (!haveDb) return;
    const auto object = db->GetChartObject(objectId);
    if (!object) return;
    const auto& dict = chartengine::S57Dictionary::instance();
    std::string name;
    if (dict.GetClassName(object->ClassCode(), name) == com::S_OK) m_controls->AddMemoLine("Class : " + name);
    std::vector<chartengine::ObjectAttribute> attributes;
    if (object->GetAttributes(attributes) == com::S_OK)
        for (const auto& a : attributes) {
            std::string label;
            if (dict.GetAttributeName(a.code, label) != com::S_OK) label = std::to_string(a.code);
            std::string value = a.value.toString();
            // A one-byte value is looked up as a code, and its name replaces the number when the
            // dictionary knows it. Other types keep their plain text.
            if (a.value.vt() == com::VT_UI1)
                if (std::string valueName; dict.GetValueName(a.code, a.value.toInt32().value_or(0), valueName) == com::S_OK) value = valueName;
            m_controls->AddMemoLine(label + " : " + value);
        }
}

void ManualUpdateManager::HighlightSelected()
{
    if (!ready()) return;
    m_picked = m_selectionHasRecords ? m_newestRecord : m_selected;
    // The record of an update is drawn as its object: highlight the object the selection stands for.
    ObjectIdentifier target = m_selected;
    if (const TMUHistoryItem* item = findById(m_history, m_selected); item && chartengine::IsDataSetKey(item->id)) return;
    (void)chartManager()->HighlightObjectInViews(kMainView, GuidToText(target), 1);
}

void ManualUpdateManager::RejectSelected()
{
    if (!ready()) return;
    (void)RejectUpdate(m_selected);
    RefreshHistory();
    chartManager()->RedrawViews();
}

// Rejects the updates of one object or of a whole data set, depending on the kind of identifier,
// after asking the user. True means the engine accepted it; false covers no selection, a No and an
// engine error.
bool ManualUpdateManager::RejectUpdate(const ObjectIdentifier& id)
{
    if (isNull(id)) {
        ShowMessage(kNoSelection);
        return false;
    }
    com::ComPtr<chartengine::ManualUpdate> mu;
    if (manualUpdate(&mu) != com::S_OK) return false;
    if (!chartengine::IsDataSetKey(id)) {
        if (!AskYesNo("Reject update ?")) return false;
        if (mu->Reject(chartengine::kRejectObject, chartengine::DataSetKeyOf(id), &id) != com::S_OK) {
            ShowMessage("Couldn't reject update.");
            return false;
        }
        return true;
    }
    if (!AskYesNo("Reject all updates from the DataSet?")) return false;
    if (com::failed(mu->Reject(chartengine::kRejectDataSet, id, nullptr))) {
        ShowMessage("Couldn't reject update.");
        return false;
    }
    return true;
}

// Remembers the given object, which objectToActOn() prefers to the tree selection, and selects its
// database in the window. The identifier is stored before the early returns, so it holds even
// without controls or with a single database.
void ManualUpdateManager::SelectDataSet(const std::string& databaseName, const std::array<std::uint8_t, 16>& identifier)
{
    m_picked = identifier;
    if (!m_controls) return;
    const auto names = m_controls->DataSets();
    if (names.size() <= 1) return;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == databaseName) {
            m_controls->SelectDataSetIndex(static_cast<int>(i));
            return;
        }
}

void ManualUpdateManager::ShowMessage(const std::string& text)
{
    if (m_controls) m_controls->ShowMessage(text);
}

// Without controls nobody can be asked and the answer is No, so rejecting and deleting do not go
// ahead.
bool ManualUpdateManager::AskYesNo(const std::string& text) { return m_controls && m_controls->AskYesNo(text); }

// Chooses the target of an edit: the picked object if there is one, otherwise the object above the
// newest record of the selection. With neither, the null m_newestRecord is returned, and the edit
// methods answer that with kNoSelection.
ObjectIdentifier ManualUpdateManager::objectToActOn() const
{
    if (!isNull(m_picked)) return m_picked;
    // A record stands for the object it changes.
    for (const auto& set : m_history)
        for (const auto& object : set->children)
            for (const auto& r : object->children)
                if (r->id == m_newestRecord) return object->id;
    return m_newestRecord;
}

// Fills the feature from the stored object and then, level by level, from its related objects. A
// database that cannot be opened still gives true, with no components read.
bool ManualUpdateManager::readWithRelations(CGeoFeature& feature, const chartengine::ChartObject& object, int depth)
{
    if (feature.ReadObject(&object) != com::S_OK && isNull(feature.id)) return false;
    // Relations of a damaged database could loop: components are read a few levels deep only.
    if (depth > 4) return true;
    // An object at depth 5 has been read by now, but its relations are not followed. One that
    // points to itself therefore ends as a chain of six features, depth 0 to 5.
    com::ComPtr<chartengine::ManualUpdate> mu;
    chartengine::ChartDatabasePtr db;
    if (manualUpdate(&mu) != com::S_OK || mu->QueryDatabase(db) != com::S_OK) return true;
    for (const ObjectIdentifier& id : object.Relations())
        if (const auto related = db->GetChartObject(id)) {
            auto* component = new CGeoFeature;
            readWithRelations(*component, *related, depth + 1);
            feature.related.Append(component);
        }
    return true;
}

// Tests run from the update flags to the class: deleted or locked first, then protected classes,
// then whether the catalogue has a table for the class. An object that cannot be read is
// forbidden. Deletion has its own result, so that refusesEdit() can give a different message.
int ManualUpdateManager::CheckEditPermission(const ObjectIdentifier& id)
{
    com::ComPtr<chartengine::ManualUpdate> mu;
    chartengine::ChartDatabasePtr db;
    const chartengine::S57Dictionary* dictionary = nullptr;
    if (manualUpdate(&mu) != com::S_OK || mu->QueryDatabase(db) != com::S_OK || mu->GetDictionary(dictionary) != com::S_OK) return kEditForbidden;
    const auto object = db->GetChartObject(id);
    if (!object) return kEditForbidden;
    com::Variant property;
    const std::uint32_t flags =
        object->GetProperty(chartengine::kObjectPropertyUpdateFlags, property) == com::S_OK && property.vt() == com::VT_UI4
            ? static_cast<std::uint32_t>(property.integer().value_or(0)) : 0;
    // For an object made by a manual update its own flags decide, and deletion is reported ahead
    // of the lock when both are set.
    if ((flags & chartengine::kUpdateManualObject) && (flags & (chartengine::kUpdateDeleted | chartengine::kUpdateLocked)))
        return (flags & chartengine::kUpdateDeleted) ? kEditDeleted : kEditForbiddenByFlags;
    // For other objects the deletion is looked up in the update records of their data set.
    if (!(flags & chartengine::kUpdateManualObject) && IsDeletedByUpdate(id)) return kEditDeleted;
    if (skinOfTheEarth(object->ClassCode(), object->PrimitiveCode())) return kEditForbidden;
    std::string acronym;
    if (dictionary->GetClassAcronym(object->ClassCode(), acronym) != com::S_OK) return kEditForbidden;
    std::int32_t row = -1;
    return m_catalogue.FindClassTable(acronym.c_str(), &row, nullptr) ? kEditAllowed : kEditForbidden;
}

bool ManualUpdateManager::IsDeletedByUpdate(const ObjectIdentifier& id)
{
    com::ComPtr<chartengine::ManualUpdate> mu;
    std::vector<chartengine::ChartObjectPtr> records;
    if (manualUpdate(&mu) != com::S_OK || mu->EnumUpdateRecords(chartengine::DataSetKeyOf(id), records) != com::S_OK) return false;
    for (const auto& r : records) {
        com::Variant changed, flags;
        if (r->GetProperty(chartengine::kObjectPropertyChangedObject, changed) != com::S_OK) continue;
        const auto guid = com::Guid::parse(changed.toString());
        if (!guid || guid->bytes() != id) continue;
        if (r->GetProperty(chartengine::kObjectPropertyUpdateFlags, flags) == com::S_OK &&
            (static_cast<std::uint32_t>(flags.integer().value_or(0)) & chartengine::kUpdateDeleted))
            return true;
    }
    return false;
}

// Prepares the edit of a new object and opens the geometry page; nothing is stored yet. The
// acronym gives the class code and the description the catalogue entry, and both must be known.
// The former edit is emptied before these lookups, so it is gone even if they fail.
bool ManualUpdateManager::StartNewObject(const std::string& classDescription, const std::string& acronym)
{
    if (!ready()) return false;
    // A local add goes to the scale-independent data set; an add from a notice to the notice's chart.
    m_newLocal = !m_fromNotice;
    m_newDataSet = m_fromNotice ? m_noticeDataSet : ObjectIdentifier{};
    const std::string source = m_noticeAgency + "\\" + m_noticeChart;
    ClearComponents();
    m_tree.feature.related.Clear();
    m_tree.feature.attributes.Clear();
    m_tree.feature.id = {};
    const std::int32_t classCode = chartengine::S57Dictionary::instance().classCode(acronym);
    if (classCode < 0) {
        ShowMessage("Couldn't find Acronym in Database Dictionary");
        return false;
    }
    std::int32_t row = -1;
    cTable* list = m_catalogue.FindEntry(classDescription.c_str(), &row, nullptr);
    if (!list) {
        ShowMessage("Error: Couldn't find the object!");
        return false;
    }
    m_classDescription = classDescription;
    m_tree.feature.classCode = classCode;
    // The control counts geometry kinds from 0 and primitives start at 1, so kind 0 becomes
    // primitive 1, a point.
    m_tree.feature.metrics.SetType(m_controls->GeometryKind() + 1);
    // An entry with components is edited as a tree; otherwise its own attribute list.
    cRow item(list);
    if (!item.GoTo(row)) return false;
    const bool complex = item.GetTable(item.ColumnIndex("child")) != nullptr;
    if (!complex && !item.GetTable(item.ColumnIndex("table"))) return false;
    if (!openAttributeEditor(classDescription, complex)) return false;
    m_tree.feature.classCode = classCode;
    m_tree.feature.attributes.SetAttribute(chartengine::kAttrUpdateInformation, com::Variant::fromString(classDescription));
    if (m_fromNotice && !m_noticeText.empty())
        m_tree.feature.attributes.SetAttribute(chartengine::kAttrUpdateSource, com::Variant::fromString(m_noticeText + "  " + source));
    m_controls->MetricsPoints().assign(1, GeoPoint{deg2nrm(0.0), deg2nrm(0.0)});
    m_editMode = chartengine::kManualAdd;
    // The button reads "Continue" because SaveMetrics() does not store a new object but moves on
    // to its attributes.
    m_controls->SetMetricsSaveCaption("Continue");
    m_controls->FillMetricsGrid();
    m_controls->ShowPage(2);
    return true;
}

chartengine::ChartObjectPtr ManualUpdateManager::storedObject(const ObjectIdentifier& id) const
{
    com::ComPtr<chartengine::ManualUpdate> mu;
    chartengine::ChartDatabasePtr db;
    if (manualUpdate(&mu) != com::S_OK || mu->QueryDatabase(db) != com::S_OK) return {};
    return db->GetChartObject(id);
}

// Returns true when the edit must stop, and has then told the user why. The caller supplies the
// text for forbidden objects, since editing and deleting word it differently.
bool ManualUpdateManager::refusesEdit(const ObjectIdentifier& id, const char* forbiddenText)
{
    const int permission = CheckEditPermission(id);
    if (permission == kEditForbidden || permission == kEditForbiddenByFlags) {
        ShowMessage(forbiddenText);
        return true;
    }
    if (permission == kEditDeleted) {
        ShowMessage("Object is deleted");
        return true;
    }
    return false;
}

bool ManualUpdateManager::ModifyAttributesOf(const ObjectIdentifier& id)
{
    if (isNull(id)) {
        ShowMessage(kNoSelection);
        return false;
    }
    const chartengine::ChartObjectPtr object = storedObject(id);
    if (!object) {
        ShowMessage("Couldn't modify the object");
        return false;
    }
    // readWithRelations() appends to the component list, so the former edit has to be emptied
    // first or its components would remain.
    DiscardEdit();
    readWithRelations(m_tree.feature, *object);
    if (refusesEdit(id, "Editing of Object is forbidden")) return false;
    cText entry;
    if (!m_catalogue.FindClassEntryAll(entry, &m_tree.feature, dictionary()) || entry.Length() == 0) {
        ShowMessage("Couldn't edit this object");
        return false;
    }
    if (!openAttributeEditor(entry.str(), !m_tree.feature.related.Empty())) {
        ShowMessage("Couldn't modify the object");
        return false;
    }
    // The mode is set only once the editor is open, because saveEdit() passes it to ApplyUpdate()
    // as the operation.
    m_editMode = chartengine::kManualModifyAttributes;
    return true;
}

bool ManualUpdateManager::ModifyMetricsOf(const ObjectIdentifier& id)
{
    if (!m_controls) {
        ShowMessage("Could not find geo info for the object.");
        return false;
    }
    if (isNull(id)) {
        ShowMessage(kNoSelection);
        return false;
    }
    const chartengine::ChartObjectPtr object = storedObject(id);
    if (!object) return false;
    // The permission is checked before DiscardEdit(), so a refusal leaves a pending edit alone.
    if (refusesEdit(id, "Editing of Object is forbidden")) return false;
    DiscardEdit();
    readWithRelations(m_tree.feature, *object);
    cText entry;
    if (!m_catalogue.FindClassEntryAll(entry, &m_tree.feature, dictionary())) {
        ShowMessage("Couldn't edit the object");
        return false;
    }
    if (!LoadObjectMetrics(*object)) return false;
    m_editMode = chartengine::kManualModifyMetrics;
    return true;
}

// Copies the object's geometry into the window's point list; false means no geometry or a
// primitive outside 1 to 3. The kind is the primitive less one, the reverse of BuildGeometry().
bool ManualUpdateManager::LoadObjectMetrics(const chartengine::ChartObject& object)
{
    const int primitive = object.PrimitiveCode();
    if (primitive < 1 || primitive > 3) return false;
    m_controls->SetGeometryKind(primitive - 1);
    auto& points = m_controls->MetricsPoints();
    points.clear();
    const auto& g = object.Object().geometry;
    if (g.parts.empty()) return false;
    if (primitive == 1) {
        points.push_back(g.parts.front().front());
    } else if (primitive == 2) {
        for (const auto& part : g.parts) points.insert(points.end(), part.begin(), part.end());
    } else {
        // The outer ring without its closing repetition.
        const auto& ring = g.parts.front();
        points.assign(ring.begin(), ring.end());
        // A ring A, B, C, A is shown as A, B, C, so the user does not have the same point twice;
        // BuildGeometry() closes it again.
        if (points.size() > 1 && points.front() == points.back()) points.pop_back();
    }
    return true;
}

void ManualUpdateManager::BeginModifyAttributes()
{
    if (!ready()) return;
    if (ModifyAttributesOf(objectToActOn())) {
        (void)chartManager()->HighlightObjectInViews(0, std::string(), 0);
        m_controls->ShowPage(1);
    }
}

void ManualUpdateManager::BeginModifyMetrics()
{
    if (!ready()) return;
    if (ModifyMetricsOf(objectToActOn())) {
        m_controls->SetMetricsSaveCaption("Save");
        (void)chartManager()->HighlightObjectInViews(0, std::string(), 0);
        m_controls->FillMetricsGrid();
        m_controls->ShowPage(2);
    }
}

void ManualUpdateManager::DeleteSelectedObject()
{
    if (!ready()) return;
    ObjectIdentifier newId{};
    if (!DeleteObject(objectToActOn(), newId)) return;
    (void)chartManager()->HighlightObjectInViews(0, std::string(), 0);
    m_picked = {};
    chartManager()->RedrawViews();
    RefreshHistory();
    // The refresh has to come first, as the tree gets its new nodes there. If no identifier came
    // back, the newest record is selected.
    SelectHistoryObject(isNull(newId) ? m_newestRecord : newId);
}

// The question comes first, so a No leaves a pending edit untouched. The object is then read with
// its components, because ApplyUpdate() takes identifier, class and components from
// m_tree.feature.
bool ManualUpdateManager::DeleteObject(const ObjectIdentifier& id, ObjectIdentifier& newId)
{
    newId = {};
    if (isNull(id)) {
        ShowMessage(kNoSelection);
        return false;
    }
    if (!AskYesNo("Do you really want to delete this object?")) return false;
    DiscardEdit();
    const chartengine::ChartObjectPtr object = storedObject(id);
    if (!object) return false;
    if (refusesEdit(id, "Deletion of Object is forbidden")) return false;
    readWithRelations(m_tree.feature, *object);
    return ApplyUpdate(chartengine::kManualDelete, newId);
}

// Encodes the window's points for the engine. It returns false after a message when there are too
// few: a point needs one, a line two and an area three.
bool ManualUpdateManager::BuildGeometry(com::ByteArray& geometry, std::int32_t& primitive)
{
    auto& points = m_controls->MetricsPoints();
    if (points.empty()) {
        ShowMessage("Sorry, but it's impossible to save object without coordinates");
        return false;
    }
    const int kind = m_controls->GeometryKind();
    primitive = kind + 1;
    chartengine::ObjectGeometry g;
    if (kind == 0) {
        g.primitive = chartengine::Primitive::Point;
        g.parts = {{points.front()}};
    } else if (kind == 1) {
        if (points.size() < 2) {
            ShowMessage("Sorry, but it's impossible to save line object with less than two coordinates");
            return false;
        }
        g.primitive = chartengine::Primitive::Line;
        g.parts = {points};
    } else {
        if (points.size() < 3) {
            ShowMessage("Sorry, but it's impossible to save area object with less than three coordinates");
            return false;
        }
        // Closes the ring in the window's own list, so A, B, C becomes A, B, C, A; a second call
        // finds it closed and adds nothing.
        if (points.front() != points.back()) points.push_back(points.front());
        // The turn is made on a copy, which keeps the order the user sees. Reversing a closed ring
        // keeps it closed: A, B, C, A becomes A, C, B, A.
        std::vector<GeoPoint> ring = points;
        // Areas are stored clockwise.
        if (GetRingOrientation(ring.data(), static_cast<std::uint32_t>(ring.size())) == 0) std::reverse(ring.begin(), ring.end());
        g.primitive = chartengine::Primitive::Area;
        g.parts = {ring};
        g.ringIsOuter = {true};
    }
    // The edge flags of a new line (8) and of a new area's ring edge (24), as the engine's editor writes them.
    geometry = chartengine::encodeMetricsBlob(g, kind == 0 ? 0 : kind == 1 ? kLineEdgeFlags : kAreaEdgeFlags);
    return true;
}

// Sends the edit to the engine: the main object, then the components with their relations, then
// the commit. False keeps the edit, so the user can correct it or try again; true means it has
// been discarded.
bool ManualUpdateManager::ApplyUpdate(std::int32_t operation, ObjectIdentifier& newId)
{
    newId = {};
    const auto respondent = m_controls->AskRespondent();
    if (!respondent) return false;
    CGeoFeature& feature = m_tree.feature;
    feature.attributes.SetAttribute(chartengine::kAttrUpdateUser, com::Variant::fromString(*respondent));
    com::ComPtr<chartengine::ManualUpdate> mu;
    if (manualUpdate(&mu) != com::S_OK) {
        DiscardEdit();
        return true;
    }
    // A new object has no identifier to derive a data set from, so StartNewObject() has left the
    // target in m_newDataSet.
    const ObjectIdentifier dataSet = operation == chartengine::kManualAdd ? m_newDataSet : chartengine::DataSetKeyOf(feature.id);
    if (operation != chartengine::kManualAdd) m_newDataSet = dataSet;
    com::ByteArray geometry;
    std::int32_t primitive = 0;
    // An attribute change sends the geometry again as it was read into the feature; the window's
    // points are not consulted.
    if (operation == chartengine::kManualModifyAttributes) {
        (void)feature.GetMetricsBlob(&geometry);
        primitive = feature.metrics.Type();
    } else if (operation == chartengine::kManualAdd || operation == chartengine::kManualModifyMetrics) {
        if (!BuildGeometry(geometry, primitive)) return false;
    }
    const com::ByteArray* geometryArg = operation == chartengine::kManualDelete || geometry.size() == 0 ? nullptr : &geometry;
    // A local addition belongs to no particular chart, so the main object is sent with a null data
    // set.
    const ObjectIdentifier* dataSetArg = operation == chartengine::kManualAdd && m_newLocal ? nullptr : &dataSet;
    // One save is one transaction: a failed call abandons what was staged and keeps the edit.
    const auto fail = [&](const char* message) {
        mu->Abandon();
        ShowMessage(message);
        return false;
    };
    ObjectIdentifier mainId{};
    if (com::failed(mu->Update(dataSetArg, feature.id, operation, feature.classCode, attributesOf(feature), operation == chartengine::kManualDelete ? 0 : primitive,
                               geometryArg, mainId)))
        return fail("Couldn't update the object");
    // Components come after the main object, since AddRelation() needs the identifier that
    // Update() returned for it.
    for (CGeoFeature* component = feature.related.First(); component; component = component->Next()) {
        // A component without an identifier is not stored yet, so it is added even while the main
        // object is being modified.
        const std::int32_t op = operation == chartengine::kManualAdd || isNull(component->id) ? chartengine::kManualAdd : operation;
        ObjectIdentifier componentId{};
        const com::ByteArray* componentGeometry = op == chartengine::kManualAdd && !geometryArg ? nullptr : geometryArg;
        if (com::failed(mu->Update(&dataSet, component->id, op, component->classCode, attributesOf(*component), primitive, componentGeometry,
                                   componentId)))
            return fail("Couldn't update the object");
        if (com::failed(mu->AddRelation(&dataSet, mainId, componentId, 0, 0))) return fail("Couldn't add relation to the updated object");
    }
    if (com::failed(mu->Commit(&dataSet))) return fail("Couldn't update the object");
    DiscardEdit();
    newId = mainId;
    return true;
}

// RefreshHistory() must precede SelectHistoryObject(), because a newly saved object has no node
// until the tree is rebuilt.
void ManualUpdateManager::afterSave(const ObjectIdentifier& newId)
{
    RefreshHistory();
    m_controls->ShowPage(0);
    (void)chartManager()->HighlightObjectInViews(0, std::string(), 0);
    SelectHistoryObject(newId);
    chartManager()->RedrawViews();
}

// CommitIfAttributesPage() runs first because ApplyUpdate() reads the attributes from
// m_tree.feature and not from the window.
bool ManualUpdateManager::saveEdit(ObjectIdentifier& newId)
{
    CommitIfAttributesPage();
    return ApplyUpdate(m_editMode, newId);
}

// Stores the edit and returns to the history page; after a failed save the current page stays. For
// a new object the points entered earlier are stored here too.
void ManualUpdateManager::SaveAttributes()
{
    if (!ready()) return;
    ObjectIdentifier newId{};
    if (!saveEdit(newId)) return;
    if (m_controls->ComplexPanelShown()) ClearComponents();
    afterSave(newId);
}

void ManualUpdateManager::SaveMetrics()
{
    if (!ready()) return;
    // The metrics of a new object are saved with its attributes.
    if (m_editMode == chartengine::kManualAdd) {
        m_controls->ShowPage(1);
        return;
    }
    ObjectIdentifier newId{};
    if (saveEdit(newId)) afterSave(newId);
}

void ManualUpdateManager::CancelAttributes()
{
    if (!ready()) return;
    if (m_controls->ComplexPanelShown()) ClearComponents();
    DiscardEdit();
    RefreshHistory();
    m_controls->ShowPage(0);
}

void ManualUpdateManager::CancelMetrics()
{
    if (!ready()) return;
    // DiscardEdit() empties the feature but not the window's point list, so that is cleared here.
    m_controls->MetricsPoints().clear();
    if (m_editMode == chartengine::kManualAdd && m_controls->ComplexPanelShown()) ClearComponents();
    DiscardEdit();
    RefreshHistory();
    m_controls->ShowPage(0);
}

// Lists the attribute codes the editor offers. The class entry comes from the description chosen
// for a new object, or from matching the feature when m_classDescription is empty. If the
// catalogue gives no codes, the attributes already on the object are offered.
std::vector<std::int32_t> ManualUpdateManager::EditableAttributeCodes()
{
    const auto* dictionary = &chartengine::S57Dictionary::instance();
    cText entry;
    if (!m_classDescription.empty()) entry = cText(m_classDescription.c_str());
    else (void)m_catalogue.FindClassEntryAll(entry, &m_tree.feature, dictionary);
    std::vector<std::int32_t> codes;
    CFeatureEntry allowed;
    if (entry.Length() > 0 && m_catalogue.ListClassAttributes(entry.c_str(), nullptr, &allowed, dictionary))
        for (const CAttributeEntry* a = allowed.attributes.First(); a; a = a->Next()) codes.push_back(a->code);
    if (codes.empty())
        for (const CAttributeEntry* a = m_tree.feature.attributes.First(); a; a = a->Next()) codes.push_back(a->code);
    // Codes of the update attributes, both ends of the range included, are taken out because they
    // describe the update and not the object.
    std::erase_if(codes, [](std::int32_t c) { return c >= chartengine::kAttrUpdateDate && c <= chartengine::kAttrUpdateReview; });
    return codes;
}

// Returns the edit to its empty state, where class code -1 stands for no class. m_editMode keeps
// its value, so each start of an edit has to set it.
void ManualUpdateManager::DiscardEdit()
{
    // The editor and the component tree point into the feature that is cleared here.
    ClearComponents();
    m_attributeFeature = nullptr;
    m_attributeIndex = -1;
    m_attributeCodes.clear();
    m_newDataSet = {};
    m_classDescription.clear();
    m_tree.feature.related.Clear();
    m_tree.feature.attributes.Clear();
    m_tree.feature.metrics.Clear();
    m_tree.feature.classCode = -1;
    m_tree.feature.id = {};
}

// Sets a value on the main feature when component is negative, otherwise on the component with
// that zero-based index. A VT_EMPTY value works as a removal, since attributesOf() leaves it out
// on saving.
void ManualUpdateManager::SetEditedAttribute(std::int32_t code, const com::Variant& value, int component)
{
    CGeoFeature* feature = &m_tree.feature;
    // Index 2 takes First(), Next(), Next() and stops. Past the end of the list the feature
    // becomes null and the call does nothing.
    for (int i = 0; component >= 0 && feature; ++i) {
        feature = i == 0 ? m_tree.feature.related.First() : feature->Next();
        if (i == component) break;
    }
    if (!feature) return;
    // The editor replaces the value whatever its earlier type.
    for (CAttributeEntry* a = feature->attributes.First(); a; a = a->Next())
        if (a->code == code) {
            a->value = value;
            return;
        }
    feature->attributes.SetAttribute(code, value);
}

}  // namespace orveld::catalogue
