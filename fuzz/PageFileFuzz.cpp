// Page files of a chart topic: any bytes, read as a page file, give display-level lists without a crash;
// every condition has a level list it belongs to (the lists are cumulative) and a known geometry mask, and a
// value accepted as "level priority" has a level of 0 to 2.
#include "chartprogram/chartview/DisplayLevels.h"
#include "platform/os/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto v = orveld::ParsePageValue(text); v && (v->first < 0 || v->first > 2)) std::abort();
    auto file = orveld::os::IniFile::fromText(text);
    std::vector<std::int32_t> codes;
    for (const auto& section : file->readSections()) {
        char* end = nullptr;
        const long code = std::strtol(section.c_str(), &end, 10);
        if (end && *end == '\0') codes.push_back(static_cast<std::int32_t>(code));
        for (const auto& key : file->readSection(section))
            if (const auto v = orveld::ParsePageValue(file->readString(section, key, "")); v && (v->first < 0 || v->first > 2)) std::abort();
    }
    codes.push_back(42);
    (void)orveld::PageFileTopic(*file);
    const auto lists = orveld::ReadPageFileLevels(*file, codes);
    if (lists[0].size() > lists[1].size() || lists[1].size() > lists[2].size()) std::abort();
    for (const auto& list : lists)
        for (const auto& c : list)
            if (c.mask != 2 && c.mask != 4 && c.mask != 8 && c.mask != 64) std::abort();
    return 0;
}
