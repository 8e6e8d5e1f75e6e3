// TFormMU ("Manual Update"): the window in which the mariner reviews, adds, moves, modifies, deletes and rejects
// manual chart updates. The history panel sits on the left, one page at a time on the right (Initial, Attributes,
// Metrics, Add, FromMariner, MultiAttribute). All update logic is ManualUpdateManager's; the window is its
// ManualUpdateControls and keeps the metrics grid, whose positions are typed or taken from a click on the chart
// (TakeChartPosition, offered by the main window's chart-click handling).
//
// TFormMUMessage is the message and question panel laid over the window; TFormMUModifiedBy asks who makes the
// update and remembers the names (registry, HKEY_CURRENT_USER "SOFTWARE\Pradu\Orveld\Manual Updates\Respondent
// List").
//
// Coordinate texts of the grid: latitude "%3d° %02d.%03d' N|S", longitude "%3d° %02d.%03d' E|W". A latitude beyond
// 90° or a longitude beyond 180° is refused; exactly 180° is stored as -180°.
//
// Thread safety: main thread only.
//
// Example:
//   TFormMU form;
//   form.show();
//   if (form.TakeChartPosition(clicked)) return;
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chartprogram/catalogue/ManualUpdateControls.h"
#include "platform/geodesy/GeoPoint.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orveld {
class MapManager;
}

namespace orveld::catalogue {

class ManualUpdateManager;

// The grid's coordinate texts. Parse*: 0 when refused (an entry of zero parses to 95, the engine value of the
// 8e-6 degree bias).
[[nodiscard]] std::string FormatLatitude(std::int32_t value);
[[nodiscard]] std::string FormatLongitude(std::int32_t value);
[[nodiscard]] std::int32_t ParseLatitude(const std::string& text);
[[nodiscard]] std::int32_t ParseLongitude(const std::string& text);
// An empty point: both coordinates 0 or both 95.
[[nodiscard]] bool IsEmptyPoint(GeoPoint p);
void RemoveEmptyPoints(std::vector<GeoPoint>& points);

class TFormMUMessage : public QDialog {
    Q_OBJECT
public:
    explicit TFormMUMessage(QWidget* parent = nullptr);
    // kind 0: "Ok" (result 1); kind 2: "Yes" (6) and "No" (7).
    void SetMessage(const QString& text, int kind);
    [[nodiscard]] QString Text() const;

private:
    QLabel* m_label;
    QPushButton* m_yes;
    QPushButton* m_ok;
    QPushButton* m_no;
};

class TFormMUModifiedBy : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kRespondentKey = "SOFTWARE\\Pradu\\Orveld\\Manual Updates\\Respondent List";
    explicit TFormMUModifiedBy(QWidget* parent = nullptr);
    // Reads the remembered names (also on every show).
    void LoadRespondents();
    // "OK": false with "Name is Mandatory Attribute" for an empty name; otherwise remembers it (result 1).
    bool Accept();
    [[nodiscard]] QStringList Names() const;
    QComboBox* Combo() const { return m_list; }
    std::string RespondentName;
    // Tells the message of a refused name (the manual update window shows it in its message box).
    std::function<void(const QString&)> OnMessage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_list;
};

class TFormMU : public QWidget, public ManualUpdateControls {
    Q_OBJECT
public:
    // manager null: the presentation host's chart manager.
    explicit TFormMU(MapManager* chartManager = nullptr, QWidget* parent = nullptr);
    ~TFormMU() override;

    // The manager's page and editor operations.
    void ShowPage(int page) override;
    void EnableHistoryPanel(bool enabled);
    void SetValueEditor(int mode) override;

    // The metrics grid.
    void FillMetricsGrid() override;
    void LayoutMetricsGrid();
    bool TakeChartPosition(GeoPoint position);
    void CommitPendingEdit(int column, int row);
    void SelectRow(int row);
    void AppendPoint(GeoPoint p);
    void InsertPoint(int row, GeoPoint p);
    void DeletePoint(int row);
    [[nodiscard]] bool IsRowComplete(int row) const;
    void SelectCell(int row, int column, bool withEditor);
    // The grid's keys (Enter, Down, Insert, Delete; true when taken) and mouse presses (grid rows counted from 1,
    // the entry row "*" after the points).
    bool GridMUMetricsKeyDown(int key);
    void GridMUMetricsMouseDown(int row, int column);

    std::vector<GeoPoint> MetricsPointsList{GeoPoint{}};
    int GeometryKindIndex = 0;
    bool NumericValue = false;

    ManualUpdateManager* Manager() const { return m_manager.get(); }
    // The catalogue file the window reads (empty: the program folder's ManUpdate.htm).
    void SetCatalogueFile(const std::string& path) { m_catalogueFile = path; }
    // Modal answers in tests: when set, the dialogs are not shown and these answer.
    std::function<int(const QString& text, int kind)> MessageHookForTesting;
    std::function<std::optional<std::string>()> RespondentHookForTesting;
    // Requests a chart redraw after the handlers that change the chart (the main window's flag).
    std::function<void()> RequestRedraw;
    // The main window's part of showing and hiding (placement over the chart panel, the data-set list locked).
    std::function<void()> OnShown;
    std::function<void()> OnHidden;

    // ManualUpdateControls.
    void SetDataSets(const std::vector<std::string>& names) override;
    std::vector<std::string> DataSets() const override;
    void SelectDataSetIndex(int index) override;
    std::string CurrentDataSet() const override;
    void ClearHistory() override;
    int AddHistoryNode(int parent, const std::string& text, int image) override;
    int SelectedHistoryNode() const override;
    void SelectHistoryNode(int node) override;
    int HistoryNodeImage(int node) const override;
    int FirstHistoryNode() const override;
    void ClearMemo() override;
    void AddMemoLine(const std::string& line) override;
    void EnableHighlight(bool enabled) override;
    void EnableReject(bool enabled) override;
    int CurrentPage() const override;
    std::vector<GeoPoint>& MetricsPoints() override { return MetricsPointsList; }
    int GeometryKind() const override { return GeometryKindIndex; }
    void SetGeometryKind(int kind) override { GeometryKindIndex = kind; }
    void SetMetricsSaveCaption(const std::string& caption) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<std::string> AskRespondent() override;
    void SetAttributeList(const std::vector<std::string>& names) override;
    int SelectedAttribute() const override;
    void SelectAttributeRow(int row) override;
    int ValueEditor() const override { return m_valueMode; }
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void SetValueChoices(const std::vector<ValueItem>& items, int current) override;
    int CurrentValueChoice() const override;
    void ShowComplexPanel(bool show) override;
    bool ComplexPanelShown() const override;
    void ClearComponentTree() override;
    int AddComponentNode(int parent, const std::string& text, int image) override;
    void RemoveComponentNode(int node) override;
    int SelectedComponentNode() const override;
    void SelectComponentNode(int node) override;
    void SetComponentKinds(const std::vector<std::string>& names) override;
    std::string ComponentKind() const override;
    void EnableComponentDelete(bool enabled) override;
    void SetListValues(const std::vector<ValueItem>& available, int availableCurrent, const std::vector<ValueItem>& selected,
                       int selectedCurrent) override;
    int CurrentAvailableValue() const override;
    int CurrentSelectedValue() const override;
    void SetMultiAttributeCaption(const std::string& caption) override;
    void SetNoticeDatabases(const std::vector<std::string>& names) override;
    std::string NoticeDatabase() const override;
    std::string NoticeText() const override;
    void SetNoticeAgencies(const std::vector<ValueItem>& agencies) override;
    std::optional<ValueItem> SelectedNoticeAgency() const override;
    bool SelectNoticeAgency(const std::string& abbreviation) override;
    void SetNoticeAgencyName(const std::string& name) override;
    void SetNoticeCharts(const std::vector<std::string>& charts) override;
    std::string NoticeChart() const override;

    // Controls (named as the window's layout names them).
    QWidget* PanelMUHistory;
    QComboBox* ComboMUDatabase;
    QTreeWidget* TreeUpdateHistory;
    QPushButton* BtnMUHighlight;
    QPushButton* BtnMUReject;
    QStackedWidget* PagesMURight;
    QPlainTextEdit* MemoMUHistory;
    QListWidget* ListMUAttributes;
    QLineEdit* EditMUAttrValue;
    QLabel* LabelMUAttrCaption;
    QWidget* PanelMUAttributes;
    QComboBox* ComboMUAttrValue;
    QPushButton* BtnMUAttrValueEdit;
    QWidget* PanelMUAttrComplex;
    QTreeWidget* TreeComplexAttributes;
    QComboBox* ComboMUAttrComplex;
    QPushButton* BtnMUAttrComplexAdd;
    QPushButton* BtnMUAttrComplexDel;
    QListWidget* ListMultiAttrAvailable;
    QListWidget* ListMultiAttrSelected;
    QLabel* LabelMultiAttr;
    QPushButton* BtnMultiAttrAdd;
    QPushButton* BtnMultiAttrRemove;
    QComboBox* ComboMUMarinerDatabase;
    QLineEdit* EditMUMarinerNotice;
    QComboBox* ComboMUMarinerAgency;
    QLineEdit* EditMUMarinerAgency;
    QComboBox* ComboMUMarinerSource;
    QTableWidget* GridMUMetrics;
    QPushButton* BtnMUMetricsSave;
    QTreeWidget* TreeObjectTypes;
    QRadioButton* RadioMUAddPoint;
    QRadioButton* RadioMUAddLine;
    QRadioButton* RadioMUAddArea;
    QPushButton* BtnMUAddOk;
    QLineEdit* EditMUAddFind;
    QCheckBox* CheckMUFromNotice;

    // Event handlers.
    void FormShow();
    void FormHide();
    void BtnMUAddNewClick();
    void BtnMUAddOkClick();
    void TreeObjectTypesChange();
    void BtnMUAddFindClick();
    void ListMUAttributesClick();
    void BtnMUAttrSaveClick();
    void BtnMUMetricsSaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void emptyCoordinateCells(int row);
    void writeGridRow(int row);
    QTreeWidgetItem* node(int handle) const;

    std::unique_ptr<ManualUpdateManager> m_manager;
    TFormMUMessage* m_message;
    TFormMUModifiedBy* m_modifiedBy;
    std::vector<QTreeWidgetItem*> m_nodes;
    std::map<QTreeWidgetItem*, int> m_handles;
    bool m_building = false;
    std::string m_catalogueFile;
    std::vector<QTreeWidgetItem*> m_componentNodes;
    int m_valueMode = 0;
    int m_pendingRow = 0;
    int m_pendingColumn = 0;
    std::string m_classAcronym;
};

// The window created at start-up (null before and after); the chart-click hook asks it first.
[[nodiscard]] TFormMU* ManualUpdateForm();
void SetManualUpdateForm(TFormMU* form);

}  // namespace orveld::catalogue
