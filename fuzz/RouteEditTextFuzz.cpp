// Feeds arbitrary bytes to the readers of the route editing windows: stored information texts (tags,
// the older picture link, chart scale), "@n" names, typed numbers and typed grid and position-entry
// coordinates. The first byte chooses the reader's variant. Looks for crashes, reads outside the text
// and results out of range.
#include "chartprogram/userobjects/EditorText.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/WpDlgModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld;
    if (size == 0) return 0;
    const bool flag = (data[0] & 1) != 0;
    const bool seconds = (data[0] & 2) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const InfoTags tags = ParseInfoTags(text, flag);
    if (ComposeInfoText(tags, flag).size() > 4799) __builtin_trap();   // the information field's limit
    std::string stripped = text;
    if (OldPictureLink(stripped) && stripped.size() >= text.size()) __builtin_trap();   // the link must be taken out
    if (auto scale = ScaleFromInfoText(text); scale && (*scale < 1000 || *scale > 500000)) __builtin_trap();
    (void)LengthFromAtName(text);
    (void)EtaListText(text, flag ? 50000 : 0);
    if (auto v = ParseTypedNumber(text); v && !std::isfinite(*v)) __builtin_trap();
    (void)LeadingNumber(text);

    double degrees = 0;
    if (ReadGridCoordinate(text, flag, degrees) && std::fabs(degrees) > (flag ? 180.00002 : 90.00002)) __builtin_trap();
    if (auto v = ReadPositionEntry(text, flag, seconds); v && std::fabs(*v) > (flag ? 180.0 : 90.0)) __builtin_trap();
    return 0;
}
