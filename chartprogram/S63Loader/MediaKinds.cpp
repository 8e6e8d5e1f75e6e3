// The media-kind tests of S63Manager: pure file-system checks, no file is opened.
#include "chartprogram/S63Loader/S63Manager.h"

#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Entries of a folder the scan for loose cells looks at: as many as Windows showed in its first page.
constexpr std::size_t kLooseCellScanLimit = 51;

fs::path folderPath(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return fs::path(folder);
}

// A relative path ("INFO/DAVODO/OpArea.GML") below folder, each part in any letter case; empty when a
// part is missing.
fs::path findBelow(const fs::path& folder, std::string_view relative) {
    fs::path current = folder;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '/') continue;
        current = os::findEntryNoCase(current, relative.substr(start, i - start));
        if (current.empty()) return {};
        start = i + 1;
    }
    return current;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// A file at the root or in ENC_ROOT.
bool atRootOrEncRoot(const fs::path& folder, std::string_view name) {
    return isFile(findBelow(folder, name)) || isFile(findBelow(folder, "ENC_ROOT/" + std::string(name)));
}

}  // namespace

bool S63Manager::IsAioMedia(const std::string& folder) const {
    if (folder.empty()) return false;
    const fs::path f = folderPath(folder);
    if (atRootOrEncRoot(f, "SERIAL.AIO") && atRootOrEncRoot(f, "CATALOG.031")) return true;
    return HoldsChartData(folder, true);
}

bool S63Manager::IsS63ExchangeSet(const std::string& folder) const {
    if (folder.empty()) return false;
    const fs::path f = folderPath(folder);
    return atRootOrEncRoot(f, "SERIAL.ENC") && atRootOrEncRoot(f, "CATALOG.031");
}

bool S63Manager::IsMultiVolumeMedia(const std::string& folder) const {
    if (folder.empty()) return false;
    return isFile(findBelow(folderPath(folder), "MEDIA.TXT"));
}

bool S63Manager::IsNavStickMedia(const std::string& folder) const {
    if (!IsS63ExchangeSet(folder)) return false;
    const fs::path f = folderPath(folder);
    return isFile(findBelow(f, "INFO/DAVODO/OpArea.GML")) &&
           (isFile(findBelow(f, "INFO/DAVODO/InternalDB/ENCSync.db3")) ||
            isFile(findBelow(f, "INFO/DAVODO/InternalDB/NavSync.db3")));
}

bool S63Manager::IsNautiskMedia(const std::string& folder) const {
    if (!IsS63ExchangeSet(folder)) return false;
    const fs::path nautisk = findBelow(folderPath(folder), "INFO/NAUTISK");
    if (!isFolder(nautisk)) return false;
    std::error_code ec;
    for (fs::directory_iterator it(nautisk, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) return true;
    return false;
}

bool S63Manager::HoldsChartData(const std::string& folder, bool aioCells) const {
    try {
        if (folder.empty()) return false;
        const fs::path root = folderPath(folder);
        if (!aioCells && atRootOrEncRoot(root, "CATALOG.031")) return true;
        const fs::path encRoot = findBelow(root, "ENC_ROOT");
        const fs::path scan = isFolder(encRoot) ? encRoot : root;
        if (!isFolder(scan)) return false;

        // File entries in name order, as the Windows file system listed them, so the limit is the same
        // on every run.
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(scan, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
        if (ec) return false;
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return os::detail::folded(a) < os::detail::folded(b);
        });
        if (names.size() > kLooseCellScanLimit) names.resize(kLooseCellScanLimit);

        bool cells = false;
        bool aio = false;
        for (const std::string& name : names) {
            if (name.size() != 12) continue;
            if (!std::all_of(name.end() - 3, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                continue;
            if (IsLetterBandCellFile(name)) return false;   // an S-63 signature file
            cells = true;
            if (IsAioCellFile(name)) aio = true;
        }
        return aioCells ? aio : (cells && !aio);
    } catch (...) {
        return false;
    }
}

}  // namespace orveld
