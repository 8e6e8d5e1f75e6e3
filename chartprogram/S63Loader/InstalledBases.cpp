// The manager's start-up and its record of installed base media: S63SYS/bases.dat, read at start-up and
// rewritten whenever a BASE medium or base volume has been installed completely.
#include "chartprogram/S63Loader/S63Manager.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// bases.dat of the program's S63SYS folder, made empty when missing: 0, -11 no S63SYS, -57 not made.
int prepareBasesFile(fs::path& file) {
    const fs::path folder = os::mapPath("S63SYS");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return s63::kSystemFilesNotFound;
    file = os::mapPath("S63SYS\\bases.dat");
    if (fs::exists(fs::symlink_status(file, ec))) return s63::kSuccess;
    std::ofstream made(file, std::ios::binary);
    return made ? s63::kSuccess : s63::kBaseMediaDatabaseError;
}

}  // namespace

int S63Manager::Initialize() {
    try {
        directoryListFonts = {DirectoryListFont{"Arial Narrow", 12, 400}, DirectoryListFont{"Haettenschweiler", 16, 400},
                              DirectoryListFont{"Haettenschweiler", 18, 700}};
        const int r = LoadBaseMedia();
        if (r < 0) return r;
        if (!IsQuickVerifierActive() && QuickVerifierAvailable()) (void)SetQuickVerifier(true);
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::LoadBaseMedia() {
    try {
        fs::path file;
        if (const int r = prepareBasesFile(file); r != s63::kSuccess) return r;
        return installedBases.Load(file.string());
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::SaveBaseMedia() {
    try {
        fs::path file;
        if (const int r = prepareBasesFile(file); r != s63::kSuccess) return r;
        return installedBases.Save(file.string());
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::RegisterBaseMedia(const S63_BaseEntry& entry) {
    try {
        // Only base media are valid entries: an UPDATE medium is never recorded.
        if (!entry.IsValid()) return s63::kUnspecified;
        const S63_BaseEntry installed = installedBases.Find(entry.Key());
        if (installed.IsValid() && installed.Date > entry.Date) return s63::kSkipped;
        if (!installedBases.Add(entry)) return s63::kUnspecified;
        return SaveBaseMedia();
    } catch (...) {
        return s63::kException;
    }
}

bool S63Manager::MissingBaseMediaForMedium(const S63_CD& medium, std::vector<std::string>& missing,
                                           const std::set<std::string>& volumes) const {
    return installedBases.MissingBases(medium.StatusList, missing, volumes);
}

bool S63Manager::MissingBaseMediaForListing(const S63_MediaListing& mediaListing, std::vector<std::string>& missing,
                                            const std::set<std::string>& volumes) const {
    return installedBases.MissingBases(mediaListing.StatusList, missing, volumes);
}

}  // namespace orveld
