// MapView: scale indication and the chart-cell questions (the top cell, the chart scale, the best scale, the
// cells covering a position), and moving the view to a cell.
#include "chartprogram/chartview/MapViewCells.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::ChartDatabasePtr;
using chartengine::GeoRect;

namespace {

// Answers which chart cell lies under a position and how the view's scale compares with the charts
// there, and moves the view to a chart's scale or to a cell. GetTopCellAt and GetScaleIndication
// ask the front picture, while FindBestScaleAt, QueryCells and GetNamedCellScale ask the databases
// and test candidates against their coverage polygons. Scale, band and official state then come
// from the cell's information block. Several methods copy the database list under LockPicture and
// work on the copy, whereas the QueryCells pair holds the lock throughout. Where a position is
// passed by pointer, null stands for the view centre.
constexpr std::int32_t kMaxCellScale = 100000000;

// The comparison is exact, case included. Queries called with skipWorld pass over a database of
// either name; otherwise QueryCells marks its entries with nonEncDatabase.
bool isNonEncDatabase(const std::string& name) { return name == "World" || name == "Professional+"; }

// The data set of local manual updates is drawn at every scale; it has no scale of its own to tell.
bool isScaleIndependent(const std::string& cellName) { return cellName == chartengine::kScaleIndependentDataSet; }

GeoRect pointRect(GeoPoint p) { return {p.x, p.y, p.x, p.y}; }

// The quadrant of a vertex relative to the point; -1 for the point itself.
int quadrant(std::int64_t dx, std::int64_t dy)
{
    // With y pointing up, 0 is lower left, 1 upper left, 2 upper right and 3 lower right. Each
    // half axis belongs to exactly one quadrant, chosen so that opposite directions are always two
    // apart: (-5, 0) gives 0 and (5, 0) gives 2. PointInRing relies on this to notice an edge that
    // runs straight through the point.
    if (dx < 0) return dy > 0 ? 1 : 0;
    if (dx > 0) return dy < 0 ? 3 : 2;
    if (dy > 0) return 2;
    if (dy < 0) return 0;
    return -1;
}

std::string lower(std::string s)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// --- records ---------------------------------------------------------------------------------------------------------

void SuppressAndSortScaleLevels(std::vector<TMapViewScaleLevel> entries, std::vector<TMapViewScaleLevel>& out)
{
    // Each entry is compared with those of its band that are still standing. With official 50000,
    // non-official 20000 and official 25000 in one band, the first falls to the third by scale and
    // the second falls to the third because it is not official, so only 25000 remains. The scale
    // test is strict, so two entries of equal scale and equal official state both stay.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TMapViewScaleLevel& e = entries[i];
        for (std::size_t j = 0; j < entries.size() && !e.suppressed; ++j) {
            const TMapViewScaleLevel& f = entries[j];
            if (i == j || f.band != e.band || f.suppressed) continue;
            if (!e.official && f.official) e.suppressed = 1;
            else if (f.compilationScale < e.compilationScale && (!e.official || f.official)) e.suppressed = 1;
        }
    }
    // nonEncDatabase takes no part in the order, so entries that differ only in it keep the order
    // they came in, which needs the stable sort.
    std::stable_sort(entries.begin(), entries.end(), [](const TMapViewScaleLevel& a, const TMapViewScaleLevel& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.compilationScale != b.compilationScale) return a.compilationScale < b.compilationScale;
        if (a.official != b.official) return a.official < b.official;
        return a.jeppesenDatabase < b.jeppesenDatabase;
    });
    for (const auto& e : entries)
        if (!e.suppressed) out.push_back(e);
}

// Builds the sentence from one shared zone phrase: value 3 with Elsewhere gives "Vessel in zone of
// confidence B".
std::string ZoneOfConfidenceText(std::int32_t catzoc, ZocPlace place)
{
    static const char* const kZones[] = {"A1", "A2", "B", "C", "D", "U (data not assessed)"};
    // Keeps the index catzoc - 1 within the six entries of the table.
    if (catzoc < 1 || catzoc > 6) return {};
    const std::string zone = std::string("zone of confidence ") + kZones[catzoc - 1];
    switch (place) {
    case ZocPlace::ViewCentre: return "Map centered in " + zone;
    case ZocPlace::Elsewhere: return "Vessel in " + zone;
    case ZocPlace::InView: return zone;
    }
    return {};
}

com::HRESULT GetDataSetInfo(const ChartDatabasePtr& database, const com::Guid& dataSet, std::int32_t* compilationScale, std::int32_t* band,
                            std::int32_t* officialMarker)
{
    if (!database) return com::E_INVALIDARG;
    const auto record = database->CellByGuid(dataSet);
    if (!record) return com::E_INVALIDARG;
    const com::ByteArray info = database->GetDataSetInfo(record->id);
    // The kind at offset 56 ends at byte 59, so a shorter block cannot hold all the fixed fields.
    // Each failure returns before an output is written, so callers keep the values they
    // initialised.
    if (info.size() < 60) return com::E_INVALIDARG;
    if (compilationScale) *compilationScale = info.int32At(16);
    if (band) *band = info.int32At(20);
    if (officialMarker) *officialMarker = info.int32At(44);
    return com::S_OK;
}

// Follows the ring from vertex to vertex and adds up the quadrant changes seen from the point; a
// full turn gives 4 or -4, a ring that does not enclose the point gives 0. For the square (-1,-1),
// (1,-1), (1,1), (-1,1) around the origin the quadrants run 0, 3, 2, 1, 0 and the sum is -4, so
// the point is inside. A point on a vertex or an edge returns 1 at once.
int PointInRing(QPoint point, const std::vector<QPoint>& ring)
{
    if (ring.empty()) return 0;
    std::vector<QPoint> r = ring;
    // Without the closing vertex the last edge would be left out and the sum would not be that of
    // whole turns.
    if (r.back() != r.front()) r.push_back(r.front());
    const std::int64_t px = point.x(), py = point.y();
    int q = quadrant(r[0].x() - px, r[0].y() - py);
    if (q < 0) return 1;
    int winding = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        const std::int64_t dx = r[i].x() - px, dy = r[i].y() - py;
        const int next = quadrant(dx, dy);
        if (next < 0) return 1;
        // Quadrants 3 and 0 are neighbours, so a difference of 3 or -3 is really a single step
        // across that border.
        int step = next - q;
        if (step == 3) winding -= 1;
        else if (step == -3) winding += 1;
        else if (step == 2 || step == -2) {
            // Two quadrants at once: the side of the point the edge passes decides the direction (turning
            // counterclockwise counts negative in this numbering of the quadrants).
            const std::int64_t ax = r[i - 1].x() - px, ay = r[i - 1].y() - py;
            // For an edge from (-3,-1) to (2,2) seen from the origin the product is -3*2 - (-1)*2
            // = -4: the edge passes above the point through quadrant 1, which counts +2. Zero
            // means that the edge goes through the point itself.
            const std::int64_t cross = ax * dy - ay * dx;
            if (cross == 0) return 1;
            winding += cross > 0 ? -2 : 2;
        } else {
            winding += step;
        }
        q = next;
    }
    return winding != 0 ? 1 : 0;
}

// --- the view's questions --------------------------------------------------------------------------------------------

com::HRESULT MapView::GetTopCellAt(double longitude, double latitude, ChartDatabasePtr* database, com::Guid* dataSet) const
{
    if (!database || !dataSet) return com::E_INVALIDARG;
    database->reset();
    *dataSet = com::Guid{};
    // The coverage is in the pixels of the picture shown: the position goes through that picture's own state
    // (taken with it under pictureLock), never through the canvas, which already follows a newer state while the
    // picture for it is being drawn.
    com::ComPtr<chartengine::GeoInfo> info;
    ScreenTransform shown = GetScreenTransform();
    std::vector<ChartDatabasePtr> order;
    {
        const auto lock = LockPicture();
        info = front.info;
        // The transform of the canvas is only the starting point: centre, scale, resolution,
        // rotation and size are all replaced by those of the front picture. They are read under
        // the same lock as info, so that pixel and cell information belong to one picture.
        chartengine::TGeoProjectionInit init = shown.projection.GetInit();
        init.centreLon = front.centreLon;
        init.centreLat = front.centreLat;
        init.scale = front.scale;
        init.ppmX = front.pixelsPerMetre;
        init.ppmY = front.pixelsPerMetre;
        shown.valid = shown.valid && front.width > 0 && front.height > 0 && shown.projection.SetInit(init) == com::S_OK;
        if (shown.hasViewport) shown.viewport.SetRotation(front.rotation);
        shown.size = QSize(front.width, front.height);
        for (const auto& d : databases) order.push_back(d.drawDatabase);
    }
    if (!info) return com::E_NOINTERFACE;
    QPoint at;
    if (!shown.GeoToScreenPoint({deg2nrm(longitude), deg2nrm(latitude)}, &at)) return com::E_NOINTERFACE;
    const std::int32_t x = at.x(), y = at.y();
    // The order of the databases is their priority: the first one with a cell at the pixel
    // answers, and later ones are not asked.
    for (const auto& db : order) {
        com::Guid cell;
        if (db && info->GetCellAtPoint(db, x, y, cell) == com::S_OK) {
            *database = db;
            *dataSet = cell;
            return com::S_OK;
        }
    }
    return com::E_NOINTERFACE;
}

// When no chart is found this returns the view's own scaleValue, which looks like a chart scale. A
// caller that must tell the two apart needs the flag of chartScaleAt, as CompareWithBestScale
// does.
double MapView::GetChartScaleAt(const GeoPoint* position) const
{
    bool found = false;
    return chartScaleAt(position, &found);
}

// The front picture is asked first, and the databases only when it names no cell. The flag turns
// true only once an information block has been read; until then the result is scaleValue.
double MapView::chartScaleAt(const GeoPoint* position, bool* found) const
{
    *found = false;
    const GeoPoint p = position ? *position : GeoPoint{centreLon, centreLat};
    double result = scaleValue;
    ChartDatabasePtr db;
    com::Guid cell;
    if (GetTopCellAt(nrm2deg(p.x), nrm2deg(p.y), &db, &cell) != com::S_OK) {
        std::vector<ChartDatabasePtr> order;
        {
            const auto lock = LockPicture();
            for (const auto& d : databases) order.push_back(d.drawDatabase);
        }
        for (const auto& candidate : order) {
            if (!candidate) continue;
            auto cells = candidate->CellsCovering(pointRect(p), 0, kMaxCellScale);
            // Left in the list, this data set could come first and be taken for the chart at the
            // position.
            std::erase_if(cells, [](const auto& c) { return isScaleIndependent(c.name); });
            if (cells.empty()) return result;
            db = candidate;
            cell = cells.front().guid();
        }
    }
    if (!cell.isNull()) {
        std::int32_t compilation = 0;
        if (GetDataSetInfo(db, cell, &compilation, nullptr, nullptr) == com::S_OK) {
            *found = true;
            result = compilation;
        }
    }
    return result;
}

// Returns 1 as soon as one drawn cell has a larger scale number than the view, -1 when none has
// but at least one has a smaller number, and 0 otherwise. With the view at 25000, cells of 25000
// and 50000 give 1; with the view at 50000 the same cells give -1. With no front picture
// information the answer is 1.
int MapView::GetScaleIndication() const
{
    const auto info = FrontInfo();
    if (!info) return 1;
    std::vector<ChartDatabasePtr> order;
    {
        const auto lock = LockPicture();
        for (const auto& d : databases) order.push_back(d.drawDatabase);
    }
    int result = 0;
    for (const auto& db : order) {
        if (!db) continue;
        for (const auto& cell : info->GetCells(db)) {
            const auto record = db->CellByGuid(cell);
            if (!record) continue;
            const com::ByteArray block = db->GetDataSetInfo(record->id);
            const std::uint32_t kind = block.uint32At(56);
            if (block.empty() || (kind != 0 && kind != 1 && kind != 2 && kind != 189)) continue;
            const std::uint32_t compilation = block.uint32At(16);
            if (scale < compilation) return 1;
            if (compilation < scale) result = -1;
        }
    }
    return result;
}

// A view at 10000 over a 22000 chart gives 1, a view at 50000 over it gives -1. The flag is needed
// because without a chart the scale handed back is scaleValue itself, which would compare as
// equal.
int MapView::CompareWithBestScale(const GeoPoint* position, int defaultResult) const
{
    bool found = false;
    const double best = chartScaleAt(position, &found);
    // No chart covers the position: the caller's default.
    if (!found || best == 0) return defaultResult;
    if (scaleValue < best) return 1;
    if (scaleValue > best) return -1;
    return 0;
}

bool MapView::IsOfficialChartAt(const GeoPoint* position) const
{
    const GeoPoint p = position ? *position : GeoPoint{centreLon, centreLat};
    ChartDatabasePtr db;
    com::Guid cell;
    if (GetTopCellAt(nrm2deg(p.x), nrm2deg(p.y), &db, &cell) != com::S_OK) return false;
    // Starts as not official; only a marker of 0 read from the block counts as official. The
    // databases are not searched when the front picture has no cell at the position.
    std::int32_t official = 1;
    return GetDataSetInfo(db, cell, nullptr, nullptr, &official) == com::S_OK && official == 0;
}

std::uint32_t MapView::FindBestScaleAt(const GeoPoint* position, bool skipWorld) const
{
    const GeoPoint p = position ? *position : GeoPoint{centreLon, centreLat};
    // 64 bits leave room for -1 as "nothing chosen yet" beside the full range of the unsigned
    // 32-bit values read from the blocks.
    std::int64_t bestScale = -1;
    std::int64_t bestBand = -1;
    std::int32_t bestOfficial = 1;
    // Only a position visible in the view has its cells tested against their coverage polygons;
    // elsewhere what CellsCovering returns is taken as it is.
    const bool testCoverage = IsGeoPointVisible(p);
    std::vector<TMapViewDatabase> order;
    {
        const auto lock = LockPicture();
        order = databases;
    }
    for (const auto& d : order) {
        if (!d.drawDatabase || (skipWorld && isNonEncDatabase(d.name))) continue;
        for (const auto& cell : d.drawDatabase->CellsCovering(pointRect(p), 0, 0)) {
            if (isScaleIndependent(cell.name)) continue;
            const com::Guid id = cell.guid();
            if (testCoverage && !IsInDataSetCoverage(p, id, d.secondaryInterface)) continue;
            const com::ByteArray block = d.drawDatabase->GetDataSetInfo(cell.id);
            if (block.size() < 60 || block.int32At(56) != 0) continue;
            const std::uint32_t band = block.uint32At(20);
            const std::int32_t official = block.int32At(44);
            const std::uint32_t compilation = block.uint32At(16);
            if (bestBand >= 0) {
                // A higher band replaces the choice, a lower one never does, and within the same
                // band only an official cell may. After an official 50000 in band 3, a
                // non-official 20000 in band 3 is passed over, while an official 25000 in band 3
                // is taken.
                if (band < static_cast<std::uint32_t>(bestBand)) continue;
                if (band == static_cast<std::uint32_t>(bestBand) && official != 0) continue;
            }
            // Between two official cells the smaller scale number stays, even against a higher
            // band.
            if (bestOfficial == 0 && official == 0 && compilation != 0 && compilation > bestScale) continue;
            bestScale = compilation;
            bestBand = band;
            bestOfficial = official;
        }
    }
    return bestScale < 0 ? 0u : static_cast<std::uint32_t>(bestScale);
}

// Keeps centre and rotation and changes only the scale. With no chart at the position
// GetChartScaleAt hands back the present scale, so that one is applied again. The return value is
// read back from the view after the change; 0 means that nothing was set.
std::int32_t MapView::SetBestScale(const GeoPoint* position)
{
    if (!Usable()) return 0;
    double s = 0;
    std::int32_t lon = 0, lat = 0;
    double rot = 0;
    std::uint32_t data = 0;
    GetViewState(&s, &lon, &lat, &rot, &data);
    const double found = GetChartScaleAt(position);
    if (found <= 0 || SetViewState(found, lon, lat, rot, 0) != com::S_OK) return 0;
    GetViewState(&s, nullptr, nullptr, nullptr, nullptr);
    return static_cast<std::int32_t>(s);
}

// Works like SetBestScale but chooses with FindBestScaleAt, which searches the databases instead
// of the front picture. If that finds nothing, the view stays as it is and the result is 0.
std::int32_t MapView::ApplyBestScaleAt(bool skipWorld, const GeoPoint* position)
{
    if (!Usable()) return 0;
    double s = 0;
    std::int32_t lon = 0, lat = 0;
    double rot = 0;
    std::uint32_t data = 0;
    GetViewState(&s, &lon, &lat, &rot, &data);
    const std::uint32_t found = FindBestScaleAt(position, skipWorld);
    if (found == 0 || SetViewState(found, lon, lat, rot, 0) != com::S_OK) return 0;
    GetViewState(&s, nullptr, nullptr, nullptr, nullptr);
    return static_cast<std::int32_t>(s);
}

bool MapView::IsInDataSetCoverage(GeoPoint position, const com::Guid& dataSet, const ChartDatabasePtr& secondary) const
{
    try {
        // Every failure on the way, exceptions included, ends as "not covered", so a cell whose
        // coverage cannot be read drops out of the queries.
        if (!secondary) return false;
        const auto record = secondary->CellByGuid(dataSet);
        if (!record) return false;
        com::Variant kind, coverage;
        if (secondary->GetDataSetProperty(record->id, chartengine::kPropertyKind, kind) != com::S_OK) return false;
        const auto k = kind.toInt32();
        if (!k || (*k != 0 && *k != 189)) return false;
        if (secondary->GetDataSetProperty(record->id, chartengine::kPropertyCoverage, coverage) != com::S_OK || !coverage.array()) return false;
        const auto polygons = chartengine::decodeCoverage(*coverage.array());
        if (!polygons) return false;
        // The rings in the position's own frame (engine units from the position, longitudes the short way
        // round): what a conversion to window points keeps, without its range limits at tiny scales and across
        // the 180th meridian.
        const auto frame = [&](const std::vector<GeoPoint>& ring) {
            std::vector<QPoint> out;
            out.reserve(ring.size());
            for (const GeoPoint& g : ring)
                out.emplace_back(static_cast<int>(chartengine::longitudeDelta(position.x, g.x)), static_cast<int>(std::clamp<std::int64_t>(
                                                                                                   std::int64_t(g.y) - position.y, INT32_MIN, INT32_MAX)));
            return out;
        };
        for (const auto& polygon : *polygons) {
            // Inside the outer ring alone the count is 1 and the position is covered; inside a
            // hole as well it is 2 and it is not. As PointInRing counts the edge as inside, a
            // position on the edge of a hole is not covered.
            int count = PointInRing({0, 0}, frame(polygon.outer));
            for (const auto& hole : polygon.holes) count += PointInRing({0, 0}, frame(hole));
            if (count % 2 == 1) return true;
        }
    } catch (...) {
    }
    return false;
}

int MapView::QueryCells(std::vector<TMapViewScaleLevel>* out, bool skipWorld, const GeoPoint* position)
{
    const auto lock = LockPicture();
    // These three fields record the last request, and QueryCellsCached compares its own request
    // with them.
    scaleLevelsSkipNonEnc = skipWorld ? 1 : 0;
    scaleLevelsAtPosition = position ? 1 : 0;
    scaleLevelsPosition = position ? *position : GeoPoint{};
    if (!manager || !initialised || !ready || !out) return 0;
    const GeoPoint p = position ? *position : GeoPoint{centreLon, centreLat};
    std::vector<TMapViewScaleLevel> found;
    for (const auto& d : databases) {
        if (d.name.empty() || !d.drawDatabase || (skipWorld && isNonEncDatabase(d.name))) continue;
        for (const auto& cell : d.drawDatabase->CellsCovering(pointRect(p), 0, kMaxCellScale)) {
            if (isScaleIndependent(cell.name) || !IsInDataSetCoverage(p, cell.guid(), d.secondaryInterface)) continue;
            const com::ByteArray block = d.drawDatabase->GetDataSetInfo(cell.id);
            if (block.size() < 60) continue;
            const std::int32_t kind = block.int32At(56);
            if (kind != 0 && kind != 189) continue;
            const std::uint32_t edition = block.uint32At(52);
            TMapViewScaleLevel e;
            e.band = block.int32At(20);
            e.compilationScale = block.uint32At(16);
            // A marker of 0 alone is not enough: with an edition of 0xFFFF or 0xFFFFFFFF, meaning
            // not set, the entry counts as non-official and can be suppressed by an official one
            // in its band.
            e.official = block.int32At(44) == 0 && edition != 0xFFFFu && edition != 0xFFFFFFFFu ? 1 : 0;
            e.nonEncDatabase = isNonEncDatabase(d.name) ? 1 : 0;
            e.jeppesenDatabase = d.name == "JeppesenPRIMAR" ? 1 : 0;
            found.push_back(e);
        }
    }
    // Results are added behind whatever out already holds. In each band at least one entry
    // survives, so a nonempty search always yields something.
    SuppressAndSortScaleLevels(found, *out);
    return found.empty() ? 0 : 1;
}

int MapView::QueryCellsCached(std::vector<TMapViewScaleLevel>* out, bool skipWorld, const GeoPoint* position)
{
    // QueryCells takes the same lock again while this one is held, so the lock has to allow
    // re-entry on one thread.
    const auto lock = LockPicture();
    const bool keyFits = scaleLevelsSkipNonEnc == (skipWorld ? 1 : 0) &&
                         ((!position && !scaleLevelsAtPosition) || (position && scaleLevelsAtPosition && *position == scaleLevelsPosition));
    if (out && !scaleLevels.empty() && keyFits) {
        *out = scaleLevels;
        return 1;
    }
    return QueryCells(out, skipWorld, position);
}

std::uint32_t MapView::GetNamedCellScale(GeoPoint position, const std::vector<std::string>& texts) const
{
    if (texts.empty() || !Usable()) return 0;
    std::vector<TMapViewDatabase> order;
    {
        const auto lock = LockPicture();
        order = databases;
    }
    std::uint32_t result = 0;
    for (const auto& d : order) {
        if (d.name != "(S63-GB)" || !d.drawDatabase) continue;
        for (const auto& cell : d.drawDatabase->CellsCovering(pointRect(position), 0, kMaxCellScale)) {
            if (isScaleIndependent(cell.name) || !IsInDataSetCoverage(position, cell.guid(), d.secondaryInterface)) continue;
            const com::ByteArray block = d.drawDatabase->GetDataSetInfo(cell.id);
            const std::int32_t kind = block.int32At(56);
            if (block.size() < 60 || (kind != 0 && kind != 189)) continue;
            // The match is a substring search that ignores case, so "harbour" finds "Old HARBOUR
            // Plan". Empty texts are skipped, as they would match every name. When several cells
            // match, the last one supplies the scale.
            const std::string name = lower(block.textAt(60, 256));
            for (const auto& t : texts)
                if (!t.empty() && name.find(lower(t)) != std::string::npos) result = block.uint32At(16);
        }
        break;
    }
    return result;
}

com::HRESULT MapView::CenterOnCell(const std::string& databaseName, const com::Guid& dataSet)
{
    if (!manager || !manager->initialised) return com::S_FALSE;
    if (dataSet.isNull()) return com::E_INVALIDARG;
    ChartDatabasePtr db;
    for (const auto& d : databases)
        if (d.name == databaseName && d.drawDatabase) {
            db = d.drawDatabase;
            break;
        }
    if (!db) return com::S_FALSE;
    const auto cell = db->CellByGuid(dataSet);
    if (!cell) return com::E_FAIL;
    std::optional<GeoPoint> target;
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cell->id};
    // The first area object with geometry supplies the target; the callback asks to go on past
    // everything else. A cell without such an object leaves the view untouched and gives S_FALSE.
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.primitive != chartengine::Primitive::Area || o.geometry.empty()) return true;
        const GeoRect e = o.geometry.extent();
        // The sum is formed in 64 bits because two 32-bit latitudes added together may exceed the
        // 32-bit range.
        target = GeoPoint{e.centreLon(), static_cast<std::int32_t>((static_cast<std::int64_t>(e.lat1) + e.lat2) / 2)};
        return false;
    });
    if (!target) return com::S_FALSE;
    std::int32_t compilation = 0;
    if (GetDataSetInfo(db, dataSet, &compilation, nullptr, nullptr) == com::S_OK && compilation > 0) {
        // Both fields must change together: GetScaleIndication compares scale,
        // CompareWithBestScale compares scaleValue. Without a positive compilation scale the view
        // keeps its present one.
        scale = static_cast<std::uint32_t>(compilation);
        scaleValue = compilation;
    }
    // Starting from the target leaves a valid centre even if the call below puts nothing in its
    // place.
    GeoPoint centre = *target;
    (void)CentreInUncoveredArea(*target, &centre);
    BeginUpdate();
    centreLon = centre.x;
    centreLat = centre.y;
    // The limits are applied after the new scale and centre are in place and before the update
    // closes.
    ApplyViewLimits(false);
    EndUpdate(false);
    return com::S_OK;
}

}  // namespace orveld
