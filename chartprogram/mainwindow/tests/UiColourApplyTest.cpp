// Applying the interface colours: the palette colours stored from a chart colour table, the application
// palette that the system colours make (dark at night), the tide window's colours and the hooks called.
#include "chartprogram/mainwindow/UiColourApply.h"

#include "chartprogram/mainwindow/WpPanel.h"

#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/TTideWin.h"
#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/TideSeries.h"
#include "testing/WindowSweep.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using chartengine::ColourToken;
using chartengine::PaletteType;

// The S-52 colour table of a palette type as the chart view hands it out.
std::array<std::uint8_t, 189> s52Table(PaletteType type) {
    const chartengine::ColourSet colours = chartengine::standardColours(type);
    std::array<std::uint8_t, 189> table{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        table[3 * i] = static_cast<std::uint8_t>(chartengine::redOf(colours[i]));
        table[3 * i + 1] = static_cast<std::uint8_t>(chartengine::greenOf(colours[i]));
        table[3 * i + 2] = static_cast<std::uint8_t>(chartengine::blueOf(colours[i]));
    }
    return table;
}

UiColour tokenOf(const std::array<std::uint8_t, 189>& table, ColourToken t) {
    const std::size_t i = 3 * static_cast<std::size_t>(t);
    return RgbColour(table[i], table[i + 1], table[i + 2]);
}

class UiColourApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_palette = QApplication::palette();
        resetUiColoursForTesting();
        resetUiColourHooksForTesting();
        resetSettingsImageForTesting();
    }
    void TearDown() override {
        QApplication::setPalette(m_palette);
        resetUiColoursForTesting();
        resetUiColourHooksForTesting();
        resetSettingsImageForTesting();
    }

private:
    QPalette m_palette;
};

TEST_F(UiColourApplyTest, PaletteColoursAreStoredWithRadarLowAdjustedAndTheUserColoursKept) {
    const auto day = s52Table(PaletteType::DayBright);
    StoreUiPaletteColours(day, 0, false);
    const PaletteColours& p = paletteColours();
    EXPECT_EQ(p.CHRED, tokenOf(day, ColourToken::CHRED));
    EXPECT_EQ(p.UIAFF, tokenOf(day, ColourToken::UIAFF));
    EXPECT_EQ(p.RADLO, ScaleColour(tokenOf(day, ColourToken::RADLO), 0.8, 0.9, 0.8));
    EXPECT_EQ(UiColourScheme().DrawingColours[1], tokenOf(day, ColourToken::DNGHL));
    EXPECT_EQ(UiColourScheme().DrawingColours[6], tokenOf(day, ColourToken::SNDG1));
    EXPECT_EQ(UiColourScheme().DrawingColours[7], tokenOf(day, ColourToken::UINFG));
    const auto night = s52Table(PaletteType::Night);
    StoreUiPaletteColours(night, 2, false);
    EXPECT_EQ(paletteColours().RADLO, ScaleColour(tokenOf(night, ColourToken::RADLO), 1, 1.1, 1));
    StoreUiPaletteColours(night, 2, true);   // fixed mode leaves RADLO as read
    EXPECT_EQ(paletteColours().RADLO, tokenOf(night, ColourToken::RADLO));
}

TEST_F(UiColourApplyTest, AtNightTheWholeInterfaceGoesDark) {
    int mainWindow = 0, changed = 0;
    std::array<UiColour, 8> tide{};
    uiColourHooks().ColourMainWindow = [&mainWindow](const UiColourSet&) { ++mainWindow; };
    uiColourHooks().ColoursChanged = [&changed] { ++changed; };
    uiColourHooks().ApplyTideColours = [&tide](const std::array<UiColour, 8>& c) { tide = c; };

    StoreUiPaletteColours(s52Table(PaletteType::Night), 2, false);
    BuildUiColourScheme(2);
    const QPalette night = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        EXPECT_LT(night.color(role).lightness(), 64) << role;   // no white window backgrounds at night
    const QPalette nightMenu = QApplication::palette("QMenu");
    EXPECT_LT(nightMenu.color(QPalette::Window).lightness(), 64) << "menus darken at night too";
    EXPECT_EQ(QApplication::palette("QMenuBar").color(QPalette::Window), nightMenu.color(QPalette::Window));
    EXPECT_EQ(mainWindow, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(tide, TideWindowColours(UiColourScheme()));

    StoreUiPaletteColours(s52Table(PaletteType::DayBright), 0, false);
    BuildUiColourScheme(0);
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    // By day the menus keep dark text on a light face (the day's orange window text would be hard to read).
    EXPECT_LT(QApplication::palette("QMenu").color(QPalette::WindowText).lightness(), 64);
    EXPECT_GT(QApplication::palette("QMenuBar").color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(QApplication::palette().color(QPalette::ToolTipBase), QColor(RedOf(UiColourScheme().sys(SysColour::InfoBk)),
                                                                          GreenOf(UiColourScheme().sys(SysColour::InfoBk)),
                                                                          BlueOf(UiColourScheme().sys(SysColour::InfoBk))));

    // pres_mode 1: fixed colour mode.
    settingsImage().set(SettingsFields::pres_mode, std::uint8_t{1});
    BuildUiColourScheme(2);
    EXPECT_TRUE(UiColourScheme().FixedMode);
    EXPECT_EQ(UiColourScheme().sys(SysColour::BtnFace), RgbColour(48, 48, 48));
}

// The pictures the main window paints itself (the course-deviation arrow box, the cross-track bar and the
// chart's scale bar) take the scheme's colours: at night nothing in them may stay light.
TEST_F(UiColourApplyTest, TheMainWindowsOwnPicturesFollowTheScheme) {
    struct Case {
        PaletteType palette;
        int scheme;
    } const cases[] = {{PaletteType::DayBright, 0}, {PaletteType::Night, 2}};
    std::array<QRgb, 2> arrowBackground{};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        StoreUiPaletteColours(s52Table(c.palette), c.scheme, false);
        BuildUiColourScheme(c.scheme);
        const QPalette app = QApplication::palette();

        QImage arrow(45, 45, QImage::Format_RGB32);
        PaintCrs(arrow, 0);
        EXPECT_EQ(arrow.pixel(4, 22), app.color(QPalette::Button).rgb()) << c.scheme;
        EXPECT_EQ(arrow.pixel(22, 10), app.color(QPalette::WindowText).rgb()) << c.scheme;
        arrowBackground[k] = arrow.pixel(4, 22);

        QImage bar(100, 10, QImage::Format_RGB32);
        paintXTE(bar, 0.05, 10);
        EXPECT_EQ(bar.pixel(30, 5), CrossTrackBarColour().rgb()) << c.scheme;
        EXPECT_EQ(bar.pixel(90, 5), app.color(QPalette::Button).rgb()) << c.scheme;

        GraticuleInputs in;
        SetGraticuleColours(in);
        EXPECT_EQ(in.window, QColor(RedOf(UiColourScheme().sys(SysColour::Window)), GreenOf(UiColourScheme().sys(SysColour::Window)),
                                    BlueOf(UiColourScheme().sys(SysColour::Window))));
        if (c.scheme == 2) {
            for (const QColor& colour : {in.window, in.red, in.yellow, in.black, in.blue, in.graticule, CrossTrackBarColour(),
                                         QColor(arrow.pixel(4, 22))})
                EXPECT_LT(colour.lightness(), 100) << colour.name().toStdString() << " is light at night";
        } else {
            EXPECT_GT(in.window.lightness(), 128) << "the scale bar's light segments by day";
        }
    }
    EXPECT_NE(arrowBackground[0], arrowBackground[1]);
}

// A panel styled with scheme colours is painted dark after the change to night, and light again by day;
// before any scheme is built it has the day colours, never black on black.
TEST_F(UiColourApplyTest, SchemeStyledPanelsAreRestyledOnEveryChange) {
    QWidget panel;
    panel.setAttribute(Qt::WA_StyledBackground);
    panel.setObjectName(QStringLiteral("Panel"));
    panel.resize(40, 20);
    SetSchemeStyleSheet(&panel, QStringLiteral("QWidget#Panel { background: {face}; }"));
    const auto centre = [&panel] { return QColor(panel.grab().toImage().pixel(20, 10)); };
    EXPECT_GT(centre().lightness(), 128) << "the start colours are the day's";

    StoreUiPaletteColours(s52Table(PaletteType::Night), 2, false);
    BuildUiColourScheme(2);
    const UiColour face = UiColourScheme().sys(SysColour::BtnFace);
    EXPECT_EQ(centre(), QColor(RedOf(face), GreenOf(face), BlueOf(face)));
    EXPECT_LT(centre().lightness(), 64);

    StoreUiPaletteColours(s52Table(PaletteType::DayBright), 0, false);
    BuildUiColourScheme(0);
    EXPECT_GT(centre().lightness(), 128);

    // An empty template ends the following: the next change leaves the widget's own sheet.
    SetSchemeStyleSheet(&panel, QString());
    panel.setStyleSheet(QStringLiteral("QWidget#Panel { background: #ffffff; }"));
    BuildUiColourScheme(2);
    EXPECT_EQ(centre(), QColor(Qt::white));
}

TEST_F(UiColourApplyTest, TideWindowColoursFollowTheSchemesOrder) {
    UiColourSet s;
    for (int i = 0; i < kSysColourCount; ++i) s.SystemColours[static_cast<std::size_t>(i)] = static_cast<UiColour>(100 + i);
    for (int i = 0; i < 22; ++i) s.DrawingColours[static_cast<std::size_t>(i)] = static_cast<UiColour>(i);
    const auto sys = [&s](SysColour e) { return s.sys(e); };
    s.Scheme = 0;
    EXPECT_EQ(TideWindowColours(s), (std::array<UiColour, 8>{sys(SysColour::BtnShadow), sys(SysColour::BtnFace), 15, 2, 14, 10,
                                                              sys(SysColour::WindowText), sys(SysColour::BtnHighlight)}));
    s.Scheme = 1;
    EXPECT_EQ(TideWindowColours(s), (std::array<UiColour, 8>{sys(SysColour::BtnFace), sys(SysColour::BtnShadow), 15, 2, 14, 10,
                                                              sys(SysColour::BtnHighlight), sys(SysColour::Light3D)}));
    s.Scheme = 2;
    EXPECT_EQ(TideWindowColours(s), (std::array<UiColour, 8>{sys(SysColour::BtnShadow), sys(SysColour::BtnFace), 15, 2, 14, 10,
                                                              sys(SysColour::GrayText), sys(SysColour::BtnHighlight)}));
}

// A selected row of a list or tree (the NAVTEX messages, the notices, the manual updates, a drop-down's list)
// stands out from the other rows and its text reads on it, in the palette and the fixed colours of every
// scheme; at night the selection was as dark as the rows, at dusk as dark as the face, and showed nothing.
TEST_F(UiColourApplyTest, ASelectedRowStandsOutAndReadsInEveryScheme) {
    struct Case {
        const char* name;
        PaletteType palette;
        int scheme;
        std::uint8_t fixedMode;
    } const cases[] = {{"day", PaletteType::DayBright, 0, 0}, {"dusk", PaletteType::Dusk, 1, 0}, {"night", PaletteType::Night, 2, 0},
                       {"fixed day", PaletteType::DayBright, 0, 1}, {"fixed dusk", PaletteType::Dusk, 1, 1},
                       {"fixed night", PaletteType::Night, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settingsImage().set(SettingsFields::pres_mode, c.fixedMode);
        StoreUiPaletteColours(s52Table(c.palette), c.scheme, c.fixedMode == 1);
        BuildUiColourScheme(c.scheme);
        const QPalette p = QApplication::palette();
        const auto ui = [](const QColor& q) { return RgbColour(q.red(), q.green(), q.blue()); };
        const UiColour rows = ui(p.color(QPalette::Base)), bar = ui(p.color(QPalette::Highlight)), text = ui(p.color(QPalette::HighlightedText));
        EXPECT_GE(ContrastRatio(bar, rows), 1.5) << "the selection stands out from the rows";
        EXPECT_GE(ContrastRatio(bar, ui(p.color(QPalette::Button))), 1.5) << "and from a drop-down list's rows on the face";
        EXPECT_GE(ContrastRatio(text, bar), kLegibleContrast - 0.05);
        if (c.scheme == 2) {
            EXPECT_LE(RelativeLuminance(bar), 0.12) << "the selection does not glare at night";
        }
    }
}

// At dusk a button's and a drop-down's text (the calculator's buttons, the set-up page's drop-downs) is the
// fields' text colour, as the scheme gives it, and stands as far from the greyed text: it was left dim on the
// dark face, a third of the fields' text, and read as greyed.
TEST_F(UiColourApplyTest, AtDuskButtonTextsReadAsEnabled) {
    for (std::uint8_t fixedMode : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(fixedMode ? "fixed" : "palette");
        settingsImage().set(SettingsFields::pres_mode, fixedMode);
        StoreUiPaletteColours(s52Table(PaletteType::Dusk), 1, fixedMode == 1);
        BuildUiColourScheme(1);
        const UiColourSet& s = UiColourScheme();
        EXPECT_EQ(s.sys(SysColour::BtnText), s.sys(SysColour::WindowText));
        EXPECT_GE(ContrastRatio(s.sys(SysColour::BtnText), s.sys(SysColour::BtnFace)), kLegibleContrast);
        EXPECT_GE(ContrastRatio(s.sys(SysColour::BtnText), s.sys(SysColour::GrayText)), kLegibleContrast)
            << "an enabled button's text stands well apart from a greyed one's";
        const QPalette p = QApplication::palette();
        EXPECT_EQ(p.color(QPalette::ButtonText), p.color(QPalette::WindowText));
    }
}

// The tide window's diagrams draw their curve, frame and figures readably on their ground in every scheme,
// with the colours the scheme hands the window (at night they were dark green and dark grey on the face).
TEST_F(UiColourApplyTest, TheTideDiagramsDrawReadablyInEveryScheme) {
    chartengine::GeoObject station;
    station.classCode = chartengine::kClassTideTimeSeries;
    station.attributes = {{chartengine::kAttrHighLowWater, com::Variant::fromString("19950428T1020,1.2,19950428T1455,4.8")},
                          {chartengine::kAttrObjectName, com::Variant::fromString("Station A")}};
    struct Case {
        const char* name;
        PaletteType palette;
        int scheme;
    } const cases[] = {{"day", PaletteType::DayBright, 0}, {"dusk", PaletteType::Dusk, 1}, {"night", PaletteType::Night, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreUiPaletteColours(s52Table(c.palette), c.scheme, false);
        BuildUiColourScheme(c.scheme);
        TTideWin win;
        const double display = *chartengine::TideDate(1995, 4, 28, 12.0);
        win.DisplayTime = [display] { return display; };
        win.ApplyColours(TideWindowColours(UiColourScheme()));
        ASSERT_TRUE(win.ShowTideObject(station));
        QApplication::processEvents();
        testing::WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&win, "TTideWin", c.name, c.scheme == 2);
        std::string told;
        for (const testing::SweepOffence& o : sweep.offences)
            if (o.check == "contrast" && o.widget.find("m_ax") != std::string::npos) told += o.widget + ": " + o.detail + "\n";
        EXPECT_EQ(told, "");
        win.hide();
    }
}

}  // namespace
}  // namespace orveld
