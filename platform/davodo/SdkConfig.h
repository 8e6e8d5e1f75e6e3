// The SDK's configuration: <program folder>/Davodo/sdk.ini, section [config], "key=value" lines with slash
// keys ("geodatabase/root_path", "enc_storage/root_path", "tools/s57_senc_converter",
// "global/version/sdk_version"). No file means no SDK: SDKGetConfig gives null and no component can be
// made. Paths in the file ("*/root_path", "tools/*") may be relative to the program folder; the
// configuration answers them as absolute paths. The geodatabase and ENC storage roots default to
// "Charts/geodatabase" and "Charts/enc_storage". The file is read once per program folder and kept.
//
// Thread safety: any thread; the cache is made under a lock.
//
// Example:
//   if (auto config = sdk::SDKGetConfig(nullptr)) config->GetValue("geodatabase/root_path", value);
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/davodo/SdkBase.h"

namespace orveld::sdk {

class ISDKConfiguration {
public:
    virtual ~ISDKConfiguration() = default;
    // The value of a key as a string value; a failure code when the key cannot be read.
    virtual SDKResult GetValue(std::string_view key, SDKAny& out) = 0;
};

// The configuration read from an sdk.ini text (lines of any ending; a line over 4 KiB is skipped).
class IniSdkConfiguration : public ISDKConfiguration {
public:
    IniSdkConfiguration(std::string_view iniText, std::filesystem::path programFolder);
    SDKResult GetValue(std::string_view key, SDKAny& out) override;

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

using SdkConfigOpener = std::function<std::shared_ptr<ISDKConfiguration>(const char* path)>;
// Opens a configuration (the root one for a null path; other paths are unknown); null without an SDK.
[[nodiscard]] std::shared_ptr<ISDKConfiguration> SDKGetConfig(const char* path);
// Installs a stand-in (empty: the file below the program folder again) and drops the cached file.
void setSdkConfigOpenerForTesting(SdkConfigOpener opener);
// Drops the cached file so the next SDKGetConfig reads it again.
void resetSdkConfigForTesting();

// The text of a key of the root configuration, or empty (no SDK, no key, not a string).
[[nodiscard]] std::string SdkConfigString(std::string_view key);

}  // namespace orveld::sdk
