// TQueryDlg: the object properties window over QueryDlgModel: the caption with the object's kind, id
// and date, the name `Text`, the summary `ObjData`, the information text `ObjInfo` with the route
// information panel `pnRouteInfo` (`edFR`, `edTO`, `edOW`, `edTG`), the waypoint warning (`ckWarning`,
// `rbMinutes`, `rbNm`, `seMinutes`), `ckFill`, the time picker `dtTime`, the buttons "OK", "Query chart",
// "Picture file"/"Add Picture"/"Show Picture" and "Route info"/"WP info", and two 61-key on-screen
// keyboards (English and Norwegian letters) that type into the control last entered. Always on top;
// a height below 180 pixels is refused.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TQueryDlg query;
//   orveld::queryDlgModel().Show();     // after the selection state is filled
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace orveld {

class OnScreenKeyboard;

class TQueryDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQueryDlg(QWidget* parent = nullptr);
    ~TQueryDlg() override;

    QWidget* Panel1 = nullptr;
    OnScreenKeyboard* iKeyBoard1 = nullptr;
    OnScreenKeyboard* iKeyBoard2 = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* QueryBtn = nullptr;
    QPushButton* FileBtn = nullptr;
    QPushButton* WpBtn = nullptr;
    QLabel* txName = nullptr;
    QLineEdit* Text = nullptr;
    QPlainTextEdit* ObjData = nullptr;
    QCheckBox* ckWarning = nullptr;
    QRadioButton* rbMinutes = nullptr;
    QRadioButton* rbNm = nullptr;
    QSpinBox* seMinutes = nullptr;
    QTimeEdit* dtTime = nullptr;
    QCheckBox* ckFill = nullptr;
    QPlainTextEdit* ObjInfo = nullptr;
    QWidget* pnRouteInfo = nullptr;
    QLineEdit* edFR = nullptr;
    QLineEdit* edTO = nullptr;
    QLineEdit* edOW = nullptr;
    QLineEdit* edTG = nullptr;

    void SaveObjectInfo();
    void FormActivate();
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void place();
    void applyFocus();
    bool m_refreshing = false;
};

}  // namespace orveld
