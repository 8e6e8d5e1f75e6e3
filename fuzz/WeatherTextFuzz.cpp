// Feeds arbitrary bytes to the weather documents' text decoding (UTF-16 either way behind a mark, or 8-bit
// text), as a file of the weather folder arrives; what decodes must survive the trip to UTF-16 and back.
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    if (!orveld::DecodeUnicodeText(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
    if (orveld::Utf16ToText(orveld::TextToUtf16(text)) != text) std::abort();
    (void)orveld::ParseRequestDateTime(text);
    return 0;
}
