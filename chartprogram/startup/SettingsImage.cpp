/*
 * Holds the settings as one fixed block of bytes and moves it between memory and the record file.
 * Typed reads and writes go through bounds-checked, little-endian access at field offsets, and the
 * text, array, sensor and ship functions are built on them. Reading a record prepares the block,
 * copies the file over it and then lets the CRC decide whether the content stays. Writing appends
 * the CRC of the block as four bytes. The main program and the set-up variants share the check but
 * differ in how they prepare the block and in the marker.
 */
#include "chartprogram/startup/SettingsImage.h"

#include "chartprogram/common/Crc32.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <type_traits>

namespace orveld {

namespace {

// Builds the value byte by byte, so the result depends neither on the machine's byte order nor on
// the alignment of p. The bytes 0x34, 0x12 give 0x1234.
template <class U>
U loadLittleEndian(const std::uint8_t* p) {
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return v;
}

template <class U>
void storeLittleEndian(std::uint8_t* p, U v) {
    for (std::size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Maps a field type to the unsigned integer of the same width that carries its bits. The
// specialisations are needed because std::make_unsigned does not accept floating-point types or
// bool.
template <class T>
struct Raw {
    using type = std::make_unsigned_t<T>;
};
template <>
struct Raw<float> {
    using type = std::uint32_t;
};
template <>
struct Raw<double> {
    using type = std::uint64_t;
};
template <>
struct Raw<bool> {
    using type = std::uint8_t;
};

SettingsImage g_settingsImage;

}  // namespace

template <class T>
T SettingsImage::read(std::size_t offset) const {
    // The remaining space is compared instead of offset + sizeof(T), which could wrap round for a
    // huge offset. A field that does not fit entirely reads as zero or false.
    if (offset > kSettingsImageSize || kSettingsImageSize - offset < sizeof(T)) return T{};
    using R = typename Raw<T>::type;
    const R raw = loadLittleEndian<R>(m_bytes.data() + offset);
    if constexpr (std::is_same_v<T, bool>) {
        // Any byte other than zero counts as true, while write() stores exactly 1 or 0.
        return raw != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        // The bit pattern is taken over unchanged; a cast would convert the integer's numeric
        // value instead.
        return std::bit_cast<T>(raw);
    } else {
        return static_cast<T>(raw);
    }
}

template <class T>
void SettingsImage::write(std::size_t offset, T value) {
    // Same test as in read(): a value that would cross the end of the block is dropped whole,
    // never stored in part.
    if (offset > kSettingsImageSize || kSettingsImageSize - offset < sizeof(T)) return;
    using R = typename Raw<T>::type;
    R raw;
    if constexpr (std::is_same_v<T, bool>) {
        raw = value ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        raw = std::bit_cast<R>(value);
    } else {
        raw = static_cast<R>(value);
    }
    storeLittleEndian<R>(m_bytes.data() + offset, raw);
}

// The template bodies are visible only in this source file, so each type used elsewhere must be
// instantiated here. A field of a new type needs a line in this list, or the program does not
// link.
#define ORVELD_SETTINGS_TYPE(T)                                          \
    template T SettingsImage::read<T>(std::size_t) const;               \
    template void SettingsImage::write<T>(std::size_t, T);
ORVELD_SETTINGS_TYPE(bool)
ORVELD_SETTINGS_TYPE(std::uint8_t)
ORVELD_SETTINGS_TYPE(std::int8_t)
ORVELD_SETTINGS_TYPE(std::int16_t)
ORVELD_SETTINGS_TYPE(std::uint16_t)
ORVELD_SETTINGS_TYPE(std::int32_t)
ORVELD_SETTINGS_TYPE(std::uint32_t)
ORVELD_SETTINGS_TYPE(float)
ORVELD_SETTINGS_TYPE(double)
#undef ORVELD_SETTINGS_TYPE

std::string SettingsImage::get(TextField f) const {
    if (f.offset >= kSettingsImageSize || f.size == 0) return {};
    const std::size_t size = std::min(f.size, kSettingsImageSize - f.offset);
    const auto* begin = m_bytes.data() + f.offset;
    // Text that fills its field without a zero byte is returned at full field length; the search
    // never runs into the next field.
    const auto* end = std::find(begin, begin + size, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

void SettingsImage::set(TextField f, std::string_view value) {
    if (f.offset >= kSettingsImageSize || f.size == 0) return;
    const std::size_t size = std::min(f.size, kSettingsImageSize - f.offset);
    auto* dst = m_bytes.data() + f.offset;
    // Clearing the whole field first removes the tail of a longer earlier text and leaves a
    // closing zero. A field of 10 bytes therefore takes at most 9 characters. It also makes equal
    // texts give equal bytes, and so the same CRC.
    std::memset(dst, 0, size);
    // Cut at the field size and at an embedded zero byte, which would end the text anyway.
    value = value.substr(0, std::min(value.size(), size - 1));
    value = value.substr(0, std::min(value.size(), value.find('\0')));
    std::memcpy(dst, value.data(), value.size());
}

// Elements are counted from 1 and lie back to back: with a size of 16, element 3 starts 32 bytes
// after the array's offset. An index outside 1 to count gives an empty text.
std::string SettingsImage::get(TextFieldArray f, int index) const {
    if (index < 1 || index > f.count) return {};
    return get(TextField{f.offset + f.size * static_cast<std::size_t>(index - 1), f.size});
}

void SettingsImage::set(TextFieldArray f, int index, std::string_view value) {
    if (index < 1 || index > f.count) return;
    set(TextField{f.offset + f.size * static_cast<std::size_t>(index - 1), f.size}, value);
}

SensorSlot SettingsImage::sensorSlot(int slot) const {
    if (slot < 1 || slot > kSensorSlotCount) return {};
    return SensorSlot{get(SettingsFields::sensor_port, slot), get(SettingsFields::sensor_id, slot),
                      get(SettingsFields::sensor_txt, slot)};
}

// A slot number outside 1 to kSensorSlotCount changes nothing, matching sensorSlot(), which
// returns a default slot for it.
void SettingsImage::setSensorSlot(int slot, const SensorSlot& value) {
    if (slot < 1 || slot > kSensorSlotCount) return;
    set(SettingsFields::sensor_port, slot, value.port);
    set(SettingsFields::sensor_id, slot, value.sentenceId);
    set(SettingsFields::sensor_txt, slot, value.description);
}

// Copies field by field and must stay paired with setShipData(): a member added to ShipData needs
// a line in both, or it is lost on the way through the image.
ShipData SettingsImage::shipData() const {
    namespace F = SettingsFields;
    ShipData d;
    d.boat_length = get(F::boat_length);
    d.boat_width = get(F::boat_width);
    d.alarm_com_type = get(F::alarm_com_type);
    d.boat_height = get(F::boat_height);
    d.conn_bow = get(F::conn_bow);
    d.conn_stbd = get(F::conn_stbd);
    d.conn_height = get(F::conn_height);
    d.gps_bow1 = get(F::gps_bow1);
    d.gps_stbd1 = get(F::gps_stbd1);
    d.gps_bow2 = get(F::gps_bow2);
    d.gps_stbd2 = get(F::gps_stbd2);
    d.dpt_bow = get(F::dpt_bow);
    d.radar_bow1 = get(F::radar_bow1);
    d.radar_stbd1 = get(F::radar_stbd1);
    d.radar_bow2 = get(F::radar_bow2);
    d.radar_stbd2 = get(F::radar_stbd2);
    d.screen_size = get(F::screen_size);
    d.ais_active = get(F::ais_active);
    d.name = get(F::name);
    d.mmsi = get(F::mmsi);
    return d;
}

void SettingsImage::setShipData(const ShipData& d) {
    namespace F = SettingsFields;
    set(F::boat_length, d.boat_length);
    set(F::boat_width, d.boat_width);
    set(F::alarm_com_type, d.alarm_com_type);
    set(F::boat_height, d.boat_height);
    set(F::conn_bow, d.conn_bow);
    set(F::conn_stbd, d.conn_stbd);
    set(F::conn_height, d.conn_height);
    set(F::gps_bow1, d.gps_bow1);
    set(F::gps_stbd1, d.gps_stbd1);
    set(F::gps_bow2, d.gps_bow2);
    set(F::gps_stbd2, d.gps_stbd2);
    set(F::dpt_bow, d.dpt_bow);
    set(F::radar_bow1, d.radar_bow1);
    set(F::radar_stbd1, d.radar_stbd1);
    set(F::radar_bow2, d.radar_bow2);
    set(F::radar_stbd2, d.radar_stbd2);
    set(F::screen_size, d.screen_size);
    set(F::ais_active, d.ais_active);
    set(F::name, d.name);
    set(F::mmsi, d.mmsi);
}

std::string SettingsImage::flagsText(FieldArray<bool> f) const {
    std::string text;
    // A negative count would turn into an enormous size in the cast, hence the lower limit of 0.
    text.reserve(static_cast<std::size_t>(std::max(f.count, 0)));
    for (int k = 1; k <= f.count; ++k) text.push_back(get(f, k) ? '1' : '0');
    return text;
}

// Sets every flag of the array, not just those the text covers. With 5 flags, "101" sets flags 1
// and 3 and clears 2, 4 and 5; characters beyond the count are ignored.
void SettingsImage::setFlagsFromText(FieldArray<bool> f, std::string_view text) {
    for (int k = 1; k <= f.count; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        set(f, k, i < text.size() && text[i] == '1');
    }
}

SettingsImage& settingsImage() { return g_settingsImage; }

void resetSettingsImageForTesting() { g_settingsImage.clear(); }

// Covers the whole block but not the four CRC bytes that follow it in the file. Any change to the
// image, even in a byte no field uses, changes the result.
std::uint32_t settingsCrc(const SettingsImage& image) {
    return crc32Over(image.data(), kSettingsImageSize, kSettingsCrcStart);
}

namespace {

// Used only when no record file exists, on top of startFresh(), so the preset MMSI is already in
// place.
void applyFreshInstallationDefaults(SettingsImage& image) {
    namespace F = SettingsFields;
    image.set(F::boat_length, std::int16_t{100});
    image.set(F::boat_width, std::int16_t{25});
    image.set(F::boat_transducer, std::int32_t{0});
    applyRecordOnlyDefaults(image);
}

}  // namespace

// Overwrites these fields whatever they hold, so values read from a record must not be in the
// image yet if they are to survive.
void applyRecordOnlyDefaults(SettingsImage& image) {
    namespace F = SettingsFields;
    image.set(F::navtex_show_all, true);
    image.set(F::navtex_subjects, std::uint32_t{31});
    image.set(F::navtex_frequencies, std::uint32_t{7});
    // The AIS and radar targets are shown from the first start: a bridge display that hides them until
    // someone finds the buttons would hide the traffic.
    image.set(F::ais_button_down, true);
    image.set(F::radar_target1_button_down, true);
    image.set(F::radar_target2_button_down, true);
}

namespace {

// SaveSettings() skips its work while the MMSI is the preset, so an image left in this state is
// not written by it.
void startFresh(SettingsImage& image) {
    image.clear();
    image.set(SettingsFields::mmsi, kPresetMmsi);
}

// The CRC check and the mismatch rule over a block that the reader has prepared.
SettingsRecordStatus checkRecordBytes(SettingsImage& image, std::string_view bytes, bool mainSettingsExists) {
    const std::size_t blockBytes = std::min(bytes.size(), kSettingsImageSize);
    // A short file is read as far as it goes; the rest of the block keeps what the reader put there.
    std::memcpy(image.data(), bytes.data(), blockBytes);
    // Computed over the image after the copy, so for a short file it includes the part the reader
    // prepared.
    const std::uint32_t computed = settingsCrc(image);
    bool crcMatches = false;
    // The stored CRC lies behind the block, lowest byte first: 78 56 34 12 is 0x12345678. A file
    // too short to contain it counts as a mismatch, whatever its content.
    if (bytes.size() >= kSettingsRecordSize) {
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[kSettingsImageSize + i])) << (8 * i);
        crcMatches = stored == computed;
    }
    if (crcMatches) return SettingsRecordStatus::Valid;
    // Without a settings file there is no other source for the values, so the block is kept
    // despite the mismatch.
    if (!mainSettingsExists) return SettingsRecordStatus::BadCrcKept;
    // The settings file provides what it mirrors; keep the sixth network link's address, which the
    // settings file does not always carry.
    const std::string link6 = image.get(SettingsFields::tcp_adr, 6);
    image.clear();
    image.set(SettingsFields::tcp_adr, 6, link6);
    return SettingsRecordStatus::BadCrcDiscarded;
}

// Reads the file's bytes (at most a whole record); false when it cannot be read.
bool readRecordFileBytes(const std::filesystem::path& recordFile, std::string& bytes) {
    std::ifstream in(recordFile, std::ios::binary);
    if (!in) return false;
    bytes.assign(kSettingsRecordSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early on a short file sets the stream's fail state but not bad(), so it is
    // not an error here.
    if (in.bad()) return false;
    // The length must be the count really read, as checkRecordBytes() tells from it whether the
    // CRC was there. A longer file is cut at kSettingsRecordSize.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

}  // namespace

// The preset MMSI put in first survives only where the copied bytes do not reach that field and
// the block is kept.
SettingsRecordStatus readSettingsRecordBytes(SettingsImage& image, std::string_view bytes,
                                             bool mainSettingsExists) {
    startFresh(image);
    return checkRecordBytes(image, bytes, mainSettingsExists);
}

// Differs from readSettingsRecordBytes() only in the preparation: the block is just cleared,
// without the preset MMSI.
SettingsRecordStatus readSetupSettingsRecordBytes(SettingsImage& image, std::string_view bytes,
                                                  bool mainSettingsExists) {
    image.clear();
    return checkRecordBytes(image, bytes, mainSettingsExists);
}

SettingsRecordStatus readSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile,
                                        bool mainSettingsExists) {
    std::error_code ec;
    // With an error_code, exists() returns false on an error instead of throwing, so a path that
    // cannot be examined is treated like a missing file.
    if (!std::filesystem::exists(recordFile, ec)) {
        startFresh(image);
        applyFreshInstallationDefaults(image);
        return SettingsRecordStatus::Missing;
    }
    std::string bytes;
    if (!readRecordFileBytes(recordFile, bytes)) {
        // Unlike a missing file, an unreadable one leaves a cleared image without the preset MMSI
        // or the installation defaults; callers can tell the two apart by the status.
        image.clear();
        return SettingsRecordStatus::ReadFailed;
    }
    return readSettingsRecordBytes(image, bytes, mainSettingsExists);
}

// For a missing file the image stays cleared and gets no defaults, in contrast to
// readSettingsRecord().
SettingsRecordStatus readSetupSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile,
                                             bool mainSettingsExists) {
    image.clear();
    std::error_code ec;
    if (!std::filesystem::exists(recordFile, ec)) return SettingsRecordStatus::Missing;
    std::string bytes;
    if (!readRecordFileBytes(recordFile, bytes)) {
        image.clear();
        return SettingsRecordStatus::ReadFailed;
    }
    return readSetupSettingsRecordBytes(image, bytes, mainSettingsExists);
}

// Leaves the image unchanged: the marker field goes out as it stands, whereas
// settingsRecordBytes() sets it first.
std::string setupSettingsRecordBytes(const SettingsImage& image) {
    std::string bytes(reinterpret_cast<const char*>(image.data()), kSettingsImageSize);
    const std::uint32_t crc = settingsCrc(image);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFU));
    return bytes;
}

bool writeSetupSettingsRecord(const SettingsImage& image, const std::filesystem::path& recordFile, std::string* error) {
    return os::writeFileAtomically(recordFile, setupSettingsRecordBytes(image), error);
}

std::string settingsRecordBytes(SettingsImage& image) {
    // The marker is set in the caller's image, and before both the copy and the CRC. Set between
    // them, it would make the CRC disagree with the bytes written, and the next start would reject
    // the record.
    image.set(SettingsFields::marker, kSettingsMarker);
    std::string bytes(reinterpret_cast<const char*>(image.data()), kSettingsImageSize);
    const std::uint32_t crc = settingsCrc(image);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFU));
    return bytes;
}

bool writeSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile, std::string* error) {
    return os::writeFileAtomically(recordFile, settingsRecordBytes(image), error);
}

}  // namespace orveld
