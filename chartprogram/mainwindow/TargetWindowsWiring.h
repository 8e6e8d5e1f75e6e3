// The main window's side of the target windows: the tool buttons they read and set (AisBtn, Arpa1Btn,
// Arpa2Btn on the tool bar ToolBar1, the AIS database button btnAisDb; a right click on AisBtn shows or
// hides the AIS target list), the main chart view, the settings kept for them (persons on board and the
// remembered voyage destinations in the settings record and Mirrow.ini, the radar names, the
// colour-mark switch), the placement of the windows, and the timers that refresh them. It implements
// TargetWindowHost and the replay start of the AIS database search (ReplayControl) on TForm1 and installs
// them for the window's lifetime; it hands the windows their
// contexts (the target table and environment, the AIS input's dispatcher) and makes the target window
// the dialog the AIS input shows targets in.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   TargetWindowsWiring wiring(form, env, dispatcher);   // owned by TForm1
//   auto dlg = std::make_unique<TArpaDlg>(wiring.targetWindowContext());
//   wiring.setTargetWindow(dlg.get());
//   wiring.tenSecondTick();                              // from iTimers1Timer4
#pragma once

#include "chartprogram/common/ReplayControl.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/targets/AisDatabaseSearch.h"
#include "chartprogram/targets/AisTargetList.h"
#include "chartprogram/targets/SimulatedTarget.h"
#include "chartprogram/targets/TargetWindowModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QAction;
class QToolBar;

namespace orveld {

class OtherSentenceDispatcher;
class TargetDialog;
class TAisDbDlg;
class TAisListDlg;
class TArpaDlg;
class TForm1;
class TSimDlg;
struct TargetEnvironment;

class TargetWindowsWiring final : public QObject, public TargetWindowHost, public ReplayControl {
    Q_OBJECT
public:
    TargetWindowsWiring(TForm1& form, TargetEnvironment& env, OtherSentenceDispatcher& dispatcher);
    ~TargetWindowsWiring() override;

    // The windows' contexts.
    [[nodiscard]] TargetWindowContext targetWindowContext();
    [[nodiscard]] AisTargetListContext targetListContext();
    [[nodiscard]] AisDatabaseSearchContext databaseSearchContext();
    [[nodiscard]] SimulatedTargetContext simulatedTargetContext();
    // The windows as the entry creates them.
    void setTargetWindow(TArpaDlg* window);
    void setTargetList(TAisListDlg* window);
    void setDatabaseSearch(TAisDbDlg* window);
    void setSimulatedTargetDialog(TSimDlg* window);
    [[nodiscard]] TArpaDlg* targetWindow() const;
    [[nodiscard]] TAisListDlg* targetList() const;

    // The 10-second timer: the AIS target list is refreshed while it is visible.
    void tenSecondTick();
    // The supervision tick: the target window hides when the target it shows has been released or its
    // slot taken by a new target.
    void supervisionTick();
    // A right click on AisBtn: shows the AIS target list when it is hidden, hides it when visible.
    void AisBtnMouseDown(Qt::MouseButton button);
    // btnAisDb: shows or hides the AIS database search.
    void btnAisDbClick(bool down);
    // Starts a new simulated target (the simulated-target dialog with the target window hidden).
    void NewSimulatedTarget();
    // The radar-target and AIS-target buttons shown and pressed (the replay shows every target).
    void ShowTargetButtons();
    // Shows the own ship's AIS record in the target window (its message and voyage-data pages), until
    // a click on the own ship in the chart opens it.
    void ShowOwnShipAisData();

    QToolBar* ToolBar1 = nullptr;
    QAction* AisBtn = nullptr;
    QAction* Arpa1Btn = nullptr;
    QAction* Arpa2Btn = nullptr;
    QAction* btnAisDb = nullptr;
    QAction* actAisList = nullptr;
    QAction* actSimTarget = nullptr;
    QAction* actOwnAis = nullptr;

    // ---- TargetWindowHost ---------------------------------------------------------------------------------
    bool AisButtonDown() const override;
    bool Arpa1ButtonDown() const override;
    bool Arpa2ButtonDown() const override;
    void PutAisButtonsDown() override;
    bool Arpa1ButtonVisible() const override;
    void ShowArpa1Buttons() override;
    void ReleaseAisDatabaseButton() override;
    void RequestOverlayRedraw() override;
    void ReleaseAutoButtons() override;
    void LayoutPanels() override;
    bool VideoSwitched() const override;
    void RestoreMonitorVideoInput() override;
    std::array<TargetRgb, 6> MarkColours() const override;
    int MainWindowHeight() const override;
    int MainWindowScreenX() const override;
    int MainWindowScreenY() const override;
    int ToolBarHeight() const override;
    int SideBarWidth() const override;
    int ChartAreaRight() const override;
    int ChartPanelTop() const override;
    void MoveMouseCursor(int x, int y) override;
    void ReportOperatorActivity() override;
    bool MainViewExists() const override;
    GeoPoint MainViewCenter() const override;
    bool IsGeoPointVisible(GeoPoint point) const override;
    bool SetCenter(GeoPoint point) override;
    std::string RadarName(int radar) const override;
    int ColourMarkSwitch() const override;
    std::int32_t PersonsOnBoard() const override;
    void SetPersonsOnBoard(std::int32_t persons) override;
    std::array<std::string, kRememberedDestinations> Destinations() const override;
    void SetDestinations(const std::array<std::string, kRememberedDestinations>& list) override;
    void RefreshAlertList() override;

    // ---- ReplayControl: the AIS database search's "Show" ------------------------------------------------
    // "Replay situation" goes down (its handler runs), the replay window takes the moment and shows the
    // positions of that minute; false when nothing was recorded then.
    bool StartReplayAt(double dateTime) override;
    void SetFollowedMmsi(std::int32_t mmsi) override;

private:
    QRect chartBox() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void buttonsChanged();
    void loadFixedSettings() const;

    TForm1& m_form;
    TargetEnvironment& m_env;
    OtherSentenceDispatcher& m_dispatcher;
    QPointer<TArpaDlg> m_arpa;
    QPointer<TAisListDlg> m_list;
    QPointer<TAisDbDlg> m_search;
    QPointer<TSimDlg> m_sim;
    TargetDialog* m_installedDialog = nullptr;   // the dialog this wiring made the target code's
    mutable bool m_fixedSettingsLoaded = false;
    mutable std::array<std::string, 2> m_radarNames;
    mutable int m_colourMarks = 1;
};

}  // namespace orveld
