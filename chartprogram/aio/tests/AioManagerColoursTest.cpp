// The AIO manager's colours over a running main chart view (the fixture scene on "(S63-GB)"): the selection
// colour, the S-52 colours its catalogue build writes into the day, dusk and night palettes, and the palette
// its symbolizer selects for the chart's palette type.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/davodo/SdkAnyValue.h"
#include "testing/AioScene.h"

namespace orveld::davodo {
namespace {

namespace ce = chartengine;

// The token numbers the build overwrites, in key order, with their names.
const std::vector<std::pair<ce::ColourToken, const char*>> kTokens = {
    {ce::ColourToken::CHBLK, "CHBLK"}, {ce::ColourToken::CHGRD, "CHGRD"}, {ce::ColourToken::CHGRF, "CHGRF"},
    {ce::ColourToken::CHRED, "CHRED"}, {ce::ColourToken::CHGRN, "CHGRN"}, {ce::ColourToken::CHMGD, "CHMGD"},
    {ce::ColourToken::DEPDW, "DEPDW"}, {ce::ColourToken::RESBL, "RESBL"}};
const std::vector<std::pair<ce::PaletteType, const char*>> kPalettes = {
    {ce::PaletteType::DayBright, "DAY"}, {ce::PaletteType::Dusk, "DUSK"}, {ce::PaletteType::Night, "NIGHT"}};

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The palette managers' form of a chart colour: opaque, red in bits 16-23, blue in the low byte.
std::uint32_t argbOf(ce::ColorRef c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(ce::redOf(c)) << 16) | (static_cast<std::uint32_t>(ce::greenOf(c)) << 8) |
           static_cast<std::uint32_t>(ce::blueOf(c));
}

ce::ColorRef standard(ce::PaletteType type, ce::ColourToken token) { return ce::standardColours(type)[static_cast<std::size_t>(token)]; }

// The other presentation's calibrated CHMGD, one per palette kind; the S-52 presentation keeps the table's.
struct ProductColours final : ColourCalibrator {
    static ce::ColorRef chmgd(int kind) { return ce::makeColorRef(10 + kind, 20, 200); }
    int GetCalibratedTable(int kind, std::vector<tagCALCOLOR>& out, int int1Flag) override
    {
        out.clear();
        if (int1Flag == 1) out.push_back({static_cast<std::int32_t>(ce::ColourToken::CHMGD), chmgd(kind)});
        return 0;
    }
    void WriteCalibratedPalettes(const std::string&, const std::string&, const std::vector<const ce::Presentation*>&, int) override {}
};

class AioManagerColoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<testing::AioScene>(ORVELD_PORTRAYAL_DATA);
        ASSERT_TRUE(scene->ready()) << scene->error();
        // The view stays in its first update: nothing is drawn, so the catalogue is built by the test's calls.
        ASSERT_TRUE(scene->start("(S63-GB)")) << scene->error();
        view = &scene->view();
        ASSERT_EQ(MainChartView(), view);
        ASSERT_EQ(view->presentationName, "S52");
        ASSERT_EQ(view->manager->paletteType, 0);
        manager = DavodoAIOManager::GetInstance();
        ASSERT_TRUE(manager);
        manager->onColourWrittenForTesting = [this](const std::string& palette, const std::wstring& set, const std::string& token,
                                                    std::uint32_t argb) {
            writes.push_back(palette + " " + sdk::NarrowString(set) + " " + token + " " + hex(argb));
        };
    }
    void TearDown() override
    {
        manager.reset();
        scene.reset();
        SetChartColourCalibrator(nullptr);
        EXPECT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr) << "a test kept a manager";
    }
    // The 24 writes of one build: the palettes in key order, each with the tokens in key order, the colour
    // of a token taken from colourOf(palette type, token).
    template <typename ColourOf>
    static std::vector<std::string> buildWrites(ColourOf colourOf)
    {
        std::vector<std::string> out;
        for (const auto& [type, palette] : kPalettes)
            for (const auto& [token, name] : kTokens) out.push_back(std::string(palette) + " s52 " + name + " " + hex(argbOf(colourOf(type, token))));
        return out;
    }
    std::uint32_t symbolizerColour(const std::string& token, std::string* palette = nullptr)
    {
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
        EXPECT_EQ(manager->GetSDLSymbolizer(symbolizer), sdk::kSdkOk);
        if (!symbolizer) return 0;
        if (palette) EXPECT_EQ(symbolizer->GetCurrentPalette(*palette), sdk::kSdkOk);
        std::uint32_t argb = 0;
        EXPECT_EQ(symbolizer->GetTokenColour(token, argb), sdk::kSdkOk) << token;
        return argb;
    }

    // Declared before the scene: the manager's hook writes here as long as any view holds the manager.
    std::vector<std::string> writes;
    ProductColours productColours;
    std::unique_ptr<testing::AioScene> scene;
    MapView* view = nullptr;
    DavodoAIOManagerSP manager;
};

// The selection colour is the view's CHMGD of its current scheme over 255, opaque.
TEST_F(AioManagerColoursTest, S52ColourFollowsTheMainViewsScheme)
{
    const ce::ColorRef dayMagenta = standard(ce::PaletteType::DayBright, ce::ColourToken::CHMGD);
    // Red and blue differ, so channels taken from the wrong byte would show.
    ASSERT_NE(ce::redOf(dayMagenta), ce::blueOf(dayMagenta));
    struct Case {
        int scheme;   // -1: the day the view starts in
        ce::PaletteType type;
    };
    for (const Case& c : {Case{-1, ce::PaletteType::DayBright}, Case{1, ce::PaletteType::Dusk}, Case{2, ce::PaletteType::Night},
                          Case{0, ce::PaletteType::DayBright}}) {
        if (c.scheme >= 0) ASSERT_TRUE(view->SetColourScheme(c.scheme));
        const ce::ColorRef expected = standard(c.type, ce::ColourToken::CHMGD);
        SDKColor colour;
        EXPECT_EQ(manager->GetS52Colour(8, colour), sdk::kSdkOk);
        EXPECT_FLOAT_EQ(colour.r, static_cast<float>(ce::redOf(expected)) / 255.0f) << "scheme " << c.scheme;
        EXPECT_FLOAT_EQ(colour.g, static_cast<float>(ce::greenOf(expected)) / 255.0f) << "scheme " << c.scheme;
        EXPECT_FLOAT_EQ(colour.b, static_cast<float>(ce::blueOf(expected)) / 255.0f) << "scheme " << c.scheme;
        EXPECT_EQ(colour.a, 1.0f);
    }
}

// One build writes the view's day, dusk and night colours into the three palettes; a scheme change only
// selects another palette; a presentation change builds again with that presentation's colours.
TEST_F(AioManagerColoursTest, CatalogueTakesTheViewsColoursPerPaletteAndPresentation)
{
    std::wstring name;
    ASSERT_EQ(manager->GetSymbolizationName(DavodoAIOManager::SDL_S52, name), sdk::kSdkNotFound) << "built before the test";
    // The palettes differ in tokens the build writes, so a build writing one palette's colours everywhere shows.
    ASSERT_NE(standard(ce::PaletteType::DayBright, ce::ColourToken::DEPDW), standard(ce::PaletteType::Dusk, ce::ColourToken::DEPDW));
    ASSERT_NE(standard(ce::PaletteType::Dusk, ce::ColourToken::CHMGD), standard(ce::PaletteType::Night, ce::ColourToken::CHMGD));

    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog, again;
    ASSERT_EQ(manager->GetSymbolSetCatalog(catalog), sdk::kSdkOk);
    const auto s52Colours = buildWrites(standard);
    EXPECT_EQ(writes, s52Colours);
    EXPECT_TRUE(manager->BuiltForS52Presentation());

    // Day, dusk, night and day again: the symbolizer's palette follows, the catalogue stays.
    struct Step {
        int scheme;
        ce::PaletteType type;
        const char* palette;
    };
    for (const Step& s : {Step{0, ce::PaletteType::DayBright, "DAY"}, Step{1, ce::PaletteType::Dusk, "DUSK"},
                          Step{2, ce::PaletteType::Night, "NIGHT"}, Step{0, ce::PaletteType::DayBright, "DAY"}}) {
        ASSERT_TRUE(view->SetColourScheme(s.scheme));
        std::string palette;
        for (const auto& [token, tokenName] : kTokens)
            EXPECT_EQ(hex(symbolizerColour(tokenName, &palette)), hex(argbOf(standard(s.type, token)))) << s.palette << " " << tokenName;
        EXPECT_EQ(palette, s.palette);
        ASSERT_EQ(manager->GetSymbolSetCatalog(again), sdk::kSdkOk);
        EXPECT_EQ(again.get(), catalog.get()) << s.palette;
    }
    EXPECT_EQ(writes.size(), 24u);

    // The other presentation has its own calibrated magenta: the rebuild writes it into each palette.
    SetChartColourCalibrator(&productColours);
    view->manager->useProductPalette = true;
    ASSERT_TRUE(view->UseS52Presentation(false));
    ASSERT_EQ(view->presentationName, "C-Map");
    writes.clear();
    ASSERT_EQ(manager->GetSymbolSetCatalog(again), sdk::kSdkOk);
    EXPECT_NE(again.get(), catalog.get());
    EXPECT_FALSE(manager->BuiltForS52Presentation());
    EXPECT_EQ(writes, buildWrites([](ce::PaletteType type, ce::ColourToken token) {
                  return token == ce::ColourToken::CHMGD ? ProductColours::chmgd(static_cast<int>(type)) : standard(type, token);
              }));
    ASSERT_TRUE(view->SetColourScheme(2));
    EXPECT_EQ(hex(symbolizerColour("CHMGD")), hex(argbOf(ProductColours::chmgd(4))));

    // Back to S-52: built again with the table's colours.
    ASSERT_TRUE(view->UseS52Presentation(true));
    writes.clear();
    ASSERT_EQ(manager->GetSymbolSetCatalog(catalog), sdk::kSdkOk);
    EXPECT_NE(again.get(), catalog.get());
    EXPECT_TRUE(manager->BuiltForS52Presentation());
    EXPECT_EQ(writes, s52Colours);
}

// The chart's palette type picks the symbolizer's palette: the two other day types are taken as dusk, an
// unknown type as day; without a main view the palette stays as it was.
TEST_F(AioManagerColoursTest, SymbolizerPaletteByTheChartsPaletteType)
{
    struct Case {
        std::int32_t type;
        const char* palette;
        ce::PaletteType colours;
    };
    const Case cases[] = {
        {4, "NIGHT", ce::PaletteType::Night}, {1, "DUSK", ce::PaletteType::Dusk}, {0, "DAY", ce::PaletteType::DayBright},
        {2, "DUSK", ce::PaletteType::Dusk},   {7, "DAY", ce::PaletteType::DayBright}, {3, "DUSK", ce::PaletteType::Dusk},
        {-1, "DAY", ce::PaletteType::DayBright},
    };
    for (const Case& c : cases) {
        // Types 1 and 2 are real chart palettes; 7 and -1 are set directly, as no chart call takes them.
        if (c.type >= 0 && c.type <= 4) ASSERT_EQ(view->manager->SetPaletteType(c.type, true), com::S_OK) << c.type;
        else view->manager->paletteType = c.type;
        std::string palette;
        const std::uint32_t magenta = symbolizerColour("CHMGD", &palette);
        EXPECT_EQ(palette, c.palette) << "type " << c.type;
        EXPECT_EQ(hex(magenta), hex(argbOf(standard(c.colours, ce::ColourToken::CHMGD)))) << "type " << c.type;
    }
    ASSERT_EQ(view->manager->SetPaletteType(4, true), com::S_OK);
    std::string palette;
    (void)symbolizerColour("CHMGD", &palette);
    ASSERT_EQ(palette, "NIGHT");
    SetMainChartView(nullptr);
    (void)symbolizerColour("CHMGD", &palette);
    EXPECT_EQ(palette, "NIGHT");
    SetMainChartView(view);
    EXPECT_EQ(writes.size(), 24u);   // one build for all of it
}

}  // namespace
}  // namespace orveld::davodo
