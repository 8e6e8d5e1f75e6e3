#include "platform/zip/ZipWriter.h"

#include <minizip/zip.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace orveld::zip {

namespace {

zipFile handle(void* p) { return static_cast<zipFile>(p); }

// minizip takes the entry's length as a 32-bit count per call.
constexpr std::size_t kChunk = 1u << 20;

}  // namespace

ZipWriter::~ZipWriter() { abandon(); }

void ZipWriter::abandon() {
    if (m_zip != nullptr) zipClose(handle(m_zip), nullptr);
    m_zip = nullptr;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
    m_target.clear();
    m_failed = false;
}

ZipResult ZipWriter::open(const std::string& path) {
    abandon();
    m_target = path;
    m_temp = path + ".zip-XXXXXX";
    const int fd = ::mkstemp(m_temp.data());
    if (fd < 0) {
        m_temp.clear();
        return ZipResult::kOpenFailed;
    }
    (void)::fchmod(fd, 0644);
    ::close(fd);
    m_zip = zipOpen64(m_temp.c_str(), APPEND_STATUS_CREATE);
    if (m_zip == nullptr) {
        abandon();
        return ZipResult::kOpenFailed;
    }
    return ZipResult::kOk;
}

ZipResult ZipWriter::addBytes(std::string_view entryName, std::string_view bytes) {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    if (!IsPlainEntryName(entryName)) return ZipResult::kBadName;
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&now, &tm) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
    }
    const std::string name(entryName);
    if (zipOpenNewFileInZip64(handle(m_zip), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() >= 0xFFFFFFFFu ? 1 : 0) != ZIP_OK) {
        m_failed = true;
        return ZipResult::kWriteFailed;
    }
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        if (zipWriteInFileInZip(handle(m_zip), bytes.data() + at, static_cast<unsigned>(n)) != ZIP_OK) {
            zipCloseFileInZip(handle(m_zip));
            m_failed = true;
            return ZipResult::kWriteFailed;
        }
    }
    if (zipCloseFileInZip(handle(m_zip)) != ZIP_OK) {
        m_failed = true;
        return ZipResult::kWriteFailed;
    }
    return ZipResult::kOk;
}

ZipResult ZipWriter::addFile(std::string_view entryName, const std::string& sourcePath) {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    if (!IsPlainEntryName(entryName)) return ZipResult::kBadName;
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return ZipResult::kReadFailed;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ZipResult::kReadFailed;
    return addBytes(entryName, bytes);
}

ZipResult ZipWriter::commit() {
    if (m_zip == nullptr) return ZipResult::kOpenFailed;
    const int closed = zipClose(handle(m_zip), nullptr);
    m_zip = nullptr;
    if (closed != ZIP_OK || m_failed) {
        abandon();
        return ZipResult::kWriteFailed;
    }
    FILE* f = std::fopen(m_temp.c_str(), "rb+");
    const bool synced = f != nullptr && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    if (f != nullptr) std::fclose(f);
    if (!synced || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        abandon();
        return ZipResult::kWriteFailed;
    }
    m_temp.clear();
    m_target.clear();
    return ZipResult::kOk;
}

}  // namespace orveld::zip
