// Pirnel: turns the display calibration profile Color\HattelandDisplayProfile.ini of the program folder
// into Color\Auto_Monitor.cfg and the three Auto_S52 colour tables. No arguments and no console output;
// the result is the exit code (1 written, 0 no profile, negative: the failure, also shown in a
// "Calibration Error" box). On Linux the exit status is the result's low 8 bits (-4 gives 252).
//
// ORVELD_SYSFS_ROOT, when set, is the sysfs tree in which the graphics cards are looked up (for tests).
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "colourconverter/DisplayProfileConverter.h"
#include "platform/os/NumericLocale.h"

int main(int argc, char** argv)
{
    // Message boxes need a window system; without one their text goes to stderr.
    std::unique_ptr<QApplication> app;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"))
        app = std::make_unique<QApplication>(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point

    orveld::colourconverter::GraphicsCardDetector detector;
    if (const char* root = std::getenv("ORVELD_SYSFS_ROOT"); root && *root) {
        orveld::colourconverter::GraphicsCardSources sources;
        sources.sysRoot = root;
        detector = [sources](std::vector<std::string>& names) { return orveld::colourconverter::DetectGraphicsCards(names, sources); };
    }
    return orveld::colourconverter::RunPirnel(detector);
}
