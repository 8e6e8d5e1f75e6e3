// The walk over the stored objects of one kind, the labels, the route in the route buffer, the outline
// of a highlighted object and the chart layer's sequence (see UserObjectDrawing.h).
#include "chartprogram/userobjects/UserObjectDrawing.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QStaticText>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orveld {
namespace {

namespace st = isam::status;
using namespace detail;

// Kept screen points of the objects' second positions go under their kind with this bit set.
constexpr std::uint16_t kSecondPositions = 0x8000;
// A measured length must exceed these limits before recountObject stores it. Lengths are stored in
// tenths of a nautical mile, so a track that passes its limit stores at least 1.
constexpr double kTrackRecountNm = 0.1;
constexpr double kLineRecountNm = 0.01;

// Keeps the last decimal digit: 31 gives 1, 23 gives 3, 10 gives 0. Values below 10, negative ones
// included, come back unchanged.
int reducedBelowTen(int type) {
    while (type >= 10) type -= 10;
    return type;
}

bool colourShown(int type, std::uint32_t mask) {
    const int t = reducedBelowTen(type);
    // Type 23 reduces to 3 and tests bit 2 of the mask. Types 10, 20 and 30 reduce to 0 and fail
    // whatever the mask holds.
    return t >= 1 && t <= 32 && (mask & (1u << (t - 1))) != 0;
}

// The length of an object's points (NM): rhumb lines, and for tracks without segments longer than 10 NM.
double measuredLength(std::uint32_t id, int kind, int& count) {
    const std::vector<UserPointRecord> points = pointsOf(id);
    // The count covers the points of skipped segments too, so it can be compared with the number
    // of point records.
    count = static_cast<int>(points.size());
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        double d = 0, b = 0;
        RhumbLineDistanceBearingFast(d, b, engineOf(points[i - 1].latitude(), points[i - 1].longitude()),
                                     engineOf(points[i].latitude(), points[i].longitude()));
        // A skipped segment loses its own distance and the next one starts from its far end. Track
        // points at 0, 4, 18 and 20 NM along a line give 4 + 2 = 6 NM; the same points in a line
        // object give 20.
        if (!std::isfinite(d) || (kind == kObjectTrack && d > 10)) continue;
        total += d;
    }
    return total;
}

// After a track or line was drawn: a stored point count or length that disagrees with the point records
// is recounted from the records read and rewritten. Nothing is deleted here (a track whose points were
// drawn off the screen is still whole).
void recountObject(int code, int kind, std::uint32_t id) {
    ObjectDatabase& db = objectDatabase();
    WalkState& w = walkState();
    // Pick codes start at 200 and must not write to the database from here.
    if (code >= 200 || (kind != kObjectTrack && kind != kObjectLineOrArea)) return;
    // A partial read would store too small a count, and while points are being edited the records
    // need not match the object.
    if (!w.readComplete || chartInputState().EditPointCount != 0) return;
    if (kind == kObjectTrack && id == runningTrackId()) return;
    UserObjectRecord& cur = db.records().object;
    // The walk filled the shared record before DrawUserObject ran. It is checked again here so
    // that a record replaced in between is not rewritten with this object's figures.
    if (cur.id() != id || cur.kind() != kind) return;
    const int records = w.pointsRead;
    // A zero count or length forces a new measurement even when the count agrees. checkTrackValues
    // relies on this when it sets a doubtful value to zero.
    if (cur.pointCount() == records && cur.pointCount() != 0 && cur.length() != 0) return;
    int counted = records;
    // The length added up while drawing is used when there is one; otherwise the points are read a
    // second time.
    const double lengthNm = w.lengthAccumulated ? w.lengthNm : measuredLength(id, kind, counted);
    const double threshold = kind == kObjectTrack ? kTrackRecountNm : kLineRecountNm;
    UserObjectRecord updated = cur;
    updated.setPointCount(static_cast<std::uint16_t>(std::clamp(records, 0, 0xFFFF)));
    if (records > 1 && lengthNm > threshold)
        updated.setLength(static_cast<std::uint16_t>(std::clamp(lengthNm * 10, 0.0, 65535.0)));
    // A track with a single point keeps length 0, and one with more than 65535 records never
    // equals its clamped count, so both get this far on every draw. Comparing first avoids a
    // database write with each chart picture.
    if (updated == cur) return;
    // The shared record is changed along with the stored one, because the track total and the
    // selection row read it after this call.
    cur = updated;
    (void)rewriteObject(cur);
}

// The sanity check of a track's stored values while the past-track window shows the totals.
void checkTrackValues(UserObjectRecord& cur) {
    const WalkState& w = walkState();
    // The walk sets the counter to -1 before it draws an object, so a value of 0 or less means
    // there is no point count to judge by.
    if (w.pointCounter <= 0) return;
    if (cur.length() == 0 && !(w.lengthNm > 0)) return;
    // Fewer than 10 points over more than 10 NM is taken as a wrong count. The zero is not final:
    // recountObject, called next, sees it and counts again.
    if (cur.pointCount() < 10 && (cur.length() > 100 || w.lengthNm > 10)) cur.setPointCount(0);
    // The stored value is in tenths, so the tolerance is 1 NM: 250 stored against 23.5 NM measured
    // differs by 15 and is cleared, while 24.5 NM differs by 5 and stays.
    if (std::fabs(double(cur.length()) - 10.0 * w.lengthNm) > 10) cur.setLength(0);
}

// Labels are drawn from laid-out texts kept per text and font: thousands of labels are redrawn with every
// chart picture, and laying a text out costs far more than drawing it. The font's ascent is kept with them.
void drawLabelText(QPainter& c, int x, int baselineY, const std::string& text, std::uint32_t ink) {
    // When the overlay routine returns true the label is finished, and nothing is laid out or
    // cached for it.
    if (chartOverlayRoutines().OwnLabel(c, x, baselineY, text, ink)) return;
    struct Key {
        std::string text;
        int pixelSize = 0;
        double pointSize = 0;
        int weight = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // The point size is left out of the hash but not out of the comparison, so fonts that
        // differ only there share a bucket and still get their own entries.
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.text) ^ (std::size_t(k.pixelSize) << 20) ^ (std::size_t(k.weight) << 40);
        }
    };
    struct Laid {
        QStaticText text;
        double ascent = 0;
    };
    static std::unordered_map<Key, Laid, KeyHash> cache;
    static Key key;   // reused: a look-up allocates nothing once its text buffer has grown
    constexpr std::size_t kMaxCached = 20000;
    const QFont& font = c.font();
    // The family stays the painter's default; size and weight are what the labels change.
    key.text.assign(text);
    // Qt reports -1 for the pixel size of a font set in points and -1 for the point size of one
    // set in pixels, so both are needed to tell fonts apart.
    key.pixelSize = font.pixelSize();
    key.pointSize = font.pointSizeF();
    key.weight = static_cast<int>(font.weight());
    auto it = cache.find(key);
    if (it == cache.end()) {
        // A full cache is emptied as a whole rather than by age; the labels still in use are laid
        // out again as they are next drawn.
        if (cache.size() >= kMaxCached) cache.clear();
        // The program's 8-bit texts, as the canvas writes them.
        QStaticText laidOut(os::toQString(text));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out with the font it will be drawn in. Drawing it with another font would make Qt
        // do the layout again, which is why the font is part of the key.
        laidOut.prepare(QTransform(), font);
        it = cache.emplace(key, Laid{std::move(laidOut), QFontMetricsF(font).ascent()}).first;
    }
    chartOverlayRoutines().OwnDrawing(c);
    // Only the pen changes for the text: it is put back rather than the whole state saved.
    const QPen previous = c.pen();
    c.setPen(colourOf(ink));
    // drawStaticText places the top left corner, not the baseline. With the baseline at 100 and an
    // ascent of 12 the text starts at 88.
    c.drawStaticText(QPointF(x, baselineY - it->second.ascent), it->second.text);
    c.setPen(previous);
}

// Rows are gathered only while the select mode equals the kind being walked. Routes add none here,
// though their mode still moves on at the end of the walk.
void addSelectionRow(int kind, const UserObjectRecord& record) {
    ObjectPickState& p = objectPickState();
    if (p.ObjectSelectMode == kind && kind != 2) objectSelection().AddObjectRow(record);
}

}  // namespace

// Copies each kept record into the shared object record and then takes one of two ways. Tracks,
// routes and lines go to DrawUserObject, which also does their picking; symbols and the other
// two-position shapes are filtered, picked and drawn here. A hit or a deletion ends the walk
// early. With a null canvas the picks, recounts and selection rows still happen.
void DrawUserObjectList(QPainter* canvas, int code) {
    const ObjectDrawingState& S = objectDrawingState();
    if (S.scaleDenominator == 0) return;
    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen()) return;
    std::optional<ScreenPointPass> pass;
    if (const MapView* view = MainChartView()) pass.emplace(*view);
    ObjectPickState& P = objectPickState();
    // A hit left over from an earlier pick would otherwise end this walk after its first object.
    P.hitFlag = false;
    const DisplayFilterValues& F = userDataState().filter;
    int k = code;
    // The steps run from high to low so that one pass reaches the kind: 310 gives 10, 103 gives 3,
    // and 502 goes through 102 to 2.
    if (k > 400) k -= 400;
    if (k > 300) k -= 300;
    if (k > 200) k -= 200;
    if (k > 100) k -= 100;
    if (k == kObjectTrack && !S.TrackBtn) return;
    // Symbol labels take whatever font the painter has, so it is set once before the loop. It is
    // not put back, and later drawing on the same painter starts with it.
    if (k == kObjectSymbol && canvas) {
        QFont font = canvas->font();
        font.setPixelSize(std::max(1, static_cast<int>(S.textScale * 15)));
        font.setBold(true);
        canvas->setFont(font);
    }
    PastTrackWindowState& pastTrack = pastTrackWindow();
    if (code == 101) {
        pastTrack.trackCount = 0;
        pastTrack.totalLengthNm = 0;
    }
    R_typ& route = *EditedRoute();
    const bool selectionInForce = !F.showAll;
    // 105 gives 1, 305 gives 3 and 405 gives 4. For kinds above 4 a plain code or an edit pick
    // gives 0 or 2, and the loop does nothing with those objects.
    const int modifier = code / 100;
    // Without append, a route selection starts at the id in the route buffer and stops after the
    // first route it hands to DrawUserObject. With append set it goes through the routes from the
    // beginning.
    const auto startKey = code == 402 && route.append == 0 ? ObjectKey(kObjectRoute, route.id) : ObjectKey(std::uint16_t(k), 0);
    UserObjectRecord& cur = db.records().object;
    WalkState& w = walkState();

    // The 2-pixel pens of the object types, made once a walk: thousands of objects take one of a few.
    std::array<std::optional<QPen>, 32> typePens;
    // Types outside 0 to 31 share the pen at the nearer end. The reference stays valid for the
    // walk because the array never moves its elements.
    const auto typePen = [&](int type) -> const QPen& {
        const std::size_t t = std::size_t(std::clamp(type, 0, 31));
        if (!typePens[t]) typePens[t].emplace(colourOf(S.colours.byType[t]), 2);
        return *typePens[t];
    };
    // The shared pointer keeps this list alive while objects are rewritten or deleted during the
    // loop.
    const std::shared_ptr<const std::vector<UserObjectRecord>> records = keptObjectsOfKind(static_cast<std::uint16_t>(k));
    for (const UserObjectRecord& record : *records) {
        if (code == 402 && ObjectKey(record.kind(), record.id()) < startKey) continue;
        // DrawObjectLabel and recountObject work from this shared record, so it must be filled
        // before either is called.
        cur = record;
        const std::uint32_t id = record.id();
        const bool shown = k == kObjectTrack && db.IsShownTrack(id);
        if (((k == kObjectTrack && !shown) || k == kObjectSymbol) && S.scaleIndex < 18) {
            const std::int32_t lat = record.firstLatitude(), lon = record.firstLongitude();
            // A view over the 180th meridian has its east edge west of its west edge.
            const bool lonOutside = S.visibleEast >= S.visibleWest ? (lon > S.visibleEast || lon < S.visibleWest)
                                                                   : (lon > S.visibleEast && lon < S.visibleWest);
            // With a view from 170 E to 170 W, longitude 0 is above the east edge and below the
            // west edge and is skipped, while 175 E is kept. Only the object's first position is
            // tested.
            if (lat > S.visibleNorth || lat < S.visibleSouth || lonOutside) continue;
        }
        w.pointCounter = -1;
        w.lengthNm = 0;
        bool drawn = false;
        if (k == kObjectTrack) {
            // Plain drawing and edit picks take tracks without the period test; code 101 and the
            // codes from 301 go through it below.
            if (code != 101 && code < 301) {
                DrawUserObject(canvas, code, false, id);
                drawn = true;
            } else {
                // A shown track passes whatever its date, but it still has to meet the trackAfter
                // condition on the next line.
                const bool inPeriod = shown || InPeriod(record.creationTime(), F.trackFrom, F.trackTo, F.trackAfter);
                if (!inPeriod || F.trackAfter != F.trackNewest) continue;
                if (code == 101) {
                    DrawUserObject(canvas, 1, false, id);
                    // The order matters. The check may zero a doubtful value, recountObject then
                    // measures again, and the total takes the corrected length: a stored 253 adds
                    // 25.3 NM.
                    if (pastTrack.shown) checkTrackValues(cur);
                    recountObject(1, k, id);
                    ++pastTrack.trackCount;
                    pastTrack.totalLengthNm += cur.length() * 0.1;
                } else {
                    DrawUserObject(canvas, code, false, id);
                    // Leaves before a selection row is added for this track.
                    if (P.trackDeletion) break;
                }
                drawn = true;
            }
            if (drawn && code != 101) recountObject(code, k, id);
        } else if (k == kObjectRoute) {
            // The stored copy of the buffered route is passed over unless the buffer's state is 1.
            if (id == route.id && route.state != 1) continue;
            // The state tested is that of the route buffer, not of the record being walked. A
            // hidden route still goes to DrawUserObject, with noDraw set.
            const bool noDraw = S.mainWindowExists && ((!S.routeDisplay[0] && route.state == 0) ||
                                                       (!S.routeDisplay[1] && (route.state == 2 || route.state == 3)));
            DrawUserObject(canvas, code, noDraw, id);
            drawn = true;
            if (code > 400 && route.append == 0) break;
        } else if (k == kObjectLineOrArea) {
            if (!(F.linesShown || !selectionInForce)) continue;
            if (code == 103 || code > 300) {
                const int type = record.type();
                // Types that reduce to 1, such as 1, 11 and 31, pass whatever colours are chosen.
                if (selectionInForce && reducedBelowTen(type) != 1 && !colourShown(type, F.colourMask)) continue;
                // The exceptions are narrower than in the colour test: type 11 passes there but
                // still needs a date in the period here, unless it is the selected line.
                if (!InPeriod(record.creationTime(), F.objectFrom, F.objectTo, F.objectAfter) && id != P.SelectedLineId &&
                    type != 1 && type != 31)
                    continue;
                // From line tool state 2 on, pick codes also run as a plain draw with code 3, so
                // lines are not picked then. Otherwise the selected line alone keeps code 103 in
                // the chart layer's walk.
                if ((code == 103 && id != P.SelectedLineId) || S.LineToolState >= 2) {
                    DrawUserObject(canvas, 3, false, id);
                    recountObject(3, k, id);
                } else {
                    DrawUserObject(canvas, code, false, id);
                    recountObject(code, k, id);
                    if (P.lineDeletion) break;
                }
            } else {
                DrawUserObject(canvas, code, false, id);
                recountObject(code, k, id);
            }
            drawn = true;
        }
        if (P.hitFlag) break;

        if (k > 4 && (modifier == 1 || modifier == 3 || modifier == 4)) {
            const int type = record.type();
            // These objects ignore the symbol button and the colour and period filters, and are
            // drawn during delete and selection picks too if there is a canvas.
            const bool always = ((k == kObjectCircle || k == kObjectRectangle) && (type == 1 || type == 31)) ||
                                k == kObjectIndexLine || (k == kObjectSymbol && type == 1 && record.symbolCode() == 50);
            const bool passes = colourShown(type, F.colourMask) &&
                                InPeriod(record.creationTime(), F.objectFrom, F.objectTo, F.objectAfter);
            if (!((S.SymbolBtn || always) && (!selectionInForce || always || passes))) continue;
            GeoPoint first;
            QPoint s1, s2;
            // The kept screen point is found by the record's index in the list. The pointer
            // difference needs the list element itself; the copy in the shared record would not
            // do.
            const bool projected = projectKept(static_cast<std::uint16_t>(k), static_cast<std::size_t>(&record - records->data()),
                                               record.firstLatitude(), record.firstLongitude(), first, s1);
            // The second position, kept as the first is (its own series of the kind); a symbol has none.
            GeoPoint second;
            bool secondProjected = false;
            if (k != kObjectSymbol)
                secondProjected = projectKept(static_cast<std::uint16_t>(k | kSecondPositions), static_cast<std::size_t>(&record - records->data()),
                                              record.lastLatitude(), record.lastLongitude(), second, s2);
            // Only symbols are dropped for lying outside the chart box. A circle, rectangle or
            // line can reach into view while its first position is off the screen.
            if (!projected || (k <= 5 && !inChartBox(s1.x(), s1.y()))) continue;
            if (modifier == 3 || modifier == 4) {
                // An index line is picked at its second position, the others at their first. The
                // pick area reaches 10 pixels to each side, both ends included.
                const QPoint at = k == kObjectIndexLine ? s2 : s1;
                const bool near = std::abs(at.x() - P.mouseX) <= 10 && std::abs(at.y() - P.mouseY) <= 10;
                const bool ownRoute = k != kObjectIndexLine || record.owningRouteId() == route.id;
                if (near && ownRoute && !chartInputState().PickFound) {
                    if (modifier == 3) {
                        // The delete call names only the file, so it is the read just before it
                        // that chooses the record. If the read fails, nothing is deleted.
                        if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(record.kind(), id), cur.bytes) == st::kOk)
                            (void)isam::IsamDeleteRecord(kObjectsFile);
                        if (k == kObjectIndexLine) {
                            const int slot = record.waypointNumber();
                            if (slot >= 0 && slot < kRouteSlots) route.wp[std::size_t(slot)].ix_line = 0;
                            if (db.RouteReplicationActive) {
                                UserObjectRecord owner;
                                if (db.ReadObject(kObjectRoute, record.owningRouteId(), owner)) {
                                    owner.setType(27);
                                    (void)rewriteObject(owner);
                                }
                                userDataState().routes.replicationCountdown = 3600;
                            }
                        }
                        userDataHost().RequestOverlayRedraw();
                        // Ending the walk here limits a deletion pick to one object, since this
                        // branch does not set PickFound.
                        break;
                    }
                    db.records().selectedObject = record;
                    // With QueryBtn off, a selection pick on an index line deletes the line. The
                    // selected object keeps its copy of the record, and the pick still counts as
                    // found.
                    if (k == kObjectIndexLine && !S.QueryBtn) {
                        if (record.owningRouteId() != route.id) break;
                        db.DeleteUserObject(kObjectIndexLine, id);
                        userDataHost().RequestOverlayRedraw();
                    }
                    chartInputState().PickFound = true;
                    break;
                }
            }
            if (canvas && (modifier == 1 || always)) {
                QPainter& c = *canvas;
                if (k == kObjectSymbol) {
                    if (F.symbolsShown || !selectionInForce || always) {
                        c.setPen(typePen(type));
                        chartOverlayRoutines().DrawMarkSymbol(c, record.symbolCode(), type, s1.x(), s1.y());
                        if (record.symbolCode() < 50) DrawObjectLabel(canvas, s1.x() + 10, -1, s1.y() - 7);
                        else DrawObjectLabel(canvas, s1.x() + 8, -1, s1.y() + 12);
                    }
                } else if (F.linesShown || !selectionInForce) {
                    c.setPen(typePen(type));
                    // The drawing routine gets both screen points or none. The geographic
                    // positions go with them either way.
                    const QPoint screens[2] = {s1, s2};
                    chartOverlayRoutines().DrawUserObject(c, first, type, k, second, secondProjected ? screens : nullptr);
                    DrawObjectLabel(canvas, s1.x() + 11, -1, s1.y() + 5);
                }
            }
            if (k == kObjectIndexLine) {
                // Marks the waypoint in whichever buffers hold the line's route, on a null canvas
                // too. Buffers with id 0 are passed over, as is a waypoint number that
                // FindWaypointIndex does not find.
                for (R_typ* r : {&Route1(), &Route2()}) {
                    if (r->id != record.owningRouteId() || r->id == 0) continue;
                    const std::int32_t number = record.waypointNumber();
                    const int slot = FindWaypointIndex(number, *r);
                    if (slot >= 0) r->wp[std::size_t(slot)].ix_line = 1;
                }
            }
            drawn = true;
        }
        // The row is made from the shared record rather than the list element, so it shows a count
        // and length just corrected.
        if (drawn) addSelectionRow(k, cur);
    }
    // Moving 1 to 101 stops collection, so the next walk over the same kind does not add its rows
    // a second time.
    if (P.ObjectSelectMode == k && k >= 1 && k <= 3) P.ObjectSelectMode = k + 100;
}

std::string ObjectLabelText(const UserObjectRecord& o) {
    const SettingsImage& settings = settingsImage();
    const bool showName = settings.get(PastTrackFields::TrackShowName);
    std::string text = o.kind() == kObjectTrack && !showName ? std::string() : o.name();
    // Only tracks and symbols fall back to a date; other unnamed objects keep an empty text, which
    // DrawObjectLabel does not draw.
    if (text.empty() && ((o.kind() == kObjectTrack && showName) ||
                         (o.kind() == kObjectSymbol && settings.get(SettingsFields::obj_show_date)))) {
        const double date = ShipDateValueOf(o.creationTime());
        if (std::isfinite(date) && o.creationTime() != 0) {
            const os::SystemTime t = os::fromDateValue(date);
            char buffer[32];
            // Day, month and two-digit year: 7 March 2024 gives 07/03-24. A creation time of 0
            // gives three dashes instead.
            std::snprintf(buffer, sizeof buffer, "%02d/%02d-%02d", int(t.day), int(t.month), int(t.year % 100));
            text = buffer;
        } else {
            text = "---";
        }
    }
    if (hasInfoText(o.id())) text = text.empty() ? std::string("(!)") : text + " (!)";
    return text;
}

void DrawObjectLabel(QPainter* canvas, int x, int n, int y) {
    const ObjectDrawingState& S = objectDrawingState();
    if (canvas == nullptr) return;
    // The 50 pixels allowed on the left keep a label whose start lies off the chart but whose text
    // may reach into it.
    if (x < -50 || x > S.chartWidth || y < 0 || y > S.chartHeight) return;
    ObjectDatabase& db = objectDatabase();
    const UserObjectRecord& o = db.records().object;
    QPainter& c = *canvas;
    if (n < 0) {
        if (S.scaleIndex > 13) return;
        const std::string text = ObjectLabelText(o);
        if (text.empty() || o.kind() == kObjectRoute) return;
        drawLabelText(c, x, y - 5, text, S.colours.objectLabel);
        return;
    }
    // Waypoint labels need a route in the shared record. DrawEditedRoute sets its id and kind
    // there before it calls.
    if (o.kind() != kObjectRoute) return;
    const R_typ& route = *EditedRoute();
    // Tested before the highlight range, because these numbers are above 999 too. The ETA box
    // replaces the waypoint's number and circle.
    if (n > 1999) {
        chartOverlayRoutines().DrawLabelBox(c, x - 12, y, "ETA", S.colours.etaText, S.colours.etaBox, true);
        return;
    }
    bool highlighted = false;
    if (n > 999) {
        highlighted = true;
        // DrawEditedRoute passes the index plus one, so highlighted index 4 arrives as 1005, is
        // labelled W 5 and comes back to index 4 below.
        n -= 1000;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "W %d", n);
    std::string text = buffer;
    const int index = n - 1;
    if (index >= 0 && index < kMaxRouteWaypoints && !route.wp[std::size_t(index)].remark.empty()) text += " (!)";
    const bool primary = EditedRoute() == &Route1();
    // Its own font: the route is labelled in more than one pass of the chart layer, over the same places.
    QFont font = c.font();
    font.setPixelSize(std::max(1, static_cast<int>(S.textScale * 15)));
    font.setBold(true);
    const std::uint32_t labelColour = primary ? S.colours.primaryRoute : S.colours.secondaryRoute;
    const std::uint32_t circleColour = primary && highlighted ? S.colours.highlight : labelColour;
    c.save();
    c.setBrush(Qt::NoBrush);
    c.setPen(QPen(colourOf(circleColour), 3));
    // Both shapes have their centre at x + 6, y + 12. DrawEditedRoute passes the waypoint's point
    // less 6 and 12, so they sit on the waypoint; changing one offset means changing the others.
    if (primary && index == S.monitoredNextWaypoint) detail::ownShape(c, true, QRect(x - 6, y, 24, 24));
    // At these scales, with either window open, only the larger ring of the next monitored
    // waypoint remains. The restore is repeated because this return comes after the save.
    if ((S.weatherWindowVisible || S.routingWindowVisible) && S.scaleIndex >= 15) {
        c.restore();
        return;
    }
    detail::ownShape(c, true, QRect(x - 2, y + 4, 16, 16));
    c.setPen(QPen(colourOf(labelColour), 3));
    c.setFont(font);
    drawLabelText(c, x + 11, y - 15, text, labelColour);
    c.restore();
}

// Brings the buffered route up to date first: turns, leg turn lengths, the editor's grid and the
// cached screen points. A null canvas stops it there; otherwise legs are drawn, then waypoint
// labels and marks, and for state 1 the critical points.
void DrawEditedRoute(QPainter* canvas) {
    R_typ& route = *EditedRoute();
    const ObjectDrawingState& S = objectDrawingState();
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    for (int i = 0; i < count; ++i) ComputeWaypointTurn(i);
    for (int i = 0; i < count; ++i) UpdateLegTurnLength(i);
    if (S.routeEditorVisible) objectWindowsHost().RepaintWaypointGrid();
    // The cached screen points follow the chart.
    for (int i = 0; i < count; ++i) {
        QPoint s;
        if (project(route.wp[std::size_t(i)].pos, s)) {
            route.wp[std::size_t(i)].screen_x = s.x();
            route.wp[std::size_t(i)].screen_y = s.y();
        }
    }
    if (canvas == nullptr) return;
    QPainter& c = *canvas;
    ChartOverlayRoutines& routines = chartOverlayRoutines();
    const int m = S.routeEditPosition;
    const int drawn = chartInputState().EditPointCount;
    for (int i = 0; i < count - 1; ++i) {
        // With 5 points entered, legs 0 to 2 are drawn and those from 3 on are left out.
        if (route.state == 2 && i >= drawn - 2) continue;
        // The edit position counts from 1. At position 6, legs 3 to 6 are left out, and the label
        // loop below skips waypoint index 5.
        if (route.state == 3 && i >= m - 3 && i <= m) continue;
        bool done = false;
        // The plain leg is drawn whenever the great circle routine is not called or returns false,
        // so a leg is not lost.
        if (route.wp[std::size_t(i)].leg_kind == 1 && route.state >= 2) done = routines.DrawGreatCircleLeg(c, i);
        if (!done) routines.DrawRouteLeg(c, i);
    }
    ObjectDatabase& db = objectDatabase();
    UserObjectRecord& cur = db.records().object;
    const bool primary = EditedRoute() == &Route1();
    const int monitored = S.monitoredNextWaypoint;
    for (int i = 0; i < count; ++i) {
        WP_typ& w = route.wp[std::size_t(i)];
        if (!inChartBox(w.screen_x, w.screen_y) || i == m - 1) continue;
        // Only the id and kind are set; the other fields keep the values of the object handled
        // before. The shared record no longer describes a single stored object after this loop.
        cur.setId(route.id);
        cur.setKind(kObjectRoute);
        int n = i;
        // The ETA number wins when a waypoint is also one of the marked ones. The second route
        // buffer gets plain numbers.
        if (primary && i == S.etaTargetWaypoint) n = i + 2000;
        else if (primary && (i == S.markedWaypoints[0] || i == S.markedWaypoints[1])) n = i + 1000;
        DrawObjectLabel(canvas, w.screen_x - 6, n + 1, w.screen_y - 12);
        if (w.cp_type != 0) {
            // With 5 as the next monitored waypoint, indices 0 to 3 are set. The flag is not
            // cleared in this function.
            if (i < monitored - 1) w.cp_alerted = 1;
            const int style = w.cp_alerted ? 3 : 1;
            if (!(style == 3 && i == S.alertShownWaypoint)) {
                routines.DrawMarkSymbol(c, 10, style, w.screen_x + 10, w.screen_y - 10);
                routines.DrawMarkSymbol(c, 10, style, w.screen_x - 10, w.screen_y - 10);
                routines.DrawMarkSymbol(c, 10, style, w.screen_x - 10, w.screen_y + 10);
                routines.DrawMarkSymbol(c, 10, style, w.screen_x + 10, w.screen_y + 10);
            }
        }
    }
    if (route.state != 1) return;
    const int critical = std::clamp<int>(route.cp_count, 0, kMaxCriticalPoints);
    for (int q = 0; q < critical; ++q) {
        // Critical points live in the same array as the waypoints, from their own first slot on,
        // so the alert comparison below has to add that offset.
        WP_typ& w = route.wp[std::size_t(kFirstCriticalPointSlot + q)];
        if (w.cp_type <= 0) continue;
        QPoint s;
        if (!project(w.pos, s)) continue;
        w.screen_x = s.x();
        w.screen_y = s.y();
        if (!inChartBox(s.x(), s.y())) continue;
        routines.DrawMarkSymbol(c, 25, 1, s.x(), s.y());
        // The side decides the point at the boundary: with 5 monitored, a point with waypoint
        // number 4 is set on side 1 but not on side 0.
        if ((w.ix_side == 1 && w.wp_number <= monitored - 1) || (w.ix_side == 0 && w.wp_number < monitored - 1)) w.cp_alerted = 1;
        const int style = w.cp_alerted ? 3 : 1;
        if (!(style == 3 && kFirstCriticalPointSlot + q == S.alertShownWaypoint)) {
            routines.DrawMarkSymbol(c, 10, style, s.x() + 10, s.y() - 10);
            routines.DrawMarkSymbol(c, 10, style, s.x() - 10, s.y() - 10);
            routines.DrawMarkSymbol(c, 10, style, s.x() - 10, s.y() + 10);
            routines.DrawMarkSymbol(c, 10, style, s.x() + 10, s.y() + 10);
        }
    }
}

void DrawObjectOutline(QPainter* canvas, std::uint32_t id) {
    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen() || id == 0) return;
    UserObjectRecord found;
    // Read into a local record so that the shared current object stays as it was. The record
    // serves only to confirm that the object exists.
    if (isam::IsamReadByKey(kObjectIdIndex, ObjectIdKey(id), found.bytes) != st::kOk) return;
    if (canvas == nullptr) return;
    QPainter& c = *canvas;
    c.save();
    c.setPen(QPen(colourOf(objectDrawingState().colours.highlight), 4));
    c.setBrush(Qt::NoBrush);
    // Drawn in chunks of the 500-point buffer, each chunk joined to the previous one's last point.
    constexpr std::size_t kBuffer = 500;
    std::vector<QPoint> buffer;
    buffer.reserve(kBuffer + 1);
    UserPointRecord p;
    // The index keeps an object's points together, so the first record with another owner ends the
    // loop.
    for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), p.bytes); s == st::kOk && p.owner() == id;
         s = isam::IsamNextRecord(kPointIndex, p.bytes)) {
        QPoint screen;
        if (!project(engineOf(p.latitude(), p.longitude()), screen)) continue;
        buffer.push_back(screen);
        // A full buffer is 501 points, that is 500 segments. An object of 1200 points is stroked
        // as points 1 to 501, 501 to 1001 and 1001 to 1200.
        if (buffer.size() == kBuffer + 1) {
            strokePolyline(c, buffer.data(), static_cast<int>(buffer.size()));
            const QPoint last = buffer.back();
            buffer.clear();
            buffer.push_back(last);
        }
    }
    // A single point, or one carried over with nothing after it, has no segment to draw.
    if (buffer.size() > 1) strokePolyline(c, buffer.data(), static_cast<int>(buffer.size()));
    c.restore();
}

void SetDrawingGeometry(const MapView& view, int scaleIndex) {
    ObjectDrawingState& s = objectDrawingState();
    // Without a window the QSize is invalid and both sides are -1, which makes DrawObjectLabel
    // reject every position.
    const QSize size = view.window ? view.window->ClientSize() : QSize();
    s.chartWidth = size.width();
    s.chartHeight = size.height();
    s.scaleDenominator = view.GetScale();
    s.scaleIndex = scaleIndex;
    GeoRect r;
    // If the view has no visible rectangle, the previous edges stay in force.
    if (view.GetVisibleGeoRect(&r)) {
        const auto units = [](std::int32_t v) { return degreesToRecordUnits(nrm2deg(v)); };
        s.visibleNorth = std::max(units(r.lat1), units(r.lat2));
        s.visibleSouth = std::min(units(r.lat1), units(r.lat2));
        // Latitudes are sorted but longitudes are not: a west edge greater than the east edge is
        // how the walk recognises a view over the 180th meridian.
        s.visibleEast = units(r.lon2);
        s.visibleWest = units(r.lon1);
    }
}

void BeginStoredObjectsWalk() {
    ComputeDisplayFilterValues(userDataState().filter);
    if (objectDatabase().IsOpen()) gatherInfoOwners();
}

void EndStoredObjectsWalk() {
    // The gathered owners serve one sequence of walks; BeginStoredObjectsWalk gathers them again
    // for the next.
    walkState().infoOwnersValid = false;
    PastTrackWindowState& pastTrack = pastTrackWindow();
    // The totals come from the walk with code 101, which also resets them. A sequence without that
    // walk reports the figures of an earlier one.
    if (pastTrack.shown && pastTrack.onTotals) pastTrack.onTotals(TrackTotalText(pastTrack.trackCount, pastTrack.totalLengthNm));
}

// Later walks draw over earlier ones, so the shapes lie lowest, and the selected line and buffered
// routes lie on top.
void DrawStoredObjects(QPainter* canvas) {
    std::optional<ScreenPointPass> pass;
    if (const MapView* view = MainChartView()) pass.emplace(*view);
    BeginStoredObjectsWalk();
    for (int code : {106, 107, 108, 110, 103}) DrawUserObjectList(canvas, code);
    const bool buffered = Route1().count > 0 || Route2().count > 0;
    DrawUserObjectList(canvas, buffered ? 2 : 102);
    DrawUserObjectList(canvas, 101);
    DrawUserObjectList(canvas, 105);
    // Called directly and not through the walk, so the line and period filters do not hide the
    // selected line.
    if (const std::uint32_t line = objectPickState().SelectedLineId; line != 0) DrawUserObject(canvas, 3, false, line);
    for (R_typ* r : {&Route1(), &Route2()}) {
        if (r->id == 0 || r->id == kTemporaryRouteId) continue;
        EditedRouteSwitch use(*r);
        // The pass with code 502 draws nothing and must come first: it loads the buffer, and the
        // next call then draws the route from current data.
        if (r->reload != 0) DrawUserObject(canvas, 502, true, r->id);
        DrawUserObject(canvas, 2, false, r->id);
    }
    EndStoredObjectsWalk();
    if (chartInputState().SelectKind == 2) {
        ObjectSelectionModel& bar = objectSelection();
        bar.collect = false;
        bar.FillObjectList();
    }
}

}  // namespace orveld
