/*
 * Turns a view's property table into mariner settings, gathers the chart objects of queries, and
 * keeps the colours, fonts and line styles they are drawn with. QueryDrawExt paints nothing: it
 * appends to the context's pending list, which the Player works through later, while
 * GetVisibleObjectsExt judges the same kind of objects at once and returns those that would show.
 * A palette starts at PresentationLibrary, which must have created a presentation first and then
 * hands colours, type and indexes to those it holds. Colour sets are swapped whole under a mutex;
 * the remaining settings have no lock here.
 */
#include "platform/chartengine/Presentation.h"

#include <algorithm>
#include <cctype>

#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QPolygon>

#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/SymbolPainter.h"
#include "platform/chartengine/detail/Surroundings.h"

namespace orveld::chartengine {

namespace {

constexpr const char* kPresentationNames[] = {"S52", "C-Map", "CSI", "SeaRoutes", "TestS52"};

// Absent, unconvertible, infinite and NaN values come back alike as nullopt, so the caller's
// setting stays as it was.
std::optional<double> propDouble(const DrawProperties& props, std::int32_t code)
{
    const auto it = props.find(code);
    if (it == props.end()) return std::nullopt;
    const auto v = it->second.toDouble();
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// An int32 list property (a byte array of little-endian int32 values).
std::vector<std::int32_t> propList(const DrawProperties& props, std::int32_t code)
{
    // Reading stops at 4096 values, and an incomplete value at the end is dropped: 10 bytes give
    // the values at offsets 0 and 4, since 8 + 4 exceeds 10.
    std::vector<std::int32_t> out;
    const auto it = props.find(code);
    if (it == props.end() || !it->second.array()) return out;
    const com::ByteArray& bytes = *it->second.array();
    for (std::size_t i = 0; i + 4 <= bytes.size() && out.size() < 4096; i += 4) out.push_back(bytes.int32At(i));
    return out;
}

// The view's category list draws the class, or the mariner asked for the tide and stream stations.
bool categoryDraws(const DrawContext& ctx, std::int32_t classCode, const MarinerSettings& mariner)
{
    // Without a category list every class passes. With one, the tide switch can add tide and
    // stream stations that the list leaves out, but it never removes a class.
    return !ctx.category || ctx.category->IsClassDrawn(classCode) || (mariner.tidesAndCurrents && isTideOrStreamClass(classCode));
}

}  // namespace

// Works on its own copy of the base settings and overwrites just those with a usable property, so
// a partial table is fine.
MarinerSettings marinerFromProperties(const DrawProperties& props, MarinerSettings m)
{
    if (auto v = propDouble(props, drawprop::kShallowContour)) m.shallowContourM = *v;
    if (auto v = propDouble(props, drawprop::kSafetyContour)) m.safetyContourM = *v;
    if (auto v = propDouble(props, drawprop::kDeepContour)) m.deepContourM = *v;
    if (auto v = propDouble(props, drawprop::kSafetyDepth)) m.safetyDepthM = *v;
    if (auto v = propDouble(props, drawprop::kSimplifiedSymbols)) m.symbolSet = *v == 1 ? SymbolSet::Simpsym : SymbolSet::Fullsym;
    if (auto v = propDouble(props, drawprop::kDisplayCategory)) {
        // The cast drops the fraction before the choice: 0.9 becomes 0 and gives Base, 1.5 becomes
        // 1 and gives Standard, 3 gives Other. Negative values fall to Base.
        const int c = static_cast<int>(*v);
        m.category = c <= 0 ? DisplayBase::Base : c == 1 ? DisplayBase::Standard : DisplayBase::Other;
    }
    if (auto v = propDouble(props, drawprop::kTidesAndCurrents)) m.tidesAndCurrents = *v != 0;
    if (auto v = propDouble(props, drawprop::kTwoShades)) m.twoShades = *v != 0;
    if (auto v = propDouble(props, drawprop::kShowText)) m.showText = *v != 0;
    if (auto v = propDouble(props, drawprop::kSymbolizedBoundaries)) m.symbolizedBoundaries = *v != 0;
    if (auto v = propDouble(props, drawprop::kImportantText)) m.importantText = *v != 0;
    if (auto v = propDouble(props, drawprop::kOtherText)) m.otherText = *v != 0;
    if (auto v = propDouble(props, drawprop::kShallowPattern)) m.shallowPattern = *v != 0;
    if (auto v = propDouble(props, drawprop::kFullLengthSectors)) m.fullLengthSectors = *v != 0;
    if (auto v = propDouble(props, drawprop::kDataQuality)) m.dataQuality = *v != 0;
    // Tested by presence, unlike the numbers above: a list property that is there but empty or not
    // an array replaces the base list with an empty one, which hides no group.
    if (props.contains(drawprop::kHiddenTextGroups)) m.hiddenTextGroups = propList(props, drawprop::kHiddenTextGroups);
    if (props.contains(drawprop::kHiddenViewingGroups)) m.hiddenViewingGroups = propList(props, drawprop::kHiddenViewingGroups);
    return m;
}

bool isKnownPresentationName(std::string_view name)
{
    return std::find(std::begin(kPresentationNames), std::end(kPresentationNames), name) != std::end(kPresentationNames);
}

// A resolution that is zero, negative or NaN fails the comparison and becomes 3779.5 pixels per
// metre, about 96 dots per inch.
Presentation::Presentation(com::Guid topic, std::string name, double resolutionX, double resolutionY)
    : m_topic(topic), m_name(std::move(name)), m_resX(resolutionX > 0 ? resolutionX : 3779.5), m_resY(resolutionY > 0 ? resolutionY : 3779.5)
{
    // Every type gets a set here because colours() and GetColours dereference the pointer without
    // testing it.
    for (int t = 0; t < kPaletteTypeCount; ++t)
        m_colours[t] = std::make_shared<const ColourSet>(standardColours(static_cast<PaletteType>(t)));
    // Chart text sizes: names 3.5 mm, light texts 3 mm, soundings 3 mm high (S-52 recommends at least 3 mm).
    const double pxPerMm = m_resX / 1000.0;
    QFont large(QStringLiteral("DejaVu Sans"));
    // Sizes are cut to whole pixels: at 3779.5 pixels per metre a millimetre is 3.7795 pixels, so
    // 3.5 mm gives 13 and 3 mm gives 11. The minimums keep text from vanishing on coarse screens.
    large.setPixelSize(std::max(8, static_cast<int>(3.5 * pxPerMm)));
    QFont medium = large;
    medium.setPixelSize(std::max(7, static_cast<int>(3.0 * pxPerMm)));
    QFont small = medium;
    m_fonts = {large, medium, small};
}

std::string Presentation::GetTopicText() const
{
    std::string s = m_topic.toString();
    // The cast to unsigned char is required because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

com::HRESULT Presentation::GetColours(std::int32_t type, std::int32_t count, tagCMColorEntry* out) const
{
    const auto pt = paletteTypeFromInt(type);
    if (!pt || count < 0) return com::E_INVALIDARG;
    if (!out && count > 0) return com::E_POINTER;
    std::shared_ptr<const ColourSet> set;
    {
        // The lock covers just the copying of the pointer. The set itself is immutable, so the
        // entries can be copied out afterwards without holding up a palette switch.
        const std::lock_guard lock(m_colourMutex);
        set = m_colours[static_cast<int>(*pt)];
    }
    // A count above the token count is accepted; the buffer's surplus entries are left untouched.
    for (std::int32_t i = 0; i < count && i < kColourTokenCount; ++i) out[i] = {(*set)[i], 0};
    return com::S_OK;
}

void Presentation::SetColours(PaletteType type, const std::vector<ColorRef>& colours)
{
    // A new set replaces the old one whole: a pass drawing with the old set keeps it to its end.
    auto set = std::make_shared<ColourSet>(standardColours(type));
    // The base is the standard table, not the set in use, so colours from an earlier call do not
    // survive a shorter list. Surplus colours are ignored.
    for (std::size_t i = 0; i < colours.size() && i < set->size(); ++i) (*set)[i] = colours[i];
    const std::lock_guard lock(m_colourMutex);
    m_colours[static_cast<int>(type)] = std::move(set);
}

void Presentation::SetPaletteType(PaletteType type)
{
    const std::lock_guard lock(m_colourMutex);
    m_type = type;
}

PaletteType Presentation::GetPaletteType() const
{
    const std::lock_guard lock(m_colourMutex);
    return m_type;
}

// Type and pointer are read under one lock, so the set returned belongs to the type that was
// current at that moment.
std::shared_ptr<const ColourSet> Presentation::colours() const
{
    const std::lock_guard lock(m_colourMutex);
    return m_colours[static_cast<int>(m_type)];
}

// Takes the current set anew on each call, so two calls can straddle a palette switch. A drawing
// pass should hold one set from colours() instead.
ColorRef Presentation::colour(ColourToken token) const { return (*colours())[static_cast<std::size_t>(token)]; }

com::HRESULT Presentation::SetPaletteIndexes(std::int32_t n, const std::uint16_t* indexes)
{
    // Zero with a null array is valid and empties the map.
    if (n < 0 || (n > 0 && !indexes)) return com::E_INVALIDARG;
    m_colourMap.assign(indexes, indexes + n);
    return com::S_OK;
}

com::HRESULT Presentation::SetSymbolSet(std::string_view name)
{
    // The comparison is case-sensitive, and an unknown name leaves the current set in place.
    if (name == "Fullsym") m_symbolSet = SymbolSet::Fullsym;
    else if (name == "Simpsym") m_symbolSet = SymbolSet::Simpsym;
    else return com::E_INVALIDARG;
    return com::S_OK;
}

void Presentation::SetFonts(const QFont& large, const QFont& medium, const QFont& small) { m_fonts = {large, medium, small}; }

// The last three numbers have no effect. This form takes the current colours for a single call; a
// pass that draws several things should hand its own set to the other overload.
com::HRESULT Presentation::DrawWithStyle(std::int32_t style, QPainter* dc, const QPoint* points, std::int32_t n, std::int32_t,
                                         std::int32_t, std::int32_t) const
{
    return DrawWithStyle(*colours(), style, dc, points, n);
}

com::HRESULT Presentation::DrawWithStyle(const ColourSet& set, std::int32_t style, QPainter* dc, const QPoint* points,
                                         std::int32_t n) const
{
    // The style is checked before the pointers and the count, so an unknown style gives
    // E_INVALIDARG even without a painter.
    if (style != kStyleBackdrop && style != kStyleBackdropPattern && style != kStyleScaleBoundary && style != kStyleDataLimit)
        return com::E_INVALIDARG;
    if (!dc || (!points && n > 0)) return com::E_POINTER;
    if (n < 2) return com::S_FALSE;
    QPolygon poly(n);
    for (std::int32_t i = 0; i < n; ++i) poly[i] = points[i];
    // Pen and brush are changed below; save and restore give the caller its own back.
    dc->save();
    switch (style) {
    case kStyleBackdrop:
        dc->setPen(Qt::NoPen);
        dc->setBrush(detail::qcolour(set, ColourToken::NODTA));
        dc->drawPolygon(poly);
        break;
    case kStyleBackdropPattern:
        // S-52 no-data pattern: fine diagonal lines over the no-data colour.
        dc->setPen(Qt::NoPen);
        // A pattern brush colours its lines and, in the painter's default transparent background
        // mode, leaves the gaps as they are. The no-data colour therefore has to be painted first
        // with kStyleBackdrop.
        dc->setBrush(QBrush(detail::qcolour(set, ColourToken::CHGRF), Qt::BDiagPattern));
        dc->drawPolygon(poly);
        break;
    case kStyleScaleBoundary:
        // Widths are in millimetres, with one pixel as the minimum: 0.32 mm at 3779.5 pixels per
        // metre is about 1.2 pixels, and the data limit's 0.64 mm about 2.4. A polyline is not
        // closed, so the caller repeats the first point if it wants a ring.
        dc->setPen(QPen(detail::qcolour(set, ColourToken::CHGRD), std::max(1.0, 0.32 * m_resX / 1000.0)));
        dc->drawPolyline(poly);
        break;
    case kStyleDataLimit:
        dc->setPen(QPen(detail::qcolour(set, ColourToken::CHGRD), std::max(1.0, 0.64 * m_resX / 1000.0), Qt::DashLine));
        dc->drawPolyline(poly);
        break;
    }
    dc->restore();
    return com::S_OK;
}

com::HRESULT Presentation::QueryDrawExt(const std::vector<GeoQuery*>& queries, DrawContext& ctx, const DrawProperties& props)
{
    const MarinerSettings mariner = marinerFromProperties(props);
    com::HRESULT result = com::S_FALSE;
    // Each pending object carries this counted pointer, which keeps the presentation alive until
    // the pending list is emptied.
    const com::ComPtr<Presentation> self(this);
    for (GeoQuery* q : queries) {
        if (!q) return com::E_POINTER;
        result = q->Open();
        // A query that fails to open is skipped and the rest still run; its code is returned only
        // if it was the last.
        if (com::failed(result)) continue;
        GeoObject o;
        // Only the class is filtered here. Of the mariner settings just the tide switch matters at
        // this point; SCAMIN is left to the Player.
        while (q->Next(o))
            if (categoryDraws(ctx, o.classCode, mariner)) ctx.pending.push_back({self, q->Database(), std::move(o)});
        q->Close();
    }
    return result;
}

bool Presentation::ObjectEnum::Next(GeoObject& out)
{
    if (m_next >= m_objects.size()) return false;
    // Copies rather than moves, so that Open can rewind and the same objects can be read again.
    out = m_objects[m_next++];
    return true;
}

com::HRESULT Presentation::GetVisibleObjectsExt(const std::vector<GeoQuery*>& queries, const DrawContext& ctx,
                                                const DrawProperties& props, ObjectEnum& out) const
{
    // Emptied before any check, so an error return never leaves the objects of an earlier call
    // behind.
    out.Close();
    for (GeoQuery* q : queries)
        if (!q) return com::E_POINTER;
    const auto area = ctx.visibleArea();
    if (!area) return com::E_UNEXPECTED;
    MarinerSettings mariner = marinerFromProperties(props);
    // The property table wins over SetSymbolSet, whose choice applies only when the table has no
    // entry for the symbols.
    if (props.find(drawprop::kSimplifiedSymbols) == props.end()) mariner.symbolSet = m_symbolSet;
    const double displayScale = ctx.projection.GetInit().scale;
    // Judged as the player draws them: with the cells' safety contours and the objects' surroundings.
    std::vector<GeoObject> objects = GetVisibleObjects(queries, *area);
    detail::Surroundings surroundings;
    // Objects that the filters below reject are added too, since they still form the surroundings
    // of others. All must be added and finish called before the first apply.
    for (const auto& o : objects) surroundings.add(nullptr, o);
    surroundings.finish(mariner.safetyContourM);
    // Judging and moving are separate passes: no object is moved out until the last one has been
    // judged.
    std::vector<bool> keep(objects.size(), false);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const GeoObject& o = objects[i];
        if (!categoryDraws(ctx, o.classCode, mariner) || isHiddenByScamin(o, displayScale)) continue;
        SymbolContext sc;
        sc.mariner = mariner;
        surroundings.apply(nullptr, o, sc);
        keep[i] = isDrawn(symbolise(o, sc), mariner);
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (keep[i]) out.m_objects.push_back(std::move(objects[i]));
    return out.m_objects.empty() ? com::S_FALSE : com::S_OK;
}

com::HRESULT PresentationLibrary::Create(const com::Guid& topic, std::string_view name, double resolutionX, double resolutionY,
                                         com::ComPtr<Presentation>& out)
{
    if (!isKnownPresentationName(name)) return com::E_INVALIDARG;
    if (!S52Library::builtIn(&m_lastError)) return com::E_FAIL;
    out = com::makeComObject<Presentation>(topic, std::string(name), resolutionX, resolutionY);
    // The library keeps its own reference, so BuildPalette reaches this presentation even after
    // the caller has let go of it.
    m_presentations.push_back(out);
    return com::S_OK;
}

com::HRESULT PresentationLibrary::SetPaletteFile(const std::filesystem::path& file)
{
    // Only the path is stored; colours change at the next BuildPalette, which reads the file anew.
    m_paletteFile = file;
    return com::S_OK;
}

com::HRESULT PresentationLibrary::BuildPalette(std::int32_t type, Palette& out, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    const auto pt = paletteTypeFromInt(type);
    if (!pt) return com::E_INVALIDARG;
    if (m_presentations.empty()) return com::E_FAIL;
    out.entries.clear();
    // Entries are shared across presentations: if the first has colours A, B, A, the palette
    // becomes A, B with indexes 0, 1, 0; a second with B, C adds C and gets 1, 2.
    for (auto& pres : m_presentations) {
        std::vector<tagCMColorEntry> fromFile;
        std::int32_t start = 0;
        if (ReadPaletteFile(type, pres->GetName(), fromFile, start, m_paletteFile) > 0) {
            std::vector<ColorRef> colours;
            for (const auto& e : fromFile) colours.push_back(e.colour);
            pres->SetColours(*pt, colours);
        }
        // Switched after the colours are stored, so a change to another type does not briefly show
        // that type's old colours.
        pres->SetPaletteType(*pt);
        std::vector<std::uint16_t> indexes;
        for (ColorRef c : *pres->colours()) {
            auto it = std::find(out.entries.begin(), out.entries.end(), c);
            // A full palette stops new entries, but colours already in it are still found and keep
            // their index.
            if (it == out.entries.end() && out.entries.size() < kMaxPaletteEntries) {
                out.entries.push_back(c);
                // The iterator is taken again because push_back may have moved the storage.
                it = out.entries.end() - 1;
            }
            // A colour beyond the 1024 palette entries takes index 0.
            indexes.push_back(it == out.entries.end() ? 0 : static_cast<std::uint16_t>(it - out.entries.begin()));
        }
        (void)pres->SetPaletteIndexes(static_cast<std::int32_t>(indexes.size()), indexes.data());
    }
    return com::S_OK;
}

}  // namespace orveld::chartengine
