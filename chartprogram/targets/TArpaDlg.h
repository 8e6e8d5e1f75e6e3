// TArpaDlg, the target window ("Target"): a small stay-on-top window that shows one record of the
// target table with its pages (AIS data, radar data, met/hydro report, AIS messages, own voyage data)
// and the on-screen keyboard. A thin widget over TargetWindowModel: every handler of the window calls
// the model's handler of the same name and then shows the model's view. It is the target dialog the
// AIS input and the target store call (TargetDialog): ShowTarget, Refresh, Hide, received AIS
// messages and transponder alarms.
//
// Thread safety: GUI thread only.
// Ownership: created once by the program entry; the context's pointers must outlive the window.
//
// Example:
//   auto* dlg = new orveld::TArpaDlg(context);
//   targetEnvironment.dialog = dlg;
//   orveld::targetTable().SelectedTarget = 12;
//   dlg->ShowTarget();
#pragma once

#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/targets/TargetWindowModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace orveld {

class OnScreenKeyboard;

class TArpaDlg : public QWidget, public TargetDialog {
    Q_OBJECT
public:
    explicit TArpaDlg(TargetWindowContext context = {}, QWidget* parent = nullptr);
    ~TArpaDlg() override;

    [[nodiscard]] TargetWindowModel& model() { return m_model; }

    // ---- TargetDialog ---------------------------------------------------------------------------------
    [[nodiscard]] int ShownIndex() const override;
    [[nodiscard]] int ShownAssociatedIndex() const override;
    void ShowTarget() override;
    void Refresh() override { Update(); }
    void Hide() override;
    void ShowAisMessage(std::string_view heading, std::string_view text, bool safety) override;
    void ShowAisAlarm(std::string_view text) override;
    void ShowAisSendFailure(std::int32_t mmsi) override;

    // ---- the window's operations and handlers ------------------------------------------------------------
    void Update();
    void ApplyMarkColours(bool apply);
    void btnOKClick();
    void SaveClick();
    void DeleteClick();
    void btnAisClick();
    void btnMessClick();
    void btnNextPageClick();
    void btnNextAssociatedClick();
    void btnNewClick();
    void btnSendClick();
    void btnConfirmClick();
    void btnOwnClick();
    void btnSetClick();
    void btnCancelClick();
    // The simulated-target dialog the window shows for a simulated target and hides when it closes.
    void setSimulatedTargetDialog(QWidget* dialog) { m_simDialog = dialog; }
    // Whether the "CPA" box is checked (the chart draws the shown target's closest point of approach).
    [[nodiscard]] bool CpaChecked() const;

    // Controls (named as the window's form names them).
    QLabel* txId = nullptr;
    QLabel* txArpaId = nullptr;
    QLineEdit* edArpaId = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* pnAtoN = nullptr;
    QFrame* pnCtrls = nullptr;
    QLabel* txArpaLat = nullptr;
    QLabel* txArpaLon = nullptr;
    QLabel* txStatus = nullptr;
    QLabel* txArpaPosQual = nullptr;
    QPushButton* btnAis = nullptr;
    QPushButton* btnMess = nullptr;
    QPushButton* btnOwn = nullptr;
    QPushButton* btnNextPage = nullptr;
    QPushButton* btnAssociated = nullptr;
    QPushButton* btnOK = nullptr;
    QFrame* gbTrack = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Delete = nullptr;
    QCheckBox* ckActive = nullptr;
    QCheckBox* ckCPA = nullptr;
    std::array<QFrame*, 6> colourPanels{};
    QStackedWidget* pages = nullptr;
    QFrame* pnAis = nullptr;
    QFrame* pnRadar = nullptr;
    QFrame* pnMeto = nullptr;
    QFrame* pnMess = nullptr;
    QFrame* pnOwn = nullptr;
    QTableWidget* gdAtoN = nullptr;
    QComboBox* cmbMess = nullptr;
    QPlainTextEdit* memoTxt = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnConfirm = nullptr;
    QRadioButton* rbNormal = nullptr;
    QRadioButton* rbSafety = nullptr;
    std::array<QCheckBox*, 3> channelBoxes{};   // "A", "B", "A+B"
    QLineEdit* edPersons = nullptr;
    QComboBox* cmbType = nullptr;
    QComboBox* cmbStatus = nullptr;
    QComboBox* cmbDest = nullptr;
    QLineEdit* edEta = nullptr;
    QComboBox* cmbCargo = nullptr;
    QLineEdit* edDraught = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnCancel = nullptr;
    OnScreenKeyboard* iKeyBoard1 = nullptr;

    // The main window's side the window works with.
    [[nodiscard]] TargetWindowHost& host();
    // A label of the data panel or a page by the value it shows (tests and screenshots).
    [[nodiscard]] QLabel* valueLabel(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintColourPanels();
    void buildHeaderAndPanel();
    void buildControls();
    void buildPages();
    void applyView();
    void applyMessagePage();
    void applyOwnPage();
    // The colours of the message box and the voyage page's fields, from the scheme's and the model's state.
    void colourFields();
    void placeWindow();
    void markChanged(QWidget* control, bool changed);

    TargetWindowModel m_model;
    QPointer<QWidget> m_simDialog;
    bool m_applying = false;
    QFont m_valueFont;
};

}  // namespace orveld
