// Presentation library and presentations: the S-52 symbolisation of a topic's chart objects with its colour
// tables, palette indexes, symbol set, fonts and the drawing styles the views use for the backdrop, the
// scale boundaries and the data limit. Presentations are made by name ("S52", "C-Map", "CSI", "SeaRoutes",
// "TestS52") through PresentationLibrary::Create; the library's palette loader reads the palette file
// (SetPaletteFile) and builds the palette of a type (BuildPalette), giving each of its presentations the
// colours of its section and the indexes of those colours in the palette.
//
// A presentation collects the objects of the draw queries (QueryDrawExt) into a DrawContext; the Player
// then paints them (Player.h).
//
// Thread safety: a presentation's settings are changed on the main thread between drawing passes; drawing
// reads them on the drawing thread (callers bracket changes with their update lock). The colours may change
// while a pass draws (a palette switch): they are published as an immutable colour set that a pass takes
// once (colours()) and draws with to its end, so that a pass never sees half a palette.
//
// Example:
//   PresentationLibrary lib;
//   com::ComPtr<Presentation> s52;
//   lib.Create(defaultTopicId(), "S52", 3779.5, 3779.5, s52);
//   lib.SetPaletteFile("/opt/orveld/Color/Orveld.pal");
//   Palette palette;
//   lib.BuildPalette(3, palette, 0, 0, 0, 0);   // dusk
//   s52->QueryDrawExt({&query}, ctx, props);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/PaletteFile.h"
#include "platform/chartengine/Symbology.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class QPainter;
class QPoint;

namespace orveld::chartengine {

class DrawContext;
class GeoQuery;
struct GeoObject;

// The view's property table handed to QueryDrawExt and Play (property code -> value).
using DrawProperties = std::map<std::int32_t, com::Variant>;
namespace drawprop {
inline constexpr std::int32_t kShallowContour = 0;    // R4 metres
inline constexpr std::int32_t kSafetyContour = 1;     // R4 metres
inline constexpr std::int32_t kDeepContour = 2;       // R4 metres
inline constexpr std::int32_t kSimplifiedSymbols = 5; // I4, 1 = "Simpsym"
inline constexpr std::int32_t kSafetyDepth = 7;       // R4 metres
inline constexpr std::int32_t kDisplayCategory = 10;  // I4 0 base, 1 standard, 2 other, 3 named (as other)
inline constexpr std::int32_t kTidesAndCurrents = 11; // I4, 1 = the tide and tidal stream stations in every category
inline constexpr std::int32_t kTwoShades = 80;        // I4, 1 = two depth shades
inline constexpr std::int32_t kShowText = 81;         // I4, 0 hides text
// The engine's own presentation switches (absent: the default in brackets).
inline constexpr std::int32_t kSymbolizedBoundaries = 103;  // I4, 0 = plain area boundaries (1)
inline constexpr std::int32_t kImportantText = 104;         // I4, 0 hides text groups 10..19 (1)
inline constexpr std::int32_t kOtherText = 105;             // I4, 0 hides text groups 20..99 (1)
inline constexpr std::int32_t kHiddenTextGroups = 106;      // byte array of int32 S-52 text groups switched off
inline constexpr std::int32_t kHiddenViewingGroups = 107;   // byte array of int32 S-52 viewing groups switched off
inline constexpr std::int32_t kShallowPattern = 108;        // I4, 1 = hatch water shallower than the safety contour (0)
inline constexpr std::int32_t kFullLengthSectors = 109;     // I4, 1 = light sector legs to the nominal range (0)
inline constexpr std::int32_t kDataQuality = 110;           // I4, 1 = zones of confidence patterns (0)
}  // namespace drawprop

// The mariner settings a property table asks for, over the defaults.
[[nodiscard]] MarinerSettings marinerFromProperties(const DrawProperties& props, MarinerSettings base = {});

// Drawing styles of DrawWithStyle.
inline constexpr std::int32_t kStyleBackdrop = 22;
inline constexpr std::int32_t kStyleBackdropPattern = 23;
inline constexpr std::int32_t kStyleScaleBoundary = 92;
inline constexpr std::int32_t kStyleDataLimit = 94;

// A palette built by the loader: at most 1024 distinct colours.
struct Palette {
    std::vector<ColorRef> entries;
};
inline constexpr std::size_t kMaxPaletteEntries = 1024;

// The presentation names the library knows.
[[nodiscard]] bool isKnownPresentationName(std::string_view name);

class Presentation : public com::RefCounted {
public:
    // resolutionX/Y in screen pixels per metre.
    Presentation(com::Guid topic, std::string name, double resolutionX, double resolutionY);

    [[nodiscard]] const std::string& GetName() const { return m_name; }
    [[nodiscard]] const com::Guid& GetTopicId() const { return m_topic; }
    // The topic id in registry form, braced upper-case hexadecimal.
    [[nodiscard]] std::string GetTopicText() const;
    [[nodiscard]] double ResolutionX() const { return m_resX; }

    // Colour table: kColourTokenCount entries in token order.
    [[nodiscard]] std::int32_t GetColourCount() const { return kColourTokenCount; }
    // E_INVALIDARG for a type outside 0..4, E_POINTER for a null buffer; count may be below the colour count.
    com::HRESULT GetColours(std::int32_t type, std::int32_t count, tagCMColorEntry* out) const;
    // Colours of a type from a palette file or a calibrated table, by token index; missing entries keep the
    // standard colour. An empty list returns the type to the standard colours.
    void SetColours(PaletteType type, const std::vector<ColorRef>& colours);
    // The palette type drawn with.
    void SetPaletteType(PaletteType type);
    [[nodiscard]] PaletteType GetPaletteType() const;
    [[nodiscard]] ColorRef colour(ColourToken token) const;
    // The colours of the palette type drawn with, as they stand now; later changes leave this set alone.
    [[nodiscard]] std::shared_ptr<const ColourSet> colours() const;

    // Indexes of the colours in the view's palette; read back as colourMap. E_INVALIDARG for n < 0 or a null
    // array with n > 0.
    com::HRESULT SetPaletteIndexes(std::int32_t n, const std::uint16_t* indexes);
    [[nodiscard]] const std::vector<std::uint16_t>& colourMap() const { return m_colourMap; }

    // "Fullsym" or "Simpsym"; E_INVALIDARG for other names.
    com::HRESULT SetSymbolSet(std::string_view name);
    [[nodiscard]] std::string_view GetSymbolSet() const { return symbolSetName(m_symbolSet); }
    [[nodiscard]] SymbolSet symbolSet() const { return m_symbolSet; }

    // Fonts of the chart texts: large (names), medium (light texts), small (soundings).
    void SetFonts(const QFont& large, const QFont& medium, const QFont& small);
    [[nodiscard]] const std::array<QFont, 3>& fonts() const { return m_fonts; }

    // Draws a closed polygon (styles 22, 23) or a line (92, 94) given in the painter's coordinates.
    // E_INVALIDARG for an unknown style, E_POINTER without painter or points, S_FALSE for too few points.
    com::HRESULT DrawWithStyle(std::int32_t style, QPainter* dc, const QPoint* points, std::int32_t n, std::int32_t a = 1,
                               std::int32_t b = 0, std::int32_t c = 0) const;
    // The same with the colours a drawing pass took (colours()).
    com::HRESULT DrawWithStyle(const ColourSet& colours, std::int32_t style, QPainter* dc, const QPoint* points,
                               std::int32_t n) const;

    // Runs the queries (with their filters) and adds their objects to the context's drawing for Play.
    // E_POINTER for a null query; the result of the last query otherwise (S_FALSE when none matched).
    com::HRESULT QueryDrawExt(const std::vector<GeoQuery*>& queries, DrawContext& ctx, const DrawProperties& props);

    // The objects of the queries within the context's picture that the player would draw: within the
    // context's display category and the property table's mariner settings (category, viewing groups,
    // SCAMIN at the picture's scale), judged with their surroundings as in Play.
    class ObjectEnum {
    public:
        void Open() { m_next = 0; }
        bool Next(GeoObject& out);
        void Close() { m_objects.clear(); m_next = 0; }
        [[nodiscard]] std::size_t Count() const { return m_objects.size(); }
    private:
        friend class Presentation;
        std::vector<GeoObject> m_objects;
        std::size_t m_next = 0;
    };
    com::HRESULT GetVisibleObjectsExt(const std::vector<GeoQuery*>& queries, const DrawContext& ctx,
                                      const DrawProperties& props, ObjectEnum& out) const;

private:
    com::Guid m_topic;
    std::string m_name;
    double m_resX;
    double m_resY;
    // Guards m_type and the colour sets (the pointers; the sets themselves never change once published).
    mutable std::mutex m_colourMutex;
    PaletteType m_type = PaletteType::DayBright;
    std::array<std::shared_ptr<const ColourSet>, kPaletteTypeCount> m_colours{};
    std::vector<std::uint16_t> m_colourMap;
    SymbolSet m_symbolSet = SymbolSet::Fullsym;
    std::array<QFont, 3> m_fonts;
};

class PresentationLibrary {
public:
    // E_INVALIDARG for an unknown name, E_POINTER never (out is a reference); E_FAIL when the engine's S-52
    // presentation library is damaged (GetLastError() says where); S_OK with a new presentation.
    com::HRESULT Create(const com::Guid& topic, std::string_view name, double resolutionX, double resolutionY,
                        com::ComPtr<Presentation>& out);

    // The palette file read by BuildPalette (S_OK; a missing file only means no file colours).
    com::HRESULT SetPaletteFile(const std::filesystem::path& file);
    [[nodiscard]] const std::filesystem::path& GetPaletteFile() const { return m_paletteFile; }
    // Builds the palette of a type over the library's presentations: each takes the colours of its section of
    // the palette file (or keeps its own), draws with that type from now on and gets its palette indexes.
    // E_INVALIDARG for a type outside 0..4, E_FAIL when no presentation exists.
    com::HRESULT BuildPalette(std::int32_t type, Palette& out, std::int32_t, std::int32_t, std::int32_t, std::int32_t);

    [[nodiscard]] const std::string& GetLastError() const { return m_lastError; }

private:
    std::vector<com::ComPtr<Presentation>> m_presentations;
    std::filesystem::path m_paletteFile;
    std::string m_lastError;
};

}  // namespace orveld::chartengine
