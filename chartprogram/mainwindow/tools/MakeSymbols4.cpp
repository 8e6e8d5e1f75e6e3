// make_symbols4 FILE: writes the program's symbol bitmap (data/default/symbols4.bmp).
#include "chartprogram/overlays/SymbolBitmap.h"

#include <cstdio>
#include <fstream>

// Builds the whole symbol bitmap in memory and writes it as binary to the one path given; exit
// code 2 means wrong arguments, 1 a failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_symbols4 FILE\n");
        return 2;
    }
    const std::string bytes = orveld::MakeSymbolBitmap();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
