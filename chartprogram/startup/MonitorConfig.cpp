/*
 * Picks a monitor configuration file, copies its Monitor and Sound values into the settings image
 * and derives the minimum backlight and resolution factor in MainSettings. The limits work on the
 * values already stored in the image, so they must run after the read. A missing key falls back to
 * the default given in its read call.
 */
#include "chartprogram/startup/MonitorConfig.h"

#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <cmath>
#include <string>

namespace orveld {

namespace F = SettingsFields;

std::filesystem::path monitorConfigPath() {
    const auto automatic = os::mapPath("Color\\Auto_Monitor.cfg");
    std::error_code ec;
    // The error_code overload does not throw; a failed check counts as absent and selects
    // Monitor.cfg.
    if (std::filesystem::exists(automatic, ec)) return automatic;
    return os::mapPath("Color\\Monitor.cfg");
}

int backMinOfDisplayType(std::string_view type) {
    struct Model {
        const char* text;
        int backMin;
    };
    static constexpr Model kModels[] = {{"26T21", 10}, {"24T21", 15}, {"19T21", 16},
                                        {"23T14", 17}, {"19T14", 27}, {"20T17", 52}};
    // Case-sensitive substring search, so "X24T21A" gives 15; without a match the result is 0.
    for (const auto& model : kModels)
        if (type.find(model.text) != std::string_view::npos) return model.backMin;
    return 0;
}

void ReadMonitorConfig(const os::IniFile& cfg, SettingsImage& s, MainSettings& m, int screenWidth, int screenHeight) {
    auto byte = [&](const char* key, Field<std::uint8_t> f, int def) {
        // Values outside 0..255 wrap: 256 is stored as 0, -1 as 255.
        s.set(f, static_cast<std::uint8_t>(cfg.readInteger("Monitor", key, def)));   // low byte
    };
    byte("Screentype", F::Screentype, 0);
    byte("BackDay", F::BackDay, 255);
    byte("BackDusk", F::BackDusk, 240);
    byte("BackNight", F::BackNight, 85);
    byte("Brightness", F::Brightness, 128);
    byte("Contrast", F::Contrast, 82);
    byte("Coltemp", F::Coltemp, 1);
    byte("ResFact", F::ResFact, 100);
    byte("RedLevel", F::RedLevel, 128);
    byte("GreenLevel", F::GreenLevel, 128);
    byte("BlueLevel", F::BlueLevel, 128);
    s.set(F::MinValue, cfg.readInteger("Sound", "MinValue", 10000));
    s.set(F::MaxValue, cfg.readInteger("Sound", "MaxValue", 50000));

    double screenSize = cfg.readFloat("Monitor", "ScreenSize", s.get(F::screen_size));
    // Keeps the previous size for NaN, infinity or values the int16 field below cannot hold.
    if (!std::isfinite(screenSize) || std::fabs(screenSize) > 32767.0) screenSize = s.get(F::screen_size);
    s.set(F::ScreenSize, static_cast<float>(screenSize));
    s.set(F::screen_size, static_cast<std::int16_t>(std::lround(screenSize)));
    // Must follow the ResFact read, whose stored byte is the default here.
    byte("ResFactMap", F::ResFactMap, s.get(F::ResFact));

    const double aspectX = cfg.readFloat("Monitor", "AspectX", 4.0);
    const double aspectY = cfg.readFloat("Monitor", "AspectY", 3.0);
    // On a 1080 x 1920 screen the default 4:3 becomes 3 across, 4 high.
    const bool portrait = screenHeight > screenWidth;
    s.set(F::aspect_across, static_cast<float>(portrait ? aspectY : aspectX));
    s.set(F::aspect_height, static_cast<float>(portrait ? aspectX : aspectY));

    m.backMin = cfg.readInteger("Monitor", "BackMin", 0);
    // An explicit nonzero BackMin wins over the display type.
    if (m.backMin == 0) {
        const std::string type = cfg.readString("Monitor", "Type", "");
        if (!type.empty()) m.backMin = backMinOfDisplayType(type);
    }
}

void ReadMonitorConfig(SettingsImage& s, MainSettings& m, int screenWidth, int screenHeight) {
    const os::IniFile cfg(monitorConfigPath());
    ReadMonitorConfig(cfg, s, m, screenWidth, screenHeight);
}

void ApplyMonitorLimits(SettingsImage& s, MainSettings& m) {
    // A low minimum resets both ends, even when MaxValue was usable, keeping the pair consistent.
    if (s.get(F::MinValue) < 100) {
        s.set(F::MinValue, 10000);
        s.set(F::MaxValue, 50000);
    }
    // Percent to factor: 85 gives 0.85.
    m.resolutionFactor = s.get(F::ResFact) / 100.0;
}

}  // namespace orveld
