// The engine environment of the chart display: version globals and their probe, the installation check and
// small helpers of the unit.
#include "chartprogram/chartview/MapManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <vector>

#include "chartprogram/chartview/SdkConfiguration.h"
#include "chartprogram/startup/SystemTexts.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/InstallerProducts.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

namespace {
// Equals what the probe computes when neither version part can be read, 4 * 100 + 2, so an
// unprobed and an unreadable engine give the same number.
constexpr std::int32_t kUnprobedEngineVersion = 402;
constexpr const char* kUnprobedVersionText = "Not yet retrieved";

// The whole text as a decimal integer; nullopt otherwise.
std::optional<std::int32_t> parseInteger(const std::string& text)
{
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The pointer check refuses trailing characters: "5" gives 5, while "5a" stops before the end
    // and gives nullopt. A number too large for 32 bits comes back as an error code and is refused
    // as well.
    if (ec != std::errc() || ptr != last || text.empty()) return std::nullopt;
    return value;
}

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One product property through the installer's two-call convention; nullopt when it cannot be read.
std::optional<std::string> productProperty(const chartengine::InstallerLibrary& msi, const char* product, const char* property)
{
    // The first call offers no room, so the installer answers "more data" and reports the length
    // needed. Any other answer, plain success included, ends in nullopt.
    char empty[1] = {0};
    std::uint32_t length = 0;
    if (msi.MsiGetProductInfoA(product, property, empty, &length) != chartengine::kInstallerMoreData) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, 0);
    // The reported length leaves out the terminating zero, but the size passed in must count it.
    // For the value "5" the length is 1 and the buffer holds 2 characters.
    std::uint32_t size = length + 1;
    if (msi.MsiGetProductInfoA(product, property, buffer.data(), &size) != chartengine::kInstallerSuccess) return std::nullopt;
    // The second call overwrites size with the length it wrote; the smaller of the two keeps the
    // copy inside the buffer if the value changed between the calls.
    return std::string(buffer.data(), std::min<std::size_t>(size, length));
}

// The folder of a database as the engine names it exists and can be read (the volume answers).
bool folderReadable(const std::string& folderText)
{
    std::error_code ec;
    const auto folder = os::mapPath(folderText);
    if (!std::filesystem::is_directory(folder, ec)) return false;
    // Constructing the iterator opens the folder, which fails with an error code when the folder
    // exists but cannot be listed. The entries themselves are not looked at.
    std::filesystem::directory_iterator it(folder, ec);
    return !ec;
}
}  // namespace

std::int32_t ChartEngineVersion = kUnprobedEngineVersion;
std::string ChartEngineVersionText = kUnprobedVersionText;
std::int32_t DavodoSdkVersion = 0;
std::string DavodoSdkVersionText;

std::recursive_mutex& CatalogueWalkLock()
{
    // Built on first use, so it is ready whenever the first caller arrives. Being recursive, it
    // lets a thread that already holds it lock it again.
    static std::recursive_mutex lock;
    return lock;
}

void resetEngineEnvironmentForTesting()
{
    ChartEngineVersion = kUnprobedEngineVersion;
    ChartEngineVersionText = kUnprobedVersionText;
    DavodoSdkVersion = 0;
    DavodoSdkVersionText.clear();
}

// Sets the version globals in two independent halves, the SDK first and then the engine. Each half
// has its own try block, so a failure while reading the SDK settings does not stop the engine
// query, and no exception reaches the caller.
void ProbeEngineVersion()
{
    DavodoSdkVersion = 0;
    {
        std::error_code ec;
        // The error code overload is used so that a log file that is absent or locked does not
        // stop the probe.
        std::filesystem::remove(os::programFolder() / "base_library_error.log", ec);
    }
    try {
        const std::string tool = ReadConfigString(nullptr, "tools/s57_senc_converter", "");
        std::error_code ec;
        // The SDK version counts only when the configured converter tool is really on disk;
        // otherwise the number stays 0, whatever version the configuration names.
        if (!tool.empty() && std::filesystem::is_regular_file(os::mapPath(tool), ec)) {
            DavodoSdkVersionText = ReadConfigString(nullptr, "global/version/sdk_version", "");
            if (!DavodoSdkVersionText.empty()) {
                const std::string v = lowerCase(DavodoSdkVersionText);
                // The search accepts text around the number: "v1.5.3" gives 153. A 1.5 release
                // without one of the four listed digits, such as "1.5.0", keeps 150.
                if (v.find("1.5.") != std::string::npos) {
                    DavodoSdkVersion = 150;
                    if (v.find("1.5.4") != std::string::npos) DavodoSdkVersion = 154;
                    else if (v.find("1.5.3") != std::string::npos) DavodoSdkVersion = 153;
                    else if (v.find("1.5.2") != std::string::npos) DavodoSdkVersion = 152;
                    else if (v.find("1.5.1") != std::string::npos) DavodoSdkVersion = 151;
                } else {
                    // Non-empty text without "1.5." gets this one number, so "1.6.0" gives 199.
                    DavodoSdkVersion = 199;
                }
            }
        }
    } catch (...) {
    }

    // Set before the installer is asked, because the early returns below leave this value
    // standing.
    ChartEngineVersion = kUnprobedEngineVersion;
    try {
        const auto msi = chartengine::LoadInstallerLibrary();
        if (!msi || !msi->MsiEnumRelatedProductsA || !msi->MsiGetProductInfoA) return;
        char product[chartengine::kProductCodeBuffer] = {};
        // Index 0 asks for the first related product; further ones are not examined.
        if (msi->MsiEnumRelatedProductsA(chartengine::kChartEngineUpgradeCode, 0, 0, product) != chartengine::kInstallerSuccess)
            return;
        product[chartengine::kProductCodeBuffer - 1] = '\0';
        const auto major = productProperty(*msi, product, "VersionMajor");
        const auto minor = productProperty(*msi, product, "VersionMinor");
        const auto text = productProperty(*msi, product, "VersionString");
        // Major and minor fall back separately when missing or not a whole number. Major "5" with
        // minor "3" gives 503, the value from which MapManager::Init creates the engine extension.
        const std::int32_t majorValue = major ? parseInteger(*major).value_or(4) : 4;
        const std::int32_t minorValue = minor ? parseInteger(*minor).value_or(2) : 2;
        ChartEngineVersion = majorValue * 100 + minorValue;
        if (text) ChartEngineVersionText = *text;
    } catch (...) {
    }
}

// Returns the first obstacle met: 1 no installed engine, 2 no databases, 3 no current database, 4
// a current database whose folder cannot be read or described; 0 when all checks pass. The order
// matters, since a later check uses what an earlier one obtained. The manager argument is not
// used.
int CheckChartEngineInstall(MapManager*)
{
    std::unique_ptr<chartengine::DatabaseManager> dbm;
    try {
        const std::string keyPath = ReadRegistryString(kEnumKey, "KeyPath");
        const std::string systemId = ReadRegistryString(kEnumKey, "SystemID");
        if (keyPath.empty() || systemId.empty()) return 1;
        dbm = chartengine::EngineFactory::CreateDatabaseManager();
        if (!dbm) return 1;
        if (dbm->GetCount() <= 0) return 2;
        std::int32_t current = -1;
        if (com::failed(dbm->GetCurrentIndex(current)) || current < 0) return 3;
        std::string folder;
        if (com::failed(dbm->GetFolder(current, folder))) return 4;
        // The inner try makes an exception from the folder check count as 4; without it the outer
        // handler would report 1, not installed.
        try {
            if (!folderReadable(folder)) return 4;
        } catch (...) {
            return 4;
        }
        std::string description;
        // The description is fetched just to see whether the engine accepts the folder; its text
        // is dropped.
        if (com::failed(dbm->GetDescription(folder, description))) return 4;
    } catch (...) {
        // A registry value of the wrong type, or anything else the engine raises: not installed.
        return 1;
    }
    return 0;
}

// Results 1 and 3 need strictly opposite signs: (-5, 3) gives 1 and (5, -3) gives 3. Points on an
// axis go to 0 or 2, for example (-5, 0) to 0 and (0, 5) to 2. Two zeros have no direction and
// give -1.
int QuadrantOf(std::int32_t dx, std::int32_t dy)
{
    if (dx < 0) return dy > 0 ? 1 : 0;
    if (dx > 0) return dy < 0 ? 3 : 2;
    if (dy > 0) return 2;
    if (dy < 0) return 0;
    return -1;
}

std::int32_t GetDatabaseCount(const MapManager*)
{
    try {
        const auto dbm = chartengine::EngineFactory::CreateDatabaseManager();
        // A missing manager, a negative count and an exception all read as 0, so callers cannot
        // tell an absent engine from an empty list.
        return dbm ? std::max(0, dbm->GetCount()) : 0;
    } catch (...) {
        return 0;
    }
}

// Appends to names without clearing it, so earlier entries stay; an absent key adds nothing.
void ListRegistrySubkeys(const std::string& key, std::vector<std::string>& names)
{
    // Listing needs read access only: a registry without write rights still lists its keys.
    const auto& reg = os::Registry::machine();
    if (!reg.keyExists(key)) return;
    for (auto& name : reg.subKeys(key)) names.push_back(std::move(name));
}

}  // namespace orveld
