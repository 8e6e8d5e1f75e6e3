// The logic of the target window (TArpaDlg) without widgets: it shows one record of the target table -
// a radar target, an AIS vessel, the own ship's AIS data (slot 2000), an aid to navigation or AIS
// station with its met/hydro report, a simulated target or a seismic streamer - as the texts and
// visibilities of TargetWindowView, and carries out what the window's buttons do on the table: name,
// activate, colour marks, save and clear the recorded track, step through the radar/AIS association,
// close (releasing a lost target). Its message page sends and lists AIS text messages and acknowledges
// the transponder's alarms; its own-ship page sends the own voyage data ($AIVSD).
//
// The window (TArpaDlg) calls the handlers below by their names and shows view() after each; the
// model never touches a widget. What it needs of the rest of the program comes through
// TargetWindowContext (the target table, the target environment with the association, the AIS input's
// pending alarm and port, the main window, the alert manager, the clock and a message box).
//
// Thread safety: main thread only, like every writer of the target table.
//
// Example:
//   orveld::TargetWindowModel model(ctx);
//   table.SelectedTarget = 12;
//   model.ShowTarget();
//   show(model.view().caption);            // "AIS target"
//   model.pnColourClick(1);                // red mark
#pragma once

#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/targets/AisMessageSentences.h"
#include "chartprogram/targets/MetHydroReport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

class AlarmManager;
class OtherSentenceDispatcher;
class TargetTable;
struct Arpa_typ;
struct TargetEnvironment;

enum class TargetPage { None, Ais, Radar, Meto, Mess, Own };
enum class TargetWindowHeight { Small, Medium, Full };

// Window heights: full at creation, medium without the keyboard, small without a page.
inline constexpr int kTargetWindowFullHeight = 580;
inline constexpr int kTargetWindowMediumHeight = kTargetWindowFullHeight - 139;
inline constexpr int kTargetWindowSmallHeight = kTargetWindowFullHeight - 371;
inline constexpr int kTargetWindowWidth = 281;
inline constexpr int kLostTargetAlert = 281;
inline constexpr int kTargetAlertSourceBase = 3000;

struct TargetWindowContext {
    TargetTable* table = nullptr;                 // null: targetTable()
    TargetEnvironment* env = nullptr;             // the association and the AIS info database
    OtherSentenceDispatcher* dispatcher = nullptr;   // pending AIS alarm, AIS port
    TargetWindowHost* host = nullptr;             // null: targetWindowHost()
    AlarmManager* alarms = nullptr;               // null: GetAlarmManager()
    std::function<std::int64_t()> now;            // seconds since 1970 (CurrentTime); null: the clock
    // Tests stand in for the day of the ship's time record (null: ShipTime()) and for the hour of the position
    // and time input (null: own ship).
    std::function<int()> shipDayOfMonthForTesting;
    std::function<int()> sensorHourForTesting;
    // A message box (text, caption); null: the platform's message box.
    std::function<void(const std::string&, const std::string&)> notify;
    // Tests stand in for SaveTargetTrack of the track recording; null: trackRecorder().
    std::function<bool(int)> saveTargetTrackForTesting;
};

// Everything the window shows.
struct TargetWindowView {
    bool visible = false;
    std::string caption = "Target";
    TargetWindowHeight height = TargetWindowHeight::Small;
    TargetPage page = TargetPage::None;
    int left = 0, top = 0;         // placement in the main window (set when the window shows)

    // header
    std::string txId, txArpaId, edArpaId, ownShipLabel;
    // data panel
    std::string lat, lon, bearing, distance;
    bool courseVisible = true;
    std::string courseLabel = "COG:", course, speedLabel = "SOG:", speed;
    bool cpaRowVisible = true;
    std::string cpa, tcpa;
    bool headingVisible = false;
    std::string heading;
    bool rotVisible = false;
    std::string rot;
    bool statusVisible = false;
    std::string status;
    bool posQualVisible = false;
    std::string posQual;
    // aid-to-navigation panel (kind 7)
    bool atonVisible = false;
    std::string atonMmsi, atonType, atonStatus, atonSize;
    // radar page
    std::string radarStatus, radarType, radarAlert, radarAcquisition, radarMmsi;
    // AIS page
    std::string aisCallSign, aisImo, aisMmsi, aisSecond, aisChannel;
    bool aisSecondChannelVisible = true;
    std::string aisType, aisCargo, aisDestination, aisEta, aisSize;
    // met/hydro page
    std::vector<MetHydroRow> metRows;
    bool metOutdated = false;

    // pages and buttons
    bool pnMeto = false, pnRadar = false;
    bool btnAisVisible = false, btnMessVisible = false, btnOwnVisible = false;
    bool btnAssociatedVisible = false, btnNextPageVisible = false;
    bool gbTrackVisible = false, colourPanelsVisible = false;
    bool infoDown = true, messageDown = false;
    bool cpaVisible = false, cpaChecked = false;
    bool activateChecked = false, activateEnabled = true, activateVisible = true;

    // message page
    std::vector<std::string> history;
    int historyIndex = -1;
    std::string historyText;       // the list's own text (e.g. "Message to 257123456")
    std::string messageText;
    bool messageReadOnly = true;
    bool historyEnabled = true, newEnabled = true, sendEnabled = false, ackEnabled = false;
    int channel = 3;               // 0 none, 1 A, 2 B, 3 A+B
    bool safety = false;

    // own-ship voyage page
    std::string persons, destination, eta = "  .    :  ", draught;
    std::array<std::string, kRememberedDestinations> destinations{};
    int typeIndex = 22, statusIndex = 0, cargoIndex = 0;
    bool cargoEnabled = false, setEnabled = false;
    // Controls whose text changed since the page opened (drawn in the attention colour).
    bool personsChanged = false, typeChanged = false, statusChanged = false, destinationChanged = false;
    bool etaChanged = false, cargoChanged = false, draughtChanged = false;
};

class TargetWindowModel {
public:
    explicit TargetWindowModel(TargetWindowContext context = {});

    [[nodiscard]] const TargetWindowView& view() const { return m_view; }
    [[nodiscard]] TargetWindowContext& context() { return m_ctx; }

    // ---- target window -------------------------------------------------------------------------------
    void ShowTarget();
    void Update();
    void ApplyMarkColours(bool apply);          // the window paints; the model only notes the call
    void FormShow();
    void FormHide();
    void btnOKClick();
    void edArpaIdChange(const std::string& text);
    void ckActiveClick(bool checked);
    void ckCPAClick(bool checked) { m_view.cpaChecked = checked; }
    void SaveClick();
    void DeleteClick();
    // colour 1 red, 2 blue, 3 green, 4 yellow, 5 magenta, 6 black (pnRedClick .. pnBlackClick)
    void pnColourClick(int colour);
    void btnAisClick(bool down);
    void btnNextPageClick();
    void btnNextAssociatedClick();

    // ---- message page ---------------------------------------------------------------------------------
    void btnMessClick(bool down);
    void cmbMessChange(int index);
    [[nodiscard]] std::optional<char> memoTxtKeyPress(char key);
    void memoTxtChange(const std::string& text);   // text edits (typing, pasting) of the message
    void btnNewClick();
    void btnSendClick();
    void btnConfirmClick();
    void SetChannel(int channel) { m_view.channel = channel; }
    void SetSafety(bool safety) { m_view.safety = safety; }
    // From the AIS input (TargetDialog): a received message, a transponder alarm.
    void ShowAisMessage(bool safety);
    void ShowAisAlarm(const std::string& text);

    // ---- own-ship voyage page --------------------------------------------------------------------------
    void btnOwnClick();
    void btnSetClick();
    void btnCancelClick();
    void edPersonsChange(const std::string& text);
    void cmbTypeChange(int index);
    void cmbStatusChange(int index);
    void cmbDestChange(const std::string& text);
    void edEtaChange(const std::string& text);
    void cmbCargoChange(int index);
    void edDraughtChange(const std::string& text);

    // ---- state shared with other parts -----------------------------------------------------------------
    [[nodiscard]] int SelectedIndex() const;
    [[nodiscard]] int AssociatedAisIndex() const { return m_associatedAis; }
    [[nodiscard]] int DisplayedAssociationMember() const { return m_displayedMember; }
    [[nodiscard]] bool Editing() const { return m_editing; }
    [[nodiscard]] int TypeIndex() const { return m_typeIndex; }
    [[nodiscard]] int StatusIndex() const { return m_statusIndex; }
    [[nodiscard]] int CargoIndex() const { return m_cargoIndex; }
    [[nodiscard]] bool ApplyMarkColoursCalled() const { return m_markColoursApplied; }
    // The window shows the simulated-target dialog (kind 3) or hides it (Close); set by the window.
    std::function<void()> showSimulatedTargetDialog;
    std::function<void()> hideSimulatedTargetDialog;
    // The window paints its colour panels from the palette's mark colours when it is shown; set by the window.
    std::function<void()> paintMarkColours;

private:
    TargetTable& table() const;
    TargetWindowHost& host() const;
    std::int64_t now() const;
    void notify(const std::string& text, const std::string& caption) const;
    void setPendingAck(int value) const;
    [[nodiscard]] int pendingAck() const;
    [[nodiscard]] int aisPort() const;
    void pageLayout();
    void fillAisPage(Arpa_typ& source, bool sourceIsRecord, const Arpa_typ& record);
    void fillMetHydro(const Arpa_typ& record);
    void resetVoyageChangeMarks();
    [[nodiscard]] bool ownShipShown() const;

    TargetWindowContext m_ctx;
    TargetWindowView m_view;
    bool m_editing = false;
    bool m_guard = false;
    bool m_markColoursApplied = false;
    int m_associatedAis = -1;
    int m_displayedMember = -1;
    int m_typeIndex = 22, m_statusIndex = 0, m_cargoIndex = 0;
    int m_shown = -1;            // the index the window was last shown on
};

}  // namespace orveld
