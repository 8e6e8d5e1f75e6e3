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

#include <optional>
#include <string>
#include <vector>

#include "platform/geodesy/GeoPoint.h"

namespace orveld::catalogue {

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
};

}  // namespace orveld::catalogue
