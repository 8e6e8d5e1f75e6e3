// The one object under the information overlay, made only while the SDK is installed (its version code
// above 0) and then once per process: it owns the AIO workspace provider, the symbol-set catalogue with the
// S-52 and AIO symbol sets (built on first demand, their S-52 colours overwritten with the chart's
// calibrated day, dusk and night colours) and the one SDL symbolizer all views share, and a set of
// installed AVCS database names.
//
// The catalogue is built again when the main chart view's presentation moves to or from "S52"; a change of
// the palette only selects another palette of the symbolizer.
//
// Thread safety: any thread. The singleton pointer and the reference count change under one mutex; the
// catalogue, symbolizer, registered names and installed set under the manager's re-entrant lock.
//
// Example:
//   if (auto m = davodo::DavodoAIOManager::GetInstance()) m->GetWorkspaceProvider(provider);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "chartprogram/aio/AioHelpers.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "platform/davodo/SdlSymbols.h"

namespace orveld {
class MapView;
}

namespace orveld::davodo {

class DavodoAIOManager;
using DavodoAIOManagerSP = sdk::SDKRefPtr<DavodoAIOManager>;

class DavodoAIOManager : public sdk::ISDKComponent {
public:
    enum SDLSymbolizations : std::int32_t { SDL_S52 = 0, SDL_AIO = 1 };
    struct SymbolizationInitInfo {
        std::string portrayalName;
    };

    // A new reference to the manager; empty while the SDK version code is not above 0.
    [[nodiscard]] static DavodoAIOManagerSP GetInstance();

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    // The manager answers no interface: kSdkNotImplemented, the out pointer untouched.
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override;

    virtual sdk::SDKResult GetWorkspaceProvider(DavodoAIOWorkspaceProviderSP& out);
    // 0 with the catalogue (built on first demand and after a presentation change); kSdkInternalError, empty.
    virtual sdk::SDKResult GetSymbolSetCatalog(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog>& out);
    // 0 with the shared symbolizer, its palette chosen by the chart palette type given; kSdkInternalError, empty.
    // A drawing pass gives the type it took at its start (AioDrawContext::paletteType).
    virtual sdk::SDKResult GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out, std::int32_t paletteType);
    // The same with the chart manager's current palette type (main thread; the palette stays without a main view).
    sdk::SDKResult GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out);
    // 0 with the registered set name; kSdkNotFound (empty) before the first build.
    virtual sdk::SDKResult GetSymbolizationName(const SDLSymbolizations& which, std::wstring& out);
    // The main view's colour of the S-52 token (its current palette) over 255, alpha 1; black without a view.
    virtual sdk::SDKResult GetS52Colour(const std::int32_t& token, SDKColor& out);
    // Adds (code "GB") or removes the name by the builder's answer about the source database;
    // kSdkNotExist when the builder cannot be made or does not find the database.
    virtual sdk::SDKResult UpdateInstalledAVCS(const std::string& name, const std::string& sourceDatabase);
    // Removes the name without its round brackets.
    virtual sdk::SDKResult RemoveInstalledAVCS(const std::string& name);
    // True only for the chart database "(S63-GB)".
    virtual bool IsAIODatabaseName(const std::string& name);

    [[nodiscard]] std::set<std::string> InstalledAVCS();
    [[nodiscard]] bool BuiltForS52Presentation();

    // Test hooks: the colour writes of a build ((palette, set, token, ARGB) in order), the hook runs and
    // the singleton (the live manager or null).
    std::function<void(const std::string&, const std::wstring&, const std::string&, std::uint32_t)> onColourWrittenForTesting;
    std::int32_t installedChangesForTesting = 0;
    [[nodiscard]] static DavodoAIOManager* LiveInstanceForTesting();

protected:
    DavodoAIOManager();
    virtual ~DavodoAIOManager();
    virtual sdk::SDKResult CreateSymbolSetCatalog(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog>& out);
    virtual sdk::SDKResult OnInstalledAVCSChanged();
    virtual sdk::SDKResult OnInitialized();

private:
    // Both forms: the symbolizer's palette set from the type given, left as it is without one.
    sdk::SDKResult GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out, std::optional<std::int32_t> paletteType);

    std::recursive_mutex m_lock;
    std::int32_t m_refs = 0;   // under the singleton mutex
    DavodoAIOWorkspaceProviderSP m_provider;
    std::map<SDLSymbolizations, SymbolizationInitInfo> m_initInfos;
    std::map<SDLSymbolizations, std::wstring> m_registeredNames;
    std::map<std::int32_t, std::string> m_paletteNames;
    std::map<std::int32_t, std::string> m_colourTokens;
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> m_catalog;
    bool m_builtForS52 = true;
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> m_symbolizer;
    std::set<std::string> m_installedAvcs;
};

// The palette name of a chart palette type: 0 "DAY"; 1, 2, 3 "DUSK"; 4 "NIGHT"; others "DAY".
[[nodiscard]] const char* PaletteNameOfType(std::int32_t paletteType);

}  // namespace orveld::davodo
