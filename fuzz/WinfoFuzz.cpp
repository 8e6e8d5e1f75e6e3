// Feeds arbitrary bytes to the reader of the ".winfo" descriptions of received forecasts, as the files of
// "Weather/winfo" are read at start-up; a description that reads must write and read back the same.
#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    if (!orveld::DecodeUnicodeText(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
    orveld::WeatherFileInfo info;
    if (!info.FromXml(text)) return 0;
    std::string written;
    if (!info.ToXml(written)) std::abort();
    orveld::WeatherFileInfo back;
    if (!back.FromXml(written) || back.FileName != info.FileName || back.Name != info.Name || back.Objects.size() != info.Objects.size())
        std::abort();
    return 0;
}
