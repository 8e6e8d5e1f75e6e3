// Reads one S-57 cell (base file and its updates .001, .002 ... beside it, applied in order by GDAL's
// OGR S-57 driver) into plain objects in engine units. Internal to the chart engine.
//
// Thread safety: any thread; GDAL is set up once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartTypes.h"

namespace orveld::chartengine::detail {

struct FeatureIdentity {
    std::uint16_t agency = 0;
    std::uint32_t number = 0;
    std::uint16_t subdivision = 0;
};

// What a cell file's own DSID record says of it (an update file's, not the cell's after updates).
struct DataSetIdentity {
    std::int32_t edition = 0;           // EDTN (0 in a cancellation update)
    std::int32_t update = 0;            // UPDN
    std::string issueDate;              // ISDT "YYYYMMDD", empty when blank
    std::string updateDate;             // UADT "YYYYMMDD", empty when blank (as in every update file)
};

struct ImportedCell {
    CellRecord record;                  // id and objectCount unset
    DataSetIdentity identity;           // the DSID as read, after the updates beside the base were applied
    DataSetParameters parameters;       // from the DSPM field of the DSID record
    std::vector<GeoObject> objects;     // ids unset
    std::vector<CoveragePolygon> coverage;
    std::vector<std::string> warnings;   // GDAL's warnings while reading (at most 100)
    // S-57 feature relations, parallel to objects: the object's long name (LNAM) and the long names it
    // refers to with their relationship indicator (FFPT RIND: 1 master, 2 slave, 3 peer).
    std::vector<std::string> longNames;
    std::vector<std::vector<std::pair<std::string, int>>> references;
    // The S-57 feature object identifier (FOID: AGEN, FIDN, FIDS) of each object, parallel to objects.
    std::vector<FeatureIdentity> identities;
};

// Points GDAL at the S-57 tables (S57_CSV) and registers the drivers; false with a reason when the
// tables are missing.
bool setUpGdal(std::string* error);

// false with a clear message in *error when the file is not a readable S-57 cell (unreadable record,
// failed update, another product such as S-101, no objects).
bool readS57Cell(const std::filesystem::path& baseFile, ImportedCell& out, std::string* error);

// Reads one cell file on its own (a base cell without the updates beside it, or an update file) and gives
// its DSID. false with a message in *error as readS57Cell words it when the file is not a readable S-57
// file of the ENC product.
bool readS57Identity(const std::filesystem::path& file, DataSetIdentity& out, std::string* error);

}  // namespace orveld::chartengine::detail
