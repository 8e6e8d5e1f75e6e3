// Feeds arbitrary bytes to the subscription reader as "Subscription/Subscription.xml" arrives from the data
// centre; a read subscription must list every product once in its display order.
#include "chartprogram/weatherdownload/WeatherSubscription.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    if (!orveld::DecodeUnicodeText(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
    orveld::WeatherSub sub;
    if (!orveld::ReadSubscriptionText(sub, text)) return 0;
    if (sub.productOrder.size() != sub.products.size()) std::abort();
    for (int id : sub.productOrder)
        if (sub.products.count(id) != 1) std::abort();
    return 0;
}
