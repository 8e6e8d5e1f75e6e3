// The S-63 text files of a medium and of the system folder from any bytes. The first byte picks the file:
//   0 SERIAL.ENC   1 PRODUCTS.TXT   2 MEDIA.TXT   3 STATUS.LST   4 bases.dat (loaded and saved again)
//   5 one line each as an installed-cell line, a bases.dat line and a STATUS.LST line
#include "chartprogram/S63Loader/BaseMedia.h"
#include "chartprogram/S63Loader/MediaListing.h"
#include "chartprogram/S63Loader/ProductListing.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Records.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// One instance lives for the whole process, as a static in the fuzz entry, so later inputs
// overwrite the files of earlier ones. The destructor runs on a normal exit only; std::abort skips
// static destructors, so the file of a failing input stays on disk.
struct Workspace {
    std::filesystem::path dir;
    Workspace() {
        char tmpl[] = "/tmp/orveld-s63text-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const char* name, const std::uint8_t* data, std::size_t size) const {
        const auto path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        // With size 0 nothing is written, yet the file exists, so the readers also meet an empty
        // file.
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
        return path.string();
    }
};

}  // namespace

// A reader that refuses the input is a normal outcome. The run aborts when a reader reports
// success, which is 0 here, but leaves a result that breaks the rule tested in its case.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    if (size == 0) return 0;
    // A first byte of 11 gives 11 % 6 = 5 and lands in the default case.
    const int mode = data[0] % 6;
    ++data;
    --size;
    using namespace orveld;
    S63Manager manager;
    switch (mode) {
    case 0: {
        const int r = ReadSerialFile(manager.loadedMedium, ws.write("SERIAL.ENC", data, size));
        if (r == 0 && manager.loadedMedium.DataServer.size() != 2) std::abort();
        break;
    }
    case 1: {
        S63_ProductListing products;
        // Each product must be stored under the key that its own fields produce.
        if (products.Read(ws.write("PRODUCTS.TXT", data, size), "GB") == 0)
            for (const auto& [key, entry] : products.Products)
                if (key != entry.Key()) std::abort();
        break;
    }
    case 2: {
        manager.listing.Clear();
        if (manager.listing.ReadListingFile(ws.write("MEDIA.TXT", data, size)) == 0) {
            if (manager.listing.Volumes.empty()) std::abort();
            (void)manager.listing.MakeBaseEntry().Key();
        }
        break;
    }
    case 3: {
        S63_BaseListing status;
        if (status.ReadStatusList(ws.write("STATUS.LST", data, size)) == 0 && (!status.Loaded || status.Entries.empty()))
            std::abort();
        break;
    }
    case 4: {
        S63_BaseListing bases;
        // Whatever loads must also save, and the saved file must load again. The entries of the
        // two lists are not compared.
        if (bases.Load(ws.write("bases.dat", data, size)) == 0) {
            const std::string out = (ws.dir / "bases.out").string();
            if (bases.Save(out) != 0) std::abort();
            S63_BaseListing again;
            if (again.Load(out) != 0) std::abort();
        }
        break;
    }
    default: {
        const std::string_view line(reinterpret_cast<const char*>(data), size);
        S57_VerifyData d;
        // An accepted line must still parse after being formatted from the parsed data.
        if (ParseContentsLine(d, line) == 0) {
            S57_VerifyData back;
            if (ParseContentsLine(back, FormatContentsLine(d)) != 0) std::abort();
        }
        // One entry takes both readings in turn, so the status line is read over whatever the
        // first reading left, and Key() must cope with the result.
        S63_BaseEntry e;
        (void)e.FromLine(line);
        (void)e.FromStatusLine(line);
        (void)e.Key();
        break;
    }
    }
    return 0;
}
