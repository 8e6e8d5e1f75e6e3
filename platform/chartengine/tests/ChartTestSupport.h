// Shared helpers of the chart engine tests: the S-57 test cells and a database with all of them
// imported once per test program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"

namespace orveld::chartengine::testsupport {

// Every base cell (*.000) below testdata/enc, sorted by path.
std::vector<std::filesystem::path> allTestCells();
std::filesystem::path cellPath(const std::string& relativeToEnc);
// A fresh temporary folder removed at exit.
std::filesystem::path tempFolder(const std::string& tag);
// Database with every test cell imported (built once); failures of the import per file name.
struct SharedDatabase {
    ChartDatabasePtr db;
    std::map<std::string, std::string> refused;   // file path -> message
};
const SharedDatabase& sharedDatabase();

// Object counts per class code as GDAL's S-57 driver reports them (UPDATES=APPLY or IGNORE).
std::map<int, int> gdalClassCounts(const std::filesystem::path& cell, bool applyUpdates);

}  // namespace orveld::chartengine::testsupport
