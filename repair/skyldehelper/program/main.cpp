// Entry point of SkyldeHelper, the rebuild program that Skylde starts with the single argument
// "DoRebuild" (and, by hand, the program folder after it): washes the object database of the program folder and ends with 0 when the new files are
// in place, 1 when the wash or the move failed, 2 when started without "DoRebuild" (nothing done).
#include "platform/os/Paths.h"
#include "repair/DataWash.h"
#include "repair/skyldehelper/TMainWin.h"
#include "platform/os/NumericLocale.h"

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    QApplication::setApplicationName("SkyldeHelper");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    std::error_code ec;
    const std::filesystem::path folder = orveld::repair::HelperProgramFolder(
        arguments, std::getenv("ORVELD_HOME"), std::filesystem::current_path(ec), orveld::os::programFolder());
    orveld::skyldehelper::TMainWin window(folder, arguments);
    QObject::connect(&window, &orveld::skyldehelper::TMainWin::runFinished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    QApplication::exec();
    return window.exitCode();
}
