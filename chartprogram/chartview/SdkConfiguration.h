// The Davodo SDK's configuration, as the chart display's version probe reads it: SDKGetConfig opens a
// configuration (the root one for a null path), whose get-value operation gives an SDK value ("any") that
// GetAnyValue<std::string> turns into text. The SDK is not on this platform: SDKGetConfig gives nothing, so
// every read falls back to its default and DavodoSdkVersion stays 0. Tests install a configuration opener.
//
// Thread safety: main thread; the opener is set by tests while nothing reads.
//
// Example:
//   std::string tool = ReadConfigString(nullptr, "tools/s57_senc_converter", "");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

namespace orveld {

namespace sdk {

// SDK value types the readers know: 0 empty, 1 null, 14 string; others are refused by GetAnyValue.
inline constexpr std::int32_t kAnyEmpty = 0;
inline constexpr std::int32_t kAnyNull = 1;
inline constexpr std::int32_t kAnyInt32 = 3;
inline constexpr std::int32_t kAnyString = 14;

struct SDKAny {
    std::int32_t type = kAnyEmpty;
    std::optional<std::string> text;   // string values; nullopt is a null string handle
    std::int32_t number = 0;           // other types
};

class ISDKConfiguration {
public:
    virtual ~ISDKConfiguration() = default;
    // The value of a key; a failure code when the key cannot be read.
    virtual com::HRESULT GetValue(std::string_view key, SDKAny& out) = 0;
};

using SdkConfigOpener = std::function<std::shared_ptr<ISDKConfiguration>(const char* path)>;
// Opens a configuration (root for a null path); null when the SDK is absent or the path is unknown.
[[nodiscard]] std::shared_ptr<ISDKConfiguration> SDKGetConfig(const char* path);
// Installs an SDK stand-in (empty: the SDK is absent again).
void setSdkConfigOpenerForTesting(SdkConfigOpener opener);

}  // namespace sdk

// SDK failure codes.
inline constexpr com::HRESULT kSdkConversionFailed = static_cast<com::HRESULT>(0x80000001u);
inline constexpr com::HRESULT kSdkNullConfiguration = static_cast<com::HRESULT>(0x80000004u);

// Empty and null values give ""; a string its text ("" for a null handle); any other type throws
// std::runtime_error("Unsupported any type in GetAnyValue<std::string>()").
template <class T>
T GetAnyValue(const sdk::SDKAny& value);
template <>
std::string GetAnyValue<std::string>(const sdk::SDKAny& value);

// 0 with the key's text; the get-value failure code; kSdkConversionFailed when the conversion throws;
// kSdkNullConfiguration for a null configuration.
com::HRESULT GetConfigString(sdk::ISDKConfiguration* configuration, std::string_view key, std::string& out);
// The key's text from the configuration at path (null: root); the default when the open or read fails.
[[nodiscard]] std::string ReadConfigString(const char* path, std::string_view key, std::string_view defaultText);

}  // namespace orveld
