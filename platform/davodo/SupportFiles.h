// The support files of an information-overlay cell: the texts and pictures its notices name in TXTDSC,
// NTXTDS and PICREP (lists cut at blanks, commas and semicolons). The build keeps their bytes in the
// store's table SupportFiles(name, bytes), so a workspace answers them by name (SencFeatures.h).
// A name is taken only when it is a plain file name (no separator, no ".."); the file is found in the
// cell's folder in any letter case and kept when it is at most kSupportFileMaxSize bytes.
//
// Thread safety: one call per database at a time (the build's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::chartengine {
class ChartDatabase;
}

namespace orveld::sdk {

// The file names a notice's attribute text lists.
[[nodiscard]] std::vector<std::string> SplitSupportFileList(std::string_view text);
// The file in folder whose name equals name ignoring letter case; empty when none.
[[nodiscard]] std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name);
// Stores the support files the cell's objects name, found in folders (first match wins), in one
// transaction; names already stored are kept. The number of files stored; -1 when the store refused.
std::int32_t StoreSupportFiles(chartengine::ChartDatabase& db, std::int64_t cellId, const std::vector<std::filesystem::path>& folders);

}  // namespace orveld::sdk
