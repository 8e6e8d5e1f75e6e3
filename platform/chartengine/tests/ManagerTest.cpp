#include <gtest/gtest.h>

#include "ChartTestSupport.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/os/Registry.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace ts = orveld::chartengine::testsupport;

TEST(DatabaseManager, ListsRegisteredDatabasesWithNumberFolderAndDescription)
{
    const auto root = ts::tempFolder("manager");
    os::Registry reg(root / "registry.dat");
    DatabaseManager mgr(reg);
    EXPECT_EQ(mgr.GetCount(), 0);
    std::int32_t idx = -1;
    EXPECT_EQ(mgr.GetCurrentIndex(idx), com::E_FAIL);

    ASSERT_EQ(mgr.Register("World", (root / "World").string(), "Overview charts"), com::S_OK);
    ASSERT_EQ(mgr.Register("TestBase", (root / "Test").string() + "/", "Test cells", 3), com::S_OK);
    ASSERT_EQ(mgr.Register("World", (root / "World").string(), "Overview charts, new"), com::S_OK);   // update
    EXPECT_EQ(mgr.GetCount(), 2);

    std::string name, folder, description;
    ASSERT_EQ(mgr.GetName(1, name), com::S_OK);
    EXPECT_EQ(name, "TestBase");
    ASSERT_EQ(mgr.GetFolder(1, folder), com::S_OK);
    EXPECT_EQ(folder, (root / "Test").string() + "\\");
    EXPECT_EQ(mgr.GetName(2, name), com::E_INVALIDARG);
    EXPECT_EQ(mgr.GetFolder(-1, folder), com::E_INVALIDARG);

    std::int32_t number = 0;
    ASSERT_EQ(mgr.GetNumber(1, number), com::S_OK);
    EXPECT_EQ(number, 3);
    ASSERT_EQ(mgr.SetCurrent(1), com::S_OK);
    ASSERT_EQ(mgr.GetNumber(-1, number), com::S_OK);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(mgr.SetCurrent(5), com::E_INVALIDARG);

    // The folder text with its trailing "\" names the database; a folder without one fails.
    ASSERT_EQ(mgr.GetDescription(folder, description), com::S_OK);
    EXPECT_EQ(description, "Test cells");
    EXPECT_EQ(mgr.GetDescription((root / "nowhere\\").string(), description), com::E_FAIL);

    ChartDatabasePtr db;
    ASSERT_EQ(mgr.OpenDatabase("", db), com::S_OK);
    EXPECT_EQ(db->Name(), "TestBase");
    ASSERT_EQ(mgr.OpenDatabase("World", db), com::S_OK);
    EXPECT_EQ(db->Name(), "World");
    EXPECT_EQ(db->GetTopicId().toString(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    EXPECT_EQ(mgr.OpenDatabase("Nope", db), com::E_INVALIDARG);

    EXPECT_EQ(mgr.Unregister("World"), com::S_OK);
    EXPECT_EQ(mgr.Unregister("World"), com::S_FALSE);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.Register("", "/x", ""), com::E_INVALIDARG);
}

TEST(DisplayCategories, StandardOnesAreReadOnlyOthersAreEditedAndKept)
{
    auto db = com::makeComObject<ChartDatabase>();
    const auto folder = ts::tempFolder("categories");
    ASSERT_EQ(db->Open(folder, "Cat"), com::S_OK);
    DisplayCategoryLibrary lib;
    com::ComPtr<DisplayCategory> cat;

    ASSERT_GT(lib.Get("S52 Standard", db, cat), 0);
    EXPECT_TRUE(cat->IsReadOnly());
    EXPECT_EQ(cat->BeginEdit(), com::kReadOnlyCategory);
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(com::ByteArray(8))), com::kReadOnlyCategory);
    EXPECT_EQ(lib.Delete("S52 Base", db), com::kReadOnlyCategory);

    EXPECT_EQ(lib.Get("", db, cat), 0);
    EXPECT_LT(lib.Get("Pradu Current 27", nullptr, cat), 0);

    ASSERT_GT(lib.Get("Pradu Current 27", db, cat), 0);
    EXPECT_FALSE(cat->IsReadOnly());
    com::ByteArray list;
    for (auto [code, value] : {std::pair{75u, 1}, std::pair{42u, 0}}) {
        list.appendInt32(static_cast<std::int32_t>(code));
        list.appendInt32(value);
    }
    ASSERT_EQ(cat->BeginEdit(), com::S_OK);
    EXPECT_EQ(cat->BeginEdit(), com::E_UNEXPECTED);
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(list)), com::S_OK);
    EXPECT_EQ(cat->SetModeAndText(2, "night"), com::S_OK);
    EXPECT_EQ(cat->PrepareEdit(), com::S_OK);
    ASSERT_EQ(cat->EndEdit(true), com::S_OK);
    EXPECT_FALSE(cat->IsClassDrawn(42));
    EXPECT_TRUE(cat->IsClassDrawn(75));
    EXPECT_TRUE(cat->IsClassDrawn(129));   // not listed

    // Bad shapes are refused and change nothing; a dropped edit is rolled back.
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(com::ByteArray(7))), com::E_INVALIDARG);
    EXPECT_EQ(cat->SetClassList(com::Variant::fromString("x")), com::E_INVALIDARG);
    ASSERT_EQ(cat->BeginEdit(), com::S_OK);
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(com::ByteArray())), com::S_OK);
    ASSERT_EQ(cat->EndEdit(false), com::S_OK);
    EXPECT_FALSE(cat->IsClassDrawn(42));

    // Kept in the database: a new library and a reopened database read the same list, in code order.
    auto reopened = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(reopened->Open(folder, "Cat"), com::S_OK);
    com::ComPtr<DisplayCategory> again;
    ASSERT_GT(DisplayCategoryLibrary().Get("Pradu Current 27", reopened, again), 0);
    const auto back = again->GetClassList();
    ASSERT_NE(back.array(), nullptr);
    EXPECT_EQ(back.vt(), 8209);
    ASSERT_EQ(back.array()->size(), 16u);
    EXPECT_EQ(back.array()->uint32At(0), 42u);
    EXPECT_EQ(back.array()->int32At(12), 1);
    std::int32_t mode = 0;
    std::string text;
    again->GetModeAndText(mode, text);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(text, "night");

    EXPECT_EQ(lib.Delete("Pradu Current 27", db), com::S_OK);
    EXPECT_EQ(lib.Delete("Pradu Current 27", db), com::S_FALSE);
}
