/*
 * Answers product queries in the installer's style from in-memory callables that know a single
 * product. Each load copies the replaceable loader under a mutex, then runs it or, when none is
 * set, builds a library from the engine's version constants. A caller enumerates by upgrade code
 * first, because the property lookup accepts just the product code that step hands out.
 */
#include "platform/chartengine/InstallerProducts.h"

#include <cstring>
#include <mutex>
#include <string_view>

namespace orveld::chartengine {

namespace {

// The product code the stand-in gives the chart engine.
constexpr const char* kEngineProductCode = "{6F0E1C2A-5B2D-4E61-9A3C-52A0C0DE0502}";

std::mutex& loaderMutex()
{
    static std::mutex m;
    return m;
}
InstallerLoader& loader()
{
    static InstallerLoader l;
    return l;
}

// Copies value into a caller's buffer the way the installer does: with a null buffer or one too small the
// answer is "more data" and the length needed; otherwise the text with its terminator.
std::uint32_t answer(const std::string& value, char* buffer, std::uint32_t* length)
{
    if (!length) return kInstallerInvalidParameter;
    // The length counts the terminator on the way in but not on the way out: for "5.2.0" needed is
    // 5, so a buffer of 5 gets kInstallerMoreData and one of 6 is filled.
    const auto needed = static_cast<std::uint32_t>(value.size());
    if (!buffer || *length <= needed) {
        *length = needed;
        return kInstallerMoreData;
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    *length = needed;
    return kInstallerSuccess;
}

}  // namespace

InstallerLibrary makeInstallerLibrary(std::optional<std::string> versionMajor, std::optional<std::string> versionMinor,
                                      std::optional<std::string> versionString)
{
    InstallerLibrary lib;
    lib.MsiEnumRelatedProductsA = [](const char* upgradeCode, std::uint32_t, std::uint32_t index, char* product) -> std::uint32_t {
        if (!upgradeCode || !product) return kInstallerInvalidParameter;
        if (std::string_view(upgradeCode) != kChartEngineUpgradeCode || index > 0) return kInstallerNoMoreItems;
        // The code's 38 characters and its terminator make exactly kProductCodeBuffer bytes.
        std::memcpy(product, kEngineProductCode, kProductCodeBuffer);
        return kInstallerSuccess;
    };
    lib.MsiGetProductInfoA = [versionMajor, versionMinor, versionString](const char* product, const char* property,
                                                                          char* value, std::uint32_t* length) -> std::uint32_t {
        if (!product || !property) return kInstallerInvalidParameter;
        if (std::string_view(product) != kEngineProductCode) return kInstallerUnknownProperty;
        const std::string_view name(property);
        const std::optional<std::string>* v = name == "VersionMajor"    ? &versionMajor
                                             : name == "VersionMinor"  ? &versionMinor
                                             : name == "VersionString" ? &versionString
                                                                       : nullptr;
        // An unrecognised name and a known property left empty give the same answer.
        if (!v || !v->has_value()) return kInstallerUnknownProperty;
        return answer(**v, value, length);
    };
    return lib;
}

std::optional<InstallerLibrary> LoadInstallerLibrary()
{
    InstallerLoader l;
    {
        // The lock covers the copy alone; the loader runs outside it, so one that calls
        // setInstallerLoaderForTesting does not deadlock on this non-recursive mutex.
        std::lock_guard lock(loaderMutex());
        l = loader();
    }
    if (l) return l();
    return makeInstallerLibrary(std::to_string(kEngineVersionMajor), std::to_string(kEngineVersionMinor),
                                std::string(kEngineVersionString));
}

void setInstallerLoaderForTesting(InstallerLoader l)
{
    std::lock_guard lock(loaderMutex());
    loader() = std::move(l);
}

}  // namespace orveld::chartengine
