/*
 * Keeps the chart engine's place in the registry store: one group of functions writes the keys,
 * the other reads them back for callers that need folders or tool paths. Writers return an
 * HRESULT. Readers turn a value of the wrong type into the same answer as an empty one, so callers
 * need no exception handling for that case. Path readers then differ: the databases folder falls
 * back to a default, while a tool path stays empty.
 */
#include "platform/chartengine/ChartInstallation.h"

#include <cstdint>
#include <string>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::chartengine {

com::HRESULT RegisterChartEngine(os::Registry& registry)
{
    // The && chain stops at the first failed write, and the loop below then writes nothing more.
    // Values already written stay, as there is no rollback.
    bool ok = registry.writeString(kEngineEnumKey, "KeyPath", kEngineKey) &&
              registry.writeString(kEngineEnumKey, "SystemID", kEngineSystemId) &&
              registry.writeString(kEngineKey, kDatabasesPathValue, kDefaultDatabasesPath) &&
              registry.writeString(kEngineKey, kVerifierValue, kDefaultVerifier) &&
              registry.writeString(kEngineKey, kConverterValue, kDefaultConverter);
    const std::string pres = "SOFTWARE\\C-Map\\Topics\\" + defaultTopicId().toString() + "\\Pres\\";
    for (const char* name : {"S52", "C-Map"})
        ok = ok && registry.writeString(pres + name, "Name", name) && registry.writeString(pres + name, "Path", "");
    return ok ? com::S_OK : com::E_FAIL;
}

std::string EngineRegistryString(const os::Registry& registry, std::string_view value)
{
    try {
        return registry.readString(kEngineKey, value);
    } catch (const os::RegistryTypeError&) {
        return {};
    }
}

bool EngineEnumPresent(const os::Registry& registry)
{
    try {
        // Both values must be non-empty, so a half-written key counts as not installed.
        return !registry.readString(kEngineEnumKey, "KeyPath").empty() && !registry.readString(kEngineEnumKey, "SystemID").empty();
    } catch (const os::RegistryTypeError&) {
        return false;
    }
}

std::string ChartDatabasesFolderText(const os::Registry& registry)
{
    // An empty value means the program's own chart area, never a drive's root.
    std::string folder = EngineRegistryString(registry, kDatabasesPathValue);
    if (folder.empty()) folder = kDefaultDatabasesPath;
    // back() needs a non-empty string, which the default above ensures. "D:\ENC" gains a
    // backslash; "Charts/" stays as it is.
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::filesystem::path EngineToolPath(const os::Registry& registry, std::string_view value)
{
    const std::string text = EngineRegistryString(registry, value);
    return text.empty() ? std::filesystem::path() : os::mapPath(text);
}

com::HRESULT RegisterChartDatabase(os::Registry& registry, std::string_view name, std::string_view folder,
                                   std::string_view description, std::int32_t number)
{
    DatabaseManager manager(registry);
    std::int32_t current = 0;
    // Asked before Register, so the answer describes the list as it was without this database.
    const bool hadCurrent = manager.GetCurrentIndex(current) == com::S_OK;
    const com::HRESULT hr = manager.Register(name, folder, description, number);
    if (com::failed(hr)) return hr;
    if (!hadCurrent) {
        // Register hands back no index, so the new entry is found again by its exact name.
        for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
            std::string n;
            if (manager.GetName(i, n) == com::S_OK && n == name) return manager.SetCurrent(i);
        }
    }
    return com::S_OK;
}

}  // namespace orveld::chartengine
