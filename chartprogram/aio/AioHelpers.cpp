/*
 * Turns SDK and system data into plain values for the overlay. For a monitor's size, the adapter
 * name leads to a connector folder, its EDID is read and checked, and two bytes of it give the
 * centimetres. The wide-text overloads only convert the name and pass it on, and both catalogue
 * readers share one template. Failures come back as empty text, false or a result code.
 */
#include "chartprogram/aio/AioHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/davodo/SdkAnyValue.h"

namespace orveld::davodo {

namespace fs = std::filesystem;

std::wstring SDKTimeToText(sdk::SDKAny value, std::uint64_t parts)
{
    sdk::SDKTimeStruct t;
    // The type is tested first, so number64 is read only when the value is a time. The result is
    // kept in t, which lets the value be cleared before any return.
    const bool ok = value.type == sdk::kAnyTime && sdk::SDKTimeToSDKTimeStruct(value.number64, &t) == sdk::kSdkOk;
    sdk::SDKAnyClear(value);
    if (!ok) return {};
    const auto bits = static_cast<std::uint32_t>(parts);
    std::wostringstream s;
    // Writes a number with its separator, or the hyphen form. With parts 3, 7 March 2011 becomes
    // "-.3.2011; -:-:-".
    auto part = [&](std::uint32_t bit, std::int32_t v, const wchar_t* after, const wchar_t* none) {
        if (bits & bit) s << static_cast<std::uint32_t>(v) << after;
        else s << none;
    };
    part(4, t.day, L".", L"-.");
    part(2, t.month, L".", L"-.");
    part(1, t.year, L"; ", L"-;");
    part(8, t.hour, L":", L"-:");
    part(16, t.minute, L":", L"-:");
    part(32, t.second, L"", L"-");
    return s.str();
}

namespace {

fs::path& drmRoot()
{
    static fs::path root;
    return root;
}

// Reads at most limit bytes in pieces of up to 512. A file that cannot be opened gives an empty
// string, and a short read ends the loop.
std::string readSmall(const fs::path& file, std::size_t limit)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    char buffer[512];
    while (in && bytes.size() < limit) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

std::string firstLine(const fs::path& file)
{
    // The line end has to go, since the callers compare the whole text with "connected" and
    // "enabled".
    std::string s = readSmall(file, 64);
    s.erase(std::find_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }), s.end());
    return s;
}

bool soundEdid(std::string_view e)
{
    static constexpr unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // The length is checked first, because the callers read fixed positions up to byte 22 once
    // this returns true.
    if (e.size() < 128 || !std::equal(std::begin(header), std::end(header), e.begin(), [](unsigned char h, char c) {
            return static_cast<unsigned char>(c) == h;
        }))
        return false;
    // The 128 bytes of the base block, checksum included, must add up to a multiple of 256; later
    // blocks are not looked at.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 128; ++i) sum += static_cast<unsigned char>(e[i]);
    return sum % 256 == 0;
}

}  // namespace

void setDrmRootForTesting(const fs::path& root) { drmRoot() = root; }

bool FindAttachedMonitor(std::string_view adapter, DisplayDevice* device)
{
    if (!device || adapter.empty() || adapter.find('/') != std::string_view::npos || adapter == "." || adapter == "..") return false;
    const fs::path root = drmRoot().empty() ? fs::path("/sys/class/drm") : drmRoot();
    // The hyphen keeps "card1" from matching "card10-HDMI-A-1".
    const std::string prefix = std::string(adapter) + "-";
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, an unreadable folder gives no names and so false, not an exception.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    // Directory order is not fixed; sorting makes the choice the same each time when several
    // monitors are active.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const fs::path folder = root / n;
        // Connected (attached) and enabled (active).
        if (firstLine(folder / "status") == "connected" && firstLine(folder / "enabled") == "enabled") {
            *device = {n, folder};
            return true;
        }
    }
    return false;
}

bool FindAttachedMonitor(std::wstring_view adapter, DisplayDevice* device) { return FindAttachedMonitor(sdk::NarrowString(adapter), device); }

std::string EdidMonitorId(std::string_view e)
{
    if (!soundEdid(e)) return {};
    // Two bytes, high one first, pack three letters of five bits each, with 1 for 'A'. For 0x10
    // 0xAC the values are 4, 5 and 12, which gives "DEL".
    const auto b8 = static_cast<unsigned char>(e[8]), b9 = static_cast<unsigned char>(e[9]);
    std::string id;
    id += static_cast<char>(((b8 >> 2) & 0x1F) + 0x40);
    id += static_cast<char>((((b8 & 0x03) << 3) | (b9 >> 5)) + 0x40);
    id += static_cast<char>((b9 & 0x1F) + 0x40);
    char hex[8];
    // The product code is stored low byte first, so 0x79 0x40 is written as "4079".
    const auto b10 = static_cast<unsigned char>(e[10]), b11 = static_cast<unsigned char>(e[11]);
    std::snprintf(hex, sizeof hex, "%X%X%X%X", b11 >> 4, b11 & 0xF, b10 >> 4, b10 & 0xF);
    return id + hex;
}

bool EdidImageSize(std::string_view e, std::int32_t* width, std::int32_t* height)
{
    // Each output is cleared on its own, so a valid pointer gets 0 even when the other one is
    // null.
    if (width) *width = 0;
    if (height) *height = 0;
    if (!width || !height || !soundEdid(e)) return false;
    *width = static_cast<unsigned char>(e[21]);
    *height = static_cast<unsigned char>(e[22]);
    return *width != 0 && *height != 0;
}

bool GetMonitorSize(std::string_view adapter, std::int32_t* width, std::int32_t* height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    DisplayDevice device;
    if (!width || !height || !FindAttachedMonitor(adapter, &device)) return false;
    const std::string edid = readSmall(device.folder / "edid", 512);
    if (EdidMonitorId(edid).empty()) return false;
    return EdidImageSize(edid, width, height);
}

bool GetMonitorSize(std::wstring_view adapter, std::int32_t* width, std::int32_t* height)
{
    return GetMonitorSize(sdk::NarrowString(adapter), width, height);
}

bool ColoursEqual(const SDKColor& x, const SDKColor& y)
{
    // The limit itself still counts as equal; a component that is NaN never does.
    constexpr long double eps = 1.1920928955078125e-7L;   // 2^-23
    auto near = [&](float a, float b) { return std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) <= eps; };
    return near(x.r, y.r) && near(x.g, y.g) && near(x.b, y.b) && near(x.a, y.a);
}

namespace {
// Passes on any result other than kSdkOk unchanged, and assigns out only after the conversion has
// succeeded, so a throw leaves the caller's value alone.
template <class T>
sdk::SDKResult readEntry(sdk::gdb::ICatalogEntry* entry, std::int32_t value, T& out)
{
    if (!entry) return sdk::kSdkWrongArgument;
    sdk::SDKAny v;
    const sdk::SDKResult r = entry->GetValue(value, v);
    if (r != sdk::kSdkOk) return r;
    if (v.type == sdk::kAnyEmpty) return sdk::kSdkCannotPerform;   // refused before any reading
    try {
        out = sdk::GetAnyValue<T>(v);
    } catch (...) {
        return sdk::kSdkCannotPerform;
    }
    return sdk::kSdkOk;
}
}  // namespace

sdk::SDKResult GetEntryString(sdk::gdb::ICatalogEntry* entry, std::int32_t value, std::string& out) { return readEntry(entry, value, out); }
sdk::SDKResult GetEntryInt(sdk::gdb::ICatalogEntry* entry, std::int32_t value, std::int32_t& out) { return readEntry(entry, value, out); }

}  // namespace orveld::davodo
