// The line format of a calibration report, taken from the monitor characterisation file: a printf-style
// text with exactly ten conversions, in this order, for the token (text), description (text), x, y, L
// (numbers), red, green, blue (integers), deltaE (number) and marker (text). The format is checked and
// applied by this formatter; a file's text is never handed to printf as a format.
//
// Accepted conversions: "%%" anywhere; flags "-+ #0", a width and a precision of at most three digits each;
// text "s"; numbers "f F e E g G a A" (optionally with "l"); integers "d i u o x X". Anything else, or a
// different number or order of conversions, makes the format unusable.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::detail {

struct ReportValues {
    std::string_view token;
    std::string_view description;
    double x;
    double y;
    double L;
    std::int32_t r;
    std::int32_t g;
    std::int32_t b;
    double deltaE;
    std::string_view marker;
};

class ReportLineFormat {
public:
    // nullopt for an empty or unusable format.
    [[nodiscard]] static std::optional<ReportLineFormat> parse(std::string_view format);
    [[nodiscard]] std::string apply(const ReportValues& values) const;

private:
    struct Piece {
        std::string literal;     // text before the conversion ("%%" already turned into "%")
        std::string conversion;  // one checked conversion, e.g. "%-8.3f"; empty for the trailing text
    };
    std::vector<Piece> m_pieces;
};

}  // namespace orveld::detail
