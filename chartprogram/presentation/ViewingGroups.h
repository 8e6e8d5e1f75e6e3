// The S-52 viewing-group tree over the object classes: a root "Viewing Groups" with the two top groups
// 20000 "Standard display" and 30000 "Other", 70 groups in all, 54 of which hold the 159 object classes the
// tree can switch. The catalogue is fixed; each member takes its value from a class override set when the
// tree is built, and the viewing groups dialog switches whole groups off (-1) and on (0) and writes the
// changed members back into the set.
//
// A group owns its members and its sub-tree by value. Group numbers are unique within a tree and never -1:
// the operations that take a number read -1 as "this group" and otherwise search the group and its whole
// sub-tree. A group with members is on while one of them is not hidden; a group of sub-groups is on only
// while all of them are.
//
// Thread safety: one tree per thread (the dialog's, on the main thread).
//
// Example:
//   TMapViewingGroup root;
//   BuildViewingGroups(ClassOverrideSets()[1], root);
//   root.SwitchOff(27070);                        // "Light": LIGHTS -1, Changed
//   root.WriteChanges(ClassOverrideSets()[1]);
#pragma once

#include "chartprogram/common/ClassOverrideTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orveld {

struct TMapViewGroupElement {
    std::int32_t ClassCode = 0;
    std::string Description;   // ObjectClassDescription of the code, taken when the member is made
    std::int32_t Value = 0;    // -1 hide, 0 as configured, 1 show
    bool Changed = false;      // set by a switch; only changed members are written back
};

class TMapViewingGroup {
public:
    TMapViewingGroup() = default;
    TMapViewingGroup(std::int32_t number, std::string name, std::string acronyms);
    ~TMapViewingGroup() { Clear(); }
    TMapViewingGroup(const TMapViewingGroup&) = default;
    TMapViewingGroup& operator=(const TMapViewingGroup&) = default;
    TMapViewingGroup(TMapViewingGroup&&) noexcept = default;
    TMapViewingGroup& operator=(TMapViewingGroup&&) noexcept = default;

    std::int32_t Number = 0;
    std::string Name;
    std::string Acronyms;   // display text only (the group's hint); empty for groups of groups
    std::vector<TMapViewGroupElement> Elements;
    std::vector<TMapViewingGroup> SubGroups;

    // Number 0, empty texts, no members, no sub-groups.
    void Clear();
    // Whether the group of that number (-1: this one) counts as on; false when it is found nowhere.
    [[nodiscard]] bool IsOn(std::int32_t number) const;
    // Every member of the group and its sub-tree gets Value 0 (on) or -1 (off) and Changed.
    void SwitchOn(std::int32_t number);
    void SwitchOff(std::int32_t number);
    // The group's Acronyms; "" when the number is found nowhere.
    [[nodiscard]] std::string GetHint(std::int32_t number) const;
    // Writes the Value of every changed member of this group and its sub-tree into the set.
    void WriteChanges(ClassOverrideTable& set) const;

    // The group of that number within this one (-1 or the own number: this one); null when none.
    [[nodiscard]] const TMapViewingGroup* Find(std::int32_t number) const;
    [[nodiscard]] TMapViewingGroup* Find(std::int32_t number);

private:
    void setAll(std::int32_t value);
    void switchGroup(std::int32_t number, std::int32_t value);
};

// Fills root with the catalogue; each member's Value is the set's value for its class, Changed false.
void BuildViewingGroups(const ClassOverrideTable& set, TMapViewingGroup& root);

}  // namespace orveld
