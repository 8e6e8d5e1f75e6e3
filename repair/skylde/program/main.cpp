// Entry point of Skylde, the repair tool of the object database: the wizard window over the program
// folder; SkyldeHelper is found beside this program's own file.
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
    return QApplication::exec();
}
