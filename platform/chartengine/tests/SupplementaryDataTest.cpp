// Supplementary data sets: import marked as a set, list, title, description, state and flags, and the
// player leaving out the cells of sets switched off.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ChartTestSupport.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"

namespace orveld::chartengine {
namespace {

namespace ts = testsupport;

const char* const kTideCell = "s58/datasets/AA500003/ENC_ROOT/AA500003.000";
const char* const kChartCell = "s58/datasets/AA500001/ENC_ROOT/AA500001.000";

// Builds the options that make an import part of a set. Title and description may stay empty,
// which on a re-import leaves the stored texts as they are.
ImportOptions asSet(std::int32_t number, std::string title = {}, std::string description = {})
{
    ImportOptions o;
    o.supplementaryNumber = number;
    o.supplementaryTitle = std::move(title);
    o.supplementaryDescription = std::move(description);
    return o;
}

TEST(SupplementaryData, ImportedSetIsListedAndSwitched)
{
    const auto folder = ts::tempFolder("supplementary");
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Supp"), com::S_OK) << db->LastError();
    ASSERT_EQ(db->ImportCell(ts::cellPath(kChartCell)).result, com::S_OK);
    // Starts with a value that is no set, to show that the call empties the list rather than
    // adding to it.
    std::vector<std::int32_t> numbers{99};
    EXPECT_EQ(db->GetSupplementaryList(numbers), com::S_OK);
    EXPECT_TRUE(numbers.empty());   // ordinary charts are no sets

    const auto tide = db->ImportCell(ts::cellPath(kTideCell), asSet(183, "Tides", "Tidal streams and heights"));
    ASSERT_EQ(tide.result, com::S_OK) << tide.message;
    ASSERT_EQ(db->GetSupplementaryList(numbers), com::S_OK);
    EXPECT_EQ(numbers, std::vector<std::int32_t>{183});
    std::string text;
    EXPECT_EQ(db->GetSupplementaryTitle(183, text), com::S_OK);
    EXPECT_EQ(text, "Tides");
    EXPECT_EQ(db->GetSupplementaryDescription(183, text), com::S_OK);
    EXPECT_EQ(text, "Tidal streams and heights");
    std::int32_t flags = 0;
    EXPECT_EQ(db->GetSupplementaryFlags(183, flags), com::S_OK);
    // Only the shown bit is compared, so other flags may be set without failing this.
    EXPECT_EQ(flags & kSupplementaryFlagShown, kSupplementaryFlagShown);   // a new set is shown
    EXPECT_TRUE(db->HiddenSupplementaryCells().empty());

    EXPECT_EQ(db->SetSupplementaryState(183, 0, 1), com::S_OK);
    EXPECT_EQ(db->GetSupplementaryFlags(183, flags), com::S_OK);
    EXPECT_EQ(flags & kSupplementaryFlagShown, 0);
    // Hidden cells are given by cell id, not by set number, so the id from the import result is
    // what has to appear.
    EXPECT_EQ(db->HiddenSupplementaryCells(), std::set<std::int64_t>{tide.cellId});

    // The state and texts survive closing; a re-import as the same set keeps the state and, without
    // new texts, the old ones.
    db->Close();
    ASSERT_EQ(db->Open(folder, "Supp"), com::S_OK);
    const auto again = db->ImportCell(ts::cellPath(kTideCell), asSet(183));
    ASSERT_EQ(again.result, com::S_OK);
    EXPECT_EQ(db->GetSupplementaryFlags(183, flags), com::S_OK);
    EXPECT_EQ(flags & kSupplementaryFlagShown, 0);
    EXPECT_EQ(db->GetSupplementaryTitle(183, text), com::S_OK);
    EXPECT_EQ(text, "Tides");
    // The id comes from the latest import, so the test does not require a re-import to keep the
    // cell's earlier id.
    EXPECT_EQ(db->HiddenSupplementaryCells(), std::set<std::int64_t>{again.cellId});
    EXPECT_EQ(db->SetSupplementaryState(183, 1), com::S_OK);
    EXPECT_TRUE(db->HiddenSupplementaryCells().empty());

    // Imported as an ordinary chart, the cell leaves the set, and the empty set is gone.
    ASSERT_EQ(db->ImportCell(ts::cellPath(kTideCell)).result, com::S_OK);
    ASSERT_EQ(db->GetSupplementaryList(numbers), com::S_OK);
    EXPECT_TRUE(numbers.empty());
    std::string problems;
    // The cell has been stored three times and has moved out of its set, so the database is
    // checked for leftovers of those changes.
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
}

TEST(SupplementaryData, BadNumbersAndStatesAreRefused)
{
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(ts::tempFolder("supplementary-bad"), "Supp"), com::S_OK);
    // The values lie just above and well below the permitted range: 256 is one past 255, and -1 is
    // negative.
    for (std::int32_t number : {256, -1}) {
        const auto r = db->ImportCell(ts::cellPath(kTideCell), asSet(number, "X"));
        EXPECT_EQ(r.result, com::E_INVALIDARG) << number;
        EXPECT_NE(r.message.find("not in 1..255"), std::string::npos) << r.message;
    }
    EXPECT_TRUE(db->Cells().empty());   // nothing stored by a refused import

    // Gives the database one known set, 7, so that the calls for 8 fail on the number and not
    // because there are no sets.
    ASSERT_EQ(db->ImportCell(ts::cellPath(kTideCell), asSet(7, "Notices")).result, com::S_OK);
    std::string text;
    std::int32_t flags = 0;
    EXPECT_EQ(db->GetSupplementaryTitle(8, text), com::E_INVALIDARG);
    EXPECT_EQ(db->GetSupplementaryDescription(8, text), com::E_INVALIDARG);
    EXPECT_EQ(db->GetSupplementaryFlags(8, flags), com::E_INVALIDARG);
    EXPECT_EQ(db->SetSupplementaryState(8, 1), com::E_INVALIDARG);
    // The set exists, so here it is the state that is refused: 2 is neither 0 nor 1.
    EXPECT_EQ(db->SetSupplementaryState(7, 2), com::E_INVALIDARG);
    EXPECT_EQ(db->GetSupplementaryFlags(7, flags), com::S_OK);
    // The whole value is compared, so the refused call may not have set another bit either.
    EXPECT_EQ(flags, kSupplementaryFlagShown);   // the refused state changed nothing

    db->Close();
    std::vector<std::int32_t> numbers;
    // After Close the answer is E_UNEXPECTED even for set 7, which existed: a closed database is
    // reported differently from an unknown number.
    EXPECT_EQ(db->GetSupplementaryList(numbers), com::E_UNEXPECTED);
    EXPECT_EQ(db->SetSupplementaryState(7, 0), com::E_UNEXPECTED);
    EXPECT_EQ(db->GetSupplementaryTitle(7, text), com::E_UNEXPECTED);
}

// Draws AA500001 at its compilation scale onto white; returns the picture.
QImage draw(const ChartDatabasePtr& db)
{
    const auto cell = db->CellByName("AA500001");
    EXPECT_TRUE(cell.has_value());
    // The check above does not end the function, and ASSERT cannot be used in one returning a
    // value, so a missing cell returns a null image here.
    if (!cell) return {};
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    EXPECT_EQ(lib.Create(defaultTopicId(), "S52", 3779.5, 3779.5, s52), com::S_OK);
    auto player = com::makeComObject<Player>();
    QImage image(300, 200, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, comparing it with the blank picture
    // would mean nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    // The sum is taken in 64 bits, since two 32-bit coordinates can overflow: 1,800,000,000 +
    // 1,700,000,000 is above 2,147,483,647. The halved value fits again.
    const auto cx = static_cast<std::int32_t>((static_cast<std::int64_t>(cell->extent.lon1) + cell->extent.lon2) / 2);
    const auto cy = static_cast<std::int32_t>((static_cast<std::int64_t>(cell->extent.lat1) + cell->extent.lat2) / 2);
    EXPECT_EQ(ctx.projection.SetInit({static_cast<std::uint32_t>(cell->compilationScale), cx, cy, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    GeoQuery query(db);
    // Needs the projection set just before, as the query covers the area visible in this context.
    query.SetArea(*ctx.visibleArea());
    (void)s52->QueryDrawExt({&query}, ctx, {});
    // This must hold for a hidden set as well, since the test below also draws with the set
    // switched off. The query still delivers its objects, and it is Play that leaves them out.
    EXPECT_FALSE(ctx.pending.empty());
    EXPECT_EQ(player->Play(ctx, {}), com::S_OK);
    (void)player->EndPlay(ctx);
    // Painting ends before the image is returned, while the painter is still in scope.
    painter.end();
    return image;
}

// Puts the only chart into a set, so that switching the set off must leave a wholly white picture.
TEST(SupplementaryData, PlayerLeavesOutSetsSwitchedOff)
{
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(ts::tempFolder("supplementary-play"), "Supp"), com::S_OK);
    ASSERT_EQ(db->ImportCell(ts::cellPath(kChartCell), asSet(229, "Piracy")).result, com::S_OK);
    // Has the size, format and fill that draw() starts from, so equality means that nothing was
    // painted.
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);

    // Shows first that the chart leaves marks at all; otherwise the blank picture below would
    // prove nothing.
    EXPECT_NE(draw(db), blank);
    ASSERT_EQ(db->SetSupplementaryState(229, 0), com::S_OK);
    EXPECT_EQ(draw(db), blank);
    ASSERT_EQ(db->SetSupplementaryState(229, 1), com::S_OK);
    // Switching the set on again brings the chart back without a new import.
    EXPECT_NE(draw(db), blank);
}

}  // namespace
}  // namespace orveld::chartengine
