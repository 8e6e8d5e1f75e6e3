/*
 * Groups radar targets from two radars with the AIS vessel they belong to, and marks the members
 * in the target table so that duplicates can be hidden. A report enters through UpdateTarget,
 * which finds or creates a group by MMSI label, correlation value or target id, puts the target in
 * its place and pulls in related targets. ValidateGroup then throws out members that no longer fit
 * and writes the shared flags. The lookup maps hold positions in the groups vector, so removing a
 * group invalidates them; only Reset removes single groups, and it rebuilds the maps.
 */
#include "chartprogram/sensors/TargetConnector.h"

#include "chartprogram/sensors/TargetEnvironment.h"

#include <exception>

namespace orveld {

namespace {

// The id alone tells the radar: 2007 belongs to radar 1, 3007 to radar 2. baseOf strips the target
// number, so 2007 gives 2000.
int radarOf(std::int32_t id) { return id < 3000 ? 1 : 2; }
std::int32_t baseOf(std::int32_t id) { return id - id % 1000; }
// Read as unsigned so that a negative stored value becomes positive: -1 gives 255. Zero means that
// there is no correlation.
std::int32_t corrOf(const Arpa_typ& t) { return static_cast<std::uint8_t>(t.channel); }
bool hasHeading(const Arpa_typ& t) { return t.heading10 < 4095; }
// A radar target in state 'L' or 'X' is not live and loses its place in the group at the next
// validation.
bool live(const Arpa_typ& t) { return t.state == 'T' || t.state == 'Q'; }

}  // namespace

// Without a view all three buttons count as pressed.
bool target_connector::buttonArpa1() const { return m_view == nullptr || m_view->arpa1ButtonDown; }
bool target_connector::buttonArpa2() const { return m_view == nullptr || m_view->arpa2ButtonDown; }
bool target_connector::buttonAis() const { return m_view == nullptr || m_view->aisButtonDown; }

int target_connector::groupOf(std::int32_t id) const {
    auto it = by_id.find(id);
    // The position is checked against the vector because a map entry can outlive its group; such
    // an entry counts as no group.
    if (it == by_id.end() || it->second < 0 || it->second >= static_cast<int>(groups.size())) return -1;
    return it->second;
}

// Empties places whose target no longer fits, then gives all remaining members the same flags. The
// count goes up for each filled place and down again in drop, so it ends as the number of valid
// members.
void target_connector::ValidateGroup(target_connection_data& g) {
    int count = 0;
    auto drop = [&](std::int32_t& slot) {
        m_table[slot].assoc_flags = 0;
        slot = -1;
        --count;
    };
    if (g.ais_index != -1) {
        ++count;
        const Arpa_typ& a = m_table[g.ais_index];
        // An AIS member may be lost ('L') and stay; it leaves when it expires, when its slot is
        // freed or when its MMSI differs from the group's.
        if (a.id == -1 || a.state == 'X' || a.ais_mmsi == 0 || a.ais_mmsi != g.mmsi) drop(g.ais_index);
    }
    std::int32_t* headingSlots[2] = {&g.radar1_heading_index, &g.radar2_heading_index};
    std::int32_t* trackSlots[2] = {&g.radar1_track_index, &g.radar2_track_index};
    const std::int32_t corrs[2] = {g.radar1_corr, g.radar2_corr};
    for (int r = 0; r < 2; ++r) {
        std::int32_t& slot = *headingSlots[r];
        if (slot == -1) continue;
        ++count;
        const Arpa_typ& t = m_table[slot];
        const std::int32_t corr = corrOf(t);
        if (t.id == -1 || !live(t) || t.static_data.sd_mmsi == 0 || t.static_data.sd_mmsi != g.mmsi ||
            (!ttd_corr_is_target_num && corr != 0 && corr != corrs[r]))
            drop(slot);
    }
    // Heading members must be checked first: a track member without a label is valid only beside a
    // heading member of the same radar that has survived the loop above.
    for (int r = 0; r < 2; ++r) {
        std::int32_t& slot = *trackSlots[r];
        if (slot == -1) continue;
        ++count;
        const Arpa_typ& t = m_table[slot];
        const std::int32_t corr = corrOf(t);
        const std::int32_t label = t.static_data.sd_mmsi;
        bool bad = t.id == -1 || !live(t) || (label == 0 && corr == 0) || (label != 0 && label != g.mmsi) ||
                   (label == 0 && *headingSlots[r] == -1) ||
                   (!ttd_corr_is_target_num && corr != 0 && corr != corrs[r]);
        if (!bad && label == 0 && ttd_corr_is_target_num)
            bad = baseOf(t.id) + corr != m_table[*headingSlots[r]].id;
        if (bad) drop(slot);
    }
    // An AIS target alone is no association; it goes when the last radar member has gone.
    if (g.ais_index != -1 && !g.HasRadarMembers()) drop(g.ais_index);

    std::uint8_t flags = 0;
    // A single member gets flags 0 and is drawn like any unassociated target, though it keeps its
    // place in the group.
    if (count >= 2) {
        if (g.radar1_heading_index != -1) flags |= kAssocRadar1Heading;
        if (g.radar1_track_index != -1) flags |= kAssocRadar1Track;
        if (g.radar2_heading_index != -1) flags |= kAssocRadar2Heading;
        if (g.radar2_track_index != -1) flags |= kAssocRadar2Track;
        if (g.ais_index != -1) flags |= kAssocAis;
    }
    for (std::int32_t slot : {g.radar1_heading_index, g.radar2_heading_index, g.radar1_track_index,
                              g.radar2_track_index, g.ais_index}) {
        if (slot == -1) continue;
        m_table[slot].assoc_flags = flags;
        if (flags != 0) m_table[slot].activated = 1;
    }
}

void target_connector::UpdateTarget(int index, bool sweep) {
    try {
        updateTarget(index, sweep);
    } catch (const std::exception&) {
        // A failed allocation keeps what was done before it.
    }
}

// Works in four steps: clean up the target's present group, find the new one, take a place in it,
// and sweep the table for relatives. With sweep set, only the two middle steps run, which keeps
// the calls made from the table loop from recursing further.
void target_connector::updateTarget(int index, bool sweep) {
    if (!TargetTable::IsTargetIndex(index) || m_table[index].id == -1) return;
    Arpa_typ& rec = m_table[index];
    bool joined = false;
    int c = -1;

    if (!sweep) {
        auto it = by_id.find(rec.id);
        if (it != by_id.end()) {
            if (it->second < 0 || it->second >= static_cast<int>(groups.size())) return;
            // Validation overwrites the places with -1, so the old members are copied first; their
            // map keys could not be found afterwards.
            const target_connection_data copy = groups[it->second];
            target_connection_data& g = groups[it->second];
            ValidateGroup(g);
            // Only the keys go. The emptied group stays in the vector until Reset, so the
            // positions held for other groups remain right.
            if (!g.HasRadarMembers()) {
                if (copy.mmsi != 0) by_id.erase(copy.mmsi);
                for (std::int32_t slot : {copy.radar1_heading_index, copy.radar2_heading_index,
                                          copy.radar1_track_index, copy.radar2_track_index})
                    if (slot != -1 && m_table[slot].id != -1) by_id.erase(m_table[slot].id);
                if (!ttd_corr_is_target_num) {
                    if (copy.radar1_corr != 0) by_corr[0].erase(copy.radar1_corr);
                    if (copy.radar2_corr != 0) by_corr[1].erase(copy.radar2_corr);
                }
            }
        }
    }

    const std::int32_t corr = corrOf(rec);
    const std::int32_t label = rec.static_data.sd_mmsi;
    const int r = radarOf(rec.id);
    bool joinRadar = false;
    bool byCorrelation = false;
    if (rec.kind == kTargetAisVessel) {
        auto it = by_id.find(rec.id);
        if (it != by_id.end()) {
            if (it->second < 0 || it->second >= static_cast<int>(groups.size())) return;
            c = it->second;
            // An AIS vessel joins an existing group but never creates one, as a group needs a
            // radar target. On joining, it passes its name to the heading members.
            target_connection_data& g = groups[c];
            if (g.mmsi == rec.id) {
                joined = true;
                if (g.ais_index != index) {
                    if (g.ais_index != -1) m_table[g.ais_index].assoc_flags = 0;
                    for (std::int32_t slot : {g.radar1_heading_index, g.radar2_heading_index})
                        if (slot != -1) CopyText(m_table[slot].name, rec.name);
                    g.ais_index = index;
                }
            }
        }
    } else if (rec.kind != kTargetRadar) {
        return;
    } else if (label == 0) {
        if (ttd_corr_is_target_num) {
            // Target number mode: id 2012 with correlation 5 looks for the group of 2005. In the
            // other mode the value is a key of its own for each radar.
            if (corr != 0) c = groupOf(baseOf(rec.id) + corr);
        } else if (corr != 0) {
            auto it = by_corr[r - 1].find(corr);
            if (it != by_corr[r - 1].end() && it->second >= 0 && it->second < static_cast<int>(groups.size()))
                c = it->second;
        }
        // Without a match by correlation the target stays in the group it already belongs to; if
        // there is none, it remains alone.
        if (c == -1) c = groupOf(rec.id);
        joinRadar = c != -1;
        byCorrelation = true;
    } else {
        auto it = by_id.find(label);
        if (it == by_id.end()) {
            // The first radar target with a new label opens the group; AIS and further radar
            // targets find it by that MMSI.
            target_connection_data g;
            g.mmsi = label;
            (r == 1 ? g.radar1_corr : g.radar2_corr) = corr;
            groups.push_back(g);
            c = static_cast<int>(groups.size()) - 1;
            by_id[label] = c;
            if (!ttd_corr_is_target_num && corr != 0) by_corr[r - 1][corr] = c;
        } else if (it->second < 0 || it->second >= static_cast<int>(groups.size())) {
            return;
        } else if (groups[it->second].mmsi == label) {
            c = it->second;
            // The group follows the latest correlation reported by a labelled target, since
            // validation rejects members whose nonzero value differs.
            std::int32_t& groupCorr = r == 1 ? groups[c].radar1_corr : groups[c].radar2_corr;
            if (groupCorr != corr) {
                groupCorr = corr;
                if (!ttd_corr_is_target_num && corr != 0) by_corr[r - 1][corr] = c;
            }
        }
        joinRadar = c != -1;
    }

    if (joinRadar) {
        target_connection_data& g = groups[c];
        std::int32_t& headingSlot = r == 1 ? g.radar1_heading_index : g.radar2_heading_index;
        std::int32_t& trackSlot = r == 1 ? g.radar1_track_index : g.radar2_track_index;
        std::int32_t previous = -1;
        // A target holds one place only: when its heading becomes available or is lost, it moves
        // and the other place is emptied.
        if (!hasHeading(rec)) {
            previous = trackSlot;
            trackSlot = index;
            if (headingSlot == index) headingSlot = -1;
        } else {
            previous = headingSlot;
            headingSlot = index;
            if (previous != index && g.ais_index != -1) CopyText(rec.name, m_table[g.ais_index].name);
            if (trackSlot == index) trackSlot = -1;
        }
        // The displaced target must lose its flags here, because validation reaches only targets
        // that still hold a place.
        if (previous != -1 && previous != index) m_table[previous].assoc_flags = 0;
        by_id[rec.id] = c;
        if (byCorrelation && !ttd_corr_is_target_num && corr != 0) by_corr[r - 1][corr] = c;
        joined = true;
    }

    if (!sweep && joined) {
        for (int i = 0; i < kTargetSlotCount; ++i) {
            if (i == index || m_table[i].id == -1) continue;
            // Copied anew on every pass: the nested call can change the members, and it can also
            // append a group, which may move the vector and leave a reference dangling.
            const target_connection_data g = groups[c];
            const Arpa_typ& t = m_table[i];
            bool related = false;
            if (t.kind == kTargetRadar) {
                const std::int32_t tcorr = corrOf(t);
                const int tr = radarOf(t.id);
                if (t.static_data.sd_mmsi != 0 && t.static_data.sd_mmsi == g.mmsi) {
                    related = true;
                } else if (ttd_corr_is_target_num) {
                    const std::int32_t head = tr == 1 ? g.radar1_heading_index : g.radar2_heading_index;
                    const std::int32_t track = tr == 1 ? g.radar1_track_index : g.radar2_track_index;
                    const std::int32_t member = head != -1 ? head : track;
                    related = tcorr != 0 && member != -1 && baseOf(t.id) + tcorr == m_table[member].id;
                } else {
                    related = tcorr != 0 && tcorr == (tr == 1 ? g.radar1_corr : g.radar2_corr);
                }
            } else if (t.kind == kTargetAisVessel) {
                related = t.id == g.mmsi;
            }
            if (related) updateTarget(i, true);
            if (c >= static_cast<int>(groups.size())) return;
        }
    }
    // Validation waits until all relatives have joined, so the flags cover the complete group.
    if (!sweep && c != -1 && c < static_cast<int>(groups.size())) ValidateGroup(groups[c]);
}

void target_connector::Reset() {
    try {
        // The maps are emptied first, since each removal below shifts later groups: with group 1
        // of three removed, group 2 becomes 1.
        by_id.clear();
        by_corr[0].clear();
        by_corr[1].clear();
        for (std::size_t p = 0; p < groups.size();) {
            ValidateGroup(groups[p]);
            if (!groups[p].HasRadarMembers()) {
                if (groups[p].ais_index != -1) m_table[groups[p].ais_index].assoc_flags = 0;
                // The position is not advanced, because the next group has moved into it.
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(p));
            } else {
                ++p;
            }
        }
        for (std::size_t p = 0; p < groups.size(); ++p) {
            const target_connection_data& g = groups[p];
            const int pos = static_cast<int>(p);
            if (g.mmsi != 0) by_id[g.mmsi] = pos;
            if (!ttd_corr_is_target_num) {
                if (g.radar1_corr != 0) by_corr[0][g.radar1_corr] = pos;
                if (g.radar2_corr != 0) by_corr[1][g.radar2_corr] = pos;
            }
            for (std::int32_t slot : {g.radar1_heading_index, g.radar1_track_index, g.radar2_heading_index,
                                      g.radar2_track_index})
                if (slot != -1 && m_table[slot].id != -1) by_id[m_table[slot].id] = pos;
        }
    } catch (const std::exception&) {
    }
}

// Unassociated targets are always shown. An associated one is hidden only if a better-placed
// partner has its flag set and that partner's button is down. For example, with
// show_ass_tgt_as_ais, flags 0x11 and the first radar button down, the AIS target is hidden and
// the radar 1 heading target stays; releasing the button shows both.
bool target_connector::IsShown(int index) const {
    if (index < 0 || index >= kTargetTableSize) return false;
    const Arpa_typ& t = m_table[index];
    const std::uint8_t f = t.assoc_flags;
    if (f == 0) return true;
    const bool a1 = buttonArpa1(), a2 = buttonArpa2(), ais = buttonAis();
    bool hidden = false;
    if (t.kind != kTargetRadar) {
        hidden = show_ass_tgt_as_ais ? (a1 && (f & 0x01)) || (a2 && (f & 0x04))
                                     : (a1 && (f & 0x03)) || (a2 && (f & 0x0C));
    } else {
        const bool radar1 = radarOf(t.id) == 1;
        if (hasHeading(t)) {
            if (show_ass_tgt_as_ais) hidden = !radar1 && a1 && (f & 0x01);
            else hidden = radar1 ? (a1 && (f & 0x02)) || (a2 && (f & 0x08))
                                 : (a1 && (f & 0x03)) || (a2 && (f & 0x08));
        } else {
            if (show_ass_tgt_as_ais)
                hidden = radar1 ? (a1 && (f & 0x01)) || (a2 && (f & 0x04)) || (ais && (f & 0x10))
                                : (a1 && (f & 0x03)) || (a2 && (f & 0x04)) || (ais && (f & 0x10));
            else hidden = !radar1 && a1 && (f & 0x02);
        }
    }
    return !hidden;
}

// Steps through the places in a fixed ring, passing over sources whose button is up. With slot 4
// as radar 1 heading, slot 9 as AIS and the second radar's button up, a call with 4 finds the
// radar 1 track place empty, goes on and returns 9; a call with 9 wraps round to 4.
int target_connector::NextAssociated(int index) const {
    if (!TargetTable::IsTargetIndex(index) || m_table[index].id == -1) return -1;
    const int c = groupOf(m_table[index].id);
    if (c == -1) return -1;
    const target_connection_data& g = groups[c];
    const std::int32_t memberSlots[5] = {g.radar1_heading_index, g.radar1_track_index, g.radar2_heading_index,
                                   g.radar2_track_index, g.ais_index};
    const bool buttons[5] = {buttonArpa1(), buttonArpa1(), buttonArpa2(), buttonArpa2(), buttonAis()};
    int b = -1;
    for (int k = 0; k < 5; ++k)
        if (memberSlots[k] == index) {
            b = k;
            break;
        }
    if (b == -1) return -1;
    int s = (b + 1) % 5;
    for (;;) {
        for (int k = s; k < 5; ++k) {
            if (buttons[k]) {
                if (memberSlots[k] != -1) return memberSlots[k];
                break;
            }
        }
        s = (s + 1) % 5;
        if (s == b) return -1;
    }
}

int target_connector::AisOf(int index) const {
    if (!TargetTable::IsTargetIndex(index) || m_table[index].id == -1) return -1;
    // A target that is not from radar is its own answer, grouped or not; a radar target can get -1
    // even inside a group.
    if (m_table[index].kind != kTargetRadar) return index;
    const int c = groupOf(m_table[index].id);
    return c == -1 ? -1 : groups[c].ais_index;
}

// Radars count from 0 here, unlike the 1 and 2 of radarOf. Label number -2 is a command: it
// removes the first entry that points to id. Other numbers replace an existing entry.
void target_connector::SetLabelTarget(int radar, std::int32_t id, std::int32_t labelNumber) {
    if (radar < 0 || radar > 1) return;
    auto& map = by_label[radar];
    if (labelNumber == -2) {
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second == id) {
                map.erase(it);
                return;
            }
        return;
    }
    try {
        map[labelNumber] = id;
    } catch (const std::exception&) {
    }
}

std::int32_t target_connector::LabelTarget(int radar, std::int32_t labelNumber) const {
    if (radar < 0 || radar > 1) return -1;
    auto it = by_label[radar].find(labelNumber);
    return it == by_label[radar].end() ? -1 : it->second;
}

// Flags already written to the target table are not reset here.
void target_connector::Clear() {
    by_id.clear();
    by_corr[0].clear();
    by_corr[1].clear();
    groups.clear();
    by_label[0].clear();
    by_label[1].clear();
}

target_connector& targetConnector() {
    // Created on first use and bound to the shared table, so all callers work on the same groups.
    static target_connector connector(targetTable());
    return connector;
}

}  // namespace orveld
