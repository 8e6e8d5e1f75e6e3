/*
 * Stores each picture as two parallel arrays, colours and mask, addressed row by row. Recolouring
 * flattens the source picture into a separate colour array, swaps colours there and writes the
 * result through ReplaceMasked, which derives the mask anew from the colours. Because the work
 * happens in that array, source and target may be the same picture.
 */
#include "chartprogram/common/ImageList.h"

#include <algorithm>
#include <cstddef>

namespace orveld {

namespace {
constexpr std::uint32_t kWhite = 0x00FFFFFF;
}

TImageList::TImageList(int width, int height, int count)
    : m_width(std::max(0, width)), m_height(std::max(0, height)) {
    // Both factors are widened before multiplying, so the product is not formed in int; a negative
    // width or height counts as 0.
    const auto size = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_pictures.resize(static_cast<std::size_t>(std::max(0, count)),
                      Picture{std::vector<std::uint32_t>(size, 0), std::vector<bool>(size, true)});
}

void TImageList::setPixel(int index, int x, int y, std::uint32_t colour, bool maskedPixel) {
    Picture& p = picture(index);
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    p.pixels[at] = colour;
    p.masked[at] = maskedPixel;
}

std::uint32_t TImageList::pixel(int index, int x, int y) const {
    return picture(index).pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

bool TImageList::isMasked(int index, int x, int y) const {
    return picture(index).masked[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void TImageList::ReplaceMasked(int index, const std::vector<std::uint32_t>& pixels, std::uint32_t transparentColour) {
    Picture& p = picture(index);
    // With fewer colours than pixels, the rest of the picture keeps its old colours and mask;
    // surplus colours are ignored.
    const std::size_t n = std::min(pixels.size(), p.pixels.size());
    for (std::size_t i = 0; i < n; ++i) {
        p.pixels[i] = pixels[i];
        p.masked[i] = pixels[i] == transparentColour;
    }
}

void RecolourImageListImage(const TImageList* source, int sourceIndex, const std::vector<std::uint32_t>& sourceColours,
                            int targetIndex, TImageList* target, const std::vector<std::uint32_t>& targetColours) {
    if (!source || sourceIndex < 0 || sourceIndex >= source->Count()) return;
    if (sourceColours.empty() || targetColours.empty() || sourceColours.size() != targetColours.size()) return;
    if (!target) target = const_cast<TImageList*>(source);
    if (targetIndex < 0) targetIndex = sourceIndex;
    if (targetIndex >= target->Count()) return;
    if (target->Width() != source->Width() || target->Height() != source->Height()) return;

    // The picture drawn on a white ground: masked pixels show the ground.
    const TImageList::Picture& from = source->picture(sourceIndex);
    std::vector<std::uint32_t> bitmap(from.pixels.size());
    for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = from.masked[i] ? kWhite : (from.pixels[i] & 0x00FFFFFF);
    // The search goes on after a match, so pairs chain: with black to white followed by white to
    // red, a black pixel ends up red. Masked pixels take part as white, so here they become opaque
    // red too.
    for (std::uint32_t& px : bitmap)
        for (std::size_t k = 0; k < sourceColours.size(); ++k)
            if (px == (sourceColours[k] & 0x00FFFFFF)) px = targetColours[k] & 0x00FFFFFF;
    // White is the mask colour, so a pixel that ends up white turns transparent even if it was
    // opaque in the source.
    target->ReplaceMasked(targetIndex, bitmap, kWhite);
}

}  // namespace orveld
