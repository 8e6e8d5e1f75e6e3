// MapManager: the five queries of a chart database (three display levels, lights, dangers).
#include <algorithm>
#include <filesystem>

#include "chartprogram/chartview/DisplayLevels.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/startup/SystemTexts.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

using chartengine::EngineFactory;
using chartengine::QueryCondition;

namespace {
// Fills the three slots in the order base, standard, other, which the lists must share.
void createLevelQueries(TMapGeoDatabase& record, const DisplayLevelLists& lists)
{
    for (std::size_t i = 0; i < 3; ++i) record.levelQueries[i] = EngineFactory::CreateQuery(record.drawDatabase, lists[i]);
}
}  // namespace

// Prepares the queries of a newly opened database. The level conditions come from a page file if
// one serves the topic, else from the built-in lists; whatever the reason LoadDisplayPages did not
// succeed, the fallback still ends in S_OK.
com::HRESULT MapManager::BuildDisplayQueries(TMapGeoDatabase& record) const
{
    // A single existing level query is enough to refuse, so queries already handed to views are
    // not replaced.
    if (std::any_of(record.levelQueries.begin(), record.levelQueries.end(), [](const auto& q) { return q != nullptr; }))
        return com::E_ALREADY_INITIALIZED;
    if (!record.drawDatabase) return com::OLE_E_BLANK;
    record.lightsQuery = EngineFactory::CreateQuery(record.drawDatabase, {{75, 2, 1, 0}, {53355, 8, 1, 0}});
    record.dangerQuery = EngineFactory::CreateQuery(record.drawDatabase, {{30, 4, 8, 0},
                                                                          {43, 4, 7, 0},
                                                                          {86, 4, 6, 0},
                                                                          {129, 64, 5, 0},
                                                                          {129, 2, 4, 0},
                                                                          {153, 2, 3, 0},
                                                                          {86, 2, 2, 0},
                                                                          {159, 2, 1, 0},
                                                                          {53355, 8, 9, 0}});
    if (LoadDisplayPages(record) == com::S_OK) return com::S_OK;
    DisplayLevelLists lists = BuiltInLevelLists();
    // Both conditions go into each of the built-in lists, in this local copy only. Lists read from
    // a page file do not get them.
    for (auto& list : lists) {
        list.push_back({400, 1, 28, 0});
        list.push_back({401, 1, 28, 0});
    }
    createLevelQueries(record, lists);
    return com::S_OK;
}

// Takes the level conditions from the first page file, in path order, whose topic equals that of
// the database. The record is touched only at the very end, so after each failure the caller can
// still fill in the built-in levels.
com::HRESULT MapManager::LoadDisplayPages(TMapGeoDatabase& record) const
{
    if (!record.drawDatabase) return com::E_FAIL;
    const std::string topic = record.drawDatabase->GetTopicId().toString();
    std::string folder;
    try {
        folder = ReadRegistryString(std::string(kTopicsKey) + topic + "\\Pages", "Path");
    } catch (const os::RegistryTypeError&) {
        return com::E_FAIL;
    }
    if (folder.empty()) return com::E_FAIL;
    if (folder.back() != '\\' && folder.back() != '/') folder += "\\";

    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    // With the error code overloads a missing folder gives no candidates instead of an exception,
    // and an error during the walk ends it with the files found so far.
    for (auto it = std::filesystem::directory_iterator(os::mapPath(folder), ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Lower case lets "LEVELS.PRI" match as well as "levels.pri".
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".pri" && it->is_regular_file(ec)) candidates.push_back(it->path());
    }
    // The same order on every start.
    std::sort(candidates.begin(), candidates.end());
    std::unique_ptr<os::IniFile> page;
    // If a.pri and b.pri both serve the topic, a.pri is used and b.pri is not opened.
    for (const auto& file : candidates) {
        auto ini = std::make_unique<os::IniFile>(file);
        const std::string served = PageFileTopic(*ini);
        if (!served.empty() && served == topic) {
            page = std::move(ini);
            break;
        }
    }
    if (!page) return com::E_FAIL;
    // The dictionary supplies the codes for reading the page, so its availability is checked
    // before the instance is asked for.
    if (!chartengine::engineObjectAvailable(chartengine::EngineClass::Dictionary)) return com::E_NOINTERFACE;
    const auto lists = ReadPageFileLevels(*page, chartengine::S57Dictionary::instance().GetCodes());
    createLevelQueries(record, lists);
    return com::S_OK;
}

}  // namespace orveld
