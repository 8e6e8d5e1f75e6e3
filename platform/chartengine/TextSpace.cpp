/*
 * Keeps a list of rectangles and answers whether a new one overlaps any of them without comparing
 * it against the whole list. Take appends to the list and enters the rectangle's index in the
 * cells it touches; FreeBeside visits the cells of the asked rectangle and compares it only with
 * the rectangles indexed there. Cells near the picture live in a plain array and the others in a
 * map, a choice that cell and cellToTake hide from their callers. Place joins the two steps: it
 * tests the candidates in order and takes the first that fits.
 */
#include "platform/chartengine/TextSpace.h"

#include <algorithm>
#include <cmath>

namespace orveld::chartengine {

namespace {

// Far beyond any picture: rectangles there still fall into (edge) cells instead of overflowing.
constexpr double kFar = 1 << 30;

std::int32_t cellOf(double v, double cell)
{
    // Floor rather than the cast's rounding towards zero keeps the cells left of and above the
    // origin apart from cell 0: -1 / 64 gives cell -1, where truncation would give 0.
    return static_cast<std::int32_t>(std::floor(std::clamp(v, -kFar, kFar) / cell));
}

}  // namespace

template <typename F>
void TextSpace::forCells(const QRectF& r, F&& f)
{
    const std::int32_t left = cellOf(r.left(), kCell), right = cellOf(r.right(), kCell);
    const std::int32_t top = cellOf(r.top(), kCell), bottom = cellOf(r.bottom(), kCell);
    for (std::int32_t cy = top; cy <= bottom; ++cy)
        for (std::int32_t cx = left; cx <= right; ++cx) f(cx, cy);
}

namespace {

bool inGrid(std::int32_t cx, std::int32_t cy, std::int32_t first, std::int32_t columns, std::int32_t rows)
{
    return cx >= first && cx < first + columns && cy >= first && cy < first + rows;
}

std::uint64_t keyOf(std::int32_t cx, std::int32_t cy)
{
    // Going through uint32 first stops a negative cx from filling the upper half with ones and
    // wiping out cy: cx -1, cy 0 gives 0x00000000FFFFFFFF.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy)) << 32) | static_cast<std::uint32_t>(cx);
}

}  // namespace

const std::vector<std::uint32_t>* TextSpace::cell(std::int32_t cx, std::int32_t cy) const
{
    if (inGrid(cx, cy, kFirstCell, kColumns, kRows)) {
        if (m_grid.empty()) return nullptr;
        // Row by row, shifted so that cell -16 is index 0: cell (0, 0) is at 16 * 80 + 16 = 1296.
        return &m_grid[static_cast<std::size_t>((cy - kFirstCell) * kColumns + (cx - kFirstCell))];
    }
    if (m_cells.empty()) return nullptr;
    const auto it = m_cells.find(keyOf(cx, cy));
    return it == m_cells.end() ? nullptr : &it->second;
}

std::vector<std::uint32_t>& TextSpace::cellToTake(std::int32_t cx, std::int32_t cy)
{
    if (inGrid(cx, cy, kFirstCell, kColumns, kRows)) {
        if (m_grid.empty()) m_grid.resize(static_cast<std::size_t>(kColumns) * kRows);
        return m_grid[static_cast<std::size_t>((cy - kFirstCell) * kColumns + (cx - kFirstCell))];
    }
    return m_cells[keyOf(cx, cy)];
}

void TextSpace::Clear()
{
    // The three go together: the cells hold indices into m_taken, which would point at wrong
    // rectangles if only the list were emptied.
    m_taken.clear();
    m_grid.clear();
    m_cells.clear();
}

void TextSpace::Take(const QRectF& r)
{
    if (r.isEmpty() || !r.isValid()) return;
    const auto index = static_cast<std::uint32_t>(m_taken.size());
    m_taken.push_back(r);
    // A rectangle too thin to have a right edge apart from its left one where it stands (a tiny width far
    // out) overlaps nothing, as QRectF::intersects has it.
    if (!(r.left() < r.right() && r.top() < r.bottom())) return;
    forCells(r, [&](std::int32_t cx, std::int32_t cy) { cellToTake(cx, cy).push_back(index); });
}

bool TextSpace::FreeBeside(const QRectF& r, const QRectF& own) const
{
    if (m_taken.empty() || r.isEmpty() || !r.isValid() || !(r.left() < r.right() && r.top() < r.bottom())) return true;
    const bool ownSpot = !own.isEmpty();
    bool free = true;
    forCells(r, [&](std::int32_t cx, std::int32_t cy) {
        // forCells cannot be stopped from inside, so after a hit the remaining cells return here
        // at once.
        if (!free) return;
        const std::vector<std::uint32_t>* taken = cell(cx, cy);
        if (!taken) return;
        // Taken and asked rectangles are valid (positive width and height): QRectF::intersects comes to these
        // four comparisons, here without a call per rectangle.
        const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
        for (const std::uint32_t i : *taken) {
            const QRectF& t = m_taken[i];
            if (t.left() < right && left < t.right() && t.top() < bottom && top < t.bottom() && !(ownSpot && own.contains(t.center()))) {
                free = false;
                return;
            }
        }
    });
    return free;
}

std::optional<QPointF> TextSpace::Place(QSizeF size, std::initializer_list<QPointF> candidates)
{
    return Place(size, candidates, TextSpace(), QRectF());
}

std::optional<QPointF> TextSpace::Place(QSizeF size, std::initializer_list<QPointF> candidates, const TextSpace& other, const QRectF& own)
{
    for (const QPointF& c : candidates) {
        const QRectF r(c, size);
        if (Free(r) && other.FreeBeside(r, own)) {
            Take(r);
            return c;
        }
    }
    return std::nullopt;
}

TextSpace TextSpace::Moved(QPointF offset) const
{
    TextSpace moved;
    moved.m_taken.reserve(m_taken.size());
    // Take enters each rectangle anew, since a shift can put it into other cells.
    for (const QRectF& r : m_taken) moved.Take(r.translated(offset));
    return moved;
}

}  // namespace orveld::chartengine
