// What the SDK's drawing objects hold underneath, for the symbolizer that draws on them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "platform/chartengine/TextSpace.h"
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SdlSymbols.h"

class QPainter;

namespace orveld::sdk::detail {

// An open figure and the area it is visible in (null: everywhere).
struct OpenFigure {
    QPolygonF points;
    std::shared_ptr<const QPainterPath> clip;
};

// A path's outline: closed figures as one odd-even area, open figures as lines.
struct PathShape {
    QPainterPath area;
    std::vector<OpenFigure> lines;
    bool infinite = false;

    [[nodiscard]] PathShape transformed(const QTransform& t) const;
    [[nodiscard]] bool isEmpty() const;
    // Bounds of what is visible: a point's has no size but its place; a default QRectF for an empty shape
    // (isEmpty tells the two apart; infinite shapes have none).
    [[nodiscard]] QRectF bounds() const;
    // Strokes every visible line of the shape with the painter's pen (clips set and restored).
    void strokeLines(QPainter& p) const;
    // Fills QPainterPath's lazily kept bounds now: a finished path is then only read, also when the hit
    // test on the main thread and a drawing pass use it at once.
    void settle() const;
};

// The figure an editor is building: begun, lines added, then ended into a shape (closed figures join the
// area, open ones its lines).
class FigureRecorder {
public:
    void begin(const PointF2D& start);
    // kSdkCannotPerform outside a figure, kSdkWrongArgument for null points with a nonzero count.
    SDKResult add(const PointF2D* points, std::uint32_t count);
    // kSdkCannotPerform outside a figure, kSdkWrongArgument for an end other than open or closed.
    SDKResult end(std::uint32_t figureEnd, PathShape& into);

private:
    QPolygonF m_figure;
    bool m_open = false;
};

[[nodiscard]] QTransform toQTransform(const Matrix3x2F& m);

// The shape of one of this layer's geometry paths (any of its interfaces); null for another object.
[[nodiscard]] const PathShape* shapeOfGeometryPath(ISDKComponent* path);

// The painter of a render target while it draws (its transform in force), and the target's DPI; null
// outside begin/end draw or for another object.
[[nodiscard]] QPainter* painterOfTarget(gfx::I2DRenderTarget* target, float* dpi);
// The texts a render target has written since its drawing began (names give way to them); null outside
// begin/end draw or for another object.
[[nodiscard]] chartengine::TextSpace* textSpaceOfTarget(gfx::I2DRenderTarget* target);

// A visual object: the symbol, its parameters by name, the size factor and the set's font for it.
struct SymbolDrawing {
    std::string set;
    std::string symbol;
    std::map<std::string, std::string> parameters;
    float sizeFactor = 1.0f;
    vis::sdl::SymbolFont font;
};
// The ARGB of a colour token ("CHRED" or "s52.CHRED") in the symbolizer's palette; false when unknown.
using ColourLookup = std::function<bool(const std::string& token, std::uint32_t& argb)>;

// A name's ink and halo made to read on each other (3:1): the palette's pair as it is where it reads, else
// the lighter one as the ink on the darker one as the halo, moved apart only as far as needed.
void LegibleNameColours(QColor& ink, QColor& halo);

class NameImageCache;
// The calling thread's names drawn with their halo, kept for the next passes (each drawing thread has its own).
NameImageCache& nameImages();

// Draws the object with the painter (its transform in force, then matrix) along the shape (null: at the
// origin). kSdkWrongArgument for a bad parameter or a path symbol without shape, kSdkNotFound for an
// unknown colour token, kSdkNotImplemented for a symbol this layer cannot draw.
// texts: where a name (AOI_NAME) would overlap a text written before in the same drawing it is left out,
// as the chart's own texts give way; null draws every name.
SDKResult drawSymbol(QPainter& painter, float dpi, const SymbolDrawing& drawing, const std::string& palette, const ColourLookup& colour,
                     const PathShape* shape, const QTransform& matrix, chartengine::TextSpace* texts = nullptr);

}  // namespace orveld::sdk::detail
