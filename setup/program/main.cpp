// Entry point of Setup, the configuration program: one instance, never beside the chart program; the
// main window, the wait window and the log window; the message loop.
#include "platform/os/MessageBox.h"
#include "platform/os/WindowDirectory.h"
#include "platform/serial/SerialPort.h"
#include "setup/SetupEntry.h"
#include "setup/SetupSettings.h"
#include "setup/TForm1.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// COMn is the device named by ORVELD_COMn (as for the chart program), else /dev/ttyS(n-1).
void mapSerialDevicesFromEnvironment() {
    for (int n = orveld::serial::kFirstCom; n <= orveld::serial::kLastCom; ++n) {
        const std::string name = "ORVELD_COM" + std::to_string(n);
        if (const char* path = std::getenv(name.c_str()); path != nullptr && *path != '\0')
            orveld::serial::setDevicePath(n, path);
    }
}

class QtSetupHost : public orveld::setup::SetupEntryHost {
public:
    bool findWindow(std::string_view title) override {
        return orveld::os::WindowDirectory::find("TApplication", title);
    }
    void showError(std::string_view text, std::string_view caption) override {
        orveld::os::showMessageBox(text, caption, orveld::os::MessageIcon::Warning);
    }
    int runApplication() override {
        QApplication::setApplicationName(orveld::setup::kSetupTitle);
        orveld::os::WindowRegistration registration("TApplication", orveld::setup::kSetupTitle);
        if (!registration.registered()) std::fprintf(stderr, "Setup: the application window could not be registered\n");
        orveld::setup::TForm1 form;
        form.show();
        return QApplication::exec();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mapSerialDevicesFromEnvironment();
    QtSetupHost host;
    return orveld::setup::RunSetupEntry(host);
}
