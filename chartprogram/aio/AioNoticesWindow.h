// TDavodoAIOInspector, "Admiralty Information Overlay (AIO) Notices": the notices picked on the main chart in
// a grid, one notice's attributes, texts and pictures on the detail pages, the AIO status text, the display
// options of the AIO layer and the "Find notice" box. It stays on top of the main window along its bottom
// edge. The window holds the layout and the event handling only; its inspector panel
// (cEcsAioInspectorPanel) reads the notices and writes into the controls through AioInspectorView.
//
// Pages: the list page (both "Details" and "AIO Status" up), the details page ("Details" down) and the
// status page ("AIO Status" down). The options panel shows while "Options" is down or the picture zoom
// controls are visible (the picture page of the details page).
//
// The window registers itself as the program's AioNoticesWindow while it exists and reaches the main window
// through AioNoticesHost and the main chart view through MainChartView().
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   TDavodoAIOInspector window(std::make_unique<MainWindowSide>());
//   window.ShowFeatures(pick, notices, hit);   // lists them and opens the hit one's details
//   window.show();
#pragma once

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartprogram/aio/AioInspectorView.h"
#include "chartprogram/common/AioNoticesWindow.h"
#include "platform/geodesy/GeoPoint.h"

class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QToolButton;
class QWidget;

namespace orveld::chartengine {
class TXPICREPView;
}

namespace orveld {

namespace davodo {
class cEcsAioInspectorPanel;
}

// The attribute list: report-style rows of (caption, value) that AttributeListViewCustomDraw wraps and draws
// itself; the items beyond the captioned ones only give the list the scroll range of the wrapped lines.
class TAttributeListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Item {
        std::string caption;   // Windows-1252
        std::string value;
    };
    // One line as the last paint drew it (tests read it).
    struct DrawnLine {
        std::string text;
        QRect rect;
    };
    explicit TAttributeListView(QWidget* parent);

    std::vector<Item> items;
    std::vector<int> columnWidths{175, 325};
    std::vector<DrawnLine> drawnLines;
    // The row height (the label rectangle's height).
    [[nodiscard]] int RowHeight() const;
    // The first item's on-screen rectangle: column 0 of the row scrolled to the top.
    [[nodiscard]] QRect ItemLabelRect() const;
    void ItemsChanged();
    std::function<void(QPainter&)> customDraw;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class TDavodoAIOInspector : public QDialog, public davodo::AioInspectorView, public AioNoticesWindow {
    Q_OBJECT
public:
    explicit TDavodoAIOInspector(std::unique_ptr<AioNoticesHost> host, QWidget* parent = nullptr);
    ~TDavodoAIOInspector() override;

    // --- Public operations -------------------------------------------------------------------------------
    void ShowFeatures(const GeoPoint& pickPosition, const AioFeatures& notices, AioFeatureId select) override;
    void ClearDetails() override;
    void LoadPicture() override;
    void ButtonOptionsClick() override;
    void ButtonDetailsClick() override { ButtonDetailsClick(ButtonDetails); }
    void ButtonDetailsClick(QToolButton* sender);
    void FeatureCaptionsTreeChange();

    // AioNoticesWindow
    void Show() override { show(); }
    void Hide() override { hide(); }
    [[nodiscard]] bool Shown() const override { return isVisible(); }
    void SetDetailsDown(bool down) override;
    void SetOptionsDown(bool down) override;

    // --- Event handlers ----------------------------------------------------------------------------------
    void FormResize();
    void FormShow();
    void FormHide();
    void TabControlChange() override;
    void FeatureGridSelectCell(int column, int row);
    void FeatureGridDblClick();
    // The cell under the pointer when the mouse button came up.
    void FeatureGridClick(int column, int row);
    void AttributeListViewCustomDraw(QPainter& canvas);
    void OnVisCheckClick(QCheckBox* sender);
    void EditFindKeyDown(int key);
    void ButtonZoomInClick();
    void ButtonZoomOutClick();
    void ButtonChartClick();

    // --- AioInspectorView --------------------------------------------------------------------------------
    davodo::AioGridView* Grid() override;
    davodo::AioListView* AttributeList() override;
    davodo::AioMemoView* TextMemo() override;
    davodo::AioMemoView* StatusMemo() override;
    davodo::AioTabsView* Tabs() override;
    davodo::AioPictureView* Picture() override;
    [[nodiscard]] std::int32_t LastTabIndex() const override { return lastTabIndex; }
    void SetLastTabIndex(std::int32_t index) override { lastTabIndex = index; }

    [[nodiscard]] davodo::cEcsAioInspectorPanel* Panel() const { return panel.get(); }

    // Controls, by the names the window's layout gives them.
    QWidget* PanelLeft = nullptr;
    QFrame* PanelLeftBottom = nullptr;
    QToolButton* ButtonDetails = nullptr;
    QToolButton* ButtonChart = nullptr;
    QToolButton* ButtonOptions = nullptr;
    QToolButton* ButtonDatasets = nullptr;
    QPlainTextEdit* MemoDatasets = nullptr;
    QTableWidget* FeatureGrid = nullptr;
    QWidget* PanelRight = nullptr;
    QTabBar* TabControl = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* AttrTab = nullptr;
    QFrame* PanelAttributes = nullptr;
    TAttributeListView* AttributeListView = nullptr;
    QWidget* TextTab = nullptr;
    QPlainTextEdit* TextMemoControl = nullptr;   // the text memo ("TextMemo")
    QWidget* PictureTab = nullptr;
    chartengine::TXPICREPView* mXPICREPView = nullptr;
    QWidget* PanelOptions = nullptr;
    QFrame* PanelOptionsBottom = nullptr;
    QLabel* LabelOptions = nullptr;
    QCheckBox* CheckBoxT = nullptr;
    QCheckBox* CheckBoxP = nullptr;
    QCheckBox* CheckBoxEP = nullptr;
    QCheckBox* CheckBoxNI = nullptr;
    QFrame* BevelOptions1 = nullptr;
    QCheckBox* CheckBoxText = nullptr;
    QCheckBox* CheckBoxArea = nullptr;
    QCheckBox* CheckBoxFill = nullptr;
    QFrame* BevelOptions2 = nullptr;
    QLabel* LabelFind = nullptr;
    QLineEdit* EditFind = nullptr;
    QWidget* PanelZoom = nullptr;
    QFrame* BevelZoom = nullptr;
    QLabel* LabelZoom = nullptr;
    QPushButton* ButtonZoomOut = nullptr;
    QLabel* LabelZoomPercent = nullptr;
    QPushButton* ButtonZoomIn = nullptr;

    GeoPoint pickPosition{};
    std::int32_t lastTabIndex = 1;
    bool gridKeyDown = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GridAdapter;
    class ListAdapter;
    class MemoAdapter;
    class TabsAdapter;
    class PictureAdapter;

    void ResetGrid();
    void ClearTexts();
    void UpdateZoomLabel();
    // The attribute list's two column widths from its width (the third step of FormResize).
    void LayoutAttributeColumns();
    static void NextLineRect(QRect& line);
    static void DrawCellFrame(QPainter& canvas, const QRect& cell);
    void buildControls();
    void setPanelLeftClient(bool client);
    // The size every speed button of the row takes: the designed 85 x 25, or what the widest caption needs.
    [[nodiscard]] QSize ButtonSize() const;
    // The left panel's width beside the details: the designed 177, or two buttons side by side.
    [[nodiscard]] int DetailsNameWidth() const;
    // The list page's Name column and its two mark columns: the designed 100 and 45, or the room their
    // longest text needs.
    [[nodiscard]] int ListNameWidth() const;
    [[nodiscard]] int ListMarkWidth() const;
    void layoutButtonRow();
    void layoutOptionsArea();

    std::unique_ptr<AioNoticesHost> m_host;
    std::unique_ptr<GridAdapter> m_grid;
    std::unique_ptr<ListAdapter> m_list;
    std::unique_ptr<MemoAdapter> m_textMemo;
    std::unique_ptr<MemoAdapter> m_statusMemo;
    std::unique_ptr<TabsAdapter> m_tabs;
    std::unique_ptr<PictureAdapter> m_picture;
    std::unique_ptr<davodo::cEcsAioInspectorPanel> panel;
    QBoxLayout* m_body = nullptr;
    bool m_selecting = false;   // the program selects: no select-cell handling
    bool m_visChecking = false;
    std::array<QLabel*, 4> m_visLabels{};   // LabelT, LabelP, LabelEP, LabelNI
    int m_optionsHeight = 208;              // the options area's controls, top to the foot of EditFind
};

}  // namespace orveld
