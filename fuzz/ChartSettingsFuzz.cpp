// Chart settings file: any bytes, read as ChartSettings.ini, must give override sets whose every entry is
// -1, 0 or 1; writing the sets back keeps the keys the program does not know and reads back the same.
#include "chartprogram/presentation/ChartSettingsFile.h"
#include "chartprogram/presentation/ClassOverrideSets.h"
#include "platform/os/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool inRange(const orveld::ClassOverrideTable& t) {
    for (std::int32_t v : t.entries)
        if (v < -1 || v > 1) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto profile = os::IniFile::fromText(text);

    // The file's own sections and the five the program uses.
    // The file's first sections (each read looks up all 227 keys) and the five the program uses.
    std::vector<std::string> sections = profile->readSections();
    if (sections.size() > 4) sections.resize(4);
    for (const char* s : {"0", "1", "2", "3", "4"}) sections.emplace_back(s);
    std::vector<ClassOverrideTable> read;
    for (const std::string& section : sections) {
        ClassOverrideTable t;
        if (!ReadClassOverrides(t, *profile, section) || !inRange(t)) std::abort();
        read.push_back(t);
    }

    // Hand-made keys survive a write; what was written reads back as it was, Inland ENC twins included.
    const std::vector<std::string> keysBefore = profile->readSection("0");
    WriteClassOverrides(read[read.size() - 5], *profile, "0");
    for (const std::string& key : keysBefore)
        if (!profile->valueExists("0", key)) std::abort();
    ClassOverrideTable again;
    if (!ReadClassOverrides(again, *profile, "0") || !inRange(again)) std::abort();
    ClassOverrideTable twice;
    WriteClassOverrides(again, *profile, "0");
    if (!ReadClassOverrides(twice, *profile, "0") || twice.entries != again.entries) std::abort();
    for (std::string_view v : {text.substr(0, 64), text})
        if (const int n = ClassOverrideValueFromText(v); n < -1 || n > 1) std::abort();
    return 0;
}
