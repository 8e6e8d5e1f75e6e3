#include "setup/SetupSettings.h"

#include <gtest/gtest.h>

namespace orveld::setup {
namespace {

TEST(SetupSlots, ConfigurationSlotsAreOneBelowTheRecordsSlots) {
    EXPECT_EQ(LandedSlot(0), 1);
    EXPECT_EQ(LandedSlot(kSlotControlUnit), 28);
}

}  // namespace
}  // namespace orveld::setup
