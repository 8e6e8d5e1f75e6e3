// MapView: the light search around the visible area, the light entries and the two query filters.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::GeoObject;
using chartengine::Primitive;

namespace {

constexpr std::int32_t kLightsClass = 75;
constexpr std::int32_t kFloodlight = 301;
// Counts visited objects of any class, not just lights: the 10002nd one ends the search.
constexpr std::size_t kVisitLimit = 10001;
// Upper bound of the collected lights. Between kMaxLightEntries and this number only lights inside
// the area are still added.
constexpr std::size_t kKeepLimit = 1500;

std::optional<double> number(const GeoObject& o, std::int32_t code)
{
    const auto v = o.attribute(code);
    return v ? v->toDouble() : std::nullopt;
}

// The entries of an S-57 list attribute ("1,3" or a single number).
std::vector<std::int32_t> listValues(const GeoObject& o, std::int32_t code)
{
    std::vector<std::int32_t> out;
    const auto v = o.attribute(code);
    if (!v) return out;
    // A numeric value is the whole list. A string goes on to be split even if it reads as one
    // number, so "3" gives the same {3}.
    if (const auto n = v->toInt32(); n && v->vt() != com::VT_BSTR) return {*n};
    const std::string text = v->toString();
    std::size_t start = 0;
    // The <= lets the loop see an empty last part, which is then dropped. For "1,3" the parts are
    // 0 to 1 and 2 to 3; start becomes 4, past the size of 3, and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        const long value = std::strtol(part.c_str(), &stop, 10);
        // A part counts only if the number reaches its end: "3x" and an empty part are dropped
        // without affecting their neighbours.
        if (!part.empty() && stop && *stop == '\0') out.push_back(static_cast<std::int32_t>(value));
        start = end + 1;
    }
    return out;
}

// Cuts the fraction and clamps before the cast, since converting a double outside the target range
// is undefined: 2.9 gives 2, 300 gives 255 and -4 gives 0. Unknown and non-finite values take the
// caller's substitute.
std::uint8_t byteOf(double v, std::uint8_t unknown)
{
    if (v == kLightUnknown || !std::isfinite(v)) return unknown;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
}

// Gives tenths of a degree turned by half a circle: 45.5 becomes 455 + 1800 = 2255, and 270
// becomes 4500 - 3600 = 900. An unknown sector gives 1800. A sector of 180 gives 3600, which stays
// and is not folded to 0.
std::int32_t sectorLimit(double sector)
{
    const bool known = sector != kLightUnknown && std::isfinite(sector);
    std::int32_t v = (known ? static_cast<std::int32_t>(std::clamp(std::trunc(sector * 10), -36000.0, 36000.0)) : 0) + 1800;
    if (v > 3600) v -= 3600;
    return v;
}

}  // namespace

// Drops the first and last character, the brackets of an S-57 group, without checking what they
// are: "(2)" gives 2. "(A)" and "(U)" have codes of their own; other content, such as "(2+1)" or
// "(0)", gives 195. Text under three characters, such as "()", counts as unknown.
std::int32_t LightGroupNumber(const std::string& sigGroup)
{
    if (sigGroup.size() < 3) return kLightUnknownInt;
    const std::string inner = sigGroup.substr(1, sigGroup.size() - 2);
    std::int32_t value = 0;
    // At most nine digits are accepted, so the value fits 32 bits.
    const bool digits = !inner.empty() && inner.size() < 10 &&
                        std::all_of(inner.begin(), inner.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (digits) value = static_cast<std::int32_t>(std::strtol(inner.c_str(), nullptr, 10));
    if (value != 0) return value;
    if (inner == "A") return 165;
    if (inner == "U") return 185;
    return 195;
}

// The period first gives a rhythm class, which the light character then keeps, adjusts or replaces
// while choosing the pattern. Two flashes every 10 s: the period gives class 6, character 2 with
// group 2 gives pattern 32, and 6 stays.
TChartLightEntry MakeLightEntry(const TMapLightSector& l)
{
    TChartLightEntry e;
    const bool noPeriod = l.period == kLightUnknown;
    // Class 9 is the fallback for a period that is missing, under 1 s or from 15 s up. The limits
    // below are exclusive, so exactly 7 s falls in class 5.
    int rhythm = 9;
    if (!noPeriod) {
        const double p = l.period;
        if (p < 1) rhythm = 9;
        else if (p < 2.6) rhythm = 0;
        else if (p < 3.6) rhythm = 1;
        else if (p < 4.6) rhythm = 2;
        else if (p < 5.6) rhythm = 3;
        else if (p < 7) rhythm = 4;
        else if (p < 9) rhythm = 5;
        else if (p < 11) rhythm = 6;
        else if (p < 15) rhythm = 7;
        else rhythm = 9;
    }
    // An unknown group acts as 0 when the pattern is chosen, while groupCode below still reports
    // it as 255.
    const std::int32_t g = l.group == kLightUnknownInt ? 0 : l.group;
    int pattern = 0;
    switch (l.character) {
    case 2:   // Fl
    case 3:   // LFl
        // A group without a pattern of its own, such as 5, gets the single-flash pattern 16, and
        // the next line takes its rhythm class away.
        pattern = g == 2 ? 32 : g == 3 ? 64 : g == 4 ? 128 : 16;
        if (noPeriod || g > 4 || rhythm > 7) rhythm = 9;
        break;
    case 4:   // Q
        // Group 9 shares pattern 128 with group 4 but not its rhythm: it falls to the last branch
        // and gets 8.
        pattern = g == 2 ? 32 : g == 3 ? 64 : (g == 4 || g == 9) ? 128 : 2;
        if (g == 2) rhythm = noPeriod ? 9 : (rhythm == 7 ? 6 : rhythm);
        else if (g == 3) rhythm = noPeriod ? 6 : (rhythm == 7 ? 6 : rhythm);
        else if (g == 4) rhythm = noPeriod ? 9 : (rhythm == 6 ? 5 : rhythm);
        else rhythm = 8;
        break;
    case 5:   // VQ
    case 6:   // UQ
        // Group 9 has no pattern of its own here and takes 1, but keeps a separate rhythm class,
        // 6. Group 3 without a period gets class 3, the one for 4.6 to under 5.6 s.
        pattern = g == 2 ? 32 : g == 3 ? 64 : g == 4 ? 128 : 1;
        if (g == 2) rhythm = noPeriod ? 9 : (rhythm == 7 ? 6 : rhythm);
        else if (g == 3) rhythm = noPeriod ? 3 : (rhythm == 7 ? 6 : rhythm);
        else if (g == 4) rhythm = noPeriod ? 9 : (rhythm == 6 ? 5 : rhythm);
        else if (g == 9) rhythm = 6;
        else rhythm = 8;
        break;
    case 7:   // Iso
        pattern = 1;
        // The cap also catches the fallback 9 of a known period: 20 s gives 9 and ends as 5. Only
        // a missing period keeps 9.
        rhythm = noPeriod ? 9 : std::min(rhythm, 5);
        break;
    case 8:   // Oc
        pattern = g == 2 ? 4 : g == 3 ? 8 : 2;
        if (noPeriod || g > 3) rhythm = 9;
        break;
    case 9:   // IQ
        pattern = 4;
        rhythm = 8;
        break;
    case 10:   // IVQ
    case 11:   // IUQ
        pattern = 8;
        rhythm = 8;
        break;
    case 12:   // Mo
        // 165 and 185 are the codes LightGroupNumber gives for "(A)" and "(U)". For other groups
        // the presence of a period decides the pattern.
        pattern = g == 165 ? 16 : g == 185 ? 32 : (noPeriod ? 32 : 16);
        rhythm = 8;
        break;
    case 25:   // Q+LFl
        pattern = 64;
        rhythm = 8;
        break;
    case 26:   // VQ+LFl
    case 27:   // UQ+LFl
        pattern = 128;
        rhythm = 6;
        break;
    // Fixed lights and lights without a known character end here, with no pattern and no rhythm
    // class.
    default:
        pattern = 0;
        rhythm = 9;
        break;
    }
    const std::uint8_t groupCode = l.group == kLightUnknownInt ? 255 : static_cast<std::uint8_t>(l.group & 0xFF);
    // Must follow the switch, as it overrules it: a quick light of group "(2+1)" leaves the switch
    // with class 8 and gets 9 here.
    if (groupCode == 195) rhythm = 9;
    // Colour classes of the S-57 colours 0..11; magenta and pink (12, 13) show as red, as magenta reads nearest.
    static constexpr std::uint8_t kColourClass[] = {4, 4, 1, 1, 3, 3, 4, 4, 4, 4, 7, 7, 1, 1};
    e.rhythmClass = static_cast<std::uint8_t>(rhythm);
    // The range test keeps the index inside the table's 14 entries. An unknown colour gives 0, a
    // number outside the table gives 4.
    e.colourClass = l.colour == kLightUnknownInt ? 0 : (l.colour >= 0 && l.colour < 14 ? kColourClass[l.colour] : 4);
    e.flashPattern = static_cast<std::uint8_t>(pattern);
    // An unknown range is entered as 20, that is 2.0. One byte holds up to 25.5: a range of 15
    // gives 150, one of 30 is cut from 300 to 255.
    e.rangeTenths = l.range == kLightUnknown ? 20 : byteOf(l.range * 10, 20);
    e.periodSeconds = byteOf(l.period, 255);
    e.characterCode = l.character == kLightUnknownInt ? 255 : static_cast<std::uint8_t>(l.character & 0xFF);
    e.groupCode = groupCode;
    // An unknown height is entered as 30, that is 3.0. Clamping first keeps the narrowing to 16
    // bits from wrapping round.
    e.heightTenths = l.height == kLightUnknown || !std::isfinite(l.height)
                         ? std::int16_t(30)
                         : static_cast<std::int16_t>(std::clamp(std::trunc(l.height * 10), -32768.0, 32767.0));
    e.sectorLimit1 = sectorLimit(l.sector1);
    // Without a first limit the second is ignored, so both are 1800 and the light has no sector.
    e.sectorLimit2 = l.sector1 == kLightUnknown ? 1800 : sectorLimit(l.sector2);
    e.screenX = l.screenX;
    e.screenY = l.screenY;
    e.x = l.x;
    e.y = l.y;
    return e;
}

// The entries array must have room for kMaxLightEntries elements; the caller's count is set anew
// here.
void BuildLightEntries(const std::vector<TMapLightSector>& kept, TChartLightEntry* entries, std::int32_t* count)
{
    *count = 0;
    for (const TMapLightSector& l : kept) {
        if (*count >= kMaxLightEntries) break;
        if (l.character == kFloodlight) continue;
        // The test looks at the collected number, not the written one: once the collection is that
        // large, lights outside the area are dropped even if floodlights leave room for them.
        if (kept.size() >= kMaxLightEntries && !l.inArea) continue;
        entries[(*count)++] = MakeLightEntry(l);
    }
    // A completely filled array is reported as empty, since it may lack further lights. One entry
    // fewer is still shown.
    if (*count == kMaxLightEntries) *count = 0;
}

// The decision travels in the reference parameter; S_OK is returned for skipped objects as well.
com::HRESULT MapViewLightsFilter::Filter(void*, const GeoObject& object, chartengine::FilterDecision& decision)
{
    decision = object.classCode == kLightsClass ? chartengine::FilterDecision::Draw : chartengine::FilterDecision::Skip;
    return com::S_OK;
}

com::HRESULT MapView3DFilter::Filter(void*, const GeoObject& object, chartengine::FilterDecision& decision)
{
    switch (object.classCode) {
    case 129:   // SOUNDG
    case 43:    // DEPCNT
    case 30:    // COALNE
    case 153:   // UWTROC
        decision = chartengine::FilterDecision::Draw;
        break;
    case 86:    // OBSTRN
    case 159:   // WRECKS
        // Obstructions and wrecks pass unless they are areas or have no geometry.
        decision = object.primitive != Primitive::Area && object.primitive != Primitive::None ? chartengine::FilterDecision::Draw
                                                                                              : chartengine::FilterDecision::Skip;
        break;
    default:
        decision = chartengine::FilterDecision::Skip;
        break;
    }
    return com::S_OK;
}

// Widens the visible rectangle by factor, runs the light queries over it, collects sector records
// and hands them to BuildLightEntries. entries and namePositions need room for kMaxLightEntries
// elements. True can come with both counts 0: nothing found, or too much found to show.
bool MapView::GetLights(TChartLightEntry* entries, std::int32_t* entryCount, std::vector<std::string>* names, GeoPoint* namePositions,
                        std::int32_t* nameCount, float factor)
{
    if (!window || !entries || !entryCount || !names || !namePositions || !nameCount) return false;
    *entryCount = 0;
    *nameCount = 0;
    names->clear();
    if (!symbolisation || !canvasProjection || !projection2) return false;
    TMapViewQueries set;
    try {
        WinRect client;
        if (!clientRect(&client)) return false;
        // While this is unset, each point light counts as inside the area. That is so for a factor
        // of 1 and when the visible area cannot be found.
        std::optional<chartengine::GeoRect> inAreaRect;
        if (factor != 1.0f) {
            chartengine::GeoRect visible;
            if (GetVisibleGeoRect(&visible)) inAreaRect = visible;
            if (ownShipValid) {
                // Picks the window diagonal nearer to the ship's bearing: 45 or 225 takes bottom
                // left to top right, 135 the other one.
                const bool rising = (ownShipBearing >= 0 && ownShipBearing < 90) || (ownShipBearing >= 180 && ownShipBearing < 270);
                const QPoint c1 = rising ? QPoint(client.left, client.bottom) : QPoint(client.right, client.bottom);
                const QPoint c2 = rising ? QPoint(client.right, client.top) : QPoint(client.left, client.top);
                GeoPoint g1, g2;
                if (ScreenToGeoPoint(c1, &g1) && ScreenToGeoPoint(c2, &g2)) {
                    double d = 0, b12 = 0, b21 = 0;
                    (void)InvPosComputation(g1, g2, &d, &b12);
                    (void)InvPosComputation(g2, g1, nullptr, &b21);
                    // Half of the added length goes to each end. With factor 1.5 and a diagonal of
                    // 4 miles, (6 - 4) / 2 = 1 mile is added at both corners. b21 points from the
                    // second corner to the first, so it moves the first one outward.
                    const double extra = (factor * d - d) / 2;
                    GeoPoint m1 = g1, m2 = g2;
                    QPoint p1, p2;
                    // If a step fails, client keeps the visible rectangle and the search goes on
                    // without widening.
                    if (DirPosComputation(g1, &m1, b21, extra) == 0 && DirPosComputation(g2, &m2, b12, extra) == 0 && GeoToScreenPoint(m1, &p1) &&
                        GeoToScreenPoint(m2, &p2))
                        client = {std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()), std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())};
                }
            }
        }
        // At least one pixel each way, so that the search never works on an empty or reversed
        // rectangle.
        const std::int32_t width = std::max(client.right - client.left, 1), height = std::max(client.bottom - client.top, 1);
        WinRect centred;
        CentredClientRect({0, 0, width, height}, &centred, nullptr);
        // The search context: the view's state centred on the middle of the searched rectangle.
        GeoPoint middle{centreLon, centreLat};
        (void)ScreenToGeoPoint(QPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2), &middle);
        chartengine::TGeoProjectionInit init = *this;
        init.centreLon = middle.x;
        init.centreLat = middle.y;
        if (projection2->SetInit(init) != com::S_OK) return false;
        auto searchViewport = std::make_shared<chartengine::GeoViewport>();
        searchViewport->SetRotation(rotation);
        // A copy: the fields replaced below leave the foreground context as it is.
        TMapDrawContext ctx = foreground;
        ctx.dc = nullptr;
        ctx.rect = centred;
        ctx.projection = projection2;
        ctx.viewport = searchViewport;
        chartengine::DrawContext engine;
        engine.size = QSize(width, height);
        engine.projection = *projection2;
        engine.viewport = *searchViewport;
        engine.category = drawCatalogue;
        const chartengine::DrawProperties props = [&] {
            // The lock covers just the copying of the properties, so the search does not hold up
            // painting.
            const auto lock = LockPicture();
            return properties.ToDrawProperties();
        }();

        std::vector<TMapLightSector> kept;
        kept.reserve(kMaxLightEntries);
        std::size_t visited = 0;
        bool full = false;
        std::int32_t lastNamedX = 0, lastNamedY = 0;
        // Needed because the last position starts at 0, 0: without it a light exactly there would
        // pass for already named.
        bool anyNamed = false;
        (void)createQueries(set, centred, ctx, kQueryLights);
        for (const auto& entry : set.entries) {
            if (full) break;
            for (const TMapViewSymb& symb : symbolisations) {
                if (full || symb.topicId != entry->topicId || !symb.symbolisation) continue;
                std::vector<chartengine::GeoQuery*> queries;
                for (const auto& q : entry->queries) queries.push_back(q.get());
                chartengine::Presentation::ObjectEnum objects;
                const com::HRESULT r = symb.symbolisation->GetVisibleObjectsExt(queries, engine, props, objects);
                if (com::failed(r)) {
                    char line[160];
                    std::snprintf(line, sizeof line, "<MapView->GetLights> GetVisibleObjectsExt FAILED (Array size=%d Result=0x%8x",
                                  static_cast<int>(queries.size()), static_cast<unsigned>(com::E_FAIL));
                    Log(0, line);
                    continue;
                }
                objects.Open();
                GeoObject o;
                while (!full && objects.Next(o)) {
                    if (++visited > kVisitLimit) {
                        full = true;
                        break;
                    }
                    // Stands after the counter, so objects of other classes use up the visit limit
                    // as well.
                    if (o.classCode != kLightsClass) continue;
                    TMapLightSector l;
                    if (o.primitive == Primitive::Point && !o.geometry.empty()) {
                        const GeoPoint p = o.geometry.parts.front().front();
                        l.x = p.x;
                        l.y = p.y;
                        l.inArea = !inAreaRect || inAreaRect->contains(p) ? 1 : 0;
                        QPoint screen;
                        if (GeoToScreenPoint(p, &screen)) {
                            l.screenX = screen.x();
                            l.screenY = screen.y();
                        }
                    }
                    // The sectors of a light are separate objects at one position, and the name is
                    // wanted once. Only the last named position is compared, so sectors that do
                    // not follow each other can repeat the name.
                    if (*nameCount < kMaxLightEntries && (!anyNamed || l.x != lastNamedX || l.y != lastNamedY)) {
                        std::string name = o.attributeText(116);
                        if (name.empty())
                            for (const auto& q : entry->queries) {
                                const auto& db = q->Database();
                                const auto self = db ? db->GetObject(o.id) : std::nullopt;
                                // Several databases may hold an object with this id; cell and
                                // record must match too before its parent is asked for the name.
                                if (!self || self->cellId != o.cellId || self->recordId != o.recordId) continue;
                                if (const auto parent = db->GetParent(o.id))
                                    if (const auto master = db->GetObject(*parent)) name = master->attributeText(116);
                                break;
                            }
                        if (!name.empty()) {
                            namePositions[*nameCount] = {l.x, l.y};
                            anyNamed = true;
                            lastNamedX = l.x;
                            lastNamedY = l.y;
                            // Outside the area the name is not counted, and the position just
                            // written is overwritten by the next name. This keeps names and
                            // namePositions in step.
                            if (l.inArea) {
                                names->push_back(name);
                                ++*nameCount;
                            }
                        }
                    }
                    if (const auto v = number(o, 136)) l.sector1 = *v;
                    if (const auto v = number(o, 137)) l.sector2 = *v;
                    if (const auto v = number(o, 142)) l.period = *v;
                    // Code 75 is the colour here, as attribute and class numbers are separate. The
                    // last colour other than 0 wins: "1,3" gives 3.
                    for (const std::int32_t c : listValues(o, 75))
                        if (c != 0) l.colour = c;
                    if (const auto v = o.attribute(107); v && v->toInt32()) l.character = *v->toInt32();
                    // Replaces the character read above, so that BuildLightEntries leaves
                    // floodlights out. Only the first category is looked at.
                    if (const auto cat = listValues(o, 37); !cat.empty() && cat.front() == 8) l.character = kFloodlight;
                    if (o.attribute(141)) l.group = LightGroupNumber(o.attributeText(141));
                    if (const auto v = number(o, 178)) l.range = *v;
                    if (const auto v = number(o, 95)) l.height = *v;
                    if (kept.size() < kMaxLightEntries || l.inArea) {
                        // Reaching this limit ends the search, not just this query; what was
                        // collected so far is still used.
                        if (kept.size() >= kKeepLimit) {
                            full = true;
                            break;
                        }
                        kept.push_back(l);
                    }
                }
                objects.Close();
            }
        }
        BuildLightEntries(kept, entries, entryCount);
        // Exactly 750 names are shown as none, like the entries (the list may be cut short).
        if (*nameCount >= kMaxLightEntries) {
            *nameCount = 0;
            names->clear();
        }
        (void)ClearQuerySet(set, false);
        return true;
    } catch (...) {
        (void)ClearQuerySet(set, false);
        *entryCount = 0;
        *nameCount = 0;
        // A failure midway leaves nothing half done for the caller: both counts are 0, so old
        // contents of the arrays do not matter.
        names->clear();
        return false;
    }
}

}  // namespace orveld
