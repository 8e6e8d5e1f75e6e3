// ManualUpdateManager: the logic behind the manual-update window. It lists the chart databases, builds the history
// tree of their manual updates (data set -> object -> update record), describes and highlights the selected entry,
// rejects updates, and edits chart objects: add, modify attributes, move (metrics) and delete, checking the edit
// permission against the object catalogue ManUpdate.htm, and saving each edit with its components through the
// engine's manual-update interface as one transaction (a failed call abandons the staged calls and keeps the edit
// on its page). It drives the window through ManualUpdateControls; the chart view reaches it through the common
// ManualUpdateWindow slot (a pick on the chart selects the object's database).
//
// Thread safety: main thread only.
//
// Example:
//   ManualUpdateManager manager(&mapManager);
//   manager.AttachControls(&controls);
//   manager.FillDataSets();
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chartprogram/catalogue/CFeatureEntry.h"
#include "chartprogram/catalogue/ManualUpdateControls.h"
#include "chartprogram/catalogue/cHtmlParser.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/ObjectIdentifier.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

namespace orveld {
class MapManager;
}
namespace orveld::chartengine {
class ManualUpdate;
class ChartObject;
class S57Dictionary;
}

namespace orveld::catalogue {

using chartengine::ObjectIdentifier;

// One node of the history tree.
struct TMUHistoryItem {
    ObjectIdentifier id{};
    std::vector<std::unique_ptr<TMUHistoryItem>> children;
    int node = -1;
    std::uint32_t flags = 0;
    double date = 0;   // OLE date; the largest double when the record has none
    std::string information;
    std::string source;
    std::string user;
};

// Edit permission.
inline constexpr int kEditForbidden = 0;
inline constexpr int kEditAllowed = 1;
inline constexpr int kEditForbiddenByFlags = 2;
inline constexpr int kEditDeleted = 3;

// History images.
inline constexpr int kImageDataSet = 0;
inline constexpr int kImageAdded = 8;
inline constexpr int kImageDeleted = 9;
inline constexpr int kImageModified = 10;
inline constexpr int kImageMoved = 11;

// Edge flags of the metrics of a new line and of a new area's ring edge.
inline constexpr std::uint32_t kLineEdgeFlags = 8;
inline constexpr std::uint32_t kAreaEdgeFlags = 24;

// The object-type search: the node (absolute index into texts, the tree's nodes in display order) whose lower-cased
// text contains search (already lower-cased), other than start: from start to the end, then from 0 to start - 1;
// start itself when only it matches. -1 for none, an empty search or an empty tree; start < 0 counts as 0.
[[nodiscard]] int FindObjectTypeNode(const std::vector<std::string>& texts, int start, const std::string& search);

// The text of a GUID in braces; CellNameOf: the last eight bytes, cut at the first '.'.
[[nodiscard]] std::string GuidToText(const ObjectIdentifier& id);
[[nodiscard]] std::string CellNameOf(const ObjectIdentifier& id);
// The history node text of an update record: flag words, the date, "   Updated by : " and the user.
[[nodiscard]] std::string HistoryRecordText(std::uint32_t flags, std::optional<double> oleDate, const std::string& user);
[[nodiscard]] int HistoryRecordImage(std::uint32_t flags);

class ManualUpdateManager : public ManualUpdateWindow {
public:
    // manager null: the presentation host's chart manager.
    explicit ManualUpdateManager(MapManager* manager = nullptr);
    ~ManualUpdateManager() override;
    ManualUpdateManager(const ManualUpdateManager&) = delete;
    ManualUpdateManager& operator=(const ManualUpdateManager&) = delete;

    // Stores the controls and loads the object catalogue (ManUpdate.htm of the program folder, else of the
    // engine's system folder); catalogueFile, when given, is read instead.
    void AttachControls(ManualUpdateControls* controls, const std::string& catalogueFile = {});
    void FillDataSets();
    void RefreshHistory();
    int BuildHistoryTree(const std::string& databaseName);
    void ShowSelectedUpdate();
    void DescribeSelection();
    void HighlightSelected();
    void RejectSelected();
    bool RejectUpdate(const ObjectIdentifier& id);
    void SelectDataSet(const std::string& databaseName, const std::array<std::uint8_t, 16>& identifier) override;
    void SelectHistoryObject(const std::optional<ObjectIdentifier>& id = std::nullopt);
    [[nodiscard]] int FindHistoryNode(const ObjectIdentifier& id) const;
    [[nodiscard]] const TMUHistoryItem* FindHistoryItem(int node) const;
    void ShowMessage(const std::string& text);
    bool AskYesNo(const std::string& text);

    // Editing.
    // A new object of a catalogue class (its description, e.g. "Lateral buoy, port", and its S-57 acronym) with
    // the window's geometry kind; the Metrics page opens with one point.
    bool StartNewObject(const std::string& classDescription, const std::string& acronym);
    void BeginModifyAttributes();
    void BeginModifyMetrics();
    void DeleteSelectedObject();
    bool ModifyAttributesOf(const ObjectIdentifier& id);
    bool ModifyMetricsOf(const ObjectIdentifier& id);
    bool DeleteObject(const ObjectIdentifier& id, ObjectIdentifier& newId);
    int CheckEditPermission(const ObjectIdentifier& id);
    bool IsDeletedByUpdate(const ObjectIdentifier& id);
    bool LoadObjectMetrics(const chartengine::ChartObject& object);
    // The geometry of the window's points; false with its message when they do not suffice.
    bool BuildGeometry(com::ByteArray& geometry, std::int32_t& primitive);
    void SaveAttributes();
    void SaveMetrics();
    void CancelAttributes();
    void CancelMetrics();
    // Stores the edit; true when the edit ended (stored, or a failure shown), false when the respondent dialog
    // was cancelled, the points did not suffice or a call failed (the staged calls are then abandoned and the edit
    // stays on its page).
    bool ApplyUpdate(std::int32_t operation, ObjectIdentifier& newId);
    void DiscardEdit();

    // The attribute value of the edited object (or of its component index >= 0): the attribute editor's store.
    void SetEditedAttribute(std::int32_t code, const com::Variant& value, int component = -1);

    // The attribute editor (the Attributes page): the attributes the catalogue allows for the entry (and component)
    // of the feature being edited, each shown in the editor of its value type.
    void SelectAttribute();
    void ShowAttributeValue();
    void CommitAttributeValue();
    void CommitIfAttributesPage();
    bool LoadAttributeList(const std::string& entryName, const std::string& componentName, CGeoFeature* feature);
    CAttributeEntry* AttributeEntryAt(int index) const;
    CAttributeEntry* EnsureAttributeEntry(int index);
    // The MultiAttribute page of a list-valued attribute.
    void EditListValue();
    void FillValueLists();
    void MoveToSelected(int availableIndex);
    void AddListValue();
    void RemoveListValue();
    void AvailableValueClick(bool doubleClick);
    void SelectedValueClick(bool doubleClick);
    void AcceptListValues();
    void StoreListValues();
    void CancelListValues();
    // The names of the values of a list-valued attribute joined by ", " (empty when any piece is missing).
    std::string ListValueNames(const std::string& entryName, const std::string& componentName, const std::string& acronym,
                               const CAttributeEntry* entry);
    // Complex objects: the object and its components as a tree, each node with its attribute list.
    bool LoadComplexObject(const std::string& entryName);
    void SelectComponent();
    void AddComponent();
    void DeleteComponent();
    void ClearComponents();
    // "Continue" of the Add page: the chosen class, from a notice to mariners (the From-Notice page first) or not.
    void ContinueAdd(const std::string& classDescription, const std::string& acronym, bool fromNotice);
    // The From-Notice page: the databases, their producing agencies and the agencies' charts (cells).
    void PrepareNoticeSource();
    void ListNoticeDatabases();
    bool BuildAgencyTable();
    void ListAgencies();
    void SelectAgency(const std::string& abbreviation);
    void ListAgencyCharts(std::int32_t agency);
    // The data-set id of the agency's chart (all zero when there is none).
    [[nodiscard]] ObjectIdentifier FindNoticeChart(std::int32_t agency, const std::string& chart) const;
    bool CenterOnNoticeChart(const ObjectIdentifier& dataSet);
    void NoticeDatabaseChanged();
    void NoticeAgencyChanged();
    void ShowNoticeChart();
    void ConfirmNoticeSource();
    struct NoticeAgency {
        std::int32_t code = 0;
        std::string abbreviation;
        std::string name;
        std::vector<std::pair<ObjectIdentifier, std::string>> charts;   // data-set id, source identification code
    };
    [[nodiscard]] const std::vector<NoticeAgency>& Agencies() const { return m_agencies; }

    // The value lists as the window shows them.
    [[nodiscard]] const std::vector<ValueItem>& AvailableValues() const { return m_available; }
    [[nodiscard]] const std::vector<ValueItem>& SelectedValues() const { return m_chosen; }
    [[nodiscard]] const std::vector<std::int32_t>& AttributeCodes() const { return m_attributeCodes; }
    [[nodiscard]] CGeoFeature* AttributeFeature() const { return m_attributeFeature; }

    // The attribute codes the catalogue allows for the edited object's class, in catalogue order (its own attribute
    // codes when the catalogue has no entry for it).
    [[nodiscard]] std::vector<std::int32_t> EditableAttributeCodes();

    // State the window and the tests read.
    [[nodiscard]] CGeoFeature& EditedFeature() { return m_tree.feature; }
    [[nodiscard]] int EditMode() const { return m_editMode; }
    [[nodiscard]] const ObjectIdentifier& PickedObject() const { return m_picked; }
    [[nodiscard]] const ObjectIdentifier& SelectedId() const { return m_selected; }
    [[nodiscard]] const ObjectIdentifier& NewestRecordId() const { return m_newestRecord; }
    [[nodiscard]] const std::vector<std::unique_ptr<TMUHistoryItem>>& History() const { return m_history; }
    [[nodiscard]] cHtmlParser& Catalogue() { return m_catalogue; }
    [[nodiscard]] bool CatalogueLoaded() const { return m_catalogueLoaded; }

private:
    MapManager* chartManager() const;
    bool ready() const;
    com::HRESULT manualUpdate(com::ComPtr<chartengine::ManualUpdate>* out) const;
    // The object as the database holds it now (null when there is none or no database).
    chartengine::ChartObjectPtr storedObject(const ObjectIdentifier& id) const;
    // True, after telling the user why, when the object may not be edited (forbiddenText for a refused class).
    bool refusesEdit(const ObjectIdentifier& id, const char* forbiddenText);
    [[nodiscard]] ObjectIdentifier objectToActOn() const;
    bool readWithRelations(CGeoFeature& feature, const chartengine::ChartObject& object, int depth = 0);
    void afterSave(const ObjectIdentifier& newId);
    // SaveEdit: commits the value being edited on the Attributes page, then ApplyUpdate with the edit mode.
    bool saveEdit(ObjectIdentifier& newId);
    // The dictionary of the data-set combo box's database (null when it cannot be had).
    const chartengine::S57Dictionary* dictionary() const;
    // StartNewObject's and ModifyAttributesOf's choice: the component panel for an entry with components (or a
    // feature that has them), else the attribute list of the entry itself.
    bool openAttributeEditor(const std::string& entryName, bool complex);

    struct ComplectObject {
        std::string entry;
        std::string component;
        CGeoFeature* feature = nullptr;
        int node = -1;
        int image = 0;
        std::string text;
    };

    MapManager* m_manager;
    ManualUpdateControls* m_controls = nullptr;
    cHtmlParser m_catalogue;
    bool m_catalogueLoaded = false;
    CGeoTree m_tree;
    int m_editMode = 0;
    bool m_newLocal = true;
    ObjectIdentifier m_picked{};
    bool m_selectionHasRecords = false;
    std::vector<std::unique_ptr<TMUHistoryItem>> m_history;
    ObjectIdentifier m_selected{};
    ObjectIdentifier m_newestRecord{};
    std::string m_classDescription;

    // Attribute editor.
    std::string m_attributeEntry;
    std::string m_attributeComponent;
    CGeoFeature* m_attributeFeature = nullptr;
    int m_attributeIndex = -1;
    std::vector<std::int32_t> m_attributeCodes;
    std::vector<ValueItem> m_valueChoices;
    std::int32_t m_listCode = -1;   // the list-valued attribute on the MultiAttribute page
    std::string m_listAcronym;
    std::vector<ValueItem> m_available;
    std::vector<ValueItem> m_chosen;
    // A new object from a notice to mariners.
    std::vector<NoticeAgency> m_agencies;
    bool m_fromNotice = false;
    std::string m_noticeText;
    std::string m_noticeAgency;
    std::string m_noticeChart;
    ObjectIdentifier m_noticeDataSet{};
    ObjectIdentifier m_newDataSet{};
    std::string m_pendingAcronym;
    // Components of the complex object being edited (the root first).
    std::vector<std::unique_ptr<ComplectObject>> m_components;
    std::string m_complexEntry;
};

}  // namespace orveld::catalogue
