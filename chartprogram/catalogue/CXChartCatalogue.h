// CXChartCatalogue: the chart catalogue object of a chart view (view object code 15): the data sets of one
// database in chosen scale bands (or meeting an area, or named in a list), whose outlines and names the view's
// background drawing draws. The chart library fills the main view's object; each view creates its own through
// the catalogue factory that InstallChartCatalogue() installs.
//
// Scale bands (bits of a band mask): 0 "Overview", 1 "World", 2 "General", 3 "Coastal", 4 "Coastal / Approach",
// 5 "Approach", 6 "Harbor", 7 "Plan" (kBandNames, kBandScales).
//
// Threads: a fill builds a new cChartCatalogue and swaps it in under the object's mutex; Draw takes that
// snapshot once at its start, so a fill never meets a drawing thread's walk. Every operation may be called from
// any thread.
//
// Example:
//   auto catalogue = std::make_shared<CXChartCatalogue>();
//   catalogue->FillByBands(db, 1u << 6, -1);     // "Harbor"
//   catalogue->Draw(painter, &projection, &viewport, -960, 540, 960, -540, boundary, second, label);
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include "chartprogram/catalogue/cChartCatalogue.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"


class QFont;

namespace orveld::catalogue {

inline constexpr std::array<const char*, 8> kBandNames = {"Overview", "World", "General", "Coastal", "Coastal / Approach",
                                                          "Approach", "Harbor", "Plan"};
inline constexpr std::array<const char*, 8> kBandScales = {"40 000 000 - 5 000 000", "5 000 000 - 1 500 000", "1 500 000 - 500 000",
                                                           "500 000 - 150 000", "150 000 - 50 000", "50 000 - 15 000",
                                                           "15 000 - 5 000", "5000"};

class CXChartCatalogue : public ChartCatalogueObject {
public:
    CXChartCatalogue();
    ~CXChartCatalogue() override;

    com::HRESULT QueryInterface(const com::Guid& iid, void** out);
    // Counting only: the owning view deletes the object.
    std::uint32_t AddRef();
    std::uint32_t Release();

    // The record of the entry looked up again in its database (VT_ARRAY|VT_UI1); 1 when it cannot be found or
    // the index is out of range.
    com::HRESULT GetDataset(std::int32_t index, com::Variant* out);
    com::HRESULT GetCount(std::int32_t* out);
    // The database of the last successful fill (null when none).
    com::HRESULT GetDatabase(chartengine::ChartDatabasePtr* out);
    com::HRESULT GetBandMask(std::uint32_t* out);
    // The data sets of the band mask and group (-1: any) meeting an area: a VT_ARRAY|VT_UI4 of longitude, latitude
    // pairs, given directly or by reference; closed when more than two pairs begin and end alike.
    com::HRESULT FillByArea(const chartengine::ChartDatabasePtr& database, const com::Variant& area, std::uint32_t bandMask, std::int32_t group);
    // The data sets named in text: pieces of exactly 8 characters each followed by ";".
    com::HRESULT FillFromList(const chartengine::ChartDatabasePtr& database, const char* text);
    com::HRESULT GetShowNames(bool* out);
    com::HRESULT SetShowNames(bool show);
    // Draws the outlines (colour1, pen of 2) and names (colour3, bold "Arial Narrow" of 10 points) of the entries
    // meeting the view rectangle. Painter in the view's centred frame (device coordinates, y up); the rectangle
    // is the drawing rectangle in that frame. E_FAIL without a projection.
    // The clipped outlines and name positions of the last view are kept and drawn again while snapshot,
    // projection, viewport, rectangle, painter transform and name setting stay the same (a pan or zoom makes
    // them anew), and from the view's second drawing on its outlines' strokes too; the shaped names are kept per
    // snapshot and font size. All belong to the drawing thread that made them: another thread makes its own.
    // A view drawn a second time with the same colours into the same kind of picture is drawn once more into a
    // transparent picture of the painter's device, which later drawings of that view only lay over the device
    // (the same pixels but for rounding, at most 2 of 255 a channel). One such picture per object: 4 bytes a
    // device pixel (8.3 MB at 1920 x 1080).
    com::HRESULT Draw(QPainter* painter, const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                      int left, int top, int right, int bottom, std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3) override;
    void KeepNamesOff(const QRect& area) override;
    // Where a name of the given size is written: at wanted (its top left corner, device pixels), unless it
    // would lie over the kept-off area (moved right of it while it still starts more than 15 pixels inside the
    // outline's right edge outlineRight, else below it) or reach out of the window (moved back inside, so
    // that no edge of the picture cuts it).
    [[nodiscard]] static QPointF NamePlace(QPointF wanted, QSizeF size, double outlineRight, const QRectF& window, const QRectF& keptOff);
    com::HRESULT GetName(std::int32_t index, std::string* out);
    com::HRESULT GetText(std::int32_t index, std::string* out);
    com::HRESULT GetBounds(std::int32_t index, std::int32_t* west, std::int32_t* north, std::int32_t* east, std::int32_t* south);
    // The first entry from start on meeting the rectangle; *out -1 and 1 when none.
    com::HRESULT FindIntersecting(std::int32_t start, std::int32_t west, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t* out);
    // Every data set whose band bit is in the mask and whose group is group (-1: any).
    com::HRESULT FillByBands(const chartengine::ChartDatabasePtr& database, std::uint32_t bandMask, std::int32_t group);

    // The entries a drawing pass would walk now.
    [[nodiscard]] std::shared_ptr<const cChartCatalogue> Snapshot() const;

protected:
    // Swaps in a filled catalogue (the drawing's next snapshot).
    void Publish(std::shared_ptr<const cChartCatalogue> catalogue);

private:
    enum class FillKind { Area, List, Bands };
    struct DrawLayout;
    struct NameGlyphs;
    struct LayoutKey;
    struct LayerPicture;
    // The layout of the key's view of the catalogue (the key's snapshot), made anew unless the last one has that key.
    std::shared_ptr<const DrawLayout> layoutFor(const LayoutKey& key, const cChartCatalogue& catalogue, const GeoRect& view, const chartengine::GeoProjection& projection,
                                                const chartengine::GeoViewport* viewport, const QFont& font);
    // Draws the layout's outlines and names with the painter as it is set up.
    static void drawLayout(QPainter* dc, const DrawLayout& layout, const QFont& font, std::uint32_t colour1, std::uint32_t colour3);
    // Empties the catalogue and checks the database; S_OK to go on, else the call's answer.
    com::HRESULT beginFill(const chartengine::ChartDatabasePtr& database, FillKind kind, const com::Variant* area);
    void store(const chartengine::ChartDatabasePtr& database, std::uint32_t bandMask);

    mutable std::mutex m_mutex;
    std::shared_ptr<const cChartCatalogue> m_catalogue;   // guarded by m_mutex
    chartengine::ChartDatabasePtr m_database;               // guarded by m_mutex
    std::uint32_t m_bandMask = 0;                           // guarded by m_mutex
    std::atomic<bool> m_showNames{true};
    std::mutex m_drawMutex;
    std::shared_ptr<DrawLayout> m_layout;         // guarded by m_drawMutex
    QRect m_keptOff;                              // guarded by m_drawMutex
    std::shared_ptr<NameGlyphs> m_glyphs;         // guarded by m_drawMutex
    // The finished picture of the last view drawn twice, or (no image) the key of the last view drawn once.
    std::shared_ptr<const LayerPicture> m_picture;   // guarded by m_drawMutex
    std::atomic<std::uint32_t> m_refs{0};
};

// Installs the factory through which chart views create their catalogue object (view object code 15).
void InstallChartCatalogue();

}  // namespace orveld::catalogue
