// TListDlg, the position list: a small grid of the points of the line or route being drawn or edited
// (one row per point, latitude and longitude as the edit masks " 99\xB0 99.999' >A" and
// "999\xB0 99.999' >A" keep them), in which the mariner types positions instead of clicking them on the
// chart, and inserts (Insert) or removes (Delete) points. A completed row is stored at once
// (PositionList.h); the first stored point of a new drawing creates the object. Row 0 is the header
// ("WP" or "Pt.", "Lat.", "Lon."), column 0 the point number.
//
// Thread safety: GUI thread only.
//
// Example:
//   listDlg.show();                                 // lists the selected line or the route being drawn
//   listDlg.Grid->item(3, 1)->setText(" 59\xB0 01.954' N");
#pragma once

#include <QDialog>

class QTableWidget;

namespace orveld {

class TListDlg : public QDialog {
    Q_OBJECT
public:
    explicit TListDlg(QWidget* parent = nullptr);
    ~TListDlg() override;

    QTableWidget* Grid = nullptr;

    void FormShow();
    void FormResize();
    // Keys of the grid: Insert (45), Delete (46), Up (38), Right (39), Down (40); true when used.
    bool GridKeyDown(int key);
    // A typed character: Enter stores the row and moves on; "N"/"S" in column 1 and "E"/"W" in column 2
    // complete the cell as Enter does; any other key marks the row edited.
    void GridKeyPress(char key);
    void GridMouseDown();
    void GridSelectCell(int column, int row);
    // The edit mask of a column ("" for column 0).
    [[nodiscard]] static const char* GridGetEditMask(int column);
    // Shows the model's rows.
    void RefreshGrid();
    [[nodiscard]] int currentRow() const { return m_row; }
    [[nodiscard]] int currentColumn() const { return m_column; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The fixed cells (the captions and the numbers) in the program's face colours of the scheme.
    void colourFixedCells();
    void storeRow();
    void moveTo(int column, int row);
    int m_row = 1;
    int m_column = 1;
    bool m_typing = false;
};

}  // namespace orveld
