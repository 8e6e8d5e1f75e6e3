// TInt1Dic, "INT-1 Dictionary": the object classes of the first open chart database as a two-column table
// of acronym and description, read from the chart manager (MapManager::GetObjectClasses) on every show and
// kept nowhere else. Row 0 is the fixed header ("INT-1", "Description"); the classes follow in the chart
// engine's order, neither sorted nor filtered. Without a chart manager, an open database or a list from the
// engine the window shows the headers over empty rows and keeps its last row count (18 before the first
// fill). Placed at the bottom right of the chart area on every show.
//
// Thread safety: main (GUI) thread only. Reaches the main window through presentationHost().
//
// Example:
//   TInt1Dic dictionary;
//   dictionary.show();                 // FormShow: placed, headers written, filled from the chart manager
//   QString acronym = dictionary.Cells(0, 1);
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <vector>

class QTableWidget;

namespace orveld {

struct TMapAcronym;

class TInt1Dic : public QWidget {
    Q_OBJECT
public:
    explicit TInt1Dic(QWidget* owner = nullptr);
    ~TInt1Dic() override;

    // The string grid: its header row is row 0 of the grid as the window counts rows.
    QTableWidget* Grid = nullptr;

    void FormShow();
    // Writes the records into rows 1.. (the row count becomes the records + the header).
    void FillGrid(const std::vector<TMapAcronym>& list);

    // The grid's rows including the header row, and the text of a cell (row 0: the header).
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] QString Cells(int column, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace orveld
