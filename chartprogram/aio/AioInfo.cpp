#include "chartprogram/aio/AioInfo.h"

#include <algorithm>

namespace orveld::davodo {

namespace {

const std::wstring& objectName(const aio_info::Feature& f)
{
    return f.attributes[static_cast<std::size_t>(f.nameAttributeIndex)].text;
}

bool hasName(const aio_info::Feature& f)
{
    return f.nameAttributeIndex >= 0 && static_cast<std::size_t>(f.nameAttributeIndex) < f.attributes.size();
}

}  // namespace

bool CompareAIONoticeRecords(const aio_info::Feature& left, const aio_info::Feature& right)
{
    const bool l = hasName(left), r = hasName(right);
    // Named before unnamed: comparing a named with an unnamed notice by class, as a plain mix of the two
    // rules would, gives no strict weak order, and std::sort may then run off the range.
    if (l != r) return l;
    if (l) {
        const std::wstring& a = objectName(left);
        const std::wstring& b = objectName(right);
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<std::uint16_t>(a[i]), y = static_cast<std::uint16_t>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    return static_cast<std::uint32_t>(left.code) < static_cast<std::uint32_t>(right.code);
}

std::vector<std::wstring> CutAioList(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(L" ,;", start);
        const std::size_t stop = end == std::wstring::npos ? text.size() : end;
        if (stop > start) out.push_back(text.substr(start, stop - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace orveld::davodo
