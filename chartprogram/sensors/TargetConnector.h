// target_connector: the association of the radar targets of two radars with AIS targets. Records of
// one vessel (radar 1 and radar 2 tracks with and without heading, the AIS target) form a group;
// every member carries the make-up of its group in `assoc_flags`. The connector answers which member
// is drawn (IsShown), which member comes next (NextAssociated) and which AIS target belongs to a radar
// target (AisOf), and keeps per radar the target-label map of the TTD mode (SetLabelTarget,
// LabelTarget).
//
// Thread safety: main thread only; no lock.
// Ownership: refers to the target table and the main window's button state; one program-wide
// instance, targetConnector().
//
// Example:
//   orveld::target_connector c(table, &view);
//   c.UpdateTarget(slot, false);              // after the store changed a target
//   bool drawn = c.IsShown(slot);
#pragma once

#include "chartprogram/sensors/TargetTable.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace orveld {

struct TargetViewState;

// Association flag bits.
enum : std::uint8_t {
    kAssocRadar1Heading = 0x01,
    kAssocRadar1Track = 0x02,
    kAssocRadar2Heading = 0x04,
    kAssocRadar2Track = 0x08,
    kAssocAis = 0x10,
};

struct target_connection_data {
    std::int32_t radar1_corr = 0;
    std::int32_t radar2_corr = 0;
    std::int32_t mmsi = 0;
    std::int32_t ais_index = -1;
    std::int32_t radar1_heading_index = -1;
    std::int32_t radar2_heading_index = -1;
    std::int32_t radar1_track_index = -1;
    std::int32_t radar2_track_index = -1;

    [[nodiscard]] bool HasRadarMembers() const {
        return radar1_heading_index != -1 || radar2_heading_index != -1 || radar1_track_index != -1 ||
               radar2_track_index != -1;
    }
};

class target_connector {
public:
    // `view` supplies the Arpa1Btn, Arpa2Btn and AisBtn states; null: all buttons down.
    explicit target_connector(TargetTable& table, const TargetViewState* view = nullptr)
        : m_table(table), m_view(view) {}

    void UpdateTarget(int index, bool sweep = false);
    void Reset();
    void ValidateGroup(target_connection_data& group);
    [[nodiscard]] bool IsShown(int index) const;
    [[nodiscard]] int NextAssociated(int index) const;
    [[nodiscard]] int AisOf(int index) const;
    void SetLabelTarget(int radar, std::int32_t id, std::int32_t labelNumber);
    [[nodiscard]] std::int32_t LabelTarget(int radar, std::int32_t labelNumber) const;
    void Clear();

    void SetView(const TargetViewState* view) { m_view = view; }
    [[nodiscard]] const std::vector<target_connection_data>& Groups() const { return groups; }

    bool show_ass_tgt_as_ais = true;
    bool ttd_corr_is_target_num = true;
    bool ttd_mode = false;   // the radar-targets-1 input is TTD

private:
    void updateTarget(int index, bool sweep);
    [[nodiscard]] bool buttonArpa1() const;
    [[nodiscard]] bool buttonArpa2() const;
    [[nodiscard]] bool buttonAis() const;
    [[nodiscard]] int groupOf(std::int32_t id) const;   // -1 none or out of range

    TargetTable& m_table;
    const TargetViewState* m_view;
    std::map<std::int32_t, int> by_id;
    std::array<std::map<std::int32_t, int>, 2> by_corr;
    std::vector<target_connection_data> groups;
    std::array<std::map<std::int32_t, std::int32_t>, 2> by_label;
};

[[nodiscard]] target_connector& targetConnector();

}  // namespace orveld
