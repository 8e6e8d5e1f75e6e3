/*
 * Checks a settings block whose fields sit at fixed byte offsets, and the 20032-byte file made
 * from it: 20028 bytes of block, the last four of them a marker, then a four-byte CRC over the
 * whole block. Field tests write through typed accessors and look at raw bytes, so a shifted
 * offset shows up even when reading and writing agree. Record tests cover intact, damaged, short
 * and missing files for the chart program's functions and the configuration program's, then writes
 * that fail or die midway.
 */
#include "chartprogram/startup/SettingsImage.h"

#include "chartprogram/common/Crc32.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace orveld {
namespace {

namespace F = SettingsFields;

// Joins the four bytes after the block, low byte first. The cast to an unsigned byte comes before
// the widening, since a negative char would otherwise set all the higher bits. The file must hold
// at least kSettingsImageSize + 4 bytes, so callers assert its size first.
std::uint32_t storedCrc(const std::string& file) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(file[kSettingsImageSize + i])) << (8 * i);
    return v;
}

SettingsImage sampleImage() {
    SettingsImage s;
    s.set(F::mmsi, std::int32_t{211234560});
    s.set(F::boat_length, std::int16_t{-7});
    s.set(F::copy_after, 46000.75);
    s.set(F::ScreenSize, 23.5f);
    s.set(F::tcp_adr, 6, "192.168.10.200");
    s.setSensorSlot(1, SensorSlot{3, 'A', "GPS 1"});
    // The product wraps at 256, so index 37 stores 259 - 256 = 3. The fill ends below the sensor
    // tables, which start at 11668, and so keeps the slot set above.
    for (std::size_t i = 0; i < 11520; ++i) s.bytes()[i] = std::uint8_t(i * 7);   // past track
    return s;
}

TEST(SettingsImage, TypedFieldsAreLittleEndianAtTheirOffsets) {
    SettingsImage s;
    s.set(F::mmsi, std::int32_t{0x01020304});
    EXPECT_EQ(s.bytes()[12540], 0x04);
    EXPECT_EQ(s.bytes()[12543], 0x01);
    s.set(F::time_zone, std::int16_t{-3});
    EXPECT_EQ(s.bytes()[12762], 0xFD);
    EXPECT_EQ(s.bytes()[12763], 0xFF);
    EXPECT_EQ(s.get(F::time_zone), -3);
    s.set(F::copy_after, 1.5);
    std::uint64_t raw = 0;
    // Offset 12786 is not a multiple of 8, so the double is copied out rather than read through a
    // pointer.
    std::memcpy(&raw, s.data() + 12786, 8);
    EXPECT_EQ(raw, 0x3FF8000000000000ULL);
    // Indexes count from one: element 12 lies 11 bytes after the start of the table.
    s.set(F::port_baud, 12, std::uint8_t{4});
    EXPECT_EQ(s.bytes()[11568 + 11], 4);
    s.set(F::hints, true);
    EXPECT_EQ(s.bytes()[12577], 1);
    s.bytes()[12577] = 7;   // any non-zero byte reads as set
    EXPECT_TRUE(s.get(F::hints));
}

TEST(SettingsImage, OutOfRangeIndexesNeitherReadNorWrite) {
    SettingsImage s;
    const SettingsImage before = s;
    s.set(F::sensor_port, 0, std::uint8_t{9});
    s.set(F::sensor_port, 31, std::uint8_t{9});
    s.setSensorSlot(31, SensorSlot{1, 2, "x"});
    // Only two of the four bytes would fit before the end of the block. The write must be dropped
    // whole, not cut to the part that fits.
    s.write<std::int32_t>(kSettingsImageSize - 2, 5);
    EXPECT_EQ(s, before);
    EXPECT_EQ(s.get(F::sensor_port, 31), 0);
    EXPECT_EQ(s.sensorSlot(0), SensorSlot{});
    EXPECT_EQ(s.read<std::int32_t>(kSettingsImageSize), 0);
}

TEST(SettingsImage, TextsAreCutToTheirFieldAndZeroFilled) {
    struct Case {
        std::string value;
        std::string expected;
    } const cases[] = {
        {"SHORT", "SHORT"},
        {"NAME OF EXACTLY 21 CH", "NAME OF EXACTLY 21 CH"},
        {"A SHIP NAME FAR TOO LONG FOR THE FIELD", "A SHIP NAME FAR TOO L"},
        {std::string("AB\0CD", 5), "AB"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SettingsImage s;
        // A new image is zero already, so without this filler the terminator check below would
        // pass even if set never wrote that byte. The name takes 22 bytes from 12518, 21
        // characters and a zero, which puts the next field at 12540.
        s.bytes()[12518 + 21] = 0xAA;   // the terminator byte of the field
        s.bytes()[12540] = 0x55;        // first byte after the field (the MMSI)
        s.set(F::name, c.value);
        EXPECT_EQ(s.get(F::name), c.expected);
        EXPECT_EQ(s.bytes()[12518 + 21], 0) << "field stays terminated";
        EXPECT_EQ(s.bytes()[12540], 0x55) << "never overruns into the next field";
    }
    // A field filled to its last byte without a terminator reads up to its end only.
    SettingsImage s;
    std::memset(s.data() + 12358, 'x', 16);
    EXPECT_EQ(s.get(F::tcp_adr, 1), std::string(16, 'x'));
}

TEST(SettingsImage, SensorSlotsSpreadOverThreeTables) {
    SettingsImage s;
    // Slot 30 is the last one, so each table is checked at its entry 29. Texts take 21 bytes each,
    // 20 characters and a zero; the last starts at 11728 + 609 = 12337 and ends at 12357, right
    // before the first link address at 12358.
    s.setSensorSlot(30, SensorSlot{17, 50, "DISPLAY MONITOR LINK TOO LONG"});
    EXPECT_EQ(s.bytes()[11668 + 29], 17);
    EXPECT_EQ(s.bytes()[11698 + 29], 50);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data() + 11728 + 21 * 29)), "DISPLAY MONITOR LINK");
    EXPECT_EQ(s.sensorSlot(30), (SensorSlot{17, 50, "DISPLAY MONITOR LINK"}));
}

TEST(SettingsImage, ShipDataRoundTripsThroughItsFields) {
    SettingsImage s;
    ShipData d;
    d.boat_length = 180;
    d.boat_width = 28;
    d.dpt_bow = 40;
    d.radar_stbd2 = -3;
    d.ais_active = 7;
    d.name = "MV TESTER";
    d.mmsi = 257000000;
    s.setShipData(d);
    EXPECT_EQ(s.get(F::boat_length), 180);
    // Raw offsets are read here because a round trip alone would also pass if setShipData and
    // shipData shared the same wrong mapping.
    EXPECT_EQ(s.read<std::int16_t>(12502), 40);
    EXPECT_EQ(s.read<std::int16_t>(12512), -3);
    EXPECT_EQ(s.shipData(), d);
}

// Character n of the text stands for flag n of a set of 22. A shorter text leaves the rest at 0
// here, characters past the 22nd are ignored, and the 'x' in second place comes back as 0.
TEST(SettingsImage, FlagTextsFollowCharacterPositions) {
    SettingsImage s;
    s.setFlagsFromText(F::show_1, "101");
    EXPECT_EQ(s.flagsText(F::show_1), "1010000000000000000000");
    s.setFlagsFromText(F::show_1, "1x1111111111111111111111111");
    EXPECT_EQ(s.flagsText(F::show_1), "1011111111111111111111");
    EXPECT_FALSE(s.get(F::show_2, 1)) << "neighbouring set untouched";
}

TEST(SettingsRecord, RoundTripGivesTheSameBytesWithMarkerAndCrc) {
    testing::TempProgramFolder home;
    SettingsImage s = sampleImage();
    const auto file = home.path() / "dta4.res";
    ASSERT_TRUE(writeSettingsRecord(s, file));
    const std::string bytes = home.readFile("dta4.res");
    ASSERT_EQ(bytes.size(), 20032U);
    std::int32_t marker = 0;
    std::memcpy(&marker, bytes.data() + 20024, 4);
    EXPECT_EQ(marker, 1234);
    EXPECT_EQ(storedCrc(bytes), crc32Over(bytes.data(), 20028, kSettingsCrcStart));

    SettingsImage back;
    EXPECT_EQ(readSettingsRecord(back, file, true), SettingsRecordStatus::Valid);
    // sampleImage leaves the marker at zero, so this equality needs writeSettingsRecord to put the
    // marker into the image it was given as well as into the file.
    EXPECT_EQ(back, s);
    ASSERT_TRUE(writeSettingsRecord(back, file));
    EXPECT_EQ(home.readFile("dta4.res"), bytes) << "saving twice without a change writes the same file";
}

TEST(SettingsRecord, AValidRecordIsUsedWholeWhateverTheMarkerHolds) {
    SettingsImage s = sampleImage();
    std::string bytes = settingsRecordBytes(s);
    std::memset(bytes.data() + 20024, 0x77, 4);
    // The CRC covers the marker at 20024, so it has to be computed again after the change;
    // otherwise the record would be judged by its CRC and never reach the case tested here.
    const std::uint32_t crc = crc32Over(bytes.data(), 20028, kSettingsCrcStart);
    for (int i = 0; i < 4; ++i) bytes[20028 + i] = char((crc >> (8 * i)) & 0xFF);
    SettingsImage back;
    EXPECT_EQ(readSettingsRecordBytes(back, bytes, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(back.get(F::marker), 0x77777777);
    EXPECT_EQ(back.get(F::mmsi), 211234560);
}

TEST(SettingsRecord, BadCrcIsHandledByWhetherTheSettingsFileExists) {
    SettingsImage s = sampleImage();
    const std::string good = settingsRecordBytes(s);
    struct Case {
        const char* name;
        std::size_t flip;   // byte to flip, or npos to cut the file short
        std::size_t cutTo;
    } const cases[] = {
        {"flipped byte in the block", 12541, 0},
        {"flipped byte in the CRC", 20030, 0},
        {"short file", std::string::npos, 15000},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        if (c.flip != std::string::npos) {
            // Flipping one bit always changes the byte, whatever the sample holds there. Byte
            // 12541 belongs to the MMSI and 20030 to the stored CRC.
            bad[c.flip] = char(bad[c.flip] ^ 0x10);
        } else {
            bad.resize(c.cutTo);
        }
        // The third argument tells the reader whether the settings file exists. If it does, the
        // damaged block is thrown away, and not even the preset MMSI is filled in.
        SettingsImage withIni;
        EXPECT_EQ(readSettingsRecordBytes(withIni, bad, true), SettingsRecordStatus::BadCrcDiscarded) << c.name;
        SettingsImage expected;
        expected.set(F::tcp_adr, 6, "192.168.10.200");
        EXPECT_EQ(withIni, expected) << c.name << ": all zero but the sixth link address";

        SettingsImage withoutIni;
        EXPECT_EQ(readSettingsRecordBytes(withoutIni, bad, false), SettingsRecordStatus::BadCrcKept) << c.name;
        // The flipped files are longer than the block by their CRC, so 20028 bytes are compared;
        // the short one gives 15000.
        const std::size_t kept = std::min(bad.size(), kSettingsImageSize);
        EXPECT_EQ(std::memcmp(withoutIni.data(), bad.data(), kept), 0) << c.name << ": kept as read";
    }
    // A short file keeps the preset MMSI beyond what it held.
    SettingsImage shortRead;
    (void)readSettingsRecordBytes(shortRead, good.substr(0, 100), false);
    EXPECT_EQ(shortRead.get(F::mmsi), kPresetMmsi);
}

TEST(SettingsRecord, MissingRecordGivesTheDefaultsOfAFreshInstallation) {
    testing::TempProgramFolder home;
    // Starting from a filled image shows that a missing record replaces old values instead of
    // leaving them in place.
    SettingsImage s = sampleImage();
    EXPECT_EQ(readSettingsRecord(s, home.path() / "dta4.res", true), SettingsRecordStatus::Missing);
    SettingsImage expected;
    expected.set(F::mmsi, kPresetMmsi);
    expected.set(F::boat_length, std::int16_t{100});
    expected.set(F::boat_width, std::int16_t{25});
    expected.set(F::navtex_show_all, true);
    expected.set(F::navtex_subjects, std::uint32_t{31});
    expected.set(F::navtex_frequencies, std::uint32_t{7});
    // The target buttons start down: AIS and radar targets are on the chart from the first start.
    expected.set(F::ais_button_down, true);
    expected.set(F::radar_target1_button_down, true);
    expected.set(F::radar_target2_button_down, true);
    EXPECT_EQ(s, expected);
}

TEST(SettingsRecord, FailedWriteIsReportedAndKeepsTheOldRecord) {
    testing::TempProgramFolder home;
    SettingsImage s = sampleImage();
    const auto file = home.path() / "dta4.res";
    ASSERT_TRUE(writeSettingsRecord(s, file));
    const std::string before = home.readFile("dta4.res");
    // The hook is asked before each step of the file write, and returning false makes that step
    // fail. Refusing "rename" stops the save at the point where the new content would take the
    // place of the old record.
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) {
        return std::string_view(step) != "rename";
    });
    s.set(F::mmsi, std::int32_t{1});
    std::string error;
    EXPECT_FALSE(writeSettingsRecord(s, file, &error));
    // The hook is shared by the whole process; left in place, it would make later saves in other
    // tests fail.
    os::setWriteHookForTesting(nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(home.readFile("dta4.res"), before);
}

// The configuration program's variant: a zero block to start from, the marker never written.
TEST(SetupSettingsRecord, MissingFileIsAZeroRecordAndTheMarkerIsNeverWritten) {
    testing::TempProgramFolder home;
    SettingsImage s = sampleImage();
    const auto file = home.path() / "dta4.res";
    EXPECT_EQ(readSetupSettingsRecord(s, file, true), SettingsRecordStatus::Missing);
    EXPECT_EQ(s, SettingsImage{});   // no preset MMSI, no fresh-installation defaults

    SettingsImage noMarker = sampleImage();
    ASSERT_TRUE(writeSetupSettingsRecord(noMarker, file));
    const std::string bytes = home.readFile("dta4.res");
    ASSERT_EQ(bytes.size(), 20032U);
    EXPECT_EQ(bytes.substr(20024, 4), std::string(4, '\0'));
    EXPECT_EQ(storedCrc(bytes), crc32Over(bytes.data(), 20028, kSettingsCrcStart));
    SettingsImage back;
    EXPECT_EQ(readSetupSettingsRecord(back, file, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(back, noMarker);
    // The chart program reads what the configuration program wrote, and the other way round.
    SettingsImage chart;
    EXPECT_EQ(readSettingsRecord(chart, file, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(chart, noMarker);
    ASSERT_TRUE(writeSettingsRecord(chart, file));
    EXPECT_EQ(readSetupSettingsRecord(back, file, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(back.get(F::marker), kSettingsMarker);
    // The chart program's save put 1234 into the file, and the configuration program must carry it
    // through unchanged: 0x04D2 is stored as D2 04 00 00. The explicit length of 4 below keeps the
    // zero bytes in the expected string.
    ASSERT_TRUE(writeSetupSettingsRecord(back, file));
    EXPECT_EQ(home.readFile("dta4.res").substr(20024, 4), std::string("\xD2\x04\0\0", 4));   // kept as read
}

TEST(SetupSettingsRecord, BadCrcFollowsTheSameRuleFromAZeroBlock) {
    SettingsImage s = sampleImage();
    std::string bad = setupSettingsRecordBytes(s);
    bad[12541] = char(bad[12541] ^ 0x10);
    SettingsImage withIni;
    EXPECT_EQ(readSetupSettingsRecordBytes(withIni, bad, true), SettingsRecordStatus::BadCrcDiscarded);
    SettingsImage expected;
    expected.set(F::tcp_adr, 6, "192.168.10.200");
    EXPECT_EQ(withIni, expected);
    SettingsImage withoutIni;
    EXPECT_EQ(readSetupSettingsRecordBytes(withoutIni, bad, false), SettingsRecordStatus::BadCrcKept);
    EXPECT_EQ(std::memcmp(withoutIni.data(), bad.data(), kSettingsImageSize), 0);
    SettingsImage shortRead;
    (void)readSetupSettingsRecordBytes(shortRead, bad.substr(0, 100), false);
    EXPECT_EQ(shortRead.get(F::mmsi), 0);   // beyond what the file held: zero
}

TEST(SettingsRecord, ASaveKilledAtAnyStepLeavesAWholeRecord) {
    testing::TempProgramFolder home;
    SettingsImage s = sampleImage();
    const auto file = home.path() / "dta4.res";
    ASSERT_TRUE(writeSettingsRecord(s, file));
    const std::string before = home.readFile("dta4.res");
    for (const char* step : {"write", "sync", "rename"}) {
        // Static, so that the lambda can use it without a capture. It is set before fork, and the
        // child gets its own copy of the value; the hook too is installed only in the child, so
        // the parent has nothing to reset.
        static const char* killAt = nullptr;
        killAt = step;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            os::setWriteHookForTesting([](const char* at, const std::filesystem::path&) {
                if (std::string_view(at) == killAt) _exit(7);   // the process dies here
                return true;
            });
            SettingsImage changed = sampleImage();
            changed.set(F::mmsi, std::int32_t{999});
            (void)writeSettingsRecord(changed, file);
            // Reached only if the save never came to the chosen step; status 0 then fails the
            // parent's check for 7. _exit also skips destructors, so the child does not tear down
            // the folder object it shares by copy with the parent.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 7) << step;
        EXPECT_EQ(home.readFile("dta4.res"), before) << "killed before " << step;
        SettingsImage back;
        EXPECT_EQ(readSettingsRecord(back, file, true), SettingsRecordStatus::Valid) << step;
    }
}

// The instance outlives a single test, so a test that changes it has to reset it or its values
// leak into the next one.
TEST(SettingsImage, ProgramWideInstanceIsResettable) {
    settingsImage().set(F::mmsi, std::int32_t{5});
    EXPECT_EQ(settingsImage().get(F::mmsi), 5);
    resetSettingsImageForTesting();
    EXPECT_EQ(settingsImage(), SettingsImage{});
}

}  // namespace
}  // namespace orveld
