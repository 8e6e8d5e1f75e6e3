/*
 * Pins the tables behind S63 result codes and data servers. Texts are compared byte for byte, and
 * data servers are looked up by code, by index and back again. A lookup that finds nothing gives
 * Unknown, -1 or an empty text.
 */
#include "chartprogram/S63Loader/S63Results.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(S63ResultText, GivesTheTableTextsByteForByte) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {4, "Skipped"},
        {3, "Finished"},
        {1, "Success, but no dataserver specified"},
        {0, "Success"},
        {-1, "Unspecified error"},
        {-2, "Invalid argument"},
        {-6, "Checksum incorrect"},
        {-11, "System files not found!"},
        {-21, "SSE 03 - SA Signed Data Server Certificate is invalid"},
        {-26, "SSE 24 - ENC Signature format incorrect, contact your data supplier."},
        {-29, "SSE 09 - ENC Signature is invalid"},
        {-37, "This system does not support the S63 version of specified data"},
        {-47, "SSE 22 - Digital Certificate (X509) has expired. A new public key can be obtained from your data "
              "supplier."},
        {-51, "SSE 02 - Format of SA Self Signed Key file is incorrect. A new SA public key can be obtained from "
              "the IHO website or from your data supplier."},
        {-64, "Format error loading chart database status file."},
    };
    for (const auto& c : cases) EXPECT_EQ(S63ResultText(c.code), c.text) << c.code;
}

TEST(S63ResultText, UnknownCodesAndTheSharedCrcText) {
    EXPECT_EQ(S63ResultText(2), "Unknown");
    EXPECT_EQ(S63ResultText(-100), "Unknown");
    EXPECT_EQ(S63ResultText(-28), S63ResultText(-46));
    EXPECT_NE(S63ResultText(-28).find("SSE 16"), std::string::npos);
}

TEST(DataServers, LookupsFollowTheTable) {
    // Valid rows are 0 to 31, so -1 and 32 below are the nearest indexes outside the table.
    EXPECT_EQ(DataServerCount(), 32);
    EXPECT_EQ(DataServerIndex("GB"), 1);
    // Codes are matched with regard to case.
    EXPECT_EQ(DataServerIndex("gb"), -1);
    EXPECT_EQ(DataServerIndex(""), -1);
    EXPECT_EQ(DataServerIndex("6N"), 31);
    EXPECT_EQ(DataServerCode(0), "PM");
    EXPECT_EQ(DataServerName(0), "Primar");
    EXPECT_EQ(DataServerName(32), "");
    EXPECT_EQ(DataServerName(-1), "");
    EXPECT_EQ(DataServerCode(32), "");
    // Row 24 keeps its trailing blank; row 8 joins two company names.
    EXPECT_EQ(DataServerName(24), "Portuguese Hydrographic Office ");
    EXPECT_NE(DataServerName(8).find(" / "), std::string::npos);
    // Row 10 is Windows-1252: one byte each for the accented letters.
    EXPECT_EQ(DataServerName(10), "Direcci\xF3n de Hidrograf\xED" "a y Navegaci\xF3n de la Marina");
    // The literal above is split because a hex escape swallows every hex digit after it, and the
    // letter a is one. In UTF-8 the three accented letters would take two bytes each and make 53.
    EXPECT_EQ(DataServerName(10).size(), 50U);
    for (int i = 0; i < DataServerCount(); ++i) {
        EXPECT_EQ(DataServerCode(i).size(), 2U);
        // If two rows shared a code, the lookup could return only one of them and the other row
        // would fail here.
        EXPECT_EQ(DataServerIndex(DataServerCode(i)), i) << "codes are unique";
    }
}

}  // namespace
}  // namespace orveld
