/*
 * Implements the value, time, component and text helpers of the SDK layer. Value makers fill just
 * the SDKAny member that belongs to their kind, and SDKAnyChangeType builds a new value before
 * replacing the old one. Times are split into whole days and a non-negative rest, then turned into
 * a civil date or a day count. CreateSdkComponent chains creation, the interface query and the
 * release of the temporary reference; creation itself first asks SDKGetConfig whether a
 * configuration exists.
 */
#include "platform/davodo/SdkBase.h"

#include <functional>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SdlSymbols.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/davodo/SencStore.h"

namespace orveld::sdk {

SdkId MakeSdkId(std::string_view name)
{
    // The id starts zeroed, so short names compare equal byte for byte. Names that agree in their
    // first 48 bytes give the same id, and a name of 48 bytes or more leaves no terminating zero.
    SdkId id{};
    std::memcpy(id.data(), name.data(), std::min(name.size(), id.size()));
    return id;
}

SDKAny SDKAny::fromString(std::string s)
{
    SDKAny a;
    a.type = kAnyString;
    a.text = std::move(s);
    return a;
}

SDKAny SDKAny::fromInt64(std::int64_t v)
{
    SDKAny a;
    a.type = kAnyInt64;
    a.number64 = v;
    return a;
}

SDKAny SDKAny::fromBool(bool v)
{
    SDKAny a;
    a.type = kAnyBool;
    a.number = v ? 1 : 0;
    return a;
}

SDKAny SDKAny::fromNumber(std::int32_t kind, std::int32_t v)
{
    SDKAny a;
    a.type = kind;
    a.number = v;
    return a;
}

SDKAny SDKAny::fromReal(std::int32_t kind, double v)
{
    SDKAny a;
    a.type = kind;
    a.real = v;
    return a;
}

SDKAny SDKAny::fromTime(SDKTime t)
{
    SDKAny a;
    a.type = kAnyTime;
    a.number64 = t;
    return a;
}

SDKAny SDKAny::fromWideString(std::wstring s)
{
    SDKAny a;
    a.type = kAnyString;
    // The narrow copy must be taken before the move below empties s. With both forms set, readers
    // of text alone still get a string.
    a.text = NarrowString(s);
    a.wide = std::move(s);
    return a;
}

SDKAny SDKAny::fromList(std::vector<std::uint16_t> values)
{
    SDKAny a;
    a.type = kAnyUInt16List;
    a.list = std::move(values);
    return a;
}

SDKResult SDKAnyDuplicate(const SDKAny& from, SDKAny* out)
{
    if (!out) return kSdkWrongArgument;
    *out = from;
    return kSdkOk;
}

void SDKAnyClear(SDKAny& value) { value = SDKAny(); }

// Reads the old value into n, then builds the new kind from n. The value is replaced only at the
// end, so a failure leaves it untouched, and the replacement drops every member of the old kind.
SDKResult SDKAnyChangeType(SDKAny& value, std::int32_t kind)
{
    // An unchanged kind succeeds even when it is one the switches below cannot convert, such as a
    // list.
    if (value.type == kind) return kSdkOk;
    std::int64_t n = 0;
    switch (value.type) {
    case kAnyInt32:
    case kAnyBool:
        n = value.number;
        break;
    case kAnyInt64:
        n = value.number64;
        break;
    case kAnyString: {
        // A null string becomes "" here and so fails to convert, as does any text other than the
        // four accepted.
        const std::string t = value.text.value_or(std::string());
        if (t == "1" || t == "true") n = 1;
        else if (t == "0" || t == "false") n = 0;
        else return kSdkCannotPerform;
        break;
    }
    default:
        return kSdkCannotPerform;
    }
    SDKAny out;
    switch (kind) {
    case kAnyBool:
        out = SDKAny::fromBool(n != 0);
        break;
    case kAnyInt64:
        out = SDKAny::fromInt64(n);
        break;
    case kAnyInt32:
        out.type = kAnyInt32;
        // Keeps the low 32 bits: 4294967296 becomes 0 here, though the same value converts to a
        // true boolean.
        out.number = static_cast<std::int32_t>(n);
        break;
    case kAnyString:
        out = SDKAny::fromString(std::to_string(n));
        break;
    default:
        return kSdkCannotPerform;
    }
    value = std::move(out);
    return kSdkOk;
}

namespace {
// Proleptic Gregorian days since 1970-01-01 to civil date.
void civilFromDays(std::int64_t z, std::int32_t& y, std::int32_t& m, std::int32_t& d)
{
    // Moves day 0 to 0000-03-01, so that a leap day falls at the end of the counted year. For
    // 1970-01-01, z = 0 becomes 719468, which is era 4, day 135080 of the era, year 369 and day
    // 306 of that year.
    z += 719468;
    // Subtracting 146096 first makes the division round down for negative z, so the day within the
    // era stays in 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, in the pattern of 153 days per five months. Day 306 gives mp =
    // 10, which maps to month 1, day 1; January and February belong to the next civil year, hence
    // 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<std::int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 0001-01-01 and to 9999-12-31 relative to 1970-01-01.
constexpr std::int64_t kFirstDay = -719162;
constexpr std::int64_t kLastDay = 2932896;
// 1899-12-30 relative to 1970-01-01.
constexpr std::int64_t kDateValueEpoch = -25569;
}  // namespace

SDKResult SDKTimeToSDKTimeStruct(SDKTime time, SDKTimeStruct* out)
{
    if (!out) return kSdkWrongArgument;
    std::int64_t days = time / kMsPerDay;
    std::int64_t rest = time % kMsPerDay;
    // Division rounds toward zero, so times before 1970 need a borrowed day: -1 ms becomes day -1
    // with rest 86399999, that is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    if (days < kFirstDay || days > kLastDay) return kSdkWrongArgument;
    SDKTimeStruct s;
    civilFromDays(days, s.year, s.month, s.day);
    s.hour = static_cast<std::int32_t>(rest / 3'600'000);
    s.minute = static_cast<std::int32_t>(rest / 60'000 % 60);
    s.second = static_cast<std::int32_t>(rest / 1000 % 60);
    s.millisecond = static_cast<std::int32_t>(rest % 1000);
    *out = s;
    return kSdkOk;
}

SDKTime SDKTimeNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double SDKTimeToDateValue(SDKTime time)
{
    SDKTimeStruct s;
    // The struct is not used further; the call serves as the range check. The 0 returned on
    // failure is also the date value of 1899-12-30 at midnight.
    if (SDKTimeToSDKTimeStruct(time, &s) != kSdkOk) return 0;
    std::int64_t days = time / kMsPerDay;
    std::int64_t rest = time % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    // Time 0 gives 25569.0. Six hours earlier gives day -1 and rest 64800000, hence 25568.75: the
    // fraction counts forward from midnight before the epoch too.
    return static_cast<double>(days - kDateValueEpoch) + static_cast<double>(rest) / kMsPerDay;
}

SDKResult SdkComponentBase::QueryInterface(const SdkId& id, void** out)
{
    if (!out) return kSdkNullPointer;
    // The slot receives the address of the ISDKComponent part, so an interface needs ISDKComponent
    // as its leading base for the caller's typed pointer to match.
    ISDKComponent* found = id == MakeSdkId("ISDKComponent") ? this : interfaceFor(id);
    *out = found;
    if (!found) return kSdkNotImplemented;
    found->AddRef();
    return kSdkOk;
}

namespace {
std::function<ISDKComponent*(const SdkId&)>& componentOverride()
{
    static std::function<ISDKComponent*(const SdkId&)> f;
    return f;
}
}  // namespace

void setSdkComponentFactoryForTesting(std::function<ISDKComponent*(const SdkId&)> factory) { componentOverride() = std::move(factory); }

SDKResult SDKCreateComponentInstance(std::int32_t, const SdkId& classId, ISDKComponent** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    if (!SDKGetConfig(nullptr)) return kSdkNotInitialized;
    ISDKComponent* made = componentOverride() ? componentOverride()(classId) : nullptr;
    // The empty branch keeps an override's component from being replaced by the built-in classes
    // below.
    if (made) {
    } else if (classId == MakeSdkId("SENCBuilderCID")) made = gdb::senc::NewSencBuilder();
    else if (classId == MakeSdkId("SencGdbWorkspaceFactoryCID")) made = gdb::NewWorkspaceFactory();
    else if (classId == MakeSdkId("SDLCatalogFactoryID")) made = vis::sdl::NewSymbolSetCatalogFactory();
    else if (classId == MakeSdkId("GraphicContextFactoryCID")) made = vis::scene::NewGraphicContextFactory();
    if (!made) return kSdkNotExist;
    // SdkComponentBase starts its count at zero, so this supplies the caller's first reference.
    made->AddRef();
    *out = made;
    return kSdkOk;
}

SDKResult CreateSdkComponent(std::string_view classId, std::string_view interfaceId, void** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    ISDKComponent* component = nullptr;
    const SDKResult made = SDKCreateComponentInstance(0, MakeSdkId(classId), &component);
    if (sdkFailed(made)) return made;
    const SDKResult r = component->QueryInterface(MakeSdkId(interfaceId), out);
    // Must follow the query. On success the reference in out keeps the object alive; on failure
    // this drops the one taken at creation, which frees a component that has no other.
    component->Release();
    return r;
}

std::string NarrowString(std::wstring_view wide)
{
    std::string s(wide.size(), '\0');
    std::transform(wide.begin(), wide.end(), s.begin(), [](wchar_t c) { return static_cast<char>(c & 0xFF); });
    return s;
}

std::wstring WidenString(std::string_view narrow)
{
    std::wstring w(narrow.size(), L'\0');
    std::transform(narrow.begin(), narrow.end(), w.begin(), [](char c) {
        // Byte 0xE9 becomes -23 and then 0xFFE9. The step through 16 unsigned bits stops a 32-bit
        // wchar_t from becoming 0xFFFFFFE9. NarrowString turns the result back into the original
        // byte.
        return static_cast<wchar_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))));
    });
    return w;
}

}  // namespace orveld::sdk
