// make_skinarchive: writes a skin archive (vok2.dat) from BMP files; each entry is named after its file
// ("skin3B1.bmp"). Exit status 0 when the archive was written, 1 otherwise (with the reason on stderr).
//
//   make_skinarchive vok2.dat skin3B1.bmp skin3B3.bmp skin3BM.bmp skin3C1.bmp skin3C3.bmp skin3CM.bmp
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "chartprogram/presentation/SkinArchive.h"
#include "platform/os/Paths.h"

namespace {

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "Usage: make_skinarchive ARCHIVE BITMAP...\n"
                 "Writes the skin archive ARCHIVE holding each BITMAP (a Windows .bmp file) under its file name.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc < 3) {
        usage(stderr);
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path file(argv[i]);
        std::string bytes;
        if (!orveld::os::readWholeFile(file, bytes)) {
            std::fprintf(stderr, "make_skinarchive: cannot read %s\n", argv[i]);
            return 1;
        }
        // A BMP file begins with "BM" and its 14-byte file header, whose size field gives the file's size.
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
            std::fprintf(stderr, "make_skinarchive: %s is not a BMP file\n", argv[i]);
            return 1;
        }
        entries.emplace_back(file.filename().string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    std::string error;
    if (!orveld::WriteSkinArchive(argv[1], entries, &error)) {
        std::fprintf(stderr, "make_skinarchive: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
