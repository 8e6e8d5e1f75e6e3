/*
 * Finds out whether the store file named by the root catalogue opens as a database and, if not,
 * tells the operator. TellDamagedAioStoreOnce drives it: it looks for the damage, checks the file
 * against a process-wide set, then writes to stderr and the day log before showing the box. The
 * set is shared by all callers and has its own lock.
 */
#include "chartprogram/aio/AioStoreCheck.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "chartprogram/common/LoaderProgress.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/davodo/SencStore.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

namespace orveld::davodo {

namespace fs = std::filesystem;

namespace {
std::mutex g_toldLock;
std::set<fs::path> g_told;
}  // namespace

std::optional<DamagedAioStore> FindDamagedAioStore(const fs::path& aioFolder)
{
    if (aioFolder.empty()) return std::nullopt;
    const auto catalogue = sdk::ReadRootCatalogue(aioFolder);
    // The name comes from a file on disk and is joined to the folder below, so one that fails the
    // name check is treated as no store at all.
    if (!catalogue || !sdk::IsSafeDatabaseName(catalogue->store)) return std::nullopt;
    const fs::path file = aioFolder / catalogue->store;
    std::error_code ec;
    // The error code form does not throw: a path that cannot be examined counts as no store.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    // Read-only, as the renderers open it: the file is left exactly as it is.
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    if (db->OpenReadOnly(aioFolder, catalogue->name) == com::S_OK) {
        db->Close();
        return std::nullopt;
    }
    std::string reason = db->LastError();
    if (reason.empty()) reason = "it is not a database the program can read";
    return DamagedAioStore{file, reason, db->LastOpenFoundDiskFull()};
}

std::string DamagedAioStoreText(const DamagedAioStore& damage)
{
    if (damage.diskFull)
        return "The AIO notice store '" + damage.file.string() + "' cannot be read because the disk holding it is full (" +
               damage.reason + ").\nNo AIO notices are drawn on the chart, listed or found. The file is not changed: free "
               "space on that disk and start the chart program again.";
    return "The AIO notice store '" + damage.file.string() + "' is damaged and cannot be read (" + damage.reason +
           ").\nNo AIO notices are drawn on the chart, listed or found until it is replaced. The file has been left as it is.\n"
           "Install the AIO medium again with the chart loader to replace it.";
}

bool TellDamagedAioStoreOnce(const fs::path& aioFolder)
{
    const auto damage = FindDamagedAioStore(aioFolder);
    if (!damage) return false;
    {
        std::lock_guard guard(g_toldLock);
        // Marked as told before the message goes out, and the lock is gone before the box opens,
        // so a second call meanwhile returns at once. Normalizing makes "aio/./x" and "aio/x" one
        // entry.
        if (!g_told.insert(damage->file.lexically_normal()).second) return false;
    }
    const std::string text = DamagedAioStoreText(*damage);
    std::fprintf(stderr, "AIO: %s\n", text.c_str());
    std::string line = text;
    // The log takes one line per message, so the line breaks of the box text become spaces.
    for (char& c : line)
        if (c == '\n') c = ' ';
    const fs::path log = LoaderDayLogPath(os::programFolder(), os::clock().nowLocal());
    // A folder that cannot be made is ignored: the box must still appear.
    std::error_code ec;
    fs::create_directories(log.parent_path(), ec);
    (void)WriteLoaderLogLine(log, line, true, false);
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = damage->diskFull ? kAioStoreDiskFullCaption : kDamagedAioStoreCaption;
    request.icon = os::MessageIcon::Warning;
    request.buttons = os::MessageButtons::Ok;
    (void)os::showMessageBox(request);
    return true;
}

void resetToldAioStoresForTesting()
{
    std::lock_guard guard(g_toldLock);
    g_told.clear();
}

}  // namespace orveld::davodo
