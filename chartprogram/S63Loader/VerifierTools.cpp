// The files the import manager works on directly: the verifier in place, the clean-up after a load, the
// marker of an interrupted load, the list of plain S-57 databases, the removal of cells from a database,
// and the directory-list control's fonts and colours.
#include "chartprogram/S63Loader/VerifierTools.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/detail/EngineAccess.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// The copy of the standard verifier lies in the verifier's own folder under this name, and
// SetQuickVerifier(false) takes it from there.
constexpr const char* kSavedStandardVerifier = "S573Ver.exe.standard";
// The first line of this file has to equal the database's name, or FindUnfinalizedDatabase passes
// it over.
constexpr const char* kMarkerFile = "pradu-updating.dat";

fs::path verifierFile() {
    return chartengine::EngineToolPath(os::Registry::machine(), chartengine::kVerifierValue);
}

fs::path quickVerifierFile() {
    return os::mapPath("S63SYS\\simple.dat");
}

fs::path savedVerifierFile() {
    // An empty verifier path stays empty. Joined with the name it would become a relative path,
    // looked up in the current directory.
    const fs::path verifier = verifierFile();
    return verifier.empty() ? fs::path() : verifier.parent_path() / kSavedStandardVerifier;
}

// A plain file: not a link, not a folder; and its folder is not a link either.
bool isPlainFile(const fs::path& p) {
    if (p.empty()) return false;
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a regular file reports itself as a link
    // and is refused here; fs::status would report its target.
    const auto status = fs::symlink_status(p, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    return !fs::is_symlink(fs::symlink_status(p.parent_path(), ec));
}

// Nothing, or a plain file that may be replaced.
bool replaceable(const fs::path& p) {
    std::error_code ec;
    // A link whose target is gone still exists for symlink_status, so it counts as something in
    // the way and is refused. Only a free name or a plain file passes.
    const auto status = fs::symlink_status(p, ec);
    return !fs::exists(status) || isPlainFile(p);
}

// Copies a plain file over another by a temporary file beside the target and a rename.
bool copyPlainFile(const fs::path& from, const fs::path& to) {
    if (!isPlainFile(from) || !replaceable(to)) return false;
    std::error_code ec;
    // The temporary file shares the target's folder and so its volume, which lets the rename swap
    // names without copying data across. The leading dot and a random number keep it apart from
    // the real file: simple.dat is written first as something like ".simple.dat.tmp4711".
    const fs::path temp = to.parent_path() / ("." + to.filename().string() + ".tmp" + std::to_string(std::random_device{}()));
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, to, ec);
    if (ec) fs::remove(temp, ec);
    return !ec && isPlainFile(to);
}

// The database administration and its number of databases: 0, -15 when it cannot be created, -1 when it
// gives no databases.
int databaseAdmin(std::unique_ptr<chartengine::DatabaseAdmin>& admin, std::int32_t& count) {
    admin = chartengine::EngineFactory::CreateDatabaseAdmin();
    if (!admin) return -15;
    count = 0;
    // An engine that answers with zero databases gives -1 like a failed call, so callers stop here
    // and do not report an empty list as success.
    if (admin->GetCount(count) != com::S_OK || count <= 0) return s63::kUnspecified;
    return s63::kSuccess;
}

// Best effort: a missing file, a link or a failed removal is passed over in silence, and callers
// cannot tell whether anything was deleted.
void removePlainFile(const fs::path& p) {
    std::error_code ec;
    if (isPlainFile(p)) fs::remove(p, ec);
}

}  // namespace

// Size alone decides; the contents are never compared with simple.dat. False also covers a missing
// verifier, a link and an unreadable size, so it does not prove that the standard verifier is in
// place.
bool IsQuickVerifierActive() {
    const fs::path verifier = verifierFile();
    if (!isPlainFile(verifier)) return false;
    std::error_code ec;
    const auto size = fs::file_size(verifier, ec);
    return !ec && size < chartengine::kQuickVerifierLimit;
}

bool QuickVerifierAvailable() {
    return isPlainFile(quickVerifierFile());
}

bool StandardVerifierSaved() {
    return isPlainFile(savedVerifierFile());
}

bool SetQuickVerifier(bool quick) {
    const fs::path verifier = verifierFile();
    const fs::path simple = quickVerifierFile();
    const fs::path saved = savedVerifierFile();
    if (verifier.empty()) return false;
    // The file to be put in place must exist before anything is touched. This comes ahead of the
    // test for the active verifier, so simple.dat is needed even when the quick one is already
    // running.
    if (quick ? !QuickVerifierAvailable() : !StandardVerifierSaved()) return false;
    if (IsQuickVerifierActive() == quick) return true;
    // The standard verifier is saved first because the second copy overwrites it, and the && holds
    // that copy back until the first one returned true. An earlier saved copy is replaced. With no
    // verifier file present the first copy is refused and simple.dat is not installed.
    if (quick) return copyPlainFile(verifier, saved) && copyPlainFile(simple, verifier);
    // The quick verifier in place is kept as simple.dat when that was removed.
    if (!QuickVerifierAvailable() && !copyPlainFile(verifier, simple)) return false;
    // This copies and does not move, so the saved file stays beside the verifier.
    return copyPlainFile(saved, verifier);
}

int CleanupAfterImport(S63Manager& manager) {
    try {
        // Only the manager's own folder is ever emptied and removed.
        if (manager.OwnsTempFolder()) {
            std::string folder = manager.tempFolder;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            // Trailing slashes are gone by now, though a lone "/" would be kept. fs::remove
            // deletes a folder only when it is empty, and a folder left behind does not change the
            // result, which is still 0.
            if (ClearFolder(folder) == s63::kSuccess) {
                std::error_code ec;
                fs::remove(folder, ec);
            }
        }
        auto& registry = os::Registry::machine();
        for (const auto& [value, log] : {std::pair{chartengine::kConverterValue, "cm933cmp.log"}, std::pair{chartengine::kVerifierValue, "s573ver.log"}}) {
            const fs::path tool = chartengine::EngineToolPath(registry, value);
            // Without the test an unknown tool would turn the log's name into a path relative to
            // the current directory.
            if (!tool.empty()) removePlainFile(tool.parent_path() / log);
        }
        // The lists are emptied last, so an exception in the steps above leaves them filled.
        manager.databaseState.clear();
        manager.loadingQueue.clear();
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

// The outputs are reset before the engine is asked, so they hold nothing stale on any return. The
// scan follows the engine's index order and stops at the first match; 0 with found false means
// that no database carries a valid marker.
int S63Manager::FindUnfinalizedDatabase(bool& found, std::string& name, std::string& folder) {
    found = false;
    name.clear();
    folder.clear();
    try {
        std::unique_ptr<chartengine::DatabaseAdmin> admin;
        std::int32_t count = 0;
        if (const int r = databaseAdmin(admin, count); r != s63::kSuccess) return r;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string n;
            std::string f;
            if (admin->GetName(i, n) != com::S_OK || admin->GetFolder(i, f) != com::S_OK || n.empty()) continue;
            std::error_code ec;
            if (!fs::is_directory(os::mapPath(f), ec)) continue;
            // The marker's name is appended as plain text, so the folder text has to end in a
            // separator.
            const fs::path marker = os::mapPath(f + kMarkerFile);
            if (!fs::is_regular_file(marker, ec)) continue;
            // Binary mode keeps the CR of a CR LF line end, which is why it is taken off below
            // before the comparison.
            std::ifstream in(marker, std::ios::binary);
            std::string line;
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line != n) continue;
            found = true;
            name = n;
            folder = f;
            break;
        }
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::ListS57Databases(std::vector<std::string>* names) {
    if (!names) return s63::kInvalidArgument;
    names->clear();
    try {
        std::unique_ptr<chartengine::DatabaseAdmin> admin;
        std::int32_t count = 0;
        if (const int r = databaseAdmin(admin, count); r != s63::kSuccess) return r;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string n;
            if (admin->GetName(i, n) != com::S_OK) continue;
            // Cuts five characters from the front and one from the end: "(S57 Baltic)" has 12
            // characters, and substr(5, 6) gives "Baltic". A length above 6 leaves at least one
            // character for the name.
            if (n.size() > 6 && n.compare(0, 4, "(S57") == 0) names->push_back(n.substr(5, n.size() - 6));
        }
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

// Past the argument checks 0 does not mean that the cells are gone: a missing catalogue, a
// database that does not open and failed removals return it as well. finalize is only read.
int S63Manager::RemoveCellFiles(const std::string& database, const std::vector<std::string>& cells, bool& finalize) {
    if (database.empty() || cells.empty()) return s63::kInvalidArgument;
    try {
        // The name becomes a folder of the chart area: one that could lead elsewhere is refused.
        if (!chartengine::IsValidDatabaseName(database)) return s63::kInvalidArgument;
        const std::string folderText = chartengine::ChartDatabasesFolderText(os::Registry::machine()) + database + "\\";
        const fs::path folder = os::mapPath(folderText);
        if (!isPlainFile(folder / chartengine::kCatalogueFileName)) return s63::kSuccess;
        // The object is dropped at once; creating it only shows that the engine can supply one
        // before the database is opened.
        if (!detail::createDatabaseObject()) return s63::kSuccess;
        const chartengine::ChartDatabasePtr db = detail::openDatabaseByName(database);
        if (!db) return s63::kSuccess;
        std::vector<std::string> names;
        // These names become file names below, so one with a dot or a separator is dropped here
        // without an error.
        for (const auto& c : cells)
            if (detail::isCellName(c)) names.push_back(c);
        {
            const auto manual = chartengine::EngineFactory::CreateManualUpdate();
            std::int32_t options = 0;
            // The option bit is added to those already set, so the other options keep their
            // values.
            if (!manual || manual->GetOptions(options) != com::S_OK || manual->SetOptions(options | 2) != com::S_OK ||
                manual->Attach(db, 0) != com::S_OK)
                return s63::kSuccess;
            // Results are ignored, so one cell that fails does not keep the others from being
            // handled.
            for (const auto& c : names) (void)manual->RemoveCellUpdates(0, chartengine::MakeObjectIdentifier(c, 0, 0, 0), 0);
        }
        const auto engine = chartengine::EngineFactory::CreateCatalogueManager();
        if (!engine || com::failed(engine->OpenCatalogue((folder / chartengine::kCatalogueFileName).string()))) return s63::kSuccess;
        const fs::path registered = folder / chartengine::kRegisteredFolder;
        for (const auto& c : names) {
            (void)engine->RemoveCellFile(c + ".C00", 5);
            removePlainFile(folder / (c + ".C00"));
            removePlainFile(folder / (c + ".LLL"));
            std::error_code ec;
            // A missing folder sets ec and the loop does not run. Every extension matches: for
            // cell AB123456 both AB123456.000 and AB123456.001 go, while AB123457.000 stays.
            for (auto it = fs::directory_iterator(registered, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                if (it->path().stem().string() == c && it->path().has_extension()) removePlainFile(it->path());
        }
        // Finalizing waits for a saved catalogue; a failed save skips it and still returns 0.
        if (engine->SaveCatalogue() == com::S_OK && finalize) (void)engine->FinalizeDatabase(database);
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

bool S63Manager::ApplyDirectoryListColours(DirectoryListAppearance* control) {
    if (!control) return false;
    // The fonts are handed over back to front, index 2 first.
    return com::succeeded(control->SetFonts(directoryListFonts[2], directoryListFonts[1], directoryListFonts[0]));
}

void S63Manager::PassPaletteToDirectoryList(DirectoryListAppearance* control, const std::vector<std::uint32_t>& colours) {
    constexpr std::size_t kColours = 20;
    // A list shorter than 20 leaves the control as it is; entries past the twentieth are ignored.
    if (!control || colours.size() < kColours) return;
    com::ByteArray palette(kColours * 4);
    // Each colour takes four bytes, 80 in all; colour 3 fills bytes 12 to 15.
    for (std::size_t i = 0; i < kColours; ++i) palette.setUint32(i * 4, colours[i]);
    (void)control->SetPalette(com::Variant::fromBytes(std::move(palette)));
}

}  // namespace orveld
