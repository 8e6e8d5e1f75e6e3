/*
 * Ties the main window's form to its network objects in two phases. The install phase opens
 * nothing: it fills callbacks of the supervision, the main tick, the exit and the start-up. The
 * start phase, run from the start-up callback or called directly, builds the endpoints with their
 * FTP server, then the remote command server, giving both callbacks into program state. The
 * install callbacks look up the endpoints and the remote server when they run and do nothing while
 * these are absent. The remote server admits peers by asking the endpoints, so it must go before
 * they do.
 */
#include "chartprogram/mainwindow/NetworkWiring.h"

#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/ExitSequence.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/RemoteCommandServer.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace orveld {

namespace {

constexpr int kBackupLinkSource = 1539;
constexpr int kBackupLinkAlert = 539;

// The third chart view as the remote command server sets it up.
class ServRemoteView final : public RemoteViewControl {
public:
    // Keeps the form, not the view: every call asks g_serv() again, so it does nothing while there
    // is no third view and reaches a new one without being rebuilt.
    explicit ServRemoteView(TForm1& form) : m_form(form) {}
    void BeginUpdate() override {
        if (MapView* v = m_form.g_serv()) v->BeginUpdate();
    }
    void EndUpdate() override {
        if (MapView* v = m_form.g_serv()) v->EndUpdate(false);
    }
    void SetCenter(GeoPoint centre) override {
        if (MapView* v = m_form.g_serv()) (void)v->SetCenter(&centre);
    }
    void CenterOnScreenPoint(int x, int y) override {
        if (MapView* v = m_form.g_serv()) (void)v->CenterOnScreenPoint(QPoint(x, y));
    }
    void SetScale(double scale) override {
        if (MapView* v = m_form.g_serv()) (void)v->SetScale(scale, 0);
    }
    void SetRotation(double degrees) override {
        if (MapView* v = m_form.g_serv()) (void)v->SetRotation(degrees);
    }
    void UseS52Presentation(bool s52) override {
        if (MapView* v = m_form.g_serv()) (void)v->UseS52Presentation(s52);
    }
    void SetColourScheme(int scheme) override {
        if (MapView* v = m_form.g_serv()) (void)v->SetColourScheme(scheme);
    }
    void SetDisplayCategory(int category) override {
        if (MapView* v = m_form.g_serv()) (void)v->SetDisplayCategory(category);
    }
    void ApplyInitialValues(const TMapViewSettings& settings) override {
        if (MapView* v = m_form.g_serv()) (void)v->ApplyInitialValues(settings);
    }
    void SetClassOverrides(const ClassOverrideTable& table) override {
        // The view is handed a pointer, so the table is copied into this object first; the pointer
        // then stays valid after the caller's table is gone, for as long as this object lives.
        m_overrides = table;
        if (MapView* v = m_form.g_serv()) v->SetClassOverrides(&m_overrides);
    }

private:
    TForm1& m_form;
    ClassOverrideTable m_overrides;
};

// The links' log lines go to the program's standard error, named by their link.
std::function<void(const std::string&)> logLines(const char* link) {
    // The callback keeps the bare pointer, so `link` must outlive it, as a string literal does.
    // With "network" and the text "closed" the line reads "quarn3 network: closed".
    return [link](const std::string& text) { std::fprintf(stderr, "quarn3 %s: %s\n", link, text.c_str()); };
}

void warn(const std::string& text, const std::string& caption) {
    os::showMessageBox(text, caption, os::MessageIcon::Warning);
}

}  // namespace

struct NetworkWiringAccess {
    static void install(TForm1& f);
    static void start(TForm1& f);
};

// Needs the supervision, main tick and exit objects to exist already, since they are used without
// a test. The callbacks hold the form by reference, so it must outlive them.
void NetworkWiringAccess::install(TForm1& f) {
    // The minute's opening, the count-downs, the tick's remote picture and the exit.
    SupervisionHooks& s = f.m_supervision->hooks();
    s.OpenNetworkInput = [&f] {
        if (f.m_network) f.m_network->OpenNetworkInput();
    };
    s.FtpQuit = [&f] {
        if (f.m_network) f.m_network->FtpQuit();
    };
    s.CloseStationLink = [&f] {
        if (f.m_network) f.m_network->CloseStationLink();
    };
    MainTickHooks& t = f.m_mainTick->hooks();
    t.ServeRemoteImage = [&f] {
        if (f.m_remote) f.m_remote->ServeRemoteImage();
    };
    // The remote server stops first because its peer check calls into the endpoints, whose sockets
    // are closed next.
    f.m_exit->hooks().CloseSockets = [&f] {
        if (f.m_remote) f.m_remote->Stop();
        if (f.m_network) f.m_network->CloseSockets();
    };
    // Only stores the call; no port is opened until the start-up runs this hook.
    f.m_startup.hooks().startServers = [&f] { start(f); };
}

void NetworkWiringAccess::start(TForm1& f) {
    NetworkEndpointSettings settings = NetworkEndpointSettingsFromProgram();
    NetworkEndpointHooks h;
    h.ServiceMode = [] { return mainWindowState().ServiceMode; };
    h.ShowWarning = warn;
    h.ImportReceivedTransfer = [](const std::string& path, const std::string& sender) {
        return userObjects().ImportReceivedTransfer(path, sender);
    };
    h.RouteReplicationActive = [] { return objectDatabase().RouteReplicationActive; };
    h.ClearBackupLinkAlert = [] {
        if (AlarmManager* a = GetAlarmManager()) a->ClearAlert(kBackupLinkSource, kBackupLinkAlert);
    };
    h.TransferPackagePath = [] { return userDataState().paths.targetPath; };
    h.DataFolder = [] { return os::mapPath("Data").string(); };
    h.Log = logLines("network");
    h.RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
    // The data tab's function list: its item 3 sends to the second other station; a finished transfer
    // chooses item 1 again.
    h.DataDirectionItem = [] { return dataTabState().functionItem; };
    h.SelectDataDirectionItem = [&f](int item) {
        DataTabState& d = dataTabState();
        // An index outside the list leaves the choice as it was: with four entries 3 is taken and
        // 4 ignored, and an empty list takes none. The tabs are refreshed either way.
        if (item >= 0 && item < static_cast<int>(d.functionItems.size())) d.functionItem = item;
        if (f.settingsTabs()) f.settingsTabs()->Refresh();
    };
    // An earlier remote server holds a plain pointer to the endpoints in its peer check, so it is
    // destroyed before the next line replaces them.
    f.m_remote.reset();
    f.m_network = std::make_unique<NetworkEndpoints>(std::move(settings), std::move(h), portTable());
    // A port that cannot be opened is logged and, in service mode, shown with what to change.
    (void)f.m_network->StartFtpServer();

    // Made before the remote server, whose RemoteView callback hands out a plain pointer to this
    // object.
    f.m_remoteView = std::make_unique<ServRemoteView>(f);
    RemoteCommandHooks r;
    r.CaptureScreen = [&f] {
        QImage image;
        if (QScreen* screen = QGuiApplication::primaryScreen()) image = screen->grabWindow(0).toImage();
        // Without a screen to read (offscreen), the main window's own picture.
        if (image.isNull()) image = f.grab().toImage();
        return image;
    };
    r.ScreenSize = [] {
        const MainWindowState& w = mainWindowState();
        // Both stored sizes must be positive: 1280 by 0 falls through to the primary screen's
        // size, and without a screen to 1920 by 1080.
        if (w.ScreenWidth > 0 && w.ScreenHeight > 0) return QSize(w.ScreenWidth, w.ScreenHeight);
        if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
        return QSize(1920, 1080);
    };
    // The adapter exists even without a chart view, so null is returned then to let the caller
    // tell the difference.
    r.RemoteView = [&f]() -> RemoteViewControl* { return f.g_serv() ? f.m_remoteView.get() : nullptr; };
    r.OwnShipPos = [] { return mainWindowState().own.OwnShipPos; };
    r.MainViewCentre = [] { return MainChartCentre().value_or(GeoPoint{}); };
    r.ColourScheme = [] { return paletteColours().ColourScheme; };
    r.ShowIpRqPanel = [](bool on) { dataPanels().setVisible(dataPanels().IpRqPanel, on); };
    r.SizeServerBitmap = [&f](int w, int h) {
        // Read before the resize, because the event below has to carry the previous size.
        const QSize old = f.ServPanel->size();
        f.ServPanel->resize(w, h);
        // The panel is hidden: its view learns the size now, not when it is shown.
        QResizeEvent event(QSize(w, h), old);
        // sendEvent delivers at once, so the handlers have run before the bitmap is replaced and
        // before a later paint call.
        QCoreApplication::sendEvent(f.ServPanel, &event);
        // The new image's pixels are uninitialised until ShowServerPicture stores a picture. A
        // zero width or height gives a null image.
        f.ServerBitmap = QImage(w, h, QImage::Format_RGB32);
    };
    r.PaintRemoteView = [&f] {
        // A null bitmap measures 0 by 0 and is raised to 1 by 1, so the painter gets a valid
        // image; 800 by 600 stays as it is. Painting goes to this separate image, and ServerBitmap
        // keeps its content.
        QImage image(f.ServerBitmap.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(QColor(163, 180, 183));
        // Without a view the plain fill is returned. The painter lives only inside this block, so
        // it has finished with the image before the return.
        if (MapView* v = f.g_serv()) {
            QPainter p(&image);
            (void)v->Paint(&p);
        }
        return image;
    };
    r.ShowServerPicture = [&f](const QImage& picture) {
        f.ServerBitmap = picture;
        // update() only schedules the repaint, so the picture is stored first and drawn when the
        // event loop gets to it.
        f.ServPanel->update();
    };
    r.ScreensFolder = [] { return os::mapPath("Screens").string(); };
    r.RouteReplicationActive = [] { return objectDatabase().RouteReplicationActive; };
    r.ReplicationCountdown = [] { return userDataState().routes.replicationCountdown; };
    r.CurrentRouteId = [] { return EditedRoute()->id; };
    r.ReadRouteRecord = [](std::uint32_t id, UserObjectRecord& out) {
        return userObjects().ReadObjectRecord(kObjectRoute, id, out);
    };
    r.RewriteRouteRecord = [](const UserObjectRecord& record) { return userObjects().RewriteObjectRecord(record); };
    r.ServiceMode = [] { return mainWindowState().ServiceMode; };
    r.ShowWarning = warn;
    r.Log = logLines("remote server");
    f.m_remote = std::make_unique<RemoteCommandServer>(std::move(r));
    // The peer check below keeps this plain pointer, so the endpoints must live as long as the
    // remote server can accept peers. Settings are read back through it because the local copy was
    // moved away above.
    NetworkEndpoints* net = f.m_network.get();
    QHostAddress own(QString::fromStdString(net->settings().ownAddress));
    if (own.isNull()) own = QHostAddress::AnyIPv4;
    (void)f.m_remote->Start([net](const QHostAddress& peer) { return net->AcceptedStationPeer(peer); }, own,
                            static_cast<std::uint16_t>(net->settings().stationPort));
}

void InstallNetworkEndpoints(TForm1& form) { NetworkWiringAccess::install(form); }

// Takes the same path as the start-up hook; calling it again drops the running remote server and
// builds both network objects anew from the current settings.
void StartNetworkServers(TForm1& form) { NetworkWiringAccess::start(form); }

}  // namespace orveld
