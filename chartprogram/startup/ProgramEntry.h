// Program entry of quarn3: the single-instance test, the refusal while the configuration program runs,
// the splash, the creation of every window in one fixed order, the message loop and the recovery from a
// settings record that makes the start-up fail.
//
// The sequence runs against an EntryHost (the window system and the message loop), so tests drive it
// with a fake host; QtEntryHost is the real one. Windows are registered by class name in a
// FormRegistry; the entry creates those that are registered, in the order of kFormCreationOrder, and
// skips the others.
//
// Thread safety: main (GUI) thread only; FormsCreated and SettingsStatus are main-thread state.
//
// Example (main.cpp):
//   QApplication app(argc, argv);
//   orveld::FormRegistry forms;
//   forms.add("TForm1", [] { return std::make_unique<orveld::TForm1>(); });
//   orveld::QtEntryHost host;
//   return orveld::RunProgramEntry(host, forms, orveld::CommandLineOf(argc, argv));
#pragma once

#include "platform/os/WindowDirectory.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace orveld {

// Set by the entry after the last window was created; the main window's timers do nothing while it
// is false (its start-up timer clears it while it applies the stored settings).
extern bool FormsCreated;
// -1 at start; 99 while the main window applies the stored settings to its controls.
extern std::int32_t SettingsStatus;
inline constexpr std::int32_t kSettingsBeingApplied = 99;

// Window class and titles of the single-instance test and the refusal while Setup is open.
inline constexpr std::string_view kApplicationWindowClass = "TApplication";
inline constexpr std::string_view kApplicationTitle = "Orveld";
inline constexpr std::string_view kSetupTitle = "Orveld Setup";
inline constexpr std::string_view kNoSplashSwitch = "/NOSPLASH";
// Time a hint (tool tip) stays before it is hidden.
inline constexpr int kHintHidePauseMs = 8000;
// The settings record that the recovery deletes.
inline constexpr std::string_view kSettingsRecordFile = ".\\dta4.res";

// Every window of the program, in the order the entry creates them; the first becomes the main window.
inline constexpr std::array<std::string_view, 50> kFormCreationOrder = {
    "TForm1",            "TSymbDlg",          "TArpaDlg",          "TTrackDlg",       "TDbObj",
    "TQueryDlg",         "TPositionDlg",      "TSimDlg",           "TSarDlg",         "TWpDlg",
    "TTideWin",          "TCM93Inspector",    "TAisDbDlg",         "TReplayDlg",      "TDlgFileEdit",
    "TSetupPort",        "TAlarmDlg",         "TDockingForm",      "TLegend",         "TMarCalc",
    "TListDlg",          "TFormMUModifiedBy", "TFormMUMessage",    "TInt1Dic",        "TAlarmList",
    "TAPForm",           "TRadarDlg",         "TSupplementaryDlg", "TdlgDBexport",    "TCRoutesDlg",
    "TObjPic",           "TWeatherDlg2",      "TDlgCopy",          "TNavtexDlg",      "TAisListDlg",
    "TPiracyInfo",       "TBrgList",          "TSWRoutingDlg",     "TFormMU",         "TUpdateMsgDlg",
    "TFormCCNewDBName",  "TFormCCErrorReport", "TFormCC",          "TDavodoAIOInspector", "TZocDlg",
    "TScreenDlg",        "TEtaList",          "TFormReadme",       "TCIMainWin",      "TViewGroupsDlg",
};

// The windows that exist in this build, by class name. A window slots into the creation order by its
// name; names outside kFormCreationOrder are refused.
class FormRegistry {
public:
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    // False when the name is not a window of the creation order or is registered already.
    bool add(std::string_view className, Factory factory);
    // The factory of that window, or an empty function when it is not built.
    [[nodiscard]] Factory factory(std::string_view className) const;
    // The registered windows in creation order.
    [[nodiscard]] std::vector<std::string_view> creationOrder() const;

private:
    std::vector<std::pair<std::string, Factory>> m_factories;
};

// What the entry sequence needs from the window system.
class EntryHost {
public:
    virtual ~EntryHost() = default;
    // A top-level window of that class and title is registered (by this or another program).
    [[nodiscard]] virtual bool findWindow(std::string_view windowClass, std::string_view title) = 0;
    // Initialises the application object; hints stay kHintHidePauseMs.
    virtual void initialiseApplication() = 0;
    // Creates frmSplash, shows it and processes the pending window messages once.
    virtual void createSplash() = 0;
    // Gives the application its title; from then on findWindow(kApplicationWindowClass, title) finds it.
    virtual void setApplicationTitle(std::string_view title) = 0;
    // The title of setApplicationTitle() is registered to this program (false when the registration
    // was refused, for instance because another copy holds the title).
    [[nodiscard]] virtual bool applicationRegistered() const = 0;
    // TfrmSplash::ShowInfo through the shared pointer, only when a splash exists.
    virtual void showInfo(std::string_view text) = 0;
    // Creates one window as an application form; the first one becomes the main window.
    virtual void createForm(std::string_view className, const FormRegistry::Factory& factory) = 0;
    // Runs the message loop until the program ends; an exception that ended the loop is rethrown here.
    virtual void runMessageLoop() = 0;
    // Ends the message loop because of an exception; runMessageLoop() rethrows it.
    virtual void endMessageLoop(std::exception_ptr error) = 0;
    // The application's standard exception display.
    virtual void showException(std::string_view message) = 0;
    // Destroys frmSplash when it still exists and empties the shared pointer.
    virtual void destroySplash() = 0;
};

// The whole command line as one text: the arguments joined by blanks.
[[nodiscard]] std::string CommandLineOf(int argc, const char* const* argv);
// True when "/NOSPLASH" occurs anywhere in the command line, in any letter case.
[[nodiscard]] bool CommandLineHasNoSplash(std::string_view commandLine);

// Exit statuses of the entry: 0 after a normal run.
inline constexpr int kExitFatalStop = 1;        // a fatal message ended the program
inline constexpr int kExitAlreadyRunning = 2;   // another copy of the chart program runs (for this user)
inline constexpr int kExitSetupOpen = 3;        // the configuration program is open
inline constexpr std::string_view kAlreadyRunningMessage = "The chart program Orveld is already running.";

// The entry sequence; returns the program's exit status (above).
int RunProgramEntry(EntryHost& host, const FormRegistry& forms, std::string_view commandLine);

// The application's handling of an exception caught at the boundary of a timer or message handler.
// While SettingsStatus is 99 (the stored settings could not be applied) it ends the message loop, and
// the entry deletes the settings record; any other exception goes to the standard exception display
// and the program goes on. Outside the message loop of the entry it is always shown.
void HandleApplicationException(std::exception_ptr error);

// Where the application window's copy-data messages go, with their sender as the window directory proved
// it (the main window installs its handler; empty: they are dropped). The window directory has already
// refused senders of another user. The sender's reply is 0, as the main window sets none.
using CopyDataHandler = std::function<void(std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from)>;
[[nodiscard]] CopyDataHandler& copyDataHandler();

// Shows a main window maximised at its screen's working area from its first show: the window appears at
// its final size, so that nothing in it is laid out or drawn first at a passing size (without a window
// manager nobody else would give it that size; with one, the maximised state comes with the window).
void ShowMaximisedAtScreenSize(QWidget& window);

// Milliseconds since the process started (its start time as the kernel recorded it); 0 when unknown.
[[nodiscard]] double MillisecondsSinceProcessStart();

// The real host: Qt widgets, platform window directory and message boxes. Owns the windows it creates
// and destroys them in reverse order of creation.
class QtEntryHost : public EntryHost {
public:
    QtEntryHost();
    ~QtEntryHost() override;
    QtEntryHost(const QtEntryHost&) = delete;
    QtEntryHost& operator=(const QtEntryHost&) = delete;

    bool findWindow(std::string_view windowClass, std::string_view title) override;
    void initialiseApplication() override;
    void createSplash() override;
    void setApplicationTitle(std::string_view title) override;
    bool applicationRegistered() const override;
    void showInfo(std::string_view text) override;
    void createForm(std::string_view className, const FormRegistry::Factory& factory) override;
    void runMessageLoop() override;
    void endMessageLoop(std::exception_ptr error) override;
    void showException(std::string_view message) override;
    void destroySplash() override;

    // The main window (the first form created), or nullptr.
    [[nodiscard]] QWidget* mainForm() const;
    // Number of windows created so far.
    [[nodiscard]] std::size_t formCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld
