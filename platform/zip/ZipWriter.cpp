/*
 * Packs entries through minizip into a temporary file that takes the target's name only at the
 * end. open() makes the file, addBytes() does the deflating (addFile() reads a file whole and
 * hands its bytes over), and commit() closes, syncs and renames. The calls share the zip handle
 * and a failure flag: without a handle, adding and committing return kOpenFailed, and one failed
 * write makes the later commit() fail as well. abandon() brings the writer back to its empty state
 * and serves the destructor, open() and the failing ends of commit().
 */
#include "platform/zip/ZipWriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

namespace orveld::zip {

namespace {

zipFile handle(void* p) { return static_cast<zipFile>(p); }

// The entry's date as the archive stores it (local time of packing).
zip_fileinfo nowInfo() {
    zip_fileinfo info{};
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&t, &local) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // Only the year needs shifting, as minizip counts months from 0 just as struct tm does:
        // tm_year 126 is stored as 2026. If the local time cannot be had, the fields stay zero.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    return info;
}

}  // namespace

ZipWriter::~ZipWriter() { abandon(); }

void ZipWriter::abandon() {
    // Closing still writes the archive's directory into the temporary file, which is then
    // unlinked. commit() sets m_zip to null before it comes here, so the handle is not closed
    // twice.
    if (m_zip != nullptr) zipClose(handle(m_zip), nullptr);
    m_zip = nullptr;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
    m_target.clear();
    m_count = 0;
    m_failed = false;
}

ZipResult ZipWriter::open(const std::string& path) {
    abandon();
    if (path.empty()) return ZipResult::kOpenFailed;
    // A unique temporary name in the target's folder, so that the rename stays on one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return ZipResult::kOpenFailed;
    ::close(fd);
    // Creating over the empty file from mkstemp keeps the unique name reserved in between.
    m_zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (m_zip == nullptr) {
        ::unlink(temp.c_str());
        return ZipResult::kOpenFailed;
    }
    m_temp = temp;
    m_target = path;
    return ZipResult::kOk;
}

ZipResult ZipWriter::addBytes(std::string_view entryName, std::string_view bytes) {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    if (!IsPlainEntryName(entryName)) return ZipResult::kBadName;
    const std::string name(entryName);
    const zip_fileinfo info = nowInfo();
    // zip64 only when needed, so that ordinary packages stay readable by every unzip.
    const int zip64 = bytes.size() >= 0xFFFFFFFFULL ? 1 : 0;
    if (zipOpenNewFileInZip64(handle(m_zip), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK) {
        m_failed = true;
        return ZipResult::kWriteFailed;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // minizip takes the length as unsigned, so the data goes in pieces of at most 1 MiB: 2.5
        // MiB is written as 1, 1 and 0.5.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1U << 20);
        ok = zipWriteInFileInZip(handle(m_zip), bytes.data() + done, static_cast<unsigned>(piece)) == ZIP_OK;
        done += piece;
    }
    // The close stands before "&& ok" so that the entry is closed even after a failed write.
    ok = zipCloseFileInZip(handle(m_zip)) == ZIP_OK && ok;
    if (!ok) {
        m_failed = true;
        return ZipResult::kWriteFailed;
    }
    ++m_count;
    return ZipResult::kOk;
}

ZipResult ZipWriter::addFile(std::string_view entryName, const std::string& sourcePath) {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    if (!IsPlainEntryName(entryName)) return ZipResult::kBadName;
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return ZipResult::kReadFailed;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read failure returns before minizip is called and leaves m_failed alone, so later entries
    // and commit() still work.
    if (in.bad()) return ZipResult::kReadFailed;
    return addBytes(entryName, bytes);
}

ZipResult ZipWriter::commit() {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    const bool closed = zipClose(handle(m_zip), nullptr) == ZIP_OK;
    m_zip = nullptr;
    if (!closed || m_failed) {
        abandon();
        return ZipResult::kWriteFailed;
    }
    // The data reaches the disk before the name does.
    if (const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
    // mkstemp creates the file for its owner only; the wider mode is set before the rename, so the
    // target never appears with the narrow one.
    if (::chmod(m_temp.c_str(), 0644) != 0 || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        abandon();
        return ZipResult::kWriteFailed;
    }
    m_temp.clear();
    m_target.clear();
    m_count = 0;
    return ZipResult::kOk;
}

}  // namespace orveld::zip
