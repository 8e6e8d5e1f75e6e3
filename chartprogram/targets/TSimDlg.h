// TSimDlg, the simulated-target dialog ("Simulated target"): course, speed and age of a simulated
// target's reference position, placed at the chart centre (a new target) or changing the one the
// target window shows. A thin widget over SimulatedTargetModel; the target window shows it for a
// simulated target and hides it when it closes.
//
// Thread safety: GUI thread only.
// Ownership: created once by the program entry.
//
// Example:
//   auto* sim = new orveld::TSimDlg(context);
//   sim->show();
#pragma once

#include "chartprogram/targets/SimulatedTarget.h"

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orveld {

class TSimDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSimDlg(SimulatedTargetContext context = {}, QWidget* parent = nullptr);
    ~TSimDlg() override;

    [[nodiscard]] SimulatedTargetModel& model() { return m_model; }

    void OKBtnClick();
    void CancelBtnClick();
    void udSpeedChangingEx(bool up);

    QLabel* txTop = nullptr;
    QSpinBox* edCourse = nullptr;
    QLineEdit* edSpeed = nullptr;
    QToolButton* udSpeedUp = nullptr;
    QToolButton* udSpeedDown = nullptr;
    QSpinBox* edHour = nullptr;
    QSpinBox* edMin = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyModel();
    // Teal by day; after dark the teal dimmed below the night colours' brightness, its text the scheme's.
    void applyColours();

    SimulatedTargetModel m_model;
};

}  // namespace orveld
