/*
 * Lists the mounted file systems and sorts each into a drive type. The list comes from Qt unless a
 * source function has been installed; the classification looks only at the volume it is given.
 */
#include "platform/os/MountedVolumes.h"

#include <QtCore/QStorageInfo>

#include <mutex>
#include <string_view>

namespace orveld::os {

namespace fs = std::filesystem;

namespace {

std::mutex g_sourceMutex;
VolumeSource g_source;   // guarded by g_sourceMutex

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::vector<MountedVolume> systemVolumes() {
    std::vector<MountedVolume> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        out.push_back({fs::path(s.rootPath().toStdString()), s.fileSystemType().toStdString(), s.device().toStdString()});
    }
    return out;
}

}  // namespace

void setVolumeSourceForTesting(VolumeSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

std::vector<MountedVolume> mountedVolumes() {
    {
        std::lock_guard lock(g_sourceMutex);
        // Runs with the mutex held, so a source must not call mountedVolumes() or
        // setVolumeSourceForTesting() itself: the mutex is not recursive.
        if (g_source) return g_source();
    }
    return systemVolumes();
}

int TypeOfVolume(const MountedVolume& v) {
    const std::string& t = v.fileSystemType;
    // The file system type is tested before the mount point: an iso9660 disc under "/media/"
    // counts as a CD (5), a vfat stick there as removable (2).
    if (t == "iso9660" || t == "udf") return kDriveCdRom;
    if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || startsWith(t, "fuse.sshfs")) return kDriveRemote;
    if (t == "tmpfs" || t == "ramfs") return kDriveRamDisk;
    const std::string root = v.root.string();
    if (startsWith(root, "/media/") || startsWith(root, "/run/media/")) return kDriveRemovable;
    return kDriveFixed;
}

}  // namespace orveld::os
