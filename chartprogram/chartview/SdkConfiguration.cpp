/*
 * Reduces the SDK's failure codes and conversion exceptions to one outcome: ReadConfigString opens
 * a configuration, reads through GetConfigString and swaps a failure for the default text.
 */
#include "chartprogram/chartview/SdkConfiguration.h"

#include <stdexcept>

namespace orveld {

com::HRESULT GetConfigString(sdk::ISDKConfiguration* configuration, std::string_view key, std::string& out)
{
    if (!configuration) return kSdkNullConfiguration;
    sdk::SDKAny value;
    const com::HRESULT hr = configuration->GetValue(key, value);
    if (hr != com::S_OK) return hr;
    try {
        // An empty value counts as success, so ReadConfigString then returns empty text and not
        // the default.
        out = value.type == sdk::kAnyEmpty ? std::string() : GetAnyValue<std::string>(value);
    } catch (...) {
        return kSdkConversionFailed;
    }
    return com::S_OK;
}

std::string ReadConfigString(const char* path, std::string_view key, std::string_view defaultText)
{
    const auto configuration = sdk::SDKGetConfig(path);
    std::string text;
    if (!configuration || GetConfigString(configuration.get(), key, text) != com::S_OK) return std::string(defaultText);
    return text;
}

}  // namespace orveld
