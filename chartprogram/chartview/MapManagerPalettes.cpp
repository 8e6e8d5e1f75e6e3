// MapManager: palettes of the presentations and calibrated colours.
#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

using chartengine::ColorRef;

namespace {
// LoadPresentationColours replaces this topic with the default one below before it builds the
// registry key. The comparison is by exact text, braces included.
constexpr const char* kNullTopicText = "{00000000-0000-0000-0000-000000000000}";
constexpr const char* kDefaultTopicLowerText = "{4c0d7c80-be95-11d2-8d71-008048c219d3}";
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;
// White and black are kept off the palette's extremes (the system reserves them).
constexpr ColorRef kWhiteReplacement = 0xE0E0E0;
constexpr ColorRef kBlackReplacement = 0x010101;

// A value of another registry type reads as empty, so callers treat it like an empty setting.
std::string registryText(const std::string& key, const char* name)
{
    try {
        return os::Registry::machine().readString(key, name);
    } catch (const os::RegistryTypeError&) {
        return {};
    }
}

ColorRef entryColour(const symb_palette_t::Entry& e) { return chartengine::makeColorRef(e.red, e.green, e.blue); }

ColorRef toColorRef(const QColor& c) { return chartengine::makeColorRef(c.red(), c.green(), c.blue()); }
}  // namespace

std::filesystem::path MapManager::PaletteFilePath() const
{
    // A palette file set explicitly outranks the product flag, which then has no effect on the
    // path.
    if (!paletteFile.empty()) return os::mapPath(paletteFile);
    return os::mapPath(useProductPalette ? "Color\\Orveld.pal" : "Color\\Standard.pal");
}

void MapManager::UseProductPalette(bool flag)
{
    if (flag == useProductPalette) return;
    useProductPalette = flag;
    // Before initialisation only the flag is kept. Afterwards the current type is built again with
    // reload set, since the file behind it may have changed.
    if (initialised) (void)SetPaletteType(paletteType, true);
}

// Builds one colour table for the type, gives it to every presentation and then to the views that
// draw with one of them. With no presentations it returns S_FALSE and does not remember the type.
com::HRESULT MapManager::SetPaletteType(std::int32_t type, bool reload)
{
    if (presentations.empty()) return com::S_FALSE;
    if (type < 0 || type > 4) return com::E_INVALIDARG;
    symb_palette_t record;
    record.type = type;
    record.paletteFile = PaletteFilePath();

    ChartPalette built;
    if (reload && presentationLibrary && chartengine::engineObjectAvailable(chartengine::EngineClass::PaletteLoader)) {
        (void)presentationLibrary->SetPaletteFile(record.paletteFile);
        chartengine::Palette loaded;
        if (presentationLibrary->BuildPalette(type, loaded, 0, 0, 0, 0) == com::S_OK) {
            auto entries = loaded.entries;
            // A shorter loaded palette is padded with 0, a longer one cut, so the table has the
            // fixed number of entries.
            entries.resize(kChartPaletteEntries, 0);
            built = std::make_shared<const std::vector<ColorRef>>(std::move(entries));
        }
    }
    if (!built) {
        // All presentations go through the same record, so their colours collect in one shared
        // palette and a colour used by two of them takes one entry. A presentation that refuses
        // the type is passed over, and the record keeps what the others added.
        for (const auto& p : presentations) (void)BuildPresentationPalette(record, p.presentation.get());
        built = CopyChartPalette(record.palette);
    }
    for (auto& p : presentations) p.palette = CopyChartPalette(built);
    paletteType = type;
    for (MapView* v : views) {
        if (!v || !v->symbolisation) continue;
        for (const auto& p : presentations)
            if (p.presentation == v->symbolisation) {
                (void)v->SetPalette(p.palette, type);
                v->SetPresentationOptionText(presentationOptionText);
            }
    }
    return com::S_OK;
}

// Adds the presentation's colours to the shared record, then tells the presentation which palette
// entry each of its colours uses. It can be called repeatedly with one record; entries already
// there keep their indexes.
com::HRESULT BuildPresentationPalette(symb_palette_t& record, chartengine::Presentation* presentation)
{
    if (!presentation) return com::E_INVALIDARG;
    record.name = presentation->GetName();
    // These two presentations accept only type 0, and the next one every type but 4. Both refusals
    // come before the record's palette is touched.
    if ((record.name == "CSI" || record.name == "SeaRoutes") && record.type != 0) return com::E_FAIL;
    if (record.name == "TestS52" && record.type == 4) return com::E_FAIL;
    std::vector<chartengine::tagCMColorEntry> entries;
    if (com::failed(LoadPresentationColours(record, presentation, entries))) return com::E_FAIL;
    for (auto& e : entries) {
        // This has to precede the search below, so that the stored colour and the one looked up
        // agree; pure white and an existing 0xE0E0E0 then share an entry.
        if (e.colour == kWhite) e.colour = kWhiteReplacement;
        else if (e.colour == kBlack) e.colour = kBlackReplacement;
    }
    auto find = [&record](ColorRef c) -> std::int32_t {
        for (std::int32_t i = 0; i < record.count; ++i)
            if (entryColour(record.logical[static_cast<std::size_t>(i)]) == c) return i;
        return -1;
    };
    for (const auto& e : entries) {
        // Entries are given in order of arrival. Once the palette is full, further new colours are
        // dropped here and matched to their nearest entry below.
        if (find(e.colour) >= 0 || record.count >= static_cast<std::int32_t>(kChartPaletteEntries)) continue;
        record.logical[static_cast<std::size_t>(record.count++)] = {static_cast<std::uint8_t>(chartengine::redOf(e.colour)),
                                                                   static_cast<std::uint8_t>(chartengine::greenOf(e.colour)),
                                                                   static_cast<std::uint8_t>(chartengine::blueOf(e.colour)), 1};
    }
    std::vector<ColorRef> palette(kChartPaletteEntries, 0);
    for (std::size_t i = 0; i < kChartPaletteEntries; ++i) palette[i] = entryColour(record.logical[i]);
    record.palette = std::make_shared<const std::vector<ColorRef>>(palette);

    std::vector<std::uint16_t> indexes;
    std::vector<ColorRef> drawn;
    indexes.reserve(entries.size());
    // Only the occupied entries take part in the nearest match; otherwise an unused slot could be
    // chosen.
    const std::vector<ColorRef> filled(palette.begin(), palette.begin() + record.count);
    for (const auto& e : entries) {
        const std::int32_t i = find(e.colour);
        // A colour the full palette could not take is drawn with its nearest entry.
        const std::uint16_t index = i >= 0 ? static_cast<std::uint16_t>(i) : NearestPaletteIndex(filled, e.colour);
        // One index per colour in the presentation's own order, repeats included: colours A, B, A
        // on an empty record give 0, 1, 0.
        indexes.push_back(index);
        drawn.push_back(index < palette.size() ? palette[index] : e.colour);
    }
    // This engine draws with the presentation's colours: they are the palette entries it was given.
    presentation->SetColours(static_cast<chartengine::PaletteType>(record.type), drawn);
    presentation->SetPaletteType(static_cast<chartengine::PaletteType>(record.type));
    return presentation->SetPaletteIndexes(static_cast<std::int32_t>(indexes.size()), indexes.data());
}

// Tries three sources in turn: the record's palette file, a palette file in the folder registered
// for the presentation, and the presentation's own colours. The first that yields entries is used.
com::HRESULT LoadPresentationColours(const symb_palette_t& record, chartengine::Presentation* presentation,
                                     std::vector<chartengine::tagCMColorEntry>& entries)
{
    if (!presentation) return com::OLE_E_BLANK;
    const std::int32_t count = presentation->GetColourCount();
    std::int32_t start = 0;
    const std::string name = presentation->GetName();
    if (ReadPaletteFile(record.type, name, entries, start, record.paletteFile) > 0 && !entries.empty()) return com::S_OK;

    std::string topic = presentation->GetTopicText();
    if (topic == kNullTopicText) topic = kDefaultTopicLowerText;
    std::vector<std::string> subkeys;
    const std::string presKey = std::string("SOFTWARE\\C-Map\\Topics\\") + topic + "\\Pres";
    ListRegistrySubkeys(presKey, subkeys);
    for (const auto& sub : subkeys) {
        const std::string key = presKey + "\\" + sub;
        // Subkeys are matched by their Name value, not by the key's own name. The first match ends
        // the search even if it has no path or its file gives nothing.
        if (registryText(key, "Name") != name) continue;
        entries.clear();
        std::string path = registryText(key, "Path");
        if (!path.empty()) {
            // The separator is added only if missing: path "D:\Pres" and name "S52" give
            // "D:\Pres\S52.pal".
            if (path.back() != '\\' && path.back() != '/') path += "\\";
            (void)ReadPaletteFile(record.type, name, entries, start, os::mapPath(path + name + ".pal"));
        }
        break;
    }
    if (!entries.empty()) return com::S_OK;

    entries.clear();
    if (count > 0) {
        std::vector<chartengine::tagCMColorEntry> own(static_cast<std::size_t>(count));
        const com::HRESULT hr = presentation->GetColours(record.type, count, own.data());
        // The engine's own error is passed on here, while a presentation without colours ends in
        // E_FAIL below.
        if (com::failed(hr)) return hr;
        entries.insert(entries.end(), own.begin(), own.end());
    }
    return entries.empty() ? com::E_FAIL : com::S_OK;
}

// Fills 20 colours from the system palette, provided a calibrated table can be read for the kind.
// Without a table the list is emptied and false returned.
bool MapManager::GetCalibratedColours(std::int32_t paletteKind, std::vector<ColorRef>* colours, std::uint8_t flag) const
{
    if (!colours) return false;
    colours->resize(20, 0);
    std::vector<tagCALCOLOR> table;
    // The flag is inverted on the way: 0 is passed as 1, any other value as 0.
    if (GetCalibratedTable(paletteKind, table, flag == 0 ? 1 : 0) < 0 || table.empty()) {
        colours->clear();
        return false;
    }
    // The application's palette is asked for only when an application object exists; otherwise a
    // default QPalette serves.
    const QPalette system = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    const ColorRef face = toColorRef(system.color(QPalette::Button));
    const ColorRef shadow = toColorRef(system.color(QPalette::Dark));
    const ColorRef window = toColorRef(system.color(QPalette::Base));
    const ColorRef text = toColorRef(system.color(QPalette::WindowText));
    for (std::size_t i = 0; i < colours->size(); ++i) {
        ColorRef c = text;
        // Positions are fixed: 7 and 18 take the button colour, 8 and 17 the dark one, 15 and 19
        // the base; the remaining ones keep the text colour.
        if (i == 7 || i == 18) c = face;
        else if (i == 8 || i == 17) c = shadow;
        else if (i == 15 || i == 19) c = window;
        (*colours)[i] = c;
    }
    return true;
}

}  // namespace orveld
