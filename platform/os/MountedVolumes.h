// The mounted file systems as the system lists them, and the kind of drive each one counts as. Setup's
// drive map and the chart loader's folder list both read them from here.
//
// Drive types (numbered as the system numbers them): 0 unknown, 1 not present, 2 removable (USB stick),
// 3 fixed disk, 4 network, 5 CD/DVD, 6 RAM disk.
//
// Thread safety: any thread; the test source is guarded.
//
// Example:
//   for (const os::MountedVolume& v : os::mountedVolumes())
//       if (os::TypeOfVolume(v) == os::kDriveRemovable) watch(v.root);
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld::os {

inline constexpr int kDriveUnknown = 0, kDriveNotPresent = 1, kDriveRemovable = 2, kDriveFixed = 3, kDriveRemote = 4,
                     kDriveCdRom = 5, kDriveRamDisk = 6;

struct MountedVolume {
    std::filesystem::path root;
    std::string fileSystemType;   // "ext4", "vfat", "iso9660" ...
    std::string device;           // "/dev/sdb1" ...
};

// The valid, ready volumes (or the test source's list).
[[nodiscard]] std::vector<MountedVolume> mountedVolumes();
// The type a mounted volume counts as.
[[nodiscard]] int TypeOfVolume(const MountedVolume& v);

// Tests replace the system's list; an empty function restores it.
using VolumeSource = std::function<std::vector<MountedVolume>()>;
void setVolumeSourceForTesting(VolumeSource source);

}  // namespace orveld::os
