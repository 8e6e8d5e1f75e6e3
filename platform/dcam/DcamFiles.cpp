#include "platform/dcam/DcamFiles.h"

#include "platform/dcam/DcamXml.h"

#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <cstring>
#include <fstream>
#include <iterator>

namespace orveld::dcam {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, bool ownerOnly) {
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (ownerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteUtf16Document(const fs::path& path, std::string_view utf8) {
    const std::u16string text = ToUtf16(utf8);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return WriteFileAtomically(path, bytes);
}

bool MoveFileInto(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::rename(source, target, ec);
    if (!ec) return true;
    // Another file system: copy beside the target, then rename over it.
    fs::path temp = target;
    temp += ".part";
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    fs::remove(source, ec);
    return true;
}

namespace {

// Length of the GRIB message starting at header (16 bytes available), 0 when the header is not one.
std::uint64_t MessageLength(const unsigned char* h) {
    if (std::memcmp(h, "GRIB", 4) != 0) return 0;
    const int edition = h[7];
    if (edition == 1) return (std::uint64_t{h[4]} << 16) | (std::uint64_t{h[5]} << 8) | h[6];
    if (edition == 2) {
        std::uint64_t len = 0;
        for (int i = 8; i < 16; ++i) len = (len << 8) | h[i];
        return len;
    }
    return 0;
}

}  // namespace

std::string CheckGribFile(const fs::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "The forecast file cannot be read.";
    if (size > maxBytes) return "The forecast file is larger than 512 MB.";
    if (size == 0) return "The data centre sent no forecast data.";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "The forecast file cannot be read.";
    std::uint64_t pos = 0;
    while (pos < size) {
        unsigned char header[16] = {};
        if (size - pos < 16) return "The forecast file ends inside a GRIB message.";
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(header), 16)) return "The forecast file cannot be read.";
        const std::uint64_t len = MessageLength(header);
        if (len == 0) return "The forecast file holds something other than GRIB messages.";
        if (len < 20 || len > size - pos) return "The forecast file ends inside a GRIB message.";
        char tail[4] = {};
        in.seekg(static_cast<std::streamoff>(pos + len - 4));
        if (!in.read(tail, 4)) return "The forecast file cannot be read.";
        if (std::memcmp(tail, "7777", 4) != 0) return "A GRIB message of the forecast file is not whole.";
        pos += len;
    }
    return {};
}

std::string CheckGribBytes(std::string_view bytes) {
    std::uint64_t pos = 0;
    if (bytes.empty()) return "The data centre sent no forecast data.";
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 16) return "The forecast data ends inside a GRIB message.";
        const std::uint64_t len = MessageLength(reinterpret_cast<const unsigned char*>(bytes.data() + pos));
        if (len == 0) return "The forecast data holds something other than GRIB messages.";
        if (len < 20 || len > bytes.size() - pos) return "The forecast data ends inside a GRIB message.";
        if (bytes.substr(pos + len - 4, 4) != "7777") return "A GRIB message of the forecast data is not whole.";
        pos += len;
    }
    return {};
}

std::string FirstLineOf(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line;
        for (std::size_t i = start; i < end && line.size() < 200; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 && c != 0x7F) line.push_back(static_cast<char>(c));
            else if (c == '\t') line.push_back(' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::size_t lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        line.erase(0, lead);
        if (!line.empty()) return QString::fromUtf8(line).toUtf8().toStdString();
        start = end + 1;
    }
    return {};
}

}  // namespace orveld::dcam
