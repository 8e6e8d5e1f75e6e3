// Writing zip archives (in place of the zip library the system was built with), over minizip: entries
// from files or from bytes, deflated, each with its CRC-32.
//
// Entry names follow the reader's rule (IsPlainEntryName): a name with a folder part, "..", a drive or
// a backslash is refused, so an archive made here never asks a reader to write outside its folder. The
// archive is written to a temporary file beside the target and renamed over it by commit(), so a
// half-written archive never stands under the target's name; an archive that is not committed is
// removed.
//
// Thread safety: one writer per thread.
//
// Example:
//   zip::ZipWriter zip;
//   if (zip.open(path) != zip::ZipResult::kOk) return false;
//   if (zip.addFile("quarnv.dat", setFile) != zip::ZipResult::kOk) return false;
//   return zip.commit() == zip::ZipResult::kOk;
#pragma once

#include "platform/zip/ZipReader.h"

#include <string>
#include <string_view>

namespace orveld::zip {

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a new archive that will replace `path` on commit.
    [[nodiscard]] ZipResult open(const std::string& path);
    // Adds the whole contents of a file (kReadFailed when it cannot be read).
    [[nodiscard]] ZipResult addFile(std::string_view entryName, const std::string& sourcePath);
    [[nodiscard]] ZipResult addBytes(std::string_view entryName, std::string_view bytes);
    // Finishes the archive and renames it over the target; kWriteFailed when any step failed.
    [[nodiscard]] ZipResult commit();
    // Drops the archive (the target stays as it was).
    void abandon();

private:
    void* m_zip = nullptr;   // minizip's zipFile
    std::string m_target;
    std::string m_temp;
    bool m_failed = false;
};

}  // namespace orveld::zip
