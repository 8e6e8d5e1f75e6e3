#include "platform/os/Power.h"

#include <gtest/gtest.h>

namespace orveld::os {
namespace {

TEST(Power, ShutdownRunsOnlyWhenEnabledWithAFixedCommand) {
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    // The fake runner is in place before anything is enabled: this test never powers off.
    setShutdownRunnerForTesting([&](const std::string& program, const std::vector<std::string>& args) {
        calls.emplace_back(program, args);
        return true;
    });
    EXPECT_FALSE(shutdownEnabled());   // off by default
    EXPECT_FALSE(requestShutdown());
    EXPECT_TRUE(calls.empty());

    setShutdownEnabled(true);
    EXPECT_TRUE(requestShutdown());
    setShutdownEnabled(false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "/usr/bin/systemctl");   // never looked up through PATH
    EXPECT_EQ(calls[0].second, (std::vector<std::string>{"poweroff"}));

    EXPECT_FALSE(requestShutdown());
    EXPECT_EQ(calls.size(), 1u);
    setShutdownRunnerForTesting(nullptr);
}

TEST(Power, RefusedRequestIsReported) {
    setShutdownRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return false; });
    setShutdownEnabled(true);
    EXPECT_FALSE(requestShutdown());
    setShutdownEnabled(false);
    setShutdownRunnerForTesting(nullptr);
}

}  // namespace
}  // namespace orveld::os
