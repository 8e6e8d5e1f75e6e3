// Helpers of the weather download's tests: a temporary folder, raw file bytes, the chart-engine version
// set for one test and put back after it.
#pragma once

#include "chartprogram/chartview/MapManager.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace orveld::testsupport {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device r;
        m_path = std::filesystem::temp_directory_path() / ("orveld-wdl-" + std::to_string(r()) + std::to_string(r()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void writeBytes(const std::filesystem::path& p, std::string_view bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The chart-engine version for one scope.
class EngineVersion {
public:
    explicit EngineVersion(std::int32_t v) : m_old(ChartEngineVersion) { ChartEngineVersion = v; }
    ~EngineVersion() { ChartEngineVersion = m_old; }
    EngineVersion(const EngineVersion&) = delete;
    EngineVersion& operator=(const EngineVersion&) = delete;

private:
    std::int32_t m_old;
};

}  // namespace orveld::testsupport
