// The Davodo SDK's configuration, as the chart display's version probe reads it: SDKGetConfig (the SDK
// layer, platform/davodo) opens a configuration (the root one for a null path), whose get-value operation
// gives an SDK value ("any") that GetAnyValue<std::string> turns into text. Without <program folder>/Davodo/
// sdk.ini SDKGetConfig gives nothing, so every read falls back to its default and DavodoSdkVersion stays 0.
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
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"

namespace orveld {

// SDK failure codes.
inline constexpr com::HRESULT kSdkConversionFailed = static_cast<com::HRESULT>(0x80000001u);
inline constexpr com::HRESULT kSdkNullConfiguration = static_cast<com::HRESULT>(0x80000004u);

// The SDK layer's value readings (one definition, platform/davodo/SdkAnyValue.h).
using sdk::GetAnyValue;

// 0 with the key's text ("" for an empty value); the get-value failure code; kSdkConversionFailed when the conversion throws;
// kSdkNullConfiguration for a null configuration.
com::HRESULT GetConfigString(sdk::ISDKConfiguration* configuration, std::string_view key, std::string& out);
// The key's text from the configuration at path (null: root); the default when the open or read fails.
[[nodiscard]] std::string ReadConfigString(const char* path, std::string_view key, std::string_view defaultText);

}  // namespace orveld
