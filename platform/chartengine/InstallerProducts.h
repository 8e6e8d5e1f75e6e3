// The installer's product database, as far as the chart display's version probe reads it: the two entry
// points of the installer library (related products of an upgrade code, a property of a product) with the
// installer's calling conventions (a first call with an empty buffer answers kInstallerMoreData and the
// length needed; a second call fills a buffer of that length plus one). There is no installer on Linux: the
// library loaded by name is this engine's stand-in, which knows one product, the chart engine itself, as
// version 5.2 (kEngineVersionMajor.kEngineVersionMinor). Tests replace the loader to have the library
// absent, an entry point missing or other versions.
//
// Thread safety: the loader is set by tests while nothing probes; the stand-in's functions are pure.
//
// Example:
//   if (auto msi = LoadInstallerLibrary(); msi && msi->MsiEnumRelatedProductsA) {
//       char product[39] = {};
//       if (msi->MsiEnumRelatedProductsA(kChartEngineUpgradeCode, 0, 0, product) == kInstallerSuccess) ...
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orveld::chartengine {

inline constexpr std::uint32_t kInstallerSuccess = 0;
inline constexpr std::uint32_t kInstallerMoreData = 234;
inline constexpr std::uint32_t kInstallerNoMoreItems = 259;
inline constexpr std::uint32_t kInstallerUnknownProperty = 1608;
inline constexpr std::uint32_t kInstallerInvalidParameter = 87;
// Length of a product code with braces and its terminating zero.
inline constexpr std::size_t kProductCodeBuffer = 39;

// The upgrade code under which the chart engine is installed.
inline constexpr const char* kChartEngineUpgradeCode = "{2B57EC44-E524-4292-AC5B-437C3F7EFAAF}";
// What this engine reports of itself.
inline constexpr int kEngineVersionMajor = 5;
inline constexpr int kEngineVersionMinor = 2;
inline constexpr const char* kEngineVersionString = "5.2.0";

struct InstallerLibrary {
    // (upgrade code, reserved, index, product code out of kProductCodeBuffer bytes); empty: entry missing.
    std::function<std::uint32_t(const char* upgradeCode, std::uint32_t reserved, std::uint32_t index, char* product)>
        MsiEnumRelatedProductsA;
    // (product code, property name, value buffer or null, in: buffer size / out: value length); empty: missing.
    std::function<std::uint32_t(const char* product, const char* property, char* value, std::uint32_t* length)>
        MsiGetProductInfoA;
};

// A library knowing one product under kChartEngineUpgradeCode with the given properties ("VersionMajor",
// "VersionMinor", "VersionString"); an empty optional leaves that property unknown.
[[nodiscard]] InstallerLibrary makeInstallerLibrary(std::optional<std::string> versionMajor,
                                                    std::optional<std::string> versionMinor,
                                                    std::optional<std::string> versionString);

// Loads the installer library by name; nullopt when it is absent. By default this engine's stand-in.
[[nodiscard]] std::optional<InstallerLibrary> LoadInstallerLibrary();
using InstallerLoader = std::function<std::optional<InstallerLibrary>()>;
// Replaces the loader; an empty function restores the stand-in.
void setInstallerLoaderForTesting(InstallerLoader loader);

}  // namespace orveld::chartengine
