// ScreenshotList: the screenshots window's list without widgets. Screenshot files in the program's Screens
// folder are named YYMMDDhhmmss.jpg by the time they were taken; the list holds the last 100 in name order
// (the newest), each with its row text "dd.mmm yy\thh:nn:ss". A name that is not 16 characters, whose first
// twelve characters are not digits, or whose date or time is impossible is left out of the entries and the
// rows alike, so row n is always entry n. Export copies listed files out of the folder.
//
// Thread safety: no shared state; main thread (the folder).
//
// Example:
//   ScreenshotList list;
//   list.Fill(ProgramFolder() / "Screens");
//   const ScreenshotExport result = list.Export({0, 2}, "/media/stick/a.jpg");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr std::size_t kScreenshotListMax = 100;

// The row text of an accepted file name; nullopt for a name that is not listed.
[[nodiscard]] std::optional<std::string> ScreenshotRowText(const std::string& fileName);

struct ScreenshotExport {
    int copied = 0;
    std::string error;     // the system's text of the first failed copy ("" when all were copied)
    // The message boxes: "Could not export screenshots\n Reason: %s" (titled "Screenshot Export Error"),
    // then "Screenshot successfully exported." or "%d screenshots successfully exported." (titled "Orveld").
    [[nodiscard]] std::string errorMessage() const;
    [[nodiscard]] std::string successMessage() const;   // "" when nothing was copied
};

class ScreenshotList {
public:
    // Rebuilds the list from a folder; a missing folder gives an empty list.
    void Fill(const std::filesystem::path& folder);
    [[nodiscard]] const std::vector<std::string>& Entries() const { return m_entries; }
    [[nodiscard]] const std::vector<std::string>& Rows() const { return m_rows; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return m_folder; }
    // The listed file of a row; "" outside the list.
    [[nodiscard]] std::filesystem::path FileOfRow(int row) const;
    // Copies the rows' files: to target itself with fewer than two rows, else under their own names into
    // target's folder; overwrites; stops at the first failure. Rows outside the list are passed over.
    [[nodiscard]] ScreenshotExport Export(const std::vector<int>& rows, const std::filesystem::path& target) const;

private:
    std::filesystem::path m_folder;
    std::vector<std::string> m_entries;
    std::vector<std::string> m_rows;
};

}  // namespace orveld
