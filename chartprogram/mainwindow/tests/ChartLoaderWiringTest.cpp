// The chart loader's wiring in the main window: the removable volumes the NavStick updates look at.
#include "chartprogram/mainwindow/ChartLoaderWiring.h"

#include "platform/os/MountedVolumes.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(ChartLoaderWiring, OnlyRemovableVolumesAreListed) {
    os::setVolumeSourceForTesting([] {
        return std::vector<os::MountedVolume>{
            {"/", "ext4", "/dev/vda1"},
            {"/media/pilot/STICK", "vfat", "/dev/sdb1"},
            {"/media/pilot/DVD", "iso9660", "/dev/sr0"},
            {"/run/media/pilot/NAV", "exfat", "/dev/sdc1"},
            {"/mnt/share", "cifs", "//host/share"},
        };
    });
    EXPECT_EQ(ListRemovableVolumes(), (std::vector<std::string>{"/media/pilot/STICK", "/run/media/pilot/NAV"}));
    os::setVolumeSourceForTesting({});
}

}  // namespace
}  // namespace orveld
