// The AIS target list without widgets (the logic of TAisListDlg): one entry per AIS vessel the chart
// shows and per radar target that carries a heading, ordered by name, distance, CPA distance or CPA
// time. Entries are snapshots of target records, taken at a rebuild or an in-place refresh; the list
// computes nothing about the targets. While the mariner looks at a scrolled part of the list (touched
// within the last 0.00208332 days, just under 3 minutes) the 10-second refresh updates the entries in
// place; otherwise it rebuilds.
//
// CompareListEntries is a strict weak order for every value a record can hold (NaN included): NaN
// counts as "not available" (1023) for CPA and TCPA and as farther than any distance.
//
// Thread safety: main thread only (the target table is the main thread's).
//
// Example:
//   orveld::AisTargetListModel list(ctx);
//   list.SortColumn = 3;
//   list.RebuildList();
//   for (const auto& row : list.Rows) show(row[0], row[1], row[2], row[3]);
#pragma once

#include "chartprogram/sensors/TargetTable.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

class TargetWindowHost;
struct TargetEnvironment;

inline constexpr double kListUserActionHoldDays = 0.00208332;
inline constexpr const char* kAisListCaption = "AIS Target List";
inline constexpr std::array<const char*, 4> kAisListTitles = {"Name", "Dist", "CPA Dist", "CPA Time"};

struct AisListEntry {
    Arpa_typ record;
    int tableIndex = -1;
};

// The MMSI an entry is named and matched by: the position report's, else (radar targets) the one the
// radar reports.
[[nodiscard]] std::int32_t EntryMmsi(const Arpa_typ& record);
// The four cell texts of an entry.
[[nodiscard]] std::array<std::string, 4> AisListCells(const AisListEntry& entry);
// True when a goes before b when the list is ordered by `column` (0 name, 1 distance, 2 CPA, 3 TCPA).
[[nodiscard]] bool CompareListEntries(const AisListEntry& a, const AisListEntry& b, int column);
// The same with the SortColumn of the program's list (the window AisListDlg; 1 while there is none).
[[nodiscard]] bool CompareListEntries(const AisListEntry& a, const AisListEntry& b);

struct AisTargetListContext {
    TargetTable* table = nullptr;           // null: targetTable()
    TargetEnvironment* env = nullptr;       // display filter, association and the target window
    TargetWindowHost* host = nullptr;       // null: targetWindowHost()
    std::function<double()> now;            // the ship's date-time (days since 30 December 1899); null: ShipNow()
};

enum class ListMouseButton { Left, Right, Middle };

class AisTargetListModel {
public:
    explicit AisTargetListModel(AisTargetListContext context = {});
    ~AisTargetListModel();
    AisTargetListModel(const AisTargetListModel&) = delete;
    AisTargetListModel& operator=(const AisTargetListModel&) = delete;

    void RebuildList();
    void RefreshList();
    void FillRows();
    void FormShow();
    // A click on grid row `row` (0 the titles), column `column`. Returns the data row to select
    // (right button), else -1.
    int GridMouseDown(int row, int column, ListMouseButton button);
    void GridTopLeftChanged(int topRow);
    void GridSelectCell();

    // Registers this list as the program's (CompareListEntries reads its SortColumn).
    void MakeProgramList();

    std::vector<AisListEntry> Entries;
    int SortColumn = 1;
    bool ListSorted = true;
    double RebuildTime = 0;
    double LastUserActionTime = 0;
    int TopRow = 1;                         // the grid's first visible scrollable row
    std::string Caption = kAisListCaption;
    std::vector<std::array<std::string, 4>> Rows;   // row r + 1 of the grid shows Rows[r]

private:
    [[nodiscard]] double now() const;
    [[nodiscard]] TargetTable& table() const;
    [[nodiscard]] TargetWindowHost& host() const;
    [[nodiscard]] TargetEnvironment& env() const;
    void showTarget(int index);

    AisTargetListContext m_ctx;
};

}  // namespace orveld
