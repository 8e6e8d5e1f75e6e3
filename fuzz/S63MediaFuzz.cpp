// A chart medium from any bytes: six files (SERIAL.ENC, ENC_ROOT/CATALOG.031, INFO/STATUS.LST, MEDIA.TXT,
// INFO/PRODUCTS.TXT and a loose cell ENC_ROOT/GB100001.000) written into a medium folder and into its one
// volume folder B1, then read by the four readers: the medium reading (S-63, plain, AIO, header only),
// the volume listing, the product comparison and the cancelled cells with the medium's description.
//
// Input: for each file in that order, a 4-byte little-endian length and that many bytes (cut at the end
// of the input; an empty or missing file is not written).
#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S63Manager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Workspace {
    fs::path dir;
    Workspace() {
        char tmpl[] = "/tmp/orveld-s63media-XXXXXX";
        dir = mkdtemp(tmpl) ? fs::path(tmpl) : fs::temp_directory_path();
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

constexpr const char* kFiles[] = {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/STATUS.LST",
                                  "MEDIA.TXT",  "INFO/PRODUCTS.TXT",    "ENC_ROOT/GB100001.000"};

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    using namespace orveld;
    const fs::path medium = ws.dir / "medium";
    std::error_code ec;
    fs::remove_all(medium, ec);
    fs::create_directories(medium / "B1");
    std::size_t at = 0;
    for (const char* name : kFiles) {
        if (size - at < 4) break;
        std::size_t length = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<std::size_t>(data[at + 3]) << 24);
        at += 4;
        if (length > size - at) length = size - at;
        if (length > 0) {
            writeFile(medium / name, data + at, length);
            writeFile(medium / "B1" / name, data + at, length);
        }
        at += length;
    }

    S63Manager manager;
    const std::string folder = medium.string();
    for (int mode = 0; mode < 4; ++mode) {
        const int r = ReadMediaContents(manager.loadedMedium, folder, mode == 1, mode == 2, mode == 3);
        // A reading that succeeded always ran the authentication pass, and its score stays in range.
        if (r == 0 && !manager.loadedMedium.Authenticated) std::abort();
        if (r == 0 && (manager.loadedMedium.Confidence < -1 || manager.loadedMedium.Confidence > 10)) std::abort();
        (void)ConfidenceText(manager.loadedMedium);
        std::vector<std::string> lines;
        DescribeConfidence(manager.loadedMedium, &lines);
        (void)MediaSignerName(manager.loadedMedium);
        for (const auto& [name, cell] : manager.loadedMedium.Cells)
            if (!cell.Path.empty() && !IsInsideFolder(cell.Path, folder)) std::abort();
    }
    const int listed = manager.listing.Read(folder, true, false);
    if (listed == 0 && !manager.listing.Volumes.empty()) (void)manager.listing.Read(folder, false, true);
    int n = 0, u = 0, c = 0;
    (void)manager.listing.CountProductUpdates(n, u, c, {});
    std::vector<std::string> cancelled, replacements, lines;
    std::set<std::string> bases;
    (void)manager.ReadCancelledCells(cancelled, replacements, bases);
    if (cancelled.size() != replacements.size()) std::abort();
    manager.DescribeMedia(lines);
    return 0;
}
