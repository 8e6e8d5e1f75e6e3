// The AIO store's workspace, opened on first demand and then handed to every caller: the store is the SENC
// database in "<geodatabase root>/AIO/" (the SDK configuration's "geodatabase/root_path"), present when its
// root.cat names a database with a plain store name whose file exists. While there is none, every request
// succeeds without a workspace, so a store installed while the program runs is found by the next request.
// An empty root path gives no workspace (never a folder at the file-system root).
//
// Thread safety: any thread; the opening, the cache and the status are serialised by the provider's lock.
//
// Example:
//   sdk::gdb::IWorkspaceSP ws;
//   if (provider->GetWorkspace(ws) == sdk::kSdkOk && ws) ...
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SencStore.h"

namespace orveld::sdk::gdb {
using IWorkspaceSP = SDKRefPtr<IWorkspace>;
}

namespace orveld::davodo {

class DavodoAIOWorkspaceProvider : public sdk::ISDKComponent {
public:
    DavodoAIOWorkspaceProvider() = default;

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    // The provider answers no interface: kSdkNotImplemented.
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override;

    // 0; *available says whether a workspace could be had (the status is not looked at).
    virtual sdk::SDKResult IsWorkspaceAvailable(bool* available);
    virtual sdk::SDKResult SetDatabaseStatus(bool status);
    virtual sdk::SDKResult GetDatabaseStatus(bool* status);
    // 0 with the workspace or, without a store, empty; 2 (empty) while the status is off; a failure code.
    virtual sdk::SDKResult GetWorkspace(sdk::gdb::IWorkspaceSP& out);
    virtual sdk::SDKResult ReleaseWorkspace();
    virtual sdk::SDKResult Reset();

    // The folder of a store below the geodatabase root ("<root>/<sub>"); empty while the root is empty.
    [[nodiscard]] std::wstring GetGeodatabasePath(const std::wstring& sub);
    // The configuration's text of key, or empty.
    [[nodiscard]] static std::wstring GetConfigString(const std::string& key);

    // Openings of the SDK workspace factory, for tests of the cache.
    [[nodiscard]] static std::int32_t FactoryUsesForTesting();
    // Forgets the process-wide root path so the next opening reads the configuration again.
    static void resetGeodatabasePathForTesting();

protected:
    virtual ~DavodoAIOWorkspaceProvider();
    virtual sdk::SDKResult OpenWorkspace(bool checkStatus, sdk::gdb::IWorkspaceSP& out);

private:
    bool m_status = true;
    std::recursive_mutex m_lock;
    std::int32_t m_refs = 0;
    sdk::gdb::IWorkspaceSP m_workspace;
};

using DavodoAIOWorkspaceProviderSP = sdk::SDKRefPtr<DavodoAIOWorkspaceProvider>;

}  // namespace orveld::davodo
