// TNavtexDlg: the NAVTEX message window docked along the main window's bottom. It lists the messages of the
// ring (NavtexFilter) by subject, frequency, age and station, shows one message's text, keeps it visible,
// adds operator notes, prints it and centres the chart on its position. The settings' subject, frequency
// and age choices are restored when it is shown; the ring is saved on hiding when something changed.
// Texts from outside (the messages) are shown as plain text.
//
// Thread safety: GUI thread only.
//
// Example:
//   dlg.show();        // fills the grid
//   dlg.FillGrid();    // after a new message was stored
#pragma once

#include "chartprogram/tools/NavtexFilter.h"

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orveld {

class TNavtexDlg : public QWidget {
    Q_OBJECT
public:
    explicit TNavtexDlg(QWidget* parent = nullptr);

    // What the window needs of the program; each has a default over the program's ring, stations and settings.
    std::function<NavtexRing&()> Ring;
    std::function<std::array<NavtexStation, kNavtexStationCount>&()> Stations;
    std::function<GeoPoint()> OwnShip;
    std::function<double()> Now;                       // date value
    std::function<int()> TimeZone;                     // 10-minute steps
    std::function<NavtexFilterState()> LoadFilter;
    std::function<void(const NavtexFilterState&)> StoreFilter;
    std::function<void()> SaveMessages;
    std::function<void(GeoPoint)> CentreChart;
    std::function<void()> RequestOverlayRedraw;
    std::function<void()> ReportActivity;
    std::function<void(bool shown)> ShownChanged;      // the caution, the panels' layout
    std::function<std::string()> NoteTime;             // "ddddd t" of now
    // Showing clears the new-message caution; hiding raises it again while the NAVTEX tool button is down and
    // the program is not exiting.
    std::function<void(bool raise)> Caution;
    std::function<bool()> ToolButtonDown;
    std::function<bool()> Exiting;
    std::function<void()> ReleaseAutoFollow;           // "Chart": the main window's two Auto buttons go up
    // Where the window docks on show: its left edge, width and bottom (the main chart panel along the main
    // window's bottom, less the autopilot panel while that is shown).
    std::function<QRect()> DockArea;

    void FillGrid();
    // The overlay's questions: whether a ring entry is listed (1), read (2), kept (4).
    [[nodiscard]] int MessageFlags(int ringIndex) const;
    // Selects the row of a ring entry (a message picked on the chart); false when it is not listed.
    bool ShowMessage(int ringIndex);
    [[nodiscard]] int SelectedMessage() const { return m_selected; }
    [[nodiscard]] const NavtexFilterState& Filter() const { return m_filter; }

    void SelectRow(int row);
    void SetSubjectChecked(int item, bool on);
    void SetFrequencyChecked(int item, bool on);
    void SetAge(NavtexAge age);
    void btnKeepClick();
    void btnChartClick();
    void btnNoteClick();
    void ButtonAddNoteClick();
    // Prints the memo (false when there is nothing to print); the number of pages through pages.
    bool Print(QPrinter& printer, int* pages = nullptr);

    QTableWidget* Grid = nullptr;
    QListWidget *cklSelType = nullptr, *cklSelXm = nullptr;
    QRadioButton *rbNew = nullptr, *rb66 = nullptr, *rbAll = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *btnPrint = nullptr, *btnKeep = nullptr, *btnChart = nullptr, *btnNote = nullptr;
    QFrame* pnNote = nullptr;
    QLineEdit* EditNote = nullptr;
    QPushButton *ButtonAddNote = nullptr, *ButtonCancelNote = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setMessageControlsVisible(bool on);
    void applyFilterToControls();
    void filterChanged();
    // Stores the filter, refills the grid and selects the first row.
    void refilter();

    NavtexFilterState m_filter;
    std::vector<NavtexRow> m_rows;
    std::array<bool, kNavtexRingSize> m_listed{};
    int m_selected = -1;
    int m_lastRow = -1;
    bool m_modified = false;
    bool m_busy = false;
};

}  // namespace orveld
