// TDbObj, "Select by name/id": the selection bar docked under the main window's tool bar, over the logic
// of ObjectSelection.h. It lists the stored routes (sorted five ways or searched in five fields), the past
// tracks or the lines that the next drawing pass hands in; Select (Enter, Right) and Retour (Left) load
// the chosen route as stored or reversed, or show the track, or select the line; Import reads a route from
// an LST file; Export writes the loaded route as an LST file or a CSV table; OK ends the pick.
//
// The file dialogs and the questions go through hooks that tests replace.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::objectPickState().ObjectSelectMode = 2;
//   dbObj.show();                  // FormShow arms the collection; the next chart layer fills the list
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orveld {

class TDbObj : public QDialog {
    Q_OBJECT
public:
    explicit TDbObj(QWidget* parent = nullptr);
    ~TDbObj() override;

    QRadioButton* rbSort = nullptr;
    QRadioButton* rbSearch = nullptr;
    QComboBox* cmbSort = nullptr;
    QComboBox* cmbSearch = nullptr;
    QLineEdit* edTxt = nullptr;
    QLabel* txTxt = nullptr;
    QComboBox* lbListObj = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnRetour = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnOK = nullptr;

    void FormShow();
    void FormHide();
    void UpdateSortSearchControls();
    void rbSortClick();
    void rbSearchClick();
    void cmbSortSelect();
    void cmbSearchSelect();
    void edTxtChange();
    void lbListObjSelect();
    void lbListObjDropDown();
    // Enter (13) and Right (39) select, Left (37) loads reversed; true when the key was used.
    bool lbListObjKeyDown(int key);
    void btnSelectClick(bool withSender = true);
    void btnRetourClick();
    void btnOKClick();
    void btnImportClick();
    void btnExportClick();
    void FillObjectList();
    // Shows the model's rows in lbListObj.
    void RefreshRows();

    // ---- hooks --------------------------------------------------------------------------------------------
    struct SaveChoice {
        bool accepted = false;
        std::string path;
        int filterIndex = 1;   // 1 LST, 2 CSV
    };
    // (folder, proposed name, filter index) -> the save dialog's answer.
    std::function<SaveChoice(const std::string&, const std::string&, int)> saveDialog;
    // (folder) -> the chosen LST file, empty when cancelled.
    std::function<std::string(const std::string&)> openDialog;
    // Moves the mouse cursor (screen point); tests leave it alone.
    std::function<void(int, int)> moveCursor;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cursorTo(QWidget* button);
    void selectRow(bool reversed);
    bool m_filling = false;
};

}  // namespace orveld
