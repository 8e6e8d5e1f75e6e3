// TZocDlg, "Zones Of Confidence": the fixed table of the S-57 zone-of-confidence categories (ZocTable.h)
// in a grid of five columns and seven rows, with the notes that a press on a heading or certain cells opens
// over the table (PanelInfo with MemoInfo); the next press on the table, a click on the note or Close shuts
// the note again. Shown by the chart legend's "Quality" row; placed along the bottom of the main window's
// chart area on every show, sized around the side tool bar, the data panel and a visible legend. Column
// widths follow the window's width and row heights the wrapped texts.
//
// Thread safety: main (GUI) thread only. Reaches the main window through presentationHost().
//
// Example:
//   TZocDlg zoc;
//   zoc.show();                                   // FormShow: placed, filled, sized
//   zoc.sgZocMouseDown(Qt::LeftButton, {}, x, y); // opens the note of the cell there
#pragma once

#include "chartprogram/presentation/ZocTable.h"

#include <QtWidgets/QWidget>

#include <array>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orveld {

class TZocDlg : public QWidget {
    Q_OBJECT
public:
    explicit TZocDlg(QWidget* owner = nullptr);
    ~TZocDlg() override;

    QWidget* PanelBottom = nullptr;
    QPushButton* ButtonClose = nullptr;
    QTableWidget* sgZoc = nullptr;
    QFrame* PanelInfo = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;

    void FormShow();
    void FormResize();
    // x, y in the grid's viewport.
    void sgZocMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MemoInfoClick();
    void ButtonCloseClick();

    // The cell text of (column, row) as shown.
    [[nodiscard]] QString CellText(int column, int row) const;
    // The text height of a word-wrapped text at a width, as the window measures rows and notes.
    [[nodiscard]] int MeasureWrapped(const QString& text, int width) const;
    // The note shown last (None before the first).
    [[nodiscard]] ZocNote ShownNote() const { return m_note; }
    // The window's outer width (what the column widths follow).
    [[nodiscard]] int OuterWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The note's box on the scheme's button face.
    void colourNote();

    ZocNote m_note = ZocNote::None;
    bool m_filling = false;
};

}  // namespace orveld
