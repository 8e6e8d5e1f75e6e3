// Entry point of quarn3, the chart program: a single instance, the splash, every window of the
// program in its fixed order, the message loop and the recovery from a settings record that makes
// the start-up fail (see chartprogram/startup/ProgramEntry.h).
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/serial/SerialPort.h"
#include "platform/os/NumericLocale.h"
#include "platform/weather/GribReadApart.h"

#include <QtWidgets/QApplication>

#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    // COMn is the device named by ORVELD_COMn where the installation sets one.
    orveld::serial::mapSerialDevicesFromEnvironment();
    // Forecasts are read by the reading program beside this one: a fault in the GRIB decoder ends that
    // program, and the file is told as damaged.
    orveld::weather::setGribReaderProgram(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                          orveld::weather::kGribReaderProgramName);
    // The exit waits for a weather load in progress: its reader is ended first, so that a reader that hangs
    // in the decoder cannot hold the exit.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { orveld::weather::endGribReading(); });
    // The splash shows the chart engine's version, probed once when it is first shown.
    orveld::InstallChartEngineVersionProbe();
    // Every chart view holds the information overlay's layer manager (the main view lists the AIO cells).
    orveld::davodo::InstallAioLayerManagerFactory();
    const std::string commandLine = orveld::CommandLineOf(argc, argv);
    orveld::FormRegistry forms;
    orveld::RegisterProgramForms(forms);
    // The AIO notices window lives in the information overlay's folder; its main-window side is the wiring.
    forms.add("TDavodoAIOInspector",
              [] { return std::make_unique<orveld::TDavodoAIOInspector>(std::make_unique<orveld::AioNoticesWiring>()); });
    orveld::QtEntryHost host;
    return orveld::RunProgramEntry(host, forms, commandLine);
}
