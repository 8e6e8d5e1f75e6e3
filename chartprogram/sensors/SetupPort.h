// TSetupPort: the small always-on-top window "Nmea data inputs" that lists the fifteen configured
// sensor inputs (port, sentence, description) with "data"/"no data", lets the operator choose the
// primary position sensor (cbPos) and whether both positions are drawn (ckBoth). It holds no data of
// its own: it reads the sensor table and the data-age countdowns and writes the position choice
// (through SensorStatusWindowHost) and the settings ship_pos2_show and ship_pos_swap.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::TSetupPort window;          // host from orveld::sensorLinks().statusWindow
//   window.show();                      // FormShow fills the grid
//   window.Update();                    // once a second from the supervision while visible
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace orveld {

class TSetupPort : public QDialog {
    Q_OBJECT
public:
    explicit TSetupPort(QWidget* parent = nullptr);

    void FormShow();
    void FormHide();
    // Refreshes the status column and the enabling of cbPos.
    void Update();
    void cbPosChange(int index);
    void ckBothClick();
    void Button1Click();
    // Returns true when the key was consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    QTableWidget* SensorGrid = nullptr;
    QComboBox* cbPos = nullptr;
    QCheckBox* ckBoth = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCell(int row, int column, const QString& text);
    void enableChoice();
    bool m_settingChoice = false;
};

}  // namespace orveld
