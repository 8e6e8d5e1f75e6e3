/*
 * Links the class positions 1 to 227 with their class codes and file keys, and owns the stored
 * override sets. The key table is compared with ClassOverridePosition at compile time, so the two
 * lookups can index it directly by position. ClassOverrideSets hands out one shared array, which
 * the settings file code fills and writes. Nothing here locks, so callers share that array on one
 * thread.
 */
#include "chartprogram/presentation/ClassOverrideSets.h"

namespace orveld {

namespace {

// One row of the key table. The row's place gives the position; the code is there for the
// compile-time check and for ClassOverrideCode.
struct ClassKey {
    std::int32_t code;
    // Used as the key in the settings file. A change of spelling beyond upper and lower case would
    // leave values stored under the old key unread.
    const char* key;
};

// Position order of the class list: S-57 object classes 1-163, meta classes 300-312, collection classes
// 400-402, cartographic classes 500-504, Inland ENC classes 17000-17018 and 17050-17065, the chart
// engine's own classes 53351-53358 (53356 is not one) and the unknown object 54000.
constexpr ClassKey kClassKeys[kClassOverrideCount] = {
    {1, "ADMARE"}, {2, "AIRARE"}, {3, "ACHBRT"}, {4, "ACHARE"}, {5, "BCNCAR"}, {6, "BCNISD"},
    {7, "BCNLAT"}, {8, "BCNSAW"}, {9, "BCNSPP"}, {10, "BERTHS"}, {11, "BRIDGE"}, {12, "BUISGL"},
    {13, "BUAARE"}, {14, "BOYCAR"}, {15, "BOYINB"}, {16, "BOYISD"}, {17, "BOYLAT"}, {18, "BOYSAW"},
    {19, "BOYSPP"}, {20, "CBLARE"}, {21, "CBLOHD"}, {22, "CBLSUB"}, {23, "CANALS"}, {24, "CANBNK"},
    {25, "CTSARE"}, {26, "CAUSWY"}, {27, "CTNARE"}, {28, "CHKPNT"}, {29, "CGUSTA"}, {30, "COALNE"},
    {31, "CONZNE"}, {32, "COSARE"}, {33, "CTRPNT"}, {34, "CONVYR"}, {35, "CRANES"}, {36, "CURENT"},
    {37, "CUSZNE"}, {38, "DAMCON"}, {39, "DAYMAR"}, {40, "DWRTCL"}, {41, "DWRTPT"}, {42, "DEPARE"},
    {43, "DEPCNT"}, {44, "DISMAR"}, {45, "DOCARE"}, {46, "DRGARE"}, {47, "DRYDOC"}, {48, "DMPGRD"},
    {49, "DYKCON"}, {50, "EXEZNE"}, {51, "FAIRWY"}, {52, "FNCLNE"}, {53, "FERYRT"}, {54, "FSHZNE"},
    {55, "FSHFAC"}, {56, "FSHGRD"}, {57, "FLODOC"}, {58, "FOGSIG"}, {59, "FORSTC"}, {60, "FRPARE"},
    {61, "GATCON"}, {62, "GRIDRN"}, {63, "HRBARE"}, {64, "HRBFAC"}, {65, "HULKES"}, {66, "ICEARE"},
    {67, "ICNARE"}, {68, "ISTZNE"}, {69, "LAKARE"}, {70, "LAKSHR"}, {71, "LNDARE"}, {72, "LNDELV"},
    {73, "LNDRGN"}, {74, "LNDMRK"}, {75, "LIGHTS"}, {76, "LITFLT"}, {77, "LITVES"}, {78, "LOCMAG"},
    {79, "LOKBSN"}, {80, "LOGPON"}, {81, "MAGVAR"}, {82, "MARCUL"}, {83, "MIPARE"}, {84, "MORFAC"},
    {85, "NAVLNE"}, {86, "OBSTRN"}, {87, "OFSPLF"}, {88, "OSPARE"}, {89, "OILBAR"}, {90, "PILPNT"},
    {91, "PILBOP"}, {92, "PIPARE"}, {93, "PIPOHD"}, {94, "PIPSOL"}, {95, "PONTON"}, {96, "PRCARE"},
    {97, "PRDARE"}, {98, "PYLONS"}, {99, "RADLNE"}, {100, "RADRNG"}, {101, "RADRFL"}, {102, "RADSTA"},
    {103, "RTPBCN"}, {104, "RDOCAL"}, {105, "RDOSTA"}, {106, "RAILWY"}, {107, "RAPIDS"}, {108, "RCRTCL"},
    {109, "RECTRC"}, {110, "RCTLPT"}, {111, "RSCSTA"}, {112, "RESARE"}, {113, "RETRFL"}, {114, "RIVERS"},
    {115, "RIVBNK"}, {116, "ROADWY"}, {117, "RUNWAY"}, {118, "SNDWAV"}, {119, "SEAARE"}, {120, "SPLARE"},
    {121, "SBDARE"}, {122, "SLCONS"}, {123, "SISTAT"}, {124, "SISTAW"}, {125, "SILTNK"}, {126, "SLOTOP"},
    {127, "SLOGRD"}, {128, "SMCFAC"}, {129, "SOUNDG"}, {130, "SPRING"}, {131, "SQUARE"}, {132, "STSLNE"},
    {133, "SUBTLN"}, {134, "SWPARE"}, {135, "TESARE"}, {136, "TS_PRH"}, {137, "TS_PNH"}, {138, "TS_PAD"},
    {139, "TS_TIS"}, {140, "T_HMON"}, {141, "T_NHMN"}, {142, "T_TIMS"}, {143, "TIDEWY"}, {144, "TOPMAR"},
    {145, "TSELNE"}, {146, "TSSBND"}, {147, "TSSCRS"}, {148, "TSSLPT"}, {149, "TSSRON"}, {150, "TSEZNE"},
    {151, "TUNNEL"}, {152, "TWRTPT"}, {153, "UWTROC"}, {154, "UNSARE"}, {155, "VEGATN"}, {156, "WATTUR"},
    {157, "WATFAL"}, {158, "WEDKLP"}, {159, "WRECKS"}, {160, "TS_FEB"}, {161, "ARCSLN"}, {162, "ASLXIS"},
    {163, "NEWOBJ"}, {300, "M_ACCY"}, {301, "M_CSCL"}, {302, "M_COVR"}, {303, "M_HDAT"}, {304, "M_HOPA"},
    {305, "M_NPUB"}, {306, "M_NSYS"}, {307, "M_PROD"}, {308, "M_QUAL"}, {309, "M_SDAT"}, {310, "M_SREL"},
    {311, "M_UNIT"}, {312, "M_VDAT"}, {400, "C_AGGR"}, {401, "C_ASSO"}, {402, "C_STAC"}, {500, "_AREAS"},
    {501, "_LINES"}, {502, "_CSYMB"}, {503, "_COMPS"}, {504, "_TEXTS"}, {17000, "achbrt"}, {17001, "achare"},
    {17002, "canbnk"}, {17003, "depare"}, {17004, "dismar"}, {17005, "resare"}, {17006, "rivbnk"}, {17007, "sistat"},
    {17008, "sistaw"}, {17009, "topmar"}, {17010, "berths"}, {17011, "bridge"}, {17012, "cblohd"}, {17013, "feryrt"},
    {17014, "hrbare"}, {17015, "hrbfac"}, {17016, "lokbsn"}, {17017, "rdocal"}, {17018, "m_nsys"}, {17050, "notmrk"},
    {17051, "wtwaxs"}, {17052, "wtwprf"}, {17053, "brgare"}, {17054, "bunsta"}, {17055, "comare"}, {17056, "hrbbsn"},
    {17057, "lokare"}, {17058, "lkbspt"}, {17059, "prtare"}, {17060, "bcnwtw"}, {17061, "boywtw"}, {17062, "refdmp"},
    {17063, "rtplpt"}, {17064, "termnl"}, {17065, "trnbsn"}, {53351, "region"}, {53352, "_water"}, {53353, "_tapoi"},
    {53354, "_texto"}, {53355, "sl_cov"}, {53357, "rivcnt"}, {53358, "rivadm"}, {54000, "unkobj"},
};

constexpr bool keysFollowThePositions() {
    // Positions count from 1 and rows from 0. Row 163, for example, holds code 300, the first
    // after the 163 S-57 object classes, so ClassOverridePosition(300) has to return 164.
    for (int i = 0; i < kClassOverrideCount; ++i)
        if (ClassOverridePosition(kClassKeys[i].code) != i + 1) return false;
    return true;
}
// Swapping two rows stops the build here. Without this check the program would store a class's
// override under another class's key.
static_assert(keysFollowThePositions(), "the key table must list the classes in position order");

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and may be kept without
// copying.
std::string_view ClassOverrideKey(int position) {
    // The test comes before the subtraction: position 0 would otherwise read the row before the
    // table, and 228 the row after it.
    if (position < 1 || position > kClassOverrideCount) return {};
    return kClassKeys[position - 1].key;
}

// The result 0 for a position out of range cannot be mistaken for a class, as no row has that
// code.
std::int32_t ClassOverrideCode(int position) {
    if (position < 1 || position > kClassOverrideCount) return 0;
    return kClassKeys[position - 1].code;
}

// Returns a reference to the stored sets themselves. A caller that wants to try out changes
// without touching them must make its own copy.
std::array<ClassOverrideTable, kClassOverrideSetCount>& ClassOverrideSets() {
    // Created on the first call, so code that runs during static initialisation in another source
    // file can use the sets without depending on the order of start-up.
    static std::array<ClassOverrideTable, kClassOverrideSetCount> sets;
    return sets;
}

void resetClassOverrideSetsForTesting() {
    // Taken by reference, so the stored sets are changed and not copies of them.
    for (ClassOverrideTable& t : ClassOverrideSets()) {
        ClearClassOverrides(t);
        // Set explicitly, so the state after a reset does not depend on whether
        // ClearClassOverrides touches this field.
        t.Spare = 0;
    }
}

}  // namespace orveld
