// Paints symbolisation instructions with QPainter: area fills and patterns, lines, point symbols of the two
// symbol sets, soundings, light sectors and texts. Sizes are millimetres on screen turned into pixels.
//
// Thread safety: one painter per thread.
#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/Symbology.h"

class QPainter;

namespace orveld::chartengine::detail {

struct PaintEnv {
    QPainter* painter = nullptr;
    const ColourSet* colours = nullptr;
    double pixelsPerMm = 3.78;
    double pixelsPerNm = 0;          // for full-length light sector legs
    double chartRotationDeg = 0;     // the direction that points up the screen
    const std::array<QFont, 3>* fonts = nullptr;   // large, medium, small
    SymbolSet symbolSet = SymbolSet::Fullsym;
};

[[nodiscard]] QColor qcolour(const ColourSet& colours, ColourToken token, int alpha = 255);

void paintAreaFill(PaintEnv& env, const QPainterPath& path, const AreaFill& fill);
void paintAreaHatch(PaintEnv& env, const QPainterPath& path, const AreaHatch& hatch);
void paintLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const LineStyle& style);
void paintSymbol(PaintEnv& env, QPointF at, const Symbol& symbol);
void paintSounding(PaintEnv& env, QPointF at, double depthM, ColourToken colour);
void paintLightSector(PaintEnv& env, QPointF at, const LightSector& sector);
void paintText(PaintEnv& env, QPointF at, const Text& text);

}  // namespace orveld::chartengine::detail
