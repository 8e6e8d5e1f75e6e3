// MapView: the danger and caution lists of the anti-grounding workers, the per-database danger objects, and the
// description of a chart object as a TDangerObject.
#include <algorithm>

#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/MapViewObjects.h"
#include "platform/os/Clock.h"

namespace orveld {

namespace {

// The date attributes (DATEND, DATSTA, PEREND, PERSTA) are read as dates, every other one as a number.
bool isDateAttribute(std::int32_t code) { return code == 85 || code == 86 || code == 118 || code == 119; }

// The returned function refers to the object instead of copying it, so it must not outlive the
// object.
DangerAttributeLookup attributesOf(const chartengine::GeoObject& object)
{
    return [&object](std::int32_t code) {
        DangerAttribute a;
        const auto v = object.attribute(code);
        if (!v) return a;
        a.present = true;
        a.value = isDateAttribute(code) ? ObjectDateAttribute(object, code) : v->toDouble();
        return a;
    };
}

}  // namespace

double DangerNow() { return os::toDateValue(os::clock().nowLocal()); }

bool IsNonEncDatabaseName(const std::string& name) { return name == "World" || name == "Professional+"; }

void DescribeObject(TDangerObject& out, const chartengine::GeoObject& object, double now)
{
    out.ObjectClass = object.classCode;
    out.IsArea = object.primitive == chartengine::Primitive::Area ? 1 : 0;
    const DangerAttributeLookup lookup = attributesOf(object);
    bool clearance = false;
    // An object flagged as a clearance keeps its text even when that is empty; the depth fallback
    // below cannot overwrite it.
    out.ValueText = DangerValueText(lookup, &clearance);
    out.ValueIsClearance = clearance ? 1 : 0;
    // A sounding carries its depth as the third coordinate of its points, not as VALSOU.
    if (out.ValueText.empty() && !clearance && object.primitive == chartengine::Primitive::PointSet)
        out.ValueText = SoundingDepthText(object.geometry.depths);
    DangerValidity(lookup, now, &out.NotYetValid, &out.Excluded);
}

// Fills in what it can find and stops there: an unknown handle leaves only the id set, a missing
// object the id and the database name. Fields not reached keep the caller's values.
void DescribeChartObject(TDangerObject* out, const ChartObjectRef& ref)
{
    if (!out) return;
    out->ObjectId = ref.ObjectId;
    const chartengine::ChartDatabasePtr db = ChartDatabaseFromHandle(ref.Database);
    if (!db) return;
    out->DatabaseName = db->Name();
    const bool nonEnc = IsNonEncDatabaseName(out->DatabaseName);
    const auto object = db->GetObjectByIdentifier(ref.ObjectId);
    if (!object) return;
    // Only the two non-ENC names are checked for an excluded data set. A hit skips the
    // description, so class and text stay untouched.
    if (nonEnc && IsExcludedDataSet(db->GetDataSetInfo(object->cellId))) {
        out->Excluded = 1;
        return;
    }
    DescribeObject(*out, *object, DangerNow());
}

bool IsSpecialConditionObject(const chartengine::GeoObject* object)
{
    return object && IsSpecialConditionClass(object->classCode, false);
}

// --- the lists of the view ------------------------------------------------------------------------------------------

void MapView::TakeDangerLists(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions)
{
    std::vector<TDangerObject>* given[2] = {dangers, cautions};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!given[i]) continue;
        // Emptied before the swap, so dangerResults is left empty and a result is handed out once.
        // Swapping moves no elements, which keeps the lock short.
        given[i]->clear();
        if (dangerListLock) {
            std::lock_guard lock(*dangerListLock);
            given[i]->swap(dangerResults[i]);
        } else {
            given[i]->swap(dangerResults[i]);
        }
    }
}

com::HRESULT MapView::CopyDangerObjectsFrom(MapView* source)
{
    if (!source || !Usable() || !source->Usable() || !dangerObjectsLock || !source->dangerObjectsLock) return com::S_FALSE;
    // Copying through a local means the two locks are never held together: two views copying from
    // each other cannot deadlock, and a view may be its own source. If this first step throws, the
    // view's own list is unchanged.
    std::vector<TDatabaseDangerObjects> copy;
    try {
        std::lock_guard lock(*source->dangerObjectsLock);
        copy = source->dangerObjects;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
    try {
        std::lock_guard lock(*dangerObjectsLock);
        dangerObjects.clear();
        dangerObjects = std::move(copy);
    } catch (...) {
        return com::E_UNEXPECTED;
    }
    return com::S_OK;
}

bool MapView::GetDangerObjectInfo(const TDangerObject* object, com::Variant* out) const
{
    if (!object || !out) return false;
    return GetAlertObjectInfo(object->ObjectId, object->DatabaseName, out);
}

// Past the null check, out is emptied first, so a later failure leaves an empty variant. Success
// stores the bytes of a single reference.
bool MapView::GetAlertObjectInfo(const ChartObjectId& objectId, const std::string& databaseName, com::Variant* out) const
{
    if (!out) return false;
    *out = com::Variant();
    chartengine::ChartDatabasePtr draw;
    {
        // Held just for the search; the copied pointer keeps the database alive for the lookups
        // that follow. A matching name with a null drawDatabase ends the search and fails below.
        const auto lock = LockPicture();
        for (const auto& d : databases)
            if (d.name == databaseName) {
                draw = d.drawDatabase;
                break;
            }
    }
    if (!draw || !draw->GetObjectByIdentifier(objectId)) return false;
    // Asked for only once the object is found, because the call enters the database in the handle
    // table, which then holds it until released.
    const std::uint32_t handle = ChartDatabaseHandle(draw);
    if (handle == 0) return false;
    *out = com::Variant::fromBytes(ChartObjectRefsToBytes({ChartObjectRef{handle, objectId}}));
    return true;
}

}  // namespace orveld
