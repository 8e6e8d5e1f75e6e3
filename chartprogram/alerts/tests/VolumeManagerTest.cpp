/*
 * Checks the volume controls through a fake mixer backend, so that results do not depend on the
 * machine's sound hardware, apart from one look at the real backend. A test prepares the fake,
 * moves it into the control under test, and then reads back the writes, closes and callbacks. The
 * control owns the fake, so those records live in the test's own variables.
 */
#include "chartprogram/alerts/VolumeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

// Describes a fully usable line by default; a test spoils just the field it is about. writes and
// closes are optional and must outlive the control that owns the fake.
struct FakeMixer : MixerBackend {
    OpenResult open = OpenResult::Opened;
    Line line;
    std::uint32_t value = 1000;
    int writeResult = 0;
    std::vector<std::uint32_t>* writes = nullptr;
    int* closes = nullptr;

    FakeMixer() {
        line.found = line.hasVolumeControl = line.enabled = true;
        line.controlName = "Master Volume";
        line.channels = 2;
        line.controlId = 5;
        line.minimum = 0;
        line.maximum = 65535;
    }
    OpenResult Open() override { return open; }
    Line FindLine(MixerLineKind) override { return line; }
    bool ReadVolume(std::uint32_t* v) override {
        *v = value;
        return true;
    }
    int WriteVolume(std::uint32_t v) override {
        if (writes) writes->push_back(v);
        return writeResult;
    }
    bool Close() override {
        if (closes) ++*closes;
        return true;
    }
};

// Keeps the text for code 2 and the value, as decimal text, for other codes. The callback points
// to this recorder, which must stay in place while notices can arrive.
struct Recorder {
    std::vector<std::pair<int, std::string>> calls;
    VolumeControl::Callback cb() {
        return [this](int code, std::uint32_t value, int, int, const std::string& text) {
            calls.emplace_back(code, code == 2 ? text : std::to_string(value));
        };
    }
};

TEST(VolumeManager, NoMixerDeviceGivesSilentUninitialisedInstance) {
    auto fake = std::make_unique<FakeMixer>();
    fake->open = MixerBackend::OpenResult::NoDevice;
    VolumeManager v(std::move(fake));
    EXPECT_FALSE(v.Initialised());
    EXPECT_EQ(v.GetVolume(), -1);
    v.SetVolume(30000);
    EXPECT_EQ(VolumeManagerInstance(), nullptr);
    // The real backend on a machine without sound card or library behaves the same.
    VolumeWaveManager system;
    if (!system.Initialised()) {
        EXPECT_EQ(system.GetMinimum(), -1);
        EXPECT_EQ(system.GetVolume(), -1);
    }
}

TEST(VolumeManager, AdoptsControlAndSetsWithinRange) {
    std::vector<std::uint32_t> writes;
    auto fake = std::make_unique<FakeMixer>();
    fake->writes = &writes;
    fake->line.minimum = 100;
    fake->line.maximum = 60000;
    // Taken before the move, to change the fake later; valid only as long as v lives.
    FakeMixer* raw = fake.get();
    VolumeWaveManager v(std::move(fake));
    ASSERT_TRUE(v.Usable());
    EXPECT_EQ(VolumeWaveManagerInstance(), &v);
    EXPECT_EQ(v.GetMinimum(), 100);
    EXPECT_EQ(v.GetMaximum(), 60000);
    EXPECT_EQ(v.GetVolume(), 1000);
    // 99 and 60001 lie just outside 100 to 60000. They are dropped, not clamped, so 30000 is the
    // only write.
    v.SetVolume(99);
    v.SetVolume(60001);
    v.SetVolume(30000);
    EXPECT_EQ(writes, std::vector<std::uint32_t>{30000});
    Recorder r;
    v.SetCallback(r.cb());
    raw->writeResult = 7;
    // The minimum itself is accepted, so the request reaches the backend and fails there with 7.
    v.SetVolume(100);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].second, ".WaveOutputVolume: FAILURE: Could not set volume(100) mmResult=7");
    // Change notices: only for the adopted control, with the class's notice code.
    raw->value = 4242;
    // The adopted control's id is 5, so the notice for 6 adds no call. The notice for 5 reports
    // 4242, which takes a fresh read.
    v.OnControlChange(6);
    v.OnControlChange(5);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1], std::make_pair(1, std::string("4242")));
}

TEST(VolumeManager, LineWithoutUsableControl) {
    struct Case {
        bool found, hasControl, enabled;
        bool lineFound, usable;
    };
    for (const Case& c : {Case{true, false, false, true, false}, Case{true, true, false, true, false},
                          Case{false, false, false, false, false}}) {
        int closes = 0;
        auto fake = std::make_unique<FakeMixer>();
        fake->line.found = c.found;
        fake->line.hasVolumeControl = c.hasControl;
        fake->line.enabled = c.enabled;
        fake->closes = &closes;
        {
            // The inner block destroys the control before closes is checked.
            VolumeWaveManager v(std::move(fake));
            EXPECT_EQ(v.LineFound(), c.lineFound);
            EXPECT_EQ(v.Usable(), c.usable);
            EXPECT_EQ(v.GetMinimum(), -1);
            EXPECT_EQ(v.GetMaximum(), -1);
            EXPECT_EQ(v.GetVolume(), -1);
        }
        EXPECT_EQ(closes, 1);   // closed once: at the failed adoption or by the destructor
    }
}

}  // namespace
}  // namespace orveld
