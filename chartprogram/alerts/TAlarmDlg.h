// The "Antigrounding alerts" dialog: a small stay-on-top window listing the chart objects found dangerous by
// the look-ahead search (mode 0) or by the route check of route slot 1 or 2 (modes 1 and 2), with the route-walk
// bar of the route modes. A thin widget over AlarmDlgModel: events become the model's handlers, and the grid
// shows the model's rows in its colours after each of them.
//
// Thread safety: GUI thread only.
// Ownership: the host is borrowed and must outlive the dialog.
//
// Example:
//   orveld::TAlarmDlg dialog(&host);
//   dialog.Model().Mode = 0;
//   dialog.show();                       // FormShow: caption, rows, the first row highlighted
#pragma once

#include "chartprogram/alerts/AlarmDlgModel.h"

#include <QWidget>

#include <array>

class QPushButton;
class QTableWidget;

namespace orveld {

class AlarmDlgHost;

class TAlarmDlg : public QWidget {
    Q_OBJECT
public:
    explicit TAlarmDlg(AlarmDlgHost* host, QWidget* parent = nullptr);
    ~TAlarmDlg() override;

    [[nodiscard]] AlarmDlgModel& Model() { return m_model; }
    [[nodiscard]] const AlarmDlgModel& Model() const { return m_model; }

    // The model's operations, with the grid refreshed afterwards.
    void FormLoad(bool takeResults);
    void ShowObjectOfRow(int row, bool centre);
    void SelectCurrentLegRow();
    void ZoomToLeg(int a, int b, bool zoom, bool selectRows);
    // The captions of the language file; FormShow again when visible.
    void LoadCaptions();
    // Shows the model's state in the grid, the caption and the route-walk bar.
    void Refresh();
    // The cells' colours of the colour scheme; the grid and its header row take the program's colours with them.
    void SetColours(const AlarmDlgColours& colours);

    [[nodiscard]] QTableWidget* Grid() const { return m_grid; }
    [[nodiscard]] QWidget* PanelRouteWalk() const { return m_panel; }
    [[nodiscard]] QPushButton* Button(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }

    // The grid's handlers (grid rows: 0 the header, data from 1).
    void GridMouseDown(int row, Qt::MouseButton button);
    void GridKeyUp(int qtKey);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();

    AlarmDlgModel m_model;
    AlarmDlgHost* m_host;
    QTableWidget* m_grid;
    QWidget* m_panel;
    std::array<QPushButton*, 5> m_buttons{};
    int m_shownTopRow = 0;
};

}  // namespace orveld
