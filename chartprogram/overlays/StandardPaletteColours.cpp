/*
 * Fills a PaletteColours from a token-to-colour lookup for one of three schemes: day (0), dusk (1)
 * or night (2). The loaders build that lookup from the chart engine's standard colours and pass it
 * to StorePaletteTokens, which also derives the adjusted ARPAT and the target mark colours.
 */
#include "chartprogram/overlays/StandardPaletteColours.h"

#include "chartprogram/common/PaletteColours.h"
#include "platform/chartengine/ColourTable.h"

#include <algorithm>

namespace orveld {

void StorePaletteTokens(const std::function<ColourValue(chartengine::ColourToken)>& c, int scheme, bool int1,
                        PaletteColours& p)
{
    using T = chartengine::ColourToken;
    p.NODTA = c(T::NODTA);
    p.CURSR = c(T::CURSR);
    p.CHBLK = c(T::CHBLK);
    p.CHGRD = c(T::CHGRD);
    p.CHGRF = p.CHGRF2 = c(T::CHGRF);
    p.CHRED = c(T::CHRED);
    p.CHGRN = c(T::CHGRN);
    p.CHYLW = c(T::CHYLW);
    p.CHMGD = c(T::CHMGD);
    p.CHMGF = c(T::CHMGF);
    p.CHWHT = c(T::CHWHT);
    p.SCLBR = c(T::SCLBR);
    p.LITRD = c(T::LITRD);
    p.LITGN = c(T::LITGN);
    p.LITYW = c(T::LITYW);
    p.DNGHL = c(T::DNGHL);
    p.SNDG1 = c(T::SNDG1);
    p.SNDG2 = c(T::SNDG2);
    p.DEPDW = c(T::DEPDW);
    p.DEPMS = c(T::DEPMS);
    p.DEPVS = c(T::DEPVS);
    p.NINFO = c(T::NINFO);
    p.RESBL = c(T::RESBL);
    p.SHIPS = c(T::SHIPS);
    p.PSTRK = c(T::PSTRK);
    p.SYTRK = c(T::SYTRK);
    p.PLRTE = c(T::PLRTE);
    p.APLRT = c(T::APLRT);
    p.UINFD = c(T::UINFD);
    p.UINFF = c(T::UINFF);
    p.UINFG = c(T::UINFG);
    p.UINFO = c(T::UINFO);
    p.UINFB = c(T::UINFB);
    p.UINFM = c(T::UINFM);
    p.UIBDR = c(T::UIBDR);
    p.OUTLW = c(T::OUTLW);
    p.BKAJ2 = c(T::BKAJ2);
    // Only the day scheme takes LANDF; dusk and night share LANDA.
    p.Land = scheme == 0 ? c(T::LANDF) : c(T::LANDA);
    const ColourValue arpat = c(T::ARPAT);
    p.ARPAT = arpat;
    // With int1 set, ARPAT stays as looked up and the mark colours keep their previous values.
    if (int1) return;
    int r = chartengine::redOf(arpat), g = chartengine::greenOf(arpat), b = chartengine::blueOf(arpat);
    if (scheme == 0) {
        // The casts cut off the fraction: a red of 101 gives 80.8 and is stored as 80.
        r = static_cast<int>(r * 0.8);
        g = static_cast<int>(g * 0.9);
        b = static_cast<int>(b * 0.8);
    } else if (scheme == 2) {
        // The cap keeps green within one byte: 240 would become 264 and is held at 255.
        g = std::min(static_cast<int>(g * 1.1), 255);
    }
    p.ARPAT = chartengine::makeColorRef(r, g, b);
    // These marks copy fields filled above, so they must come after them; mark 3 takes the
    // unadjusted ARPAT.
    p.TargetMarkColours[1] = p.DNGHL;
    p.TargetMarkColours[2] = p.UINFB;
    p.TargetMarkColours[3] = arpat;
    // The yellow mark: no other token names it, and left unset it stayed black, the same as the black mark.
    p.TargetMarkColours[4] = p.CHYLW;
    p.TargetMarkColours[5] = p.UINFM;
    p.TargetMarkColours[6] = p.SNDG2;
    p.TargetMarkColours[7] = p.UINFO;
}

void LoadStandardPaletteColours(int scheme, PaletteColours& out)
{
    using chartengine::PaletteType;
    // Out-of-range schemes go to the nearest end, so -1 loads day and 5 loads night; ColourScheme
    // records the clamped value.
    scheme = std::clamp(scheme, 0, 2);
    const PaletteType type = scheme == 0 ? PaletteType::DayBright : scheme == 1 ? PaletteType::Dusk : PaletteType::Night;
    const chartengine::ColourSet set = chartengine::standardColours(type);
    out.ColourScheme = scheme;
    StorePaletteTokens([&](chartengine::ColourToken t) { return set[static_cast<std::size_t>(t)]; }, scheme, false, out);
    // StorePaletteTokens leaves mark 0 alone, so black is set here.
    out.TargetMarkColours[0] = 0;
}

void LoadStandardPaletteColours(int scheme) { LoadStandardPaletteColours(scheme, paletteColours()); }

}  // namespace orveld
