// The records the chart manager and the chart views pass between them:
// (ChartPalette and TMapSymbolization are in chartprogram/common/MapSymbolization.h.)
//   TMapGeoDatabase       one open chart database of the manager, with its engine objects and five queries;
//   TMapViewDatabase      one database as a view holds it;
//   TMapViewSymb          one presentation per topic as a view holds it;
//   WinRect               a window rectangle (left, top, right exclusive, bottom exclusive);
//   TMapDrawContext       what every drawing operation of a view receives;
//   TMapViewSettings      the 67 S-52 mariner settings and display switches, each an engine view property;
//   TMapViewInitialValues a view's whole starting state;
//   EngineObject          an engine object handed to a view by code (MapView::PutEngineObject).
//
// Units: positions are engine units (2^30 per 90 degrees); scales are denominators.
// Thread safety: plain values; their owners' locks guard them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/chartengine/EngineFactory.h"
#include "chartprogram/common/MapSymbolization.h"
#include "platform/chartengine/GeoInfo.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

class QPainter;

namespace orveld {

class ChartCatalogueObject;

// --- Palettes ------------------------------------------------------------------------------------------------
// A new palette with the same entries (null for null).
[[nodiscard]] ChartPalette CopyChartPalette(const ChartPalette& palette);
// The index of the entry nearest to the colour (red, green, blue distance); 0 for an empty list.
[[nodiscard]] std::uint16_t NearestPaletteIndex(const std::vector<chartengine::ColorRef>& entries, chartengine::ColorRef colour);

// --- Manager records -----------------------------------------------------------------------------------------
struct TMapGeoDatabase {
    std::string name;
    std::string description;
    com::Guid topicId;
    chartengine::ChartDatabasePtr drawDatabase;        // as seen through its manual-update object, else = database
    chartengine::ChartDatabasePtr database;            // the database as created and opened
    chartengine::ChartDatabasePtr secondaryInterface;  // data-set properties (kind 258, coverage 13)
    com::ComPtr<chartengine::UpdateObject> updateObject;
    std::array<std::shared_ptr<chartengine::GeoQuery>, 3> levelQueries;   // base, standard, other
    std::shared_ptr<chartengine::GeoQuery> lightsQuery;
    std::shared_ptr<chartengine::GeoQuery> dangerQuery;
    // The manual-update object that drawDatabase is seen through (what drawDatabase answers for
    // IManualUpdate); null when the plain database is drawn.
    com::ComPtr<chartengine::ManualUpdate> drawManualUpdate;
};

// --- View records --------------------------------------------------------------------------------------------
struct TMapViewDatabase {
    std::string name;
    std::string description;
    chartengine::ChartDatabasePtr drawDatabase;
    chartengine::ChartDatabasePtr secondaryInterface;
    std::vector<std::string> dataSetNames;
    std::array<std::shared_ptr<chartengine::GeoQuery>, 3> levelQueries;   // the manager's, not owned
    std::shared_ptr<chartengine::GeoQuery> lightsQuery;
    std::shared_ptr<chartengine::GeoQuery> dangerQuery;
};

struct TMapViewSymb {
    com::ComPtr<chartengine::Presentation> symbolisation;
    std::string name;
    com::Guid topicId;
};

struct WinRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const WinRect&, const WinRect&) = default;
};

struct TMapDrawContext {
    QPainter* dc = nullptr;
    WinRect rect;   // logical drawing rectangle
    com::ComPtr<chartengine::Player> player;
    std::shared_ptr<chartengine::GeoProjection> projection;
    std::shared_ptr<chartengine::GeoViewport> viewport;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    com::ComPtr<chartengine::GeoInfo> info;
};

// --- Initial values ------------------------------------------------------------------------------------------
// Field n of the comment is the engine view property n (R4 float, I4 integer, R8 double).
struct TMapViewSettings {
    float shallowContour = 0;     // 0, metres
    float safetyContour = 0;      // 1, metres
    float deepContour = 0;        // 2, metres
    float safetyDepth = 0;        // 7, metres
    float value23 = 0;            // 23
    float value31 = 0;            // 31
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;
    std::int32_t simplifiedSymbols = 0;   // 5
    std::int32_t value6 = 0;
    std::int32_t value8 = 0;
    std::int32_t value9 = 0;      // also 102 from engine version 501 on
    std::int32_t value10 = 0;     // display category index
    std::int32_t value11 = 0;
    std::int32_t value12 = 0;
    std::int32_t value14 = 0;
    std::int32_t value15 = 0;
    std::int32_t value16 = 0;
    std::int32_t value17 = 0;
    std::int32_t value18 = 0;
    std::int32_t value19 = 0;
    std::int32_t value20 = 0;
    std::int32_t value21 = 0;
    std::int32_t value22 = 0;
    std::int32_t value24 = 0;
    std::int32_t value26 = 0;
    std::int32_t value27 = 0;
    std::int32_t value34 = 0;
    std::int32_t value37 = 0;
    std::int32_t value39 = 0;
    std::int32_t value40 = 0;
    std::int32_t value41 = 0;
    std::int32_t value49 = 0;
    std::int32_t value60 = 0;
    std::int32_t value54 = 0;
    std::int32_t value55 = 0;
    std::int32_t value64 = 0;
    std::int32_t value43 = 0;
    std::int32_t spareValue = 0;  // not sent
    std::int32_t value62 = 0;
    std::int32_t value66 = 0;
    std::int32_t value74 = 0;
    std::int32_t value75 = 0;
    std::int32_t value44 = 0;
    std::int32_t value46 = 0;
    std::int32_t value50 = 0;
    double dateFrom = 0;          // 51, OLE date
    double dateTo = 0;            // 52, OLE date
    std::int32_t value57 = 0;
    std::int32_t value58 = 0;
    std::int32_t value65 = 0;
    std::int32_t value76 = 0;
    std::int32_t value77 = 0;
    std::int32_t value78 = 0;
    std::int32_t value79 = 0;
    std::int32_t value42 = 0;
    std::int32_t value72 = 0;
    std::int32_t value81 = 0;
    std::int32_t value82 = 0;
    std::int32_t value83 = 0;
    std::int32_t value84 = 0;
    std::int32_t value86 = 0;
    std::int32_t value88 = 0;
    std::int32_t value87 = 0;
    std::int32_t value92 = 0;
    std::int32_t value99 = 0;
    std::int32_t value100 = 0;
    friend bool operator==(const TMapViewSettings&, const TMapViewSettings&) = default;
};

struct TMapViewInitialValues {
    // The construction values (the shared default record of the views).
    TMapViewInitialValues();

    std::int32_t centreLon;
    std::int32_t centreLat;
    double scale;
    std::uint32_t dataScale;
    std::int32_t refWidth;
    std::int32_t refHeight;
    double rotation;
    double screenDiagonal;     // inches
    double aspectWidth;
    double aspectHeight;
    std::int32_t resolutionX;  // pixels
    std::int32_t resolutionY;
    std::int32_t symbolResolution;   // pixels per metre for the presentations
    TMapViewSettings settings;
    std::int32_t reserved;
    std::int32_t showDataLimit;
    std::int32_t showScaleBoundaries;
    std::int32_t showNorthArrow;
    std::int32_t plainBackground;
    std::int32_t displayCategory;
    std::int32_t dangerShow;
    double sectorHalfAngle;
    std::int32_t shipHeight;
    std::int32_t retentionSeconds;
    std::string presentationName;
};

// --- Engine objects by code ----------------------------------------------------------------------------------
namespace engineobject {
inline constexpr std::int32_t kPresentationLibrary = 3;
inline constexpr std::int32_t kSymbolisation = 4;
inline constexpr std::int32_t kBaseSymbolisation = 5;
inline constexpr std::int32_t kDisplayCategory = 6;
inline constexpr std::int32_t kCanvasProjection = 8;
inline constexpr std::int32_t kFrontPictureInfo = 13;
inline constexpr std::int32_t kChartCatalogue = 15;
inline constexpr std::int32_t kPlayer = 17;
inline constexpr std::int32_t kCanvasViewport = 18;
inline constexpr std::int32_t kDrawingProjection = 23;
inline constexpr std::int32_t kDrawingViewport = 24;
}  // namespace engineobject

using EngineObject = std::variant<std::monostate, std::shared_ptr<chartengine::PresentationLibrary>,
                                  com::ComPtr<chartengine::Presentation>, com::ComPtr<chartengine::DisplayCategory>,
                                  std::shared_ptr<chartengine::GeoProjection>, std::shared_ptr<chartengine::GeoViewport>,
                                  com::ComPtr<chartengine::GeoInfo>, com::ComPtr<chartengine::Player>,
                                  std::shared_ptr<ChartCatalogueObject>>;

}  // namespace orveld
