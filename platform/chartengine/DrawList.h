// The draw list: what one Play drew and left out, object by object and instruction by instruction (which
// symbol, line style, pattern or text, where in the picture, and why something was not shown). The Player
// records it when the draw context carries one (DrawContext::drawList); without one nothing is recorded.
// Tests read the chart's content from it instead of from pixels.
//
// Thread safety: filled by the drawing thread during Play; read it after Play returns.
//
// Example:
//   DrawList list;  ctx.drawList = &list;
//   player->Play(ctx, props);
//   for (const auto& r : list.records) if (r.kind == DrawRecord::Kind::Symbol) use(r.name, r.box);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QRectF>

#include "platform/chartengine/ColourTable.h"

namespace orveld::chartengine {

struct DrawRecord {
    enum class Kind : std::uint8_t {
        Object,        // an object left out as a whole (see hidden)
        AreaFill,      // name: the colour token
        AreaPattern,   // name: the pattern
        Line,          // name: SOLD, DASH or DOTT
        ComplexLine,   // name: the line style
        Symbol,        // name: the symbol; box: its pixels
        Text,          // name: the text; box: its pixels
        Sounding,      // name: the depth as written ("4.5"); box: its pixels
        LightSector,   // name: "sector" or "directional"
    };
    enum class Hidden : std::uint8_t {
        No,
        Scamin,           // the display scale is smaller than the object's SCAMIN
        DisplayCategory,  // not in the mariner's display category or viewing groups
        TextGroup,        // the text group is switched off
        Overprint,        // a text of higher rank took the place
        OutsidePicture,
    };
    std::int64_t objectId = 0;
    std::int64_t cellId = 0;
    std::int32_t classCode = 0;
    Kind kind = Kind::Object;
    Hidden hidden = Hidden::No;
    std::string name;
    QRectF box;                            // picture pixels (symbols, texts, soundings)
    ColourToken colour = ColourToken::CHBLK;
    std::int32_t textGroup = 0;            // texts
    std::int32_t displayPriority = 0;
    double rotationDeg = 0;                // symbols: as Symbol::rotationDeg
    bool trueBearing = false;              // symbols: the rotation turns with the chart
};

struct DrawList {
    std::vector<DrawRecord> records;
    double overscaleFactor = 1.0;   // as Player::LastOverscaleFactor
    void clear()
    {
        records.clear();
        overscaleFactor = 1.0;
    }
};

}  // namespace orveld::chartengine
