/*
 * Answers questions about SENC databases by asking the SDK anew on each call; the factory and its
 * collection are kept between calls. A lookup by name walks the factory's list and compares the
 * name stored in each catalogue, while a lookup by folder opens that folder directly.
 * GetWorkspaceFactory gives each caller its own reference, so the lock covers making and resetting
 * the factory but not the work done with it.
 */
#include "chartprogram/chartloader/DavodoGeodatabase.h"

#include <mutex>

namespace orveld::pradu {

namespace {
struct Shared {
    std::mutex lock;
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceCollection> collection;   // held as the SDK expects; not read
};
Shared& shared()
{
    static Shared s;
    return s;
}

bool readString(sdk::gdb::IPropertySet& set, std::int32_t id, std::string& out)
{
    sdk::SDKAny value;
    // The type is tested before the text is read, and out keeps its old value on failure.
    if (set.GetProperty(id, value) != sdk::kSdkOk || value.type != sdk::kAnyString || !value.text) return false;
    out = *value.text;
    return true;
}

double readDate(sdk::gdb::IPropertySet& set)
{
    sdk::SDKAny value;
    if (set.GetProperty(sdk::gdb::kPropDate, value) != sdk::kSdkOk || value.type != sdk::kAnyInt64) return 0;
    // The parts are not used; breaking the time down serves as a test that it is valid before it
    // is converted.
    sdk::SDKTimeStruct parts;
    if (sdk::SDKTimeToSDKTimeStruct(value.number64, &parts) != sdk::kSdkOk) return 0;
    return sdk::SDKTimeToDateValue(value.number64);
}

sdk::SDKRefPtr<sdk::gdb::IRootCatalog> openCatalogue(const std::string& folder)
{
    sdk::SDKRefPtr<sdk::gdb::IRootCatalog> catalog;
    const auto factory = GetWorkspaceFactory();
    if (!factory || factory->OpenRootCatalog(folder, catalog.put()) != sdk::kSdkOk) catalog.reset();
    return catalog;
}

// The folder of the installed database of that name, with its catalogue.
std::string findInstalled(const std::string& name, sdk::SDKRefPtr<sdk::gdb::IRootCatalog>* catalogue)
{
    const auto factory = GetWorkspaceFactory();
    if (!factory || name.empty()) return {};
    sdk::SDKRefPtr<sdk::gdb::IEnumSDKString> list;
    if (factory->EnumerateDatabases(0, list.put()) != sdk::kSdkOk || !list) return {};
    // A folder whose catalogue cannot be opened or has no name is skipped. The first exact match
    // wins if two databases share a name.
    for (std::string folder; list->Next(folder) == sdk::kSdkOk;) {
        auto cat = openCatalogue(folder);
        std::string n;
        if (cat && readString(*cat, sdk::gdb::kPropName, n) && n == name) {
            if (catalogue) *catalogue = cat;
            return folder;
        }
    }
    return {};
}
}  // namespace

sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> GetWorkspaceFactory()
{
    Shared& s = shared();
    // Held while the factory is made, so two threads calling at once cannot create two.
    std::lock_guard guard(s.lock);
    if (!s.factory) {
        sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> made;
        if (sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", made) == sdk::kSdkOk && made) {
            s.factory = made;
            s.collection.reset();
            // This failure is not passed on: the factory is kept and returned without a
            // collection.
            if (s.factory->GetWorkspaceCollection(s.collection.put()) != sdk::kSdkOk) s.collection.reset();
        }
    }
    return s.factory;
}

std::optional<std::wstring> DavodoGeodatabase::ManualUpdateFolderFor(const std::wstring& folder)
{
    if (folder.find(L"WorldUpdate") != std::wstring::npos) return std::nullopt;
    const auto at = folder.find(L"geodatabase");
    if (at == std::wstring::npos) return std::nullopt;
    std::wstring out = folder;
    // 11 is the length of "geodatabase": "/charts/geodatabase/AIO" becomes
    // "/charts/manualupdate/AIO", and the slash is added below.
    out.replace(at, 11, L"manualupdate");
    return out + L"/";
}

bool DavodoGeodatabase::OpenWorkspace(const std::wstring& folder, sdk::SDKRefPtr<sdk::gdb::IWorkspace>& workspace)
{
    // The caller's earlier workspace is given up even if opening then fails.
    workspace.reset();
    const auto factory = GetWorkspaceFactory();
    if (!factory) return false;
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceConfiguration> config;
    if (factory->CreateConfiguration(config.put()) != sdk::kSdkOk || !config) return false;
    if (config->SetProperty(sdk::gdb::kConfigFolder, sdk::SDKAny::fromString(sdk::NarrowString(folder))) != sdk::kSdkOk) return false;
    // The manual-update folder is optional, so a refusal to set it does not stop the opening as it
    // does for the folder itself.
    if (const auto manual = ManualUpdateFolderFor(folder))
        (void)config->SetProperty(sdk::gdb::kConfigManualUpdateFolder, sdk::SDKAny::fromString(sdk::NarrowString(*manual)));
    return factory->OpenWithConfiguration(config.get(), workspace.put()) == sdk::kSdkOk && workspace;
}

std::string DatabaseNameAt(const std::wstring& folder)
{
    const auto factory = GetWorkspaceFactory();
    if (!factory) return {};
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    if (factory->OpenFolder(sdk::NarrowString(folder), 0, ws.put()) != sdk::kSdkOk || !ws) return {};
    std::string name;
    return readString(*ws, sdk::gdb::kPropName, name) ? name : std::string();
}

std::string InstalledDatabasePath(const std::string& name) { return findInstalled(name, nullptr); }

double InstalledDatabaseDate(const std::string& name)
{
    sdk::SDKRefPtr<sdk::gdb::IRootCatalog> cat;
    if (findInstalled(name, &cat).empty() || !cat) return 0;
    return readDate(*cat);
}

double CatalogueDateAt(const std::wstring& folder)
{
    const auto cat = openCatalogue(sdk::NarrowString(folder));
    return cat ? readDate(*cat) : 0;
}

bool ReadCatalogueFlag(const std::wstring& folder)
{
    const auto cat = openCatalogue(sdk::NarrowString(folder));
    sdk::SDKAny value;
    if (!cat || cat->GetProperty(sdk::gdb::kPropNavStick, value) != sdk::kSdkOk) return false;
    // The flag may be stored as another type; a value that cannot be turned into a bool answers
    // false, as a missing one does.
    if (sdk::SDKAnyChangeType(value, sdk::kAnyBool) != sdk::kSdkOk) return false;
    return value.number != 0;
}

void ResetDavodoGeodatabaseForTesting()
{
    Shared& s = shared();
    std::lock_guard guard(s.lock);
    // The collection goes before the factory it came from. References already handed out keep
    // their factory.
    s.collection.reset();
    s.factory.reset();
}

}  // namespace orveld::pradu
