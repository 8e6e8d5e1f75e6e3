// Language files as delivered beside the program: any bytes read as a profile file, with messages
// looked up by section and number (the first input line gives the section and number to look for).
#include "chartprogram/startup/LanguageFiles.h"
#include "platform/os/IniFile.h"

#include <cstdint>
#include <climits>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find('\n');
    const std::string_view first = bytes.substr(0, lineEnd == std::string_view::npos ? bytes.size() : lineEnd);
    auto ini = orveld::os::IniFile::fromText(bytes);
    std::uint32_t hash = 0;
    for (char c : first) hash = hash * 31U + static_cast<unsigned char>(c);
    (void)orveld::LanguageMessageText(*ini, first, static_cast<std::int32_t>(hash));
    (void)orveld::LanguageMessageText(*ini, first, INT32_MIN);
    (void)orveld::LanguageMessageText(*ini, "C-Map", 102);
    for (const auto& section : ini->readSections())
        for (const auto& key : ini->readSection(section)) (void)ini->readString(section, key, "!");
    return 0;
}
