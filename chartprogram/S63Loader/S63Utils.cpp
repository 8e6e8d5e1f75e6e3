/*
 * Converts and checks the small pieces of text found on S-63 media, and guards the folders the
 * import works in. The text helpers keep no state and report bad input through a result code, an
 * empty value or a fallback. ClearFolder is the one that changes the disk: it first rejects
 * protected paths and links, then either creates the folder or lets clearContents empty it depth
 * first. IsInsideFolder answers the related question of whether a path stays below a given folder,
 * comparing resolved paths.
 */
#include "chartprogram/S63Loader/S63Utils.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Gives 0 to 15, or -1 for other characters, which HexTextToBytes tests before combining two
// digits; 'c' gives 'c' - 'a' + 10 = 12.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// First test shared by the name checks: at least 12 characters, "." fourth from the end, and the last
// three characters a whole number.
bool looksLikeCellFile(std::string_view name) {
    // This minimum also covers the callers, which read characters 2 and 3 without a length check
    // of their own.
    if (name.size() < 12) return false;
    if (name[name.size() - 4] != '.') return false;
    // The cast matters: std::isdigit is undefined for a negative char, which bytes above 0x7F can
    // be.
    for (std::size_t i = name.size() - 3; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// kDigits and kLetters are paired by position and must stay equally long: '8' and 'P' both stand
// at index 6. There is no '7', so a name with that digit is passed through unchanged.
constexpr char kDigits[] = "12345689";
constexpr char kLetters[] = "IJKLMNPQ";

char mapChar(char c, const char* from, const char* to) {
    for (int i = 0; from[i] != '\0'; ++i)
        if (from[i] == c) return to[i];
    return c;
}

// A third character not found in from is kept, so a name already in the wanted form comes back as
// it was: "GBQ00001" stays the same in CellNameDigitToLetter.
std::string mapThirdCharacter(std::string_view name, const char* from, const char* to) {
    if (name.size() != 8) return {};
    std::string out(name);
    out[2] = mapChar(out[2], from, to);
    return out;
}

// Makes a file or folder writable by its owner before it is removed (the Windows read-only attribute).
void makeOwnerWritable(const fs::path& p, bool folder) {
    // The error is dropped here because the fs::remove that follows fails and reports it if the
    // change was needed.
    std::error_code ec;
    auto perms = fs::perms::owner_write | fs::perms::owner_read;
    if (folder) perms |= fs::perms::owner_exec;
    fs::permissions(p, perms, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

// Empties folder but leaves folder itself in place; the caller one level up removes it. The first
// failure stops the work, and entries already removed stay removed.
int clearContents(const fs::path& folder, int depth) {
    // Deeper than any working folder the import builds: a loop of folders would end here.
    if (depth > 64) return s63::kCritical;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return s63::kCritical;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return s63::kCritical;
        const fs::path entry = it->path();
        const auto status = fs::symlink_status(entry, ec);
        if (ec) return s63::kCritical;
        if (fs::is_directory(status)) {
            // Must come before the recursion: on POSIX systems, removing entries needs write and
            // execute rights on the folder that holds them.
            makeOwnerWritable(entry, true);
            const int r = clearContents(entry, depth + 1);
            if (r < 0) return r;
            // fs::remove returns false without an error when the entry was already gone, and that
            // counts as a failure too.
            if (!fs::remove(entry, ec) || ec) return s63::kCritical;
        } else {
            // Files, links (removed themselves, never followed) and anything else.
            if (!fs::is_symlink(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
                makeOwnerWritable(entry, false);
            if (!fs::remove(entry, ec) || ec) return s63::kCritical;
        }
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so its
    // error has to be tested here.
    if (ec) return s63::kCritical;
    return 0;
}

// Works on resolved paths, so "..", links and relative spellings of a protected folder are
// recognised. A folder that cannot be resolved counts as protected.
bool isProtectedFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    if (ec) return true;
    if (canonical == canonical.root_path()) return true;
    const fs::path program = fs::weakly_canonical(os::programFolder(), ec);
    if (!ec && canonical == program) return true;
    // A folder that holds the program folder would take it along.
    if (!ec) {
        // With the program in /opt/app/bin, /opt gives "app/bin" and is refused, while
        // /opt/app/bin/work gives ".." and is allowed.
        const auto rel = program.lexically_relative(canonical);
        if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
}

}  // namespace

int HexTextToBytes(std::string_view text, ByteString* bytes) {
    if (bytes == nullptr) return s63::kInvalidArgument;
    if (text.size() % 2 != 0) return s63::kInvalidArgument;
    bytes->clear();
    if (text.empty()) return 0;
    std::string stripped;
    stripped.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '.') stripped.push_back(c);
    const std::size_t count = stripped.size() / 2;
    bytes->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = hexDigit(stripped[2 * i]);
        const int lo = hexDigit(stripped[2 * i + 1]);
        // On -3 the vector already has its full size, with zeros from the bad pair on, so use its
        // content only after a 0.
        if (hi < 0 || lo < 0) return s63::kException;
        (*bytes)[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return 0;
}

int BytesToHexText(const ByteString& bytes, std::string* text, bool group) {
    if (text == nullptr) return s63::kInvalidArgument;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 2 + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
        // The blank follows every complete pair, the last one too: four bytes give "0A1B 2C3D "
        // with a blank at the end.
        if (group && i % 2 == 1) out.push_back(' ');
    }
    *text = std::move(out);
    return 0;
}

bool IsLetterBandCellFile(std::string_view fileName) {
    if (!looksLikeCellFile(fileName)) return false;
    const char c = fileName[2];
    for (const char* l = kLetters; *l != '\0'; ++l)
        if (*l == c) return true;
    return false;
}

bool IsAioCellFile(std::string_view fileName) {
    if (!looksLikeCellFile(fileName)) return false;
    if (fileName.substr(2, 2) == "80") return true;
    // P and Q also satisfy IsLetterBandCellFile, so for "GBP00001.000" both checks are true and a
    // caller using both must choose their order.
    return fileName[2] == 'P' || fileName[2] == 'Q';
}

std::string CellNameDigitToLetter(std::string_view cellName) {
    return mapThirdCharacter(cellName, kDigits, kLetters);
}

std::string CellNameLetterToDigit(std::string_view cellName) {
    return mapThirdCharacter(cellName, kLetters, kDigits);
}

int ClearFolder(const std::string& path) {
    try {
        if (path.empty()) return s63::kCritical;
        const fs::path folder(path);
        if (isProtectedFolder(folder)) return s63::kCritical;
        std::error_code ec;
        const auto status = fs::symlink_status(folder, ec);
        // Tested before anything is listed or removed; symlink_status looks at the link itself,
        // not at its target.
        if (fs::is_symlink(status)) return s63::kCritical;
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) return s63::kCritical;
            return clearContents(folder, 0);
        }
        // For a missing folder symlink_status may have set ec, which is expected here and must not
        // count as a failure.
        ec.clear();
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec)) return s63::kCritical;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

std::optional<double> EncodeS63Date(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year and 1900 is not, so 29 February 1900 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) return std::nullopt;
    os::SystemTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    return os::toDateValue(t);
}

std::string FormatS63Date(double date) {
    const os::SystemTime t = os::fromDateValue(date);
    char buf[16];
    // The remainders cap the fields at 4, 2 and 2 digits, so the text is always eight characters
    // and sorts by date.
    std::snprintf(buf, sizeof buf, "%04u%02u%02u", static_cast<unsigned>(t.year) % 10000U,
                  static_cast<unsigned>(t.month) % 100U, static_cast<unsigned>(t.day) % 100U);
    return buf;
}

std::optional<long long> ParseS63Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t start = 0;
    if (text[0] == '+') start = 1;   // a leading plus is a number as the text conversions read it
    if (start == text.size()) return std::nullopt;
    long long value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Both tests are needed: from_chars stops at the first non-digit without an error, so "12a" is
    // caught by ptr, and a value too large for long long by ec.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

int S63NumberOr(std::string_view text, int fallback) {
    const auto v = ParseS63Number(text);
    // The value is read as long long first, so 3000000000 is seen as too large and gives fallback
    // instead of a wrapped number.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return fallback;
    return static_cast<int>(*v);
}

// The result points into the caller's characters, so they must outlive it.
std::string_view TrimS63(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace orveld

namespace orveld {

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    try {
        if (path.empty() || folder.empty()) return false;
        std::error_code ec;
        const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
        if (ec) return false;
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (ec) return false;
        auto r = root.begin();
        auto t = target.begin();
        // Compares whole path components, not characters: /data/enc2 is not inside /data/enc. The
        // folder itself counts as inside, since all of its components match.
        for (; r != root.end(); ++r, ++t) {
            if (r->empty() && std::next(r) == root.end()) break;   // the trailing "" of "folder/"
            if (t == target.end() || *r != *t) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orveld
