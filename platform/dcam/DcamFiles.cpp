/*
 * Reads and writes the control's files and checks that forecast data is made of whole GRIB
 * messages. Text documents go out through WriteUtf16Document, which encodes them and hands the
 * bytes to WriteFileAtomically. GribStreamCheck takes data in slices of any size, carrying a
 * partly read header, the bytes left in the message and its last four bytes from one feed() to the
 * next; finish() then gives the verdict. CheckGribFile and CheckGribBytes run that same check over
 * a file and over bytes in memory.
 */
#include "platform/dcam/DcamFiles.h"

#include "platform/dcam/DcamXml.h"

#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace orveld::dcam {

namespace fs = std::filesystem;

// The buffer is sized from the file's length as first seen: a file that shrinks meanwhile gives a
// shorter text, and one that grows is cut at the old length.
std::optional<std::string> ReadWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

// QSaveFile keeps the bytes in its temporary file until commit(), so each early return leaves the
// old file at path as it was. The folder must exist already.
bool WriteFileAtomically(const fs::path& path, std::string_view bytes, bool ownerOnly) {
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set before the first byte is written rather than after, when others could already have read
    // the contents.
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
    // Low byte first, as the mark FF FE announces: U+00E9 becomes E9 00.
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
    // The copy has to lie in the target's own folder, because only a rename within one file system
    // replaces the target in one step.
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
    // The target is in place by now, so a source that cannot be removed still counts as moved and
    // stays behind.
    fs::remove(source, ec);
    return true;
}

namespace {

// Length of the GRIB message whose first 16 bytes are h; 0 when they do not start one.
std::uint64_t MessageLength(const unsigned char* h) {
    if (std::memcmp(h, "GRIB", 4) != 0) return 0;
    const int edition = h[7];
    // Edition 1 keeps the length in three bytes, highest first: 00 01 2C is 300. Edition 2 uses
    // eight bytes from offset 8.
    if (edition == 1) return (std::uint64_t{h[4]} << 16) | (std::uint64_t{h[5]} << 8) | h[6];
    if (edition == 2) {
        std::uint64_t len = 0;
        for (int i = 8; i < 16; ++i) len = (len << 8) | h[i];
        return len;
    }
    return 0;
}

}  // namespace

void GribStreamCheck::feed(const char* data, std::size_t size) {
    m_total += size;
    while (size > 0 && m_error.empty()) {
        if (m_remaining == 0) {
            const std::size_t take = std::min(size, sizeof m_header - m_headerHave);
            std::memcpy(m_header + m_headerHave, data, take);
            m_headerHave += take;
            data += take;
            size -= take;
            if (m_headerHave < sizeof m_header) return;
            const std::uint64_t len = MessageLength(m_header);
            if (len == 0) {
                m_error = "The forecast data holds something other than GRIB messages.";
            } else if (len < 20) {
                // Header and end mark alone take 16 + 4 bytes; refusing less also keeps the
                // subtraction below from wrapping.
                m_error = "A GRIB message of the forecast data is not whole.";
            } else {
                m_remaining = len - sizeof m_header;
                m_headerHave = 0;
                m_tailHave = 0;
            }
            continue;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_remaining));
        // Keep the last four bytes of the message seen so far.
        if (take >= 4) {
            std::memcpy(m_tail, data + take - 4, 4);
            m_tailHave = 4;
        } else {
            // A slice under four bytes shifts the tail along: with "abcd" held, an "e" leaves
            // "bcde", so an end mark split between slices is still recognised.
            for (std::size_t i = 0; i < take; ++i) {
                if (m_tailHave == 4) {
                    std::memmove(m_tail, m_tail + 1, 3);
                    m_tailHave = 3;
                }
                m_tail[m_tailHave++] = data[i];
            }
        }
        data += take;
        size -= take;
        m_remaining -= take;
        if (m_remaining == 0 && (m_tailHave < 4 || std::memcmp(m_tail, "7777", 4) != 0)) {
            m_error = "A GRIB message of the forecast data is not whole.";
        }
    }
}

std::string GribStreamCheck::finish() const {
    if (!m_error.empty()) return m_error;
    if (m_total == 0) return "The data centre sent no forecast data.";
    if (m_remaining != 0 || m_headerHave != 0) return "The forecast data ends inside a GRIB message.";
    return {};
}

std::string CheckGribFile(const fs::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "The forecast file cannot be read.";
    if (size > maxBytes) return "The forecast file is larger than 512 MB.";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "The forecast file cannot be read.";
    GribStreamCheck check;
    std::vector<char> buf(1 << 20);
    // The last read usually comes up short and ends the loop, but its gcount() bytes are still fed
    // first.
    while (in && !check.failed()) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        check.feed(buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return "The forecast file cannot be read.";
    return check.finish();
}

std::string CheckGribBytes(std::string_view bytes) {
    GribStreamCheck check;
    check.feed(bytes.data(), bytes.size());
    return check.finish();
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
        // The cut above counts bytes and may split a UTF-8 character; the trip through QString
        // replaces such a fragment, so the result is valid UTF-8.
        if (!line.empty()) return QString::fromUtf8(line).toUtf8().toStdString();
        start = end + 1;
    }
    return {};
}

}  // namespace orveld::dcam
