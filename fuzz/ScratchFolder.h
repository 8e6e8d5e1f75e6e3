// A scratch folder for a fuzz target that needs files: made once per process (mkdtemp under the temporary
// folder, so two runs never share one) and removed with everything in it when the process ends, so a run
// leaves nothing behind in the temporary folder.
//
// Example:
//   static const std::filesystem::path& folder = orveld::fuzz::scratchFolder("weatherini");
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace orveld::fuzz {

namespace detail {
inline std::filesystem::path& scratchPath()
{
    static std::filesystem::path path;
    return path;
}
inline void removeScratch()
{
    std::error_code ec;
    if (!scratchPath().empty()) std::filesystem::remove_all(scratchPath(), ec);
}
}  // namespace detail

// The folder (made on the first call; the name is used only then).
inline const std::filesystem::path& scratchFolder(const std::string& name)
{
    if (detail::scratchPath().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("orveld-fuzz-" + name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        detail::scratchPath() = pattern;
        std::atexit(detail::removeScratch);
    }
    return detail::scratchPath();
}

}  // namespace orveld::fuzz
