// TMarCalc ("Maritime calculations"): the marine calculator window, stay-on-top. Its first page
// ("Calculations") solves distance and course between two positions and the position at a distance and
// course, in any of the 131 datums, with a passage time; its second page ("  LOP") keeps the six lines of
// position, the estimated position and dead reckoning. The logic is MarCalcModel (first page) and LopPage
// (second page); the window shows their state and turns its controls' changes into their calls. It is the
// chart drawing's MarineCalculatorAccess (the lines' Show boxes, texts and times).
//
// Controls carry the names the handlers use (edFromLat, btnLop1 ...); the language switch finds them by
// those names.
//
// Thread safety: GUI thread only.
//
// Example:
//   TMarCalc calc(host);
//   calc.show();                      // FormShow: own ship's position in From and To
//   calc.AddObservedBearing(3, "", 0.52, 45.0f);
#pragma once

#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/tools/LopPage.h"
#include "chartprogram/tools/MarCalcModel.h"

#include <QtWidgets/QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace orveld {

class MarCalcHost;

class TMarCalc : public QWidget, public MarineCalculatorAccess {
    Q_OBJECT
public:
    explicit TMarCalc(MarCalcHost& host, QWidget* parent = nullptr);
    ~TMarCalc() override;

    MarCalcModel model;
    LopPage lop;

    // ---- MarineCalculatorAccess ---------------------------------------------------------------------------
    [[nodiscard]] bool LopChecked(int line) const override;
    [[nodiscard]] std::string LopText(int line) const override;
    [[nodiscard]] std::string LopTime(int line) const override;
    [[nodiscard]] bool ExtendLops() const override;
    [[nodiscard]] bool HasDraggedLop() const override;
    void DrawDraggedLop(Canvas& canvas, QPoint pan) override;

    // ---- called from elsewhere ---------------------------------------------------------------------------
    [[nodiscard]] bool LopPageActive() const;
    void SetLopTimeFromAge(double ageDays);
    void AddObservedBearing(int number, const std::string& text, double observationDayFraction, float bearingDeg);
    void ReAnchorLopAtCursor();
    [[nodiscard]] bool ReAnchorDown() const;
    void ReleaseReAnchor();
    void WriteDrLog(int event, std::int32_t longitude, std::int32_t latitude);
    // The main window's second while the window shows: ages, "Auto DR" and "DR off".
    void OneSecond();
    // The page's controls shown again after the logic changed them.
    void syncLopPage();

    // ---- handlers ------------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void PageControl1Change();
    void btnShowFromClick();
    void btnCenterFromClick();
    void btnShowToClick();
    void btnCenterToClick();
    void btnCalcToClick();
    void btnCalcDistClick();
    void rbRLClick();
    void ckMeterClick();
    void dtFromDChange(bool direct);
    void dtToDChange(bool direct);
    void edSpeedChange();
    // Refuses a speed that is no number, in words (the time field shows dots for it).
    void edSpeedExit();
    void btnMiniClick();
    void btnMaxiClick();

    // ---- controls ------------------------------------------------------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QFrame* pnMini = nullptr;
    QLineEdit *edFromLat = nullptr, *edFromLon = nullptr, *edToLat = nullptr, *edToLon = nullptr;
    QPushButton *btnShowFrom = nullptr, *btnCenterFrom = nullptr, *btnShowTo = nullptr, *btnCenterTo = nullptr;
    QPushButton *btnCalcDist = nullptr, *btnCalcTo = nullptr;
    QRadioButton *rbRL = nullptr, *rbGC = nullptr;
    QLineEdit *edLoxDst = nullptr, *edGcDst = nullptr, *edLoxBrg = nullptr, *edGcBrg = nullptr, *edRetBrg = nullptr;
    QLabel *lbLoxUnit = nullptr, *lbGcUnit = nullptr;
    QCheckBox* ckMeter = nullptr;
    QDateEdit *dtFromD = nullptr, *dtToD = nullptr;
    QTimeEdit *dtFromH = nullptr, *dtToH = nullptr;
    QLineEdit *edSpeed = nullptr, *edDistTime = nullptr;
    QComboBox *cbFromDatum = nullptr, *cbToDatum = nullptr;
    std::array<QToolButton*, 6> btnLop{};
    std::array<QCheckBox*, 6> ckLop{};
    std::array<QLabel*, 6> pnVal{};
    std::array<QLineEdit*, 6> edTime{};
    std::array<QLabel*, 6> pnAge{};
    std::array<QLineEdit*, 6> edText{};
    QToolButton *btnAutoLop = nullptr, *btnAutoLop2 = nullptr, *btnReAnchor = nullptr, *btnReAnchor2 = nullptr;
    QToolButton *btnMarkEP = nullptr, *btnSetDR = nullptr;
    QCheckBox *ckAutoDr = nullptr, *ckExtendLop = nullptr;
    QPushButton *btnClearLop = nullptr, *btnClearLop2 = nullptr, *btnAutoDR = nullptr, *btnAutoDR2 = nullptr;
    QPushButton *btnDrOff = nullptr, *btnDrOff2 = nullptr, *btnMini = nullptr, *btnMaxi = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFirstPage();
    void buildLopPage();
    void fieldsToModel();
    // A position that is not complete: the model's reason in a box; nothing is computed.
    void RefusePositions();
    void modelToFields();
    void departureFromPickers();
    void arrivalFromPickers();
    void keepInMainWindow();
    MarCalcHost& m_host;
    bool m_syncing = false;
};

}  // namespace orveld
