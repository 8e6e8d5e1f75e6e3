/*
 * Checks the root catalogue's text format from both sides: a table of raw byte strings goes
 * through ParseRootCatalogue, and a filled RootCatalogue goes to disk and comes back through
 * ReadRootCatalogue. A last table lists names that IsSafeDatabaseName must accept or refuse. The
 * tests share no state, and the one that writes works in a folder of its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/davodo/SencStore.h"

namespace orveld::sdk {
namespace {

TEST(RootCatalogue, ParsesLines)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> name;
        bool navStick = false;
        SDKTime date = 0;
    };
    // A row with no name expects no catalogue at all. The NUL row gives its lengths, 10 bytes in
    // and 3 in the name, because a string built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"CR LF lines", "format=1\r\nname=AIO\r\ndate=1781568000123\r\nnavstick=1\r\nstore=charts.sqlite\r\nsource=GB\r\n",
         "AIO", true, 1'781'568'000'123},
        {"LF lines, unknown key", "name=S57-HARBOUR\nfuture=x\ndate=12\n", "S57-HARBOUR", false, 12},
        {"no name", "format=1\r\ndate=5\r\n", std::nullopt},
        {"empty name", "name=\r\n", std::nullopt},
        {"line over 4 KiB skipped", "name=" + std::string(5000, 'A') + "\r\n", std::nullopt},
        {"long unknown line skipped", std::string(5000, 'x') + "\r\nname=X\r\n", "X"},
        {"bad date kept 0", "name=X\r\ndate=soon\r\n", "X"},
        {"empty", "", std::nullopt},
        {"NUL bytes", std::string("name=A\0B\r\n", 10), std::string("A\0B", 3)},
    };
    for (const auto& c : cases) {
        const auto cat = ParseRootCatalogue(c.bytes);
        // Stops at the first mismatch, so *c.name below is read only when both sides hold a value.
        ASSERT_EQ(cat.has_value(), c.name.has_value()) << c.what;
        if (!cat) continue;
        EXPECT_EQ(cat->name, *c.name) << c.what;
        EXPECT_EQ(cat->navStick, c.navStick) << c.what;
        EXPECT_EQ(cat->date, c.date) << c.what;
    }
}

TEST(RootCatalogue, WritesByRenameAndReadsBack)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("rootcat-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    RootCatalogue cat;
    cat.name = "AIO";
    cat.date = 42;
    cat.navStick = true;
    cat.source = "GB";
    ASSERT_TRUE(WriteRootCatalogue(folder, cat));
    EXPECT_FALSE(std::filesystem::exists(folder / "root.cat.tmp"));
    const std::string text = FormatRootCatalogue(cat);
    EXPECT_EQ(text, "format=1\r\nname=AIO\r\ndate=42\r\nnavstick=1\r\nstore=charts.sqlite\r\nsource=GB\r\n");
    const auto back = ReadRootCatalogue(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "AIO");
    EXPECT_EQ(back->source, "GB");
    EXPECT_TRUE(back->navStick);
    // A missing folder is not created by the write; the call fails instead.
    EXPECT_FALSE(WriteRootCatalogue(folder / "missing", cat));
    EXPECT_FALSE(ReadRootCatalogue(folder / "missing"));
    std::filesystem::remove_all(folder);
}

TEST(DatabaseNames, RefuseSeparatorsDotsAndControls)
{
    // Two dots are refused even inside a name, as in a..b, not only as a name of their own.
    const std::pair<const char*, bool> cases[] = {
        {"S63-AVCS", true}, {"AIO", true}, {"S57-HARBOUR 2", true}, {"", false}, {".", false}, {"..", false},
        {"../x", false}, {"a/b", false}, {"a\\b", false}, {"a..b", false}, {"tab\tname", false}, {"del\x7f", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsSafeDatabaseName(name), ok) << name;
}

}  // namespace
}  // namespace orveld::sdk
