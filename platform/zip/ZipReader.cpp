/*
 * Lists the entries of a zip archive through minizip and extracts single entries into a folder.
 * Opening reads the whole central directory into m_entries, and extraction takes an index into
 * that list, so open must succeed first. An entry is written to a temporary file and renamed to
 * its own name at the end, so a failed extraction leaves no partial file under that name. The
 * archive handle keeps a current position that extraction moves, so calls on one reader must not
 * overlap.
 */
#include "platform/zip/ZipReader.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orveld::zip {

namespace {

unzFile handle(void* p) { return static_cast<unzFile>(p); }

// Entries a real archive could hold; beyond this the central directory is hostile.
constexpr std::uint64_t kMaxEntries = 100000;

}  // namespace

// Accepts a name that stays a single file directly inside a folder: "a.xml" and "..a" pass, while
// "..", "a/b.xml", "C:x" and the empty name do not.
bool IsPlainEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; as unsigned they pass, so UTF-8 names are accepted.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

ZipReader::~ZipReader() { close(); }

// May be called repeatedly. The entries go together with the handle, so no index from an old
// archive stays valid.
void ZipReader::close() {
    if (m_zip != nullptr) unzClose(handle(m_zip));
    m_zip = nullptr;
    m_entries.clear();
}

// Drops the previous archive first, so a reader can be used again. On every failure the reader
// ends up closed and without entries, not with a partial list.
ZipResult ZipReader::open(const std::string& path) {
    close();
    m_zip = unzOpen64(path.c_str());
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    unz_global_info64 global{};
    // The count comes from the archive itself and bounds the loop below, so it is checked before
    // any entry is read.
    if (unzGetGlobalInfo64(handle(m_zip), &global) != UNZ_OK || global.number_entry > kMaxEntries) {
        close();
        return ZipResult::kReadFailed;
    }
    int r = unzGoToFirstFile(handle(m_zip));
    for (std::uint64_t i = 0; i < global.number_entry && r == UNZ_OK; ++i) {
        unz_file_info64 info{};
        // This first call passes no name buffer and just learns the name's length. The second call
        // fetches the name with one byte more for the terminator, which the resize then removes.
        if (unzGetCurrentFileInfo64(handle(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            close();
            return ZipResult::kReadFailed;
        }
        // The whole name, however long: a cut name could pass the checks that the real one fails.
        std::string name(static_cast<std::size_t>(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo64(handle(m_zip), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            close();
            return ZipResult::kReadFailed;
        }
        name.resize(static_cast<std::size_t>(info.size_filename));
        ZipEntry e;
        // Names are kept as they are, even ones that cannot be extracted; extractToFolder does the
        // checking.
        e.name = std::move(name);
        e.crc32 = static_cast<std::uint32_t>(info.crc);
        e.compressedSize = info.compressed_size;
        e.uncompressedSize = info.uncompressed_size;
        m_entries.push_back(std::move(e));
        r = unzGoToNextFile(handle(m_zip));
    }
    if (r != UNZ_OK && r != UNZ_END_OF_LIST_OF_FILE) {
        close();
        return ZipResult::kReadFailed;
    }
    return ZipResult::kOk;
}

// Checks that need no reading come first, so a refused entry leaves the folder untouched. An
// existing file of the same name is replaced, and writtenPath is set on success alone.
ZipResult ZipReader::extractToFolder(std::size_t index, const std::string& folder, std::string* writtenPath,
                                     std::uint64_t maxBytes) {
    if (m_zip == nullptr || index >= m_entries.size()) return ZipResult::kNoSuchEntry;
    const ZipEntry& entry = m_entries[index];
    if (!IsPlainEntryName(entry.name)) return ZipResult::kBadName;
    if (entry.uncompressedSize > maxBytes) return ZipResult::kTooLarge;
    // Walks from the first entry, as the position may be anywhere after an earlier call: index 3
    // takes three steps.
    if (unzGoToFirstFile(handle(m_zip)) != UNZ_OK) return ZipResult::kReadFailed;
    for (std::size_t i = 0; i < index; ++i)
        if (unzGoToNextFile(handle(m_zip)) != UNZ_OK) return ZipResult::kReadFailed;
    if (unzOpenCurrentFile(handle(m_zip)) != UNZ_OK) return ZipResult::kReadFailed;

    const std::string target = folder + "/" + entry.name;
    // The temporary file lies in the target folder because rename works within one file system.
    // mkstemp writes the final name into this string.
    std::string temp = folder + "/.unzip-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        unzCloseCurrentFile(handle(m_zip));
        return ZipResult::kWriteFailed;
    }
    ZipResult result = ZipResult::kOk;
    std::uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const int n = unzReadCurrentFile(handle(m_zip), buffer, sizeof buffer);
        if (n < 0) {
            result = ZipResult::kReadFailed;
            break;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The size checked above is what the archive states; this counts the bytes really
        // unpacked, and does so before writing, so no more than maxBytes reach the disk.
        if (total > maxBytes) {
            result = ZipResult::kTooLarge;
            break;
        }
        const char* p = buffer;
        std::size_t left = static_cast<std::size_t>(n);
        while (left > 0) {
            // write may take fewer bytes than asked, so the loop goes on with the rest. An
            // interrupted call is repeated; a result of 0 counts as failure, or the loop might not
            // end.
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                result = ZipResult::kWriteFailed;
                break;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        if (result != ZipResult::kOk) break;
    }
    // A CRC mismatch (UNZ_CRCERROR) is left to the caller, who compares the stored value with the file.
    const int closeResult = unzCloseCurrentFile(handle(m_zip));
    if (result == ZipResult::kOk && closeResult != UNZ_OK && closeResult != UNZ_CRCERROR) result = ZipResult::kReadFailed;
    // mkstemp creates the file readable by its owner alone; this gives it ordinary permissions
    // before it appears under its final name.
    if (::fchmod(fd, 0644) != 0 && result == ZipResult::kOk) result = ZipResult::kWriteFailed;
    // close stands first in the condition so that the descriptor is released after a failure too.
    // An earlier error keeps its own code.
    if (::close(fd) != 0 && result == ZipResult::kOk) result = ZipResult::kWriteFailed;
    if (result == ZipResult::kOk && std::rename(temp.c_str(), target.c_str()) != 0) result = ZipResult::kWriteFailed;
    if (result != ZipResult::kOk) {
        ::unlink(temp.c_str());
        return result;
    }
    if (writtenPath != nullptr) *writtenPath = target;
    return ZipResult::kOk;
}

}  // namespace orveld::zip
