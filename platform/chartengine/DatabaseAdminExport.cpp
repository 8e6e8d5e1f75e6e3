// The database-status export of DatabaseAdmin: what is installed, for the chart maker's update service.
#include "platform/chartengine/DatabaseAdmin.h"

#include <fstream>
#include <system_error>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"

namespace orveld::chartengine {

namespace fs = std::filesystem;

namespace {

// A missing text becomes "-", so a row never shows two tabs in a row and its columns stay
// countable.
std::string orDash(const std::string& text)
{
    return text.empty() ? "-" : text;
}

}  // namespace

com::HRESULT DatabaseAdmin::ExportStatus(const fs::path& path) const
{
    if (path.empty()) return com::E_FAIL;
    DatabaseManager manager(m_registry);
    const std::int32_t count = manager.GetCount();
    if (count < 0) return kAdminRegistryError;

    // The whole report is built in memory first, so a list that fails part way leaves an earlier
    // export file untouched.
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::string folderText;
        std::int32_t edition = 0;
        if (manager.GetName(i, name) != com::S_OK) return kAdminRegistryError;
        (void)manager.GetFolder(i, folderText);
        (void)GetEdition(i, edition);
        const fs::path folder = os::mapPath(folderText);
        std::error_code ec;
        // Opening would create a missing database: a missing one is reported as such.
        std::vector<CellRecord> cells;
        // Stays false when the file is missing and when opening fails. Either way the database
        // keeps its line, marked "not readable" with no cell lines, and the export goes on.
        bool readable = false;
        if (!folderText.empty() && fs::is_regular_file(folder / ChartDatabase::kFileName, ec)) {
            auto db = com::makeComObject<ChartDatabase>();
            if (db->Open(folder, name) == com::S_OK) {
                readable = true;
                cells = db->Cells();
            }
        }
        text += "Database\t" + name + "\tEdition " + std::to_string(edition) + "\t" + orDash(folderText) + "\t" +
                (readable ? std::to_string(cells.size()) + " cells" : std::string("not readable")) + "\r\n";
        for (const CellRecord& c : cells) {
            // Update 7 on a base holding update 5 gives 2; without a base number the count starts
            // at 0 and gives 7. A negative difference is written as 0.
            const std::int32_t applied = c.updateNumber - c.baseUpdateNumber.value_or(0);
            text += "Cell\t" + c.name + "\tEdition " + std::to_string(c.edition) + "\tUpdate " + std::to_string(c.updateNumber) +
                    "\tIssued " + orDash(c.issueDate) + "\tUpdated " + orDash(c.updateDate) + "\tUpdates applied " +
                    std::to_string(applied < 0 ? 0 : applied) + "\r\n";
        }
    }

    std::error_code ec;
    // The error is not checked here because a folder that could not be made shows up as a failed
    // open below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return com::E_FAIL;
        out << text;
        // Closing flushes the buffer, so a failed last write shows in the stream state; the
        // destructor would swallow it.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return com::E_FAIL;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return com::E_FAIL;
    }
    return com::S_OK;
}

}  // namespace orveld::chartengine
