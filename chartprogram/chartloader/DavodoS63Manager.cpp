/*
 * Source questions about NavSticks and exchange sets go to the builder manager, SENC folders are
 * opened as geodatabase workspaces, and installed databases are looked up by name. A lock-guarded
 * pointer holds the manager constructed last, from which other threads take a counted reference to
 * its builder manager. Folders are brought to one slash form before each use, and text is widened
 * for the SDK and narrowed on return. Both delete calls end in DeleteDatabase, which checks the
 * folder, moves it aside, removes it and then tells the builder manager.
 */
#include "chartprogram/chartloader/DavodoS63Manager.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "chartprogram/chartloader/DavodoGeodatabase.h"
#include "chartprogram/chartloader/S63SourceReader.h"
#include "platform/davodo/SencStore.h"

namespace orveld {

namespace fs = std::filesystem;

namespace {
struct Current {
    std::mutex lock;
    DavodoS63Manager* instance = nullptr;
};
Current& current()
{
    static Current c;
    return c;
}

// An empty folder stays empty, because adding a slash would turn it into the file system root;
// "/media/stick" becomes "/media/stick/".
std::string trailing(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}
// A lone "/" is kept, so the root does not become an empty path; "/a//" becomes "/a".
std::string withoutTrailing(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
}  // namespace

DavodoS63Manager::DavodoS63Manager(const std::wstring& certificateFolder)
{
    m_manager = sdk::SDKRefPtr<pradu::ISENCBuilderManager>(new SENCBuilderManager(certificateFolder));
    // Readiness is read once here; IsReady repeats this answer for the object's whole life.
    m_builderReady = m_manager->IsReady();
    std::lock_guard guard(current().lock);
    // Published last, so another thread cannot reach the object before m_manager is set.
    current().instance = this;
}

DavodoS63Manager::~DavodoS63Manager()
{
    std::lock_guard guard(current().lock);
    // A newer instance may have taken the slot, and its entry must survive this one's end. The
    // lock is held before m_manager is released, so CurrentSencBuilderManager either copies a live
    // reference or finds null.
    if (current().instance == this) current().instance = nullptr;
}

sdk::SDKRefPtr<pradu::ISENCBuilderManager> CurrentSencBuilderManager()
{
    std::lock_guard guard(current().lock);
    return current().instance ? current().instance->Manager() : sdk::SDKRefPtr<pradu::ISENCBuilderManager>();
}

std::unique_ptr<SencSourceQueries> MakeDavodoS63Manager(const std::string& certificateFolder)
{
    sdk::SetSencSourceReader(std::make_shared<S63SourceReader>());
    return std::make_unique<DavodoS63Manager>(sdk::WidenString(certificateFolder));
}

bool DavodoS63Manager::HasNavStickSENC(const std::string& folder)
{
    if (!m_manager) return false;
    std::wstring encName, encRoot, sencName, sencFolder;
    // A stick that carries only an exchange set also passes the examination, so both SENC texts
    // must be filled for a yes.
    return m_manager->ExamineNavStick(sdk::WidenString(trailing(folder)), encName, encRoot, sencName, sencFolder) == sdk::kSdkOk &&
           !sencName.empty() && !sencFolder.empty();
}

// A SENC on the stick wins over an exchange set when both are found. On false, info is not
// untouched: the installed flag, the dates and perhaps the image path have already been
// overwritten.
bool DavodoS63Manager::ReadNavStickInfo(const std::string& folder, NavStickInfo& info)
{
    if (!m_manager) return false;
    info.installed = false;
    info.sourceDate = 0;
    info.installedDate = 0;
    std::wstring encName, encRoot, sencName, sencFolder;
    if (sdk::sdkFailed(m_manager->ExamineNavStick(sdk::WidenString(trailing(folder)), encName, encRoot, sencName, sencFolder)))
        return false;
    const std::string base = withoutTrailing(folder);
    // The path is only composed, not tested, so the image need not exist.
    info.opAreaImagePath = base + "/INFO/DAVODO/OpArea.JPG";
    if (!sencName.empty() && !sencFolder.empty()) {
        info.hasSenc = true;
        info.path = withoutTrailing(sdk::NarrowString(sencFolder));
        info.name = sdk::NarrowString(sencName);
        info.installed = !pradu::InstalledDatabasePath(info.name).empty();
        info.sourceDate = pradu::CatalogueDateAt(sencFolder);
        info.installedDate = pradu::InstalledDatabaseDate(info.name);
        info.readmePath.clear();
        return true;
    }
    if (!encName.empty() && !encRoot.empty()) {
        info.hasSenc = false;
        info.path = base;
        info.name = sdk::NarrowString(encName);
        info.installed = !pradu::InstalledDatabasePath(info.name).empty();
        // An exchange set gets no source date here; sourceDate keeps the 0 set at the top.
        info.installedDate = pradu::InstalledDatabaseDate(info.name);
        std::error_code ec;
        // The error_code form makes an unreadable stick count as having no readme instead of
        // throwing.
        info.readmePath = fs::is_regular_file(base + "/README.TXT", ec) ? base + "/README.TXT" : std::string();
        return true;
    }
    return false;
}

bool DavodoS63Manager::IsSENCDatabaseFolder(const std::string& folder)
{
    if (!m_manager) return false;
    std::error_code ec;
    // The cheap file test comes first, so ordinary folders are turned down without opening a
    // workspace.
    if (!fs::is_regular_file(fs::path(folder) / sdk::kRootCatalogueFile, ec)) return false;
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    return pradu::DavodoGeodatabase::OpenWorkspace(sdk::WidenString(withoutTrailing(folder)), ws);
}

bool DavodoS63Manager::ReadSENCDatabaseInfo(const std::string& folder, SencDatabaseInfo& info)
{
    if (!m_manager) return false;
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    if (!pradu::DavodoGeodatabase::OpenWorkspace(sdk::WidenString(trailing(folder)), ws)) return false;
    sdk::SDKAny name;
    // The name is required, and its type and pointer are tested before it is read. info is first
    // written after this line, so a false answer leaves it unchanged.
    if (ws->GetProperty(sdk::gdb::kPropName, name) != sdk::kSdkOk || name.type != sdk::kAnyString || !name.text) return false;
    info.date = 0;
    sdk::SDKAny date;
    // A missing date, or one of another type, is no failure: info.date stays 0.
    if (ws->GetProperty(sdk::gdb::kPropDate, date) == sdk::kSdkOk && date.type == sdk::kAnyInt64)
        info.date = sdk::SDKTimeToDateValue(date.number64);
    info.name = *name.text;
    info.readmePath.clear();
    info.installed = !pradu::InstalledDatabasePath(info.name).empty();
    info.installedDate = pradu::InstalledDatabaseDate(info.name);
    return true;
}

bool DavodoS63Manager::ReadENCSourceName(const std::string& folder, std::string& sourceTypeName)
{
    if (!m_manager) return false;
    std::wstring name;
    if (sdk::sdkFailed(m_manager->ExamineENCSource(sdk::WidenString(trailing(folder)), name)) || name.empty()) return false;
    sourceTypeName = sdk::NarrowString(name);
    return true;
}

bool DavodoS63Manager::ListInstalledS57Databases(std::vector<std::string>& names)
{
    names.clear();
    try {
        const auto factory = pradu::GetWorkspaceFactory();
        if (!factory) return false;
        sdk::SDKRefPtr<sdk::gdb::IEnumSDKString> list;
        // When the enumeration gives no list, the answer is true with no names; false is kept for
        // a missing factory or an exception.
        if (factory->EnumerateDatabases(0, list.put()) != sdk::kSdkOk || !list) return true;
        for (std::string folder; list->Next(folder) == sdk::kSdkOk;) {
            const std::string name = pradu::DatabaseNameAt(sdk::WidenString(folder));
            // The prefix that S57DestinationName adds in SENC mode is taken off again, so
            // "S57-Coast" is listed as "Coast".
            if (name.size() > 5 && name.compare(0, 4, "S57-") == 0) names.push_back(name.substr(4));
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool DavodoS63Manager::DeleteDatabaseAt(const std::string& folder)
{
    if (!m_manager || folder.empty()) return false;
    // The folder serves only to find the database name. What gets deleted is the installed folder
    // of that name, which need not be the folder passed in.
    const std::string name = pradu::DatabaseNameAt(sdk::WidenString(withoutTrailing(folder)));
    return !name.empty() && DeleteDatabase(name);
}

bool DavodoS63Manager::DeleteDatabase(const std::string& name)
{
    if (!m_manager || name.empty()) return false;
    const std::string folder = pradu::InstalledDatabasePath(name);
    if (folder.empty()) return false;
    // Only a folder directly below the geodatabase root, and never through a link.
    const fs::path root = fs::path(sdk::NarrowString(SENCBuilderManager::GetDatabasePath(L""))).lexically_normal().parent_path();
    // Normalised before its parent is compared, so ".." steps cannot disguise the real place:
    // "/db/../x" becomes "/x", whose parent is not "/db".
    const fs::path target = fs::path(folder).lexically_normal();
    std::error_code ec;
    // is_directory follows links, so the link test has to stand on its own.
    if (target.parent_path() != root || fs::is_symlink(target, ec) || !fs::is_directory(target, ec)) return false;
    // Out of the root first, by one rename, so a removal that fails half-way leaves no half database behind.
    const fs::path removing = root / ("." + target.filename().string() + ".removing");
    // Clears what an earlier, half-done removal left under this name, since a rename onto a
    // non-empty folder fails. The rename sets ec anew, so the test after it concerns the rename
    // alone.
    fs::remove_all(removing, ec);
    fs::rename(target, removing, ec);
    if (ec) return false;
    // The result is not tested: the database has already left its place, and remains are cleared
    // when the same name is deleted again.
    fs::remove_all(removing, ec);
    return m_manager->RemoveSENC(name) == sdk::kSdkOk;
}

bool DavodoS63Manager::IsDatabaseInstalled(const std::string& name)
{
    if (!m_manager || name.empty()) return false;
    return !pradu::InstalledDatabasePath(name).empty();
}

}  // namespace orveld
