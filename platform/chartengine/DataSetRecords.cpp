/*
 * Turns cell names into fixed 16-byte keys and back, and packs a cell's catalogue data into a byte
 * record of fixed layout. DataSetKeys gives the keys of the database's cells, if wanted only of
 * those whose extent meets a cover. GetDataSetRecord takes such a key, recovers the name, looks
 * the cell up and builds its record. A key carries nothing but the name, so each request searches
 * for the cell again.
 */
#include "platform/chartengine/DataSetRecords.h"

#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/GeoCover.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::chartengine {

DataSetKey MakeDataSetKey(std::string_view cellName)
{
    DataSetKey key{};
    // A name longer than eight characters is cut; a shorter one leaves zero bytes, which
    // DataSetKeyName takes as its end. An empty name leaves byte 8 zero, so IsDataSetKey refuses
    // the key.
    for (std::size_t i = 0; i < 8 && i < cellName.size(); ++i) key[8 + i] = static_cast<std::uint8_t>(cellName[i]);
    return key;
}

bool IsDataSetKey(const std::array<std::uint8_t, 16>& id)
{
    for (std::size_t i = 0; i < 8; ++i)
        if (id[i] != 0) return false;
    return id[8] != 0;
}

std::string DataSetKeyName(const std::array<std::uint8_t, 16>& id)
{
    std::string name;
    for (std::size_t i = 8; i < 16 && id[i] != 0; ++i) name.push_back(static_cast<char>(id[i]));
    return name;
}

std::int32_t dataSetBand(std::int32_t intendedUsage, std::string_view cellName)
{
    // Overview, General, Coastal, Approach, Harbour, Berthing: the bits of the band mask.
    static constexpr std::int32_t kBits[] = {0, 2, 3, 5, 6, 7};
    if (intendedUsage >= 1 && intendedUsage <= 6) return kBits[intendedUsage - 1];
    // With usage 0 and the name "GB5X01NE", the digit 5 picks index 4, which is band 6.
    if (cellName.size() >= 3 && cellName[2] >= '1' && cellName[2] <= '6') return kBits[cellName[2] - '1'];
    return 0;
}

com::ByteArray makeDataSetRecord(const CellRecord& c)
{
    com::ByteArray b(kDataSetRecordSize);
    b.setInt32(dataset::kBounds, c.extent.lon1);
    b.setInt32(dataset::kBounds + 4, c.extent.lat1);
    b.setInt32(dataset::kBounds + 8, c.extent.lon2);
    b.setInt32(dataset::kBounds + 12, c.extent.lat2);
    b.setInt32(dataset::kScale, c.compilationScale);
    b.setInt32(dataset::kBand, dataSetBand(c.intendedUsage, c.name));
    b.setUint16(dataset::kEdition, static_cast<std::uint16_t>(c.edition));
    b.setUint16(dataset::kUpdate, static_cast<std::uint16_t>(c.updateNumber));
    b.setInt64(dataset::kUpdateDate, s57DateToFileTime(c.updateDate));
    b.setInt64(dataset::kIssueDate, s57DateToFileTime(c.issueDate));
    b.setInt32(dataset::kAgency, c.agency);
    b.setInt32(dataset::kGroup, c.agency);
    // Edition 3 with update 12 of cell GB5X01NE reads "GB5X01NE_E3U12".
    const std::string text = c.name + "_E" + std::to_string(c.edition) + "U" + std::to_string(c.updateNumber);
    b.setText(dataset::kText, text, dataset::kTextSize);
    b.setText(dataset::kFileName, c.fileName, dataset::kTextSize);
    b.setInt32(dataset::kUsage, c.intendedUsage);
    return b;
}

std::vector<DataSetKey> ChartDatabase::DataSetKeys(const GeoCover* cover) const
{
    std::vector<DataSetKey> keys;
    for (const CellRecord& c : Cells()) {
        // A null cover means no filter, while a cover without rectangles matches no cell and gives
        // an empty list.
        if (cover) {
            bool meets = false;
            for (const GeoRect& r : cover->rects()) meets = meets || cross__GeoRect_GeoRect(r, c.extent);
            if (!meets) continue;
        }
        keys.push_back(MakeDataSetKey(c.name));
    }
    return keys;
}

com::HRESULT ChartDatabase::GetDataSetRecord(const DataSetKey& key, com::ByteArray& out) const
{
    if (!IsOpen()) return com::E_UNEXPECTED;
    if (!IsDataSetKey(key)) return com::E_INVALIDARG;
    // A well-formed key whose cell is not found gets the same error as a malformed one; out is
    // written only on success.
    const auto cell = CellByName(DataSetKeyName(key));
    if (!cell) return com::E_INVALIDARG;
    out = makeDataSetRecord(*cell);
    return com::S_OK;
}

}  // namespace orveld::chartengine
