/*
 * Turns what the chart engine reports about an object into the texts, flags and yes-or-no tests
 * that the danger lists are built on. DangerValueText writes a clearance with a leading minus, and
 * PassesUnderShip reads the number back from such a text, so the two must keep to the same format.
 * Attributes come through the caller's lookup, and no state is kept between calls.
 */
#include "chartprogram/common/DangerRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>

namespace orveld {

bool IsNullObjectId(const ChartObjectId* id)
{
    return !id || std::all_of(id->begin(), id->end(), [](std::uint8_t b) { return b == 0; });
}

com::ByteArray ChartObjectRefsToBytes(const std::vector<ChartObjectRef>& refs)
{
    com::ByteArray out(refs.size() * sizeof(ChartObjectRef));
    // An empty vector may hand out a null pointer, which memcpy must not get even for 0 bytes.
    if (!refs.empty()) std::memcpy(out.data(), refs.data(), out.size());
    return out;
}

std::vector<ChartObjectRef> ChartObjectRefsFromBytes(const com::ByteArray& bytes)
{
    std::vector<ChartObjectRef> out(bytes.size() / sizeof(ChartObjectRef));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ChartObjectRef));
    return out;
}

bool IsSpecialConditionClass(std::int32_t classCode, bool withTerritorialSea)
{
    if (!withTerritorialSea && classCode == kClassTerritorialSea) return false;
    return std::find(SpecialConditionClasses.begin(), SpecialConditionClasses.end(), classCode) != SpecialConditionClasses.end();
}

bool IsExcludedDataSet(const com::ByteArray& block)
{
    // The furthest field read is the 4 bytes at 572, which end at 576.
    if (block.size() < 576) return false;
    if (block.int32At(44) != 1 || block.int32At(48) != 3000) return false;
    const std::int32_t scale = block.int32At(16), usage = block.int32At(572);
    return block.int32At(56) == 189 || (scale == 3000000 && usage == 8) || (scale == 20000000 && usage == 7);
}

namespace {

std::string format(const char* pattern, double a, double b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

std::string DangerValueText(const DangerAttributeLookup& lookup, bool* clearance)
{
    if (clearance) *clearance = false;
    if (!lookup) return {};
    for (std::int32_t code : {179, 174}) {
        const DangerAttribute a = lookup(code);
        // A present attribute ends the search even when its value is unreadable, so the depth
        // range below is not tried.
        if (a.present) return a.value ? format("%.3g", *a.value) : std::string();
    }
    if (const DangerAttribute drval1 = lookup(87); drval1.present) {
        const double d1 = drval1.value.value_or(0.0);
        const DangerAttribute drval2 = lookup(88);
        if (drval2.present && drval2.value) return format("%.3g to %.3g", d1, *drval2.value);
        return format("%.3g", d1);
    }
    for (std::int32_t code : {184, 181, 182, 183}) {
        const DangerAttribute a = lookup(code);
        if (!a.present) continue;
        // Set even when the text stays empty; PassesUnderShip then works with 0, which is above no
        // ship height from 0 up.
        if (clearance) *clearance = true;
        return a.value ? format("-%.3g", *a.value) : std::string();
    }
    return {};
}

std::string SoundingDepthText(const std::vector<float>& depthsMetres)
{
    std::optional<float> shallowest;
    // Negative depths count as shallower: 3.2, -1.8 and 5 give "-1.8".
    for (const float d : depthsMetres)
        if (std::isfinite(d) && (!shallowest || d < *shallowest)) shallowest = d;
    return shallowest ? format("%.3g", *shallowest) : std::string();
}

void DangerValidity(const DangerAttributeLookup& lookup, double now, std::uint8_t* notYetValid, std::uint8_t* excluded)
{
    const auto firstPresent = [&](std::int32_t a, std::int32_t b) {
        DangerAttribute d = lookup ? lookup(a) : DangerAttribute{};
        // The second attribute is asked only when the first is absent, not when the first has an
        // unreadable value.
        if (!d.present && lookup) d = lookup(b);
        return d;
    };
    if (notYetValid) {
        const DangerAttribute start = firstPresent(86, 119);
        *notYetValid = start.present && start.value && *start.value > now ? 1 : 0;
    }
    if (excluded) {
        const DangerAttribute end = firstPresent(85, 118);
        *excluded = end.present && end.value && now > *end.value ? 1 : 0;
    }
}

bool PassesUnderShip(const std::string& valueText, std::int32_t shipHeightMetres)
{
    // The minus sign sorts before the digits, so a positive depth leaves here.
    if (!(valueText < std::string("0"))) return false;
    char* end = nullptr;
    const double v = std::strtod(valueText.c_str(), &end);
    const double number = (end == valueText.c_str() || !std::isfinite(v)) ? 0.0 : v;
    // Strictly above: "-25" passes at height 20, "-20" does not.
    return -number > shipHeightMetres;
}

bool PassesUnderShip(const TDangerObject& object, std::int32_t shipHeightMetres)
{
    return object.ValueIsClearance != 0 && PassesUnderShip(object.ValueText, shipHeightMetres);
}

}  // namespace orveld
