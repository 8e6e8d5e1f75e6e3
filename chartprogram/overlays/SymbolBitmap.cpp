/*
 * Builds the mark symbol sheet in memory as a complete 8-bit BMP, and checks such a sheet when one
 * is read back. Each symbol is first drawn by drawSymbol() into a small Cell of the values 0, 1
 * and 2; MakeSymbolBitmap() then stamps that cell into the mask row and once into each colour row,
 * replacing the values by colour-table entries. The headers, colour table and pixel rows follow in
 * the order the BMP format demands. Loading goes from path to bytes to decoded image.
 */
#include "chartprogram/overlays/SymbolBitmap.h"

#include "platform/os/Paths.h"

#include <QtCore/QByteArray>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace orveld {

namespace {

constexpr int kColour7Entry = 251;   // colour 7 keeps its own grey
// File header, info header and 256 colour entries of 4 bytes: 1078 bytes, which is also the offset
// of the first pixel.
constexpr int kBmpHeaderBytes = 14 + 40 + 256 * 4;

// One 16 x 16 cell: 0 empty, 1 the picture's colour, 2 white detail.
class Cell {
public:
    // Drops pixels outside the cell, so shapes may run over the edge. at() has no such check and
    // needs x and y in 0 to 15.
    void set(int x, int y, std::uint8_t v) {
        if (x >= 0 && x < kSymbolCell && y >= 0 && y < kSymbolCell) m_px[static_cast<std::size_t>(y * kSymbolCell + x)] = v;
    }
    [[nodiscard]] std::uint8_t at(int x, int y) const { return m_px[static_cast<std::size_t>(y * kSymbolCell + x)]; }

    // Tests whole pixel coordinates, so 7.5 is the middle of the cell: radius 7 around it covers
    // columns 1 to 14.
    void disk(double cx, double cy, double r, std::uint8_t v = 1) {
        for (int y = 0; y < kSymbolCell; ++y)
            for (int x = 0; x < kSymbolCell; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, v);
    }
    void ring(double cx, double cy, double r, double width, std::uint8_t v = 1) {
        for (int y = 0; y < kSymbolCell; ++y)
            for (int x = 0; x < kSymbolCell; ++x) {
                const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d <= r && d > r - width) set(x, y, v);
            }
    }
    void rect(int x0, int y0, int x1, int y1, std::uint8_t v = 1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, v);
    }
    void frame(int x0, int y0, int x1, int y1, std::uint8_t v = 1) {
        rect(x0, y0, x1, y0 + 1, v);
        rect(x0, y1 - 1, x1, y1, v);
        rect(x0, y0, x0 + 1, y1, v);
        rect(x1 - 1, y0, x1, y1, v);
    }
    // Keeps a pixel whose centre lies on the same side of all three edges, or on an edge. Either
    // sign is accepted, so the corners may be given in either turning direction.
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, std::uint8_t v = 1) {
        const auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        for (int y = 0; y < kSymbolCell; ++y)
            for (int x = 0; x < kSymbolCell; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double d1 = side(px, py, ax, ay, bx, by);
                const double d2 = side(px, py, bx, by, cx, cy);
                const double d3 = side(px, py, cx, cy, ax, ay);
                const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
                const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(neg && pos)) set(x, y, v);
            }
    }
    // Steps from end to end with integer error terms (Bresenham) and stamps a square at each step,
    // the end point included. An even width leans up and left: width 2 covers x0 - 1 and x0, width
    // 3 covers x0 - 1 to x0 + 1.
    void line(int x0, int y0, int x1, int y1, int width, std::uint8_t v = 1) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            rect(x0 - width / 2, y0 - width / 2, x0 + (width - 1) / 2, y0 + (width - 1) / 2, v);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }

private:
    std::array<std::uint8_t, kSymbolCell * kSymbolCell> m_px{};
};

// The pictures: sixteen shapes in four variants (plain, white centre, small, white band).
Cell drawSymbol(int code) {
    Cell c;
    if (code == 50) {   // the mark of code 60: a circle with a cross
        c.ring(7.5, 7.5, 7.5, 2);
        c.line(2, 7, 13, 7, 2);
        c.line(7, 2, 7, 13, 2);
        return c;
    }
    // Codes 51 to 59 have no picture: their cells stay empty and their mask stays white.
    if (code > 50) return c;
    // The remainder picks the shape and the quotient the variant: code 37 is 2 x 16 + 5, the
    // downward triangle drawn small. Codes 48 and 49 are the only ones that get the white band.
    const int shape = code % 16;
    const int variant = code / 16;
    const double scale = variant == 2 ? 0.7 : 1.0;
    // Shapes built from r shrink in variant 2 (7.0 becomes 4.9); those with fixed coordinates, 8
    // and 10 to 15, keep their size.
    const double m = 7.5, r = 7.0 * scale;
    switch (shape) {
    case 0: c.disk(m, m, r); break;
    case 1: c.ring(m, m, r, 2.5); break;
    case 2: c.rect(static_cast<int>(m - r + 1), static_cast<int>(m - r + 1), static_cast<int>(m + r), static_cast<int>(m + r)); break;
    case 3: c.frame(static_cast<int>(m - r + 1), static_cast<int>(m - r + 1), static_cast<int>(m + r), static_cast<int>(m + r)); break;
    case 4: c.triangle(m, m - r - 0.5, m - r, m + r, m + r + 1, m + r); break;
    case 5: c.triangle(m, m + r + 0.5, m - r, m - r, m + r + 1, m - r); break;
    case 6:
        c.triangle(m, m - r - 0.5, m - r, m, m + r + 1, m);
        c.triangle(m, m + r + 0.5, m - r, m, m + r + 1, m);
        break;
    case 7:
        c.line(static_cast<int>(m - r + 1), 7, static_cast<int>(m + r), 7, 3);
        c.line(7, static_cast<int>(m - r + 1), 7, static_cast<int>(m + r), 3);
        break;
    case 8:
        c.line(1, 1, 14, 14, 3);
        c.line(14, 1, 1, 14, 3);
        break;
    case 9:   // six-pointed star
        c.triangle(m, m - r - 0.5, m - r, m + r * 0.5, m + r + 1, m + r * 0.5);
        c.triangle(m, m + r + 0.5, m - r, m - r * 0.5, m + r + 1, m - r * 0.5);
        break;
    case 10:   // flag on a pole
        c.rect(2, 1, 3, 15);
        c.triangle(4, 1, 14, 4.5, 4, 8);
        break;
    case 11:   // anchor
        c.ring(7.5, 2.5, 2.5, 1.5);
        c.rect(7, 4, 8, 14);
        c.rect(4, 6, 11, 7);
        c.line(2, 10, 5, 14, 2);
        c.line(13, 10, 10, 14, 2);
        c.rect(5, 13, 10, 14);
        break;
    case 12:   // arrow up
        c.triangle(m, 0, 1, 8, 15, 8);
        c.rect(6, 8, 9, 15);
        break;
    case 13:   // can buoy
        c.rect(3, 4, 12, 13);
        c.rect(1, 13, 14, 15);
        break;
    case 14:   // cone buoy
        c.triangle(m, 1, 2, 13, 14, 13);
        c.rect(1, 13, 14, 15);
        break;
    default:   // beacon: pole with a top mark
        c.rect(7, 5, 8, 15);
        c.disk(7.5, 3.5, 3.5);
        c.rect(3, 14, 12, 15);
        break;
    }
    // The disk also fills pixels that were empty, so a hollow ring gains a white centre; the band
    // below recolours covered pixels only.
    if (variant == 1) c.disk(m, m, 2.0, 2);
    if (variant == 3) {
        for (int x = 0; x < kSymbolCell; ++x)
            for (int y = 7; y <= 8; ++y)
                if (c.at(x, y) != 0) c.set(x, y, 2);
    }
    return c;
}

void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakeSymbolBitmap() {
    const int w = kSymbolBitmapWidth;
    const int h = kSymbolBitmapHeight;
    // BMP rows are padded to a multiple of 4 bytes; 1020 already is one, so no padding arises at
    // this width.
    const int stride = (w + 3) / 4 * 4;
    // Index pixels, top row first; masks white where nothing is drawn.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h), 0);
    // The mask row starts white over the full pitch, gaps between cells included; covered pixels
    // are turned black further down.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < kSymbolPitch; ++y) px[static_cast<std::size_t>(y * w + x)] = 255;
    for (int code = 0; code < kSymbolCodes; ++code) {
        const Cell cell = drawSymbol(code);
        const int x0 = kSymbolPitch * code;
        for (int y = 0; y < kSymbolCell; ++y)
            for (int x = 0; x < kSymbolCell; ++x) {
                const std::uint8_t v = cell.at(x, y);
                if (v == 0) continue;
                px[static_cast<std::size_t>(y * w + x0 + x)] = 0;
                for (int k = 1; k <= kSymbolColours; ++k) {
                    // The shared table stops at colour 6, so colour 7 takes its own constant
                    // instead of indexing past the end.
                    const int entry = v == 2 ? kSymbolWhiteEntry : (k <= 6 ? kSymbolColourEntries[std::size_t(k)] : kColour7Entry);
                    px[static_cast<std::size_t>((kSymbolPitch * k + y) * w + x0 + x)] = static_cast<std::uint8_t>(entry);
                }
            }
    }

    std::string b;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride * h);
    b += "BM";
    // Total file size: 1078 + 1020 x 136 = 139798 bytes. The order and width of the fields from
    // here on are fixed by the format.
    put32(b, kBmpHeaderBytes + imageBytes);
    put32(b, 0);
    put32(b, kBmpHeaderBytes);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    put32(b, static_cast<std::uint32_t>(h));   // bottom-up rows
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, imageBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 256);
    put32(b, 0);
    // Colour table (blue, green, red, 0): a grey ramp, the mark colours' defaults, black and white.
    for (int i = 0; i < 256; ++i) {
        // Unlisted entries keep the grey ramp. The listed numbers must agree with
        // kSymbolColourEntries, kSymbolWhiteEntry and kColour7Entry, because the pixels hold only
        // these indices.
        int r = i, g = i, bl = i;
        switch (i) {
        case 0: r = g = bl = 0; break;
        case 245: r = 200, g = 0, bl = 200; break;   // colour 4
        case 248: r = g = bl = 255; break;           // white details
        case 249: r = 255, g = 0, bl = 0; break;     // colour 1
        case 250: r = 0, g = 160, bl = 0; break;     // colour 3
        case 251: r = g = bl = 64; break;            // colour 7
        case 252: r = 0, g = 0, bl = 255; break;     // colour 2
        case 253: r = 240, g = 200, bl = 0; break;   // colour 5
        case 254: r = 255, g = 128, bl = 0; break;   // colour 6
        case 255: r = g = bl = 255; break;
        default: break;
        }
        b.push_back(static_cast<char>(bl));
        b.push_back(static_cast<char>(g));
        b.push_back(static_cast<char>(r));
        b.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) b.push_back(static_cast<char>(px[static_cast<std::size_t>(y * w + x)]));
        for (int x = w; x < stride; ++x) b.push_back(0);
    }
    return b;
}

// Accepts a sheet larger than the layout. out is written only after the last check has passed, so
// a refused sheet leaves the caller's image as it was; a null out makes this a mere check.
bool LoadSymbolBitmapFromBytes(std::string_view bytes, QImage* out) {
    if (bytes.size() < 2 || bytes.substr(0, 2) != "BM") return false;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP")) return false;
    if (image.format() != QImage::Format_Indexed8) return false;
    if (image.width() < kSymbolBitmapWidth || image.height() < kSymbolBitmapHeight) return false;
    if (out) *out = std::move(image);
    return true;
}

bool LoadSymbolBitmap(const std::string& path, QImage* out) {
    std::string bytes;
    if (!os::readWholeFile(os::mapPath(path), bytes)) return false;
    return LoadSymbolBitmapFromBytes(bytes, out);
}

}  // namespace orveld
