/*
 * Connects the AIS and radar target windows to the main window and the target table. The
 * constructor builds the buttons and menu entries and registers the object as target window host
 * and replay control. The set... methods then attach the dialogs, which receive the table, the
 * environment and this host through context structures. Button states are copied into the shared
 * environment, where the target code reads them, and each copy asks for a redraw. Most handlers
 * test their dialog pointer first, so the buttons can be used before the dialogs are attached.
 */
#include "chartprogram/mainwindow/TargetWindowsWiring.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/targets/TAisDbDlg.h"
#include "chartprogram/targets/TAisListDlg.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TSimDlg.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/TReplayDlg.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtGui/QAction>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QTimeEdit>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace orveld {

namespace {

constexpr char kSettingsFile[] = "Mirrow.ini";
constexpr char kRadarSection[] = "Setup";
constexpr char kDialogSection[] = "Dialogs";

// Numbers start at 1, so list index 0 is stored under "ais_destination_1". Reading and writing
// both build their keys here and so stay in step.
std::string destinationKey(int n) { return "ais_destination_" + std::to_string(n); }

// The tool bar owns the action it returns; callers keep a plain pointer and must not delete it.
QAction* checkable(QToolBar* bar, const char* name, const QString& text, const QString& tip) {
    QAction* a = bar->addAction(text);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setToolTip(tip);
    return a;
}

}  // namespace

// The form becomes the QObject parent and deletes this object with its other children. The
// environment and dispatcher are held by reference and must outlive it.
TargetWindowsWiring::TargetWindowsWiring(TForm1& form, TargetEnvironment& env, OtherSentenceDispatcher& dispatcher)
    : QObject(&form), m_form(form), m_env(env), m_dispatcher(dispatcher) {
    ToolBar1 = form.addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    // A right click on AisBtn is the AIS target list's: the bar offers no menu of its own.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    AisBtn = checkable(ToolBar1, "AisBtn", "AIS", "AIS targets (right click: AIS target list)");
    Arpa1Btn = checkable(ToolBar1, "Arpa1Btn", "ARPA 1", "Targets of radar 1");
    Arpa2Btn = checkable(ToolBar1, "Arpa2Btn", "ARPA 2", "Targets of radar 2");
    for (QAction* a : {AisBtn, Arpa1Btn, Arpa2Btn}) {
        // Checked before the signal is connected, so the three initial changes do not each call
        // buttonsChanged(). The one call near the end of the constructor publishes the starting
        // state.
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this] { buttonsChanged(); });
    }
    ToolBar1->addSeparator();
    btnAisDb = checkable(ToolBar1, "btnAisDb", "AIS DB", "AIS ship database");
    // Uses triggered, not toggled: setChecked() from code does not emit triggered, so releasing
    // the button in code does not run the click handler again.
    connect(btnAisDb, &QAction::triggered, this, [this](bool down) { btnAisDbClick(down); });
    // An action does not tell which mouse button was pressed, so the right click has to be caught
    // on the tool button widget itself.
    if (QWidget* button = ToolBar1->widgetForAction(AisBtn)) button->installEventFilter(this);

    QMenu* view = nullptr;
    // The search compares the raw text, ampersand included. A renamed or translated menu title
    // would not match, and a second View menu would be added.
    for (QAction* a : form.menuBar()->actions())
        if (a->menu() != nullptr && a->text() == QStringLiteral("&View")) view = a->menu();
    if (view == nullptr) view = form.menuBar()->addMenu(QStringLiteral("&View"));
    view->addSeparator();
    actAisList = view->addAction(QStringLiteral("AIS target list"));
    actAisList->setObjectName("actAisList");
    connect(actAisList, &QAction::triggered, this, [this] { AisBtnMouseDown(Qt::RightButton); });
    // The same action stands in the bar and in the menu, so both show one shared check mark and
    // lead to the same handler.
    view->addAction(btnAisDb);
    actOwnAis = view->addAction(QStringLiteral("Own ship AIS data"));
    actOwnAis->setObjectName("actOwnAis");
    connect(actOwnAis, &QAction::triggered, this, [this] { ShowOwnShipAisData(); });
    actSimTarget = view->addAction(QStringLiteral("New simulated target"));
    actSimTarget->setObjectName("actSimTarget");
    connect(actSimTarget, &QAction::triggered, this, [this] { NewSimulatedTarget(); });

    buttonsChanged();
    // Registered last, when the actions exist: host calls such as AisButtonDown() use them without
    // a null test.
    setTargetWindowHost(this);
    setReplayControl(this);
}

// Each global registration is withdrawn only while it still points here, so a successor that has
// already registered stays in place. When Qt deletes this as the form's child, TForm1's own part
// is already gone, so nothing here may use m_form.
TargetWindowsWiring::~TargetWindowsWiring() {
    if (&targetWindowHost() == this) setTargetWindowHost(nullptr);
    if (replayControl() == this) setReplayControl(nullptr);
    if (m_installedDialog != nullptr && m_env.dialog == m_installedDialog) m_env.dialog = nullptr;
}

// Copies all three states whichever button changed, then redraws, so the overlay is drawn with the
// new flags.
void TargetWindowsWiring::buttonsChanged() {
    // The association and the display filter of the target code read the same buttons.
    m_env.view.aisButtonDown = AisBtn->isChecked();
    m_env.view.arpa1ButtonDown = Arpa1Btn->isChecked();
    m_env.view.arpa2ButtonDown = Arpa2Btn->isChecked();
    RequestOverlayRedraw();
}

// The context holds plain pointers to this object and its environment and dispatcher; whoever
// keeps it must not outlive them.
TargetWindowContext TargetWindowsWiring::targetWindowContext() {
    TargetWindowContext c;
    c.table = &targetTable();
    c.env = &m_env;
    c.dispatcher = &m_dispatcher;
    c.host = this;
    return c;
}

AisTargetListContext TargetWindowsWiring::targetListContext() {
    AisTargetListContext c;
    c.table = &targetTable();
    c.env = &m_env;
    c.host = this;
    return c;
}

AisDatabaseSearchContext TargetWindowsWiring::databaseSearchContext() {
    AisDatabaseSearchContext c;
    c.host = this;
    return c;
}

SimulatedTargetContext TargetWindowsWiring::simulatedTargetContext() {
    SimulatedTargetContext c;
    c.table = &targetTable();
    c.host = this;
    // Both callbacks look at m_arpa when they run, not when the context is made, so the context
    // may be handed out before the target window is attached.
    c.targetWindowVisible = [this] { return m_arpa && m_arpa->model().view().visible; };
    c.closeTargetWindow = [this] {
        if (m_arpa) m_arpa->btnOKClick();
    };
    return c;
}

// Passing null detaches the window: the environment's dialog pointer is cleared and no signal is
// connected.
void TargetWindowsWiring::setTargetWindow(TArpaDlg* window) {
    m_arpa = window;
    m_env.dialog = window;
    // Remembers which dialog was put into the environment here, so that the destructor can tell
    // its own entry from one installed by other code.
    m_installedDialog = window;
    if (window == nullptr) return;
    if (m_sim) window->setSimulatedTargetDialog(m_sim);
    // The entry may destroy the window before the main window: the target code must not reach it then.
    connect(window, &QObject::destroyed, this, [this] {
        if (m_env.dialog == m_installedDialog) m_env.dialog = nullptr;
        m_installedDialog = nullptr;
    });
}

void TargetWindowsWiring::setTargetList(TAisListDlg* window) { m_list = window; }

TArpaDlg* TargetWindowsWiring::targetWindow() const { return m_arpa; }

TAisListDlg* TargetWindowsWiring::targetList() const { return m_list; }

void TargetWindowsWiring::setDatabaseSearch(TAisDbDlg* window) { m_search = window; }

// Together with setTargetWindow() this links the two dialogs whichever is attached first.
void TargetWindowsWiring::setSimulatedTargetDialog(TSimDlg* window) {
    m_sim = window;
    if (m_arpa) m_arpa->setSimulatedTargetDialog(window);
}

// A hidden list is skipped, so its rows are not refreshed by this tick until it is shown again.
void TargetWindowsWiring::tenSecondTick() {
    if (m_list && m_list->isVisible()) m_list->RefreshList();
}

void TargetWindowsWiring::supervisionTick() {
    if (!m_arpa || !m_arpa->model().view().visible) return;
    // Released, or taken by a new target (which clears the selection): the window has nothing to show.
    const int shown = targetTable().SelectedTarget;
    // The index test comes before the table access and guards it. A selection that is neither -1
    // nor a valid target index leaves the window open.
    if (shown == -1 || (TargetTable::IsTargetIndex(shown) && targetTable()[shown].id == -1)) m_arpa->Hide();
}

// Shared by the event filter and the menu entry, which passes the right button to get the same
// show or hide switch.
void TargetWindowsWiring::AisBtnMouseDown(Qt::MouseButton button) {
    if (button != Qt::RightButton || !m_list) return;
    if (m_list->isVisible()) {
        m_list->hide();
    } else {
        m_list->show();
        m_list->raise();
    }
}

void TargetWindowsWiring::btnAisDbClick(bool down) {
    if (!m_search) {
        // With no search window to open, the button springs back instead of staying down.
        btnAisDb->setChecked(false);
        return;
    }
    if (down) {
        m_search->show();
        m_search->raise();
    } else {
        m_search->hide();
    }
}

void TargetWindowsWiring::ShowTargetButtons() {
    for (QAction* a : {AisBtn, Arpa1Btn, Arpa2Btn}) {
        a->setVisible(true);
        a->setChecked(true);
    }
    // setChecked() emits toggled only on a real change. If all three were already down no handler
    // has run, so this call makes sure that the environment is up to date.
    buttonsChanged();
}

void TargetWindowsWiring::ShowOwnShipAisData() {
    if (!m_arpa) return;
    // The record the own transponder reports, as the AIS input shows it for a message or an alarm.
    targetTable()[kOwnAisSlot].kind = kTargetMessageSource;
    // The selection is set before ShowTarget(), which takes no target argument.
    targetTable().SelectedTarget = kOwnAisSlot;
    m_arpa->ShowTarget();
}

void TargetWindowsWiring::NewSimulatedTarget() {
    if (!m_sim) return;
    // The target window is hidden before the simulation dialog comes up, so the two are not opened
    // over each other from here.
    if (m_arpa && m_arpa->model().view().visible) m_arpa->Hide();
    m_sim->show();
    m_sim->raise();
}

bool TargetWindowsWiring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == ToolBar1->widgetForAction(AisBtn)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            AisBtnMouseDown(Qt::RightButton);
            // Returning true swallows the right press. Other presses go on to the tool button, so
            // a left click still toggles the AIS display.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- TargetWindowHost ----------------------------------------------------------------------------------------

bool TargetWindowsWiring::AisButtonDown() const { return AisBtn->isChecked(); }
bool TargetWindowsWiring::Arpa1ButtonDown() const { return Arpa1Btn->isChecked(); }
bool TargetWindowsWiring::Arpa2ButtonDown() const { return Arpa2Btn->isChecked(); }
// If the button was up, the toggled signal runs buttonsChanged(), so the environment follows
// without a further call.
void TargetWindowsWiring::PutAisButtonsDown() { AisBtn->setChecked(true); }
// This is the action's own visible flag; it does not tell whether the tool bar is on screen.
bool TargetWindowsWiring::Arpa1ButtonVisible() const { return Arpa1Btn->isVisible(); }

void TargetWindowsWiring::ShowArpa1Buttons() {
    Arpa1Btn->setVisible(true);
    ToolBar1->updateGeometry();
}

// Only the button comes up. The window is not hidden from here, since setChecked() does not emit
// triggered.
void TargetWindowsWiring::ReleaseAisDatabaseButton() { btnAisDb->setChecked(false); }

// Already called from the constructor through buttonsChanged(), so both the callback and the chart
// panel are tested before use.
void TargetWindowsWiring::RequestOverlayRedraw() {
    if (m_env.view.requestRedraw) m_env.view.requestRedraw(0);
    if (m_form.MapPanel != nullptr) m_form.MapPanel->update();
}

void TargetWindowsWiring::ReleaseAutoButtons() { m_form.SetAutoButtons(false); }

void TargetWindowsWiring::LayoutPanels() { m_form.LayoutPanels(); }

bool TargetWindowsWiring::VideoSwitched() const { return m_form.MonitorVideoSwitched; }

void TargetWindowsWiring::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

// Marks 1..6 of the scheme's palette (red, blue, green, yellow, magenta, black), so that the target
// window's colour panels follow day, dusk and night. The fixed mark colours (fixed colour presentation)
// are the day ones in every scheme: after dark the swatches show them dimmed, their hue kept.
std::array<TargetRgb, 6> TargetWindowsWiring::MarkColours() const {
    std::array<TargetRgb, 6> out{};
    const PaletteColours& p = paletteColours();
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Palette entry 0 is skipped: out[0] takes mark 1 and out[5] takes mark 6.
        const ColourValue c = DimmedForScheme(p.TargetMarkColours[i + 1], p.ColourScheme);
        // Swaps the lowest and third bytes, keeps the middle one and drops the top one: 0x00112233
        // becomes 0x332211.
        out[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return out;
}

int TargetWindowsWiring::MainWindowHeight() const { return m_form.height(); }
// Maps the top-left of the form's client area, so the window frame and title bar are not included.
int TargetWindowsWiring::MainWindowScreenX() const { return m_form.mapToGlobal(QPoint(0, 0)).x(); }
int TargetWindowsWiring::MainWindowScreenY() const { return m_form.mapToGlobal(QPoint(0, 0)).y(); }
// The chart box in the main window's coordinates: the windows place themselves against the window's top-left,
// and the menu bar, the target buttons' bar and the tool bar all stand above the chart box.
QRect TargetWindowsWiring::chartBox() const {
    // Without a chart panel the whole window counts as the chart: tool bar height and side bar
    // width become 0.
    if (m_form.MapPanel == nullptr) return {0, 0, m_form.width(), m_form.height()};
    return {m_form.MapPanel->mapTo(&m_form, QPoint(0, 0)), m_form.MapPanel->size()};
}
// The target window sits at the top of the chart, below the menu and the tool bar, beside a vertical tool bar.
int TargetWindowsWiring::ToolBarHeight() const { return chartBox().top(); }
int TargetWindowsWiring::SideBarWidth() const { return chartBox().left(); }
// Left plus width gives the first column past the chart. QRect::right() would be one less: with
// left 40 and width 800 this returns 840, not 839.
int TargetWindowsWiring::ChartAreaRight() const { return chartBox().left() + chartBox().width(); }
int TargetWindowsWiring::ChartPanelTop() const { return chartBox().top(); }

void TargetWindowsWiring::MoveMouseCursor(int x, int y) {
    if (m_form.MapPanel == nullptr || !m_form.isVisible()) return;
    // y counts from the top of the panel's parent, so the panel's offset is taken off before
    // mapping: with the panel at 60, y 200 becomes 140 inside it.
    QCursor::setPos(m_form.MapPanel->mapToGlobal(QPoint(x, y - m_form.MapPanel->y())));
}

// The namespace must be written out: inside the class the plain name finds this member, which
// takes no argument.
void TargetWindowsWiring::ReportOperatorActivity() { orveld::ReportOperatorActivity(0); }

bool TargetWindowsWiring::MainViewExists() const { return MainChartView() != nullptr; }

// Falls back to the own ship's position when the main view has no centre to give.
GeoPoint TargetWindowsWiring::MainViewCenter() const { return MainChartCentre().value_or(m_env.view.ownPosition); }

bool TargetWindowsWiring::IsGeoPointVisible(GeoPoint point) const {
    MapView* view = MainChartView();
    return view != nullptr && view->IsGeoPointVisible(point);
}

bool TargetWindowsWiring::SetCenter(GeoPoint point) {
    MapView* view = MainChartView();
    return view != nullptr && view->SetCenter(&point);
}

// Runs on the first call of RadarName() or ColourMarkSwitch(); later calls return the kept values
// without opening the file.
void TargetWindowsWiring::loadFixedSettings() const {
    if (m_fixedSettingsLoaded) return;
    // Read once: they change only with the configuration, while the chart program is not running.
    os::IniFile ini(os::mapPath(kSettingsFile));
    for (int radar = 1; radar <= 2; ++radar) {
        // Names are cut to 20 bytes. A missing or empty entry becomes "Radar 1" or "Radar 2", so
        // callers do not get an empty name.
        std::string name = ini.readString(kRadarSection, radar == 2 ? "Radar2Name" : "Radar1Name", "").substr(0, 20);
        m_radarNames[static_cast<std::size_t>(radar - 1)] = name.empty() ? "Radar " + std::to_string(radar) : name;
    }
    m_colourMarks = ini.readInteger(kDialogSection, "target_colour_marks", 1);
    m_fixedSettingsLoaded = true;
}

std::string TargetWindowsWiring::RadarName(int radar) const {
    loadFixedSettings();
    // Any number other than 2 yields the first radar's name, so the index stays in range.
    return m_radarNames[radar == 2 ? 1 : 0];
}

int TargetWindowsWiring::ColourMarkSwitch() const {
    loadFixedSettings();
    return m_colourMarks;
}

std::int32_t TargetWindowsWiring::PersonsOnBoard() const { return settingsImage().get(SettingsFields::ais_persons); }

void TargetWindowsWiring::SetPersonsOnBoard(std::int32_t persons) {
    settingsImage().set(SettingsFields::ais_persons, persons);
}

// Read from the file on each call, unlike the radar names, because SetDestinations() can change
// the entries while the program runs. Missing entries come back as empty strings, and long ones
// are cut to kDestinationLength.
std::array<std::string, kRememberedDestinations> TargetWindowsWiring::Destinations() const {
    os::IniFile ini(os::mapPath(kSettingsFile));
    std::array<std::string, kRememberedDestinations> list;
    for (int n = 1; n <= kRememberedDestinations; ++n)
        list[static_cast<std::size_t>(n - 1)] = ini.readString(kDialogSection, destinationKey(n), "").substr(0, kDestinationLength);
    return list;
}

void TargetWindowsWiring::SetDestinations(const std::array<std::string, kRememberedDestinations>& list) {
    os::IniFile ini(os::mapPath(kSettingsFile));
    // Every slot is written, empty ones too, so a shortened list overwrites the old entries
    // instead of leaving them behind.
    for (int n = 1; n <= kRememberedDestinations; ++n)
        ini.writeString(kDialogSection, destinationKey(n), list[static_cast<std::size_t>(n - 1)]);
    (void)ini.save();
}

void TargetWindowsWiring::RefreshAlertList() { m_form.refreshAlarmListIfVisible(); }

}  // namespace orveld

namespace orveld {

// Works the replay window as an operator would: open it, fill in date and time, press start. The
// fields must be set before btnStartClick(). Returns false if there is no replay window, otherwise
// whether a replay file is open afterwards.
bool TargetWindowsWiring::StartReplayAt(double dateTime) {
    m_form.btnReplayClick(true);
    auto* replay = qobject_cast<TReplayDlg*>(m_form.replayWindow());
    if (replay == nullptr) return false;
    const os::SystemTime p = os::fromDateValue(dateTime);
    replay->dtDate->setDate(QDate(p.year, p.month, p.day));
    // Seconds are dropped, so 14:37:52 starts the replay at 14:37:00.
    replay->dtTime->setTime(QTime(p.hour, p.minute));
    replay->btnStartClick();
    return ReplayFileOpen();
}

void TargetWindowsWiring::SetFollowedMmsi(std::int32_t mmsi) { m_form.followedTargetId = mmsi; }

}  // namespace orveld
