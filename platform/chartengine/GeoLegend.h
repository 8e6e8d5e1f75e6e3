// Chart legend and tide lookups of the drawing layer.
//
// ChartLegend (IXChartLegend): set a drawn data set and a position, then read the legend values in the order
// the legend window reads them. Values come from the cell record and the cell's objects: the zone of
// confidence (M_QUAL CATZOC) and the magnetic variation (MAGVAR VALMAG) at the position. The sounding and
// vertical datums and the depth and height units are the cell's data-set parameters (DSPM SDAT, VDAT, DUNI,
// HUNI) as the S-57 meanings of their codes ("Mean lower low water", "Metres"); S_FALSE and "" where the
// cell gives none. ENCs are on WGS 84 (IHO S-57 Appendix B.1), which the horizontal-datum getter answers.
//
// TidalHlw (ICMCLTidalHLW): the tide of a tide-station object (the engine's tide port, class 53362, or the
// S-57 tide classes T_HMON, T_NHMN, T_TIMS) from its T_HWLW attribute, either the series of high and low
// waters "yyyymmddThhmm,height,..." (TideSeries.h) or the older pair "high,low" in metres. The result pair is
// 8 bytes: two little-endian float32, high water then low water (of a series: its highest and lowest event).
// With a series it also answers the height at the set date and time and the events of the set date.
//
// Thread safety: one object per thread.
//
// Example:
//   ChartLegend legend;
//   if (legend.Set(db, cellId, projection, 10, 59) == S_OK) { std::string units; legend.GetDepthUnits(units); }
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"

namespace orveld::chartengine {

inline constexpr std::int32_t kClassTidePort = 53362;
inline constexpr std::int32_t kClassTideHarmonic = 140;     // T_HMON
inline constexpr std::int32_t kClassTideNonHarmonic = 141;  // T_NHMN
inline constexpr std::int32_t kClassTideTimeSeries = 142;   // T_TIMS
inline constexpr std::int32_t kAttrHighLowWater = 162;      // T_HWLW
inline constexpr double kNoMagneticVariation = 9001.0;
// S-57 attributes whose codes the data-set parameters use.
inline constexpr std::int32_t kAttrDepthUnits = 89;         // DUNITS (DSPM DUNI)
inline constexpr std::int32_t kAttrHeightUnits = 96;        // HUNITS (DSPM HUNI)
inline constexpr std::int32_t kAttrVerticalDatum = 185;     // VERDAT (DSPM VDAT, SDAT)

// The meaning of a coded value of an S-57 attribute as a legend text, first letter capitalised
// ("Mean lower low water", "Fathoms and feet"); the value in decimal when the code is unknown.
// Covers DUNITS, HUNITS and VERDAT.
[[nodiscard]] std::string s57ValueMeaning(std::int32_t attribute, std::int32_t value);

class ChartLegend {
public:
    // The data set (cell id of the database) and the position in whole degrees. E_INVALIDARG for a missing
    // database or an unknown cell.
    com::HRESULT Set(const ChartDatabasePtr& db, std::int64_t cellId, const GeoProjection& projection, std::int32_t lonDeg,
                     std::int32_t latDeg);

    com::HRESULT GetDepthUnits(std::string& out) const;
    com::HRESULT GetHeightUnits(std::string& out) const;
    com::HRESULT GetSoundingDatum(std::string& out) const;
    com::HRESULT GetVerticalDatum(std::string& out) const;
    com::HRESULT GetHorizontalDatum(std::string& out) const;
    com::HRESULT GetEditionDate(double& oleDate) const;   // the issue date of the edition
    com::HRESULT GetUpdateDate(double& oleDate) const;
    com::HRESULT GetEditionNumber(std::int32_t& out) const;
    com::HRESULT GetUpdateNumber(std::int32_t& out) const;
    com::HRESULT GetDataSetName(std::string& out) const;
    // The zone-of-confidence text of the M_QUAL area at the position ("A1" ... "U"); "" when none.
    com::HRESULT GetQuality(std::string& out) const;
    com::HRESULT GetCompilationScale(std::int32_t& out) const;
    com::HRESULT GetProjection(std::string& out) const;
    // Degrees (east positive) of the nearest MAGVAR object; kNoMagneticVariation (and S_FALSE) when none.
    com::HRESULT GetMagneticVariation(double& out) const;
    // The producing agency code as text.
    com::HRESULT GetProducer(std::string& out) const;

private:
    bool m_set = false;
    CellRecord m_cell;
    DataSetParameters m_parameters;
    std::string m_quality;
    std::optional<double> m_variation;
};

class TidalHlw {
public:
    com::HRESULT SetMode(std::int32_t which, std::int32_t value);
    // E_INVALIDARG for an impossible date or hour (0..23).
    com::HRESULT SetDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour);
    // E_INVALIDARG for an object that is no tide station or has no readable T_HWLW.
    com::HRESULT SetPort(const GeoObject& port);
    // E_UNEXPECTED before a port was set.
    com::HRESULT GetResult(com::ByteArray& out) const;

    // The date and decimal hours (0 <= hours < 24) of the height and event questions; E_INVALIDARG when
    // impossible.
    com::HRESULT SetDateTime(std::int32_t year, std::int32_t month, std::int32_t day, double hours);
    // The height at the set time: S_FALSE (height 0) when the series does not cover it or the station has
    // no series; E_UNEXPECTED before a port was set.
    com::HRESULT GetHeight(double& metres) const;
    // The high and low waters of the set date (every one, in time order); E_UNEXPECTED before a port was set.
    com::HRESULT GetHighLowWaters(std::vector<TideEvent>& out) const;
    // The station's whole series (empty for a pair or before a port was set).
    [[nodiscard]] const std::vector<TideEvent>& Events() const { return m_events; }

private:
    std::int32_t m_modes[2] = {0, 0};
    std::int32_t m_year = 0, m_month = 0, m_day = 0, m_hour = 0;
    double m_time = 0;   // OLE date of SetDateTime / SetDate
    std::optional<std::pair<float, float>> m_hlw;
    std::vector<TideEvent> m_events;
};

}  // namespace orveld::chartengine
