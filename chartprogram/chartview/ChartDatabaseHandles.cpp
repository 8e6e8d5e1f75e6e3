/*
 * Maps open databases to 32-bit numbers and back through one process-wide table with a map for
 * each direction. The first request for a database adds an entry to both maps, later requests find
 * it by address, and release removes both entries. One mutex guards the maps and the counter
 * together.
 */
#include "chartprogram/chartview/ChartDatabaseHandles.h"

#include <map>
#include <mutex>

namespace orveld {

namespace {
struct Table {
    std::mutex mutex;
    std::map<std::uint32_t, chartengine::ChartDatabasePtr> byHandle;   // guarded by mutex
    // The raw pointer owns nothing; the matching byHandle entry keeps the database alive, so its
    // address cannot pass to another database while this key exists.
    std::map<const chartengine::ChartDatabase*, std::uint32_t> byDatabase;
    std::uint32_t next = 1;
};
Table& table()
{
    static Table t;
    return t;
}
}  // namespace

std::uint32_t ChartDatabaseHandle(const chartengine::ChartDatabasePtr& database)
{
    if (!database) return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.byDatabase.find(database.get());
    if (it != t.byDatabase.end()) return it->second;
    // 2^32 - 1 handles before a wrap; a wrapped counter never hands out 0.
    if (t.next == 0) t.next = 1;
    const std::uint32_t handle = t.next++;
    t.byHandle.emplace(handle, database);
    t.byDatabase.emplace(database.get(), handle);
    return handle;
}

chartengine::ChartDatabasePtr ChartDatabaseFromHandle(std::uint32_t handle)
{
    if (handle == 0) return {};
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.byHandle.find(handle);
    return it == t.byHandle.end() ? chartengine::ChartDatabasePtr() : it->second;
}

void ReleaseChartDatabaseHandle(const chartengine::ChartDatabase* database)
{
    if (!database) return;
    // Declared before the guard and so destroyed after it: if this is the final reference, the
    // database's destructor runs with the mutex free.
    chartengine::ChartDatabasePtr last;   // released after the lock
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.byDatabase.find(database);
    if (it == t.byDatabase.end()) return;
    const auto h = t.byHandle.find(it->second);
    if (h != t.byHandle.end()) {
        last = std::move(h->second);
        t.byHandle.erase(h);
    }
    t.byDatabase.erase(it);
}

std::size_t ChartDatabaseHandleCount()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.byHandle.size();
}

void resetChartDatabaseHandlesForTesting()
{
    // Same order as in the release: the databases go after the unlock.
    std::map<std::uint32_t, chartengine::ChartDatabasePtr> dropped;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    dropped.swap(t.byHandle);
    t.byDatabase.clear();
    t.next = 1;
}
}  // namespace orveld
