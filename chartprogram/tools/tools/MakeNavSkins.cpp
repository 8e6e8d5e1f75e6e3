// Writes the docking and autopilot panels' skin archive (vok2.dat) and the anchor plot (Anchor.bmp) into a
// program folder: make_navskins <folder>.
#include "chartprogram/tools/NavSkins.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_navskins <program folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);   // fonts for the plot's lettering
    std::string error;
    if (!orveld::WriteNavSkins(argv[1], &error)) {
        std::fprintf(stderr, "make_navskins: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
