/*
 * Reaches the chart engine for the loader: it creates a bare database object, opens an installed
 * database by name once the engine reports it available, and tests names that become files in a
 * database folder.
 */
#include "chartprogram/S63Loader/detail/EngineAccess.h"

#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld::detail {

chartengine::ChartDatabasePtr createDatabaseObject() {
    return chartengine::EngineFactory::CreateChartDatabase();
}

chartengine::ChartDatabasePtr openDatabaseByName(const std::string& name) {
    if (name.empty() || !chartengine::engineObjectAvailable(chartengine::EngineClass::ChartDatabase, name)) return nullptr;
    chartengine::ChartDatabasePtr db;
    if (com::failed(chartengine::DatabaseManager().OpenDatabase(name, db))) return nullptr;
    return db;
}

// Lower case, dots and separators fail, so an accepted name adds no path step.
bool isCellName(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace orveld::detail
