// TextSpace: the rectangles one picture's texts have taken, so that a text placed later gives way to those
// placed before it instead of writing over them. The chart's own texts (Player), the information overlay's
// notice names and the labels of the chart program's overlays (route labels, target names) all place
// their texts by this one rule: a text goes to the first of its candidate places that overlaps nothing
// taken, and is left out where every candidate would.
//
// Rectangles are found through a grid of square cells, so that thousands of texts stay cheap to place;
// any coordinates, negative ones too, may be used. The cells of a picture and its surroundings are kept in
// a plain array (made at the first Take), the rare ones beyond it in a map: looking a cell up in the map cost
// more than comparing the rectangles found in it.
//
// Thread safety: none; one picture's drawing thread.
//
// Example:
//   TextSpace space;
//   space.Take(ownShipBox);
//   if (const auto at = space.Place(QSizeF(40, 12), {QPointF(x + 6, y + 6), QPointF(x + 6, y - 18)})) draw(*at);
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orveld::chartengine {

class TextSpace {
public:
    void Clear();
    // An empty rectangle takes nothing.
    void Take(const QRectF& r);
    // True when r overlaps none of the taken rectangles (touching edges do not overlap).
    [[nodiscard]] bool Free(const QRectF& r) const { return FreeBeside(r, QRectF()); }
    // As Free, rectangles whose centre lies in own not counted: a label beside its own symbol, which is
    // taken too, as are the symbols drawn on the same spot (one vessel seen by AIS and by radar).
    [[nodiscard]] bool FreeBeside(const QRectF& r, const QRectF& own) const;
    // The first candidate top-left at which a text of `size` overlaps nothing taken; that rectangle is
    // taken. Nothing (and nothing taken) when every candidate overlaps: the text is left out.
    std::optional<QPointF> Place(QSizeF size, std::initializer_list<QPointF> candidates);
    // As Place, each candidate also free of `other` but for own (FreeBeside).
    std::optional<QPointF> Place(QSizeF size, std::initializer_list<QPointF> candidates, const TextSpace& other, const QRectF& own);
    // A copy with every rectangle moved by offset.
    [[nodiscard]] TextSpace Moved(QPointF offset) const;
    [[nodiscard]] const std::vector<QRectF>& Taken() const { return m_taken; }

private:
    static constexpr double kCell = 64;
    // The array's cells: columns and rows kFirstCell .. kFirstCell + kColumns/kRows - 1 (from -1024 px to
    // 4096 px across and 3072 px down).
    static constexpr std::int32_t kFirstCell = -16;
    static constexpr std::int32_t kColumns = 80;
    static constexpr std::int32_t kRows = 64;
    template <typename F>
    static void forCells(const QRectF& r, F&& f);
    [[nodiscard]] const std::vector<std::uint32_t>* cell(std::int32_t cx, std::int32_t cy) const;
    std::vector<std::uint32_t>& cellToTake(std::int32_t cx, std::int32_t cy);
    std::vector<QRectF> m_taken;
    std::vector<std::vector<std::uint32_t>> m_grid;   // kColumns × kRows once anything is taken
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;   // cells beyond the array
};

}  // namespace orveld::chartengine
