// Feeds arbitrary bytes to the transport configuration readers of both layouts (the first byte picks one),
// as "DCAM/configuration.xml" or the control's configuration arrives; a configuration that reads must write,
// and the written text must read back to the same settings.
#include "chartprogram/weatherdownload/WeatherDLConfig.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const bool layoutB = (data[0] & 1) != 0;
    std::string text;
    if (!orveld::DecodeUnicodeText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), text)) return 0;
    orveld::WeatherDLConfig cfg;
    if (!(layoutB ? cfg.ReadXml405(text) : cfg.ReadXmlBefore405(text))) return 0;
    std::string written;
    if (!(layoutB ? cfg.ToXml45(written) : cfg.ToXml42(written))) std::abort();
    orveld::WeatherDLConfig back;
    if (!(layoutB ? back.ReadXml405(written) : back.ReadXmlBefore405(written))) std::abort();
    if (back.HTTPProxyPassword != cfg.HTTPProxyPassword || back.ProtocolType != cfg.ProtocolType || back.HttpHost != cfg.HttpHost)
        std::abort();
    return 0;
}
