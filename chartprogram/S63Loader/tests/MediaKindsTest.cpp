/*
 * Builds small folders of one-byte files and checks how S63Manager classifies each as S-63
 * exchange set, AIO, multi-volume, NavStick or Nautisk medium, or as a folder of loose chart
 * cells. The files hold just "x", so the answers rest on file names and folder layout, not on
 * content. Most refusals leave out one needed piece of a layout accepted nearby. Files written
 * under the same root add up within a test, and some checks depend on that.
 */
#include "chartprogram/S63Loader/S63Manager.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;

class MediaKindsTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    std::string folder(const std::string& name) const { return (home.path() / name).string(); }
    // Adds to whatever the folder already holds, so a second call with the same root extends the
    // first layout instead of replacing it.
    void files(const std::string& root, std::initializer_list<const char*> names) {
        for (const char* n : names) home.writeFile(root + "/" + n, "x");
    }
};

TEST_F(MediaKindsTest, ExchangeSetsFoundAtTheRootOrInEncRoot) {
    files("split", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031"});
    EXPECT_TRUE(manager.IsS63ExchangeSet(folder("split")));
    EXPECT_TRUE(manager.IsS63ExchangeSet(folder("split") + "/"));
    files("lower", {"serial.enc", "enc_root/catalog.031"});
    EXPECT_TRUE(manager.IsS63ExchangeSet(folder("lower"))) << "names in any letter case";
    files("noserial", {"ENC_ROOT/CATALOG.031"});
    EXPECT_FALSE(manager.IsS63ExchangeSet(folder("noserial")));
    EXPECT_FALSE(manager.IsS63ExchangeSet(""));
    EXPECT_FALSE(manager.IsS63ExchangeSet(folder("missing")));

    // The layout is the reverse of "split": the serial file lies in ENC_ROOT and the catalogue at
    // the root. SERIAL.AIO does not stand in for SERIAL.ENC, so the same folder is refused as an
    // exchange set.
    files("aio", {"ENC_ROOT/SERIAL.AIO", "CATALOG.031"});
    EXPECT_TRUE(manager.IsAioMedia(folder("aio")));
    EXPECT_FALSE(manager.IsS63ExchangeSet(folder("aio")));
    files("multi", {"MEDIA.TXT", "B1/SERIAL.ENC"});
    EXPECT_TRUE(manager.IsMultiVolumeMedia(folder("multi")));
    files("notmulti", {"ENC_ROOT/MEDIA.TXT"});
    EXPECT_FALSE(manager.IsMultiVolumeMedia(folder("notmulti")));
    EXPECT_FALSE(manager.IsAioMedia(""));
    EXPECT_FALSE(manager.IsMultiVolumeMedia(""));
}

TEST_F(MediaKindsTest, NavStickAndNautisk) {
    files("stick", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/DAVODO/OpArea.GML", "INFO/DAVODO/InternalDB/NavSync.db3"});
    EXPECT_TRUE(manager.IsNavStickMedia(folder("stick")));
    // Varies three things at once: the catalogue at the root, another letter case for the area
    // file, and ENCSync.db3 in place of NavSync.db3.
    files("stick2", {"SERIAL.ENC", "CATALOG.031", "INFO/DAVODO/opArea.gml", "INFO/DAVODO/InternalDB/ENCSync.db3"});
    EXPECT_TRUE(manager.IsNavStickMedia(folder("stick2")));
    // Losing the area file costs the folder its NavStick kind only; it still counts as a plain
    // exchange set.
    files("noarea", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/DAVODO/InternalDB/NavSync.db3"});
    EXPECT_FALSE(manager.IsNavStickMedia(folder("noarea")));
    EXPECT_TRUE(manager.IsS63ExchangeSet(folder("noarea")));
    files("nodb", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/DAVODO/OpArea.GML"});
    EXPECT_FALSE(manager.IsNavStickMedia(folder("nodb")));
    files("notS63", {"INFO/DAVODO/OpArea.GML", "INFO/DAVODO/InternalDB/NavSync.db3"});
    EXPECT_FALSE(manager.IsNavStickMedia(folder("notS63")));

    files("nautisk", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/NAUTISK/ENC/readme.txt"});
    EXPECT_TRUE(manager.IsNautiskMedia(folder("nautisk")));
    files("bare", {"SERIAL.ENC", "ENC_ROOT/CATALOG.031", "INFO/NAUTISK/file.txt"});
    EXPECT_FALSE(manager.IsNautiskMedia(folder("bare"))) << "the folder without its delivery sub-folders";
    files("nautiskOnly", {"INFO/NAUTISK/ENC/readme.txt"});
    EXPECT_FALSE(manager.IsNautiskMedia(folder("nautiskOnly")));
}

TEST_F(MediaKindsTest, LooseCells) {
    files("loose", {"GB100001.000", "GB100001.001", "README.TXT"});
    // The flag picks the kind of cell sought. A third character of 1, as in GB100001, counts with
    // false, while the 8 in GB800001 below counts with true.
    EXPECT_TRUE(manager.HoldsChartData(folder("loose"), false));
    EXPECT_FALSE(manager.HoldsChartData(folder("loose"), true));
    files("loose", {"GBI00001.000"});
    EXPECT_FALSE(manager.HoldsChartData(folder("loose"), false)) << "a signature file among them";
    EXPECT_FALSE(manager.HoldsChartData(folder("loose"), true));

    // No SERIAL.AIO is written in this test, so IsAioMedia accepts the folder on the strength of
    // the loose cell.
    files("aio", {"GB800001.000"});
    EXPECT_TRUE(manager.HoldsChartData(folder("aio"), true));
    EXPECT_FALSE(manager.HoldsChartData(folder("aio"), false));
    EXPECT_TRUE(manager.IsAioMedia(folder("aio")));

    files("inroot", {"ENC_ROOT/GB100001.000", "GB100002.000"});
    EXPECT_TRUE(manager.HoldsChartData(folder("inroot"), false));
    files("catalogue", {"ENC_ROOT/CATALOG.031", "ENC_ROOT/GBI00001.000"});
    EXPECT_TRUE(manager.HoldsChartData(folder("catalogue"), false)) << "a catalogue decides at once";
    EXPECT_FALSE(manager.HoldsChartData(folder("catalogue"), true));
    files("folders", {"GB100001.000/inside.txt"});
    EXPECT_FALSE(manager.HoldsChartData(folder("folders"), false)) << "sub-folders are not cell files";
    EXPECT_FALSE(manager.HoldsChartData(folder("missing"), false));
    EXPECT_FALSE(manager.HoldsChartData("", false));
}

TEST_F(MediaKindsTest, OnlyTheFirst51FilesInNameOrderAreSeen) {
    for (int i = 0; i < 51; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "A%02d.TXT", i);
        home.writeFile(std::string("many/") + name, "x");
    }
    files("many", {"ZZ100001.000"});   // the 52nd file in name order
    EXPECT_FALSE(manager.HoldsChartData(folder("many"), false));
    // Digits sort before letters, so this file comes ahead of A00.TXT and falls within the 51 even
    // though the folder now holds 53 files.
    files("many", {"00100001.000"});   // now the first in name order
    EXPECT_TRUE(manager.HoldsChartData(folder("many"), false));
}

}  // namespace
}  // namespace orveld
