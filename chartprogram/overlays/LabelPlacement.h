// LabelPlacement: the text rectangles one picture's labels have taken, so that a label drawn later gives
// way to those drawn before it instead of writing over them. The chart layer keeps the rectangles of its
// route labels (in chart-picture pixels) for the picture's lifetime; the target layer starts each
// composition from them, moved by the pan offset, and adds the target names it places.
//
// Thread safety: none; main thread (the drawing) only.
//
// Example:
//   LabelPlacement labels = overlayContext().state.ChartLabels.Moved(pan);
//   const QPoint at = labels.Place(size, {QPoint(x + 6, y + 6), QPoint(x + 6, y - 6 - size.height())});
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace orveld {

class LabelPlacement {
public:
    void Clear()
    {
        m_taken.clear();
        m_cells.clear();
    }
    void Take(const QRect& r);
    // True when r overlaps none of the taken rectangles.
    [[nodiscard]] bool Free(const QRect& r) const;
    // The first candidate top-left at which a label of size overlaps nothing taken; the first candidate
    // when every one overlaps (a label is never dropped). The chosen rectangle is taken.
    QPoint Place(QSize size, std::initializer_list<QPoint> candidates);
    // A copy with every rectangle moved by offset.
    [[nodiscard]] LabelPlacement Moved(QPoint offset) const;
    [[nodiscard]] const std::vector<QRect>& Taken() const { return m_taken; }

private:
    // Rectangles are found through a grid of square cells, so that thousands of labels stay cheap to place.
    static constexpr int kCell = 64;
    template <typename F>
    static void forCells(const QRect& r, F&& f);
    std::vector<QRect> m_taken;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
};

}  // namespace orveld
