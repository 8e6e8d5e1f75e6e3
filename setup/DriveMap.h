// DriveMap: the drives C: to H: of the configuration program's pages, mapped to folders. A table in
// "Mirrow.ini", section [Drives] ("D=/media/stick", optionally "D_type=2" with the drive-type numbers
// below), names a letter's folder; letters the table leaves open take the mounted file systems: C: is the
// root file system, D: onwards the volumes mounted below /media, /run/media and /mnt, in the order of
// their mount points (os::mountedVolumes, os::TypeOfVolume).
//
// Drive types (numbered as the system numbers them): 0 "unknown type", 1 "not present", 2 "USB - stick",
// 3 "harddisk", 4 "network", 5 "CD/DVD", 6 "RAM - disk".
//
// Thread safety: main thread.
//
// Example:
//   DriveMap drives = DriveMap::FromSettings(os::programFolder());
//   Drive d = drives.drive('D');
//   if (d.type == kDriveCdRom) read(d.root);
#pragma once

#include "platform/os/MountedVolumes.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld::setup {

using os::kDriveCdRom;
using os::kDriveFixed;
using os::kDriveNotPresent;
using os::kDriveRamDisk;
using os::kDriveRemote;
using os::kDriveRemovable;
using os::kDriveUnknown;
using os::MountedVolume;

struct Drive {
    char letter = 'C';
    std::filesystem::path root;   // empty when not present
    int type = kDriveNotPresent;
    std::filesystem::path missingFolder;   // the drive table's folder for this letter when it does not exist
};

class DriveMap {
public:
    static constexpr char kFirst = 'C';
    static constexpr char kLast = 'H';

    DriveMap();
    // The table of the program folder's Mirrow.ini, then the mounted volumes.
    [[nodiscard]] static DriveMap FromSettings(const std::filesystem::path& programFolder);
    // Tests and the table: sets one letter.
    void set(char letter, std::filesystem::path root, int type);
    [[nodiscard]] Drive drive(char letter) const;

    // " D:  CD/DVD" as the drive box lists it.
    [[nodiscard]] static std::string ItemText(const Drive& d);
    [[nodiscard]] static std::string TypeText(int type);

private:
    std::array<Drive, kLast - kFirst + 1> m_drives;
};

}  // namespace orveld::setup
