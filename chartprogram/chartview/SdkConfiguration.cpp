#include "chartprogram/chartview/SdkConfiguration.h"

#include <stdexcept>

namespace orveld {


template <>
std::string GetAnyValue<std::string>(const sdk::SDKAny& value)
{
    switch (value.type) {
    case sdk::kAnyEmpty:
    case sdk::kAnyNull:
        return {};
    case sdk::kAnyString:
        return value.text.value_or(std::string());
    default:
        throw std::runtime_error("Unsupported any type in GetAnyValue<std::string>()");
    }
}

com::HRESULT GetConfigString(sdk::ISDKConfiguration* configuration, std::string_view key, std::string& out)
{
    if (!configuration) return kSdkNullConfiguration;
    sdk::SDKAny value;
    const com::HRESULT hr = configuration->GetValue(key, value);
    if (hr != com::S_OK) return hr;
    try {
        out = GetAnyValue<std::string>(value);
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
