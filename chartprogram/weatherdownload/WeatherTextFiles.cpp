/*
 * Moves weather texts between memory and disk and converts between the date forms the weather
 * documents use. A document read through LoadWeatherDocument passes LoadUnicodeTextFile, which
 * checks kind and size, and then DecodeUnicodeText, which picks the byte order. The date functions
 * meet in CalendarTime: OleDateToCalendar and CalendarToOleDate do the arithmetic, and the
 * formatting, parsing and whole-second functions build on them. The one piece of shared state is
 * the clock override, which both "now" functions read without a lock.
 */
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include "platform/com/HResult.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Hands out the one override object by reference, so the setter and the reader work on the same
// function. Being local, it is built at the first call, whatever the order of static
// initialisation.
std::function<std::int64_t()>& clockOverride()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

std::int64_t nowUnixSeconds()
{
    // An empty function tests false and selects the system clock. A set override is called anew
    // for each query, so a test clock can advance between two calls.
    if (clockOverride()) return clockOverride()();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is taken to start in March, which puts the leap day at its very end. January and
    // February therefore belong to the year before: 1970-01-01 is counted in 1969.
    y -= m <= 2;
    // Integer division truncates towards zero, so negative years are shifted first to round down:
    // year -1 gives era -1 and yoe 399, keeping yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here and February month 11. The -3 wraps in unsigned arithmetic, and the
    // sum comes out as m - 3. For 1 January the month is 10, so (153 * 10 + 2) / 5 = 306 days
    // precede it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 is the count of 1970-01-01 from 0000-03-01. For
    // 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes daysFromCivil step by step with the same March-based year and the same two constants; a
// change to one function has to be matched in the other.
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. For the last day of an era, 146096 - 100
    // + 4 - 1 = 145999 gives year 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted to the previous March-based year, so the calendar year is
    // one higher for them.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::int64_t kOleEpochDays = -25569;   // 1899-12-30 counted from 1970-01-01

// The month indexes the table unchecked, so it must lie within 1 to 12. CalendarToOleDate tests
// the month earlier in the same condition for this reason.
int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kDays[m - 1];
}

// Delphi's StrToIntDef for one fixed field: leading blanks, optional sign, decimal digits.
int fieldOr(std::string_view s, int fallback)
{
    // Blanks are skipped only in front: " 7" gives 7, while "7 " or a sign alone gives the
    // fallback. There is no overflow check; the callers pass at most four characters.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i == s.size()) return fallback;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return fallback;
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

// One row of the lookup. System errors stand in the table twice, plain and wrapped as an HRESULT:
// 5 and 0x80070005 both read "Access is denied".
struct Message {
    std::int32_t code;
    const char* text;
};

// The system's texts of the codes the weather download passes on, trailing full stop removed.
constexpr Message kMessages[] = {
    {0, "The operation completed successfully"},
    {2, "The system cannot find the file specified"},
    {3, "The system cannot find the path specified"},
    {5, "Access is denied"},
    {21, "The device is not ready"},
    {170, "The requested resource is in use"},
    {static_cast<std::int32_t>(0x80070002u), "The system cannot find the file specified"},
    {static_cast<std::int32_t>(0x80070003u), "The system cannot find the path specified"},
    {static_cast<std::int32_t>(0x80070005u), "Access is denied"},
    {static_cast<std::int32_t>(0x80070015u), "The device is not ready"},
    {static_cast<std::int32_t>(0x800700AAu), "The requested resource is in use"},
    {com::E_INVALIDARG, "The parameter is incorrect"},
    {com::E_FAIL, "Unspecified error"},
    {com::E_ABORT, "Operation aborted"},
    {com::E_POINTER, "Invalid pointer"},
    {com::E_NOINTERFACE, "No such interface supported"},
    {com::E_UNEXPECTED, "Catastrophic failure"},
    {com::E_OUTOFMEMORY, "Not enough storage is available to complete this operation"},
    {static_cast<std::int32_t>(0x80004001u), "Not implemented"},
    {com::DISP_E_MEMBERNOTFOUND, "Member not found"},
    {com::DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {com::DISP_E_TYPEMISMATCH, "Type mismatch"},
    {com::E_CANCELLED, "The operation was canceled by the user"},
};

bool endsWithXml(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // 8-bit letters can have where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xml";
}

}  // namespace

std::string Utf16ToText(std::u16string_view units)
{
    // The length is passed explicitly because a view need not end in a zero, and zero units inside
    // the text then survive.
    return os::fromQString(QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
}

std::u16string TextToUtf16(std::string_view text)
{
    const QString q = os::toQString(text);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

bool LoadUnicodeTextFile(const fs::path& path, std::string& text)
{
    return LoadUnicodeTextFile(path, text, kMaxWeatherTextFile, false);
}

bool LoadUnicodeTextFile(const fs::path& path, std::string& text, std::uintmax_t maxBytes, bool loneByteIsEmpty)
{
    try {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return false;
        const std::uintmax_t size = fs::file_size(path, ec);
        // The limit is tested before the buffer is allocated, so an oversized file costs no
        // memory.
        if (ec || size == 0 || size > maxBytes) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        // A file that shrank after its size was taken gives a short read. It is refused here,
        // before text is touched, rather than decoded in part.
        if (static_cast<std::uintmax_t>(in.gcount()) != size) return false;
        return DecodeUnicodeText(bytes, text, loneByteIsEmpty);
    } catch (...) {
        return false;
    }
}

bool LoadWeatherDocument(const fs::path& path, bool& loaded, const std::function<bool(const std::string&)>& parse)
{
    try {
        std::error_code ec;
        if (!fs::exists(path, ec)) return false;
        // The flag falls only once the file is known to exist, and before reading, so a failed
        // read or a throwing parse leaves it false. Nothing here sets it to true; that is left to
        // parse or the caller.
        loaded = false;
        std::string text;
        return LoadUnicodeTextFile(path, text) && parse(text);
    } catch (...) {
        return false;
    }
}

bool DecodeUnicodeText(std::string_view bytes, std::string& text, bool loneByteIsEmpty)
{
    if (bytes.empty()) return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
    const bool little = b0 == 0xFF && b1 == 0xFE;
    const bool big = b0 == 0xFE && b1 == 0xFF;
    if ((little || big) && bytes.size() > 2) {
        const std::size_t n = bytes.size() - 2;
        if (n == 1) {
            if (!loneByteIsEmpty) return false;
            text.clear();
            return true;
        }
        // The halving drops an odd last byte: 7 bytes in all leave 5 behind the mark and give two
        // units.
        std::u16string units(n / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
            // Units are put together from single bytes, so the host's byte order plays no part: 41
            // 00 behind FF FE and 00 41 behind FE FF both give 0x0041.
            units[i] = static_cast<char16_t>(little ? (hi << 8 | lo) : (lo << 8 | hi));
        }
        text = Utf16ToText(units);
        return true;
    }
    text.assign(bytes);
    return true;
}

bool SaveUnicodeTextFile(const fs::path& path, std::string_view text, bool privateFile)
{
    try {
        std::error_code ec;
        // The final rename needs write permission on the folder, not on the file, so it would
        // replace a read-only file without complaint. Hence the explicit checks, made on the entry
        // itself and not on a link's target.
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::exists(status) && fs::is_regular_file(status)) {
            // A read-only file is the operator's choice: keep it. Read-only is the file's own mark (no owner
            // write bit), which holds for every user, root included; a file this user may not write stays too.
            if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
            if (::access(path.c_str(), W_OK) != 0) return false;
        }
        const std::u16string units = TextToUtf16(text);
        std::string bytes;
        bytes.reserve(2 + units.size() * 2);
        bytes += '\xFF';
        bytes += '\xFE';
        for (char16_t u : units) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        // The temporary file lies in the same folder because rename cannot cross file systems.
        // mkstemp wants the six X at the end and overwrites them, hence the writable,
        // zero-terminated copy in name.
        std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        // fchmod sets the exact mode whatever the umask is, and before the first byte of content
        // is written.
        bool ok = ::fchmod(fd, privateFile ? 0600 : 0644) == 0;
        // write may take only part of the data, so the loop goes on from where it stopped.
        for (std::size_t done = 0; ok && done < bytes.size();) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w <= 0) ok = false;
            else done += static_cast<std::size_t>(w);
        }
        // The data must reach the disk before the rename, or a crash could leave the new name on
        // incomplete content. Here and at close the call stands left of "&& ok", so it runs even
        // after a failure and the descriptor is always released.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
        if (!ok) ::unlink(name.data());
        return ok;
    } catch (...) {
        return false;
    }
}

std::string FormatResultText(std::int32_t code)
{
    const char* message = "Unidentified error";
    for (const Message& m : kMessages)
        if (m.code == code) message = m.text;
    char hr[16];
    // The width of 8 includes the "0x": 21 gives 0x000015, and 0x80070005 simply takes its ten
    // characters. Zero gets no prefix and prints as 00000000.
    std::snprintf(hr, sizeof hr, "%#08x", static_cast<unsigned>(code));
    return std::string(message) + " (HR=" + hr + ")";
}

std::string& ResultCodeText(std::int32_t code, std::string& out)
{
    out = FormatResultText(code);
    return out;
}

void DeleteSubscriptionListFiles(const fs::path& folder)
{
    try {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return;
        // Paths are gathered first and removed afterwards, because whether a running directory
        // iteration notices a removal is unspecified. An iteration error ends the search, but what
        // was found until then is still deleted.
        std::vector<fs::path> found;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!endsWithXml(name)) continue;
            if (name.find(".products.xml") != std::string::npos || name.find(".subscription.xml") != std::string::npos)
                found.push_back(it->path());
        }
        for (const fs::path& p : found) {
            // fs::remove would also delete an empty folder, so folders with a matching name are
            // passed over. A link to a folder does not count as one here and is removed.
            if (fs::is_directory(fs::symlink_status(p, ec))) continue;
            fs::remove(p, ec);
        }
    } catch (...) {
    }
}

bool OleDateToCalendar(double oleDate, CalendarTime& out)
{
    if (!std::isfinite(oleDate) || oleDate < -657434.0 || oleDate >= 2958466.0) return false;
    // The day part counts from 1899-12-30, the fraction forwards from that day's midnight.
    const double whole = std::trunc(oleDate);
    // For -1.25 this gives -86400 + 21600 = -64800 seconds. The correction below turns that into
    // day -1 and 21600 seconds, which is 1899-12-29 06:00.
    const double linear = whole * 86400.0 + std::fabs(oleDate - whole) * 86400.0;
    // Rounding the whole count, not the seconds field, lets 23:59:59.6 carry into the next day
    // instead of showing second 60.
    const auto total = static_cast<std::int64_t>(std::llround(linear));
    std::int64_t day = total / 86400;
    std::int64_t seconds = total % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --day;
    }
    CalendarTime t;
    civilFromDays(day + kOleEpochDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    // Needed despite the range check at the top: the last half second of 9999 rounds up into year
    // 10000.
    if (t.year < 100 || t.year > 9999) return false;
    out = t;
    return true;
}

bool CalendarToOleDate(const CalendarTime& t, double& out)
{
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month))
        return false;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return false;
    const auto day = static_cast<double>(daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - kOleEpochDays);
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // Before 1899-12-30 the time of day is subtracted, the counterpart of the fabs in
    // OleDateToCalendar: 1899-12-29 06:00 becomes -1 - 0.25 = -1.25.
    out = day >= 0 ? day + fraction : day - fraction;
    return true;
}

// Goes to calendar fields and back, which snaps the value to the nearest second; out is written
// only when both steps succeed.
bool WholeSecondsOleDate(double oleDate, double& out)
{
    CalendarTime t;
    return OleDateToCalendar(oleDate, t) && CalendarToOleDate(t, out);
}

bool FormatRequestDateTime(double oleDate, std::string& out)
{
    CalendarTime t;
    if (!OleDateToCalendar(oleDate, t)) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    out = buf;
    return true;
}

double ParseRequestDateTime(std::string_view text)
{
    // 19 characters reach to the end of the seconds, so the closing Z may be absent. The
    // separators between the fields are not looked at.
    if (text.size() < 19) return -1.0;
    CalendarTime t;
    // Only an unreadable field takes its default: "2024-01-02Txx:10:20" reads as 23:10:20. A
    // readable but impossible one, such as month 13, makes the whole text fail in
    // CalendarToOleDate.
    t.year = fieldOr(text.substr(0, 4), 1899);
    t.month = fieldOr(text.substr(5, 2), 12);
    t.day = fieldOr(text.substr(8, 2), 31);
    t.hour = fieldOr(text.substr(11, 2), 23);
    t.minute = fieldOr(text.substr(14, 2), 59);
    t.second = fieldOr(text.substr(17, 2), 58);
    double out = -1.0;
    return CalendarToOleDate(t, out) ? out : -1.0;
}

double WeatherNowUtc()
{
    // 25569 is the OLE day number of 1970-01-01, so 43200 Unix seconds give 25569.5, noon of that
    // day.
    return static_cast<double>(nowUnixSeconds()) / 86400.0 + 25569.0;
}

double WeatherNowLocal()
{
    const std::time_t now = static_cast<std::time_t>(nowUnixSeconds());
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_gmtoff is the zone's offset east of UTC in seconds at that very moment, summer time
    // included; one hour ahead adds 3600 seconds, or 1/24 day.
    return static_cast<double>(now + local.tm_gmtoff) / 86400.0 + 25569.0;
}

// The override lasts for the whole process, so a test that sets it has to pass an empty function
// afterwards to bring the system clock back.
void SetWeatherClockForTesting(std::function<std::int64_t()> unixSeconds) { clockOverride() = std::move(unixSeconds); }

}  // namespace orveld
