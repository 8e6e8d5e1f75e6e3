/*
 * Turns requests by database name into calls on the SDK's SENC builder and finds chart sources on
 * drives. A job resolves its target folder from the configured root, connects the listener to the
 * builder, reports its position through SetJob, runs the builder call and disconnects again.
 * ExamineNavStick and ExamineENCSource classify a folder; BuildSENC uses the latter to name a
 * database, and FindDatabases uses both while searching. The configured roots and the drive lister
 * are shared by all instances, each guarded by its own mutex.
 */
#include "chartprogram/chartloader/SENCBuilderManager.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "chartprogram/chartloader/DavodoGeodatabase.h"
#include "platform/davodo/SdkConfig.h"

namespace orveld {

namespace fs = std::filesystem;

namespace {
// An unset optional means "not read yet", an empty string "read, but nothing usable found". Both
// are kept apart so that the configuration is asked once; an empty answer therefore stays until
// ResetCachedConfigurationForTesting.
struct CachedConfig {
    std::mutex lock;
    std::optional<std::wstring> encStorageRoot;
    std::optional<std::wstring> geodatabaseRoot;
};
CachedConfig& cached()
{
    // A function-local static is built on first use, and the language makes that first use
    // thread-safe.
    static CachedConfig c;
    return c;
}

struct DriveLister {
    std::mutex lock;
    RemovableDriveLister lister;
};
DriveLister& driveLister()
{
    static DriveLister d;
    return d;
}

// "/media/a" becomes "/media/a/", a path already ending in a slash stays as it is, and an empty
// string becomes "/".
std::string withSeparator(std::string s)
{
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

std::vector<std::string> RemovableDrivesStandIn() { return {}; }

void SetRemovableDriveLister(RemovableDriveLister lister)
{
    std::lock_guard guard(driveLister().lock);
    driveLister().lister = std::move(lister);
}

SENCBuilderManager::SENCBuilderManager(std::wstring certificateFolder) : m_certificateFolder(std::move(certificateFolder))
{
    // When the component cannot be created the object still exists, but IsReady answers false and
    // the jobs return kSdkNotInitialized.
    if (sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", m_builder) != sdk::kSdkOk) m_builder.reset();
}

SENCBuilderManager::~SENCBuilderManager() = default;

// Checked at each call, so the answer changes when the folder appears or goes away. BuildSENC
// passes m_certificateFolder on without this check.
std::wstring SENCBuilderManager::GetCertificateFolder()
{
    return PathExists(m_certificateFolder) ? m_certificateFolder : std::wstring();
}

bool SENCBuilderManager::IsReady() { return static_cast<bool>(m_builder); }

bool SENCBuilderManager::PathExists(const std::wstring& path)
{
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::exists(sdk::NarrowString(path), ec);
}

// No configuration, a missing key, a value of another type and a null text all give the same empty
// string, so callers cannot tell them apart.
std::wstring SENCBuilderManager::GetConfigString(const std::string& key)
{
    const auto config = sdk::SDKGetConfig(nullptr);
    if (!config) return {};
    sdk::SDKAny value;
    if (config->GetValue(key, value) != sdk::kSdkOk || value.type != sdk::kAnyString || !value.text) return {};
    return sdk::WidenString(*value.text);
}

std::wstring SENCBuilderManager::GetENCStorageRoot()
{
    CachedConfig& c = cached();
    std::lock_guard guard(c.lock);
    if (!c.encStorageRoot) c.encStorageRoot = GetConfigString("enc_storage/root_path");
    return *c.encStorageRoot;
}

std::wstring SENCBuilderManager::GetDatabasePath(const std::wstring& name)
{
    // An empty result means that the name was refused: each accepted name yields at least the
    // slash. With the root "/charts/geodatabase", "AIO" gives "/charts/geodatabase/AIO", and an
    // empty name gives "/charts/geodatabase/", which callers must rule out themselves if they need
    // a real database.
    if (!name.empty() && !sdk::IsSafeDatabaseName(sdk::NarrowString(name))) return {};
    CachedConfig& c = cached();
    std::wstring root;
    {
        std::lock_guard guard(c.lock);
        if (!c.geodatabaseRoot) c.geodatabaseRoot = GetConfigString("geodatabase/root_path");
        root = *c.geodatabaseRoot;
    }
    return root + L"/" + name;
}

void SENCBuilderManager::ResetCachedConfigurationForTesting()
{
    CachedConfig& c = cached();
    std::lock_guard guard(c.lock);
    c.encStorageRoot.reset();
    c.geodatabaseRoot.reset();
}

std::int32_t SENCBuilderManager::attach(const BuilderListener& listener, sdk::SDKRefPtr<sdk::IConnectionPoint>& point)
{
    // The cookie stays -1 when any step below fails. The callers do not treat this as an error:
    // the job then runs without builder callbacks, and detach skips Unadvise for -1.
    std::int32_t cookie = -1;
    sdk::SDKRefPtr<sdk::IConnectionPointContainer> container;
    if (!m_builder || !listener) return cookie;
    if (m_builder->QueryInterface(sdk::MakeSdkId("IConnectionPointContainer"), container.out()) != sdk::kSdkOk || !container)
        return cookie;
    if (container->FindConnectionPoint(sdk::MakeSdkId("ISENCBuilderCallback"), point.put()) != sdk::kSdkOk || !point) return cookie;
    // Advise takes the base component interface, so the listener is asked for that one first.
    sdk::SDKRefPtr<sdk::ISDKComponent> sink;
    if (listener->QueryInterface(sdk::MakeSdkId("ISDKComponent"), sink.out()) != sdk::kSdkOk || !sink) return cookie;
    std::int32_t c = -1;
    if (point->Advise(sink.get(), &c) == sdk::kSdkOk) cookie = c;
    return cookie;
}

void SENCBuilderManager::detach(sdk::SDKRefPtr<sdk::IConnectionPoint>& point, std::int32_t cookie)
{
    if (point && cookie != -1) (void)point->Unadvise(cookie);
    point.reset();
}

sdk::SDKResult SENCBuilderManager::BuildSENC(const bool fromNavStick, const std::vector<std::string>& sources, const std::string& name,
                                             const BuilderListener& listener, std::wstring& targetFolder)
{
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (!listener) return sdk::kSdkWrongArgument;
    // Cleared only after the two checks above; those early returns leave the caller's string
    // untouched.
    targetFolder.clear();
    std::string dbName = name;
    // With an empty name this yields the root folder and passes the test; the loop then replaces
    // it with a target for each source.
    std::wstring target = GetDatabasePath(sdk::WidenString(dbName));
    if (target.empty()) return sdk::kSdkWrongArgument;
    const std::string encRoot = sdk::NarrowString(GetENCStorageRoot());
    const std::string certificates = sdk::NarrowString(m_certificateFolder);
    sdk::SDKRefPtr<sdk::IConnectionPoint> point;
    const std::int32_t cookie = attach(listener, point);
    sdk::SDKResult result = sdk::kSdkOk;
    const auto total = static_cast<std::int32_t>(sources.size());
    // Counted from 1 because the listener is shown n as is: three sources are reported as 1, 2 and
    // 3 of 3.
    for (std::int32_t n = 1; n <= total; ++n) {
        const std::string& source = sources[static_cast<std::size_t>(n - 1)];
        listener->SetJob(&n, &total);
        // Without a given name each source picks its own database by type: a source with the code
        // "GB" goes to "S63-AVCS" under the root. Sources of different types thus end in different
        // folders, and targetFolder names only the last.
        if (name.empty()) {
            std::wstring type;
            result = ExamineENCSource(sdk::WidenString(withSeparator(source)), type);
            if (sdk::sdkFailed(result)) break;
            // An empty type after a successful examination means that the folder holds no ENC
            // data.
            if (type.empty()) {
                result = sdk::kSdkNotFound;
                break;
            }
            dbName = sdk::NarrowString(type);
            target = GetDatabasePath(type);
            if (target.empty()) {
                result = sdk::kSdkWrongArgument;
                break;
            }
        }
        result = fromNavStick ? m_builder->BuildFromNavStick(source, sdk::NarrowString(target))
                              : m_builder->BuildFromENC(dbName, source, sdk::NarrowString(target), encRoot, certificates);
        // The first failure ends the run and the remaining sources are not tried. It must be a
        // break, not a return, so that the listener is detached below.
        if (sdk::sdkFailed(result)) break;
    }
    detach(point, cookie);
    // Set for kSdkOk alone; with any other code the caller gets the empty string from above.
    if (result == sdk::kSdkOk) targetFolder = target + L"/";
    return result;
}

sdk::SDKResult SENCBuilderManager::ImportSENC(const std::string& name, const std::string& sourcePath, const BuilderListener& listener)
{
    return singleJob(name, listener, [&](const std::string& target) { return m_builder->Import(target, sourcePath); });
}

// Shared frame of import, update and install: it checks the arguments, resolves the target and
// keeps the listener connected exactly as long as the job runs. The job is called before this
// returns, so the callers' lambdas may capture their arguments by reference.
sdk::SDKResult SENCBuilderManager::singleJob(const std::string& name, const BuilderListener& listener,
                                             const std::function<sdk::SDKResult(const std::string& target)>& job)
{
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (!listener) return sdk::kSdkWrongArgument;
    const std::wstring target = GetDatabasePath(sdk::WidenString(name));
    // The name is tested separately because GetDatabasePath accepts an empty one and returns the
    // root itself, which the job would then work on.
    if (name.empty() || target.empty()) return sdk::kSdkWrongArgument;
    sdk::SDKRefPtr<sdk::IConnectionPoint> point;
    const std::int32_t cookie = attach(listener, point);
    const std::int32_t one = 1;
    listener->SetJob(&one, &one);
    const sdk::SDKResult r = job(sdk::NarrowString(target));
    detach(point, cookie);
    return r;
}

sdk::SDKResult SENCBuilderManager::UpdateSENC(const std::string& name, const std::string& text, const BuilderListener& listener)
{
    return singleJob(name, listener, [&](const std::string& target) {
        std::string source;
        // With the flag set, the source is the first ENC found on a nav stick, in the order the
        // drives are listed, and it stays empty when there is none. Otherwise the configured ENC
        // storage is the source.
        if (pradu::ReadCatalogueFlag(sdk::WidenString(target))) {
            std::deque<FoundDBInfo> found;
            FindDatabasesOnRemovableDrives(found);
            if (!found.empty()) source = found.front().path;
        } else {
            source = sdk::NarrowString(GetENCStorageRoot());
        }
        return m_builder->Update(target, source, text);
    });
}

sdk::SDKResult SENCBuilderManager::InstallSENC(const std::string& sourceSencFolder, const std::string& name,
                                               const BuilderListener& listener)
{
    // CopySENC takes the source first and the target second, the reverse of Import.
    return singleJob(name, listener, [&](const std::string& target) { return m_builder->CopySENC(sourceSencFolder, target); });
}

sdk::SDKResult SENCBuilderManager::ValidateSENC(const std::string& path, const bool pathIsSource, const ValidationListener& listener)
{
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (!listener) return sdk::kSdkWrongArgument;
    std::string folder = path;
    // Here the path only serves to read a database name; what gets validated is the installed
    // database of that name, not the folder passed in.
    if (pathIsSource) {
        const std::string name = pradu::DatabaseNameAt(sdk::WidenString(folder));
        if (name.empty()) return sdk::kSdkNotFound;
        folder = pradu::InstalledDatabasePath(name);
        if (folder.empty()) return sdk::kSdkNotFound;
    }
    const auto factory = pradu::GetWorkspaceFactory();
    if (!factory) return sdk::kSdkInternalError;
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    if (!pradu::DavodoGeodatabase::OpenWorkspace(sdk::WidenString(folder), ws)) return sdk::kSdkNotFound;
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactoryUtil> util;
    sdk::SDKRefPtr<sdk::gdb::IQueryParameters> parameters;
    // The order of the tests matters: util is used only after the query for it has succeeded.
    if (factory->QueryInterface(sdk::MakeSdkId("IWorkspaceFactoryUtil"), util.out()) != sdk::kSdkOk || !util ||
        util->CreateQueryParameters(parameters.put()) != sdk::kSdkOk || !parameters)
        return sdk::kSdkInternalError;
    sdk::SDKAny level;
    level.type = sdk::kAnyInt64;
    level.number64 = 1;
    if (parameters->SetParameter(sdk::gdb::kQueryValidationLevel, level) != sdk::kSdkOk) return sdk::kSdkInternalError;
    sdk::SDKRefPtr<sdk::gdb::IValidation> validation;
    if (ws->QueryInterface(sdk::MakeSdkId("IValidation"), validation.out()) != sdk::kSdkOk || !validation)
        return sdk::kSdkInternalError;
    // The enumerator is released on return, so the caller gets only the result code and whatever
    // reaches the listener. The listener is handed over directly here, without attach and detach.
    sdk::SDKRefPtr<sdk::gdb::IEnumSDKAny> results;
    return validation->Validate(parameters.get(), listener.get(), results.put());
}

sdk::SDKResult SENCBuilderManager::ExamineNavStick(const std::wstring& folder, std::wstring& encSourceName, std::wstring& encRoot,
                                                   std::wstring& sencName, std::wstring& sencFolder)
{
    encSourceName.clear();
    encRoot.clear();
    sencName.clear();
    sencFolder.clear();
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (folder.empty()) return sdk::kSdkWrongArgument;
    const std::string f = sdk::NarrowString(folder);
    bool isStick = false;
    std::int32_t flags = 0;
    const sdk::SDKResult r = m_builder->IsNavStick(f, &isStick, &flags);
    if (sdk::sdkFailed(r)) return r;
    // Not being a nav stick is no error: the call succeeds with all four strings empty, and
    // callers must test the names.
    if (!isStick) return sdk::kSdkOk;
    if (flags & sdk::gdb::senc::kNavStickEnc) {
        // Appended without a separator, so the folder has to end in one: "/media/stick/" gives
        // "/media/stick/ENC_ROOT".
        encRoot = folder + L"ENC_ROOT";
        std::array<char, 2> code{'\0', '\0'};
        (void)m_builder->GetDataServerCode(f, &code);
        // The two characters carry no terminating zero, hence the explicit length.
        encSourceName = sdk::WidenString(SourceTypeName(std::string(code.data(), 2), true));
    }
    if (flags & sdk::gdb::senc::kNavStickSenc) {
        sencFolder = folder + L"INFO/SENC";
        sencName = sdk::WidenString(pradu::DatabaseNameAt(sencFolder));
    }
    return sdk::kSdkOk;
}

// Success with an empty sourceTypeName means "no ENC data here"; a failure code means that the
// question could not be answered.
sdk::SDKResult SENCBuilderManager::ExamineENCSource(const std::wstring& folder, std::wstring& sourceTypeName)
{
    sourceTypeName.clear();
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (folder.empty()) return sdk::kSdkWrongArgument;
    const std::string f = sdk::NarrowString(folder);
    bool isEnc = false;
    const sdk::SDKResult r = m_builder->IsENCDatabase(f, &isEnc);
    if (sdk::sdkFailed(r)) return r;
    if (!isEnc) return sdk::kSdkOk;
    std::array<char, 2> code{'\0', '\0'};
    (void)m_builder->GetDataServerCode(f, &code);
    sourceTypeName = sdk::WidenString(SourceTypeName(std::string(code.data(), 2), false));
    return sdk::kSdkOk;
}

std::string SENCBuilderManager::SourceTypeName(const std::string& code, const bool onNavStick)
{
    if (code == "6N") return onNavStick ? "NAVSTICK_DAVODO" : "S63-DAVODO";
    if (code == "PM") return onNavStick ? "NAVSTICK_PRIMAR" : "S63-PRIMAR";
    if (code == "GB") return onNavStick ? "NAVSTICK_AVCS" : "S63-AVCS";
    if (code == "??") return "S57";
    return onNavStick ? code : "S63-" + code;
}

sdk::SDKResult SENCBuilderManager::RemoveSENC(const std::string& name)
{
    if (!m_builder) return sdk::kSdkNotInitialized;
    if (name.empty()) return sdk::kSdkWrongArgument;
    return m_builder->RemoveDatabase(name, sdk::NarrowString(GetENCStorageRoot()));
}

bool SENCBuilderManager::ListRemovableDrives(std::vector<std::string>& list)
{
    list.clear();
    RemovableDriveLister lister;
    {
        // The lister is copied out and called without the lock, so a slow one does not block
        // SetRemovableDriveLister, and it may even call that function itself.
        std::lock_guard guard(driveLister().lock);
        lister = driveLister().lister;
    }
    std::vector<std::string> roots = lister ? lister() : RemovableDrivesStandIn();
    for (auto& r : roots) {
        std::error_code ec;
        // Roots that are not directories at this moment are dropped; the rest get the trailing
        // slash that ExamineNavStick relies on.
        if (fs::is_directory(r, ec)) list.push_back(withSeparator(std::move(r)));
    }
    return true;
}

void SENCBuilderManager::FindDatabases(const std::string& folder, bool examineNavStick, bool navStickENCOnly,
                                       std::deque<FoundDBInfo>& found)
{
    if (examineNavStick) {
        std::wstring encName, encRoot, sencName, sencFolder;
        if (ExamineNavStick(sdk::WidenString(folder), encName, encRoot, sencName, sencFolder) == sdk::kSdkOk) {
            // The third value is true for both kinds of nav stick find, the fourth only for the
            // finished SENC.
            if (!encName.empty()) found.push_back({folder, sdk::NarrowString(encName), true, false});
            if (!navStickENCOnly && !sencName.empty() && !sencFolder.empty())
                found.push_back({sdk::NarrowString(sencFolder), sdk::NarrowString(sencName), true, true});
            // A named find settles the folder, so it is neither examined as a plain source nor
            // searched further.
            if (!encName.empty() || !sencName.empty()) return;
        }
    }
    if (navStickENCOnly) return;
    std::wstring type;
    if (sdk::sdkFailed(ExamineENCSource(sdk::WidenString(folder), type))) return;
    // A source ends the descent, so folders inside it are not reported as sources of their own.
    if (!type.empty()) {
        found.push_back({folder, sdk::NarrowString(type), false, false});
        return;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Symbolic links are skipped, which keeps a link to a parent folder from sending the
        // recursion round in circles.
        if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
        // The nav stick test applies to the starting folder only; subfolders are examined as plain
        // ENC sources.
        FindDatabases(withSeparator(folder) + it->path().filename().string() + "/", false, navStickENCOnly, found);
    }
}

bool SENCBuilderManager::FindDatabasesOnRemovableDrives(std::deque<FoundDBInfo>& found)
{
    found.clear();
    std::vector<std::string> roots;
    ListRemovableDrives(roots);
    // With both flags true the search stops after the nav stick test, so each drive adds at most
    // one entry and its subfolders are not walked.
    for (const auto& root : roots) FindDatabases(root, true, true, found);
    return true;
}

}  // namespace orveld
