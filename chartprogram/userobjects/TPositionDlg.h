// TPositionDlg ("Enter position"): the position entry window over PositionDlgModel: the mask edits
// `edLat` and `edLon`, the format switch `SecBtn`, the step button `OKBtn`, the keypad switch `btnKbd`
// and the position keypad `iKeyBoard1`. Always on top; keys pass the dialog first (Esc and Insert hide it,
// Up toggles the hemisphere letter); the wheel does nothing here.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TPositionDlg position;
//   position.show();                     // FormShow: the chart centre in both edits
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orveld {

class OnScreenKeyboard;

class TPositionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPositionDlg(QWidget* parent = nullptr);
    ~TPositionDlg() override;

    QLineEdit* edLat = nullptr;
    QLineEdit* edLon = nullptr;
    QPushButton* SecBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnKbd = nullptr;
    OnScreenKeyboard* iKeyBoard1 = nullptr;

    void OKBtnClick();
    void SecBtnClick();
    void btnKbdClick();
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    bool m_refreshing = false;
};

}  // namespace orveld
