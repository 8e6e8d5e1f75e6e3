// The engine's own object classes and attributes beside the S-57 catalogue: caution areas, the tide data
// (tide ports with their high- and low-water values, tidal streams), the piracy reports with their
// vessel and incident attributes, and the information-overlay notices with their affected cells (ENCAFF).
// S57Dictionary adds them to its lookups, and setUpGdal hands them to GDAL's S-57 driver as extra rows of
// its object-class and attribute tables, so that cells carrying them import with their attributes (a class
// unknown to the driver would come as a generic feature without them).
//
// Thread safety: constants.
#pragma once

#include <cstdint>

namespace orveld::chartengine::detail {

struct EngineClassRow {
    std::int32_t code;
    const char* acronym;
    const char* description;
    const char* attributes;   // the S-57 attribute acronyms the class carries, ";"-separated as in GDAL's table
    const char* primitives;   // "Point;", "Area;", "Point;Area;"
};

struct EngineAttributeRow {
    std::int32_t code;
    const char* acronym;
    const char* description;
    char type;   // S-57 attribute type: E enumerated, S free text
};

inline constexpr EngineClassRow kEngineClasses[] = {
    {53355, "CAUTAR", "Caution area", "NOBJNM;OBJNAM;INFORM;NINFOM;", "Area;"},
    {53360, "TIDEST", "Tide station", "NOBJNM;OBJNAM;T_HWLW;INFORM;", "Point;"},
    {53361, "TIDSTR", "Tidal stream", "NOBJNM;OBJNAM;CURVEL;ORIENT;INFORM;", "Point;"},
    {53362, "TIDPRT", "Tide port", "NOBJNM;OBJNAM;T_HWLW;INFORM;", "Point;"},
    {53363, "TIDHLW", "Tide high/low water", "NOBJNM;OBJNAM;T_HWLW;INFORM;", "Point;"},
    {58600, "PIRACY", "Piracy report", "OBJNAM;DATSTA;TIMSTA;NATION;INFORM;PIRVSN;PIRVST;PIRREF;PIRINC;", "Point;"},
    {58601, "PIRNOT", "Piracy note", "OBJNAM;INFORM;NINFOM;", "Point;Area;"},
    {58602, "PIRATK", "Piracy attack", "OBJNAM;DATSTA;INFORM;PIRINC;", "Point;"},
    {58603, "PIRARE", "Piracy area", "OBJNAM;INFORM;", "Area;"},
    // Information-overlay notices: ENCAFF names the chart cells a notice affects.
    {21384, "AIONIN", "AIO no information", "OBJNAM;NOBJNM;INFORM;NINFOM;SORIND;SORDAT;ENCAFF;TXTDSC;NTXTDS;PICREP;", "Point;Line;Area;"},
    {21385, "AIOTMP", "AIO temporary notice", "OBJNAM;NOBJNM;INFORM;NINFOM;SORIND;SORDAT;ENCAFF;TXTDSC;NTXTDS;PICREP;", "Point;Line;Area;"},
    {21386, "AIOPRE", "AIO preliminary notice", "OBJNAM;NOBJNM;INFORM;NINFOM;SORIND;SORDAT;ENCAFF;TXTDSC;NTXTDS;PICREP;", "Point;Line;Area;"},
};

inline constexpr EngineAttributeRow kEngineAttributes[] = {
    {58600, "PIRVSN", "Piracy report - vessel name", 'S'},
    {58601, "PIRVST", "Piracy report - vessel type", 'S'},
    {58602, "PIRREF", "Piracy report - reference", 'S'},
    {58603, "PIRINC", "Piracy report - incident type", 'E'},
    {22284, "ENCAFF", "ENC cells affected", 'S'},
};

}  // namespace orveld::chartengine::detail
