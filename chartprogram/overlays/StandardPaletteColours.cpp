#include "chartprogram/overlays/StandardPaletteColours.h"

#include "chartprogram/common/PaletteColours.h"
#include "platform/chartengine/ColourTable.h"

#include <algorithm>

namespace orveld {

void LoadStandardPaletteColours(int scheme, PaletteColours& out)
{
    using chartengine::ColourToken;
    using chartengine::PaletteType;
    scheme = std::clamp(scheme, 0, 2);
    const PaletteType type = scheme == 0 ? PaletteType::DayBright : scheme == 1 ? PaletteType::Dusk : PaletteType::Night;
    const chartengine::ColourSet set = chartengine::standardColours(type);
    const auto c = [&](ColourToken t) { return set[static_cast<std::size_t>(t)]; };
    out.ColourScheme = scheme;
    out.NODTA = c(ColourToken::NODTA);
    out.CURSR = c(ColourToken::CURSR);
    out.CHBLK = c(ColourToken::CHBLK);
    out.CHGRD = c(ColourToken::CHGRD);
    out.CHGRF = out.CHGRF2 = c(ColourToken::CHGRF);
    out.CHRED = c(ColourToken::CHRED);
    out.CHGRN = c(ColourToken::CHGRN);
    out.CHYLW = c(ColourToken::CHYLW);
    out.CHMGD = c(ColourToken::CHMGD);
    out.CHMGF = c(ColourToken::CHMGF);
    out.CHWHT = c(ColourToken::CHWHT);
    out.SCLBR = c(ColourToken::SCLBR);
    out.LITRD = c(ColourToken::LITRD);
    out.LITGN = c(ColourToken::LITGN);
    out.LITYW = c(ColourToken::LITYW);
    out.DNGHL = c(ColourToken::DNGHL);
    out.SNDG1 = c(ColourToken::SNDG1);
    out.SNDG2 = c(ColourToken::SNDG2);
    out.DEPDW = c(ColourToken::DEPDW);
    out.DEPMS = c(ColourToken::DEPMS);
    out.DEPVS = c(ColourToken::DEPVS);
    out.NINFO = c(ColourToken::NINFO);
    out.RESBL = c(ColourToken::RESBL);
    out.SHIPS = c(ColourToken::SHIPS);
    out.PSTRK = c(ColourToken::PSTRK);
    out.SYTRK = c(ColourToken::SYTRK);
    out.PLRTE = c(ColourToken::PLRTE);
    out.APLRT = c(ColourToken::APLRT);
    out.UINFD = c(ColourToken::UINFD);
    out.UINFF = c(ColourToken::UINFF);
    out.UINFG = c(ColourToken::UINFG);
    out.UINFO = c(ColourToken::UINFO);
    out.UINFB = c(ColourToken::UINFB);
    out.UINFM = c(ColourToken::UINFM);
    out.UIBDR = c(ColourToken::UIBDR);
    out.OUTLW = c(ColourToken::OUTLW);
    out.BKAJ2 = c(ColourToken::BKAJ2);
    out.Land = scheme == 0 ? c(ColourToken::LANDF) : c(ColourToken::LANDA);
    const ColourValue arpat = c(ColourToken::ARPAT);
    int r = chartengine::redOf(arpat), g = chartengine::greenOf(arpat), b = chartengine::blueOf(arpat);
    if (scheme == 0) {
        r = static_cast<int>(r * 0.8);
        g = static_cast<int>(g * 0.9);
        b = static_cast<int>(b * 0.8);
    } else if (scheme == 2) {
        g = std::min(static_cast<int>(g * 1.1), 255);
    }
    out.ARPAT = chartengine::makeColorRef(r, g, b);
    out.TargetMarkColours = {0, out.DNGHL, out.UINFB, arpat, out.CHYLW, out.UINFM, out.SNDG2, out.UINFO};
}

void LoadStandardPaletteColours(int scheme) { LoadStandardPaletteColours(scheme, paletteColours()); }

}  // namespace orveld
