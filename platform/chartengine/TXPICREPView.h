// TXPICREPView: the chart engine's picture view control. It shows one picture loaded from a file path
// (a TIFF, as the AIO store keeps notice pictures, read through the image-formats plugin whatever the bytes
// claim to be; any other format is a load failure), zoomed in percent and shaded
// towards black for the dusk and night palettes. Callers reach it through IXPICREPView, as the engine's
// control is reached through its default interface.
//
// Property 1 is the picture: a string value loads that file, an empty value empties the view. A picture
// that does not decode, or is larger than kMaxPictureSide on a side, is a load failure (kLoadFailed) and
// leaves the view empty. Property 2 is the zoom in percent: values from 10 to 800 are taken, any other
// keeps the zoom as it is. Zoom and shading belong to the view and stay over later loads.
//
// Thread safety: GUI thread only (a widget).
//
// Example:
//   view->set_Property(PRV_PICTURE, com::Variant::fromString("/tmp/aio/aio_tif.1"));
//   view->SetPalIdxShading(0, 90);                        // the night palette
//   view->set_Property(PRV_ZOOM, com::Variant::fromInt32(110));
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QScrollArea>

#include <cstdint>

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

enum tagPRV_PROPERTY : std::int32_t {
    PRV_PICTURE = 1,   // the picture file: a string path loads it, an empty value empties the view
    PRV_ZOOM = 2,      // zoom in percent
};

class IXPICREPView {
public:
    virtual ~IXPICREPView() = default;
    // Palette index 0 only; shading 0..100 scales every colour channel to (100 - shading) %.
    virtual com::HRESULT SetPalIdxShading(std::uint32_t paletteIndex, std::int32_t shading) = 0;
    virtual com::HRESULT get_Property(tagPRV_PROPERTY code, com::Variant* value) = 0;
    virtual com::HRESULT set_Property(tagPRV_PROPERTY code, const com::Variant& value) = 0;
};

class TXPICREPView : public QScrollArea, public IXPICREPView {
    Q_OBJECT
public:
    static constexpr com::HRESULT kLoadFailed = static_cast<com::HRESULT>(0x80000003u);
    static constexpr int kMaxPictureSide = 8000;
    static constexpr const char* kPictureFormat = "tiff";
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 800;

    explicit TXPICREPView(QWidget* parent = nullptr);
    ~TXPICREPView() override;

    com::HRESULT SetPalIdxShading(std::uint32_t paletteIndex, std::int32_t shading) override;
    com::HRESULT get_Property(tagPRV_PROPERTY code, com::Variant* value) override;
    com::HRESULT set_Property(tagPRV_PROPERTY code, const com::Variant& value) override;

    // The picture as shown before zooming (shaded); null while the view is empty.
    [[nodiscard]] const QImage& picture() const { return m_shown; }
    [[nodiscard]] int zoom() const { return m_zoom; }
    [[nodiscard]] int shading() const { return m_shading; }

private:
    com::HRESULT load(const std::string& path);
    void clear();
    void applyShading();
    void updateCanvas();

    class Canvas;
    Canvas* m_canvas = nullptr;
    QImage m_original;   // as decoded
    QImage m_shown;      // shaded
    int m_zoom = 100;
    int m_shading = 0;
};

}  // namespace orveld::chartengine
