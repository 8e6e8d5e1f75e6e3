/*
 * Reads named pictures out of a single archive file and writes such archives. The two loaders
 * share loadBitmap, which gets an entry's bytes from ReadSkinArchiveEntry and decodes them, and
 * they touch their target only after both steps succeed. The reader opens the file anew on each
 * call and keeps nothing between calls. Reader and writer must agree on byte order, record layout
 * and the name key, so a change to one needs the same change in the other.
 */
#include "chartprogram/presentation/SkinArchive.h"

#include <cstring>
#include <fstream>
#include <limits>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/os/Paths.h"

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Builds the value byte by byte in the unsigned type, so the result does not depend on the host's
// byte order: 33 75 02 00 gives 0x00027533.
template <class T>
T littleEndian(const std::uint8_t* p)
{
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
    return static_cast<T>(v);
}

template <class T>
void putLittleEndian(std::string& out, T value)
{
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Succeeds only when all n bytes were read. The state is cleared first because a stream that
// failed in an earlier read would refuse the seek and the new read.
bool readAt(std::ifstream& in, std::int64_t offset, void* out, std::size_t n)
{
    in.clear();
    in.seekg(offset);
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return in.good() || (in.eof() && static_cast<std::size_t>(in.gcount()) == n);
}

// The entry's data as a bitmap; result 0 or the failure.
std::int32_t loadBitmap(const std::string& archive, const std::string& entry, QImage& image)
{
    if (archive.empty()) return kSkinFileNotFound;
    if (entry.empty()) return kSkinNameNotFound;
    std::int32_t length = 0;
    std::vector<std::uint8_t> data;
    // A failure here is passed on unchanged, so callers can tell a missing archive or entry from
    // data that is no bitmap.
    const std::int32_t result = ReadSkinArchiveEntry(archive, entry, length, data);
    if (result != kSkinOk) return result;
    // The panels' pictures are Windows bitmaps; data that is no bitmap leaves the target as it was.
    if (!image.loadFromData(data.data(), static_cast<int>(data.size()), "BMP")) return kSkinInvalidData;
    return kSkinOk;
}

}  // namespace

// Checks the header, loads the whole offset table, then walks the records in table order until a
// name matches. The length and data arguments are written only on success.
std::int32_t ReadSkinArchiveEntry(const std::string& archive, const std::string& entry, std::int32_t& length,
                                  std::vector<std::uint8_t>& data)
{
    if (archive.empty()) return kSkinFileNotFound;
    const fs::path file = os::mapPath(archive);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return kSkinFileNotFound;
    const auto fileSize = fs::file_size(file, ec);
    if (ec) return kSkinFileNotFound;
    std::ifstream in(file, std::ios::binary);
    if (!in) return kSkinFileNotFound;
    const auto size = static_cast<std::int64_t>(fileSize);

    std::uint8_t header[8];
    // The size test and the read come before the comparison, so the magic is never taken from
    // unfilled bytes.
    if (size < 4 || !readAt(in, 0, header, 4) || littleEndian<std::uint32_t>(header) != kSkinArchiveMagic) return kSkinInvalidData;
    if (size < 8 || !readAt(in, 4, header + 4, 4)) return kSkinInvalidData;
    const std::int32_t count = littleEndian<std::int32_t>(header + 4);
    if (count <= 0) return kSkinNameNotFound;
    // The offset table must lie within the file.
    if (count > (size - 8) / 8) return kSkinInvalidData;
    // The check above bounds this allocation: a file of 100 bytes admits at most (100 - 8) / 8 =
    // 11 entries, a table of 88 bytes.
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * 8);
    if (!readAt(in, 8, table.data(), table.size())) return kSkinInvalidData;

    for (std::int32_t i = 0; i < count; ++i) {
        const auto offset = littleEndian<std::int64_t>(table.data() + 8 * static_cast<std::size_t>(i));
        // A record that does not fit the file ends the search.
        if (offset < 0 || offset > size - 8) break;
        std::uint8_t lengths[8];
        if (!readAt(in, offset, lengths, 8)) break;
        const std::int32_t dataLength = littleEndian<std::int32_t>(lengths);
        const std::int32_t nameLength = littleEndian<std::int32_t>(lengths + 4);
        // Limits are found by subtracting from the file size, so a huge stored offset or length
        // cannot overflow a sum. The offset check keeps this at 0 or more.
        const std::int64_t afterLengths = size - offset - 8;
        if (nameLength < 0 || nameLength > afterLengths) break;
        std::string name(static_cast<std::size_t>(nameLength), '\0');
        if (nameLength > 0 && !readAt(in, offset + 8, name.data(), name.size())) break;
        // The name ends at its first zero byte as stored.
        name.resize(std::strlen(name.c_str()));
        // Decoding must follow the cut at the zero byte, as it changes which bytes are zero. A
        // stored 0xE6 becomes 0x41, "A".
        for (char& c : name) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kSkinNameKey);
        if (name != entry) continue;
        // The data length is checked only for the matching record; a bad one in a record passed
        // over does not stop the search.
        if (dataLength < 0 || dataLength > afterLengths - nameLength) break;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(dataLength));
        // The position uses the stored name length, not name.size(), which the cut at a zero byte
        // may have made smaller.
        if (dataLength > 0 && !readAt(in, offset + 8 + nameLength, bytes.data(), bytes.size())) break;
        data = std::move(bytes);
        length = dataLength;
        return kSkinOk;
    }
    return kSkinNameNotFound;
}

std::int32_t LoadSkinImage(QLabel* image, const std::string& archive, const std::string& entry)
{
    if (!image) return kSkinInvalidHandle;
    QImage bitmap;
    const std::int32_t result = loadBitmap(archive, entry, bitmap);
    // The control gets the picture only on success, so a failed load leaves the old one showing.
    if (result == kSkinOk) image->setPixmap(QPixmap::fromImage(bitmap));
    return result;
}

std::int32_t LoadSkinGraphic(QImage* graphic, const std::string& archive, const std::string& entry)
{
    if (!graphic) return kSkinInvalidHandle;
    QImage bitmap;
    const std::int32_t result = loadBitmap(archive, entry, bitmap);
    if (result == kSkinOk) *graphic = std::move(bitmap);
    return result;
}

// Builds the whole archive in memory and writes it at the end, so a rejected entry returns before
// the file is touched. Equal names are accepted, though the reader will find only the first.
bool WriteSkinArchive(const fs::path& file, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
                      std::string* error)
{
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    // Keeps the entry count, and the table's size of 8 bytes per entry, within a 32-bit signed
    // integer.
    if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 8))
        return fail("too many entries");
    std::string records;
    std::vector<std::int64_t> offsets;
    const std::int64_t tableEnd = 8 + 8 * static_cast<std::int64_t>(entries.size());
    for (const auto& [name, bytes] : entries) {
        if (name.empty()) return fail("an entry needs a name");
        // A name byte equal to the key would be stored as zero, which the reader takes as the end
        // of the name.
        for (char c : name)
            if (c == '\0' || static_cast<std::uint8_t>(c) == kSkinNameKey)
                return fail("the name \"" + name + "\" holds a byte that cannot be stored");
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
            name.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return fail("the entry \"" + name + "\" is too large");
        // Offsets count from the start of the file. With two entries the table ends at 8 + 16 =
        // 24, the first offset; if that record has a 2-byte name and 10 data bytes it takes 20
        // bytes, and the second offset is 44.
        offsets.push_back(tableEnd + static_cast<std::int64_t>(records.size()));
        putLittleEndian(records, static_cast<std::int32_t>(bytes.size()));
        putLittleEndian(records, static_cast<std::int32_t>(name.size()));
        for (char c : name) records += static_cast<char>(static_cast<std::uint8_t>(c) ^ kSkinNameKey);
        records.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::string out;
    putLittleEndian(out, kSkinArchiveMagic);
    putLittleEndian(out, static_cast<std::int32_t>(entries.size()));
    for (std::int64_t o : offsets) putLittleEndian(out, o);
    out += records;
    std::string why;
    if (!os::writeFileAtomically(file, out, &why)) return fail(why);
    return true;
}

}  // namespace orveld
