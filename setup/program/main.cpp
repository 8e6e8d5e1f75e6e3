// Entry point of Setup, the configuration program: one instance, never beside the chart program; the
// main window, the wait window and the log window; the message loop.
#include "platform/os/MessageBox.h"
#include "platform/os/WindowDirectory.h"
#include "platform/serial/SerialPort.h"
#include "setup/SetupEntry.h"
#include "setup/SetupSettings.h"
#include "setup/TForm1.h"
#include "platform/os/NumericLocale.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <string>

namespace {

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
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    // COMn is the device named by ORVELD_COMn where the installation sets one, as for the chart program.
    orveld::serial::mapSerialDevicesFromEnvironment();
    QtSetupHost host;
    return orveld::setup::RunSetupEntry(host);
}
