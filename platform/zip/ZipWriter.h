// Writing zip archives (in place of the packing library the system was built with), over minizip:
// deflated entries with plain file names, the counterpart of ZipReader.
//
// Entry names follow ZipReader's rule (IsPlainEntryName): only a bare file name is stored, so an
// archive written here always unpacks by name into one folder. The archive is written under a
// temporary name beside the target and renamed over it by commit(): an older archive of that name
// stays whole until the new one is complete, and a failed packing leaves no half archive behind.
//
// Thread safety: one writer per thread.
//
// Example:
//   zip::ZipWriter zip;
//   if (zip.open(package) != zip::ZipResult::kOk) return;
//   zip.addFile("Mirrow.ini", home + "/Mirrow.ini");
//   if (zip.commit() != zip::ZipResult::kOk) report();
#pragma once

#include "platform/zip/ZipReader.h"

#include <string>
#include <string_view>

namespace orveld::zip {

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();   // abandons an archive that was not committed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a new archive that commit() will place at path.
    [[nodiscard]] ZipResult open(const std::string& path);
    // Adds the bytes of a file under entryName. kBadName for a name that is not a plain file name,
    // kReadFailed when the file cannot be read (the archive stays usable), kWriteFailed on a write error.
    [[nodiscard]] ZipResult addFile(std::string_view entryName, const std::string& sourcePath);
    [[nodiscard]] ZipResult addBytes(std::string_view entryName, std::string_view bytes);
    // Finishes the archive and renames it over the target path.
    [[nodiscard]] ZipResult commit();
    // Drops the archive being written; the target path is not touched.
    void abandon();

    [[nodiscard]] bool isOpen() const { return m_zip != nullptr; }
    // Entries added so far.
    [[nodiscard]] std::size_t entryCount() const { return m_count; }

private:
    void* m_zip = nullptr;   // minizip's zipFile
    std::string m_target;
    std::string m_temp;
    std::size_t m_count = 0;
    bool m_failed = false;
};

}  // namespace orveld::zip
