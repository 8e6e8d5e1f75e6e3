/*
 * Checks the registered list of chart databases and the display categories stored inside a
 * database. The manager tests keep their list in a registry file under a temporary folder, and
 * DatabaseManager and CatalogueManager work on that same registry object, so what one adds the
 * other's observers hear of. The category test follows one user-made category through an edit, a
 * rolled-back edit, a second open of the same database and its deletion. Many steps build on the
 * state left by the one before, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "ChartTestSupport.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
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
    // Nothing is registered or chosen yet, so there is no current index to give.
    EXPECT_EQ(mgr.GetCurrentIndex(idx), com::E_FAIL);

    ASSERT_EQ(mgr.Register("World", (root / "World").string(), "Overview charts"), com::S_OK);
    // Registered with a trailing "/" and a number of its own; both are read back below.
    ASSERT_EQ(mgr.Register("TestBase", (root / "Test").string() + "/", "Test cells", 3), com::S_OK);
    ASSERT_EQ(mgr.Register("World", (root / "World").string(), "Overview charts, new"), com::S_OK);   // update
    // Three registrations but two entries: a known name updates its entry in place, and TestBase
    // stays at index 1.
    EXPECT_EQ(mgr.GetCount(), 2);

    std::string name, folder, description;
    ASSERT_EQ(mgr.GetName(1, name), com::S_OK);
    EXPECT_EQ(name, "TestBase");
    ASSERT_EQ(mgr.GetFolder(1, folder), com::S_OK);
    // The "/" given at registration is replaced, not added to: ".../Test/" comes back as
    // ".../Test\".
    EXPECT_EQ(folder, (root / "Test").string() + "\\");
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(mgr.GetName(2, name), com::E_INVALIDARG);
    EXPECT_EQ(mgr.GetFolder(-1, folder), com::E_INVALIDARG);

    std::int32_t number = 0;
    ASSERT_EQ(mgr.GetNumber(1, number), com::S_OK);
    EXPECT_EQ(number, 3);
    ASSERT_EQ(mgr.SetCurrent(1), com::S_OK);
    // Index -1 stands for the current database, which the line before has just set to TestBase.
    ASSERT_EQ(mgr.GetNumber(-1, number), com::S_OK);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(mgr.SetCurrent(5), com::E_INVALIDARG);

    // The folder text with its trailing "\" names the database; a folder without one fails.
    ASSERT_EQ(mgr.GetDescription(folder, description), com::S_OK);
    EXPECT_EQ(description, "Test cells");
    EXPECT_EQ(mgr.GetDescription((root / "nowhere\\").string(), description), com::E_FAIL);

    ChartDatabasePtr db;
    // An empty name opens the current database. The test itself has not created this folder or the
    // one for World.
    ASSERT_EQ(mgr.OpenDatabase("", db), com::S_OK);
    EXPECT_EQ(db->Name(), "TestBase");
    ASSERT_EQ(mgr.OpenDatabase("World", db), com::S_OK);
    EXPECT_EQ(db->Name(), "World");
    EXPECT_EQ(db->GetTopicId().toString(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    EXPECT_EQ(mgr.OpenDatabase("Nope", db), com::E_INVALIDARG);

    EXPECT_EQ(mgr.Unregister("World"), com::S_OK);
    // Removing a name that is no longer listed is no error, only S_FALSE.
    EXPECT_EQ(mgr.Unregister("World"), com::S_FALSE);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.Register("", "/x", ""), com::E_INVALIDARG);
}

// Observers hear of databases added to and removed from the list, once each, from whatever thread made the
// change; changes of an existing entry or inside a database are no list change.
TEST(DatabaseManager, ObserversAreToldOfAddedAndRemovedDatabasesOnly)
{
    const auto root = ts::tempFolder("observers");
    os::Registry reg(root / "registry.dat");
    // Points the databases folder into the temporary root before the import engine runs, so that
    // the database it creates further down does not land elsewhere.
    ASSERT_TRUE(reg.writeString(kEngineKey, kDatabasesPathValue, (root / "Charts").string() + "/"));
    DatabaseManager mgr(reg);
    // Registered before the observer is added, so this entry is not among the notifications
    // counted.
    ASSERT_EQ(mgr.Register("TestBase", (root / "Test").string(), "Test cells"), com::S_OK);

    std::vector<const os::Registry*> told;
    std::vector<std::thread::id> threads;
    // Observers are added by a free function and not to one manager, which is why the registry is
    // passed along: it tells whose list has changed. The lambda refers to the two local vectors
    // and must be removed before they go out of scope.
    const auto token = AddDatabaseListObserver([&](const os::Registry& r) {
        told.push_back(&r);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_NE(token, 0U);

    // The last member is the number of notifications expected. An ASSERT inside a change leaves
    // only that lambda, so the checks after the worker still run.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::size_t told;
    };
    // The rows run in order on one registry: World has to be added before it can be updated and
    // removed, and the engine's database is new only the first time.
    const Case cases[] = {
        {"a new database", [&] { ASSERT_EQ(mgr.Register("World", (root / "World").string(), "Overview"), com::S_OK); }, 1},
        {"an existing entry registered again", [&] { ASSERT_EQ(mgr.Register("World", (root / "World").string(), "New text", 2), com::S_OK); }, 0},
        {"an edition recorded", [&] { ASSERT_EQ(mgr.SetEdition("World", 7), com::S_OK); }, 0},
        {"the current database chosen", [&] { ASSERT_EQ(mgr.SetCurrent(1), com::S_OK); }, 0},
        {"a cell imported into an existing database",
         [&] {
             ChartDatabasePtr db;
             ASSERT_EQ(mgr.OpenDatabase("TestBase", db), com::S_OK);
             ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000")).result, com::S_OK);
         },
         0},
        {"a refused registration", [&] { ASSERT_EQ(mgr.Register("", "/x", ""), com::E_INVALIDARG); }, 0},
        {"a database removed", [&] { ASSERT_EQ(mgr.Unregister("World"), com::S_OK); }, 1},
        {"an unknown database removed", [&] { ASSERT_EQ(mgr.Unregister("World"), com::S_FALSE); }, 0},
        {"the import engine creating its target database",
         [&] {
             auto engine = com::makeComObject<CatalogueManager>(reg);
             ASSERT_EQ(engine->OpenDatabase("(S57)"), com::S_OK);
         },
         1},
        {"the import engine opening it again",
         [&] {
             auto engine = com::makeComObject<CatalogueManager>(reg);
             ASSERT_EQ(engine->OpenDatabase("(S57)"), com::S_OK);
         },
         0},
    };
    for (const Case& c : cases) {
        told.clear();
        threads.clear();
        // On a worker, as the chart loader does it.
        std::thread worker(c.change);
        // The id is taken before join, because a joined thread object reports only the default id.
        const auto workerId = worker.get_id();
        worker.join();
        // After join the worker has finished, so the vectors can be read here without a lock.
        EXPECT_EQ(told.size(), c.told) << c.what;
        for (std::size_t i = 0; i < told.size(); ++i) {
            // Compares addresses: the observer must be given the very registry object the change
            // was made on.
            EXPECT_EQ(told[i], &reg) << c.what;
            EXPECT_EQ(threads[i], workerId) << c.what << ": told on the thread that made the change";
        }
    }

    // A removed observer is never told again.
    RemoveDatabaseListObserver(token);
    told.clear();
    ASSERT_EQ(mgr.Register("Scratch", (root / "Scratch").string(), "Scratch"), com::S_OK);
    ASSERT_EQ(mgr.Unregister("Scratch"), com::S_OK);
    EXPECT_TRUE(told.empty());
}

TEST(DisplayCategories, StandardOnesAreReadOnlyOthersAreEditedAndKept)
{
    auto db = com::makeComObject<ChartDatabase>();
    const auto folder = ts::tempFolder("categories");
    ASSERT_EQ(db->Open(folder, "Cat"), com::S_OK);
    DisplayCategoryLibrary lib;
    com::ComPtr<DisplayCategory> cat;

    // Get answers with a positive number when it delivers a category, 0 for an empty name and a
    // negative number on failure.
    ASSERT_GT(lib.Get("S52 Standard", db, cat), 0);
    EXPECT_TRUE(cat->IsReadOnly());
    EXPECT_EQ(cat->BeginEdit(), com::kReadOnlyCategory);
    // Eight bytes are the right shape for one pair of code and value, so the refusal comes from
    // the category being read-only and not from a bad list.
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(com::ByteArray(8))), com::kReadOnlyCategory);
    EXPECT_EQ(lib.Delete("S52 Base", db), com::kReadOnlyCategory);

    EXPECT_EQ(lib.Get("", db, cat), 0);
    // A category that is not one of the standard ones lives in a database, so asking without one
    // fails.
    EXPECT_LT(lib.Get("Pradu Current 27", nullptr, cat), 0);

    ASSERT_GT(lib.Get("Pradu Current 27", db, cat), 0);
    EXPECT_FALSE(cat->IsReadOnly());
    com::ByteArray list;
    // Each entry is two 32-bit integers, class code and then 1 for drawn or 0 for not. 75 is put
    // before 42 on purpose, so that the order read back later proves the sorting.
    for (auto [code, value] : {std::pair{75u, 1}, std::pair{42u, 0}}) {
        list.appendInt32(static_cast<std::int32_t>(code));
        list.appendInt32(value);
    }
    ASSERT_EQ(cat->BeginEdit(), com::S_OK);
    // Edits do not nest: a second BeginEdit is refused, and the first one stays open for the
    // changes that follow.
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
    // An empty list is a valid shape. Since unlisted classes are drawn, keeping it would make
    // class 42 visible, so the check after EndEdit(false) shows that the old list is back.
    EXPECT_EQ(cat->SetClassList(com::Variant::fromBytes(com::ByteArray())), com::S_OK);
    ASSERT_EQ(cat->EndEdit(false), com::S_OK);
    EXPECT_FALSE(cat->IsClassDrawn(42));

    // Kept in the database: a new library and a reopened database read the same list, in code order.
    auto reopened = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(reopened->Open(folder, "Cat"), com::S_OK);
    com::ComPtr<DisplayCategory> again;
    // The library is a temporary that is gone after this line, so the category has to be read from
    // the database and must stay valid without it.
    ASSERT_GT(DisplayCategoryLibrary().Get("Pradu Current 27", reopened, again), 0);
    const auto back = again->GetClassList();
    ASSERT_NE(back.array(), nullptr);
    EXPECT_EQ(back.vt(), 8209);
    // Two pairs of 8 bytes: code 42 at offset 0, its value at 4, code 75 at 8 and its value 1 at
    // 12.
    ASSERT_EQ(back.array()->size(), 16u);
    EXPECT_EQ(back.array()->uint32At(0), 42u);
    EXPECT_EQ(back.array()->int32At(12), 1);
    std::int32_t mode = 0;
    std::string text;
    again->GetModeAndText(mode, text);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(text, "night");

    EXPECT_EQ(lib.Delete("Pradu Current 27", db), com::S_OK);
    // Deleting a category that is already gone gives S_FALSE, whereas a standard one is refused as
    // read-only.
    EXPECT_EQ(lib.Delete("Pradu Current 27", db), com::S_FALSE);
}
