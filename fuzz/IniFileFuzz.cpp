// Profile parser: any bytes must parse, read and write back without a crash, and the written text
// must read back to the same profile.
#include "platform/os/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ini = orveld::os::IniFile::fromText(text);
    for (const auto& section : ini->readSections()) {
        (void)ini->sectionExists(section);
        for (const auto& key : ini->readSection(section)) {
            (void)ini->readString(section, key, "");
            (void)ini->readInteger(section, key, 0);
            (void)ini->readFloat(section, key, 0.0);
            (void)ini->readBool(section, key, false);
        }
        (void)ini->readSectionValues(section);
    }
    const std::string once = ini->toText();
    auto again = orveld::os::IniFile::fromText(once);
    if (again->toText() != once) std::abort();
    if (again->readSections() != ini->readSections()) std::abort();
    for (const auto& section : ini->readSections())
        if (again->readSectionValues(section) != ini->readSectionValues(section)) std::abort();
    // The clean file written over a damaged one holds no stray line, also when read again.
    auto clean = orveld::os::IniFile::fromText(text);
    (void)clean->strayLineCount();
    clean->dropStrayLines();
    if (clean->strayLineCount() != 0) std::abort();
    auto cleanAgain = orveld::os::IniFile::fromText(clean->toText());
    if (cleanAgain->strayLineCount() != 0 || cleanAgain->toText() != clean->toText()) std::abort();
    // A write into the parsed image must keep it parseable the same way.
    ini->writeString("Fuzz", "key", text.substr(0, 64));
    auto written = orveld::os::IniFile::fromText(ini->toText());
    if (written->readString("Fuzz", "key", "<none>") != ini->readString("Fuzz", "key", "<none>")) std::abort();
    return 0;
}
