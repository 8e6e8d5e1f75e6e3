// ManualUpdateManager's add command and the source of an object added from a notice to mariners: the database,
// its producing agencies (named by the object inspector's agency table) and their charts.
#include <algorithm>

#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/ObjectInspector.h"
#include "platform/com/Guid.h"

namespace orveld::catalogue {

namespace {

// Collects where a new chart object comes from before it is created. ContinueAdd either starts the
// object at once or parks its class and opens the notice page, where database, agency and chart
// narrow each other down in that order. The shared m_agencies table, rebuilt from the chosen
// database's data-set records, feeds the agency and chart lists and turns a chart name back into a
// data-set id. It must therefore be rebuilt before the lists are refreshed. ConfirmNoticeSource
// checks the choices and then starts the parked object.
constexpr std::int32_t kMainView = 27;

}  // namespace

void ManualUpdateManager::ContinueAdd(const std::string& classDescription, const std::string& acronym, bool fromNotice)
{
    if (!ready()) return;
    // Set on both paths, so a plain add clears the flag left by an earlier notice add.
    m_fromNotice = fromNotice;
    if (fromNotice) {
        // StartNewObject runs only later, from ConfirmNoticeSource, so the class and acronym must
        // wait in members until then.
        m_classDescription = classDescription;
        m_pendingAcronym = acronym;
        PrepareNoticeSource();
        m_controls->ShowPage(4);
        return;
    }
    (void)StartNewObject(classDescription, acronym);
}

void ManualUpdateManager::PrepareNoticeSource()
{
    m_agencies.clear();
    m_noticeText.clear();
    m_noticeAgency.clear();
    m_noticeChart.clear();
    m_noticeDataSet = {};
    // The order matters: this call also builds the agency table, ListAgencies shows that table,
    // and NoticeAgencyChanged fills the name and charts from the resulting selection.
    ListNoticeDatabases();
    ListAgencies();
    NoticeAgencyChanged();
}

void ManualUpdateManager::ListNoticeDatabases()
{
    if (!ready()) return;
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < GetDatabaseCount(chartManager()); ++i) {
        chartengine::ChartDatabasePtr db;
        // The first index that fails or gives no database ends the list, so databases after it are
        // not offered.
        if (chartManager()->GetBaseByIndex(i, &db) != com::S_OK || !db) break;
        names.push_back(db->Name());
    }
    m_controls->SetNoticeDatabases(names);
    (void)BuildAgencyTable();
}

// Groups the database's data sets by agency code, with rows in order of first appearance. Codes 5,
// 7, 5 give two rows, the first with two charts and the second with one. On false the table is
// left empty; true can also come with an empty table.
bool ManualUpdateManager::BuildAgencyTable()
{
    m_agencies.clear();
    if (!ready()) return false;
    chartengine::ChartDatabasePtr db;
    if (chartManager()->GetBaseByName(m_controls->NoticeDatabase(), &db, nullptr) != com::S_OK || !db) return false;
    const chartengine::ObjectInspector inspector;
    for (const chartengine::DataSetKey& key : db->DataSetKeys()) {
        com::ByteArray record;
        // A short record is skipped, because the agency code is read at a fixed offset within it.
        if (db->GetDataSetRecord(key, record) != com::S_OK || record.size() < chartengine::kDataSetRecordSize) continue;
        const std::int32_t agency = record.int32At(chartengine::dataset::kAgency);
        auto row = std::find_if(m_agencies.begin(), m_agencies.end(), [&](const NoticeAgency& a) { return a.code == agency; });
        if (row == m_agencies.end()) {
            NoticeAgency a;
            a.code = agency;
            // A data set whose agency the inspector cannot name is left out of the table and so
            // cannot be chosen as a source.
            if (inspector.GetAgencyName(agency, a.name, a.abbreviation) != com::S_OK) continue;
            m_agencies.push_back(std::move(a));
            // push_back invalidates the end iterator held in row, so it is taken again before use.
            row = m_agencies.end() - 1;
        }
        row->charts.emplace_back(key, chartengine::DataSetKeyName(key));
    }
    return true;
}

void ManualUpdateManager::ListAgencies()
{
    if (!m_controls) return;
    std::vector<ValueItem> items;
    for (const NoticeAgency& a : m_agencies) items.push_back({a.abbreviation, a.code});
    m_controls->SetNoticeAgencies(items);
}

void ManualUpdateManager::NoticeAgencyChanged()
{
    if (!m_controls) return;
    const auto chosen = m_controls->SelectedNoticeAgency();
    // Testing chosen first keeps an empty selection from being dereferenced; no row then matches,
    // and SelectAgency gets an empty string and clears the name and charts.
    const auto row = std::find_if(m_agencies.begin(), m_agencies.end(), [&](const NoticeAgency& a) { return chosen && a.code == chosen->code; });
    SelectAgency(row == m_agencies.end() ? std::string() : row->abbreviation);
}

void ManualUpdateManager::NoticeDatabaseChanged()
{
    (void)BuildAgencyTable();
    ListAgencies();
    NoticeAgencyChanged();
}

// The agency name and charts are filled only when the control accepts the abbreviation and the
// table has a row for it; otherwise both are emptied, so nothing stays from the previous agency.
void ManualUpdateManager::SelectAgency(const std::string& abbreviation)
{
    if (!m_controls) return;
    if (!abbreviation.empty() && m_controls->SelectNoticeAgency(abbreviation)) {
        const auto row = std::find_if(m_agencies.begin(), m_agencies.end(), [&](const NoticeAgency& a) { return a.abbreviation == abbreviation; });
        if (row != m_agencies.end()) {
            ListAgencyCharts(row->code);
            m_controls->SetNoticeAgencyName(row->name);
            return;
        }
    }
    m_controls->SetNoticeAgencyName(std::string());
    m_controls->SetNoticeCharts({});
}

void ManualUpdateManager::ListAgencyCharts(std::int32_t agency)
{
    std::vector<std::string> charts;
    for (const NoticeAgency& a : m_agencies)
        if (a.code == agency)
            for (const auto& chart : a.charts) charts.push_back(chart.second);
    m_controls->SetNoticeCharts(charts);
}

ObjectIdentifier ManualUpdateManager::FindNoticeChart(std::int32_t agency, const std::string& chart) const
{
    for (const NoticeAgency& a : m_agencies)
        if (a.code == agency)
            for (const auto& c : a.charts)
                if (c.second == chart) return c.first;
    return {};
}

bool ManualUpdateManager::CenterOnNoticeChart(const ObjectIdentifier& dataSet)
{
    // The null id is tested first, so the manager is not asked about it. A null id, an unready
    // window and a failed call all end in the same message.
    if (chartengine::IsNullObjectIdentifier(dataSet) || !ready() ||
        chartManager()->CenterViewsOnCell(kMainView, m_controls->NoticeDatabase(), com::Guid::fromBytes(dataSet.data())) != com::S_OK) {
        ShowMessage("Couldn't find the Chart");
        return false;
    }
    return true;
}

void ManualUpdateManager::ShowNoticeChart()
{
    if (!ready()) return;
    const auto agency = m_controls->SelectedNoticeAgency();
    // CenterOnNoticeChart tells the user once when the chart is not there.
    (void)CenterOnNoticeChart(FindNoticeChart(agency ? static_cast<std::int32_t>(agency->code) : -1, m_controls->NoticeChart()));
}

void ManualUpdateManager::ConfirmNoticeSource()
{
    if (!ready()) return;
    // Cleared first and set again only after the last check, so each early return leaves no source
    // data set behind.
    m_noticeDataSet = {};
    m_noticeText = m_controls->NoticeText();
    const auto agency = m_controls->SelectedNoticeAgency();
    m_noticeAgency = agency ? agency->text : std::string();
    m_noticeChart = m_controls->NoticeChart();
    if (m_noticeText.empty() || m_noticeAgency.empty() || m_noticeChart.empty()) {
        // With only the agency and chart missing, the text reads "Please provide valid values for
        // Agency Chart ".
        std::string message = "Please provide valid values for ";
        if (m_noticeText.empty()) message += "Descriptor ";
        if (m_noticeAgency.empty()) message += "Agency ";
        if (m_noticeChart.empty()) message += "Chart ";
        ShowMessage(message);
        return;
    }
    const std::string database = m_controls->NoticeDatabase();
    if (database.empty()) return;
    const auto sets = m_controls->DataSets();
    const auto at = std::find(sets.begin(), sets.end(), database);
    // The main data-set selection has to follow the notice's database before the edit starts,
    // since the edit's dictionary comes from that combo box. A name not in the list leaves the
    // selection as it was.
    if (at != sets.end()) m_controls->SelectDataSetIndex(static_cast<int>(at - sets.begin()));
    RefreshHistory();
    // Dereferencing agency is valid here: m_noticeAgency is non-empty only when an agency was
    // selected.
    const ObjectIdentifier chart = FindNoticeChart(static_cast<std::int32_t>(agency->code), m_noticeChart);
    if (chartengine::IsNullObjectIdentifier(chart)) {
        ShowMessage("Couldn't find the Chart");
        return;
    }
    if (!AskYesNo("Do you want to add an object to the Chart '" + m_noticeChart + "'?")) return;
    if (!CenterOnNoticeChart(chart)) return;
    m_noticeDataSet = chart;
    // StartNewObject shows the Metrics page with its "Continue" button.
    (void)StartNewObject(m_classDescription, m_pendingAcronym);
}

}  // namespace orveld::catalogue
