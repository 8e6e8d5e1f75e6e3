#include "platform/chartengine/Presentation.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QImage>
#include <QPainter>

#include "ChartTestSupport.h"
#include "platform/chartengine/ChartDatabase.h"

namespace orveld::chartengine {
namespace {

TEST(Presentation, LibraryCreatesTheKnownPresentations)
{
    PresentationLibrary lib;
    com::ComPtr<Presentation> p;
    for (const char* name : {"S52", "C-Map", "CSI", "SeaRoutes", "TestS52"}) {
        ASSERT_EQ(lib.Create(defaultTopicId(), name, 3779.5, 3779.5, p), com::S_OK) << name;
        EXPECT_EQ(p->GetName(), name);
    }
    EXPECT_EQ(lib.Create(defaultTopicId(), "GeoImage", 3779.5, 3779.5, p), com::E_INVALIDARG);
    EXPECT_EQ(p->GetTopicText(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
}

TEST(Presentation, ColourTableAndIndexes)
{
    Presentation p(defaultTopicId(), "S52", 3779.5, 3779.5);
    EXPECT_EQ(p.GetColourCount(), 63);
    std::vector<tagCMColorEntry> entries(63);
    EXPECT_EQ(p.GetColours(5, 63, entries.data()), com::E_INVALIDARG);
    EXPECT_EQ(p.GetColours(-1, 63, entries.data()), com::E_INVALIDARG);
    EXPECT_EQ(p.GetColours(0, 63, nullptr), com::E_POINTER);
    ASSERT_EQ(p.GetColours(4, 63, entries.data()), com::S_OK);
    EXPECT_EQ(entries[28].colour, standardColours(PaletteType::Night)[28]);

    const std::uint16_t idx[] = {3, 1, 2};
    EXPECT_EQ(p.SetPaletteIndexes(3, idx), com::S_OK);
    EXPECT_EQ(p.colourMap(), (std::vector<std::uint16_t>{3, 1, 2}));
    EXPECT_EQ(p.SetPaletteIndexes(2, nullptr), com::E_INVALIDARG);
    EXPECT_EQ(p.SetPaletteIndexes(-1, idx), com::E_INVALIDARG);

    EXPECT_EQ(p.GetSymbolSet(), "Fullsym");
    EXPECT_EQ(p.SetSymbolSet("Simpsym"), com::S_OK);
    EXPECT_EQ(p.GetSymbolSet(), "Simpsym");
    EXPECT_EQ(p.SetSymbolSet("Paper"), com::E_INVALIDARG);
    EXPECT_EQ(p.GetSymbolSet(), "Simpsym");
}

TEST(Presentation, PaletteLoaderTakesTheFileColoursAndSharesPaletteEntries)
{
    const auto folder = testsupport::tempFolder("paletteloader");
    const auto file = folder / "Orveld.pal";
    std::string dusk;
    for (int i = 0; i < 63; ++i) dusk += "RGB(" + std::to_string(i) + ",0,0);";
    std::ofstream(file) << "[S52]\r\nColors=63\r\nDusk=" << dusk << "\r\n";

    PresentationLibrary lib;
    Palette palette;
    EXPECT_EQ(lib.BuildPalette(3, palette, 0, 0, 0, 0), com::E_FAIL);   // no presentation yet
    com::ComPtr<Presentation> s52, cmap;
    ASSERT_EQ(lib.Create(defaultTopicId(), "S52", 3779.5, 3779.5, s52), com::S_OK);
    ASSERT_EQ(lib.Create(defaultTopicId(), "C-Map", 3779.5, 3779.5, cmap), com::S_OK);
    EXPECT_EQ(lib.SetPaletteFile(file), com::S_OK);
    EXPECT_EQ(lib.BuildPalette(7, palette, 0, 0, 0, 0), com::E_INVALIDARG);
    ASSERT_EQ(lib.BuildPalette(3, palette, 0, 0, 0, 0), com::S_OK);

    // "S52" draws dusk with the file's colours; "C-Map" has no section and keeps the standard dusk colours.
    EXPECT_EQ(s52->GetPaletteType(), PaletteType::Dusk);
    EXPECT_EQ(s52->colour(ColourToken::CHRED), makeColorRef(5, 0, 0));
    EXPECT_EQ(cmap->colour(ColourToken::CHRED), standardColours(PaletteType::Dusk)[5]);
    // Every colour of every presentation is in the palette once, and its index points at it.
    for (const auto& p : {s52, cmap}) {
        ASSERT_EQ(p->colourMap().size(), 63u);
        for (int i = 0; i < 63; ++i) EXPECT_EQ(palette.entries[p->colourMap()[i]], (*p->colours())[i]);
    }
    std::vector<ColorRef> sorted = palette.entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Without a palette file the presentations keep their own colours.
    ASSERT_EQ(lib.SetPaletteFile(folder / "missing.pal"), com::S_OK);
    ASSERT_EQ(lib.BuildPalette(3, palette, 0, 0, 0, 0), com::S_OK);
    EXPECT_EQ(s52->colour(ColourToken::CHRED), makeColorRef(5, 0, 0));
}

TEST(Presentation, DrawWithStyleDrawsBackdropAndBoundaries)
{
    Presentation p(defaultTopicId(), "S52", 3779.5, 3779.5);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPoint square[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
    EXPECT_EQ(p.DrawWithStyle(21, &painter, square, 5), com::E_INVALIDARG);
    EXPECT_EQ(p.DrawWithStyle(22, nullptr, square, 5), com::E_POINTER);
    EXPECT_EQ(p.DrawWithStyle(22, &painter, nullptr, 5), com::E_POINTER);
    EXPECT_EQ(p.DrawWithStyle(92, &painter, square, 1), com::S_FALSE);
    EXPECT_EQ(p.DrawWithStyle(22, &painter, square, 5), com::S_OK);
    const QPoint line[] = {{0, 20}, {40, 20}};
    EXPECT_EQ(p.DrawWithStyle(92, &painter, line, 2), com::S_OK);
    painter.end();
    const ColorRef nodta = p.colour(ColourToken::NODTA);
    EXPECT_EQ(image.pixel(10, 5), qRgb(redOf(nodta), greenOf(nodta), blueOf(nodta)));
    const ColorRef chgrd = p.colour(ColourToken::CHGRD);
    EXPECT_EQ(image.pixel(10, 20), qRgb(redOf(chgrd), greenOf(chgrd), blueOf(chgrd)));
}

}  // namespace
}  // namespace orveld::chartengine

namespace orveld::chartengine {
namespace {

TEST(Presentation, DrawPropertiesSetTheMarinersChoices)
{
    // Absent properties keep the defaults.
    const MarinerSettings defaults = marinerFromProperties({});
    EXPECT_TRUE(defaults.symbolizedBoundaries);
    EXPECT_TRUE(defaults.importantText);
    EXPECT_TRUE(defaults.otherText);
    EXPECT_FALSE(defaults.shallowPattern);
    EXPECT_FALSE(defaults.fullLengthSectors);
    EXPECT_FALSE(defaults.dataQuality);
    EXPECT_EQ(defaults.symbolSet, SymbolSet::Fullsym);

    com::ByteArray textGroups;
    textGroups.appendInt32(26);
    textGroups.appendInt32(23);
    com::ByteArray viewingGroups;
    viewingGroups.appendInt32(33010);
    const DrawProperties props{
        {drawprop::kSimplifiedSymbols, com::Variant::fromInt32(1)},   {drawprop::kDisplayCategory, com::Variant::fromInt32(0)},
        {drawprop::kSymbolizedBoundaries, com::Variant::fromInt32(0)}, {drawprop::kImportantText, com::Variant::fromInt32(0)},
        {drawprop::kOtherText, com::Variant::fromInt32(0)},            {drawprop::kShallowPattern, com::Variant::fromInt32(1)},
        {drawprop::kFullLengthSectors, com::Variant::fromInt32(1)},    {drawprop::kDataQuality, com::Variant::fromInt32(1)},
        {drawprop::kHiddenTextGroups, com::Variant::fromBytes(textGroups)},
        {drawprop::kHiddenViewingGroups, com::Variant::fromBytes(viewingGroups)},
    };
    const MarinerSettings m = marinerFromProperties(props);
    EXPECT_EQ(m.symbolSet, SymbolSet::Simpsym);
    EXPECT_EQ(m.category, DisplayBase::Base);
    EXPECT_FALSE(m.symbolizedBoundaries);
    EXPECT_FALSE(m.importantText);
    EXPECT_FALSE(m.otherText);
    EXPECT_TRUE(m.shallowPattern);
    EXPECT_TRUE(m.fullLengthSectors);
    EXPECT_TRUE(m.dataQuality);
    EXPECT_EQ(m.hiddenTextGroups, (std::vector<std::int32_t>{26, 23}));
    EXPECT_EQ(m.hiddenViewingGroups, std::vector<std::int32_t>{33010});
    // A group list that is no byte array, or has a broken last record, gives what it can.
    com::ByteArray odd(6);
    odd.setInt32(0, 21);
    const MarinerSettings partial =
        marinerFromProperties({{drawprop::kHiddenTextGroups, com::Variant::fromBytes(odd)}, {drawprop::kHiddenViewingGroups, com::Variant::fromInt32(5)}});
    EXPECT_EQ(partial.hiddenTextGroups, std::vector<std::int32_t>{21});
    EXPECT_TRUE(partial.hiddenViewingGroups.empty());
}

}  // namespace
}  // namespace orveld::chartengine
