// The manual-update calls of the engine's ManualUpdate object: staging, commit and reject over the attached
// database's store (ManualUpdateStore.h).
#include <algorithm>

#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld::chartengine {

com::HRESULT ManualUpdate::EnumDataSets(std::vector<ObjectIdentifier>& out) const
{
    // Cleared before the database check, so the caller gets an empty list on failure, not the old
    // one.
    out.clear();
    if (!m_database) return com::E_UNEXPECTED;
    for (const std::string& name : ManualUpdateDataSets(*m_database)) out.push_back(MakeDataSetKey(name));
    return com::S_OK;
}

com::HRESULT ManualUpdate::EnumUpdateRecords(const ObjectIdentifier& dataSet, std::vector<com::ComPtr<ChartObject>>& out) const
{
    out.clear();
    if (!m_database) return com::E_UNEXPECTED;
    const std::string cell = ObjectIdentifierCell(dataSet);
    if (cell.empty()) return com::E_INVALIDARG;
    // The reference is not const, so that the attributes can be moved out of the returned records
    // further down.
    for (ManualUpdateRecord& r : ManualUpdateRecords(*m_database, cell)) {
        GeoObject object;
        object.classCode = r.classCode;
        // A record whose geometry does not decode is still listed, with the object's default
        // geometry. Deletes and attribute changes can be staged without any geometry.
        if (const auto g = decodeMetricsBlob(r.geometry.data(), r.geometry.size())) object.geometry = *g;
        object.primitive = static_cast<Primitive>(r.primitive);
        object.attributes = std::move(r.attributes);
        auto record = com::makeComObject<ChartObject>(std::move(object), r.id, r.master, std::vector<ObjectIdentifier>{},
                                                      S57Dictionary::instance());
        // The flags and the id of the changed object are set apart from the object itself, whose
        // own id is that of the update record.
        record->SetUpdateRecord(r.flags, r.target);
        out.push_back(std::move(record));
    }
    return com::S_OK;
}

// Checks the request completely before the push_back at the end, so a refused call leaves the
// staged list unchanged. Two ids are involved: target names the chart object concerned, recordId
// names this update and is what the caller receives as newId.
com::HRESULT ManualUpdate::Update(const ObjectIdentifier* dataSet, const ObjectIdentifier& objectId, std::int32_t operation,
                                  std::int32_t classCode, const std::vector<ObjectAttribute>& attributes, std::int32_t primitive,
                                  const com::ByteArray* geometry, ObjectIdentifier& newId)
{
    newId = {};
    if (!m_database) return com::E_UNEXPECTED;
    if (!engineObjectAvailable(EngineClass::ManualUpdateCall, "Update")) return com::E_FAIL;
    if (operation < kManualAdd || operation > kManualModifyMetrics) return com::E_INVALIDARG;
    ManualUpdateCall call;
    call.operation = operation;
    call.classCode = classCode;
    call.primitive = primitive;
    call.attributes = attributes;
    if (operation == kManualAdd) {
        // A local add goes to the scale-independent data set; one from a notice to the chart of the notice.
        const std::string cell = dataSet && !IsNullObjectIdentifier(*dataSet) ? ObjectIdentifierCell(*dataSet) : kScaleIndependentDataSet;
        if (cell != kScaleIndependentDataSet && !m_database->CellByName(cell)) return com::E_INVALIDARG;
        call.dataSet = cell;
        // An added object has no id yet, so a new one is made in its data set and objectId is not
        // used.
        call.target = NewManualUpdateId(cell);
    } else {
        // A component added while its complex object is edited has no id yet: it is added.
        if (IsNullObjectIdentifier(objectId)) return com::E_INVALIDARG;
        // The staged calls are searched as well, so that an object which so far exists only as a
        // staged add can be changed before Commit writes it.
        const bool staged = std::any_of(m_staged.begin(), m_staged.end(), [&](const ManualUpdateCall& c) { return c.target == objectId; });
        if (!staged && !m_database->HasObjectIdentifier(objectId)) return com::E_INVALIDARG;
        call.dataSet = ObjectIdentifierCell(objectId);
        call.target = objectId;
    }
    if (operation == kManualAdd || operation == kManualModifyMetrics) {
        // Decoded here only to check it; the call keeps the original bytes. The other operations
        // accept a null geometry.
        if (!geometry || !decodeMetricsBlob(geometry->data(), geometry->size())) return com::E_INVALIDARG;
    }
    if (geometry) call.geometry = geometry->bytes();
    // Has to follow the branches above, since both of them set call.dataSet.
    call.recordId = NewManualUpdateId(call.dataSet);
    newId = call.recordId;
    m_staged.push_back(std::move(call));
    return com::S_OK;
}

com::HRESULT ManualUpdate::AddRelation(const ObjectIdentifier*, const ObjectIdentifier& parentId, const ObjectIdentifier& componentId,
                                       std::int32_t, std::int32_t)
{
    if (!m_database) return com::E_UNEXPECTED;
    if (!engineObjectAvailable(EngineClass::ManualUpdateCall, "AddRelation")) return com::E_FAIL;
    // Looks up by recordId, the id that Update handed out, and not by target.
    const auto find = [&](const ObjectIdentifier& record) {
        return std::find_if(m_staged.begin(), m_staged.end(), [&](const ManualUpdateCall& c) { return c.recordId == record; });
    };
    const auto parent = find(parentId);
    const auto component = find(componentId);
    if (parent == m_staged.end() || component == m_staged.end() || parent == component) return com::E_INVALIDARG;
    // The link stores the parent's object id, not its record id. If Update gave R1 for an object
    // T1 and R2 for the component, AddRelation with R1 and R2 sets the master of R2 to T1. A
    // second relation for the same component replaces the first.
    component->master = parent->target;
    return com::S_OK;
}

com::HRESULT ManualUpdate::Commit(const ObjectIdentifier*)
{
    if (!m_database) return com::E_UNEXPECTED;
    std::vector<ManualUpdateCall> calls;
    // Taken out before the hook and the write, so after either of them fails the caller must stage
    // the updates again.
    calls.swap(m_staged);
    if (!engineObjectAvailable(EngineClass::ManualUpdateCall, "Commit")) return com::E_FAIL;
    // A component added with its object is written after it, so that its relation finds the object.
    std::stable_partition(calls.begin(), calls.end(), [](const ManualUpdateCall& c) { return !c.master || c.operation != kManualAdd; });
    // If a component add A with a master, an object add B without one and a change C were staged
    // in that order, they arrive here as B, C, A. The partition is stable, so each group keeps its
    // staging order.
    return CommitManualUpdateCalls(*m_database, calls);
}

com::HRESULT ManualUpdate::Reject(std::int32_t mode, const ObjectIdentifier& dataSet, const ObjectIdentifier* objectId)
{
    if (!m_database) return com::E_UNEXPECTED;
    if (!engineObjectAvailable(EngineClass::ManualUpdateCall, "Reject")) return com::E_FAIL;
    const std::string cell = ObjectIdentifierCell(dataSet);
    if (cell.empty()) return com::E_INVALIDARG;
    // Acts on the updates held by the database and leaves the staged calls alone. A null objectId
    // becomes nullopt, and mode is passed on unchecked.
    return RejectManualUpdates(*m_database, mode, cell, objectId ? std::optional<ObjectIdentifier>(*objectId) : std::nullopt);
}

void ManualUpdate::Abandon()
{
    m_staged.clear();
}

com::HRESULT ManualUpdate::GetDictionary(const S57Dictionary*& out) const
{
    out = nullptr;
    if (!m_database) return com::E_UNEXPECTED;
    // The dictionary does not come from the attached database, which is only a precondition here.
    // The pointer refers to the shared instance, so the caller must not delete it.
    out = &S57Dictionary::instance();
    return com::S_OK;
}

}  // namespace orveld::chartengine
