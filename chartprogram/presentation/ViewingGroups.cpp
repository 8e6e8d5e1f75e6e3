/*
 * Turns a flat table of numbered groups into a tree of groups with their object classes, and lets
 * whole branches be queried and switched. BuildViewingGroups copies each class's value out of an
 * override set, so from then on the tree works on its own copy. Switching alters that copy and
 * marks the members it touched, and WriteChanges carries just those back into a set. The set
 * therefore keeps its old values until WriteChanges runs, and a rebuild before that drops pending
 * switches. Number lookups, switches and hints walk the tree recursively from the group they are
 * called on.
 */
#include "chartprogram/presentation/ViewingGroups.h"

#include "chartprogram/presentation/ObjectClassDescriptions.h"

#include <iterator>
#include <utility>

namespace orveld {

namespace {

// Set by the longest row: 32050 "Inland waters" has 14 members. A longer row does not compile
// until this is raised.
constexpr int kMaxMembers = 14;

// The tree's shape comes from the parent numbers alone. A row whose parent is neither 0 nor the
// number of another row would never be reached and would be missing from the tree. Unlisted
// members are zero-filled, which is what ends the list, so 0 cannot serve as a class code here.
struct GroupRow {
    std::int32_t number;
    std::int32_t parent;   // 0: the root
    const char* name;
    const char* acronyms;
    std::int32_t members[kMaxMembers];   // ends at the first 0
};

// The S-52 viewing groups, depth first: each group is followed by its whole sub-tree before its next
// sibling. Sub-groups keep this order, which is not always ascending (28020 before 28010, 26260 before
// 26250). The acronym texts are display texts: "DWRTxx" and "TSSxxx" stand for several classes, and the
// Inland ENC and chart-engine members are not named in them.
constexpr GroupRow kCatalogue[] = {
    {20000, 0, "Standard display", "", {}},
    {21000, 20000, "General information", "", {}},
    {21010, 21000, "Unknown object", "UNKOBJ", {54000}},
    {21020, 21000, "New object", "NEWOBJ", {163}},
    {21060, 21000, "Geographic area", "LNDRGN, SEAARE", {73, 119, 53358}},
    {22000, 20000, "Coastal features", "", {}},
    {22010, 22000, "Drying line", "CAUSWY, DAMCON, DYKCON, GATCON, LAKARE, SLOTOP", {26, 38, 49, 61, 69, 126, 17010, 53357}},
    {22200, 22000, "Landmarks", "BUISGL, LNDMRK, SILTNK, FNCLNE, FORSTC, CRANES", {12, 74, 125, 52, 59, 35}},
    {22240, 22000, "Built-up areas", "AIRARE, BUAARE, PRDARE, RUNWAY", {2, 13, 97, 117}},
    {23000, 20000, "Swept area", "SWPARE", {134}},
    {24000, 20000, "Seabed dangers", "TUNNEL, SNDWAV", {151, 118}},
    {25000, 20000, "Routes and tracks", "", {}},
    {25010, 25000, "Traffic separation scheme", "DWRTxx, ISTZNE, NAVLNE, PRCARE, TSELNE, TSSxxx, TSEZNE, TWRTPT", {40, 41, 68, 85, 96, 145, 146, 147, 148, 149, 150, 152, 17065}},
    {25020, 25000, "Recommended route", "RCRTCL, RECTRC, RCTLPT", {108, 109, 110}},
    {25030, 25000, "Ferry route", "FERYRT", {53, 17013}},
    {25040, 25000, "Radar line/range", "RADLNE, RADRNG", {99, 100}},
    {25060, 25000, "Radio calling-in point", "RDOCAL", {104}},
    {26000, 20000, "Restricted and Cautionary Areas", "", {}},
    {26010, 26000, "Restricted area", "RESARE", {112, 17005}},
    {26040, 26000, "Prohibited and restricted areas", "SUBTLN, MIPARE, SPLARE, OSPARE", {133, 83, 120, 88}},
    {26050, 26000, "Caution areas and fairways", "CTNARE, FAIRWY", {27, 51}},
    {26200, 26000, "Information Areas, protected Areas", "", {}},
    {26210, 26200, "Fishing/marine farm areas", "FSHGRD, MARCUL", {56, 82}},
    {26220, 26200, "Anchorage areas", "ACHBRT, ACHARE", {3, 4, 17000, 17001}},
    {26240, 26200, "Dumping grounds", "DMPGRD", {48, 17062}},
    {26260, 26200, "Archipelagic Sea Lanes", "ARCSLN, ASLXIS", {161, 162}},
    {26250, 26200, "Other areas", "CTSARE, ICNARE", {25, 67}},
    {27000, 20000, "Buoys, Beacons, other navigation aids", "", {}},
    {27010, 27000, "Buoys", "BOYCAR, BOYINB, BOYISD, BOYLAT, BOYSAW, BOYSPP, LITFLT", {14, 15, 16, 17, 18, 19, 76, 17004}},
    {27011, 27000, "Light vessel", "LITVES", {77}},
    {27020, 27000, "Beacons", "BCNCAR, BCNISD, BCNLAT, BCNSAW, BCNSPP", {5, 6, 7, 8, 9}},
    {27025, 27000, "Daymark", "DAYMAR", {39}},
    {27050, 27000, "Topmark", "TOPMAR", {144}},
    {27070, 27000, "Light", "LIGHTS", {75}},
    {27080, 27000, "Fog signal/retroreflector", "FOGSIG, RETRFL", {58, 113}},
    {27200, 27000, "Racon/radar reflector", "RTPBCN, RADRFL", {103, 101}},
    {28000, 20000, "Services", "", {}},
    {28020, 28000, "Signal stations", "SISTAT, SISTAW", {123, 124, 17007, 17008}},
    {28010, 28000, "Pilot boarding place", "PILBOP", {91, 17015, 17054, 17064}},
    {30000, 0, "Other", "", {}},
    {31000, 30000, "General information", "", {}},
    {31020, 31000, "Generic objects", "SQUARE, _AREAS, _LINES, _CSYMB, _COMPS", {131, 500, 501, 502, 503}},
    {31080, 31000, "Magnetic variation", "LOCMAG, MAGVAR", {78, 81}},
    {32000, 30000, "Natural features", "", {}},
    {32010, 32000, "Land elevation", "SLOGRD, LNDELV", {127, 72}},
    {32030, 32000, "Vegetation", "VEGATN", {155}},
    {32050, 32000, "Inland waters", "CANBNK, LAKSHR, LOGPON, RAPIDS, RIVERS, RIVBNK, WATFAL", {24, 70, 80, 107, 114, 115, 157, 17051, 17052, 17053, 17055, 17057, 17059, 17063}},
    {32070, 32000, "Tideway", "TIDEWY", {143}},
    {32250, 32000, "Roads and Railways", "RAILWY, ROADWY, CTRPNT", {106, 116, 33, 53353}},
    {32400, 32000, "Port features", "", {}},
    {32410, 32400, "Port facilities", "HRBFAC, CHKPNT", {64, 28}},
    {32430, 32400, "Distance mark", "DISMAR", {44}},
    {32440, 32400, "Berths / docks", "BERTHS, DRYDOC", {10, 47}},
    {32460, 32400, "Gridiron", "GRIDRN", {62}},
    {33000, 30000, "Currents, Tides, etc", "", {}},
    {33040, 33000, "Water turbulence", "WATTUR", {156}},
    {33050, 33000, "Tidal information", "T_HMON, T_MHMN, T_TIMS", {140, 141, 142}},
    {33060, 33000, "Current/tidal stream", "TS_PRH, TS_PNH, TS_PAD, TS_TIS, TS_FEB", {136, 137, 138, 139, 160}},
    {34000, 30000, "Seabed Information", "", {}},
    {34010, 34000, "Seabed area", "SBDARE", {121}},
    {34020, 34000, "Seabed features", "SPRING, WEDKLP", {130, 158}},
    {34040, 34000, "Fishing facility", "FSHFAC", {55}},
    {36000, 30000, "Administrative areas", "", {}},
    {36010, 36000, "Continental shelf area", "COSARE", {32}},
    {36020, 36000, "Port areas", "HRBARE, FRPARE, CUSZNE", {63, 60, 37, 17014}},
    {36040, 36000, "Fishery zone", "FSHZNE", {54}},
    {36050, 36000, "Territorial areas", "CONZNE, EXEZNE, STSLNE, TESARE, ADMARE", {31, 50, 132, 135, 1}},
    {38000, 30000, "Services", "", {}},
    {38010, 38000, "Radar/radio stations", "RADSTA, RDOSTA", {102, 105}},
    {38030, 38000, "Coastguard/rescue stations", "CGUSTA, RSCSTA", {29, 111}},
};

// The bound is tested before the read because a full row has no closing 0: for 32050 the count
// stops at 14 without touching members[14].
int memberCount(const GroupRow& row) {
    int n = 0;
    while (n < kMaxMembers && row.members[n] != 0) ++n;
    return n;
}

// Appends the groups whose parent is `parent` to `group`, each with its members and sub-tree.
void addSubGroups(const ClassOverrideTable& set, std::int32_t parent, TMapViewingGroup& group) {
    // Counting first lets the vector be sized once, so sub-groups already built are not moved as
    // later ones arrive. For parent 20000 the count is 8.
    std::size_t count = 0;
    for (const GroupRow& row : kCatalogue)
        if (row.parent == parent) ++count;
    group.SubGroups.reserve(count);
    // Each level scans the whole catalogue again, so siblings come out in catalogue order. The
    // recursion ends at a group that no row names as parent; the deepest path runs 20000, 26000,
    // 26200, 26210.
    for (const GroupRow& row : kCatalogue) {
        if (row.parent != parent) continue;
        // The reference stays valid for the whole iteration, since the recursive call below
        // appends to sub.SubGroups and not to the vector that holds sub.
        TMapViewingGroup& sub = group.SubGroups.emplace_back(row.number, row.name, row.acronyms);
        const int members = memberCount(row);
        // With one member or none, reserving ahead would save no reallocation.
        if (members >= 2) sub.Elements.reserve(static_cast<std::size_t>(members));
        for (int i = 0; i < members; ++i) {
            const std::int32_t code = row.members[i];
            // The value is read from the set here and not looked up again later. Changed starts
            // false, so a member that is never switched leaves its entry in the set alone.
            sub.Elements.push_back({code, ObjectClassDescriptionText(code), GetClassOverride(set, code), false});
        }
        addSubGroups(set, row.number, sub);
    }
}

}  // namespace

TMapViewingGroup::TMapViewingGroup(std::int32_t number, std::string name, std::string acronyms)
    : Number(number), Name(std::move(name)), Acronyms(std::move(acronyms)) {}

// Dropping SubGroups destroys the whole sub-tree, so pointers obtained from Find on groups below
// this one are invalid afterwards.
void TMapViewingGroup::Clear() {
    Number = 0;
    Name.clear();
    Acronyms.clear();
    Elements.clear();
    SubGroups.clear();
}

// Searches depth first and tests the group itself before its sub-groups. The pointer refers into
// the SubGroups vectors, so it lasts only until the tree is rebuilt, cleared or has groups added
// beside it. A built root keeps Number 0, so 0 finds the root.
const TMapViewingGroup* TMapViewingGroup::Find(std::int32_t number) const {
    if (number == -1 || number == Number) return this;
    for (const TMapViewingGroup& sub : SubGroups)
        if (const TMapViewingGroup* g = sub.Find(number)) return g;
    return nullptr;
}

// Reuses the const search. Without as_const the call would pick this same overload and recurse
// without end. Casting const away is sound because this object is itself non-const here.
TMapViewingGroup* TMapViewingGroup::Find(std::int32_t number) {
    return const_cast<TMapViewingGroup*>(std::as_const(*this).Find(number));
}

// Works in two phases: down to the wanted group, then an evaluation of that group, in which its
// sub-groups are asked with -1 about themselves.
bool TMapViewingGroup::IsOn(std::int32_t number) const {
    if (number != -1 && number != Number) {
        // A false from a sub-group can mean "not there" or "there but off". The search goes on in
        // both cases, and with unique numbers the result is still right.
        for (const TMapViewingGroup& sub : SubGroups)
            if (sub.IsOn(number)) return true;
        return false;
    }
    // One member not at -1 is enough, whether it holds 0 or 1. In 27080, class 58 at -1 and class
    // 113 at 0 give on; both at -1 fall through to the next test.
    for (const TMapViewGroupElement& e : Elements)
        if (e.Value != -1) return true;
    // Without this test, a group whose members are all hidden would pass the loop below with
    // nothing to check and count as on.
    if (SubGroups.empty()) return false;
    // With 28020 on and every member of 28010 at -1, group 28000 is off, and so are 20000 and the
    // root above it.
    for (const TMapViewingGroup& sub : SubGroups)
        if (!sub.IsOn(-1)) return false;
    return true;
}

// Changed is set even where the value stays the same, so WriteChanges also writes members that
// already had it.
void TMapViewingGroup::setAll(std::int32_t value) {
    for (TMapViewGroupElement& e : Elements) {
        e.Value = value;
        e.Changed = true;
    }
    for (TMapViewingGroup& sub : SubGroups) sub.setAll(value);
}

// The match ends the descent because setAll already covers everything below it. A number that is
// not in the tree changes nothing.
void TMapViewingGroup::switchGroup(std::int32_t number, std::int32_t value) {
    if (number == -1 || number == Number) {
        setAll(value);
        return;
    }
    for (TMapViewingGroup& sub : SubGroups) sub.switchGroup(number, value);
}

// On is 0, not 1: a class shown by force comes back as its display category has it.
void TMapViewingGroup::SwitchOn(std::int32_t number) { switchGroup(number, 0); }

// The previous value is overwritten and not remembered: a member at 1 that is switched off and on
// again ends at 0.
void TMapViewingGroup::SwitchOff(std::int32_t number) { switchGroup(number, -1); }

std::string TMapViewingGroup::GetHint(std::int32_t number) const {
    if (number == -1 || number == Number) return Acronyms;
    for (const TMapViewingGroup& sub : SubGroups) {
        std::string hint = sub.GetHint(number);
        // An empty hint comes from an unknown number or from a group without acronyms, such as
        // 22000. Searching on is harmless, as no other group has that number, and the result stays
        // empty.
        if (!hint.empty()) return hint;
    }
    return {};
}

// The Changed flags are not reset, so a second call writes the same members again, overwriting
// what the set was given for them in between.
void TMapViewingGroup::WriteChanges(ClassOverrideTable& set) const {
    for (const TMapViewGroupElement& e : Elements)
        if (e.Changed) ClassOverrideEntry(set, e.ClassCode) = e.Value;
    for (const TMapViewingGroup& sub : SubGroups) sub.WriteChanges(set);
}

// Clearing first matters because groups are appended: without it, a second build into the same
// root would double the tree. It also discards earlier switches and their Changed marks.
void BuildViewingGroups(const ClassOverrideTable& set, TMapViewingGroup& root) {
    root.Clear();
    root.Name = "Viewing Groups";
    // Room for the two rows with parent 0, 20000 and 30000, so adding the second does not move the
    // first with its finished sub-tree.
    root.SubGroups.reserve(2);
    for (const GroupRow& row : kCatalogue) {
        // Rows with another parent are skipped here, as addSubGroups places them under their own
        // group.
        if (row.parent != 0) continue;
        TMapViewingGroup& top = root.SubGroups.emplace_back(row.number, row.name, row.acronyms);
        addSubGroups(set, row.number, top);
    }
}

}  // namespace orveld
