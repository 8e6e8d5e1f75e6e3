#include "chartprogram/startup/ProgramEntry.h"

#include "chartprogram/startup/LanguageFiles.h"

#include "chartprogram/startup/Splash.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/TerminationSignals.h"
#include "platform/os/TextCodec.h"
#include "platform/os/WindowDirectory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <system_error>

namespace orveld {

bool FormsCreated = false;
std::int32_t SettingsStatus = -1;

namespace {

// The host whose message loop the entry is running; the target of HandleApplicationException.
EntryHost* g_loopHost = nullptr;

class LoopHostScope {
public:
    explicit LoopHostScope(EntryHost& host) : m_previous(g_loopHost) { g_loopHost = &host; }
    ~LoopHostScope() { g_loopHost = m_previous; }
    LoopHostScope(const LoopHostScope&) = delete;
    LoopHostScope& operator=(const LoopHostScope&) = delete;

private:
    EntryHost* m_previous;
};

std::string describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown exception";
}

// Step 11: an exception ended steps 3 to 10.
void recoverFromException(EntryHost& host, const std::string& message) {
    try {
        // The topmost splash would hide the box, as it would any other message of the start-up.
        host.destroySplash();
        if (SettingsStatus == kSettingsBeingApplied) {
            // The stored settings could not be applied: the next start runs on the defaults.
            os::showMessageBox("Loading defaut. RESTART Orveld !", "Corrupted setup parameters",
                               os::MessageIcon::Error);
            std::error_code ec;
            std::filesystem::remove(os::mapPath(kSettingsRecordFile), ec);
            if (ec) std::fprintf(stderr, "quarn3: cannot delete the settings record: %s\n", ec.message().c_str());
        } else {
            host.showException(message);
        }
    } catch (...) {
        // The report itself failed; the entry still ends normally.
        std::fprintf(stderr, "quarn3: %s\n", message.c_str());
    }
}

// Hints stay kHintHidePauseMs before they are hidden (Qt's own time grows with the text length).
class HintPauseFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty()) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), kHintHidePauseMs);
        return true;
    }
};

}  // namespace

// ---- FormRegistry -----------------------------------------------------------------------------

bool FormRegistry::add(std::string_view className, Factory factory) {
    if (!factory) return false;
    if (std::find(kFormCreationOrder.begin(), kFormCreationOrder.end(), className) == kFormCreationOrder.end())
        return false;
    for (const auto& entry : m_factories)
        if (entry.first == className) return false;
    m_factories.emplace_back(std::string(className), std::move(factory));
    return true;
}

FormRegistry::Factory FormRegistry::factory(std::string_view className) const {
    for (const auto& entry : m_factories)
        if (entry.first == className) return entry.second;
    return {};
}

std::vector<std::string_view> FormRegistry::creationOrder() const {
    std::vector<std::string_view> order;
    for (std::string_view name : kFormCreationOrder)
        if (factory(name)) order.push_back(name);
    return order;
}

// ---- Command line -----------------------------------------------------------------------------

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

bool CommandLineHasNoSplash(std::string_view commandLine) {
    std::string upper(commandLine);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(kNoSplashSwitch) != std::string::npos;
}

// ---- Entry sequence ---------------------------------------------------------------------------

int RunProgramEntry(EntryHost& host, const FormRegistry& forms, std::string_view commandLine) {
    // 1. A copy that has reached its title step is running. The refusal is told and ends with a status
    // of its own, so that neither the operator nor a start script takes it for a run that ended.
    auto alreadyRunning = [] {
        os::showMessageBox(kAlreadyRunningMessage, "Error !", os::MessageIcon::Warning);
        return kExitAlreadyRunning;
    };
    if (host.findWindow(kApplicationWindowClass, kApplicationTitle)) return alreadyRunning();
    // 2. The configuration program is open.
    if (host.findWindow(kApplicationWindowClass, kSetupTitle)) {
        os::showMessageBox("Stop Setup and try again!", "Error !", os::MessageIcon::Warning);
        return kExitSetupOpen;
    }

    try {
        host.initialiseApplication();                                  // 3
        if (!CommandLineHasNoSplash(commandLine)) host.createSplash();  // 4
        // The splash's show probes the engine and SDK versions; without it they are probed here, or the
        // SDK's overlay and loader branches would stay off for the whole run.
        else (void)SplashEngineVersion();
        host.setApplicationTitle(kApplicationTitle);                   // 5
        // Two copies started together both pass step 1; the one whose title the other already holds
        // ends as step 1 would have ended it. A refusal with no other copy to be found (an unusable
        // window folder) lets the start-up go on.
        if (!host.applicationRegistered() && host.findWindow(kApplicationWindowClass, kApplicationTitle)) {
            host.destroySplash();
            return alreadyRunning();
        }
        host.showInfo("Create UI forms");                              // 6
        for (std::string_view name : forms.creationOrder())            // 7
            host.createForm(name, forms.factory(name));
        FormsCreated = true;                                           // 8
        host.showInfo("Run application");                              // 9
        LoopHostScope scope(host);
        host.runMessageLoop();                                         // 10
    } catch (const std::exception& e) {                                // 11
        recoverFromException(host, e.what());
    } catch (...) {
        recoverFromException(host, "Unknown exception");
    }

    host.destroySplash();                                              // 12
    // A fatal message ended the program: a start script or service manager must see the failure.
    return FatalStop() ? kExitFatalStop : 0;
}

void HandleApplicationException(std::exception_ptr error) {
    if (g_loopHost && SettingsStatus == kSettingsBeingApplied) {
        g_loopHost->endMessageLoop(std::move(error));
        return;
    }
    const std::string message = describe(error);
    try {
        if (g_loopHost)
            g_loopHost->showException(message);
        else
            os::showMessageBox(message, kApplicationTitle, os::MessageIcon::Error);
    } catch (...) {
        std::fprintf(stderr, "quarn3: %s\n", message.c_str());
    }
}

CopyDataHandler& copyDataHandler() {
    static CopyDataHandler handler;
    return handler;
}

// ---- QtEntryHost ------------------------------------------------------------------------------

struct QtEntryHost::Impl {
    std::vector<std::unique_ptr<QWidget>> forms;
    QWidget* mainForm = nullptr;
    std::unique_ptr<os::WindowRegistration> registration;
    std::unique_ptr<HintPauseFilter> hintFilter;
    std::exception_ptr loopError;

    ~Impl() {
        // Windows go in reverse order of creation, the main window last.
        while (!forms.empty()) forms.pop_back();
        if (hintFilter && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(hintFilter.get());
    }
};

QtEntryHost::QtEntryHost() : d(std::make_unique<Impl>()) {}
QtEntryHost::~QtEntryHost() = default;

bool QtEntryHost::findWindow(std::string_view windowClass, std::string_view title) {
    return os::WindowDirectory::find(windowClass, title);
}

void QtEntryHost::initialiseApplication() {
    if (!d->hintFilter && QCoreApplication::instance()) {
        d->hintFilter = std::make_unique<HintPauseFilter>();
        QCoreApplication::instance()->installEventFilter(d->hintFilter.get());
    }
}

void QtEntryHost::createSplash() {
    if (!frmSplash) frmSplash = new TfrmSplash;
    frmSplash->show();
    QCoreApplication::processEvents();
}

void QtEntryHost::setApplicationTitle(std::string_view title) {
    QCoreApplication::setApplicationName(os::toQString(title));
    d->registration = std::make_unique<os::WindowRegistration>(kApplicationWindowClass, title);
    if (!d->registration->registered())
        std::fprintf(stderr, "quarn3: the application window could not be registered\n");
    // Another program (the keyboard bridge) asking the application to close: the main window closes,
    // which runs its exit command.
    d->registration->onCloseRequest = [impl = d.get()] {
        if (impl->mainForm) impl->mainForm->close();
    };
    // Another program asking the application to come forward: the main window shows maximised, in front.
    d->registration->onActivateRequest = [impl = d.get()] {
        if (!impl->mainForm) return;
        impl->mainForm->showMaximized();
        impl->mainForm->raise();
        impl->mainForm->activateWindow();
    };
    d->registration->onCopyDataFrom = [](std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from) {
        if (const auto& handler = copyDataHandler()) handler(id, bytes, from);
        return std::uint8_t{0};
    };
}

bool QtEntryHost::applicationRegistered() const {
    return d->registration && d->registration->registered();
}

void QtEntryHost::showInfo(std::string_view text) {
    SplashShowInfo(text);
}

void QtEntryHost::createForm(std::string_view, const FormRegistry::Factory& factory) {
    if (!factory) return;
    std::unique_ptr<QWidget> form = factory();
    if (!form) return;
    if (!d->mainForm)
        d->mainForm = form.get();
    else
        form->setAttribute(Qt::WA_QuitOnClose, false);   // only closing the main window ends the program
    d->forms.push_back(std::move(form));
}

void ShowMaximisedAtScreenSize(QWidget& window) {
    if (QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.show();
}

double MillisecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat: the start in clock ticks after boot, on the clock CLOCK_BOOTTIME reads.
    std::ifstream in("/proc/self/stat");
    std::string stat;
    if (!std::getline(in, stat)) return 0;
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (startTicks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

void QtEntryHost::runMessageLoop() {
    d->loopError = nullptr;
    // The main window opens maximised at its final size (the start-up's "Maximize" step finds it so).
    if (d->mainForm) ShowMaximisedAtScreenSize(*d->mainForm);
    // The splash stays above the main window also where no window manager keeps it on top.
    if (frmSplash && frmSplash->isVisible()) frmSplash->raise();
    // A stop by the system (shutdown, a service manager, the end of the session) ends the program as a
    // close request does: through the main window's exit command, which saves the settings and closes the
    // files, not cut off in the middle of a write.
    const os::TerminationSignals stop([impl = d.get()](int signalNumber) {
        std::fprintf(stderr, "quarn3: signal %d: ending through the exit command\n", signalNumber);
        if (impl->mainForm) impl->mainForm->close();
        else QCoreApplication::quit();
    });
    QApplication::exec();
    if (d->loopError) std::rethrow_exception(std::exchange(d->loopError, nullptr));
}

void QtEntryHost::endMessageLoop(std::exception_ptr error) {
    d->loopError = std::move(error);
    QCoreApplication::exit(1);
}

void QtEntryHost::showException(std::string_view message) {
    os::showMessageBox(message, kApplicationTitle, os::MessageIcon::Error);
}

void QtEntryHost::destroySplash() {
    DestroySplash();
}

QWidget* QtEntryHost::mainForm() const {
    return d->mainForm;
}

std::size_t QtEntryHost::formCount() const {
    return d->forms.size();
}

}  // namespace orveld
