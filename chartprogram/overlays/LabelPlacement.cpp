#include "chartprogram/overlays/LabelPlacement.h"

namespace orveld {

namespace {

int cellOf(int v, int cell)
{
    return v >= 0 ? v / cell : -((-v + cell - 1) / cell);
}

}  // namespace

template <typename F>
void LabelPlacement::forCells(const QRect& r, F&& f)
{
    const int left = cellOf(r.left(), kCell), right = cellOf(r.right(), kCell);
    const int top = cellOf(r.top(), kCell), bottom = cellOf(r.bottom(), kCell);
    for (int cy = top; cy <= bottom; ++cy)
        for (int cx = left; cx <= right; ++cx)
            f((static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy)) << 32) | static_cast<std::uint32_t>(cx));
}

void LabelPlacement::Take(const QRect& r)
{
    if (r.isEmpty()) return;
    const auto index = static_cast<std::uint32_t>(m_taken.size());
    m_taken.push_back(r);
    forCells(r, [&](std::uint64_t key) { m_cells[key].push_back(index); });
}

bool LabelPlacement::Free(const QRect& r) const
{
    if (r.isEmpty()) return true;
    bool free = true;
    forCells(r, [&](std::uint64_t key) {
        if (!free) return;
        const auto it = m_cells.find(key);
        if (it == m_cells.end()) return;
        for (const std::uint32_t i : it->second)
            if (m_taken[i].intersects(r)) {
                free = false;
                return;
            }
    });
    return free;
}

QPoint LabelPlacement::Place(QSize size, std::initializer_list<QPoint> candidates)
{
    if (candidates.size() == 0) return {};
    QPoint chosen = *candidates.begin();
    for (const QPoint& c : candidates) {
        if (Free(QRect(c, size))) {
            chosen = c;
            break;
        }
    }
    Take(QRect(chosen, size));
    return chosen;
}

LabelPlacement LabelPlacement::Moved(QPoint offset) const
{
    LabelPlacement moved;
    moved.m_taken.reserve(m_taken.size());
    for (const QRect& r : m_taken) moved.Take(r.translated(offset));
    return moved;
}

}  // namespace orveld
