/*
 * Builds set definitions by taking a base layout and changing its name and, for second sets, its
 * numbers. The chart program's layouts are fetched anew for each call and altered as copies, while
 * the seadpt layout is written out here. Nothing is opened or created; callers hand the results to
 * the engine.
 */
#include "repair/RepairFileSets.h"

#include "chartprogram/userobjects/UserDatabaseSets.h"

namespace orveld::repair {
namespace {

// The chart program's sets, named by the object database's own table.
UserDatabaseSets chartProgramSets() {
    const DatabaseFileNames names{"id", "point", "info", "aisinfo"};
    return userDatabaseSets(names);
}

isam::SetDefinition named(isam::SetDefinition d, const std::filesystem::path& name) {
    d.name = name;
    return d;
}

}  // namespace

isam::SetDefinition ObjectSetAt(const std::filesystem::path& name) { return named(chartProgramSets().objects, name); }
isam::SetDefinition PointSetAt(const std::filesystem::path& name) { return named(chartProgramSets().points, name); }
isam::SetDefinition InfoSetAt(const std::filesystem::path& name) { return named(chartProgramSets().info, name); }
isam::SetDefinition AisSetAt(const std::filesystem::path& name) { return named(chartProgramSets().ais, name); }

isam::SetDefinition SeadptSetAt(const std::filesystem::path& name) {
    isam::SetDefinition d;
    d.name = name;
    d.dataFileNumber = kSeadptFile;
    d.recordLength = kSeadptFixedPart;
    d.variableLength = true;
    d.fileMode = isam::kModeVariable;
    // Each segment gives offset and length. The second ends at byte 4 + 2 = 6, the end of the
    // fixed part, so the key does not reach into the variable part.
    d.indexes = {{kSeadptIndex,
                  false,
                  {{2, 2, isam::SegmentMode::SignedInteger}, {4, 2, isam::SegmentMode::SignedInteger}}}};
    return d;
}

namespace {

isam::SetDefinition movedBy(isam::SetDefinition d, const std::filesystem::path& name, int offset) {
    d.name = name;
    d.dataFileNumber += offset;
    // Data file and indexes move by the same offset, so they keep their distance: points at 4 with
    // index 5 become 34 and 35.
    for (isam::IndexDefinition& ix : d.indexes) ix.number += offset;
    return d;
}

}  // namespace

isam::SetDefinition KeptPointSet(const std::filesystem::path& folder) {
    return movedBy(chartProgramSets().points, folder / "Data_Kept" / "point", kKeptSetOffset);
}
isam::SetDefinition KeptInfoSet(const std::filesystem::path& folder) {
    return movedBy(chartProgramSets().info, folder / "Data_Kept" / "info", kKeptSetOffset);
}

isam::SetDefinition NewSetLike(const isam::SetDefinition& source, const std::filesystem::path& name) {
    // Works on a copy, so the source definition stays usable beside the new one: data file 4
    // becomes 24, with the same record layout and key segments.
    isam::SetDefinition d = source;
    d.name = name;
    d.dataFileNumber += kNewSetOffset;
    for (isam::IndexDefinition& ix : d.indexes) ix.number += kNewSetOffset;
    return d;
}

}  // namespace orveld::repair
