// MapView: the background rendering of one chart picture (drawing thread): backdrop, chart data through the
// draw queries and the Player, the information-overlay layers, the catalogue overlay, the data limit, the scale
// boundaries and the north arrow.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/RegionGeometry.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

using chartengine::ChartDatabasePtr;

// What one pass reads of the view's shared state, taken under pictureLock.
struct RenderInputs {
    // The pass works on these copies after the lock is released, so a member exchanged meanwhile
    // does not change the presentations half way through a picture.
    std::vector<TMapViewSymb> symbolisations;
    com::ComPtr<chartengine::Presentation> symbolisation;
    com::ComPtr<chartengine::Presentation> baseSymbolisation;
    com::ComPtr<chartengine::DisplayCategory> category;
    std::shared_ptr<ChartCatalogueObject> catalogue;
    ViewPropertyTable properties;
    std::int32_t paletteType = 0;
    // Zero keeps draw property 15 off for the pass, whatever code15 says.
    std::int32_t displayCategory = 0;
    bool code15 = false;
    // Without databases no queries are created, so the entry loop of BackgroundDraw has nothing to
    // go through.
    bool hasDatabases = false;
};

// The engine's drawing state of a picture: its painter, size, projection and viewport.
chartengine::DrawContext engineContext(const TMapDrawContext& ctx, QPainter* painter, const com::ComPtr<chartengine::DisplayCategory>& category)
{
    chartengine::DrawContext e;
    e.painter = painter;
    // The size is in device pixels. It keeps its default value when there is no painter or the
    // painter has no device.
    if (painter && painter->device()) e.size = QSize(painter->device()->width(), painter->device()->height());
    if (ctx.projection) e.projection = *ctx.projection;
    if (ctx.viewport) e.viewport = *ctx.viewport;
    e.info = ctx.info;
    e.category = category;
    return e;
}

// The cell's record (its data-set information block); empty when it cannot be read.
com::ByteArray cellRecord(const ChartDatabasePtr& db, const com::Guid& cell)
{
    // A null database, an unknown cell and an unreadable record give the same empty array, so
    // callers need to test only the size before reading from it.
    if (!db) return {};
    const auto record = db->CellByGuid(cell);
    return record ? db->GetDataSetInfo(record->id) : com::ByteArray();
}

// The format must take one %s and then one %d, in that order. A longer text is cut to 255
// characters by snprintf.
std::string logText(const char* format, const std::string& position, std::uint32_t scale)
{
    char line[256];
    std::snprintf(line, sizeof line, format, position.c_str(), static_cast<int>(scale));
    return line;
}

// The outline of the region in logical coordinates of the centred frame with the given origin.
std::vector<std::vector<QPoint>> logicalRings(const QRegion& region, QPoint origin)
{
    // Device y runs downwards and logical y upwards, hence the swapped subtraction: with the
    // origin at (400, 300) the device point (410, 280) becomes (10, 20). A region without an
    // outline gives no rings.
    std::vector<QPoint> points;
    if (!RegionOutline(region, points)) return {};
    for (QPoint& p : points) p = QPoint(p.x() - origin.x(), origin.y() - p.y());
    return SplitRings(points);
}

// The device origin of a painter set up in the centred frame.
QPoint originOf(const QPainter* dc)
{
    // The origin is the translation of the current transform, so it has to be read before the
    // painter's transform is reset. Rounding keeps a value such as 399.9999 from becoming 399.
    const QTransform t = dc->transform();
    return {static_cast<int>(std::lround(t.dx())), static_cast<int>(std::lround(t.dy()))};
}

}  // namespace

// The record must hold 60 bytes, the int at 44 must be zero, and the edition at 52 must be neither
// 0xFFFF nor 0xFFFFFFFF. A cell that cannot be read has an empty record and therefore counts as
// not outlined.
bool IsOutlinedCell(const ChartDatabasePtr& database, const com::Guid& cell)
{
    const com::ByteArray record = cellRecord(database, cell);
    if (record.size() < 60) return false;
    const std::uint32_t edition = record.uint32At(52);
    return record.int32At(44) == 0 && edition != 0xFFFFu && edition != 0xFFFFFFFFu;
}

// The token is looked up in two steps: colourMap turns it into a palette index, and the palette
// turns that into a colour. If either step is out of range, or there is no palette, the
// presentation is asked, the base one first. Black is the last resort, so callers get a usable
// colour for any token.
QColor MapView::TokenColour(std::int32_t token) const
{
    const auto lock = LockPicture();
    if (token >= 0 && static_cast<std::size_t>(token) < colourMap.size() && palette) {
        const std::uint16_t index = colourMap[static_cast<std::size_t>(token)];
        if (index < palette->size()) {
            const chartengine::ColorRef c = (*palette)[index];
            return QColor(chartengine::redOf(c), chartengine::greenOf(c), chartengine::blueOf(c));
        }
    }
    const auto& source = baseSymbolisation ? baseSymbolisation : symbolisation;
    if (source && token >= 0 && token < chartengine::kColourTokenCount) {
        const chartengine::ColorRef c = source->colour(static_cast<chartengine::ColourToken>(token));
        return QColor(chartengine::redOf(c), chartengine::greenOf(c), chartengine::blueOf(c));
    }
    return Qt::black;
}

QColor MapView::BackgroundColour() const
{
    const auto lock = LockPicture();
    // Without databases entry 0 is used. Otherwise the palette type is clamped, so 7 selects entry
    // 4 and -1 selects entry 0, and the array index stays within range.
    const std::size_t index = databases.empty() ? 0 : static_cast<std::size_t>(std::clamp(paletteType, 0, 4));
    const chartengine::ColorRef c = backgroundColours[index];
    return QColor(chartengine::redOf(c), chartengine::greenOf(c), chartengine::blueOf(c));
}

// The painter must arrive in the centred frame, because the backdrop and outline steps take the
// origin from its transform. Chart data goes through QueryDrawExt first and Play second, and both
// fail softly: the error is logged and the overlays are still drawn. The order of the steps is the
// stacking order of the picture.
void MapView::BackgroundDraw(QPainter* dc, const WinRect& rect, TMapDrawContext& ctx, Scene& scene)
{
    if (!dc) return;
    RenderInputs in;
    {
        // The lock covers only the copying. Drawing runs without it, so other threads need not
        // wait for a whole picture.
        const auto lock = LockPicture();
        in.symbolisations = symbolisations;
        in.symbolisation = symbolisation;
        in.baseSymbolisation = baseSymbolisation;
        in.category = drawCatalogue;
        in.catalogue = chartCatalogue;
        (void)ViewPropertyTable::Copy(&in.properties, &properties);
        in.paletteType = paletteType;
        in.displayCategory = displayCategory;
        in.code15 = code15Flag;
        in.hasDatabases = !databases.empty();
    }
    // This engine's projection has no device rectangle of its own (its reference extent is not a window), so
    // the logical rectangle stays as given.
    WinRect r = rect;
    // q is the area asked of the queries, r the area that is drawn. In a rotated view the corners
    // reach beyond the upright rectangle, so q becomes a square with the diagonal as its side: 800
    // x 600 gives d = 1000 and q from -500 to 500 each way.
    WinRect q = r;
    const double angle = ctx.viewport ? ctx.viewport->GetRotation() : 0.0;
    if (angle != 0) {
        const auto d = static_cast<std::int32_t>(std::hypot(static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)));
        q = {-(d / 2), -(d / 2), d / 2, d / 2};
    }
    // Both rectangles get a margin of 10 units on each side. enlargedClient and the edge test in
    // DrawScaleBoundaries count on exactly this margin, so the three must change together.
    for (WinRect* x : {&r, &q}) *x = {x->left - 10, x->top - 10, x->right + 10, x->bottom + 10};
    ctx.rect = r;
    ctx.dc = dc;
    chartengine::DrawContext engine = engineContext(ctx, dc, in.category);
    const std::uint32_t displayScale = ctx.projection ? ctx.projection->GetInit().scale : 0;
    // Evaluated only when a message is logged. Without a projection the position is an empty text.
    const auto position = [&] {
        if (!ctx.projection) return std::string();
        const auto& init = ctx.projection->GetInit();
        return FormatLogPosition(nrm2deg(init.centreLat), nrm2deg(init.centreLon));
    };

    dc->save();
    TMapViewQueries set;
    try {
        DrawBackdrop(dc, in.baseSymbolisation);
        bool mixedScale = false;
        // mixedScale is filled in by createQueries and decides on draw property 15 further down.
        if (in.hasDatabases) (void)createQueries(set, q, ctx, kQueryDraw, &mixedScale);
        passPaletteType = in.paletteType;
        // The weather layer of this pass: drawn by the draw-event sink at its priority, or after Play.
        weatherPass = WeatherPass{};
        if (set.weatherLayer) {
            weatherPass.layer = set.weatherLayer;
            weatherPass.block = set.weatherProperties;
            weatherPass.settings.paletteType = in.paletteType;
            // Codes and values are parallel arrays, so the loop stops at the shorter one. Codes
            // 1000 to 1027 inclusive are handed to the weather layer.
            for (std::size_t i = 0; i < in.properties.codes.size() && i < in.properties.values.size(); ++i)
                if (in.properties.codes[i] >= 1000 && in.properties.codes[i] <= 1027)
                    weatherPass.settings.viewProperties[in.properties.codes[i]] = in.properties.values[i];
            weatherPass.engine = &engine;
        }
        try {
            // drawnCells later reads the cells of this pass from the same object, so entries of an
            // earlier picture must be gone before drawing starts. An exception here is logged and
            // the pass goes on.
            if (ctx.info) ctx.info->Clear();
        } catch (...) {
            Log(0, "<MapView->BackgroundDraw> IGeoInfo::Clear exception");
        }
        try {
            {
                // The draw table starts afresh from the snapshot in each pass. The values set
                // below therefore apply to this pass only and leave the view's own properties as
                // they are.
                const auto lock = LockPicture();
                (void)ViewPropertyTable::Copy(&drawProperties, &in.properties);
            }
            SetDrawProperty(27, com::Variant::fromInt32(0));
            SetDrawProperty(12, com::Variant::fromInt32(0));
            // Property 15 is on only when the setting is on, the queries found mixed scales and
            // the display category is not 0. A setting of 1 with cells of a single scale therefore
            // draws with 0.
            SetDrawProperty(15, com::Variant::fromInt32(in.code15 && mixedScale && in.displayCategory != 0 ? 1 : 0));
            SetDrawProperty(31, com::Variant::fromFloat(0.0f));
            const chartengine::DrawProperties props = [&] {
                const auto lock = LockPicture();
                return drawProperties.ToDrawProperties();
            }();
            dc->save();
            // The engine gets the projection and viewport in its context, so the painter's centred
            // transform is taken off and would otherwise be applied on top.
            dc->resetTransform();
            for (const auto& entry : set.entries) {
                if (entry->queries.empty() || in.symbolisations.empty()) continue;
                for (const TMapViewSymb& symb : in.symbolisations) {
                    // An entry is drawn by the symbolisations of its own topic, in the order of
                    // the list.
                    if (symb.topicId != entry->topicId || !symb.symbolisation) continue;
                    std::vector<chartengine::GeoQuery*> ids;
                    // These are plain pointers. The entries of the set keep the queries alive, so
                    // the set may be cleared only after the drawing.
                    for (const auto& query : entry->queries) ids.push_back(query.get());
                    com::HRESULT result = com::E_FAIL;
                    try {
                        result = symb.symbolisation->QueryDrawExt(ids, engine, props);
                    } catch (...) {
                        // An exception becomes a failed result, so it takes the same log path and
                        // the remaining entries are still drawn.
                        result = com::E_FAIL;
                    }
                    if (com::failed(result)) {
                        char line[160];
                        std::snprintf(line, sizeof line, "<MapView->BackgroundDraw> QueryDrawExt FAILED (Array size=%d Result=0x%8x",
                                      static_cast<int>(ids.size()), static_cast<unsigned>(result));
                        Log(0, line);
                        // This leaves only the loop over symbolisations: the next entry is still
                        // tried.
                        break;
                    }
                }
            }
            dc->restore();
        } catch (...) {
            dc->restore();
            Log(0, logText("<MapView->BackgroundDraw> QueryDraw exception Pos=%s Scl=%d", position(), displayScale));
        }
        try {
            if (ctx.player) {
                dc->save();
                dc->resetTransform();
                const chartengine::DrawProperties props = [&] {
                    const auto lock = LockPicture();
                    return drawProperties.ToDrawProperties();
                }();
                const com::HRESULT played = ctx.player->Play(engine, props);
                if (!weatherPass.drawn) DrawWeatherLayer(dc);
                dc->restore();
                // Each overlay part is drawn here only if its flag is not yet set, part 0 below
                // part 1. The painter is back in the centred frame at this point, and the parts
                // are drawn even if Play returned a failure, since the result is looked at
                // afterwards.
                if (!aioAreaDrawn) {
                    DrawAioLayer(dc, 0);
                    aioAreaDrawn = true;
                }
                if (!aioTextDrawn) {
                    DrawAioLayer(dc, 1);
                    aioTextDrawn = true;
                }
                if (com::failed(played)) {
                    char line[256];
                    std::snprintf(line, sizeof line, "<MapView->BackgroundDraw> Play FAILED (Result=%#8.8x Pos=%s Scl=%d)",
                                  static_cast<unsigned>(played), position().c_str(), static_cast<int>(displayScale));
                    Log(0, line);
                }
            }
        } catch (...) {
            Log(0, logText("<MapView->BackgroundDraw> Play threw an exception (Pos=%s Scl=%d)", position(), displayScale));
        }
        if (in.hasDatabases) (void)ClearQuerySet(set, false);
        // The weather pass holds a pointer to the local engine context, which ends with this
        // method, so it is emptied here.
        weatherPass = WeatherPass{};
        // The enlarged rectangle is recorded, not the one passed in, and only if no exception
        // reached the outer handler.
        scene.drawnRect = r;
    } catch (...) {
        Log(0, "<MapView->BackgroundDraw> QueryDraw Common exception");
    }
    dc->restore();

    // Without any presentation this is null, and both outline methods then return without drawing.
    chartengine::Presentation* outlines = in.baseSymbolisation ? in.baseSymbolisation.get() : in.symbolisation.get();
    try {
        if (in.catalogue && ctx.projection) {
            const auto ref = [](QColor c) { return chartengine::makeColorRef(c.red(), c.green(), c.blue()); };
            // The area has to be known before the names are placed in Draw. An empty rectangle
            // reserves nothing when the arrow is off.
            in.catalogue->KeepNamesOff(showNorthArrow ? NorthArrowArea() : QRect());
            (void)in.catalogue->Draw(dc, ctx.projection.get(), ctx.viewport.get(), r.left, r.top, r.right, r.bottom, ref(TokenColour(53)),
                                     ref(TokenColour(2)), ref(TokenColour(2)));
        }
        if (showDataLimit) DrawDataLimit(outlines, ctx);
        if (showScaleBoundaries) DrawScaleBoundaries(outlines, ctx);
    } catch (...) {
        Log(0, "<MapView->BackgroundDraw> Boundary Drawing exception");
    }
    // This comes after the two outline steps, because they still ask the player for coverage
    // regions.
    if (ctx.player) (void)ctx.player->EndPlay(engine);
    try {
        if (showNorthArrow) DrawNorthArrow(ctx);
    } catch (...) {
        Log(0, "<MapView->BackgroundDraw> North Arrow Drawing exception");
    }
}

// Tells whether the backdrop picture, which has the size of the screen, is in use and large enough
// for the client area. On a 1600 x 1200 screen a client 1600 wide passes and one 1601 wide does
// not.
bool MapView::backdropCovers(const WinRect& client) const
{
    bool base = false;
    {
        const auto lock = LockPicture();
        base = static_cast<bool>(baseSymbolisation);
    }
    const QSize screen = ScreenSize();
    return plainBackground == 0 && base && client.right - client.left <= screen.width() && client.bottom - client.top <= screen.height();
}

void MapView::DrawBackdrop(QPainter* target, const com::ComPtr<chartengine::Presentation>& base)
{
    if (!target) return;
    const QSize screen = ScreenSize();
    // The rectangle depends on the screen and not on the window, so resizing the window does not
    // change what Prepare is asked for. A 1600 x 1200 screen gives -800 to 800 and -600 to 600.
    const WinRect a{-(screen.width() / 2), -(screen.height() / 2), screen.width() / 2, screen.height() / 2};
    const QPoint origin = originOf(target);
    if (plainBackground == 0 && base) {
        bool needsDrawing = true;
        ChartPalette paletteCopy;
        std::int32_t resolution = 0;
        {
            const auto lock = LockPicture();
            paletteCopy = palette;
            resolution = manager ? manager->resolutionX : static_cast<std::int32_t>(ppmX);
        }
        // Prepare reports through needsDrawing whether the picture must be painted anew. Otherwise
        // its present content is copied as it stands.
        QImage* picture = backdrop.Prepare(screen, a, {0, 0}, 1, 0.0, resolution, paletteCopy, 0, &needsDrawing);
        if (!picture) {
            // No backdrop picture: the background colour, so that no earlier picture shows through.
            target->save();
            target->resetTransform();
            // Logical y runs upwards, so a.bottom is the upper edge on the device. With the origin
            // at (400, 300) and a 1600 x 1200 screen the fill starts at (-400, -300) and covers
            // the window on all sides.
            FillRectColour(target, origin.x() + a.left, origin.y() - a.bottom, a.right - a.left, a.bottom - a.top, BackgroundColour());
            target->restore();
            return;
        }
        if (needsDrawing) {
            QPainter p(picture);
            SetupCentredDC(&p, (a.right - a.left) / 2, (a.bottom - a.top) / 2);
            // The ring is closed: its fifth point repeats the first.
            const QPoint ring[] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}, {a.left, a.top}};
            bool drawn = false;
            if (base->GetName() == "S52") {
                // The fill and its pattern in the colours of one palette, whatever switches meanwhile.
                const auto colours = base->colours();
                // Both the fill and the pattern must return S_OK. Any other result, S_FALSE
                // included, leads to the plain fill below, which paints over whatever was drawn so
                // far.
                drawn = base->DrawWithStyle(*colours, chartengine::kStyleBackdrop, &p, ring, 5) == com::S_OK &&
                        base->DrawWithStyle(*colours, chartengine::kStyleBackdropPattern, &p, ring, 5) == com::S_OK;
            }
            if (!drawn) {
                // The picture's rectangle is in pixels from its top left corner, so the centred
                // transform must go first.
                p.resetTransform();
                p.fillRect(picture->rect(), BackgroundColour());
            }
        }
        target->save();
        target->resetTransform();
        // A straight copy: the backdrop is opaque.
        target->setCompositionMode(QPainter::CompositionMode_Source);
        target->drawImage(QPoint(origin.x() + a.left, origin.y() - a.bottom), *picture);
        target->restore();
        return;
    }
    target->save();
    target->resetTransform();
    FillRectColour(target, origin.x() + a.left, origin.y() - a.bottom, a.right - a.left, a.bottom - a.top, BackgroundColour());
    target->restore();
}

namespace {

// The cells drawn in the picture, with their records, database by database.
struct DrawnCell {
    ChartDatabasePtr database;
    com::Guid cell;
    com::ByteArray record;
};
std::vector<DrawnCell> drawnCells(const chartengine::GeoInfo& info)
{
    std::vector<DrawnCell> out;
    for (const auto& db : info.GetDatabases()) {
        if (!db) continue;
        // A cell whose record cannot be read is still listed, with an empty record. Callers drop
        // it through their size test.
        for (const auto& cell : info.GetCells(db)) out.push_back({db, cell, cellRecord(db, cell)});
    }
    return out;
}

// The client area enlarged by 4 pixels on each side, from the context rectangle (enlarged by 10 logical units).
QRegion enlargedClient(const WinRect& r)
{
    // The context rectangle is 20 wider than the client, so 20 - 16 leaves the client width plus
    // 4. A client of 800 gives r = 820 and w = 804, and the region runs from -4 to 804.
    const std::int32_t w = r.right - r.left - 16, h = r.bottom - r.top - 16;
    return QRegion(-4, -4, w + 4, h + 4);
}

}  // namespace

// The coverage of the outlined cells is cut out of the enlarged client area, and the outline of
// what remains is the data limit. Where uncovered area reaches the edge of the window, that
// outline runs 4 pixels outside the client and is not seen.
void MapView::DrawDataLimit(chartengine::Presentation* symb, TMapDrawContext& ctx)
{
    if (!ctx.info || !ctx.projection || !ctx.player || !symb || !ctx.dc) return;
    std::unique_lock<std::recursive_mutex> lock;
    if (overlayLock) lock = std::unique_lock(*overlayLock);
    QPainter* dc = ctx.dc;
    const chartengine::DrawContext engine = engineContext(ctx, dc, nullptr);
    QRegion w = enlargedClient(ctx.rect);
    for (const DrawnCell& c : drawnCells(*ctx.info)) {
        // The size test must come first, since the int at 56 needs all 60 bytes.
        if (c.record.size() < 60 || c.record.int32At(56) != 0 || !IsOutlinedCell(c.database, c.cell)) continue;
        QRegion coverage;
        // If the player gives no coverage for a cell, its area stays in the region and is treated
        // as having no data.
        if (ctx.player->GetCoverageRegion(c.database, c.cell, engine, coverage) == com::S_OK) w -= coverage;
    }
    const QPoint origin = originOf(dc);
    const auto colours = symb->colours();
    for (auto ring : logicalRings(w, origin)) {
        // The points are turned round, so the line style gets each segment against the direction
        // of the outline. DrawScaleBoundaries does the same by storing its segments end first.
        ReversePoints(ring.data(), static_cast<std::int32_t>(ring.size()));
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            if (SegmentTouchesRect(ctx.rect, ring[i], ring[i + 1])) (void)symb->DrawWithStyle(*colours, chartengine::kStyleDataLimit, dc, &ring[i], 2);
    }
}

// Cells are grouped by the value at 16 of their record and subtracted group by group, largest
// value first. After each group but the last, the outline of the remaining area gives boundary
// candidates. With values 50000, 50000 and 20000 one outline is taken, after the second cell; with
// a single value there is none.
void MapView::DrawScaleBoundaries(chartengine::Presentation* symb, TMapDrawContext& ctx)
{
    if (!ctx.info || !ctx.projection || !ctx.player || !symb || !ctx.dc) return;
    std::unique_lock<std::recursive_mutex> lock;
    if (catalogueLock) lock = std::unique_lock(*catalogueLock);
    QPainter* dc = ctx.dc;
    const chartengine::DrawContext engine = engineContext(ctx, dc, nullptr);
    std::vector<std::pair<std::uint32_t, QRegion>> pairs;
    for (const DrawnCell& c : drawnCells(*ctx.info)) {
        if (c.record.size() < 60 || c.record.int32At(56) != 0) continue;
        QRegion coverage;
        if (ctx.player->GetCoverageRegion(c.database, c.cell, engine, coverage) == com::S_OK)
            pairs.emplace_back(c.record.uint32At(16), std::move(coverage));
    }
    // Sorting also brings equal values together, which the test for the last of a group relies on.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const WinRect& r = ctx.rect;
    const QPoint origin = originOf(dc);
    std::vector<std::pair<QPoint, QPoint>> segments;
    // Regions are made of whole pixels, so the same boundary can come out slightly shifted. Points
    // up to 3 units apart on each axis count as equal.
    const auto near3 = [](QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 3 && std::abs(a.y() - b.y()) <= 3; };
    // Both ends must lie near the same edge. With the client's left edge at -400, r.left is -410
    // and the region's own border is at -404, 6 units away and so within the 14, which reach to
    // -396. Without this test the frame of the window would be drawn as a boundary.
    const auto alongEdge = [&r](QPoint a, QPoint b) {
        return (std::abs(a.x() - r.left) <= 14 && std::abs(b.x() - r.left) <= 14) || (std::abs(a.x() - r.right) <= 14 && std::abs(b.x() - r.right) <= 14) ||
               (std::abs(a.y() - r.top) <= 14 && std::abs(b.y() - r.top) <= 14) || (std::abs(a.y() - r.bottom) <= 14 && std::abs(b.y() - r.bottom) <= 14);
    };
    QRegion w = enlargedClient(r);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The region is carried on from group to group, so later outlines repeat parts of earlier
        // ones. The duplicate test below removes them.
        w -= pairs[i].second;
        const bool lastOfGroup = i + 1 == pairs.size() || pairs[i + 1].first != pairs[i].first;
        // After the last group the outline is the data limit: not a scale boundary.
        if (!lastOfGroup || i + 1 == pairs.size()) continue;
        for (const auto& ring : logicalRings(w, origin))
            for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
                const QPoint p = ring[k], q = ring[k + 1];
                if (!SegmentTouchesRect(r, p, q)) continue;
                // A segment is compared in both directions: (0, 0) to (100, 0) matches (101, 2) to
                // (1, 1).
                const bool duplicate = std::any_of(segments.begin(), segments.end(), [&](const auto& s) {
                    return (near3(s.first, q) && near3(s.second, p)) || (near3(s.first, p) && near3(s.second, q));
                });
                if (!duplicate && !alongEdge(q, p)) segments.emplace_back(q, p);
            }
    }
    const auto colours = symb->colours();
    for (const auto& [a, b] : segments) {
        const QPoint line[] = {a, b};
        (void)symb->DrawWithStyle(*colours, chartengine::kStyleScaleBoundary, dc, line, 2);
    }
}

// The square is in device pixels and runs from 17 to 83 on both axes. It holds the arrow at any
// rotation, so it need not follow the view.
QRect MapView::NorthArrowArea()
{
    // The arrow turns about (50, 50) and reaches 31 pixels from it, its pen 3 wide.
    return {50 - 33, 50 - 33, 67, 67};
}

void MapView::DrawNorthArrow(TMapDrawContext& ctx)
{
    QPainter* dc = ctx.dc;
    if (!dc) return;
    const double a = ctx.viewport ? ctx.viewport->GetRotationRadians() : 0.0;
    const auto t = [](double v) { return static_cast<int>(v); };   // toward zero
    // b is the foot of the shaft and top its tip, 62 pixels apart, with (50, 50) in the middle. At
    // rotation 0 they are (50, 81) and (50, 19).
    const QPoint b(t(std::sin(a) * 62 * 0.5 + 50), t(std::cos(a) * 62 * 0.5 + 50));
    const QPoint top(t(b.x() - std::sin(a) * 62), t(b.y() - std::cos(a) * 62));
    constexpr double theta = 0.1206236685801;
    // Dividing by the cosine puts the two back corners of the head 42 pixels along the shaft from
    // b and about 5 to either side. At rotation 0 they lie at x 44 and 55, near y 39.
    const double k = 42 / std::cos(theta);
    const QPoint p1(t(b.x() - std::sin(a + theta) * k), t(b.y() - std::cos(a + theta) * k));
    const QPoint p2(t(b.x() - std::sin(a - theta) * k), t(b.y() - std::cos(a - theta) * k));
    const QColor colour = TokenColour(13);
    dc->save();
    dc->resetTransform();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(QPen(colour, 3, Qt::SolidLine));
    dc->setBrush(colour);
    dc->drawLine(b, top);
    const QPoint head[] = {top, p1, p2};
    dc->drawPolygon(head, 3);
    constexpr double phi1 = 0.3217505543966422, phi2 = 0.19739555984988075;
    // The corners of the letter N as distance and angle from b: 21 or 35 along the shaft and 7 to
    // the side. At rotation 0 the line runs about (43, 60), (43, 46), (57, 60), (57, 46), and it
    // turns with the arrow.
    const std::pair<double, double> letter[] = {{21 / std::cos(phi1), phi1}, {35 / std::cos(phi2), phi2}, {21 / std::cos(phi1), -phi1}, {35 / std::cos(phi2), -phi2}};
    QPoint n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = QPoint(t(b.x() - letter[i].first * std::sin(a + letter[i].second)), t(b.y() - letter[i].first * std::cos(a + letter[i].second)));
    dc->setBrush(Qt::NoBrush);
    dc->drawPolyline(n, 4);
    dc->restore();
}

void MapView::DrawWeatherLayer(QPainter* dc)
{
    if (!dc || !weatherPass.layer || !weatherPass.engine || weatherPass.drawn) return;
    // Set before drawing, so a layer that throws is not tried a second time when BackgroundDraw
    // comes to it after Play.
    weatherPass.drawn = true;
    dc->save();
    dc->resetTransform();
    try {
        (void)weatherPass.layer->Draw(dc, *weatherPass.engine, weatherPass.block, weatherPass.settings);
    } catch (...) {
        Log(0, "<MapView->DrawWeatherLayer> exception");
    }
    dc->restore();
}

}  // namespace orveld
