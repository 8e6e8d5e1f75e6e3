// Entry point of quarn3, the chart program: a single instance, the splash, every window of the
// program in its fixed order, the message loop and the recovery from a settings record that makes
// the start-up fail (see chartprogram/startup/ProgramEntry.h).
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/serial/SerialPort.h"

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <string>

namespace {

// The installation maps COMn to a device with ORVELD_COMn (e.g. ORVELD_COM1=/dev/ttyUSB0); without it
// COMn is /dev/ttyS(n-1).
void mapSerialDevicesFromEnvironment() {
    for (int n = orveld::serial::kFirstCom; n <= orveld::serial::kLastCom; ++n) {
        const std::string name = "ORVELD_COM" + std::to_string(n);
        if (const char* path = std::getenv(name.c_str()); path != nullptr && *path != '\0')
            orveld::serial::setDevicePath(n, path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mapSerialDevicesFromEnvironment();
    // The splash shows the chart engine's version, probed once when it is first shown.
    orveld::InstallChartEngineVersionProbe();
    const std::string commandLine = orveld::CommandLineOf(argc, argv);
    orveld::FormRegistry forms;
    orveld::RegisterProgramForms(forms);
    orveld::QtEntryHost host;
    return orveld::RunProgramEntry(host, forms, commandLine);
}
