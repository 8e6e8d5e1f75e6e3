#include "platform/chartengine/TextSpace.h"

#include <algorithm>
#include <cmath>

namespace orveld::chartengine {

namespace {

// Far beyond any picture: rectangles there still fall into (edge) cells instead of overflowing.
constexpr double kFar = 1 << 30;

std::int32_t cellOf(double v, double cell)
{
    return static_cast<std::int32_t>(std::floor(std::clamp(v, -kFar, kFar) / cell));
}

}  // namespace

template <typename F>
void TextSpace::forCells(const QRectF& r, F&& f)
{
    const std::int32_t left = cellOf(r.left(), kCell), right = cellOf(r.right(), kCell);
    const std::int32_t top = cellOf(r.top(), kCell), bottom = cellOf(r.bottom(), kCell);
    for (std::int32_t cy = top; cy <= bottom; ++cy)
        for (std::int32_t cx = left; cx <= right; ++cx)
            f((static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy)) << 32) | static_cast<std::uint32_t>(cx));
}

void TextSpace::Clear()
{
    m_taken.clear();
    m_cells.clear();
}

void TextSpace::Take(const QRectF& r)
{
    if (r.isEmpty() || !r.isValid()) return;
    const auto index = static_cast<std::uint32_t>(m_taken.size());
    m_taken.push_back(r);
    forCells(r, [&](std::uint64_t key) { m_cells[key].push_back(index); });
}

bool TextSpace::FreeBeside(const QRectF& r, const QRectF& own) const
{
    if (r.isEmpty() || !r.isValid()) return true;
    const bool ownSpot = !own.isEmpty();
    bool free = true;
    forCells(r, [&](std::uint64_t key) {
        if (!free) return;
        const auto it = m_cells.find(key);
        if (it == m_cells.end()) return;
        for (const std::uint32_t i : it->second)
            if (m_taken[i].intersects(r) && !(ownSpot && own.contains(m_taken[i].center()))) {
                free = false;
                return;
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
    for (const QRectF& r : m_taken) moved.Take(r.translated(offset));
    return moved;
}

}  // namespace orveld::chartengine
