// make_demo_voyage FILE: writes the demonstration voyage (data/default/demo/voyage.nmea).
#include "testing/demo/DemoVoyage.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_voyage FILE\n");
        return 2;
    }
    // Binary mode leaves the CR LF line ends as generated on every platform.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const std::string text = orveld::demo::MakeDemoVoyage();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open also leaves the stream in its failed state, so this one test reports that too.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
