/*
 * Turns a printf-style report line from a file into a checked list of pieces, then fills that list
 * with the values of one line. Parsing cuts the text at each conversion and tests it against the
 * type expected at that position; one mismatch refuses the whole format. Applying walks the pieces
 * in order, so a piece's index alone selects its value, and snprintf only receives conversions
 * that passed the check.
 */
#include "chartprogram/presentation/detail/ReportFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace orveld::detail {

namespace {

enum class Slot { Text, Number, Integer };
constexpr Slot kSlots[10] = {Slot::Text,    Slot::Text,    Slot::Number,  Slot::Number, Slot::Number,
                             Slot::Integer, Slot::Integer, Slot::Integer, Slot::Number, Slot::Text};

// At most three digits from pos.
bool digits(std::string_view f, std::size_t& pos)
{
    // Having no digits is accepted too, since width and precision are optional; a fourth digit
    // fails, which bounds the padding one conversion can ask for at 999.
    std::size_t n = 0;
    while (pos < f.size() && std::isdigit(static_cast<unsigned char>(f[pos]))) {
        ++pos;
        if (++n > 3) return false;
    }
    return true;
}

template <class T>
void appendFormatted(std::string& out, const std::string& conversion, T value)
{
    // The first call only measures; the buffer then gets one extra char for the terminator, which
    // is not appended.
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0) return;
    std::string buffer(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), value);
    out.append(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::optional<ReportLineFormat> ReportLineFormat::parse(std::string_view f)
{
    ReportLineFormat format;
    std::string literal;
    std::size_t slot = 0;
    std::size_t pos = 0;
    while (pos < f.size()) {
        const char c = f[pos++];
        if (c != '%') {
            literal += c;
            continue;
        }
        if (pos < f.size() && f[pos] == '%') {
            literal += '%';
            ++pos;
            continue;
        }
        // The piece starts at the '%', so "%-8.3f" is kept whole and can be passed to snprintf
        // unchanged.
        const std::size_t start = pos - 1;
        while (pos < f.size() && std::strchr("-+ #0", f[pos]) != nullptr) ++pos;
        if (!digits(f, pos)) return std::nullopt;
        if (pos < f.size() && f[pos] == '.') {
            ++pos;
            if (!digits(f, pos)) return std::nullopt;
        }
        if (slot >= std::size(kSlots)) return std::nullopt;   // more than ten conversions
        // An 'l' changes nothing for a double, but would make "s" expect wide text and "d" a long,
        // which apply does not pass.
        const bool longModifier = pos < f.size() && f[pos] == 'l';
        if (longModifier) ++pos;
        if (pos >= f.size()) return std::nullopt;
        const char type = f[pos++];
        bool ok = false;
        switch (kSlots[slot]) {
        case Slot::Text: ok = type == 's' && !longModifier; break;
        case Slot::Number: ok = std::strchr("fFeEgGaA", type) != nullptr; break;
        case Slot::Integer: ok = std::strchr("diuoxX", type) != nullptr && !longModifier; break;
        }
        if (!ok) return std::nullopt;
        format.m_pieces.push_back({std::move(literal), std::string(f.substr(start, pos - start))});
        literal.clear();
        ++slot;
    }
    // Nine conversions or an empty text end here.
    if (slot != std::size(kSlots)) return std::nullopt;
    format.m_pieces.push_back({std::move(literal), {}});
    return format;
}

std::string ReportLineFormat::apply(const ReportValues& v) const
{
    std::string out;
    // Pieces 0 to 9 match the order of kSlots; piece 10 has only the trailing literal.
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& p = m_pieces[i];
        out += p.literal;
        if (p.conversion.empty()) continue;
        switch (i) {
        // "%s" needs a terminated string, which a string_view does not promise; the temporary copy
        // lives until the call returns.
        case 0: appendFormatted(out, p.conversion, std::string(v.token).c_str()); break;
        case 1: appendFormatted(out, p.conversion, std::string(v.description).c_str()); break;
        case 2: appendFormatted(out, p.conversion, v.x); break;
        case 3: appendFormatted(out, p.conversion, v.y); break;
        case 4: appendFormatted(out, p.conversion, v.L); break;
        case 5: appendFormatted(out, p.conversion, static_cast<int>(v.r)); break;
        case 6: appendFormatted(out, p.conversion, static_cast<int>(v.g)); break;
        case 7: appendFormatted(out, p.conversion, static_cast<int>(v.b)); break;
        case 8: appendFormatted(out, p.conversion, v.deltaE); break;
        case 9: appendFormatted(out, p.conversion, std::string(v.marker).c_str()); break;
        default: break;
        }
    }
    return out;
}

}  // namespace orveld::detail
