// MapView: the legend records of the drawn cells, with the zone of confidence when the cell gives no quality.
#include <cmath>
#include <set>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MapMetrics.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::ChartDatabasePtr;

namespace {
constexpr std::int32_t kCoverageClass = 53355;
constexpr std::int32_t kMCovr = 302;
constexpr std::int32_t kMQual = 308;
constexpr std::int32_t kCatzoc = 72;
}  // namespace

// Without a position the view centre is used. A cell whose record cannot be filled is left out and
// the others go on; an empty list returns false. After an exception the result is false too,
// though out may already hold some records.
bool MapView::GetLegendData(std::vector<TMapLegendData>* out, const GeoPoint* position)
{
    const auto info = FrontInfo();
    if (!info || !out) return false;
    out->clear();
    const GeoPoint p = position ? *position : GeoPoint{centreLon, centreLat};
    try {
        for (const auto& db : info->GetDatabases()) {
            if (!db) continue;
            const std::string name = db->Name();
            for (const auto& cell : info->GetCells(db)) {
                const auto record = db->CellByGuid(cell);
                // The mariner's local additions are drawn at every scale but are no chart of their own: listed,
                // unofficial, they would tell that non-official data is shown.
                if (!record || record->name == chartengine::kScaleIndependentDataSet) continue;
                const com::ByteArray block = db->GetDataSetInfo(record->id);
                // The four bytes at offset 56 end at byte 60, hence the size test below: a shorter
                // block is skipped whatever value was read here.
                const std::int32_t kind = block.int32At(56);
                if (block.size() < 60 || (kind != 0 && kind != 189)) continue;
                TMapLegendData r;
                r.database = name;
                if (FillLegendData(r, db, cell, p)) out->push_back(std::move(r));
            }
        }
    } catch (...) {
        return false;
    }
    return !out->empty();
}

// Mostly a getter that fails leaves its field as it was, so one missing value does not lose the
// record. A false return can leave r partly filled, which is why GetLegendData adds it only on
// true.
bool MapView::FillLegendData(TMapLegendData& r, const ChartDatabasePtr& db, const com::Guid& dataSet, GeoPoint p)
{
    if (!Usable() || !manager->chartLegend || !canvasProjection || !db) return false;
    try {
        const auto record = db->CellByGuid(dataSet);
        if (!record) return false;
        chartengine::GeoProjection projection;
        {
            // PresentNewPicture changes canvasProjection under this lock. The copy lets the long
            // work below run on one unchanging projection without holding the lock.
            std::lock_guard canvas(canvasLock);
            projection = *canvasProjection;
        }
        chartengine::ChartLegend& legend = *manager->chartLegend;
        // The casts cut the position to whole numbers toward zero: 10.9 becomes 10 and -5.7
        // becomes -5.
        if (legend.Set(db, record->id, projection, static_cast<std::int32_t>(nrm2deg(p.x)), static_cast<std::int32_t>(nrm2deg(p.y))) != com::S_OK)
            return false;
        std::string text;
        if (legend.GetDepthUnits(text) == com::S_OK) r.depthUnits = text;
        com::Variant units;
        // View property 34 overrides the units read from the cell: 0 is metres, 1 feet, any other
        // number fathoms. If it cannot be read as a number, the cell's own text stays.
        if (GetViewProperty(34, &units) == com::S_OK)
            if (const auto n = units.toInt32()) r.depthUnits = *n == 0 ? "Metres" : *n == 1 ? "Feet" : "Fathoms";
        if (legend.GetHeightUnits(text) == com::S_OK) r.heightUnits = text;
        if (legend.GetSoundingDatum(text) == com::S_OK) r.soundingDatum = text;
        if (legend.GetVerticalDatum(text) == com::S_OK) r.verticalDatum = text;
        if (legend.GetHorizontalDatum(text) == com::S_OK) r.horizontalDatum = text;
        double date = 0;
        if (legend.GetEditionDate(date) == com::S_OK) r.editionDate = date;
        if (legend.GetUpdateDate(date) == com::S_OK) r.updateDate = date;
        std::int32_t n = 0;
        if (legend.GetEditionNumber(n) == com::S_OK) r.editionNumber = n;
        if (legend.GetUpdateNumber(n) == com::S_OK) r.updateNumber = n;
        if (legend.GetDataSetName(text) == com::S_OK) r.dataSet = text;
        if (legend.GetQuality(text) == com::S_OK) r.quality = text;
        if (legend.GetCompilationScale(n) == com::S_OK) r.compilationScale = n;
        if (legend.GetProjection(text) == com::S_OK) r.projection = text;
        double variation = 0;
        // 9001.0 marks a variation that could not be read, so that it is not taken for a real 0.
        r.magneticVariation = legend.GetMagneticVariation(variation) == com::S_OK ? variation : 9001.0;
        if (legend.GetProducer(text) == com::S_OK) r.producer = text;

        const com::ByteArray block = db->GetDataSetInfo(record->id);
        r.editionMarker = block.int32At(52);
        r.band = block.int32At(20);
        r.infoValue572 = block.int32At(572);
        r.agencyCode = block.int32At(chartengine::info::kAgency);

        // The zone of confidence: the M_QUAL area under the position, else the last one in view.
        const chartengine::PlanePoint at = projection.GeoToPlane(p);
        WinRect client;
        (void)clientRect(&client);
        WinRect device;
        CentredClientRect(client, &device, nullptr);
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        GetUncoveredMargins(&left, &top, &right, &bottom);
        chartengine::PlaneRect view{static_cast<double>(device.left + left), static_cast<double>(device.top + bottom),
                                    static_cast<double>(device.right - right), static_cast<double>(device.bottom - top)};
        {
            std::lock_guard canvas(canvasLock);
            if (canvasViewport) view = canvasViewport->DeviceRectToPlane(view);
        }
        // A quality text from the legend itself wins; the M_QUAL areas are searched only when it
        // is empty.
        bool wanted = r.quality.empty();
        bool coverageSet = false;
        // The exact comparison holds when GetLegendData was called without a position, since p is
        // then a copy of the centre. It selects the wording of the zone text.
        const bool atCentre = p.x == centreLon && p.y == centreLat;
        chartengine::ObjectSelection sel;
        sel.cells = std::set<std::int64_t>{record->id};
        db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
            // The first coverage object that has an identifier is kept; one without an identifier
            // leaves the search open for the next.
            if (!coverageSet && (o.classCode == kCoverageClass || o.classCode == kMCovr))
                if (const auto id = db->GetObjectIdentifier(o.id)) {
                    r.coverageObjectId = *id;
                    coverageSet = true;
                }
            if (wanted && o.classCode == kMQual) {
                chartengine::TMapMetrics metrics;
                // A missing or non-numeric attribute counts as 0, which the range test below
                // rejects.
                const std::int32_t zoc = o.attribute(kCatzoc).value_or(com::Variant()).toInt32().value_or(0);
                // A rectangle of zero size at the position tests whether the area lies under it.
                // An area there with a value outside 1 to 6 sets nothing, and the search goes on.
                if (chartengine::GetObjectMetrics(o, projection, {at.x, at.y, at.x, at.y}, metrics) == com::S_OK) {
                    if (zoc >= 1 && zoc <= 6) {
                        r.quality = ZoneOfConfidenceText(zoc, atCentre ? ZocPlace::ViewCentre : ZocPlace::Elsewhere);
                        wanted = false;
                    }
                } else if (chartengine::GetObjectMetrics(o, projection, view, metrics) == com::S_OK) {
                    // An area that is merely in view does not clear wanted, so a later one
                    // replaces it and one under the position still wins. With values 3 and 4 in
                    // view and then 2 under the position, the text ends as that of 2.
                    const std::string inView = ZoneOfConfidenceText(zoc, ZocPlace::InView);
                    if (!inView.empty()) r.quality = inView;
                }
            }
            // The walk goes on until both the coverage identifier and a final quality are found;
            // with a quality from the legend, the identifier alone ends it.
            return !(coverageSet && !wanted);
        });

        r.official = IsOutlinedCell(db, dataSet) ? 1 : 0;
        ChartDatabasePtr topDb;
        com::Guid topCell;
        // The cell counts as top cell when the lookup at the position succeeds and returns this
        // very data set; inUse repeats that answer.
        r.isTopCell = GetTopCellAt(nrm2deg(p.x), nrm2deg(p.y), &topDb, &topCell) == com::S_OK && topCell == dataSet ? 1 : 0;
        r.inUse = r.isTopCell;
        if (const auto info = FrontInfo()) {
            const double contour = info->GetSafetyContour(dataSet);
            // The engine's marker for no contour is turned into -1.0, the same value that stands
            // for an unknown safety depth below.
            r.safetyContour = contour == chartengine::kNoSafetyContour ? -1.0 : contour;
        }
        com::Variant depth;
        r.safetyDepth = -1.0;
        // Just the two floating-point types are accepted: a property held as an integer leaves the
        // depth at -1.0.
        if (GetViewProperty(7, &depth) == com::S_OK && (depth.vt() == com::VT_R4 || depth.vt() == com::VT_R8))
            r.safetyDepth = depth.toDouble().value_or(-1.0);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orveld
