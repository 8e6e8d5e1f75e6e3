// Reading zip archives (in place of the zip libraries the system was built with), over minizip: the
// entries with their stored CRC-32 and sizes, and the unpacking of one entry into a folder.
//
// Entry names come from outside. Only plain file names are unpacked: a name with a folder part, "..",
// an absolute path, a drive ("C:") or a backslash is refused, so nothing is ever written outside the
// target folder. An entry is written to a temporary file in the folder and renamed over its name, so a
// link already standing under that name is replaced, never followed, and a half-written file never
// remains. Entries larger than the limit (256 MiB by default) are refused, whatever their header says.
// The stored CRC-32 is not checked here: the caller compares it with the file it got (a mismatch still
// unpacks the entry).
//
// Thread safety: one reader per thread.
//
// Example:
//   zip::ZipReader zip;
//   if (zip.open(path) != zip::ZipResult::kOk) return -1;
//   for (std::size_t i = 0; i < zip.entries().size(); ++i) {
//       std::string written;
//       if (zip.extractToFolder(i, folder, &written) != zip::ZipResult::kOk) return -1;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::zip {

enum class ZipResult { kOk, kOpenFailed, kReadFailed, kBadName, kTooLarge, kWriteFailed, kNoSuchEntry };

struct ZipEntry {
    std::string name;                    // as stored in the archive
    std::uint32_t crc32 = 0;             // stored CRC-32 of the uncompressed data
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
};

inline constexpr std::uint64_t kDefaultMaxEntryBytes = 256ULL * 1024 * 1024;

// A plain file name: not empty, not "." or "..", no "/" or "\", no ":" and no control characters.
[[nodiscard]] bool IsPlainEntryName(std::string_view name);

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive and lists its entries in archive order.
    [[nodiscard]] ZipResult open(const std::string& path);
    void close();

    [[nodiscard]] const std::vector<ZipEntry>& entries() const { return m_entries; }

    // Unpacks entry index into folder under its own name; writtenPath gets folder + "/" + name.
    [[nodiscard]] ZipResult extractToFolder(std::size_t index, const std::string& folder, std::string* writtenPath,
                                            std::uint64_t maxBytes = kDefaultMaxEntryBytes);

private:
    void* m_zip = nullptr;   // minizip's unzFile
    std::vector<ZipEntry> m_entries;
};

}  // namespace orveld::zip
