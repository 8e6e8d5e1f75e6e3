// Skin archive: one file ("vok2.dat" beside the program) holding the named bitmap pictures of the skinned
// instrument panels. Layout (little-endian):
//   0   uint32  magic 0x00027533 (bytes 33 75 02 00)
//   4   int32   entry count N (0 or less: no entries)
//   8   int64   N absolute offsets of the entry records
// An entry record: int32 data length D, int32 name length L, L name bytes (each combined by exclusive or
// with kSkinNameKey; no terminator stored), then D data bytes (a complete BMP file).
// Names compare exactly; of two equal names the first in the offset table is found. The reader checks the
// count, offsets and lengths against the file's size and never allocates more than the file holds.
//
// Results are Windows system error numbers: 0 found, 2 no archive (or an empty archive name), 6 no target,
// 13 not an archive (no magic, or a header cut short) or a picture that is no bitmap, 1814 no such entry
// (also an empty entry name, and a damaged entry record, which ends the search).
//
// Thread safety: ReadSkinArchiveEntry and WriteSkinArchive from any thread; the loaders on the GUI thread.
//
// Example:
//   QLabel background;
//   LoadSkinImage(&background, "vok2.dat", dayMode ? "skin3B1.bmp" : "skin3B3.bmp");
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class QImage;
class QLabel;

namespace orveld {

inline constexpr std::uint32_t kSkinArchiveMagic = 0x00027533u;
// The byte every stored name byte is combined with.
inline constexpr std::uint8_t kSkinNameKey = 0xA7;

inline constexpr std::int32_t kSkinOk = 0;
inline constexpr std::int32_t kSkinFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t kSkinInvalidHandle = 6;       // ERROR_INVALID_HANDLE
inline constexpr std::int32_t kSkinInvalidData = 13;        // ERROR_INVALID_DATA
inline constexpr std::int32_t kSkinNameNotFound = 1814;     // ERROR_RESOURCE_NAME_NOT_FOUND

// Finds the entry and hands over a copy of its data and its length (result 0). The archive name is a
// program-folder path ("vok2.dat", any letter case).
std::int32_t ReadSkinArchiveEntry(const std::string& archive, const std::string& entry, std::int32_t& length,
                                  std::vector<std::uint8_t>& data);

// Loads the entry into the image control as a bitmap, replacing whatever it showed. Result 0, 2, 6, 13 or
// 1814; on any failure the control is left as it was.
std::int32_t LoadSkinImage(QLabel* image, const std::string& archive, const std::string& entry);
// Loads the entry into the caller's image. Same results.
std::int32_t LoadSkinGraphic(QImage* graphic, const std::string& archive, const std::string& entry);

// Writes an archive of the entries, in order (data first, then the offset table's records); false with a
// reason in *error for a name holding the key byte or a zero byte, or a file that cannot be written.
bool WriteSkinArchive(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
                      std::string* error = nullptr);

}  // namespace orveld
