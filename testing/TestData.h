// Where the public test data lies (../shared/testdata beside the repository, or ORVELD_TESTDATA).
#pragma once

#include <filesystem>

namespace orveld::testing {

[[nodiscard]] std::filesystem::path testDataFolder();

}  // namespace orveld::testing
