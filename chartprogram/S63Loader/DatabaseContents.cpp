// The installed-cell state of a chart database: the state file per database and the chart engine's own
// list of its cells.
#include "chartprogram/S63Loader/S63Manager.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/detail/EngineAccess.h"
#include "chartprogram/S63Loader/detail/TextLines.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

constexpr const char* kContentsHeader = "Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;";
constexpr std::size_t kFileNameOffset = 60;
constexpr std::size_t kFileNameLength = 256;

// The state file of "(...)" database names; empty for any other name, and for one whose inner part could
// lead the path elsewhere (a separator, "..", a control character).
fs::path contentsFile(const std::string& name) {
    if (name.size() < 3 || name.front() != '(' || name.back() != ')') return {};
    const std::string inner = name.substr(1, name.size() - 2);
    if (inner.find("..") != std::string::npos) return {};
    for (char c : inner) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return {};
    }
    return os::mapPath("S63SYS\\" + inner + " contents.csv");
}

// A FILETIME (100 ns since 1601-01-01 UTC) as a date value; false when it is no time.
bool fileTimeToDate(std::int64_t fileTime, double& date) {
    if (fileTime < 0) return false;
    constexpr double kTicksPerDay = 864000000000.0;
    constexpr double kDaysFrom1601To1899 = 109205.0;
    date = static_cast<double>(fileTime) / kTicksPerDay - kDaysFrom1601To1899;
    return true;
}

}  // namespace

int S63Manager::ReadDatabaseContents(const std::string& name, DatabaseStateMap& state) {
    try {
        const fs::path file = contentsFile(name);
        std::error_code ec;
        if (file.empty() || !fs::is_regular_file(file, ec)) return s63::kContentsFormatError;
        if (!detail::createDatabaseObject()) return s63::kContentsFormatError;
        // A database the chart engine does not know has no cells to compare with.
        if (!detail::openDatabaseByName(name)) return s63::kSuccess;
        state.clear();
        std::vector<std::string> lines;
        if (!detail::loadTextLines(file.string(), lines) || lines.empty() || lines.front() != kContentsHeader)
            return s63::kBaseMediaDatabaseError;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            S57_VerifyData record;
            const int r = ParseContentsLine(record, lines[i]);
            if (r < 0) return r;
            state[record.Name] = record;
        }
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::SaveDatabaseContents(const std::string& name, const DatabaseStateMap& state) {
    try {
        const fs::path file = contentsFile(name);
        if (file.empty()) return s63::kContentsFormatError;
        std::string text = std::string(kContentsHeader) + "\r\n";
        for (const auto& [cell, record] : state) {
            const std::string line = FormatContentsLine(record);
            if (!line.empty()) text += line + "\r\n";
        }
        // A file that cannot be written in full leaves the old one as it was.
        return os::writeFileAtomically(file, text) ? s63::kSuccess : -12;
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::RefreshDatabaseState(const std::string& name, DatabaseStateMap& state, LoadThreadHost* thread) {
    try {
        if (!detail::createDatabaseObject()) return -41;
        const chartengine::ChartDatabasePtr db = detail::openDatabaseByName(name);
        if (!db) return s63::kSuccess;
        state.clear();
        const auto cells = db->Cells();
        const int count = static_cast<int>(cells.size());
        int i = 0;
        for (const auto& cell : cells) {
            ++i;
            if (i % 10 == 0 && thread) thread->ReportStateProgress(i, count);
            // The cell's information record and update property, from the one walk over the cells.
            const com::ByteArray info = chartengine::CellInformation(cell);
            if (info.empty()) continue;
            const std::string fileName = info.textAt(kFileNameOffset, kFileNameLength);
            S57_VerifyData record;
            const auto dot = fileName.rfind('.');
            record.Extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
            record.Name = fileName;
            if (!record.Extension.empty()) {
                const std::string withDot = "." + record.Extension;
                for (auto at = record.Name.find(withDot); at != std::string::npos; at = record.Name.find(withDot))
                    record.Name.erase(at, withDot.size());
            }
            record.Edition = record.BaseEdition = info.uint16At(chartengine::info::kEdition16);
            record.Update = record.BaseUpdate = info.uint16At(chartengine::info::kUpdate16);
            if (const com::Variant update = chartengine::CellUpdateProperty(cell); update.vt() == com::VT_UI4)
                record.Update = update.toInt32().value_or(record.Update);
            if (fileTimeToDate(info.int64At(chartengine::info::kIssueDate), record.IssueDate) &&
                fileTimeToDate(info.int64At(chartengine::info::kUpdateDate), record.UpdateDate))
                state[record.Name] = record;
        }
        return s63::kSuccess;
    } catch (...) {
        return s63::kException;
    }
}

int S63Manager::DeleteCellFromDatabase(const std::string& database, const std::string& cellName) {
    try {
        if (database.empty() || cellName.empty() || database.size() <= 4 || database.compare(0, 4, "(S63") != 0)
            return s63::kUnspecified;
        DatabaseStateMap state;
        const int r = ReadDatabaseContents(database, state);
        if (r < 0) return r;
        if (state.erase(cellName) == 0) return s63::kSuccess;
        return SaveDatabaseContents(database, state);
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
