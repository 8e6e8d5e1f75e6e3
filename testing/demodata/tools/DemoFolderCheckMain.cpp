// demo_folder_check --home FOLDER: whether scripts/run's program folder holds what each feature of the
// demonstration needs (DemoFolderCheck.h); one line per feature, exit status 1 when one is missing.
#include "platform/os/Clock.h"
#include "testing/demodata/DemoFolderCheck.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "--home") {
        std::fprintf(stderr, "usage: demo_folder_check --home FOLDER\n");
        return 2;
    }
    // It draws nothing on a screen (the fonts and pictures it checks need only a GUI application): without
    // a platform chosen it runs offscreen, so it also runs where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool all = true;
    for (const auto& c : orveld::demo::CheckDemoFolder(argv[2], orveld::os::toDateValue(orveld::os::clock().nowUtc()))) {
        std::printf("%-20s %s  %s\n", c.feature.c_str(), c.ok ? "ok     " : "MISSING", c.detail.c_str());
        all = all && c.ok;
    }
    std::printf(all ? "every feature has its data\n" : "a feature lacks its data\n");
    return all ? 0 : 1;
}
