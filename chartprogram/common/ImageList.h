// TImageList: a list of equally sized pictures with masks, as the windows' tree views and tool buttons draw
// them; and RecolourImageListImage, which copies one picture of a list into a list with some of its colours
// replaced (the viewing groups dialog recolours its on/off pictures for the day, dusk and night schemes).
//
// Colours are 32-bit values with red in the low byte (0x00BBGGRR). A masked pixel is transparent: it is not
// drawn, whatever its colour value.
//
// Thread safety: plain data; one list per thread.
//
// Example:
//   TImageList pattern(16, 15, 2), shown(16, 15, 2);
//   RecolourImageListImage(&pattern, 0, {0x000000, 0xFFFFFF}, 0, &shown, {textColour, groundColour});
#pragma once

#include <cstdint>
#include <vector>

namespace orveld {

class TImageList {
public:
    struct Picture {
        std::vector<std::uint32_t> pixels;   // row by row, Width x Height colours
        std::vector<bool> masked;            // true where the picture is transparent
    };

    // count pictures of width x height, all masked (fully transparent).
    TImageList(int width, int height, int count = 0);

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_pictures.size()); }
    // Picture 0..Count()-1; the caller keeps the index inside the list.
    [[nodiscard]] const Picture& picture(int index) const { return m_pictures[static_cast<std::size_t>(index)]; }
    [[nodiscard]] Picture& picture(int index) { return m_pictures[static_cast<std::size_t>(index)]; }
    // The pixel of a picture (no check of the coordinates beyond the list's size).
    void setPixel(int index, int x, int y, std::uint32_t colour, bool maskedPixel = false);
    [[nodiscard]] std::uint32_t pixel(int index, int x, int y) const;
    [[nodiscard]] bool isMasked(int index, int x, int y) const;

    // Replaces a picture with colours of the list's size; every pixel of the transparent colour is masked.
    void ReplaceMasked(int index, const std::vector<std::uint32_t>& pixels, std::uint32_t transparentColour);

private:
    int m_width;
    int m_height;
    std::vector<Picture> m_pictures;
};

// Draws picture sourceIndex of source on a white ground and, pixel by pixel, replaces a colour equal to
// sourceColours[k] by targetColours[k], k in list order (a pixel replaced by an earlier pair is compared
// with the later source colours as it now stands); stores the result at targetIndex of target with white
// as the transparent colour. Does nothing when source is null, sourceIndex lies outside it, a colour list
// is empty or the two differ in length, targetIndex lies outside the target, or the two lists' pictures
// differ in size. A null target means the source list, a negative targetIndex the source index. The source picture is never changed (unless it is
// the target).
void RecolourImageListImage(const TImageList* source, int sourceIndex, const std::vector<std::uint32_t>& sourceColours,
                            int targetIndex, TImageList* target, const std::vector<std::uint32_t>& targetColours);

}  // namespace orveld
