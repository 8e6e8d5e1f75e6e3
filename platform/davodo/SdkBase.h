// The SENC SDK's ground layer on this platform: result codes, 48-byte class and interface ids, value kinds
// ("any" values), SDK times, the reference-counted component base and its smart pointer, and component
// creation by class id. Components exist only while the SDK is configured (SdkConfig.h): without a
// configuration SDKCreateComponentInstance answers kSdkNotInitialized, as an absent SDK does.
//
// Thread safety: reference counts are atomic; SDKCreateComponentInstance may be called from any thread.
//
// Example:
//   sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> builder;
//   if (sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder) == sdk::kSdkOk) ...
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orveld::sdk {

using SDKResult = std::int32_t;

inline constexpr SDKResult kSdkOk = 0;
inline constexpr SDKResult kSdkTrue = 1;
inline constexpr SDKResult kSdkStopped = 6;   // a run stopped at the user's request
inline constexpr SDKResult kSdkUnexpected = static_cast<SDKResult>(0x80000001u);
inline constexpr SDKResult kSdkUnknownError = static_cast<SDKResult>(0x80000002u);
inline constexpr SDKResult kSdkInternalError = static_cast<SDKResult>(0x80000003u);
inline constexpr SDKResult kSdkWrongArgument = static_cast<SDKResult>(0x80000004u);
inline constexpr SDKResult kSdkNullPointer = static_cast<SDKResult>(0x80000005u);
inline constexpr SDKResult kSdkNotInitialized = static_cast<SDKResult>(0x80000007u);
inline constexpr SDKResult kSdkNotImplemented = static_cast<SDKResult>(0x80000009u);
inline constexpr SDKResult kSdkCannotPerform = static_cast<SDKResult>(0x80000010u);
inline constexpr SDKResult kSdkNotFound = static_cast<SDKResult>(0x80000011u);
inline constexpr SDKResult kSdkNotExist = static_cast<SDKResult>(0x80000012u);
inline constexpr SDKResult kSdkWrongFormat = static_cast<SDKResult>(0x80000018u);
inline constexpr SDKResult kSdkDecompressionFailed = static_cast<SDKResult>(0x80000021u);
inline constexpr SDKResult kSdkNotLoaded = static_cast<SDKResult>(0x80000024u);
// S-63 findings the builder reports per cell.
inline constexpr SDKResult kSdkSignatureInvalid = static_cast<SDKResult>(0x81000009u);
inline constexpr SDKResult kSdkCrcIncorrect = static_cast<SDKResult>(0x81000016u);
inline constexpr SDKResult kSdkNonSequentialUpdate = static_cast<SDKResult>(0x81000023u);
inline constexpr SDKResult kSdkNotAuthenticated = static_cast<SDKResult>(0x81000026u);
inline constexpr SDKResult kSdkCellNotUpToDate = static_cast<SDKResult>(0x81000027u);

[[nodiscard]] constexpr bool sdkFailed(SDKResult r) { return r < 0; }

// Class and interface ids: ASCII names zero-padded to 48 bytes, compared as 48 raw bytes. Longer names are cut.
using SdkId = std::array<char, 48>;
[[nodiscard]] SdkId MakeSdkId(std::string_view name);

// Value kinds of an SDK any value.
inline constexpr std::int32_t kAnyEmpty = 0;
inline constexpr std::int32_t kAnyNull = 1;
inline constexpr std::int32_t kAnyInt32 = 3;
inline constexpr std::int32_t kAnyInt64 = 9;
inline constexpr std::int32_t kAnyBool = 12;
inline constexpr std::int32_t kAnyString = 14;
// Further kinds of the store's values: unsigned 8-bit (2), a 32-bit value such as an enumerated attribute
// (4), single (10) and double floats (11), an SDK time (13, in number64) and a list of unsigned 16-bit
// values (16, a list attribute). kAnyInt32 (3) holds the store's unsigned 16-bit values too.
inline constexpr std::int32_t kAnyUInt8 = 2;
inline constexpr std::int32_t kAnyUInt16 = kAnyInt32;
inline constexpr std::int32_t kAnyInt32Value = 4;
inline constexpr std::int32_t kAnyFloat = 10;
inline constexpr std::int32_t kAnyDouble = 11;
inline constexpr std::int32_t kAnyTime = 13;
inline constexpr std::int32_t kAnyUInt16List = 16;

// SDK time: milliseconds since 1970-01-01 UTC.
using SDKTime = std::int64_t;

struct SDKAny {
    std::int32_t type = kAnyEmpty;
    std::optional<std::string> text;   // string values; nullopt is a null string handle
    std::int32_t number = 0;           // kAnyInt32 and kAnyBool (0/1)
    std::int64_t number64 = 0;         // kAnyInt64, kAnyTime
    double real = 0;                   // kAnyFloat, kAnyDouble
    std::vector<std::uint16_t> list;   // kAnyUInt16List
    std::optional<std::wstring> wide;  // a string value made from UTF-16 text (fromWideString); wins over text

    [[nodiscard]] static SDKAny fromString(std::string s);
    [[nodiscard]] static SDKAny fromInt64(std::int64_t v);
    [[nodiscard]] static SDKAny fromBool(bool v);
    [[nodiscard]] static SDKAny fromNumber(std::int32_t kind, std::int32_t v);   // kinds 2 to 9, 12
    [[nodiscard]] static SDKAny fromReal(std::int32_t kind, double v);           // kAnyFloat, kAnyDouble
    [[nodiscard]] static SDKAny fromTime(SDKTime t);
    [[nodiscard]] static SDKAny fromWideString(std::wstring s);
    [[nodiscard]] static SDKAny fromList(std::vector<std::uint16_t> values);
};

// A copy of a value that owns its own text and list (SDKAnyDuplicate); kSdkWrongArgument for a null out.
SDKResult SDKAnyDuplicate(const SDKAny& from, SDKAny* out);
// Empties a value (SDKAnyClear).
void SDKAnyClear(SDKAny& value);

// Changes a value to another kind (SDKAnyChangeType): integers and booleans convert among themselves,
// strings to booleans from "0"/"1"/"true"/"false"; kSdkCannotPerform when the value does not convert.
[[nodiscard]] SDKResult SDKAnyChangeType(SDKAny& value, std::int32_t kind);

struct SDKTimeStruct {
    std::int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
// kSdkWrongArgument for a null out; times before year 1 or after 9999 are refused (kSdkWrongArgument).
SDKResult SDKTimeToSDKTimeStruct(SDKTime time, SDKTimeStruct* out);
// The SDK time of now.
[[nodiscard]] SDKTime SDKTimeNow();
// Date value (days since 30 Dec 1899, fraction = time of day) of an SDK time; 0 when it does not convert.
[[nodiscard]] double SDKTimeToDateValue(SDKTime time);

// Every SDK interface starts with these three operations, in this order.
class ISDKComponent {
public:
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    // 0 with one added reference in *out when the object has the interface; kSdkNotImplemented (and null)
    // otherwise; kSdkNullPointer for a null out.
    virtual SDKResult QueryInterface(const SdkId& id, void** out) = 0;

protected:
    virtual ~ISDKComponent() = default;
};

// Holds one reference.
template <class T>
class SDKRefPtr {
public:
    SDKRefPtr() = default;
    SDKRefPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }   // NOLINT: implicit like the SDK's
    SDKRefPtr(const SDKRefPtr& o) : SDKRefPtr(o.m_p) {}
    SDKRefPtr(SDKRefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    SDKRefPtr(const SDKRefPtr<U>& o) : SDKRefPtr(static_cast<T*>(o.get())) {}
    ~SDKRefPtr() { reset(); }
    SDKRefPtr& operator=(SDKRefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    void reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    // Takes a reference already counted (an out parameter filled by QueryInterface or a factory).
    void attach(T* p) { reset(); m_p = p; }
    [[nodiscard]] T* detach() { return std::exchange(m_p, nullptr); }
    // The out slot for an operation that fills an empty pointer.
    [[nodiscard]] void** out() { reset(); return reinterpret_cast<void**>(&m_p); }
    [[nodiscard]] T** put() { reset(); return &m_p; }

    [[nodiscard]] T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The reference-counted base of the SDK layer's own components: QueryInterface answers the ids listed by
// the derived class (interfaceFor) and "ISDKComponent".
class SdkComponentBase : public ISDKComponent {
public:
    std::int32_t AddRef() override { return ++m_refs; }
    std::int32_t Release() override
    {
        const std::int32_t n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    SDKResult QueryInterface(const SdkId& id, void** out) override;

protected:
    // The object seen as the interface of that id, or null.
    virtual ISDKComponent* interfaceFor(const SdkId& id) = 0;

private:
    std::atomic<std::int32_t> m_refs{0};
};

// One reference-counted component answering one interface id: the layer's small objects.
template <class I>
class SdkSingleInterfaceComponent : public SdkComponentBase, public I {
public:
    explicit SdkSingleInterfaceComponent(const char* interfaceId) : m_id(MakeSdkId(interfaceId)) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override { return id == m_id ? static_cast<I*>(this) : nullptr; }

private:
    SdkId m_id;
};

// Hands a newly made component out with its first reference; a null out frees it (kSdkNullPointer).
template <class I, class C>
SDKResult HandOutComponent(C* made, I** out)
{
    if (!out) {
        delete made;
        return kSdkNullPointer;
    }
    I* p = static_cast<I*>(made);
    p->AddRef();
    *out = p;
    return kSdkOk;
}

// Makes a component by class id ("SENCBuilderCID", "SencGdbWorkspaceFactoryCID") with one reference in *out.
// kSdkWrongArgument for a null out, kSdkNotInitialized while the SDK is not configured, kSdkNotExist for
// an unknown class.
SDKResult SDKCreateComponentInstance(std::int32_t reserved, const SdkId& classId, ISDKComponent** out);

// Test stand-in for component creation: consulted first (the SDK must still be configured); a null answer
// makes the layer's own component. An empty function removes it.
void setSdkComponentFactoryForTesting(std::function<ISDKComponent*(const SdkId&)> factory);

// Creates the class and asks it for the interface: kSdkWrongArgument for a null out, the creation's or
// QueryInterface's failure otherwise.
SDKResult CreateSdkComponent(std::string_view classId, std::string_view interfaceId, void** out);
template <class T>
SDKResult CreateSdkComponent(std::string_view classId, std::string_view interfaceId, SDKRefPtr<T>& out)
{
    return CreateSdkComponent(classId, interfaceId, out.out());
}

// Narrow and wide text as the SDK's strings convert them: wide characters keep their low byte; bytes widen
// as signed bytes (0x80..0xFF give 0xFF80..0xFFFF).
[[nodiscard]] std::string NarrowString(std::wstring_view wide);
[[nodiscard]] std::wstring WidenString(std::string_view narrow);

}  // namespace orveld::sdk
