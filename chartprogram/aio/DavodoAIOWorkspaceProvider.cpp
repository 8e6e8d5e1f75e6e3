/*
 * Opens the AIO store's workspace through the SDK factory and keeps it in m_workspace until
 * ReleaseWorkspace or Reset drops it. GetWorkspace and IsWorkspaceAvailable both end in
 * OpenWorkspace; the first obeys the status switch, the second passes it by. A missing store is
 * reported as success with an empty reference, so callers have to test both the result and the
 * reference. The root path is shared by the whole process and has its own lock, which is taken
 * while the provider's lock is held, never the other way round.
 */
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"

#include <atomic>
#include <optional>

#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"

namespace orveld::davodo {

namespace {
std::mutex g_rootLock;
std::optional<std::wstring> g_root;   // read once per process, kept even when empty
std::atomic<std::int32_t> g_factoryUses{0};
}  // namespace

DavodoAIOWorkspaceProvider::~DavodoAIOWorkspaceProvider() { m_workspace.reset(); }

std::int32_t DavodoAIOWorkspaceProvider::AddRef()
{
    std::lock_guard guard(m_lock);
    return ++m_refs;
}

std::int32_t DavodoAIOWorkspaceProvider::Release()
{
    std::int32_t n = 0;
    {
        // The guard ends with this block because the mutex is a member: deleting the object while
        // the guard still lived would unlock a destroyed mutex.
        std::lock_guard guard(m_lock);
        n = --m_refs;
    }
    if (n == 0) delete this;
    return n;
}

sdk::SDKResult DavodoAIOWorkspaceProvider::QueryInterface(const sdk::SdkId&, void**) { return sdk::kSdkNotImplemented; }

sdk::SDKResult DavodoAIOWorkspaceProvider::IsWorkspaceAvailable(bool* available)
{
    try {
        // Written before the attempt, so the caller reads false even when the opening throws.
        if (available) *available = false;
        sdk::gdb::IWorkspaceSP ws;
        const sdk::SDKResult r = OpenWorkspace(false, ws);
        // Both tests are needed, since OpenWorkspace also returns kSdkOk when it finds no store.
        if (available) *available = r == sdk::kSdkOk && ws;
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

sdk::SDKResult DavodoAIOWorkspaceProvider::SetDatabaseStatus(bool status)
{
    std::lock_guard guard(m_lock);
    m_status = status;
    return sdk::kSdkOk;
}

sdk::SDKResult DavodoAIOWorkspaceProvider::GetDatabaseStatus(bool* status)
{
    if (!status) return sdk::kSdkInternalError;
    std::lock_guard guard(m_lock);
    *status = m_status;
    return sdk::kSdkOk;
}

sdk::SDKResult DavodoAIOWorkspaceProvider::GetWorkspace(sdk::gdb::IWorkspaceSP& out)
{
    try {
        return OpenWorkspace(true, out);
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

sdk::SDKResult DavodoAIOWorkspaceProvider::ReleaseWorkspace()
{
    std::lock_guard guard(m_lock);
    m_workspace.reset();
    return sdk::kSdkOk;
}

sdk::SDKResult DavodoAIOWorkspaceProvider::Reset()
{
    // ReleaseWorkspace takes the same lock again on this thread, which works only because m_lock
    // is a recursive mutex.
    std::lock_guard guard(m_lock);
    return ReleaseWorkspace();
}

sdk::SDKResult DavodoAIOWorkspaceProvider::OpenWorkspace(bool checkStatus, sdk::gdb::IWorkspaceSP& out)
{
    out.reset();
    if (checkStatus) {
        bool status = false;
        if (GetDatabaseStatus(&status) != sdk::kSdkOk) return sdk::kSdkInternalError;   // "Failed to get current AIO database status"
        if (!status) return 2;
    }
    // Held to the end of the function, so two threads that both make the first request open the
    // store once and the second gets the cached workspace.
    std::lock_guard guard(m_lock);
    out = m_workspace;
    if (out) return sdk::kSdkOk;

    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
    (void)sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory);
    if (!factory) return sdk::kSdkCannotPerform;   // "Failed to create new Workspace Factory"
    ++g_factoryUses;

    const std::wstring folder = GetGeodatabasePath(L"AIO/");
    if (folder.empty()) return sdk::kSdkOk;   // no root path: no store
    const std::string narrow = sdk::NarrowString(folder);
    // The store is there when its root catalogue reads and names a plain store file that exists.
    sdk::SDKRefPtr<sdk::gdb::IRootCatalog> catalogue;
    if (factory->OpenRootCatalog(narrow, catalogue.put()) != sdk::kSdkOk || !catalogue) return sdk::kSdkOk;
    const auto cat = sdk::ReadRootCatalogue(narrow);
    std::error_code ec;
    // The name is checked before it is joined to the folder, and the error_code form makes a
    // missing file answer false instead of throwing.
    if (!cat || !sdk::IsSafeDatabaseName(cat->store) || !std::filesystem::is_regular_file(std::filesystem::path(narrow) / cat->store, ec))
        return sdk::kSdkOk;

    sdk::SDKRefPtr<sdk::gdb::IWorkspaceConfiguration> configuration;
    if (sdk::sdkFailed(factory->CreateConfiguration(configuration.put())) || !configuration)
        return sdk::kSdkInternalError;   // "Failed to create new Workspace Configuration"
    if (sdk::sdkFailed(configuration->SetProperty(sdk::gdb::kConfigFolder, sdk::SDKAny::fromWideString(folder))))
        return sdk::kSdkInternalError;   // "Failed to set-up workspace config with root path"
    sdk::gdb::IWorkspaceSP ws;
    if (sdk::sdkFailed(factory->OpenWithConfiguration(configuration.get(), ws.put())) || !ws)
        return sdk::kSdkInternalError;   // "Failed to open AIO workspace"
    // Cached only after every step has succeeded; a failed or empty attempt leaves m_workspace
    // empty and the next call starts afresh.
    m_workspace = ws;
    out = ws;
    return sdk::kSdkOk;
}

std::wstring DavodoAIOWorkspaceProvider::GetGeodatabasePath(const std::wstring& sub)
{
    std::lock_guard guard(g_rootLock);
    if (!g_root) g_root = GetConfigString("geodatabase/root_path");
    // An empty root would name a folder at the file-system root: no store instead.
    if (g_root->empty()) return {};
    // The root "Charts/geodatabase" with the sub folder "AIO/" gives "Charts/geodatabase/AIO/".
    return *g_root + L"/" + sub;
}

std::wstring DavodoAIOWorkspaceProvider::GetConfigString(const std::string& key)
{
    const auto configuration = sdk::SDKGetConfig(nullptr);
    if (!configuration) return {};
    sdk::SDKAny value;
    // A value of string type may carry neither a narrow nor a wide text, so the kind alone is not
    // enough before the text is read.
    if (configuration->GetValue(key, value) != sdk::kSdkOk || value.type != sdk::kAnyString || !(value.text || value.wide)) return {};
    return sdk::GetAnyValue<std::wstring>(value);
}

std::int32_t DavodoAIOWorkspaceProvider::FactoryUsesForTesting() { return g_factoryUses; }

void DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting()
{
    std::lock_guard guard(g_rootLock);
    g_root.reset();
}

}  // namespace orveld::davodo
