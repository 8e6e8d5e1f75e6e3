// TBrgList ("Bearing list"): the stay-on-top window of the bearing list (bearingList()). A grid lists the
// records newest first (selection box, note, time, bearing, "X" for a line fixed to an object); the buttons
// select all or none, delete, store an EP symbol from the selected lines ("Save EP"), export the selected
// records (or import a file into an empty list), print the report and re-anchor a line on the chart. It is
// the chart drawing's BearingListAccess. The list is saved to Log\bearings.csv with the settings and read
// back at start-up.
//
// Thread safety: GUI thread only.
//
// Example:
//   TBrgList list(host);
//   list.LoadFromFile(true);          // start-up
//   list.AddObservedBearing(1, 0);    // a bearing from own ship to the clicked point
#pragma once

#include "chartprogram/overlays/OverlayContext.h"

#include <QtWidgets/QWidget>

#include <string>

class QPushButton;
class QTableWidget;
class QToolButton;
class QFrame;

namespace orveld {

class BrgListHost;

class TBrgList : public QWidget, public BearingListAccess {
    Q_OBJECT
    Q_PROPERTY(QString ExportText MEMBER m_exportText)
    Q_PROPERTY(QString ImportText MEMBER m_importText)
public:
    explicit TBrgList(BrgListHost& host, QWidget* parent = nullptr);

    // ---- BearingListAccess -------------------------------------------------------------------------------
    [[nodiscard]] bool HasDraggedItem() const override;
    void DrawBearings(Canvas& canvas, float rotation) override;
    void DrawDraggedBearing(Canvas& canvas, QPoint pan, float rotation) override;

    // ---- operations ----------------------------------------------------------------------------------------
    void AddObservedBearing(int type, double observationDayFraction);
    void ReAnchorBearingAtCursor();
    Q_INVOKABLE void FillGrid();
    void UpdateButtons();
    // Automatic: every record to Log\bearings.csv; otherwise the selected records to a chosen file.
    bool SaveToFile(bool automatic);
    // Automatic: Log\bearings.csv (start-up); otherwise a chosen file, imported. True when records came.
    bool LoadFromFile(bool automatic);
    bool WriteReport(const std::string& file);
    [[nodiscard]] bool ReAnchorDown() const;
    void ReleaseReAnchor();

    // ---- handlers ------------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void btnAllClick();
    void btnNoneClick();
    void btnDeleteClick();
    void btnSaveEPClick();
    void btnExportClick();
    void btnReAnchorClick();
    void btnPrintClick();
    // The note of a grid row edited (space: the key released was the space bar).
    void NoteEdited(int row, const std::string& text, bool space);

    QTableWidget* Grid = nullptr;
    QFrame* pnTop = nullptr;
    QFrame* pnBottom = nullptr;
    QPushButton *btnAll = nullptr, *btnNone = nullptr, *btnDelete = nullptr, *btnSaveEP = nullptr;
    QPushButton *btnExport = nullptr, *btnPrint = nullptr;
    QToolButton* btnReAnchor = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] int recordOfRow(int row) const;
    // Widens the columns to their headings and the window to the columns and the buttons' captions, and
    // makes the grid as high as its title row and the rows it shows (at least three, at most ten).
    void fitToTexts();
    BrgListHost& m_host;
    QString m_exportText{QStringLiteral("Export")};
    QString m_importText{QStringLiteral("Import")};
    bool m_filling = false;
};

}  // namespace orveld
