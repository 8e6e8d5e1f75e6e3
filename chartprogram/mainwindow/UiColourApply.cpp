/*
 * Spreads one colour scheme over the whole interface. StoreUiPaletteColours copies the chart's
 * colour table into the shared palette, and BuildUiColourScheme then derives the shared interface
 * set from it and passes that on: first to the application palette, then to widgets with style
 * templates, and last through the hooks to the windows. The palette and the set are shared state
 * that the helpers read directly, so the palette has to be stored before the scheme is built.
 * Style templates stay with their widgets as a property and are filled in again at each build.
 */
#include "chartprogram/mainwindow/UiColourApply.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/chartengine/ColourTable.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace orveld {

namespace {

QColor qcolour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Each token takes three bytes, red, green and blue: token 10 is read from bytes 30 to 32. The 189
// bytes hold 63 tokens, so the highest valid number is 62.
UiColour token(const std::array<std::uint8_t, 189>& table, chartengine::ColourToken t) {
    const std::size_t i = 3 * static_cast<std::size_t>(t);
    return RgbColour(table[i], table[i + 1], table[i + 2]);
}

// The property that holds a widget's scheme style template.
constexpr const char* kSchemeStyleProperty = "orveldSchemeStyle";

// The set the style sheets read: the built one, or before that a day set of the palette's start values.
UiColourSet styleColours() {
    // A set whose system colours are all zero counts as not built yet.
    const UiColourSet& built = UiColourScheme();
    if (std::any_of(built.SystemColours.begin(), built.SystemColours.end(), [](UiColour c) { return c != 0; })) return built;
    PaletteColours start;
    UiColourSet day;
    // Worked out in local objects, so asking for a style sheet early leaves the shared set
    // unbuilt.
    ComputeUiColourScheme(0, false, start, day);
    return day;
}

// Replaces each key by its colour in #rrggbb form: with black button text, "color:{text}" becomes
// "color:#000000". A key includes both braces, so {text} cannot match inside {windowtext}, and the
// ordinary braces of a style sheet stay as they are. {green} comes from the shared palette and not
// from the set passed in.
QString fillStyleTemplate(QString text, const UiColourSet& s) {
    const auto name = [](UiColour c) { return qcolour(c).name(); };
    const std::pair<const char*, UiColour> keys[] = {
        {"{face}", s.sys(SysColour::BtnFace)},          {"{text}", s.sys(SysColour::BtnText)},
        {"{window}", s.sys(SysColour::Window)},         {"{windowtext}", s.sys(SysColour::WindowText)},
        {"{dim}", s.sys(SysColour::GrayText)},          {"{shadow}", s.sys(SysColour::BtnShadow)},
        {"{checked}", s.sys(SysColour::Highlight)},     {"{checkedtext}", s.sys(SysColour::HighlightText)},
        {"{info}", s.sys(SysColour::InfoBk)},           {"{infotext}", s.sys(SysColour::InfoText)},
        {"{notice}", s.AlertPairs[12].Background},      {"{noticetext}", s.AlertPairs[12].Text},
        {"{green}", paletteColours().CHGRN},
    };
    for (const auto& [key, colour] : keys) text.replace(QLatin1String(key), name(colour));
    return text;
}

// Starts from the stored template each time, because a filled sheet no longer contains the keys to
// replace.
void restyleSchemeWidgets() {
    const UiColourSet set = styleColours();
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant templ = w->property(kSchemeStyleProperty);
        if (templ.isValid()) w->setStyleSheet(fillStyleTemplate(templ.toString(), set));
    }
}

}  // namespace

QString SchemeStyleSheet(const QString& styleTemplate) { return fillStyleTemplate(styleTemplate, styleColours()); }

void SetSchemeStyleSheet(QWidget* widget, const QString& styleTemplate) {
    if (widget == nullptr) return;
    // An invalid QVariant removes the dynamic property, so restyleSchemeWidgets passes the widget
    // over from then on. The empty template also clears its current sheet below.
    widget->setProperty(kSchemeStyleProperty, styleTemplate.isEmpty() ? QVariant() : QVariant(styleTemplate));
    widget->setStyleSheet(SchemeStyleSheet(styleTemplate));
}

UiColourHooks& uiColourHooks() {
    static UiColourHooks hooks;
    return hooks;
}

void resetUiColourHooksForTesting() { uiColourHooks() = UiColourHooks{}; }

// Maps the system colours to Qt's roles, whose names do not match one to one: Qt's Window role is
// the button face, while the Window system colour goes to Base, the background of entry fields and
// lists.
QPalette UiSystemPalette(const UiColourSet& s) {
    const auto c = [&s](SysColour e) { return qcolour(s.sys(e)); };
    // A selected row stands out from the rows and its text reads on it (the views draw their selection
    // with these two roles; the checked buttons keep the scheme's own highlight).
    const UiColourPair selection = SelectionColours(s);
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, c(SysColour::BtnFace));
        p.setColor(g, QPalette::WindowText, c(SysColour::WindowText));
        p.setColor(g, QPalette::Base, c(SysColour::Window));
        p.setColor(g, QPalette::AlternateBase, c(SysColour::BtnFace));
        p.setColor(g, QPalette::Text, c(SysColour::WindowText));
        p.setColor(g, QPalette::Button, c(SysColour::BtnFace));
        p.setColor(g, QPalette::ButtonText, c(SysColour::BtnText));
        p.setColor(g, QPalette::BrightText, c(SysColour::HighlightText));
        p.setColor(g, QPalette::Light, c(SysColour::BtnHighlight));
        p.setColor(g, QPalette::Midlight, c(SysColour::Light3D));
        p.setColor(g, QPalette::Mid, c(SysColour::BtnShadow));
        p.setColor(g, QPalette::Dark, c(SysColour::BtnShadow));
        p.setColor(g, QPalette::Shadow, c(SysColour::WindowFrame));
        p.setColor(g, QPalette::Highlight, qcolour(selection.Background));
        p.setColor(g, QPalette::HighlightedText, qcolour(selection.Text));
        p.setColor(g, QPalette::ToolTipBase, c(SysColour::InfoBk));
        p.setColor(g, QPalette::ToolTipText, c(SysColour::InfoText));
        p.setColor(g, QPalette::Link, c(SysColour::HotLight));
        p.setColor(g, QPalette::LinkVisited, c(SysColour::HotLight));
        p.setColor(g, QPalette::PlaceholderText, c(SysColour::GrayText));
    }
    // Has to follow the loop, which gives the Disabled group the same text colours as the active
    // one.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(SysColour::GrayText));
    return p;
}

// Only the first two and last two colours depend on the scheme; the four drawing colours keep
// their places. Dusk swaps the shadow and the face and replaces both last colours, while night
// changes only the seventh to grey text.
std::array<UiColour, 8> TideWindowColours(const UiColourSet& s) {
    const auto& d = s.DrawingColours;
    UiColour a = s.sys(SysColour::BtnShadow), b = s.sys(SysColour::BtnFace);
    UiColour c = s.sys(SysColour::WindowText), e = s.sys(SysColour::BtnHighlight);
    if (s.Scheme == 1) {
        a = s.sys(SysColour::BtnFace);
        b = s.sys(SysColour::BtnShadow);
        c = s.sys(SysColour::BtnHighlight);
        e = s.sys(SysColour::Light3D);
    } else if (s.Scheme == 2) {
        c = s.sys(SysColour::GrayText);
    }
    return {a, b, d[15], d[2], d[14], d[10], c, e};
}

void StoreUiPaletteColours(const std::array<std::uint8_t, 189>& table, int scheme, bool fixedMode) {
    using T = chartengine::ColourToken;
    PaletteColours& p = paletteColours();
    p.NODTA = token(table, T::NODTA);
    p.CHBLK = token(table, T::CHBLK);
    p.CHGRD = token(table, T::CHGRD);
    p.CHGRF = token(table, T::CHGRF);
    p.CHRED = token(table, T::CHRED);
    p.CHGRN = token(table, T::CHGRN);
    p.CHYLW = token(table, T::CHYLW);
    p.CHMGD = token(table, T::CHMGD);
    p.CHWHT = token(table, T::CHWHT);
    p.DEPCN = token(table, T::DEPCN);
    p.DEPMS = token(table, T::DEPMS);
    p.DEPMD = token(table, T::DEPMD);
    p.APLRT = token(table, T::APLRT);
    p.NINFO = token(table, T::NINFO);
    p.UIAFF = token(table, T::UIAFF);
    p.CURSR = token(table, T::CURSR);
    p.RADLO = token(table, T::RADLO);
    // Dusk and the fixed mode keep the table's value. By day 100, 200, 100 becomes 80, 180, 80.
    // The value is read afresh from the table on each call, so the scaling does not build up.
    if (!fixedMode) {
        if (scheme == 0) p.RADLO = ScaleColour(p.RADLO, 0.8, 0.9, 0.8);
        if (scheme == 2) p.RADLO = ScaleColour(p.RADLO, 1, 1.1, 1);
    }
    p.DNGHL = token(table, T::DNGHL);
    p.UINFO = token(table, T::UINFO);
    p.UINFB = token(table, T::UINFB);
    p.UINFG = token(table, T::UINFG);
    p.SNDG1 = token(table, T::SNDG1);
    p.LITYW = token(table, T::LITYW);
    p.LITRD = token(table, T::LITRD);
    p.LITGN = token(table, T::LITGN);
    auto& d = UiColourScheme().DrawingColours;
    // Entry 3 takes RADLO after the scaling above. Entry 4 is not written here.
    d[1] = p.DNGHL;
    d[2] = p.UINFO;
    d[3] = p.RADLO;
    d[5] = p.UINFB;
    d[7] = p.UINFG;
    d[6] = p.SNDG1;
}

// Draws on both the chart palette and the interface set, so the two should belong to the same
// scheme when this is called.
void SetGraticuleColours(GraticuleInputs& in) {
    const PaletteColours& p = paletteColours();
    in.red = qcolour(p.CHRED);
    in.yellow = qcolour(p.CHYLW);
    in.black = qcolour(p.CHBLK);
    in.blue = qcolour(p.UINFB);
    in.graticule = qcolour(p.CHGRD);
    in.window = qcolour(UiColourScheme().sys(SysColour::Window));
}

void BuildUiColourScheme(int scheme) {
    // Out-of-range numbers go to the nearest scheme: -1 gives day, 7 gives night.
    scheme = std::clamp(scheme, 0, 2);
    const bool fixedMode = settingsImage().get(SettingsFields::pres_mode) == 1;
    // A reference to the shared set, so the style templates and hooks further down see the new
    // colours as soon as they are computed.
    UiColourSet& set = UiColourScheme();
    // 1.
    ComputeUiColourScheme(scheme, fixedMode, paletteColours(), set);
    UiColourHooks& h = uiColourHooks();
    // 2. The system colours are this program's palette; the Fusion style draws every control from it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The name is compared first so that a later build does not install the style again. The
        // switch comes before the palettes because the day menus below take the standard palette
        // of the style in force.
        if (QStyle* style = QApplication::style(); style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
        const QPalette palette = UiSystemPalette(set);
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
        // Menus have colours of their own on the desktop, which the scheme's system colours do not include:
        // by day they keep the style's standard colours (the day's window text on a grey face would be orange
        // on grey); at dusk and night they must not stay light and take the scheme's.
        const QPalette menus = scheme == 0 ? QApplication::style()->standardPalette() : palette;
        // Must come after the general setPalette, which overrides palettes set earlier for single
        // classes.
        for (const char* menuClass : {"QMenu", "QMenuBar"}) QApplication::setPalette(menus, menuClass);
        (void)app;
    }
    // Every widget whose style sheet names scheme colours takes the new ones.
    restyleSchemeWidgets();
    // A widget styled by a sheet keeps the palette it was polished with, also the colours its sheet does not
    // name (a monospace read-out's black text stayed black at night): polished again, those follow the scheme.
    for (QWidget* w : QApplication::allWidgets()) {
        // Qt gives a widget with a style sheet a wrapper style whose class is private, so it is
        // recognised by name. The pass follows restyleSchemeWidgets so that widgets are polished
        // with their new sheets.
        QStyle* style = w->style();
        if (style && qstrcmp(style->metaObject()->className(), "QStyleSheetStyle") == 0) {
            style->unpolish(w);
            style->polish(w);
        }
    }
    // 3.
    if (h.ApplyTideColours) h.ApplyTideColours(TideWindowColours(set));
    // 4, 5.
    if (h.ColourMainWindow) h.ColourMainWindow(set);
    // 6.
    if (h.ColourUserPanels) h.ColourUserPanels(set);
    // 7.
    const UiColour background = set.sys(SysColour::Window);
    const UiColour text = set.sys(SysColour::WindowText);
    // The trees and the viewing-groups dialog get the same pair of colours; the dialog is skipped
    // while it does not exist.
    if (h.ColourManualUpdateTrees) h.ColourManualUpdateTrees(background, text);
    if (TViewGroupsDlg* groups = ViewGroupsDlg()) groups->SetColors(background, text);
    // Raised last, when the set, the palettes and the other hooks are done, so whatever reacts to
    // it finds the new colours in place.
    if (h.ColoursChanged) h.ColoursChanged();
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::UiColourHooks)
