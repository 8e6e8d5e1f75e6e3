// TSymbDlg, "Mariner Objects": which of the mariner's symbols and lines/areas the chart shows (all, or a
// selection by kind, colour and date period), the symbol and line tool bars for editing, the choice of an
// "important line" through the selection bar, and the printed position list of the selected line. It
// only edits the [Dialogs] settings obj_sel_fixed, symb_show, line_show, obj_sel_color, obj_sel_from,
// obj_sel_to, obj_sel_after and obj_show_date; the drawing pass applies them on the next composition.
//
// Thread safety: GUI thread only.
//
// Example:
//   symbDlg.show();             // FormShow loads the controls from the settings
//   symbDlg.cklSelObjColor->item(2)->setCheckState(Qt::Checked);  // green ...
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orveld {

// obj_sel_color from the six colour entries (red 1, blue 2, green 4, yellow 8, magenta 16, black 32).
[[nodiscard]] std::int32_t ObjectColourMask(const std::array<bool, 6>& checked);

class TSymbDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSymbDlg(QWidget* parent = nullptr);
    ~TSymbDlg() override;

    QRadioButton* ckAll = nullptr;
    QGroupBox* grpSelection = nullptr;
    QRadioButton* rbSel = nullptr;
    QCheckBox* ckSymbols = nullptr;
    QCheckBox* ckLines = nullptr;
    QListWidget* cklSelObjColor = nullptr;
    QDateEdit* TimeFrom = nullptr;
    QDateEdit* TimeTo = nullptr;
    QDateEdit* TimeAfter = nullptr;
    QLabel* lbFrom = nullptr;
    QLabel* lbTo = nullptr;
    QLabel* lbAfter = nullptr;
    QCheckBox* ckShowDate = nullptr;
    QPushButton* btnShow = nullptr;
    QPushButton* btnHide = nullptr;
    QPushButton* btnEditSymb = nullptr;
    QPushButton* btnEditLine = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnPrint = nullptr;

    void FormShow();
    void FormHide();
    void ckSymbolsClick();
    void ckLinesClick();
    void TimeFromChange();
    void TimeToChange();
    void TimeAfterChange();
    void cklSelObjColorClick();
    // With a sender ckAll itself was clicked; rbSelClick runs it without one.
    void ckAllClick(bool withSender = true);
    void rbSelClick();
    void ckShowDateClick();
    void btnShowClick();
    void btnHideClick();
    void btnEditSymbClick();
    void btnEditLineClick();
    void btnSelectClick();
    void btnPrintClick();

    // Shows the selection bar (routes, tracks or lines as the pick state asks), Retour disabled.
    std::function<void()> showSelectionBar;
    std::function<void(int, int)> moveCursor;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Each colour's name in its colour, in the scheme's brightness and made to read on the list.
    void colourList();
    void enableSelection(bool on);
    void endRouteEdit();
    bool m_loading = false;
};

}  // namespace orveld
