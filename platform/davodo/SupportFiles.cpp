/*
 * Gathers the file names a cell's objects list in three attributes, reads those files from the
 * given folders and inserts their bytes into the SupportFiles table. Names are split and filtered
 * first, then matched against the folders ignoring letter case and read into memory; only after
 * that does the database transaction start, so no file is read inside it.
 */
#include "platform/davodo/SupportFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>

#include <sqlite3.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::sdk {

namespace fs = std::filesystem;

namespace {
constexpr std::int32_t kTxtdsc = 158;
constexpr std::int32_t kPicrep = 120;
constexpr std::int32_t kNtxtds = 304;

// Keeps listed names from reaching outside the searched folder; both kinds of slash are refused on
// every platform.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; });
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::vector<std::string> SplitSupportFileList(std::string_view text)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == ';') {
            // Separators in a row add no empty name: "a.txt, b.txt" gives two names.
            if (!cur.empty()) out.push_back(std::exchange(cur, {}));
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

fs::path FindFileIgnoringCase(const fs::path& folder, std::string_view name)
{
    const std::string want = lower(name);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Among names differing only in letter case the first one the directory iteration meets
        // wins. is_regular_file follows links, hence the separate symlink test.
        if (lower(it->path().filename().string()) == want && it->is_regular_file(ec) && !it->is_symlink(ec)) return it->path();
    }
    return {};
}

std::int32_t StoreSupportFiles(chartengine::ChartDatabase& db, std::int64_t cellId, const std::vector<fs::path>& folders)
{
    std::set<std::string> names;
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cellId};
    db.ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        for (const std::int32_t code : {kTxtdsc, kNtxtds, kPicrep})
            for (auto& n : SplitSupportFileList(o.attributeText(code)))
                if (isPlainName(n)) names.insert(n);
        return true;
    });
    std::map<std::string, std::vector<char>> files;
    for (const auto& n : names) {
        for (const auto& folder : folders) {
            const fs::path p = FindFileIgnoringCase(folder, n);
            std::error_code ec;
            if (p.empty()) continue;
            const auto size = fs::file_size(p, ec);
            // The first folder with a match decides: a file too large there is not looked for in
            // later folders.
            if (ec || size > gdb::kSupportFileMaxSize) break;
            std::ifstream in(p, std::ios::binary);
            std::vector<char> bytes(static_cast<std::size_t>(size));
            if (in.read(bytes.data(), static_cast<std::streamsize>(size)) || size == 0) files[n] = std::move(bytes);
            break;
        }
    }
    std::int32_t stored = 0;
    const auto hr = db.RunTransaction([&](sqlite3* c) {
        if (sqlite3_exec(c, "CREATE TABLE IF NOT EXISTS SupportFiles(name TEXT PRIMARY KEY COLLATE NOCASE, bytes BLOB NOT NULL)", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* st = nullptr;
        // A name already in the table in any letter case is skipped by the NOCASE key;
        // sqlite3_changes then gives 0, so it is not counted.
        if (sqlite3_prepare_v2(c, "INSERT OR IGNORE INTO SupportFiles(name, bytes) VALUES(?, ?)", -1, &st, nullptr) != SQLITE_OK) return false;
        bool ok = true;
        for (const auto& [name, bytes] : files) {
            sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            // data() of an empty vector may be null, which sqlite3_bind_blob would bind as NULL;
            // the NOT NULL column with OR IGNORE would then drop the file silently.
            if (bytes.empty()) sqlite3_bind_zeroblob(st, 2, 0);
            else sqlite3_bind_blob(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) ok = false;
            else stored += sqlite3_changes(c);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return ok;
    });
    // The count is given only for a transaction that succeeded; one failed insert makes the result
    // -1.
    return hr == com::S_OK ? stored : -1;
}

}  // namespace orveld::sdk
