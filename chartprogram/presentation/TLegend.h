// TLegend, "Chart legend": the metadata of the chart data sets (cells) at the main chart view's reference
// position (the own ship while the view follows it, else the view's centre), one tab per data set and a
// two-column table of twenty rows for the selected one. With two or more data sets it has the main chart
// view highlight the selected one's coverage. Esc, F4 and the close button close it; other keys go on to
// the main window's shortcuts; a press on the "Quality" row opens the zone-of-confidence table.
//
// The window owns LegendData, the program's list of those data sets: the main window refills it after
// every finished drawing of the main chart view, whether or not the window is shown, and other parts read it.
//
// Thread safety: main (GUI) thread only. Reaches the main window and the main chart view through
// presentationHost().
//
// Example:
//   TLegend legend;
//   legend.LegendData = records;    // the main window's tick
//   legend.show();                  // FormShow: placed, caption built, tabs filled
#pragma once

#include "chartprogram/chartview/MapViewCells.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <vector>

class QTabBar;
class QTableWidget;

namespace orveld {

class TLegend : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 20;

    explicit TLegend(QWidget* owner = nullptr);
    ~TLegend() override;

    QTableWidget* Grid = nullptr;
    QTabBar* tcDataSet = nullptr;
    std::int32_t DataSetCount = 0;
    std::vector<TMapLegendData> LegendData;

    // Rebuilds the tabs from LegendData, selects the last data set flagged current (else the first) and
    // shows it.
    void FillDataSetTabs();
    // Fills the value column from LegendData[index] and sets or clears the chart highlight.
    void ShowDataSet(std::int32_t index);
    void FormShow();
    void FormHide();
    // key: a Qt key code.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // x, y in the grid's viewport.
    void GridMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void tcDataSetChange();

    // The text of a cell (column 0 captions, column 1 values).
    [[nodiscard]] QString CellText(int column, int row) const;
    // The grid's hint text and whether the grid shows it.
    [[nodiscard]] const QString& GridHint() const { return m_hint; }
    [[nodiscard]] bool GridShowsHint() const { return m_showHint; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearValues();
    // Whether the text shows whole in the row's value cell (the quality row's on its wrapped lines).
    [[nodiscard]] bool ValueFitsItsCell(int row, const QString& text) const;
    QString m_hint;
    bool m_showHint = false;
};

}  // namespace orveld
