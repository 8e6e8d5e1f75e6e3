/*
 * Checks the COM-style building blocks against fixed values: result codes, the text and byte forms
 * of identifiers, byte arrays, variants, dates and reference counting. Each test builds its own
 * values and shares no state with another, so their order does not matter. Two of the variant
 * tests run tables of cases, and single checks follow for what a table row cannot express, such as
 * writing through a reference.
 */
#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

using namespace orveld::com;

TEST(ComResultCodes, KeepTheirComValues)
{
    // Failure codes have the high bit set, so the cast lets them be compared with plain unsigned
    // hex literals.
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_UNEXPECTED), 0x8000FFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(OLE_E_BLANK), 0x80040007u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_ALREADY_INITIALIZED), 0x800704DFu);
    EXPECT_EQ(static_cast<std::uint32_t>(DISP_E_TYPEMISMATCH), 0x80020005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_CANCELLED), 0x800704C7u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_REGISTRY_CANTREAD), 0x800703F4u);
    EXPECT_TRUE(failed(E_FAIL));
    // S_FALSE is a success code too, so succeeded() alone does not tell it from S_OK.
    EXPECT_TRUE(succeeded(S_FALSE));
    EXPECT_TRUE(succeeded(kReadOnlyCategory));
}

TEST(Guid, TextFormRoundTripsAndBytesUseWindowsLayout)
{
    // The first group is partly in lower case; toString writes upper case, so the texts differ
    // although the identifier is the same.
    const auto g = Guid::parse("{4c0d7c80-BE95-11D2-8D71-008048C219D3}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toString(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    const auto b = g->bytes();
    // 4C0D7C80 is stored as 80 7C 0D 4C and BE95 as 95 BE, which puts 0x80 first and 0x95 at index
    // 4.
    EXPECT_EQ(b[0], 0x80);   // Data1 little-endian
    EXPECT_EQ(b[3], 0x4C);
    EXPECT_EQ(b[4], 0x95);
    EXPECT_EQ(b[8], 0x8D);   // Data4 in order
    EXPECT_EQ(Guid::fromBytes(b.data()), *g);
    EXPECT_TRUE(Guid::parse("4C0D7C80-BE95-11D2-8D71-008048C219D3"));
}

TEST(Guid, CreateGivesDistinctVersion4Identifiers)
{
    const Guid a = Guid::create();
    const Guid b = Guid::create();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.isNull());
    // The version is the top four bits of data3, and the variant the top two bits of data4[0],
    // which have to be binary 10.
    EXPECT_EQ(a.data3 >> 12, 4);
    EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
    const std::string text = a.toString();
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(Guid::parse(text), a);
}

TEST(Guid, RejectsMalformedText)
{
    // Each text breaks one rule: nothing at all, empty braces, a digit short, a wrong separator, a
    // letter that is no hex digit, and parentheses in place of braces.
    for (const char* bad : {"", "{}", "{4C0D7C80-BE95-11D2-8D71-008048C219D}", "{4C0D7C80XBE95-11D2-8D71-008048C219D3}",
                            "{4C0D7C80-BE95-11D2-8D71-008048C219DG}", "(4C0D7C80-BE95-11D2-8D71-008048C219D3)"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(ByteArray, ReadsAndWritesAtOffsetsAndNeverReadsPastTheEnd)
{
    ByteArray a(8);
    a.setInt32(16, -5);      // grows
    a.setUint16(24, 0xFFFF);
    // Nine bytes hold the eight characters and the closing zero, so the array now ends at 69.
    a.setText(60, "AA500001", 9);
    EXPECT_EQ(a.int32At(16), -5);
    EXPECT_EQ(a.uint16At(24), 0xFFFF);
    EXPECT_EQ(a.textAt(60, 260), "AA500001");
    // Starts at 67, where the text's last character '1' lies. Returning the two bytes that exist
    // would give 49, so 0 shows that a partial read is dropped whole.
    EXPECT_EQ(a.int32At(a.size() - 2), 0);   // partly outside
    EXPECT_EQ(a.int32At(1000), 0);
    a.setText(0, "ABCDEFGH", 4);
    EXPECT_EQ(a.textAt(0, 100), "ABC");
}

TEST(Variant, TypesAndConversions)
{
    struct Case {
        Variant v;
        VARTYPE vt;
        std::optional<double> asDouble;
        std::string asText;
    };
    const Case cases[] = {
        {Variant(), VT_EMPTY, std::nullopt, ""},
        {Variant::fromInt32(7), VT_I4, 7.0, "7"},
        {Variant::fromInt16(-3), VT_I2, -3.0, "-3"},
        {Variant::fromUInt16(65535), VT_UI2, 65535.0, "65535"},
        {Variant::fromFloat(2.5f), VT_R4, 2.5, "2.5"},
        {Variant::fromDouble(-0.25), VT_R8, -0.25, "-0.25"},
        {Variant::fromString("12.5"), VT_BSTR, 12.5, "12.5"},
        {Variant::fromString("(1:3)"), VT_BSTR, std::nullopt, "(1:3)"},
        {Variant::fromError(static_cast<std::int32_t>(DISP_E_PARAMNOTFOUND)), VT_ERROR, std::nullopt, std::to_string(DISP_E_PARAMNOTFOUND)},
        {Variant::fromBytes(ByteArray(3)), VT_ARRAY | VT_UI1, std::nullopt, ""},
        {Variant::fromUInt32(4000000000u), VT_UI4, 4000000000.0, "4000000000"},
        {Variant::fromInt32Ref(nullptr), VT_BYREF | VT_I4, std::nullopt, ""},
        {Variant::fromStringRef(nullptr), VT_BYREF | VT_BSTR, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.vt(), c.vt);
        EXPECT_EQ(c.v.toDouble(), c.asDouble) << c.asText;
        EXPECT_EQ(c.v.toString(), c.asText);
    }
    EXPECT_EQ(Variant::fromBytes(ByteArray(3)).vt(), 8209);
    EXPECT_EQ(Variant::fromSignedBytes(ByteArray(3)).vt(), 8208);
    EXPECT_EQ(Variant::fromDouble(3.6).toInt32(), 4);
    // Same number, other width: not the same value.
    EXPECT_NE(Variant::fromUInt16(15), Variant::fromInt32(15));
    EXPECT_FALSE(Variant::fromDouble(1e12).toInt32());
    ASSERT_NE(Variant::fromBytes(ByteArray(3)).array(), nullptr);
    EXPECT_EQ(Variant::fromBytes(ByteArray(3)).array()->size(), 3u);
    EXPECT_EQ(Variant::fromUInt32(19).vt(), 19);
    EXPECT_EQ(Variant::fromUInt32(19).toInt32(), 19);
    EXPECT_FALSE(Variant::fromUInt32(4000000000u).toInt32());

    // A reference lets the receiver answer through the caller's integer.
    std::int32_t answer = 1;
    // The variant is const but the integer it points to is not, so writing through it still works.
    const Variant ref = Variant::fromInt32Ref(&answer);
    EXPECT_EQ(ref.vt(), 16387);
    ASSERT_EQ(ref.int32Ref(), &answer);
    *ref.int32Ref() = 2;
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(Variant::fromInt32(2).int32Ref(), nullptr);

    // Likewise a text: an event hands back a path by replacing the caller's string.
    std::string path = "Request.xml";
    const Variant textRef = Variant::fromStringRef(&path);
    EXPECT_EQ(textRef.vt(), 16392);
    ASSERT_EQ(textRef.stringRef(), &path);
    *textRef.stringRef() = "/ship/Weather/Send";
    EXPECT_EQ(path, "/ship/Weather/Send");
    EXPECT_EQ(Variant::fromString("x").stringRef(), nullptr);
    // text() finds only a string held inside the variant, not one it refers to.
    EXPECT_EQ(textRef.text(), nullptr);
}

TEST(Variant, ArraysKnowTheirElementSizeAndCount)
{
    const Variant ints = Variant::fromInt32Array({10, -20, 30});
    EXPECT_EQ(ints.vt(), VT_ARRAY | VT_I4);
    EXPECT_EQ(ints.elementSize(), 4u);
    EXPECT_EQ(ints.elementCount(), 3u);
    EXPECT_EQ(ints.array()->int32At(4), -20);
    const Variant records = Variant::fromArray(VT_UI1, ByteArray(35));
    EXPECT_EQ(records.elementSize(), 1u);
    EXPECT_EQ(records.elementCount(), 35u);
    EXPECT_EQ(Variant::fromArray(VT_I4, ByteArray(7)).elementCount(), 1u);   // a cut element is not counted
    EXPECT_EQ(Variant::fromInt32(5).elementSize(), 0u);
    EXPECT_EQ(Variant::fromInt32(5).elementCount(), 0u);
}

TEST(Variant, OleDatesConvertToUnixTime)
{
    EXPECT_DOUBLE_EQ(unixSecondsToOleDate(0), 25569.0);
    EXPECT_EQ(oleDateToUnixSeconds(25569.5), 43200);
    // 1700000000 / 86400 is 19675.9259..., which no double holds exactly, so the way back depends
    // on rounding to the nearest second.
    EXPECT_EQ(oleDateToUnixSeconds(unixSecondsToOleDate(1'700'000'000)), 1'700'000'000);
}

namespace {
// Reports its own destruction through a flag, which has to outlive the object.
struct Counted : RefCounted {
    explicit Counted(bool* gone) : m_gone(gone) {}
    ~Counted() override { *m_gone = true; }
    bool* m_gone;
};
}  // namespace

TEST(ComPtr, CountsReferencesAndDeletesOnLastRelease)
{
    bool gone = false;
    {
        auto a = makeComObject<Counted>(&gone);
        EXPECT_EQ(a->refCount(), 1u);
        {
            ComPtr<Counted> b = a;
            EXPECT_EQ(a->refCount(), 2u);
            // A move hands over the reference: the count stays 2 and b is empty, so at the end of
            // the block only c releases one.
            ComPtr<Counted> c = std::move(b);
            EXPECT_FALSE(b);
            EXPECT_EQ(a->refCount(), 2u);
        }
        EXPECT_EQ(a->refCount(), 1u);
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

TEST(Variant, IntegerTypesKeepTheirWidthAndSign)
{
    struct Case {
        VARTYPE vt;
        std::int64_t in;
        std::int64_t out;
    };
    // Input and expected result differ where the width cuts: 65535 keeps its 16 bits but reads as
    // -1 when signed, and -1 reads as 65535 when unsigned. VT_BOOL turns any nonzero value into
    // -1.
    const Case cases[] = {
        {VT_I1, 255, -1}, {VT_UI1, 257, 1}, {VT_I2, 65535, -1}, {VT_UI2, -1, 65535},
        {VT_BOOL, 7, -1}, {VT_I4, -5, -5}, {VT_UI4, 0xFFFFFFFFll, 0xFFFFFFFFll}, {VT_INT, 12, 12},
    };
    for (const Case& c : cases) {
        const Variant v = Variant::fromInteger(c.vt, c.in);
        EXPECT_EQ(v.vt(), c.vt);
        EXPECT_EQ(v.integer(), c.out) << c.vt;
        EXPECT_EQ(v.toDouble(), static_cast<double>(c.out)) << c.vt;
    }
    EXPECT_TRUE(Variant::fromInteger(VT_BSTR, 1).isEmpty());
    EXPECT_EQ(Variant::fromInteger(VT_UI4, 0xFFFFFFFFll).toInt32(), std::nullopt);
    EXPECT_EQ(Variant::fromString("3").integer(), std::nullopt);
}

TEST(Variant, ArraysOfAnyFixedSizeElementAndReferences)
{
    const Variant words = Variant::fromArray(VT_UI2, ByteArray(std::vector<std::uint8_t>{1, 0, 2, 0, 9}));
    EXPECT_EQ(words.vt(), VT_ARRAY | VT_UI2);
    EXPECT_EQ(words.elementType(), VT_UI2);
    EXPECT_EQ(words.elementCount(), 2u);   // the odd byte is cut
    EXPECT_EQ(words.array()->size(), 4u);
    EXPECT_TRUE(Variant::fromArray(VT_BSTR, ByteArray(4)).isEmpty());
    EXPECT_EQ(elementSizeOf(VT_R8), 8u);
    EXPECT_EQ(elementSizeOf(VT_BOOL), 2u);
    EXPECT_EQ(elementSizeOf(VT_BSTR), 0u);
    // The reference keeps only the address, so target has to be declared first and live longer.
    const Variant target = Variant::fromInt32(4);
    const Variant ref = Variant::fromVariantRef(&target);
    EXPECT_EQ(ref.vt(), VT_BYREF | VT_VARIANT);
    EXPECT_EQ(ref.referenced(), &target);
    EXPECT_EQ(target.referenced(), nullptr);
}

TEST(HResultError, CarriesItsCode)
{
    try {
        throw HResultError(E_OUTOFMEMORY);
    } catch (const HResultError& e) {
        EXPECT_EQ(e.code(), E_OUTOFMEMORY);
    }
}
