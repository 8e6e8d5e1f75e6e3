/*
 * Handles database folders of the SENC store: it parses, formats, reads and writes the root
 * catalogue text file, and supplies the components through which a caller finds, opens, queries
 * and validates a database. NewWorkspaceFactory is the way in; the factory lists folders or opens
 * one, and openAt builds a Workspace only after the catalogue has been read and the store file
 * found. A Workspace keeps its own copy of the catalogue for property reads and forwards data
 * queries to one shared FeatureStore. Validate instead goes back to the disk and checks catalogue,
 * store and cells in turn. Components whose state changes after construction guard it with their
 * own mutex.
 */
#include "platform/davodo/SencStore.h"
#include "platform/davodo/SencFeatures.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/davodo/SdkConfig.h"

namespace orveld::sdk {

namespace fs = std::filesystem;

// Reads key=value lines and gives nullopt unless the text ends up with a non-empty name. Keys must
// match exactly, without surrounding blanks or other case; unknown keys are skipped. A repeated
// key overrides the earlier one, so a later empty "name=" makes the whole catalogue invalid again.
std::optional<RootCatalogue> ParseRootCatalogue(std::string_view bytes)
{
    RootCatalogue cat;
    bool named = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        // When the last line has no newline, end equals the size and pos lands one past it, which
        // ends the loop.
        pos = end + 1;
        // The limit is measured before the carriage return is removed, so that character counts
        // towards the length. An overlong line is dropped alone; the lines after it are still
        // read.
        if (line.size() > kRootCatalogueMaxLine) continue;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The split is at the first equals sign, so "name=A=B" gives the key "name" and the value
        // "A=B".
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "name") {
            cat.name = std::string(value);
            named = !value.empty();
        } else if (key == "format") {
            int f = 0;
            // A value that does not start with a number, or is out of range for the type, leaves
            // the field's default in place and does not reject the catalogue. The date below works
            // the same way.
            if (std::from_chars(value.data(), value.data() + value.size(), f).ec == std::errc()) cat.format = f;
        } else if (key == "date") {
            std::int64_t d = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), d).ec == std::errc()) cat.date = d;
        } else if (key == "navstick") {
            cat.navStick = value == "1";
        } else if (key == "store") {
            cat.store = std::string(value);
        } else if (key == "source") {
            cat.source = std::string(value);
        }
    }
    if (!named) return std::nullopt;
    return cat;
}

// Writes the keys that ParseRootCatalogue knows, so a field added to one function must be added to
// the other. Lines end in CR LF; the parser accepts them with or without the CR.
std::string FormatRootCatalogue(const RootCatalogue& c)
{
    std::string s;
    s += "format=" + std::to_string(c.format) + "\r\n";
    s += "name=" + c.name + "\r\n";
    s += "date=" + std::to_string(c.date) + "\r\n";
    s += std::string("navstick=") + (c.navStick ? "1" : "0") + "\r\n";
    s += "store=" + c.store + "\r\n";
    s += "source=" + c.source + "\r\n";
    return s;
}

// A missing file, an oversized one, a failed open and a text without a name all give nullopt, so
// callers cannot tell these cases apart.
std::optional<RootCatalogue> ReadRootCatalogue(const fs::path& folder)
{
    std::error_code ec;
    const fs::path file = folder / kRootCatalogueFile;
    const auto size = fs::file_size(file, ec);
    // The size is checked before the buffer is allocated, so a huge file costs no memory.
    if (ec || size > kRootCatalogueMaxSize) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Keeps only the bytes really read, in case the file became shorter after its size was taken;
    // otherwise the text would end in zero bytes.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseRootCatalogue(text);
}

// Writes to a temporary file in the same folder and renames it over the catalogue, so a reader
// does not meet a half-written one. The temporary must stay in that folder, since a rename cannot
// cross file systems.
bool WriteRootCatalogue(const fs::path& folder, const RootCatalogue& catalogue)
{
    const fs::path temp = folder / (std::string(kRootCatalogueFile) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::string text = FormatRootCatalogue(catalogue);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // The flush comes before this test so that errors of buffered data, such as a full disk,
        // show up here while the old catalogue is still in place.
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, folder / kRootCatalogueFile, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

// Accepts a name only if it can serve as a single path component: no separators of either kind, no
// control characters and no two dots in a row. The last rule is broader than the parent folder
// alone, so "a..b" is refused too.
bool IsSafeDatabaseName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string_view::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, would
        // compare below 0x20 and would make UTF-8 names fail.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

namespace gdb {
namespace {

// Properties of a root catalogue.
SDKResult catalogueProperty(const RootCatalogue& cat, std::int32_t id, SDKAny& out)
{
    // RootCatalog and Workspace both answer from here, so a property added here appears on both.
    // For an unknown id the output is left untouched.
    switch (id) {
    case kPropName:
        out = SDKAny::fromString(cat.name);
        return kSdkOk;
    case kPropDate:
        out = SDKAny::fromInt64(cat.date);
        return kSdkOk;
    case kPropNavStick:
        out = SDKAny::fromBool(cat.navStick);
        return kSdkOk;
    default:
        return kSdkNotFound;
    }
}

// A catalogue read without opening its store. The copy never changes after construction, so reads
// need no lock.
class RootCatalog final : public SdkComponentBase, public IRootCatalog {
public:
    explicit RootCatalog(RootCatalogue cat) : m_cat(std::move(cat)) {}
    // ISDKComponent is inherited both through the base and through the interface, so these three
    // overrides send either path to the single count and lookup in SdkComponentBase. The other
    // components here repeat the pattern for the same reason.
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult GetProperty(std::int32_t id, SDKAny& out) override { return catalogueProperty(m_cat, id, out); }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("IRootCatalog") ? static_cast<IRootCatalog*>(this) : nullptr;
    }

private:
    RootCatalogue m_cat;
};

// Enumerates its own copy of a list of strings, used both for database folders and for validation
// findings. It runs forward once; there is no reset.
class StringEnum final : public SdkComponentBase, public IEnumSDKString {
public:
    explicit StringEnum(std::vector<std::string> items) : m_items(std::move(items)) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult Next(std::string& out) override
    {
        // The lock covers both the test and the advance, so two threads sharing the enumerator get
        // different items and neither runs past the end. After the last item the output is left
        // unchanged.
        std::lock_guard guard(m_lock);
        if (m_next >= m_items.size()) return kSdkNotFound;
        out = m_items[m_next++];
        return kSdkOk;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        // Answers to both ids because Validate hands the same class out as an IEnumSDKAny.
        return id == MakeSdkId("IEnumSDKString") || id == MakeSdkId("IEnumSDKAny") ? static_cast<IEnumSDKString*>(this)
                                                                                    : nullptr;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_items;
    std::size_t m_next = 0;
};

class QueryParameters final : public SdkComponentBase, public IQueryParameters {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    // Takes any id without checking it; a second value for the same id replaces the first.
    SDKResult SetParameter(std::int32_t id, const SDKAny& value) override
    {
        std::lock_guard guard(m_lock);
        m_values[id] = value;
        return kSdkOk;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("IQueryParameters") ? static_cast<IQueryParameters*>(this) : nullptr;
    }

private:
    std::mutex m_lock;
    std::map<std::int32_t, SDKAny> m_values;
};

class WorkspaceConfiguration final : public SdkComponentBase, public IWorkspaceConfiguration {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    // The id is checked before the value, so an unknown property gives kSdkNotImplemented whatever
    // its type. The text pointer is tested along with the type because it is dereferenced below.
    // The path itself is not examined until the workspace is opened.
    SDKResult SetProperty(std::int32_t id, const SDKAny& value) override
    {
        if (id != kConfigFolder && id != kConfigManualUpdateFolder) return kSdkNotImplemented;
        if (value.type != kAnyString || !value.text) return kSdkWrongArgument;
        std::lock_guard guard(m_lock);
        (id == kConfigFolder ? m_folder : m_manualUpdateFolder) = *value.text;
        return kSdkOk;
    }
    // Returns a copy made under the lock, so the caller's string is not affected by a later
    // SetProperty.
    std::string folder()
    {
        std::lock_guard guard(m_lock);
        return m_folder;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("IWorkspaceConfiguration") ? static_cast<IWorkspaceConfiguration*>(this) : nullptr;
    }

private:
    std::mutex m_lock;
    std::string m_folder;
    std::string m_manualUpdateFolder;   // kept for the manual-update layer; the store needs none
};

// Sound when SQLite's own check finds nothing; the findings otherwise.
std::vector<std::string> integrityFindings(const fs::path& file)
{
    std::vector<std::string> findings;
    sqlite3* db = nullptr;
    const std::string uri = file.string();
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        findings.emplace_back("The store cannot be opened");
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        return findings;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        findings.emplace_back(std::string("The store cannot be checked: ") + sqlite3_errmsg(db));
    } else {
        // The check yields a single row "ok" for a sound file and otherwise one row per problem,
        // so each row that differs becomes a finding.
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string text = t ? t : "";
            if (text != "ok") findings.push_back("Store: " + text);
        }
        // Catches a check that broke off with an error before giving any finding; without this an
        // unreadable file would pass as sound. SQLITE_DONE is the normal end of the rows.
        if (findings.empty() && sqlite3_errcode(db) != SQLITE_OK && sqlite3_errcode(db) != SQLITE_DONE)
            findings.emplace_back(std::string("Store: ") + sqlite3_errmsg(db));
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one. A statement that failed to prepare is null, which finalize ignores.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return findings;
}

// An opened database folder. It holds no lock of its own, since its members do not change after
// construction; queries share m_store, which components handed out earlier may keep alive through
// the shared pointer.
class Workspace final : public SdkComponentBase, public IWorkspace, public IValidation {
public:
    Workspace(fs::path folder, RootCatalogue cat)
        : m_folder(std::move(folder)), m_cat(std::move(cat)), m_store(MakeFeatureStore(m_folder, m_cat.name)) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult GetProperty(std::int32_t id, SDKAny& out) override { return catalogueProperty(m_cat, id, out); }
    [[nodiscard]] fs::path Folder() const override { return m_folder; }
    // The query parameters are ignored here.
    SDKResult QueryDatasets(IQueryParameters*, IEnumFeatureDataset** out) override { return QueryStoreDatasets(m_store, out); }
    SDKResult QueryFeatures(const Envelope* area, const std::vector<std::int32_t>& classes, IEnumFeature** out) override
    {
        return QueryStoreFeatures(m_store, area, classes, out);
    }
    SDKResult GetFeature(const ObjectID& id, IFeature** out) override { return GetStoreFeature(m_store, id, out); }
    SDKResult GetDatasetByName(std::string_view name, std::vector<std::uint8_t>& bytes) override
    {
        return GetStoreSupportFile(m_store, name, bytes);
    }
    SDKResult GetCatalog(std::int32_t kind, ICatalog** out) override { return GetStoreCatalog(m_store, kind, out); }
    SDKResult GetClassCatalog(IClassCatalog** out) override { return GetStoreClassCatalog(out); }

    // Checks the catalogue, then the store file, then each cell, collecting findings instead of
    // stopping at the first. Returns kSdkOk without findings, kSdkWrongFormat with some and
    // kSdkStopped when cancelled; a cancelled run leaves results null.
    SDKResult Validate(IQueryParameters*, IValidationProgress* progress, IEnumSDKAny** results) override
    {
        if (results) *results = nullptr;
        std::vector<std::string> findings;
        bool cancel = false;
        // Once cancel is set, no more progress is reported and each later step fails. Without a
        // progress object the run cannot be cancelled.
        auto step = [&](std::int32_t n, double percent) {
            if (progress && !cancel) progress->OnProgress(n, percent, &cancel);
            return !cancel;
        };
        if (!step(1, 0)) return kSdkStopped;
        // The catalogue is read afresh, so damage done since the workspace was opened is noticed;
        // m_cat would still show the old contents.
        const auto cat = ReadRootCatalogue(m_folder);
        if (!cat) findings.emplace_back("root.cat is missing or names no database");
        else if (cat->format != 1) findings.push_back("root.cat has an unknown format " + std::to_string(cat->format));
        // The store name comes from a file on disk, so it is used only if it stays within the
        // folder; an empty or refused name falls back to kStoreFile.
        const fs::path store = m_folder / (cat && !cat->store.empty() && IsSafeDatabaseName(cat->store) ? cat->store : kStoreFile);
        if (!step(2, 0)) return kSdkStopped;
        std::error_code ec;
        std::vector<chartengine::CellRecord> cells;
        com::ComPtr<chartengine::ChartDatabase> db;
        if (!fs::is_regular_file(store, ec)) {
            findings.push_back("The store " + store.filename().string() + " is missing");
        } else {
            const auto integrity = integrityFindings(store);
            findings.insert(findings.end(), integrity.begin(), integrity.end());
            // The chart database is opened only when SQLite found nothing wrong. With any finding,
            // cells stays empty and the loop below does nothing.
            if (integrity.empty()) {
                db = com::makeComObject<chartengine::ChartDatabase>();
                if (db->Open(m_folder, m_cat.name) == com::S_OK) cells = db->Cells();
                else findings.push_back("The store cannot be opened: " + db->LastError());
            }
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Step numbers continue from the two above. With four cells the calls are 3 to 6 at 0,
            // 25, 50 and 75 percent; the percentage is that of the cells already done, so 100 is
            // not reported. The division is reached only when there is at least one cell.
            if (!step(static_cast<std::int32_t>(3 + i), 100.0 * static_cast<double>(i) / static_cast<double>(cells.size())))
                return kSdkStopped;
            const auto& c = cells[i];
            if (c.name.empty() || c.objectCount <= 0 || db->GetDataSetInfo(c.id).empty())
                findings.push_back("Cell " + c.name + " is incomplete");
        }
        if (db) db->Close();
        if (results) {
            // The caller receives an enumerator even when there are no findings, and owns the
            // reference added here.
            auto* e = new StringEnum(findings);
            e->AddRef();
            *results = e;
        }
        return findings.empty() ? kSdkOk : kSdkWrongFormat;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        if (id == MakeSdkId("IWorkspace")) return static_cast<IWorkspace*>(this);
        if (id == MakeSdkId("IValidation")) return static_cast<IValidation*>(this);
        return nullptr;
    }

private:
    // The order of these three matters: members are initialised as declared, and m_store is built
    // from m_folder and m_cat.name.
    fs::path m_folder;
    RootCatalogue m_cat;
    std::shared_ptr<FeatureStore> m_store;
};

// Has no operations of its own; each request to the factory makes a new one.
class WorkspaceCollection final : public SdkComponentBase, public IWorkspaceCollection {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("IWorkspaceCollection") ? static_cast<IWorkspaceCollection*>(this) : nullptr;
    }
};

// The common path of both ways to open a workspace. A folder counts as a database only if it has a
// readable, named catalogue and a regular file called kStoreFile; lacking either gives
// kSdkNotFound. The output is cleared first, so it is null after these failures.
SDKResult openAt(const fs::path& folder, IWorkspace** out)
{
    if (!out) return kSdkNullPointer;
    *out = nullptr;
    if (folder.empty()) return kSdkWrongArgument;
    auto cat = ReadRootCatalogue(folder);
    if (!cat) return kSdkNotFound;
    std::error_code ec;
    if (!fs::is_regular_file(folder / kStoreFile, ec)) return kSdkNotFound;
    return HandOutComponent<IWorkspace>(new Workspace(folder, std::move(*cat)), out);
}

// One object serves both factory interfaces. It has no data members, so its methods share no state
// between calls.
class WorkspaceFactory final : public SdkComponentBase, public IWorkspaceFactory, public IWorkspaceFactoryUtil {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

    SDKResult CreateConfiguration(IWorkspaceConfiguration** out) override
    {
        return HandOutComponent<IWorkspaceConfiguration>(new WorkspaceConfiguration, out);
    }
    SDKResult OpenWithConfiguration(IWorkspaceConfiguration* configuration, IWorkspace** out) override
    {
        if (!configuration) return kSdkNullPointer;
        // The static cast relies on the configuration having come from CreateConfiguration, which
        // makes this class.
        return openAt(fs::path(static_cast<WorkspaceConfiguration*>(configuration)->folder()), out);
    }
    SDKResult OpenFolder(const std::string& folder, std::int32_t, IWorkspace** out) override { return openAt(folder, out); }
    SDKResult OpenRootCatalog(const std::string& folder, IRootCatalog** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        auto cat = ReadRootCatalogue(folder);
        if (!cat) return kSdkNotFound;
        return HandOutComponent<IRootCatalog>(new RootCatalog(std::move(*cat)), out);
    }
    // Lists the folders directly under the configured root that have a readable catalogue. The
    // store file is not looked for, so a listed folder can still fail to open.
    SDKResult EnumerateDatabases(std::int32_t, IEnumSDKString** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        const std::string root = SdkConfigString("geodatabase/root_path");
        if (root.empty()) return kSdkNotInitialized;
        std::vector<std::string> names;
        std::error_code ec;
        // The error code is shared with the tests in the body, but increment sets it anew before
        // the loop condition looks at it, so an entry that cannot be examined is skipped without
        // ending the listing.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // is_directory follows links, so the separate symlink test is what keeps linked
            // folders out.
            if (name.starts_with(".") || !it->is_directory(ec) || it->is_symlink(ec)) continue;
            if (ReadRootCatalogue(it->path())) names.push_back(name);
        }
        // Directory order is unspecified; sorting gives callers a stable list.
        std::sort(names.begin(), names.end());
        std::vector<std::string> folders;
        // Callers get full paths, not names: root "/db" with folders "b" and "a" gives "/db/a",
        // then "/db/b". Each can be passed to OpenFolder as it is.
        for (const auto& n : names) folders.push_back((fs::path(root) / n).string());
        return HandOutComponent<IEnumSDKString>(new StringEnum(std::move(folders)), out);
    }
    SDKResult GetWorkspaceCollection(IWorkspaceCollection** out) override
    {
        return HandOutComponent<IWorkspaceCollection>(new WorkspaceCollection, out);
    }
    SDKResult CreateQueryParameters(IQueryParameters** out) override
    {
        return HandOutComponent<IQueryParameters>(new QueryParameters, out);
    }
    SDKResult CreateRectangleFilter(double south, double west, double north, double east, Envelope& out) override
    {
        out = RectangleFromDegrees(south, west, north, east);
        return kSdkOk;
    }
    SDKResult GetCatalog(std::int32_t kind, ICatalog** out) override { return GetUtilityCatalog(kind, out); }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        if (id == MakeSdkId("IWorkspaceFactory")) return static_cast<IWorkspaceFactory*>(this);
        if (id == MakeSdkId("IWorkspaceFactoryUtil")) return static_cast<IWorkspaceFactoryUtil*>(this);
        return nullptr;
    }
};

}  // namespace

// The class reaches ISDKComponent through several bases, so the cast names one to make the
// conversion unambiguous. No reference is added here.
ISDKComponent* NewWorkspaceFactory() { return static_cast<SdkComponentBase*>(new WorkspaceFactory); }

}  // namespace gdb
}  // namespace orveld::sdk
