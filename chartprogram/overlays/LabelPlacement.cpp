/*
 * Finds room for labels by keeping every taken rectangle twice: in the text space that answers
 * overlap questions, and in a list that Moved replays, shifted, into a new placement.
 */
#include "chartprogram/overlays/LabelPlacement.h"

namespace orveld {

void LabelPlacement::Take(const QRect& r)
{
    if (r.isEmpty()) return;
    m_space.Take(QRectF(r));
    m_taken.push_back(r);
}

std::optional<QPoint> LabelPlacement::Place(QSize size, std::initializer_list<QPoint> candidates, const LabelPlacement* symbols,
                                            const QRect& own)
{
    for (const QPoint& c : candidates) {
        const QRect r(c, size);
        // An empty size passes every test, so the first candidate comes back and nothing is
        // recorded.
        if (Free(r) && (symbols == nullptr || r.isEmpty() || symbols->m_space.FreeBeside(QRectF(r), own.isEmpty() ? QRectF() : QRectF(own)))) {
            Take(r);
            return c;
        }
    }
    return std::nullopt;
}

LabelPlacement LabelPlacement::Moved(QPoint offset) const
{
    LabelPlacement moved;
    for (const QRect& r : m_taken) moved.Take(r.translated(offset));
    return moved;
}

}  // namespace orveld
