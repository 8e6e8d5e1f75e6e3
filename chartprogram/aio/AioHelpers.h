// Small helpers of the information overlay: an SDK time value as text, a display's physical size from its
// EDID, the comparison of SDK colours and the readers of catalogue-entry values.
//
// GetMonitorSize reads the DRM connectors of a graphics card under a sysfs root (default "/sys/class/drm",
// replaceable for tests): the first connector "<card>-<name>" whose status is "connected" and which is
// "enabled" is the monitor; its "edid" file gives the identifier (three letters and four hex digits) and
// the maximum image size in centimetres (bytes 21 and 22).
//
// Thread safety: pure functions, except the sysfs root (set by tests while nothing reads).
//
// Example:
//   std::wstring t = SDKTimeToText(value, 0x3F);   // L"7.3.2011; 14:5:9"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::davodo {

// Parts of the time written: 1 year, 2 month, 4 day, 8 hour, 16 minute, 32 second.
// Day.month.year; hour:minute:second, a hyphen for each part not set; empty when the value is not a time
// or out of range. The value is the function's own copy and is cleared.
[[nodiscard]] std::wstring SDKTimeToText(sdk::SDKAny value, std::uint64_t parts);

// A connector of a card, as FindAttachedMonitor finds it.
struct DisplayDevice {
    std::string name;                  // "card0-HDMI-A-1"
    std::filesystem::path folder;      // its sysfs folder
};
[[nodiscard]] bool FindAttachedMonitor(std::string_view adapter, DisplayDevice* device);
[[nodiscard]] bool FindAttachedMonitor(std::wstring_view adapter, DisplayDevice* device);
// Width and height in centimetres; both 0 first. False without an attached monitor, a readable EDID or a
// size; a size of 0 in either direction gives false with both handed out.
bool GetMonitorSize(std::string_view adapter, std::int32_t* width, std::int32_t* height);
bool GetMonitorSize(std::wstring_view adapter, std::int32_t* width, std::int32_t* height);

// The EDID's identifier ("DEL4079"); empty for a short or damaged record (under 128 bytes, a wrong header
// or checksum).
[[nodiscard]] std::string EdidMonitorId(std::string_view edid);
// The maximum image size of a sound record; false (outputs 0) for a damaged one or a size of 0.
bool EdidImageSize(std::string_view edid, std::int32_t* width, std::int32_t* height);

void setDrmRootForTesting(const std::filesystem::path& root);   // empty: "/sys/class/drm"

// An SDK colour (red, green, blue, alpha from 0 to 1).
using SDKColor = sdk::SDKColor;
// Equal when no component differs by more than 2^-23.
[[nodiscard]] bool ColoursEqual(const SDKColor& x, const SDKColor& y);

// A catalogue entry's value as text or integer: 0; kSdkWrongArgument for a null entry; the entry's failure;
// kSdkCannotPerform when the value has no such reading (the output is left as it was).
sdk::SDKResult GetEntryString(sdk::gdb::ICatalogEntry* entry, std::int32_t value, std::string& out);
sdk::SDKResult GetEntryInt(sdk::gdb::ICatalogEntry* entry, std::int32_t value, std::int32_t& out);

}  // namespace orveld::davodo
