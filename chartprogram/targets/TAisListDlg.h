// TAisListDlg, the "AIS Target List": a stay-on-top window with one grid (Grid) of the AIS targets the
// chart shows and the radar targets that carry a heading: name, distance, CPA distance, CPA time. A
// thin widget over AisTargetListModel: a click on a column title orders the list by it, a click on a
// row selects the target and shows it in the target window (a left click also brings it into the
// chart view). The main window refreshes it every 10 seconds while it is visible (RefreshList).
//
// Thread safety: GUI thread only.
// Ownership: created once by the program entry (the single AisListDlg).
//
// Example:
//   auto* list = new orveld::TAisListDlg(context);
//   list->show();            // FormShow rebuilds
//   list->RefreshList();     // from the main window's 10-second timer
#pragma once

#include "chartprogram/targets/AisTargetList.h"

#include <QtWidgets/QWidget>

class QTableWidget;

namespace orveld {

class TAisListDlg : public QWidget {
    Q_OBJECT
public:
    explicit TAisListDlg(AisTargetListContext context = {}, QWidget* parent = nullptr);
    ~TAisListDlg() override;

    [[nodiscard]] AisTargetListModel& model() { return m_model; }

    void RebuildList();
    void RefreshList();
    void FillRows();
    void FormShow();
    // (row 0 the titles, column, button) as the grid's mouse-down handler gets them.
    void GridMouseDown(int row, int column, Qt::MouseButton button);

    QTableWidget* Grid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyRows();
    // The column titles, the sort column's bold and, once sorted, in the highlight colour made to read on
    // the header's face of the scheme.
    void applyTitles();
    void placeWindow();

    AisTargetListModel m_model;
    bool m_applying = false;
};

}  // namespace orveld
