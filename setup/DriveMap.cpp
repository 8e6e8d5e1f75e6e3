/*
 * Builds the table of drive letters C to H from two sources, in a fixed order. FromSettings first
 * takes the folders named in the ini file, then gives the letters still open to mounted volumes.
 * An array with one entry per letter holds the result, and drive() hands out copies, so callers
 * cannot alter the map.
 */
#include "setup/DriveMap.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <string_view>

namespace orveld::setup {

namespace fs = std::filesystem;

namespace {
bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
}  // namespace

// Gives the entries their letters; the rest keeps the defaults of Drive, which mean not present.
DriveMap::DriveMap() {
    for (char c = kFirst; c <= kLast; ++c) m_drives[static_cast<std::size_t>(c - kFirst)].letter = c;
}

// Letters outside C to H are ignored. An empty root forces the type to not present, whatever type
// was passed, so a present drive has a folder.
void DriveMap::set(char letter, fs::path root, int type) {
    if (letter < kFirst || letter > kLast) return;
    Drive& d = m_drives[static_cast<std::size_t>(letter - kFirst)];
    d.missingFolder.clear();
    d.root = std::move(root);
    d.type = d.root.empty() ? kDriveNotPresent : type;
}

// Accepts lower-case letters. A letter outside the range comes back as a drive that is not
// present, so callers need no check of their own.
Drive DriveMap::drive(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < kFirst || letter > kLast) return Drive{letter, {}, kDriveNotPresent};
    return m_drives[static_cast<std::size_t>(letter - kFirst)];
}

DriveMap DriveMap::FromSettings(const fs::path& programFolder) {
    DriveMap map;
    const fs::path iniPath = os::findEntryNoCase(programFolder, "Mirrow.ini");
    const auto volumes = os::mountedVolumes();
    std::array<bool, kLast - kFirst + 1> fromTable{};
    if (!iniPath.empty()) {
        const os::IniFile ini(iniPath);
        for (char c = kFirst; c <= kLast; ++c) {
            const std::string key(1, c);
            const std::string folder = ini.readString("Drives", key, "");
            if (folder.empty()) continue;
            // Set before the folder is checked: a letter whose folder is missing stays reserved
            // and is not handed to a mounted volume.
            fromTable[static_cast<std::size_t>(c - kFirst)] = true;
            std::error_code ec;
            if (!fs::is_directory(folder, ec)) {
                map.set(c, {}, kDriveNotPresent);
                // Must follow set(), which clears missingFolder.
                map.m_drives[static_cast<std::size_t>(c - kFirst)].missingFolder = folder;
                continue;
            }
            int type = ini.readInteger("Drives", key + "_type", -1);
            if (type < 0 || type > 6) {
                // The file system the folder lies on.
                type = kDriveFixed;
                std::size_t best = 0;
                for (const auto& v : volumes) {
                    const std::string root = v.root.string();
                    // The longest mount point wins. For "/media/stick/charts", "/" matches first
                    // with length 1 and "/media/stick" then replaces it.
                    if (startsWith(folder, root) && root.size() >= best) {
                        best = root.size();
                        type = os::TypeOfVolume(v);
                    }
                }
            }
            map.set(c, folder, type);
        }
    }
    // C: the root file system; D: onwards the volumes a user mounts or the desktop mounts for him.
    std::vector<MountedVolume> others;
    for (const auto& v : volumes) {
        const std::string root = v.root.string();
        if (root == "/") {
            if (!fromTable[0]) map.set('C', v.root, kDriveFixed);
        } else if (startsWith(root, "/media/") || startsWith(root, "/run/media/") || startsWith(root, "/mnt/") ||
                   root == "/mnt") {
            others.push_back(v);
        }
    }
    // Sorting by mount point keeps the letters independent of the order in which the system lists
    // the volumes.
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.root < b.root; });
    auto next = others.begin();
    // Letters taken by the table are skipped without using up a volume: with D in the table, two
    // volumes become E and F. Volumes left after H get no letter.
    for (char c = 'D'; c <= kLast && next != others.end(); ++c) {
        if (fromTable[static_cast<std::size_t>(c - kFirst)]) continue;
        map.set(c, next->root, os::TypeOfVolume(*next));
        ++next;
    }
    return map;
}

std::string DriveMap::TypeText(int type) {
    static const char* kTexts[] = {"unknown type", "not present", "USB - stick", "harddisk", "network", "CD/DVD", "RAM - disk"};
    return (type >= 0 && type <= 6) ? kTexts[type] : kTexts[0];
}

std::string DriveMap::ItemText(const Drive& d) {
    std::string text = " A:  ";
    // Replaces the placeholder A. ChartDatabasePage reads the letter back from this position.
    text[1] = d.letter;
    return text + TypeText(d.type);
}

}  // namespace orveld::setup
