// LabelPlacement: the text rectangles one picture's labels have taken, so that a label drawn later gives
// way to those drawn before it instead of writing over them, by the chart's own text rule
// (chartengine::TextSpace): the first free candidate place, or the label is left out. The chart layer keeps
// the rectangles of its route labels (in chart-picture pixels) for the picture's lifetime; the target layer
// starts each composition from them, moved by the pan offset, takes own ship and the target symbols, and
// adds the target names it places.
//
// Thread safety: none; main thread (the drawing) only.
//
// Example:
//   LabelPlacement labels = overlayContext().state.ChartLabels.Moved(pan);
//   if (const auto at = labels.Place(size, {QPoint(x + 6, y + 6), QPoint(x + 6, y - 6 - size.height())})) draw(*at);
#pragma once

#include "platform/chartengine/TextSpace.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <initializer_list>
#include <optional>
#include <vector>

namespace orveld {

class LabelPlacement {
public:
    void Clear()
    {
        m_space.Clear();
        m_taken.clear();
    }
    void Take(const QRect& r);
    // True when r overlaps none of the taken rectangles.
    [[nodiscard]] bool Free(const QRect& r) const { return r.isEmpty() || m_space.Free(QRectF(r)); }
    // The first candidate top-left at which a label of size overlaps nothing taken (nor any of symbols but
    // those centred in own, the spot of the label's own symbol), that rectangle taken; nothing when every
    // candidate overlaps (the label gives way and is left out).
    std::optional<QPoint> Place(QSize size, std::initializer_list<QPoint> candidates, const LabelPlacement* symbols = nullptr,
                                const QRect& own = QRect());
    // A copy with every rectangle moved by offset.
    [[nodiscard]] LabelPlacement Moved(QPoint offset) const;
    [[nodiscard]] const std::vector<QRect>& Taken() const { return m_taken; }

private:
    chartengine::TextSpace m_space;
    std::vector<QRect> m_taken;
};

}  // namespace orveld
