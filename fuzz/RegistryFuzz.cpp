// Registry store file: any bytes must load, read and survive a write without a crash, and every
// value in memory after a write must read back the same from the saved file.
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// One scratch folder per run, removed at exit.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "orveld-regfuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        path = templ;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::filesystem::path scratchFile() {
    static const ScratchFolder folder;
    return folder.path / "registry.dat";
}

// Every value of every key below key, as "path|name|value" lines (types checked by the calls).
void dump(const orveld::os::Registry& reg, const std::string& key, std::string& out, int depth) {
    if (depth > 64) return;
    for (const auto& name : reg.valueNames(key)) {
        try {
            out += key + "|" + name + "|" + reg.readString(key, name) + "\n";
        } catch (const orveld::os::RegistryTypeError&) {
            out += key + "|" + name + "|#" + std::to_string(*reg.readDword(key, name)) + "\n";
        }
    }
    for (const auto& sub : reg.subKeys(key)) dump(reg, key.empty() ? sub : key + "\\" + sub, out, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = scratchFile();
    if (!orveld::os::writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
    orveld::os::Registry reg(file);
    (void)reg.lastError();
    std::string image;
    dump(reg, "", image, 0);
    // A write saves the whole store; what was saved must read back as the image in memory.
    if (!reg.writeDword("Fuzz\\Key", "v", 1)) std::abort();
    image.clear();
    dump(reg, "", image, 0);
    orveld::os::Registry again(file);
    std::string reread;
    dump(again, "", reread, 0);
    if (reread != image) std::abort();
    return 0;
}
