// TSarDlg ("S. A. R."): the search-pattern window over SarDlgModel: the pattern type (`rgType`), the
// start (`rgStart`), course, leg distance, iterations and field width with their up-downs, the four QRS
// grid boxes, the buttons "Line", "Route" and "Cancel" and the six colour swatches. Always on top; the
// wheel moves the focused edit's value by one.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TSarDlg sar;
//   sar.show();                          // FormShow
//   sar.btnRoute->click();               // the pattern as a route
#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;

namespace orveld {

class KeyUpEdit;
class UpDownArrows;

class TSarDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSarDlg(QWidget* parent = nullptr);
    ~TSarDlg() override;

    QGroupBox* rgType = nullptr;
    QButtonGroup* rgTypeButtons = nullptr;
    QGroupBox* rgStart = nullptr;
    QButtonGroup* rgStartButtons = nullptr;
    KeyUpEdit* edCourse = nullptr;
    KeyUpEdit* edDistance = nullptr;
    KeyUpEdit* edIterations = nullptr;
    KeyUpEdit* edWidth = nullptr;
    UpDownArrows* udCourse = nullptr;
    UpDownArrows* udDistanse = nullptr;
    UpDownArrows* udIterations = nullptr;
    UpDownArrows* udWidth = nullptr;
    QLabel* txIterations = nullptr;
    QLabel* txWidth = nullptr;
    std::array<QCheckBox*, 4> ckQrs{};
    QPushButton* btnLine = nullptr;
    QPushButton* btnRoute = nullptr;
    QPushButton* btnCancel = nullptr;
    QFrame* pCol = nullptr;
    std::array<QFrame*, 6> swatches{};   // pRed, pBlue, pGreen, pYellow, pMagenta, pBlack

    // TSarDlg::BuildPattern (drawOnly: the preview into the model's point list).
    int BuildPattern(bool drawOnly, bool asLine, int dx, int dy);
    // Shows the model's values.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_refreshing = false;
};

// The preview polyline of the visible search-pattern dialog, as the overlay draws it: grey, pen width 2,
// through the pattern's screen points shifted by (dx, dy). Nothing while the dialog is hidden.
void DrawSearchPatternPreview(QPainter& painter, int dx, int dy);

}  // namespace orveld
