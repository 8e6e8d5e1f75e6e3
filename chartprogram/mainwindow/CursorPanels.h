// CursorPanels: the cursor read-out of the data column in its four variants, one shown at a time:
//   CursPanel   "Cursor:" position (txCursLat, txCursLon), bearing txCursBrg with btnBrgTrue ("T"/"R") and
//               distance txCursDst with btnBrgNm ("NM"/"m"/"km")
//   CursPanelB  the position in large figures (txCursLatB, txCursLonB), bearing txCursBrgB, distance
//               txCursDstB with btnBrgNmB
//   CursPanelX  bearing and distance in large figures (txCursBrgX, txCursDstX, btnBrgTrueX, btnBrgNmX)
//   CursPanelY  bearing and distance on one line (txCursBrgY, btnBrgTrueY, txCursDstY, btnBrgNmY)
// A click on a panel or one of its labels asks for the next variant (onCycle); the unit buttons ask the main
// window to switch the unit (onDistanceUnit, onBearingReference). The widgets only show what they are given.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   CursorPanels cursor(dataColumn);
//   cursor.onCycle = [] { CursPanelXClick(); };
//   cursor.ShowVariant(bearingToolState().CursPanelVariant);
//   cursor.SetPosition("51 30.000'N", "001 05.000'E");
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace orveld {

class CursorPanels : public QObject {
public:
    // The panels are children of parent; the caller puts them into its layout (one place for all four).
    explicit CursorPanels(QWidget* parent);

    // Shows the panel of the variant (0 CursPanel, 1 CursPanelB, 2 CursPanelX, 3 CursPanelY), hides the others.
    void ShowVariant(int variant);
    // The variant shown, or -1 when none is.
    [[nodiscard]] int ShownVariant() const;

    void SetPosition(const QString& lat, const QString& lon);
    // A western longitude stands 7 pixels further right in CursPanel (one shift, undone for an eastern one).
    void SetLongitudeWest(bool west);
    [[nodiscard]] bool LongitudeShifted() const { return m_lonShifted; }
    void SetBearing(const QString& text);
    // The unit captions are rewritten only when the unit changes (no flicker on every move).
    void SetDistance(const QString& text, const QString& unit);
    // After a unit switch: the read-outs show "---" until the next cursor move fills them anew.
    void BlankDistances(const QString& unit);
    void BlankBearings(const QString& reference);
    // No position under the pointer, or no own-ship position to measure from: the read-outs show nothing.
    void ClearPosition();
    void ClearBearingAndDistance();

    std::function<void()> onCycle;
    std::function<void()> onDistanceUnit;
    std::function<void()> onBearingReference;

    QFrame* CursPanel = nullptr;
    QFrame* CursPanelB = nullptr;
    QFrame* CursPanelX = nullptr;
    QFrame* CursPanelY = nullptr;
    QLabel* txCursLat = nullptr;
    QLabel* txCursLon = nullptr;
    QLabel* txCursLatB = nullptr;
    QLabel* txCursLonB = nullptr;
    std::array<QLabel*, 4> txCursBrg{};       // txCursBrg, txCursBrgB, txCursBrgX, txCursBrgY
    std::array<QLabel*, 4> txCursDst{};       // txCursDst, txCursDstB, txCursDstX, txCursDstY
    std::array<QToolButton*, 4> btnBrgNm{};   // btnBrgNm, btnBrgNmB, btnBrgNmX, btnBrgNmY
    std::array<QToolButton*, 3> btnBrgTrue{}; // btnBrgTrue, btnBrgTrueX, btnBrgTrueY

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_lonShifted = false;
    [[nodiscard]] std::array<QFrame*, 4> panels() const { return {CursPanel, CursPanelB, CursPanelX, CursPanelY}; }
};

}  // namespace orveld
