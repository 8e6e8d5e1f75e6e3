// ManualUpdateControls: the controls of the manual-update window as ManualUpdateManager drives them (the data-set
// list, the history tree and memo, the "Highlight" and "Reject" buttons, the pages, the metrics points, the
// message panel and the "Modified By" dialog). TFormMU implements it over its Qt widgets; tests fake it.
//
// History nodes are handles the controls give out (>= 0); -1 is "none" (a root node's parent).
//
// Thread safety: main thread only.
//
// Example:
//   struct Fake : ManualUpdateControls { ... };
//   Fake controls;
//   manager.AttachControls(&controls);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geodesy/GeoPoint.h"

namespace orveld::catalogue {

// An entry of a value list (the value combo, the two lists of the MultiAttribute page): its text and the value
// code it carries.
struct ValueItem {
    std::string text;
    std::int64_t code = 0;
    friend bool operator==(const ValueItem&, const ValueItem&) = default;
};

class ManualUpdateControls {
public:
    virtual ~ManualUpdateControls() = default;

    // Data-set combo box.
    virtual void SetDataSets(const std::vector<std::string>& names) = 0;
    virtual std::vector<std::string> DataSets() const = 0;
    virtual void SelectDataSetIndex(int index) = 0;
    virtual std::string CurrentDataSet() const = 0;

    // History tree.
    virtual void ClearHistory() = 0;
    virtual int AddHistoryNode(int parent, const std::string& text, int image) = 0;
    virtual int SelectedHistoryNode() const = 0;
    virtual void SelectHistoryNode(int node) = 0;
    virtual int HistoryNodeImage(int node) const = 0;
    virtual int FirstHistoryNode() const = 0;

    // Memo and buttons.
    virtual void ClearMemo() = 0;
    virtual void AddMemoLine(const std::string& line) = 0;
    virtual void EnableHighlight(bool enabled) = 0;
    virtual void EnableReject(bool enabled) = 0;

    // Pages (0 Initial, 1 Attributes, 2 Metrics, 3 Add, 4 FromMariner, 5 MultiAttribute) and the metrics page.
    virtual void ShowPage(int page) = 0;
    virtual int CurrentPage() const = 0;
    virtual std::vector<GeoPoint>& MetricsPoints() = 0;
    virtual int GeometryKind() const = 0;   // 0 point, 1 line, 2 area
    virtual void SetGeometryKind(int kind) = 0;
    virtual void FillMetricsGrid() = 0;
    virtual void SetMetricsSaveCaption(const std::string& caption) = 0;

    // The message panel (kind 0: "Ok"; AskYesNo: "Yes" and "No") and the "Modified By" dialog (nullopt:
    // cancelled).
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual std::optional<std::string> AskRespondent() = 0;

    // The attribute editor of the Attributes page. The value editor's modes: 0 text, 1 a list value shown
    // read-only with its "Edit" button, 2 the value combo, 3 numeric text.
    virtual void SetAttributeList(const std::vector<std::string>& names) = 0;
    virtual int SelectedAttribute() const = 0;   // -1: none
    virtual void SelectAttributeRow(int row) = 0;
    virtual void SetValueEditor(int mode) = 0;
    virtual int ValueEditor() const = 0;
    virtual std::string ValueText() const = 0;
    virtual void SetValueText(const std::string& text) = 0;
    virtual void SetValueChoices(const std::vector<ValueItem>& items, int current) = 0;
    virtual int CurrentValueChoice() const = 0;   // -1: none
    // The component panel of a complex object: its tree (handles as the history tree's), the component-kind combo
    // and its "Delete" button.
    virtual void ShowComplexPanel(bool show) = 0;
    virtual bool ComplexPanelShown() const = 0;
    virtual void ClearComponentTree() = 0;
    virtual int AddComponentNode(int parent, const std::string& text, int image) = 0;
    virtual void RemoveComponentNode(int node) = 0;
    virtual int SelectedComponentNode() const = 0;
    virtual void SelectComponentNode(int node) = 0;
    virtual void SetComponentKinds(const std::vector<std::string>& names) = 0;   // the first selected
    virtual std::string ComponentKind() const = 0;
    virtual void EnableComponentDelete(bool enabled) = 0;
    // The MultiAttribute page: the available and the selected values (current: the selected entry, -1 none).
    virtual void SetListValues(const std::vector<ValueItem>& available, int availableCurrent, const std::vector<ValueItem>& selected,
                               int selectedCurrent) = 0;
    virtual int CurrentAvailableValue() const = 0;
    virtual int CurrentSelectedValue() const = 0;
    virtual void SetMultiAttributeCaption(const std::string& caption) = 0;

    // The From-Notice page: the database, the notice text, the producing agencies (abbreviation and code, kept
    // sorted by the control) with the name of the chosen one, and the charts of that agency (sorted).
    virtual void SetNoticeDatabases(const std::vector<std::string>& names) = 0;   // the first selected
    virtual std::string NoticeDatabase() const = 0;
    virtual std::string NoticeText() const = 0;
    virtual void SetNoticeAgencies(const std::vector<ValueItem>& agencies) = 0;   // the first selected
    virtual std::optional<ValueItem> SelectedNoticeAgency() const = 0;
    virtual bool SelectNoticeAgency(const std::string& abbreviation) = 0;       // false: none selected
    virtual void SetNoticeAgencyName(const std::string& name) = 0;
    virtual void SetNoticeCharts(const std::vector<std::string>& charts) = 0;     // the first selected
    virtual std::string NoticeChart() const = 0;
};

}  // namespace orveld::catalogue
