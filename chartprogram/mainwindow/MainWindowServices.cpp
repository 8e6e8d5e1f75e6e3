/*
 * Lets the start-up, settings and language code reach the main window and the program-wide records
 * without knowing either. The object registers itself under three interfaces, and each call is
 * then answered by the window, the stored settings image, the splash, the port table or the object
 * database. Saving the settings draws on both sides: liveState joins stored values with what the
 * window shows at that moment, and the chart override calls share one changed flag. Optional
 * partners such as the chart loader or the planning link are looked up at each call and skipped
 * when absent.
 */
#include "chartprogram/mainwindow/MainWindowServices.h"

#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/presentation/ChartSettingsFile.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

namespace orveld {

void MainWindowServices::install() {
    setSettingsHost(this);
    setLanguageMessageHost(this);
    setSystemInitServices(this);
}

// The three base parts lie within one object but can have different addresses, so each installed
// host is compared with the pointer of its own interface. A host that has since been replaced by
// another object stays installed.
void MainWindowServices::uninstall() {
    if (&settingsHost() == static_cast<SettingsHost*>(this)) setSettingsHost(nullptr);
    if (&languageMessageHost() == static_cast<LanguageMessageHost*>(this)) setLanguageMessageHost(nullptr);
    if (&systemInitServices() == static_cast<SystemInitServices*>(this)) setSystemInitServices(nullptr);
}

std::vector<std::pair<std::string, bool>> MainWindowServices::chartDatabaseEntries() const {
    return m_form.chartDatabaseEntries();
}

// Gives 0 when Qt has no primary screen. Qt measures in device-independent pixels, so with
// high-DPI scaling of 150 % in effect a screen 1920 pixels wide reads as 1280.
int MainWindowServices::screenWidth() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int MainWindowServices::screenHeight() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int MainWindowServices::chartEngineVersion() const { return ChartEngineVersion; }

bool MainWindowServices::presentationOverridesChanged() const { return ChartSettingsChanged; }

void MainWindowServices::chartLoaderInitialize() {
    if (TCIMainWin* loader = chartLoaderWindow()) loader->Initialize();
}

void MainWindowServices::writeClassOverrides(os::IniFile& chartSettings) { WriteAllClassOverrides(chartSettings); }

// The mark is cleared in a call of its own, not by writeClassOverrides, so a save that ends before
// this call leaves the sets marked for the next one.
void MainWindowServices::classOverridesSaved() { ChartSettingsChanged = false; }

void MainWindowServices::readClassOverrides(const os::IniFile& chartSettings) { ReadAllClassOverrides(chartSettings); }

// Until start-up is complete this returns false and leaves out untouched, since the window's
// buttons do not yet stand for the operator's choices.
bool MainWindowServices::liveState(LiveState& out) const {
    if (!m_form.startupComplete()) return false;
    namespace F = SettingsFields;
    // These six values are copied from the settings image as stored; the fields after them come
    // from the running program.
    const SettingsImage& s = settingsImage();
    out.copyDate = s.get(F::copy_after);
    out.conningMode = s.get(F::conning);
    out.routeSlot1 = s.get(F::route_slot1);
    out.routeSlot2 = s.get(F::route_slot2);
    out.routeSlot1State = s.get(F::route_slot1_state);
    out.routeSlot2State = s.get(F::route_slot2_state);
    const MainWindowState& w = mainWindowState();
    out.colourMode = paletteColours().ColourScheme;
    out.displayModeIndex = w.DispModeIndex;
    // Buttons are found by name, and a name that the window does not know reads as not down, so a
    // renamed button would be reported as released without any error.
    const auto down = [this](std::string_view name) {
        const QToolButton* b = m_form.toolButton(name);
        return b != nullptr && b->isChecked();
    };
    out.pastTrackButtonDown = down("TrackBtn");
    out.symbolButtonDown = down("SymbolBtn");
    out.aisButtonDown = down("AisBtn");
    out.radarTarget1ButtonDown = down("Arpa1Btn");
    out.radarTarget2ButtonDown = down("Arpa2Btn");
    return true;
}

bool MainWindowServices::startupComplete() const { return m_form.startupComplete(); }

// The folder is written only when a planning link exists; on false the caller's string keeps its
// old content.
bool MainWindowServices::planningLinkRouteFolder(std::string& folder) const {
    const PlanningStationLink* link = planningLinks().planning;
    if (link == nullptr) return false;
    folder = link->RouteLibrary();
    return true;
}

void MainWindowServices::setPlanningLinkRouteFolder(const std::string& folder) {
    if (PlanningStationLink* link = planningLinks().planning) link->SetRouteLibrary(folder);
}

// Qt gives index -1 when nothing is selected. In that case, or without a list, the result is false
// and neither output is changed.
bool MainWindowServices::selectedLanguage(int& index, std::string& entry) const {
    const QComboBox* list = m_form.cmbLanguage;
    if (!list || list->currentIndex() < 0) return false;
    index = list->currentIndex();
    entry = os::fromQString(list->currentText());
    return true;
}

void MainWindowServices::destroySplash() { DestroySplash(); }

void MainWindowServices::stopAllTimers() {
    m_form.StopAllTimers();
}

void MainWindowServices::exitAfterFatalMessage() { m_form.ExitExecute(nullptr); }

void MainWindowServices::showSplashInfo(const std::string& text) { SplashShowInfo(text); }

// Qt creates the native window on this call if the form has none yet, so asking for the handle can
// itself have an effect.
std::intptr_t MainWindowServices::applicationWindowHandle() const {
    return static_cast<std::intptr_t>(m_form.winId());
}

void MainWindowServices::showDraught(const std::string& text) { m_form.draughtLabel = text; }

// Lists the IPv4 addresses of this computer's network interfaces as text, in Qt's order and with
// the loopback address among them. IPv6 addresses are left out, and the list may be empty.
std::vector<std::string> MainWindowServices::hostAddresses() const {
    std::vector<std::string> out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) out.push_back(a.toString().toStdString());
    return out;
}

void MainWindowServices::setOwnAddress(const std::string& address) { m_form.ownAddress = address; }

void MainWindowServices::closeSerialPorts() { portTable().CloseComPorts(); }

void MainWindowServices::openUserDatabase(const DatabaseFileNames& names) {
    objectDatabase().OpenUserDatabase(names);
}

void MainWindowServices::closeUserDatabase() { objectDatabase().CloseUserDatabase(); }

void MainWindowServices::saveBearingList() { SaveNavBearingList(); }

void MainWindowServices::loadBearingList() { LoadNavBearingList(); }

}  // namespace orveld
