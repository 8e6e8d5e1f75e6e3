// s57verify: the chart engine's standard S-57 verifier, by hand. It runs the checks the import engine runs
// before it stores a cell file (detail/ImportChecks.h) on cell files or exchange-set folders, taking the
// files in name order as an import into an empty database would: each file that could be loaded becomes
// the installed state its cell's next file is checked against.
//
// Usage: s57verify [--quick] FILE_OR_FOLDER...
//   --quick   only the quick checks (readable S-57, in sequence), as the quick verifier in its place runs
// Prints "Loading chart <file>" with an "Error: " or "Warning: " line per finding, then "<file>: loadable"
// or "<file>: NOT loadable". Exit status 0 when every file could be loaded, 1 when one could not, 2 for a
// wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/chartengine/detail/ImportChecks.h"

namespace fs = std::filesystem;
using namespace orveld::chartengine::detail;

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: s57verify [--quick] FILE_OR_FOLDER...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool standard = true;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            standard = false;
            continue;
        }
        if (a.rfind("--", 0) == 0) return usage();
        std::error_code ec;
        if (fs::is_directory(a, ec)) {
            for (auto it = fs::directory_iterator(a, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && isCellFileName(it->path())) files.push_back(it->path());
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty()) return usage();
    std::stable_sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    std::error_code ec;
    const fs::path staging = fs::temp_directory_path(ec) / ("s57verify-" + std::to_string(::getpid()));
    std::map<std::string, RegisteredCell> installed;
    bool allLoadable = true;
    for (const auto& file : files) {
        const std::string cell = file.stem().string();
        std::optional<RegisteredCell> registered;
        if (const auto it = installed.find(cell); it != installed.end()) registered = it->second;
        CheckedFile checked = VerifyCellFile(file, registered, standard, staging);
        // Under the quick checks an update is applied only now, as the compiler does it.
        if (checked.loadable == Loadable::Yes && checked.kind == CheckedFile::Kind::Update && !checked.cell)
            (void)ReadStagedCell(checked, registered, staging);
        std::printf("%s\n", checked.listing().c_str());
        const bool loadable = checked.loadable == Loadable::Yes;
        std::printf("%s: %s\n", checked.fileName.c_str(), loadable ? "loadable" : "NOT loadable");
        allLoadable = allLoadable && loadable;
        if (!loadable) continue;
        if (checked.kind == CheckedFile::Kind::Cancellation) {
            installed.erase(cell);
            continue;
        }
        const auto& id = checked.identity;
        if (checked.kind == CheckedFile::Kind::Base) {
            installed[cell] = RegisteredCell{cell, id.edition, id.update, id.update, id.issueDate, id.updateDate, {file}};
        } else {
            RegisteredCell& r = installed[cell];
            r.update = id.update;
            if (!id.issueDate.empty()) r.issueDate = id.issueDate;
            r.files.push_back(file);
        }
    }
    fs::remove_all(staging, ec);
    return allLoadable ? 0 : 1;
}
