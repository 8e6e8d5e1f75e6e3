// The overlay layers that move with own ship: the track step (live segment into both bitmaps, time marks,
// the running track's points and OwnTrackRing recording), the anchor circle while the anchor is placed,
// the vector end, the live track segment and the received sensor grid and zones, the danger-search
// sector, the second position source's symbol, own ship's symbol or outline, the heading and beam lines
// with the vector, and the radar cursor. Layer numbers are those of the composition's table
// (OverlayComposer).
//
// The previous own-ship and second-source points are kept as positions and converted on every
// composition, so a new chart picture (another scale or centre) never joins a stale screen point.
//
// Thread safety: main thread only, inside the composition.
//
// Example:
//   OwnShipLayers own(overlayContext());
//   own.TrackStep(overlay, chart, true);
//   own.OwnShipSymbol(overlay);
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"

namespace orveld {

class OwnShipLayers {
public:
    explicit OwnShipLayers(OverlayContext& ctx) : m_ctx(ctx) {}

    void TrackStep(Canvas& overlay, Canvas& chart, bool fullCycle);          // layer 1
    void AnchorWhilePlacing(Canvas& overlay);                                 // layer 2
    void VectorEnd(bool fullCycle);                                           // layer 5
    void LiveTrackAndGrids(Canvas& overlay, Canvas& chart, bool fullCycle);  // layer 27
    void DangerSector(Canvas& overlay);                                       // layer 33
    void SecondPositionSymbol(Canvas& overlay);                               // layer 34
    void OwnShipSymbol(Canvas& overlay);                                      // layer 35
    void HeadingAndVector(Canvas& overlay);                                   // layer 36
    void RadarCursor(Canvas& overlay, bool fullCycle);                        // layer 37

    // The anchor (a user object of kind 66) and its swinging circle; pan and repaint box for the
    // overlay, neither for the chart layer.
    void DrawAnchor(Canvas& canvas, QPoint pan, bool addRepaint);
    // Whether the docking window is placing the anchor (layer 2's gate).
    [[nodiscard]] bool AnchorBeingPlaced() const;

    // Screen distance (pixels) after which the ring takes a point, by the course change in degrees
    // since the last recorded point (358 -> 2 counts as 4).
    [[nodiscard]] static int RecordThreshold(double courseRefDeg, double courseDeg);

private:
    [[nodiscard]] int localMinute() const;
    OverlayContext& m_ctx;
};

}  // namespace orveld
