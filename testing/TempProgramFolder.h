// Fixture: a fresh temporary program folder for one test. The program folder of platform/os points
// at it while the object lives and is restored afterwards; the folder is removed at the end.
//
// Example:
//   orveld::testing::TempProgramFolder home;
//   home.writeFile("Mirrow.ini", "[Options]\r\nday_mode=1\r\n");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orveld::testing {

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // Writes a file below the folder (relative path with "/"), creating folders as needed.
    void writeFile(std::string_view relative, std::string_view bytes) const;
    [[nodiscard]] std::string readFile(std::string_view relative) const;
    [[nodiscard]] bool exists(std::string_view relative) const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

}  // namespace orveld::testing
