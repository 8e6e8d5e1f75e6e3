// TWpDlg ("WpDlg"): the route editor window over WpDlgModel, docked along the bottom of the chart area:
// the default speed, lane ("Lane") and turn radius ("Turn") with their up-downs, the zone of the ETA
// column ("Zone"), the boxes " Edit wayp.", "Lane" and "Info", the waypoint grid `Grid` with its
// in-place editor (masks for the position and ETA columns) and the numeric keypad `iKeyBoard1` behind
// the "Keyboard" button. Keys, mouse and wheel go to the model as virtual key codes and grid cells.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TWpDlg editor;
//   editor.show();                       // FormShow: the grid of EditedRoute
//   editor.FillGrid(true);
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>

#include <array>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace orveld {

class KeyUpEdit;
class OnScreenKeyboard;
class UpDownArrows;

// The in-place editor of a grid cell.
class WpCellEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit WpCellEditor(QWidget* parent);
    int col = 0;
    int row = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// The waypoint grid: draws the model's cells and turns input into the model's grid events.
class WpGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit WpGridView(QWidget* parent = nullptr);

    static constexpr int kRowHeight = 24;
    // The cell at a viewport point; false outside the cells.
    bool cellAt(QPoint point, int& col, int& row) const;
    [[nodiscard]] QRect cellRect(int col, int row) const;
    // Opens the in-place editor on the selected cell (when it takes typing).
    bool openEditor();
    void closeEditor();
    [[nodiscard]] WpCellEditor* editor() const { return m_editor; }
    // The editor's text for the model ("_" places as blanks).
    void editorChanged();
    // A key that reached the editor: what the model makes of it. True when taken.
    bool editorKey(QKeyEvent* event);
    void refresh();
    // The 16 leg icons (four groups of four: invalid check, danger, caution, clean).
    [[nodiscard]] static const std::vector<QPixmap>& LegIcons();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncScrollBar();
    WpCellEditor* m_editor = nullptr;
    bool m_syncing = false;
};

class TWpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWpDlg(QWidget* parent = nullptr);
    ~TWpDlg() override;

    QGroupBox* gbDefault = nullptr;
    QLabel* txSpd = nullptr;
    QLabel* txLane = nullptr;
    QLabel* txTurn = nullptr;
    QLabel* txZone = nullptr;
    KeyUpEdit* edSpd = nullptr;
    KeyUpEdit* edIdx = nullptr;
    KeyUpEdit* edTurn = nullptr;
    KeyUpEdit* edEta = nullptr;
    UpDownArrows* udSpd = nullptr;
    UpDownArrows* udIdx = nullptr;
    UpDownArrows* udTurn = nullptr;
    UpDownArrows* udEta = nullptr;
    QCheckBox* ckEditWp = nullptr;
    QCheckBox* ckShowLanes = nullptr;
    QCheckBox* ckShowInfo = nullptr;
    QPushButton* btnKbd = nullptr;
    QPushButton* btnX = nullptr;
    WpGridView* Grid = nullptr;
    OnScreenKeyboard* iKeyBoard1 = nullptr;

    bool FillGrid(bool display);
    void ApplyCellEdit();
    void UpdateLeg(int index);
    void UpdateCaption();
    void btnKbdClick();
    void btnXClick();
    // Shows the model's state.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    bool m_refreshing = false;
};

// The virtual key code of a Qt key event (0 for keys the editors do not act on).
[[nodiscard]] int VirtualKeyOf(const QKeyEvent& event);

}  // namespace orveld
