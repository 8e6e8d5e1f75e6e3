/*
 * Keeps one counted manager per process and builds, on demand, the symbol-set catalogue and the
 * symbolizer that names and notices are drawn with. A request for a symbolizer not yet made leads
 * to the catalogue, and that to a build which opens the portrayal files, registers the symbol sets
 * and overwrites the S-52 colours with the main view's. These nested calls take m_lock again on
 * the same thread, so it has to be re-entrant. A build works on local objects and stores the
 * catalogue at its end, so after a failure the next request tries again.
 */
#include "chartprogram/aio/DavodoAIOManager.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"

namespace orveld::davodo {

namespace {

// The singleton pointer and every manager's count change under this one mutex, so a drawing thread's
// last Release cannot race a GetInstance handing out the manager it is destroying.
std::mutex g_singletonLock;
// A plain pointer that holds no reference of its own; Release sets it to null before the object is
// deleted.
DavodoAIOManager* g_instance = nullptr;

// Element paths of the portrayal catalogue file, by SDK version code.
const std::vector<std::string> kOldElementPath = {"portrayal", "symbol_sets_path"};
// Each entry is one GetChild step down from the document node. Version 152 still walks portrayal,
// symbol_sets_path; version 153 walks portrayal, symbol_set, path.
const std::vector<std::string> kElementPath = {"portrayal", "symbol_set", "path"};

// A configuration text that must be a non-null string.
bool configText(sdk::ISDKConfiguration& config, const std::string& key, std::wstring& out)
{
    sdk::SDKAny v;
    // Either text pointer will do, narrow or wide. On false, out keeps what it had.
    if (sdk::sdkFailed(config.GetValue(key, v)) || v.type != sdk::kAnyString || !(v.text || v.wide)) return false;
    out = sdk::GetAnyValue<std::wstring>(v);
    return true;
}

// A PSC path below the catalogue's folder: relative, without "..".
bool plainRelativePath(const std::wstring& p)
{
    // The empty test comes first because front() on an empty string is undefined.
    if (p.empty() || p.front() == L'/' || p.front() == L'\\') return false;
    std::size_t start = 0;
    // Goes through the parts between slashes of either kind. In "a/../b" the second part runs from
    // 2 to 4 and is refused, while "a..b/c" passes, since only a whole part of two dots counts.
    // After a trailing slash start equals size(), which compare still accepts as an empty part.
    while (start <= p.size()) {
        const std::size_t end = std::min(p.find_first_of(L"/\\", start), p.size());
        if (p.compare(start, end - start, L"..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    // A colon anywhere is refused, so a drive form such as "C:sets" does not pass as relative.
    return p.find(L':') == std::wstring::npos;
}

// The folder is kept beside the stream because the paths read from a file are taken relative to
// where that file lies.
struct OpenedFile {
    sdk::SDKRefPtr<sdk::base::ISDKStream> stream;
    std::wstring folder;
};

// On false, out may already hold the stream, when only the folder was not found; callers must drop
// it and not read it.
bool openPortrayalFile(const std::wstring& path, OpenedFile& out)
{
    sdk::SDKRefPtr<sdk::base::ISDKResource> resource;
    if (sdk::sdkFailed(sdk::SDKGetResource(L"file-system", L"entity", path, 0, 0, resource.put())) || !resource) return false;
    if (sdk::sdkFailed(resource->OpenStream(1, 0, out.stream.put())) || !out.stream) return false;
    sdk::SDKRefPtr<sdk::base::ISDKResourceInfo> info;
    if (sdk::sdkFailed(resource->GetResourceInfo(info.put())) || !info) return false;
    return !sdk::sdkFailed(info->GetFolderPath(out.folder)) && !out.folder.empty();
}

}  // namespace

const char* PaletteNameOfType(std::int32_t paletteType)
{
    // These names must match those in m_paletteNames, since the build writes colours only to the
    // palettes listed there.
    switch (paletteType) {
    case 1:
    case 2:
    case 3: return "DUSK";
    case 4: return "NIGHT";
    default: return "DAY";
    }
}

DavodoAIOManagerSP DavodoAIOManager::GetInstance()
{
    try {
        if (DavodoSdkVersion <= 0) return {};
        std::lock_guard guard(g_singletonLock);
        // The constructor runs with g_singletonLock held, so it must not call GetInstance or count
        // references on the manager: the mutex is not re-entrant. If it throws, g_instance stays
        // null and the caller gets an empty pointer.
        if (!g_instance) g_instance = new DavodoAIOManager;
        ++g_instance->m_refs;
        DavodoAIOManagerSP sp;
        // The reference was counted by hand above and attach takes it over. Going through AddRef
        // here would lock g_singletonLock a second time.
        sp.attach(g_instance);
        return sp;
    } catch (...) {
        return {};
    }
}

DavodoAIOManager* DavodoAIOManager::LiveInstanceForTesting()
{
    // No reference is added, so the pointer is good only while somebody else holds one.
    std::lock_guard guard(g_singletonLock);
    return g_instance;
}

DavodoAIOManager::DavodoAIOManager()
{
    m_provider = new DavodoAIOWorkspaceProvider;
    // The portrayal name becomes the middle of a configuration key: "s52" is looked up as
    // "portrayal/s52/path".
    m_initInfos[SDL_S52] = {"s52"};
    m_initInfos[SDL_AIO] = {"aio"};
    // The key is the palette type the view is asked for. Types 1 and 2 have no entry because
    // PaletteNameOfType sends them to "DUSK" too, whose colours are taken from type 3.
    m_paletteNames = {{0, "DAY"}, {3, "DUSK"}, {4, "NIGHT"}};
    // Eight tokens in three palettes make 24 colour writes for each complete build.
    m_colourTokens = {{2, "CHBLK"}, {4, "CHGRF"}, {3, "CHGRD"}, {5, "CHRED"}, {37, "RESBL"}, {6, "CHGRN"}, {8, "CHMGD"}, {28, "DEPDW"}};
    (void)OnInitialized();
}

DavodoAIOManager::~DavodoAIOManager()
{
    m_installedAvcs.clear();
    // The symbolizer goes before the catalogue that created it.
    m_symbolizer.reset();
    m_catalog.reset();
    m_provider.reset();
}

std::int32_t DavodoAIOManager::AddRef()
{
    std::lock_guard guard(g_singletonLock);
    return ++m_refs;
}

std::int32_t DavodoAIOManager::Release()
{
    std::int32_t n = 0;
    {
        std::lock_guard guard(g_singletonLock);
        n = --m_refs;
        // Cleared under the lock, so a GetInstance that comes next makes a new manager instead of
        // reviving this one.
        if (n == 0 && g_instance == this) g_instance = nullptr;
    }
    // The delete waits until the mutex is free, so the destructor lets go of the SDK objects
    // without blocking GetInstance. It uses the copy n, as m_refs may no longer be read once the
    // lock is gone.
    if (n == 0) delete this;
    return n;
}

sdk::SDKResult DavodoAIOManager::QueryInterface(const sdk::SdkId&, void**) { return sdk::kSdkNotImplemented; }

sdk::SDKResult DavodoAIOManager::GetWorkspaceProvider(DavodoAIOWorkspaceProviderSP& out)
{
    out = m_provider;
    return sdk::kSdkOk;
}

sdk::SDKResult DavodoAIOManager::GetSymbolizationName(const SDLSymbolizations& which, std::wstring& out)
{
    out.clear();
    std::lock_guard guard(m_lock);
    // The names are stored at the end of a successful build and stay when the catalogue is
    // dropped, until the next build replaces them.
    auto it = m_registeredNames.find(which);
    if (it == m_registeredNames.end()) return sdk::kSdkNotFound;
    out = it->second;
    return sdk::kSdkOk;
}

sdk::SDKResult DavodoAIOManager::GetS52Colour(const std::int32_t& token, SDKColor& out)
{
    chartengine::ColorRef c = 0;
    if (MapView* view = MainChartView()) c = view->GetS52Colour(token, -1);
    // Red is the low byte: 0x0080FF gives r 1.0, g 128/255 (about 0.50) and b 0.
    out.r = static_cast<float>(c & 0xFF) / 255.0f;
    out.g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out.b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out.a = 1.0f;
    return sdk::kSdkOk;
}

bool DavodoAIOManager::IsAIODatabaseName(const std::string& name) { return name == "(S63-GB)"; }

sdk::SDKResult DavodoAIOManager::GetSymbolSetCatalog(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog>& out)
{
    try {
        out.reset();
        std::lock_guard guard(m_lock);
        if (m_catalog) {
            // Without a main view there is no presentation to compare with, and the catalogue at
            // hand is kept.
            if (MapView* view = MainChartView()) {
                const bool s52 = view->PresentationName() == "S52";
                if (m_builtForS52 != s52) {
                    m_catalog.reset();
                    // The symbolizer was created by the catalogue being dropped, so the two must
                    // go together.
                    m_symbolizer.reset();
                }
            }
        }
        if (!m_catalog) {
            // The member itself is the output here. It is null at this point and a failed build
            // leaves it null.
            const sdk::SDKResult r = CreateSymbolSetCatalog(m_catalog);
            if (sdk::sdkFailed(r) || !m_catalog) return sdk::kSdkInternalError;   // "Failed to create an instance of symbol set catalog"
        }
        out = m_catalog;
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

sdk::SDKResult DavodoAIOManager::GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out)
{
    MapView* view = MainChartView();
    if (view && view->manager) return GetSDLSymbolizer(out, view->manager->paletteType);
    return GetSDLSymbolizer(out, std::nullopt);
}

sdk::SDKResult DavodoAIOManager::GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out, std::int32_t paletteType)
{
    // The explicit optional selects the private overload; passing the plain integer would make
    // this method call itself without end.
    return GetSDLSymbolizer(out, std::optional<std::int32_t>(paletteType));
}

sdk::SDKResult DavodoAIOManager::GetSDLSymbolizer(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer>& out, std::optional<std::int32_t> paletteType)
{
    try {
        out.reset();
        std::lock_guard guard(m_lock);
        if (!m_symbolizer) {
            sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
            if (sdk::sdkFailed(GetSymbolSetCatalog(catalog)) || !catalog) return sdk::kSdkInternalError;
            if (sdk::sdkFailed(catalog->CreateSymbolizer(m_symbolizer.put())) || !m_symbolizer) {
                // Leaves nothing half made, so that the next call creates the symbolizer afresh.
                m_symbolizer.reset();
                return sdk::kSdkInternalError;   // "Failed to create new SDL symbolizer instance"
            }
        }
        if (paletteType) {
            // The palette is a state of the one shared symbolizer: it holds for whoever uses the
            // object until a call with another type changes it.
            if (sdk::sdkFailed(m_symbolizer->SetCurrentPalette(PaletteNameOfType(*paletteType))))
                return sdk::kSdkInternalError;   // "Failed to set current palette for SDL symbolizer"
        }
        out = m_symbolizer;
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

sdk::SDKResult DavodoAIOManager::CreateSymbolSetCatalog(sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog>& out)
{
    std::lock_guard guard(m_lock);
    // The code for a missing factory; it turns to kSdkInternalError once the factory exists. The
    // catch block returns whichever holds at that moment.
    sdk::SDKResult result = sdk::kSdkNotExist;
    try {
        out = m_catalog;
        if (out) return sdk::kSdkOk;
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalogFactory> factory;
        if (sdk::sdkFailed(sdk::CreateSdkComponent("SDLCatalogFactoryID", "ISymbolSetCatalogFactory", factory)) || !factory)
            return result;   // "Failed to create an instance of Symbol Set Catalog Factory"
        result = sdk::kSdkInternalError;
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
        if (sdk::sdkFailed(factory->CreateCatalog(catalog.put())) || !catalog) return result;   // "Failed to create new symbol set catalog"
        std::map<SDLSymbolizations, std::wstring> names;
        const auto config = sdk::SDKGetConfig(nullptr);
        if (!config) return result;   // "Failed to obtain Davodo SDK config instance"
        std::wstring root, portrayalRoot;
        if (!configText(*config, "global/program_files/root_path", root)) return result;   // "Failed to obtain SDK root path from config"
        if (!configText(*config, "portrayal/root_path", portrayalRoot)) return result;   // "... SDK Portrayal root path from config"
        const std::wstring folder = root + L"/" + portrayalRoot + L"/";
        const auto& elementPath = DavodoSdkVersion < 153 ? kOldElementPath : kElementPath;
        // One set that fails ends the whole build, and the sets already registered go with the
        // local catalogue.
        for (const auto& [which, info] : m_initInfos) {
            std::wstring catalogPath;
            if (!configText(*config, "portrayal/" + info.portrayalName + "/path", catalogPath)) return result;
            OpenedFile pct;
            if (!openPortrayalFile(folder + catalogPath, pct)) return result;   // "Failed to open PCT file ..."
            sdk::ISDKComponent* readerRaw = nullptr;
            if (sdk::sdkFailed(sdk::SDKCreateResourceReader(pct.stream.get(), 1, &readerRaw)) || !readerRaw)
                return result;   // "Failed to create XML reader for PCT file"
            sdk::SDKRefPtr<sdk::ISDKComponent> reader;
            // Takes over the reference that came with the raw pointer, so each return below
            // releases the reader.
            reader.attach(readerRaw);
            sdk::SDKRefPtr<sdk::base::ISDKXMLNode> node;
            if (sdk::sdkFailed(reader->QueryInterface(sdk::MakeSdkId("ISDKXMLNode"), node.out())) || !node)
                return result;   // "Failed to obtain XML reader interface"
            for (const auto& element : elementPath) {
                sdk::SDKRefPtr<sdk::base::ISDKXMLNode> child;
                if (sdk::sdkFailed(node->GetChild(element, child.put())) || !child) return result;   // "Invalid format of PCT file"
                node = child;
            }
            std::wstring pscRelative;
            // An empty text, or a path leaving the catalogue's folder: "Invalid format of PCT file".
            if (sdk::sdkFailed(node->GetText(pscRelative)) || pscRelative.empty() || !plainRelativePath(pscRelative)) return result;
            OpenedFile psc;
            // The PSC path starts from the folder of the PCT file, not from the portrayal root.
            if (!openPortrayalFile(pct.folder + L"/" + pscRelative, psc)) return result;   // "Failed to open PSC file ..."
            std::wstring name;
            if (sdk::sdkFailed(catalog->RegisterSymbolSet(psc.folder + L"/", psc.stream.get(), name))) return result;
            names[which] = name;
        }
        sdk::SDKRefPtr<sdk::vis::sdl::IPaletteManager> palettes;
        if (sdk::sdkFailed(catalog->GetPaletteManager(palettes.put())) || !palettes) return result;
        MapView* view = MainChartView();
        // Without a view the build counts as S-52, so a view that later shows another presentation
        // causes a new build.
        m_builtForS52 = !view || view->PresentationName() == "S52";
        const std::wstring s52 = names.count(SDL_S52) ? names[SDL_S52] : std::wstring();
        for (const auto& [type, palette] : m_paletteNames) {
            for (const auto& [token, tokenName] : m_colourTokens) {
                const chartengine::ColorRef c = view ? view->GetS52Colour(token, type) : 0;
                // The view's colour has red in the low byte, the palette wants it above green and
                // blue, so the outer bytes change places: 0x302010 becomes 0xFF102030.
                const std::uint32_t argb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
                if (sdk::sdkFailed(palettes->SetColour(palette, s52, tokenName, argb))) return result;   // "Failed to change S-52 color ..."
                if (onColourWrittenForTesting) onColourWrittenForTesting(palette, s52, tokenName, argb);
            }
        }
        // Nothing can return early from here on. The flag m_builtForS52 was set earlier, but
        // GetSymbolSetCatalog compares it only while a catalogue exists.
        m_catalog = catalog;
        out = catalog;
        m_registeredNames = std::move(names);
        return sdk::kSdkOk;
    } catch (...) {
        return result;
    }
}

sdk::SDKResult DavodoAIOManager::UpdateInstalledAVCS(const std::string& name, const std::string& sourceDatabase)
{
    sdk::SDKResult result = sdk::kSdkNotExist;
    try {
        sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> builder;
        if (sdk::sdkFailed(sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder)) || !builder)
            return result;   // "Failed to create an instance of SENC Builder"
        // Our builder's find has no flag word: a database it finds is always one to look at.
        bool found = false;
        if (sdk::sdkFailed(builder->IsENCDatabase(sourceDatabase, &found)) || !found) return result;   // "Failed to find source ENC database"
        // A code still at its zeros after the call does not equal "GB", and the name is then taken
        // out of the set.
        std::array<char, 2> code = {0, 0};
        (void)builder->GetDataServerCode(sourceDatabase, &code);
        std::lock_guard guard(m_lock);
        // The name is stored as given, while RemoveInstalledAVCS looks for it without round
        // brackets, so it has to arrive here without them.
        if (code[0] == 'G' && code[1] == 'B') m_installedAvcs.insert(name);
        else m_installedAvcs.erase(name);
        return OnInstalledAVCSChanged();
    } catch (...) {
        return result;
    }
}

sdk::SDKResult DavodoAIOManager::RemoveInstalledAVCS(const std::string& name)
{
    try {
        // An empty name is a success that does not run the change hook; any other name runs it,
        // even one that was not in the set.
        if (name.empty()) return sdk::kSdkOk;
        std::lock_guard guard(m_lock);
        std::string plain;
        for (const char c : name)
            if (c != '(' && c != ')') plain += c;
        // "(S63-GB)" is looked up as "S63-GB".
        m_installedAvcs.erase(plain);
        (void)OnInstalledAVCSChanged();
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

std::set<std::string> DavodoAIOManager::InstalledAVCS()
{
    std::lock_guard guard(m_lock);
    // The copy is made before the guard lets go, so the caller can walk it without the lock.
    return m_installedAvcs;
}

bool DavodoAIOManager::BuiltForS52Presentation()
{
    std::lock_guard guard(m_lock);
    return m_builtForS52;
}

sdk::SDKResult DavodoAIOManager::OnInstalledAVCSChanged()
{
    // Both callers hold m_lock, which also protects this counter; an override runs under that lock
    // too.
    ++installedChangesForTesting;
    return sdk::kSdkOk;
}

// Called from the constructor, where a virtual call does not reach a derived class, so an override
// would not run at that point.
sdk::SDKResult DavodoAIOManager::OnInitialized() { return sdk::kSdkOk; }

}  // namespace orveld::davodo
