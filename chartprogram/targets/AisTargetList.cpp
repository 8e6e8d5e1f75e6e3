/*
 * Selects targets from the target table, copies them into Entries, sorts them and renders each
 * entry to four cell texts in Rows. A rebuild selects and sorts anew, while an in-place refresh
 * keeps the set and order of entries and only renews their records. TopRow and LastUserActionTime,
 * which the grid handlers set, decide between the two. Clicks go back from a row through the
 * entry's tableIndex to the table, the chart and the target window.
 */
#include "chartprogram/targets/AisTargetList.h"

#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/targets/TargetTexts.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>

namespace orveld {

namespace {

// Not owned. It is null until a list registers itself, and the two-argument comparison then orders
// by distance.
const AisTargetListModel* g_programList = nullptr;

constexpr float kNa = 1023.0f;

float normalised(float v) { return std::isnan(v) ? kNa : v; }
float distanceKey(float v) { return std::isnan(v) ? std::numeric_limits<float>::infinity() : v; }

// Matches the "(MMSI: n)" form of setPlaceholder. A radar target without an MMSI gets its bare id
// as name, which doesn't match and so sorts among the real names.
bool isPlaceholder(const char* name) { return name[0] == '('; }

// 0 approaching or not available, 1 passed, 2 at the closest point now (TCPA exactly 0): last.
int tcpaGroup(float tcpa) {
    // Expects a normalised value: 1023 falls into group 0, behind the smaller approaching times,
    // whereas a raw NaN would fail the >= test and count as passed.
    if (tcpa == 0.0f) return 2;
    return tcpa >= 0.0f ? 0 : 1;
}

// Fills only an empty name, so a name received from the target is kept. Callers pass the entry's
// copy, which keeps placeholders out of the target table.
void setPlaceholder(Arpa_typ& r) {
    if (r.name[0] != '\0') return;
    const std::int32_t mmsi = EntryMmsi(r);
    const std::string text = (r.kind == kTargetAisVessel || mmsi != 0) ? Format("(MMSI: %d)", mmsi) : Format("%d", r.id);
    CopyText(r.name, text.c_str());
}

}  // namespace

std::int32_t EntryMmsi(const Arpa_typ& r) {
    // Only a radar target whose own ais_mmsi is 0 falls back to static_data; other kinds return 0
    // as it stands.
    if (r.ais_mmsi != 0 || r.kind != kTargetRadar) return r.ais_mmsi;
    return r.static_data.sd_mmsi;
}

std::array<std::string, 4> AisListCells(const AisListEntry& e) {
    const Arpa_typ& r = e.record;
    std::array<std::string, 4> cells;
    // strnlen bounds the read, since a name may fill the whole array without a terminating zero.
    cells[0] = std::string(r.name, strnlen(r.name, sizeof r.name));
    cells[1] = r.distance < 0.0f ? "(lost)" : Format("%.2f Nm", static_cast<double>(r.distance));
    // Both values must be known, or both cells stay empty. NaN fails these comparisons too, so it
    // needs no test of its own.
    const bool available = r.tcpa < kNa && r.cpa < kNa;
    if (available) {
        cells[2] = Format("%.2f Nm", static_cast<double>(r.cpa));
        const double minutes = r.tcpa;
        // The switch to hours looks at the magnitude, so past times change as well: 99 gives "99.0
        // min", 150 gives "2.5 hr" and -120 gives "-2.0 hr".
        cells[3] = std::fabs(minutes) >= 100.0 ? Format("%.1f hr", minutes / 60.0) : Format("%.1f min", minutes);
    }
    return cells;
}

bool CompareListEntries(const AisListEntry& a, const AisListEntry& b, int column) {
    const Arpa_typ& x = a.record;
    const Arpa_typ& y = b.record;
    switch (column) {
    case 0: {
        const bool px = isPlaceholder(x.name);
        const bool py = isPlaceholder(y.name);
        // Real names go before placeholders. Two placeholders compare as equal, which keeps the
        // order strict; std::sort may leave them in any sequence.
        if (px || py) return !px && py;
        const QString nx = os::toQString(std::string_view(x.name, strnlen(x.name, sizeof x.name))).toUpper();
        const QString ny = os::toQString(std::string_view(y.name, strnlen(y.name, sizeof y.name))).toUpper();
        return QString::localeAwareCompare(nx, ny) < 0;
    }
    case 1: return distanceKey(x.distance) < distanceKey(y.distance);
    case 2:
    case 3: {
        const float tx = normalised(x.tcpa), ty = normalised(y.tcpa);
        const int gx = tcpaGroup(tx), gy = tcpaGroup(ty);
        if (gx != gy) return gx < gy;
        // All entries with TCPA exactly 0 are equal to each other, whatever their CPA.
        if (gx == 2) return false;
        if (column == 2) return normalised(x.cpa) < normalised(y.cpa);
        // Approaching targets go soonest first, passed ones most recent first: 2, 10, then -3,
        // -20.
        return gx == 0 ? tx < ty : tx > ty;
    }
    default: return false;
    }
}

bool CompareListEntries(const AisListEntry& a, const AisListEntry& b) {
    return CompareListEntries(a, b, g_programList != nullptr ? g_programList->SortColumn : 1);
}

AisTargetListModel::AisTargetListModel(AisTargetListContext context) : m_ctx(std::move(context)) {}

AisTargetListModel::~AisTargetListModel() {
    // Another list may have registered since, so only the list's own registration is cleared.
    // Otherwise the comparison would read a destroyed object.
    if (g_programList == this) g_programList = nullptr;
}

void AisTargetListModel::MakeProgramList() { g_programList = this; }

double AisTargetListModel::now() const { return m_ctx.now ? m_ctx.now() : ShipNow(); }

TargetTable& AisTargetListModel::table() const { return m_ctx.table != nullptr ? *m_ctx.table : targetTable(); }

TargetWindowHost& AisTargetListModel::host() const { return m_ctx.host != nullptr ? *m_ctx.host : targetWindowHost(); }

TargetEnvironment& AisTargetListModel::env() const { return m_ctx.env != nullptr ? *m_ctx.env : targetEnvironment(); }

void AisTargetListModel::RebuildList() {
    Entries.clear();
    TargetEnvironment& e = env();
    const target_connector& connector = e.connector != nullptr ? *e.connector : targetConnector();
    const DisplayFilter filter(table(), e, connector);
    const bool ais = host().AisButtonDown();
    const bool arpa1 = host().Arpa1ButtonDown();
    const bool arpa2 = host().Arpa2ButtonDown();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& r = table()[i];
        // An id of -1 marks a slot without a target; the refresh and the click handler test for
        // the same value.
        if (r.id == -1) continue;
        const bool vessel = r.kind == kTargetAisVessel;
        const bool radarWithHeading = r.kind == kTargetRadar && r.heading10 != 4095;
        if (!vessel && !radarWithHeading) continue;
        if (vessel && !ais) continue;
        // The id selects the button that governs a radar target: below 3000 the first ARPA button,
        // from 3000 on the second.
        if (radarWithHeading && !(r.id < 3000 ? arpa1 : arpa2)) continue;
        if (!filter.IsTargetVisible(i, false)) continue;
        AisListEntry entry;
        entry.record = r;
        entry.tableIndex = i;
        setPlaceholder(entry.record);
        Entries.push_back(std::move(entry));
    }
    // With the list back at the top, later refreshes also rebuild until the grid reports another
    // top row.
    TopRow = 1;
    const int column = SortColumn;
    std::sort(Entries.begin(), Entries.end(),
              [column](const AisListEntry& a, const AisListEntry& b) { return CompareListEntries(a, b, column); });
    ListSorted = true;
    RebuildTime = now();
    FillRows();
    Caption = kAisListCaption;
}

void AisTargetListModel::RefreshList() {
    // Rebuilding reorders rows and returns to the top, so it waits while the list is scrolled and
    // was touched recently. Times are in days, like the hold constant.
    if (TopRow == 1 || now() - LastUserActionTime > kListUserActionHoldDays) {
        RebuildList();
        return;
    }
    std::unordered_map<std::uint32_t, int> byMmsi;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& r = table()[i];
        // If two slots hold the same MMSI, the higher slot wins.
        if (r.id != -1 && r.kind == kTargetAisVessel) byMmsi[static_cast<std::uint32_t>(r.ais_mmsi)] = i;
    }
    for (AisListEntry& e : Entries) {
        const auto it = byMmsi.find(static_cast<std::uint32_t>(EntryMmsi(e.record)));
        if (it == byMmsi.end()) {
            // A negative distance makes the cell read "(lost)". The entry keeps its row, so the
            // rows below it don't shift under the mariner.
            e.record.distance = -1.0f;
            e.record.tcpa = 0.0f;
            continue;
        }
        // The whole record is replaced, including the name, so an empty name needs its placeholder
        // again.
        e.record = table()[it->second];
        e.tableIndex = it->second;
        setPlaceholder(e.record);
    }
    ListSorted = false;
    FillRows();
    // RebuildTime is still that of the last rebuild, because targets that appeared since then are
    // not in the list.
    Caption = Format("AIS Target List (targets tracked at %s)", ShortTimeText(RebuildTime).c_str());
}

void AisTargetListModel::FillRows() {
    Rows.clear();
    Rows.reserve(Entries.size());
    for (const AisListEntry& e : Entries) Rows.push_back(AisListCells(e));
}

void AisTargetListModel::FormShow() { RebuildList(); }

void AisTargetListModel::showTarget(int index) {
    // The selection is set before the dialog call, which passes no index. Without a dialog the
    // selection still changes.
    table().SelectedTarget = index;
    if (TargetDialog* dialog = env().dialog) dialog->ShowTarget();
}

int AisTargetListModel::GridMouseDown(int row, int column, ListMouseButton button) {
    host().ReportOperatorActivity();
    LastUserActionTime = now();
    if (row == 0) {
        // A column outside 0..3 keeps the present order, but the click still rebuilds the list.
        if (column >= 0 && column <= 3) SortColumn = column;
        RebuildList();
        return -1;
    }
    if (row < 0 || row > static_cast<int>(Entries.size())) return -1;
    const AisListEntry& entry = Entries[static_cast<std::size_t>(row - 1)];
    const int k = entry.tableIndex;
    // The entry is a snapshot, so its slot may have been emptied since; such a click does nothing
    // more.
    if (!TargetTable::IsTargetIndex(k) || table()[k].id == -1) return -1;
    switch (button) {
    case ListMouseButton::Left: {
        const GeoPoint position = entry.record.pos;
        // The chart moves only when the target is out of view. The position is the entry's, as of
        // the last rebuild or refresh.
        if (host().MainViewExists() && !host().IsGeoPointVisible(position)) {
            host().ReleaseAutoButtons();
            host().SetCenter(position);
        }
        showTarget(k);
        return -1;
    }
    case ListMouseButton::Right:
        showTarget(k);
        return row;
    default: return -1;
    }
}

void AisTargetListModel::GridTopLeftChanged(int topRow) {
    TopRow = topRow;
    LastUserActionTime = now();
}

void AisTargetListModel::GridSelectCell() { LastUserActionTime = now(); }

}  // namespace orveld
