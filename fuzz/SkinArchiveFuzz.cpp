// The skin archive as a damaged disk may leave it: any bytes, read as vok2.dat, give an entry or a result
// code, never a crash and never more data than the file holds; found entries are loaded as pictures.
#include "chartprogram/presentation/SkinArchive.h"
#include "platform/os/Paths.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string templ = (std::filesystem::temp_directory_path() / "orveld-fuzz-skin-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    g_folder = templ;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    });
    orveld::os::setProgramFolder(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(g_folder / "vok2.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* name : {"skin3B1.bmp", "skin3CM.bmp", "x", ""}) {
        std::int32_t length = -1;
        std::vector<std::uint8_t> bytes;
        const std::int32_t result = orveld::ReadSkinArchiveEntry("vok2.dat", name, length, bytes);
        if (result == orveld::kSkinOk && (bytes.size() != static_cast<std::size_t>(length) || bytes.size() > size)) std::abort();
        if (result != orveld::kSkinOk && result != orveld::kSkinInvalidData && result != orveld::kSkinNameNotFound) std::abort();
        QImage image;
        (void)orveld::LoadSkinGraphic(&image, "vok2.dat", name);
    }
    return 0;
}
