// Entry point of Skylde, the repair tool of the object database: the wizard window over the program
// folder; SkyldeHelper is found beside this program's own file. The exit status is 1 after a repair that
// failed.
#include "platform/os/Paths.h"
#include "repair/skylde/TMainWin.h"
#include "platform/os/NumericLocale.h"

#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    QApplication::setApplicationName("Skylde");
    const std::filesystem::path helperFolder = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
    orveld::skylde::TMainWin window(orveld::os::programFolder(), helperFolder);
    window.show();
    const int result = QApplication::exec();
    // A failed repair reads as failed to whoever started the tool, too.
    return result != 0 ? result : window.tool().RepairFailed() ? 1 : 0;
}
