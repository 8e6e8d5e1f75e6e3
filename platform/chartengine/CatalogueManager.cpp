/*
 * Imports S-57 cell files into a chart database, keeps that database's catalogue file and
 * finalizes it after imports. OpenDatabase or OpenCatalogue sets the current database, on which
 * the import, removal, save and finalize calls then work. ImportFolder takes the files one by one
 * through verification, storing and registration, reports the stages to the advised sinks and lets
 * them answer when a file has findings. m_mutex guards the shared state but is not held while
 * sinks are called or the catalogue is written, since both can lead back to code that locks it;
 * the abort flag is read without it.
 */
#include "platform/chartengine/CatalogueManager.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include <sqlite3.h>

#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/detail/ImportChecks.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::chartengine {

namespace fs = std::filesystem;
using detail::CheckedFile;
using detail::Loadable;

namespace {

constexpr const char* kStagingFolder = "Updates/Staging";
// The SELECT in finalizeOpen spells this key out again, so both must change together.
constexpr const char* kFinalizedKey = "finalized_through";

// A connection of the engine's own to a database file, for the statements the chart database does not
// offer (finalization).
class Connection {
public:
    // Opened without SQLITE_OPEN_CREATE, so a missing file is an error and no empty database
    // appears in its place. A failure leaves m_db null, which ok() reports.
    explicit Connection(const fs::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. The message is read from
            // it before it is closed, and a null handle means there was no memory for one.
            m_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return;
        }
        // Other connections may hold a lock on the same file, so a statement waits up to 30
        // seconds for it before it fails as busy.
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    [[nodiscard]] bool ok() const { return m_db != nullptr; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    bool exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
        // SQLite may fail without allocating a message, in which case the connection's own text is
        // used. Freeing a null err does nothing.
        m_error = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        return false;
    }
    // Rows of (int64, text, int64, int64) for a statement with one int64 parameter.
    struct Row {
        std::int64_t id;
        std::string text;
        // In finalizeOpen a is the object count recorded with the cell and b the number of object
        // rows found for it.
        std::int64_t a;
        std::int64_t b;
    };
    std::vector<Row> rows(const char* sql, std::int64_t param)
    {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            return out;
        }
        sqlite3_bind_int64(st, 1, param);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 1);
            // A NULL column gives a null pointer, from which no std::string may be built, so it
            // becomes an empty text.
            out.push_back({sqlite3_column_int64(st, 0), t ? reinterpret_cast<const char*>(t) : "", sqlite3_column_int64(st, 2),
                           sqlite3_column_int64(st, 3)});
        }
        sqlite3_finalize(st);
        return out;
    }
    // Gives the first column of the first row, or 0 when there is no row or the statement fails.
    // finalizeOpen relies on this for a database that has no marker yet.
    std::int64_t number(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        std::int64_t v = 0;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    bool setMeta(const char* key, std::int64_t value)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        const std::string v = std::to_string(value);
        // The value is bound as text, which is why finalizeOpen casts it back to an integer.
        // SQLITE_TRANSIENT makes SQLite copy it, while the key is bound without a copy and has to
        // outlive the statement.
        sqlite3_bind_text(st, 2, v.c_str(), -1, SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

std::string uniqueSuffix()
{
    std::random_device rd;
    return std::to_string(rd()) + std::to_string(rd());
}

// A file that does not exist is no error here, and a failed removal is dropped: the callers use
// this for cleaning up and go on either way.
void removeFile(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

CatalogueManager::CatalogueManager() : CatalogueManager(os::Registry::machine()) {}

CatalogueManager::CatalogueManager(os::Registry& registry) : m_registry(registry) {}

CatalogueManager::~CatalogueManager() = default;

// Opens the named database and makes it the current one, registering it first when no registered
// name matches exactly. The name is checked before anything else because it becomes part of a
// folder path. On failure the previous database stays current and LastError tells why, except for
// an invalid name, which leaves LastError as it was.
com::HRESULT CatalogueManager::OpenDatabase(std::string_view name)
{
    if (!IsValidDatabaseName(name)) return com::E_INVALIDARG;
    DatabaseManager manager(m_registry);
    bool registered = false;
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
        std::string n;
        if (manager.GetName(i, n) == com::S_OK && n == name) registered = true;
    }
    if (!registered) {
        // A new database lies in the chart area under its name.
        std::string folder = ChartDatabasesFolderText(m_registry) + std::string(name);
        if (com::failed(manager.Register(name, folder, name))) {
            std::lock_guard lock(m_mutex);
            m_lastError = "cannot create the chart database \"" + std::string(name) + "\" in " + os::mapPath(folder).string();
            return com::E_FAIL;
        }
    }
    ChartDatabasePtr db;
    if (const auto hr = manager.OpenDatabase(name, db); com::failed(hr)) {
        std::lock_guard lock(m_mutex);
        m_lastError = "cannot open the chart database \"" + std::string(name) + "\"";
        return com::E_FAIL;
    }
    {
        std::lock_guard lock(m_mutex);
        m_database = db;
    }
    std::error_code ec;
    // Outside the lock above, because writeCatalogue calls Database(), which locks m_mutex itself.
    // An existing catalogue is left alone, and failing to write one does not fail the opening.
    if (!fs::exists(db->Folder() / kCatalogueFileName, ec)) (void)writeCatalogue(nullptr);
    return com::S_OK;
}

com::HRESULT CatalogueManager::SetDate(double oleDate)
{
    std::lock_guard lock(m_mutex);
    m_date = oleDate;
    return com::S_OK;
}

com::HRESULT CatalogueManager::SetText(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_text = std::string(text);
    return com::S_OK;
}

// Any number and any type are accepted and just kept; a second value for the same number replaces
// the first.
com::HRESULT CatalogueManager::SetProperty(std::int32_t number, const com::Variant& value)
{
    std::lock_guard lock(m_mutex);
    m_properties[number] = value;
    return com::S_OK;
}

double CatalogueManager::Date() const
{
    std::lock_guard lock(m_mutex);
    return m_date;
}

std::string CatalogueManager::Text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

std::map<std::int32_t, com::Variant> CatalogueManager::Properties() const
{
    std::lock_guard lock(m_mutex);
    return m_properties;
}

ChartDatabasePtr CatalogueManager::Database() const
{
    std::lock_guard lock(m_mutex);
    return m_database;
}

std::string CatalogueManager::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

// Only sets a flag, so it returns at once and can be called from another thread or a sink while an
// import runs. The import looks at the flag before each file and between verifying and compiling,
// and hands it to the storing step.
com::HRESULT CatalogueManager::Abort()
{
    m_abort.store(true);
    return com::S_OK;
}

com::HRESULT CatalogueManager::PrepareLoading()
{
    m_abort.store(false);
    return com::S_OK;
}

// The loading interface is this same object, so the pointer is not a separate one to be released
// and is valid only as long as the manager.
CatalogueManagerLoading* CatalogueManager::QueryLoading()
{
    return engineObjectAvailable(EngineClass::CatalogueManagerLoading) ? this : nullptr;
}

// The sink is kept as a plain pointer and stays the caller's. The cookie, drawn from a running
// counter, is what Unadvise needs to remove it.
com::HRESULT CatalogueManager::Advise(CatalogueManagerEvents* sink, std::uint32_t& cookie)
{
    if (!sink) return com::E_POINTER;
    if (!engineObjectAvailable(EngineClass::CatalogueManagerEvents)) return com::E_FAIL;
    std::lock_guard lock(m_mutex);
    cookie = m_nextCookie++;
    m_sinks[cookie] = sink;
    return com::S_OK;
}

com::HRESULT CatalogueManager::Unadvise(std::uint32_t cookie)
{
    std::lock_guard lock(m_mutex);
    return m_sinks.erase(cookie) ? com::S_OK : com::E_INVALIDARG;
}

// Calls the sinks from a copy of the list with the lock released, so a sink may call Advise,
// Unadvise or a getter without a deadlock. A sink must therefore stay alive until calls already
// under way have returned. The result is that of the last sink called, or S_OK when there is none.
com::HRESULT CatalogueManager::raise(std::int32_t dispId, std::vector<com::Variant> args)
{
    std::vector<CatalogueManagerEvents*> sinks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [cookie, sink] : m_sinks) sinks.push_back(sink);
    }
    com::HRESULT hr = com::S_OK;
    for (auto* sink : sinks) hr = sink->Invoke(dispId, args);
    return hr;
}

// Sends a message whose last argument refers to the local answer, which a sink may overwrite. With
// no sink, or none that answers, the proposed value comes back; with several, the last one to
// write decides.
std::int32_t CatalogueManager::ask(std::int32_t kind, const std::string& file, const std::string& text, std::int32_t proposed)
{
    std::int32_t answer = proposed;
    (void)raise(kCatalogueEventMessage, {com::Variant::fromInt32(kind), com::Variant::fromString(file),
                                         com::Variant::fromString(text), com::Variant::fromInt32Ref(&answer)});
    return answer;
}

// False, meaning the quick checks, only when the verifier tool is a regular file whose size can be
// read and lies below kQuickVerifierLimit. A missing tool or an unreadable size gives the standard
// checks.
bool CatalogueManager::standardVerifier() const
{
    const fs::path verifier = EngineToolPath(m_registry, kVerifierValue);
    std::error_code ec;
    if (verifier.empty() || !fs::is_regular_file(verifier, ec)) return true;
    const auto size = fs::file_size(verifier, ec);
    return ec || size >= kQuickVerifierLimit;
}

// Adds a line to a log in the folder of the given tool. Logging is optional: without a configured
// tool or its folder nothing is written and no error is reported.
void CatalogueManager::appendLog(std::string_view toolValue, const char* logName, const std::string& text) const
{
    const fs::path tool = EngineToolPath(m_registry, toolValue);
    if (tool.empty()) return;
    std::error_code ec;
    const fs::path folder = tool.parent_path();
    if (!fs::is_directory(folder, ec)) return;
    const fs::path log = folder / logName;
    // Written beside the tool only as a plain file of its own, never through a link.
    const auto status = fs::symlink_status(log, ec);
    if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_regular_file(status))) return;
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << text << "\r\n";
}

// Writes a heading and one line per cell: a cell AB123456 of edition 3 with update 2 gives
// "AB123456.C00;3;2". The caller must not hold m_mutex, as Database() locks it. Without a database
// it returns false and leaves the error text untouched.
bool CatalogueManager::writeCatalogue(std::string* error) const
{
    const ChartDatabasePtr db = Database();
    if (!db) return false;
    std::string text = "CM93_3 catalogue\r\n";
    for (const auto& c : db->Cells())
        text += c.name + ".C00;" + std::to_string(c.edition) + ";" + std::to_string(c.updateNumber) + "\r\n";
    return os::writeFileAtomically(db->Folder() / kCatalogueFileName, text, error);
}

com::HRESULT CatalogueManager::ImportFolder(const std::string& folder)
{
    // Clears an abort left from an earlier run, so only an Abort made after this point stops the
    // import.
    m_abort.store(false);
    if (!EngineEnumPresent(m_registry)) return com::E_REGISTRY_CANTREAD;
    if (!Database()) return com::E_UNEXPECTED;
    const fs::path dir = os::mapPath(folder);
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && detail::isCellFileName(it->path())) files.push_back(it->path());
    // A folder that cannot be listed is refused before the import events, so sinks see neither a
    // beginning nor an end for it.
    if (ec) return com::E_INVALIDARG;
    // Directory order is unspecified. Sorting by name puts AB123456.000 before AB123456.001, so a
    // base cell is in the database before the updates that build on it.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    // Decided once, so that every file of this import is checked in the same way.
    const bool standard = standardVerifier();
    (void)raise(kCatalogueEventImportBegins, {com::Variant::fromString(folder)});
    com::HRESULT result = com::S_OK;
    for (const auto& file : files) {
        if (m_abort.load()) {
            result = com::E_CANCELLED;
            break;
        }
        bool skipped = false;
        const com::HRESULT hr = importFile(file, standard, skipped);
        if (com::failed(hr)) {
            result = hr;
            break;
        }
        // A skipped file does not stop the import but marks its result. Later files that succeed
        // do not clear this, while a later failure or an abort replaces it.
        if (skipped) result = com::E_INVALIDARG;
    }
    (void)raise(kCatalogueEventImportEnds, {com::Variant::fromString(folder)});
    return result;
}

// Takes one file through verification, the operator's answer, storing and registration. A failing
// result makes ImportFolder stop; a file passed over returns S_OK, with skipped set only if the
// answer was to skip. ImportFolder has made sure that a database is open.
com::HRESULT CatalogueManager::importFile(const fs::path& file, bool standard, bool& skipped)
{
    const ChartDatabasePtr db = Database();
    const std::string name = file.filename().string();
    const std::string cell = file.stem().string();
    const fs::path dbFolder = db->Folder();
    // S-57 cell names have eight characters, so AB123456.001 gives AB123456 in the database
    // folder. A shorter name is taken whole.
    const std::string basePath = (dbFolder / name.substr(0, 8)).string();
    const fs::path registeredDir = dbFolder / kRegisteredFolder;
    const fs::path staging = dbFolder / kStagingFolder;

    std::int32_t unused = 0;
    (void)raise(kCatalogueEventMessage, {com::Variant::fromInt32(kMessageFileStarts), com::Variant::fromString(name),
                                         com::Variant::fromString(""), com::Variant::fromInt32Ref(&unused)});
    (void)raise(kCatalogueEventStage, {com::Variant::fromString("Verifying " + name)});

    // Stays empty for a cell the database does not hold yet, which lets the verifier tell a new
    // cell from one that has a registered edition and updates.
    std::optional<detail::RegisteredCell> registered;
    if (const auto record = db->CellByName(cell)) {
        registered = detail::RegisteredCell{record->name, record->edition, record->updateNumber,
                                            record->baseUpdateNumber.value_or(0), record->issueDate, record->updateDate,
                                            detail::registeredFiles(registeredDir, cell)};
    }
    CheckedFile checked = detail::VerifyCellFile(file, registered, standard, staging);
    std::error_code ec;
    fs::create_directories(registeredDir, ec);
    if (ec || !fs::is_directory(registeredDir, ec))
        checked.refuse("The chart database " + db->Name() + " cannot be written: " + registeredDir.string() + " cannot be made",
                       Loadable::DatabaseUnwritable);

    auto passSkipped = [&] {
        (void)raise(kCatalogueEventFileImported, {com::Variant::fromString(name), com::Variant::fromString(basePath),
                                                  com::Variant::fromInt32(static_cast<std::int32_t>(kImportedSkipped))});
        std::error_code e;
        fs::remove_all(staging, e);
    };
    // The operator's answer to findings: go on, skip the file, or stop the import.
    auto answerFindings = [&](std::int32_t kind, const CheckedFile& c) -> std::optional<com::HRESULT> {
        // Going on is honoured only if the file can be loaded at all. Otherwise it is passed over
        // like a skipped one, but skipped stays false and the folder's result is not marked. Any
        // answer other than continue or skip ends the whole import with E_INVALIDARG. An empty
        // return value tells the caller to carry on with the file.
        const std::int32_t answer = ask(kind, name, c.listing(), static_cast<std::int32_t>(c.loadable));
        if (answer == kAnswerContinue && c.loadable == Loadable::Yes) return std::nullopt;
        if (answer == kAnswerContinue || answer == kAnswerSkip) {
            skipped = answer == kAnswerSkip;
            passSkipped();
            return com::S_OK;
        }
        std::error_code e;
        fs::remove_all(staging, e);
        return com::E_INVALIDARG;
    };

    if (!checked.findings.empty()) {
        appendLog(kVerifierValue, "s573ver.log", checked.listing());
        if (const auto stop = answerFindings(kMessageVerifyFindings, checked)) return *stop;
    }
    if (m_abort.load()) return com::E_CANCELLED;
    (void)raise(kCatalogueEventStage, {com::Variant::fromString("Compiling " + name)});

    // Collects the problems of the storing step apart from those of verification, so they can go
    // through the same question to the operator but into the converter's log.
    CheckedFile compiled;
    compiled.file = file;
    compiled.fileName = name;
    compiled.cellName = cell;
    std::size_t objects = 0;
    std::vector<std::string> notes;   // the reader's warnings on a cell an update was applied to
    if (checked.kind == CheckedFile::Kind::Cancellation) {
        if (com::failed(db->RemoveCell(cell))) {
            compiled.refuse("The chart database " + db->Name() + " cannot be written: " + db->LastError(), Loadable::DatabaseUnwritable);
        } else {
            // Only after the cell has left the database; if RemoveCell fails, the registered files
            // stay with the cell they belong to.
            for (const auto& f : detail::registeredFiles(registeredDir, cell)) removeFile(f);
        }
    } else if (checked.cell || detail::ReadStagedCell(checked, registered, staging)) {
        // Reached when verification has already read the cell or ReadStagedCell has just done so;
        // StoreImportedCell below needs checked.cell to be filled.
        detail::CompleteRecord(checked, registered);
        // The received file joins the registered ones under a temporary name, renamed once committed.
        const fs::path incoming = registeredDir / (".incoming-" + uniqueSuffix());
        // Copied before the database is touched, so a full or write-protected disk is noticed
        // while the stored cell is still unchanged.
        fs::copy_file(file, incoming, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            compiled.refuse("The chart database " + db->Name() + " cannot be written: " + ec.message(), Loadable::DatabaseUnwritable);
        } else {
            ImportOptions options;
            // Passes the flag itself, not its present value, so an Abort made while the cell is
            // being stored can still take effect.
            options.shouldAbort = &m_abort;
            const ImportResult stored = db->StoreImportedCell(*checked.cell, options);
            if (stored.result == com::E_CANCELLED) {
                // The copy and the staging folder go, and no file-imported event is raised for
                // this file.
                removeFile(incoming);
                fs::remove_all(staging, ec);
                return com::E_CANCELLED;
            }
            if (com::failed(stored.result)) {
                removeFile(incoming);
                compiled.refuse(stored.message, Loadable::DatabaseUnwritable);
            } else {
                objects = static_cast<std::size_t>(stored.objectCount);
                if (checked.kind == CheckedFile::Kind::Update) notes = stored.warnings;
                // A base cell starts the set of registered files anew.
                if (checked.kind == CheckedFile::Kind::Base)
                    for (const auto& f : detail::registeredFiles(registeredDir, cell)) removeFile(f);
                // Has to follow the removal above: under its final name the new base file would
                // count among the cell's registered files and be deleted with them. Source and
                // target share a folder, so this is a plain rename that replaces a file of the
                // same name.
                fs::rename(incoming, registeredDir / name, ec);
                if (ec) removeFile(incoming);
            }
        }
    } else {
        // Under the quick checks an update is first applied here.
        compiled.findings = checked.findings;
        // ReadStagedCell leaves its findings in checked. Both they and the loadable state are
        // carried over, since answerFindings decides by the object it is given.
        compiled.loadable = checked.loadable;
    }
    if (!compiled.findings.empty()) {
        appendLog(kConverterValue, "cm933cmp.log", compiled.listing());
        if (const auto stop = answerFindings(kMessageCompileFindings, compiled)) return *stop;
    }
    // Gives, for example, "AB123456.000: compiled, 1520 objects", followed by one line for each
    // note.
    std::string compileLog = name + (checked.kind == CheckedFile::Kind::Cancellation ? ": cell cancelled" : ": compiled, " + std::to_string(objects) + " objects");
    for (const auto& w : notes) compileLog += "\r\n" + name + ": " + w;
    appendLog(kConverterValue, "cm933cmp.log", compileLog);
    // Stays 0 for a file without errors or warnings. Errors take precedence over warnings, and
    // either is combined with the loaded flag because the file got this far. The notes of the
    // reader are not counted here; they appear in the log alone.
    std::uint32_t flags = 0;
    if (checked.hasErrors()) flags = kImportedErrors | kImportedLoaded;
    else if (checked.hasWarnings()) flags = kImportedWarnings | kImportedLoaded;
    (void)raise(kCatalogueEventFileImported, {com::Variant::fromString(name), com::Variant::fromString(basePath),
                                              com::Variant::fromInt32(static_cast<std::int32_t>(flags))});
    fs::remove_all(staging, ec);
    return com::S_OK;
}

// Makes the named database the current one as a side effect, and like OpenDatabase creates it if
// it is not registered.
com::HRESULT CatalogueManager::FinalizeDatabase(std::string_view name)
{
    if (const auto hr = OpenDatabase(name); com::failed(hr)) return hr;
    return finalizeOpen(false);
}

// Either flag asks for the full run, which differs from the short one by the VACUUM and the kind
// of its progress messages.
com::HRESULT CatalogueManager::Finalize(bool full, bool fullAgain)
{
    return finalizeOpen(full || fullAgain);
}

// Checks the cells added since the last run, then the whole database, and only then moves the
// marker, so a failed check leaves the marker alone and the next run repeats it. With the marker
// at 12 and new cells 13 and 14, progress goes 45, 90, 100 and the marker becomes 14.
com::HRESULT CatalogueManager::finalizeOpen(bool full)
{
    const ChartDatabasePtr db = Database();
    if (!db) return com::E_UNEXPECTED;
    const std::int32_t kind = full ? kMessageFullFinalizeProgress : kMessageFinalizeProgress;
    auto progress = [&](const std::string& file, int percent) {
        std::int32_t unused = 0;
        (void)raise(kCatalogueEventMessage, {com::Variant::fromInt32(kind), com::Variant::fromString(file),
                                             com::Variant::fromString(std::to_string(percent)), com::Variant::fromInt32Ref(&unused)});
    };
    // Locks m_mutex, so it must not be called with the lock held.
    auto fail = [&](const std::string& why) {
        std::lock_guard lock(m_mutex);
        m_lastError = "finalization of " + db->Name() + " failed: " + why;
        return com::E_FAIL;
    };
    Connection c(db->Folder() / ChartDatabase::kFileName);
    if (!c.ok()) return fail(c.error());
    // Without a stored marker this is 0, and every cell with a positive id is checked.
    const std::int64_t through = c.number("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'finalized_through'");
    // The cells imported since the last finalization, each checked against its objects and their index.
    const auto cells = c.rows("SELECT c.id, c.file_name, c.object_count, "
                              "(SELECT count(*) FROM objects o WHERE o.cell_id = c.id) FROM cells c WHERE c.id > ? ORDER BY c.id",
                              through);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A cell recorded with 500 objects of which 498 rows exist stops the run with "holds 498
        // of its 500 objects".
        if (cells[i].a != cells[i].b) return fail("cell " + cells[i].text + " holds " + std::to_string(cells[i].b) + " of its " +
                                                  std::to_string(cells[i].a) + " objects");
        // Multiplied before dividing, as integer division would otherwise give 0 until the last
        // cell. Three cells give 30, 60 and 90; the last tenth is left for the steps below. The
        // loop body runs only with at least one cell, so the divisor is not 0.
        progress(cells[i].text, static_cast<int>((i + 1) * 90 / cells.size()));
    }
    std::string problems;
    if (!db->CheckIntegrity(&problems)) return fail(problems);
    // Refreshes the statistics by which SQLite chooses its indexes, which an import of many
    // objects can make out of date.
    if (!c.exec("ANALYZE")) return fail(c.error());
    // Starts from the old marker, so a run without new cells writes the same value again.
    std::int64_t newest = through;
    for (const auto& row : cells) newest = std::max(newest, row.id);
    if (!c.setMeta(kFinalizedKey, newest)) return fail(c.error());
    // Folding the journal in may find readers still on it; what is left is folded in later.
    (void)c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    // VACUUM rewrites the whole file and cannot run inside a transaction, so none may be opened
    // around these statements.
    if (full && !c.exec("VACUUM")) return fail(c.error());
    std::string error;
    if (!writeCatalogue(&error)) return fail(error);
    // Sent only once the catalogue is written, so 100 means the run succeeded. Without new cells
    // the name is empty.
    progress(cells.empty() ? std::string() : cells.back().text, 100);
    return com::S_OK;
}

// Opens the database in the folder of the given catalogue. The file only has to exist and is not
// read; its folder decides.
com::HRESULT CatalogueManager::OpenCatalogue(const std::string& catalogueFile)
{
    const fs::path file = os::mapPath(catalogueFile);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return com::E_INVALIDARG;
    const fs::path folder = file.parent_path();
    DatabaseManager manager(m_registry);
    // The folder's own name serves unless a registered database lies in the same folder. The paths
    // are compared in canonical form, so a link or a ".." does not hide a match.
    std::string name = folder.filename().string();
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
        std::string n;
        std::string f;
        if (manager.GetName(i, n) == com::S_OK && manager.GetFolder(i, f) == com::S_OK &&
            fs::weakly_canonical(os::mapPath(f), ec) == fs::weakly_canonical(folder, ec))
            name = n;
    }
    // Opened directly and not through the manager, so an unregistered folder works too. The
    // current database is replaced only after the opening has succeeded.
    auto db = com::makeComObject<ChartDatabase>();
    if (com::failed(db->Open(folder, name))) return com::E_FAIL;
    std::lock_guard lock(m_mutex);
    m_database = db;
    return com::S_OK;
}

com::HRESULT CatalogueManager::RemoveCellFile(std::string_view fileName, std::int32_t)
{
    const ChartDatabasePtr db = Database();
    if (!db) return com::E_UNEXPECTED;
    // Everything up to the first dot names the cell, so AB123456.001 removes the whole cell
    // AB123456 and not just that update. A name without a dot is taken whole, and one that starts
    // with a dot is refused. The catalogue file is not rewritten here; SaveCatalogue does that.
    const std::string cell(fileName.substr(0, fileName.find('.')));
    if (cell.empty()) return com::E_INVALIDARG;
    return db->RemoveCell(cell);
}

com::HRESULT CatalogueManager::SaveCatalogue()
{
    if (!Database()) return com::E_UNEXPECTED;
    std::string error;
    if (writeCatalogue(&error)) return com::S_OK;
    // Locked only now, because writeCatalogue needs the mutex itself.
    std::lock_guard lock(m_mutex);
    m_lastError = error;
    return com::E_FAIL;
}

}  // namespace orveld::chartengine
