// The command line of render_charts. Found 2026-12: "--help" was taken as a cell name, every cell was
// imported and "0 pictures" went into a fixed folder outside the repository.
#include "platform/chartengine/tools/RenderChartsOptions.h"

#include <gtest/gtest.h>

namespace orveld::chartengine {
namespace {

TEST(RenderChartsOptions, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string out;
        std::vector<std::string> cells;
        bool help;
        const char* message;   // part of the error
    };
    const Case cases[] = {
        {{}, true, "charts", {}, false, ""},
        {{"--help"}, true, "charts", {}, true, ""},
        {{"-h", "AA3MSPAN"}, true, "charts", {"AA3MSPAN"}, true, ""},
        {{"--out", "/tmp/pictures", "AA3MSPAN", "GB5X01NW"}, true, "/tmp/pictures", {"AA3MSPAN", "GB5X01NW"}, false, ""},
        {{"--out"}, false, "", {}, false, "--out needs a value"},
        {{"--out", ""}, false, "", {}, false, "--out needs a value"},
        {{"--output", "x"}, false, "", {}, false, "unknown option --output"},
        {{"--size", "800x"}, false, "", {}, false, "--size takes"},
        {{"--size", "800x600x"}, false, "", {}, false, "--size takes"},
        {{"--size", "0x600"}, false, "", {}, false, "--size takes"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = parseRenderChartsOptions(c.args, "/enc", error);
        ASSERT_EQ(o.has_value(), c.ok) << (c.args.empty() ? "(none)" : c.args[0]);
        if (!o) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o->out, c.out);
        EXPECT_EQ(o->cells, c.cells);
        EXPECT_EQ(o->help, c.help);
        EXPECT_EQ(o->enc, "/enc");
    }
    std::string error;
    const auto sized = parseRenderChartsOptions({"--size", "640x480", "--simplified", "--enc", "/data"}, "/enc", error);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 640);
    EXPECT_EQ(sized->height, 480);
    EXPECT_TRUE(sized->simplified);
    EXPECT_EQ(sized->enc, "/data");
    // The default folder is relative: below wherever the tool is run.
    EXPECT_TRUE(RenderChartsOptions{}.out.is_relative());
}

}  // namespace
}  // namespace orveld::chartengine
