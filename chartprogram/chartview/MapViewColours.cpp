// MapView: presentation choice, display category, class overrides, colour scheme and colour tables.
#include <algorithm>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"

namespace orveld {

namespace {
// Changes how a view's chart is presented and reads colours back from its symbolisation. Setters
// limit their input, pass presentation, category and palette to the manager, and store what
// drawing reads under the picture lock or the filter lock. Both colour readers go through
// readColours, which lays calibrated colours over those of the symbolisation.
constexpr std::int32_t kColourTokens = 63;
}  // namespace

bool MapView::UseS52Presentation(bool s52)
{
    if (!Usable()) return false;
    // GetS52Colour compares presentationName with the same string "S52" to pick its calibration
    // flag.
    return manager->SetViewPresentation(s52 ? "S52" : "C-Map", this) == com::S_OK;
}

bool MapView::SetDisplayCategory(std::int32_t category)
{
    category = std::clamp(category, 0, 2);
    if (!Usable()) return false;
    const com::HRESULT r = manager->PutDisplay(this, category, std::string());
    {
        // A drawing pass takes it at its start, under the picture lock.
        const auto lock = LockPicture();
        // The category is stored even when the manager reports a failure; only the return value
        // tells of it.
        displayCategory = category;
    }
    return r == com::S_OK;
}

void MapView::SetClassOverrides(const ClassOverrideTable* table)
{
    if (!Usable() || !table) return;
    {
        // The object filter reads the table on the drawing thread.
        std::lock_guard lock(filterLock);
        // The table is copied, and the lock ends with this block, so it is not held while
        // SetDisplayCategory below takes the picture lock. That call passes the unchanged category
        // to the manager again.
        classOverrides = *table;
    }
    (void)SetDisplayCategory(displayCategory);
}

int MapView::ApplyClassOverrides(std::map<std::uint32_t, std::int32_t>* target,
                                 const std::map<std::uint32_t, std::int32_t>* source) const
{
    if (!target || !source) return 1;
    // Only codes present in source are looked at: override 1 copies the value into target, -1
    // removes the code, and other values leave target as it is. Entries of target that source
    // lacks stay untouched.
    for (const auto& [code, value] : *source) {
        switch (GetClassOverride(classOverrides, static_cast<std::int32_t>(code))) {
        case 1:
            (*target)[code] = value;
            break;
        case -1:
            target->erase(code);
            break;
        default:
            break;
        }
    }
    return 0;
}

bool MapView::SetColourScheme(std::int32_t scheme)
{
    scheme = std::clamp(scheme, 0, 2);
    if (!Usable()) return false;
    // Turns scheme 0, 1 or 2 into palette type 0, 3 or 4; the clamp above keeps the index in
    // range.
    static constexpr std::int32_t kTypes[] = {0, 3, 4};
    const com::HRESULT r = manager->SetPaletteType(kTypes[scheme], true);
    if (radarOverlay != 0)
        if (RadarOverlayManager* radar = RadarManager3()) radar->ApplyEchoColour();
    return r == com::S_OK;
}

namespace {
// The symbolisation's colours of a palette type with the calibrated ones applied; false when not readable.
bool readColours(const com::ComPtr<chartengine::Presentation>& symbolisation, const MapManager* manager, std::int32_t paletteType,
                 int int1Flag, std::vector<chartengine::tagCMColorEntry>& entries)
{
    if (!symbolisation) return false;
    const std::int32_t count = symbolisation->GetColourCount();
    if (count <= 0) return false;
    entries.assign(static_cast<std::size_t>(count), {});
    if (com::failed(symbolisation->GetColours(paletteType, count, entries.data()))) return false;
    if (manager && manager->useProductPalette) {
        std::vector<tagCALCOLOR> calibrated;
        // A negative result leaves the symbolisation's colours in place and still counts as
        // success. Calibrated entries with an index outside the table are ignored.
        if (GetCalibratedTable(paletteType, calibrated, int1Flag) >= 0)
            for (const auto& c : calibrated)
                if (c.index >= 0 && c.index < count) entries[static_cast<std::size_t>(c.index)].colour = c.colour;
    }
    return true;
}
}  // namespace

bool MapView::GetColourTable(std::int32_t type, std::array<std::uint8_t, 189>* table)
{
    if (!table) return false;
    try {
        std::vector<chartengine::tagCMColorEntry> entries;
        if (!readColours(symbolisation, manager, type, 0, entries)) return false;
        // The table holds 63 colours of three bytes, 189 in all, in the order red, green, blue;
        // colour 62 fills bytes 186 to 188. Clearing first leaves zeros where the symbolisation
        // has fewer colours.
        table->fill(0);
        for (std::int32_t i = 0; i < kColourTokens && i < static_cast<std::int32_t>(entries.size()); ++i) {
            const chartengine::ColorRef c = entries[static_cast<std::size_t>(i)].colour;
            (*table)[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(chartengine::redOf(c));
            (*table)[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(chartengine::greenOf(c));
            (*table)[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(chartengine::blueOf(c));
        }
        return true;
    } catch (...) {
        return false;
    }
}

chartengine::ColorRef MapView::GetS52Colour(std::int32_t index, std::int32_t type)
{
    if (!initialised || index < 0 || index >= kColourTokens) return 0;
    // The notice overlay asks on the drawing thread while the main thread switches palette and presentation.
    com::ComPtr<chartengine::Presentation> source;
    bool product = false;
    {
        const auto lock = LockPicture();
        if (type < 0) type = paletteType;
        // The copied pointer holds its own reference, so the object outlives a switch of
        // presentation while its colours are read after the lock is released.
        source = symbolisation;
        product = presentationName != "S52";
    }
    try {
        std::vector<chartengine::tagCMColorEntry> entries;
        if (!readColours(source, manager, type, product ? 1 : 0, entries)) return 0;
        if (index >= static_cast<std::int32_t>(entries.size())) return 0;
        return entries[static_cast<std::size_t>(index)].colour;
    } catch (...) {
        // Failure also returns 0, which a caller cannot tell from a colour with that value.
        return 0;
    }
}

void MapView::SetDisplayFlags(const std::array<std::uint8_t, 9>* flags)
{
    if (!flags) return;
    const auto& f = *flags;
    extraQueryFlag = f[0] != 0;
    showNorthArrow = f[1] != 0;
    plainBackground = f[2] == 0 ? 1 : 0;
    showDataLimit = f[3] != 0;
    showScaleBoundaries = f[4] != 0;
    clearBeforePaint = f[5] != 0;
    // The last flag overrides the other two and gives 2. Otherwise they add up: the first gives 1,
    // the second 4, both together 5.
    textDisplayMode = f[8] != 0 ? 2 : (f[6] != 0 ? 1 : 0) + (f[7] != 0 ? 4 : 0);
    // All flags are written before this pair runs, so the update sees the complete set.
    BeginUpdate();
    EndUpdate(false);
}

}  // namespace orveld
