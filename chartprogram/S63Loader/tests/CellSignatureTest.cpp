/*
 * Checks VerifyCellSignature with generated keys: a cell file and its signature file are written,
 * a signer's public key is passed in, and the result code is compared together with the two
 * signature flags in the cell record. The cases also pin the order of the checks: the signer
 * first, then the cell record and its file, then the signature file. Each stage treats the flags
 * differently, so a change in that order shows up in the flags as well as in the codes.
 */
#include "chartprogram/S63Loader/CellSignature.h"

#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::S63Scheme;

// The keys are generated at the first call and kept for the whole run. Certificates written in
// SetUp and signatures made later in a test must come from the same set, or nothing would verify.
const S63Scheme& scheme() {
    static const S63Scheme s = S63Scheme::generate();
    return s;
}

class CellSignatureTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63_PublicKey sa;
    S63_PublicKey dataServer;

    void SetUp() override {
        home.writeFile("IHO.CRT", scheme().saCertificate());
        home.writeFile("PRIMAR.CRT", scheme().dataServerCertificate());
        ASSERT_EQ(sa.ReadFromCertificate((home.path() / "IHO.CRT").string()), 0);
        ASSERT_EQ(dataServer.ReadFromCertificate((home.path() / "PRIMAR.CRT").string()), 0);
        // The name decides which family of codes a refused signer gives: "IHO" has its own set,
        // other names share another.
        sa.name = "IHO";
        dataServer.name = "PRIMAR";
        // The keys are read straight from certificate files here, not through the certificate
        // store, so the test sets these flags itself. Without them the signer would be refused
        // before a cell is looked at.
        sa.loaded = sa.trusted = dataServer.loaded = dataServer.trusted = true;
    }

    // A cell record for a cell file and a signature file written beside it.
    S63_Cell signedCell(const std::string& cellBytes, const std::string& signature, const std::string& name = "GB500001.000") {
        home.writeFile("cells/" + name, cellBytes);
        // The name is split after eight characters: "GB500001.000" gives "GB500001", which is
        // converted, and ".000", which is kept. The signature file thus gets its own name and can
        // lie beside the cell.
        const std::string sigName = CellNameDigitToLetter(name.substr(0, 8)) + name.substr(8);
        home.writeFile("cells/" + sigName, signature);
        S63_Cell cell;
        cell.FileName = name;
        cell.Path = (home.path() / "cells" / name).string();
        cell.SignaturePath = (home.path() / "cells" / sigName).string();
        cell.Edition = 1;
        cell.Update = 0;
        return cell;
    }
};

TEST_F(CellSignatureTest, EveryRealCellOfTheS58DataVerifies) {
    const fs::path datasets = orveld::testing::testDataFolder() / "enc/s58/datasets";
    int cells = 0;
    for (const auto& e : fs::recursive_directory_iterator(datasets)) {
        const std::string name = e.path().filename().string();
        // Accepts names such as AA500003.000: eight characters, a dot, then a digit, twelve in
        // all. The cast is needed because isdigit is undefined for negative char values.
        if (!e.is_regular_file() || name.size() != 12 || name[8] != '.' || !std::isdigit(static_cast<unsigned char>(name[9])))
            continue;
        // The signature goes into the temporary folder, which keeps the test data tree unchanged.
        const std::string sigPath = (home.path() / "sig" / CellNameDigitToLetter(name.substr(0, 8))).string() + name.substr(8);
        orveld::testing::writeBinaryFile(sigPath, scheme().signatureFile(orveld::testing::readBinaryFile(e.path())));
        S63_Cell cell;
        cell.FileName = name;
        cell.Path = e.path().string();   // read in place, never copied
        cell.SignaturePath = sigPath;
        cell.Edition = 1;
        cell.Update = 0;
        EXPECT_EQ(VerifyCellSignature(cell, &sa), 0) << e.path();
        EXPECT_TRUE(cell.SignatureChecked);
        EXPECT_TRUE(cell.SignatureValid);
        ++cells;
    }
    // Without a lower bound the test would pass even if the folder were empty or the name filter
    // matched nothing.
    EXPECT_GE(cells, 47);
}

TEST_F(CellSignatureTest, DamagedFilesAreCaught) {
    const std::string cellBytes = orveld::testing::readBinaryFile(
        orveld::testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000");
    ASSERT_FALSE(cellBytes.empty());
    const std::string signature = scheme().signatureFile(cellBytes);

    std::string changedCell = cellBytes;
    // Flips a single bit and keeps the length, so just the content check can notice it.
    changedCell[changedCell.size() / 2] ^= 0x20;
    std::string changedKey = signature;   // one digit of the data server's key (line 10, p)
    // The label "// BIG p" has 8 characters and its CR LF adds 2, so offset 10 is the first digit
    // of p.
    const auto p = signature.find("// BIG p") + 10;
    changedKey[p] = changedKey[p] == '0' ? '1' : '0';
    std::string changedR = signature;     // a digit of the cell signature's r
    changedR[22] = changedR[22] == '0' ? '1' : '0';
    std::string brokenR = signature;      // r no longer 40 digits
    // Inserts without replacing, which makes r one digit too long. That is a format error (-26),
    // unlike a wrong digit of the right length (-29).
    brokenR.insert(22, "0");
    // A second complete key set. Its signature file is consistent in itself and fails just because
    // the SA key passed in did not sign its data server key.
    const S63Scheme stranger = S63Scheme::generate();

    // Three stages can fail: -26 when the signature file can't be parsed, -24 when the signer did
    // not sign the data server's key, and -29 when the cell's bytes do not match the signature. An
    // LF-only file fails at the first stage although its values are good.
    const struct {
        const char* what;
        std::string cell;
        std::string signature;
        int expected;
        bool validAfter;
    } cases[] = {
        {"intact", cellBytes, signature, 0, true},
        {"one byte of the cell changed", changedCell, signature, -29, false},
        {"one digit of the data-server key changed", cellBytes, changedKey, -24, false},
        {"one digit of r changed", cellBytes, changedR, -29, false},
        {"r with 41 digits", cellBytes, brokenR, -26, false},
        {"LF-only signature file", cellBytes, scheme().signatureFile(cellBytes, "\n"), -26, false},
        {"key signed by another SA", cellBytes, stranger.signatureFile(cellBytes), -24, false},
        {"empty signature file", cellBytes, "", -26, false},
    };
    for (const auto& c : cases) {
        S63_Cell cell = signedCell(c.cell, c.signature);
        EXPECT_EQ(VerifyCellSignature(cell, &sa), c.expected) << c.what;
        // Checked means the signature stage was reached, so it is true for failures too; the valid
        // flag is true just for result 0.
        EXPECT_TRUE(cell.SignatureChecked) << c.what;
        EXPECT_EQ(cell.SignatureValid, c.validAfter) << c.what;
    }
}

TEST_F(CellSignatureTest, AnotherInstalledCertificateCanBeTheSigner) {
    // The data server's own key vouching for itself: PRIMAR verifies it, the SA does not.
    const S63_Cell base = signedCell("cell", scheme().signatureFile("cell", "\r\n", &scheme().dataServer));
    S63_Cell cell = base;
    EXPECT_EQ(VerifyCellSignature(cell, &dataServer), 0);
    cell = base;
    EXPECT_EQ(VerifyCellSignature(cell, &sa), -24);
}

TEST_F(CellSignatureTest, TheSignerIsCheckedBeforeAnyFile) {
    S63_Cell cell;   // names no file at all
    cell.FileName = "GB500001.000";
    // If the cell were looked at first, this missing file would give -30 in each case below.
    cell.Path = (home.path() / "missing.000").string();
    cell.SignatureValid = true;   // left alone when the signer is refused
    // One change per row, with the code for the SA and for another signer. The last row shows that
    // expiry is tested before trust: a key with both faults gives -48 or -47, not -42 or -43.
    const struct {
        const char* what;
        void (*change)(S63_PublicKey&);
        int sa;
        int other;
    } cases[] = {
        {"expired", [](S63_PublicKey& k) { k.expired = true; }, -48, -47},
        {"key text unreadable", [](S63_PublicKey& k) { k.keyTextError = true; }, -51, -22},
        {"not valid", [](S63_PublicKey& k) { k.valid = false; }, -25, -23},
        {"a value of the wrong size", [](S63_PublicKey& k) { k.y.pop_back(); }, -25, -23},
        {"not loaded", [](S63_PublicKey& k) { k.loaded = false; }, -24, -21},
        {"not trusted", [](S63_PublicKey& k) { k.trusted = false; }, -42, -43},
        {"expired and untrusted", [](S63_PublicKey& k) { k.expired = true; k.trusted = false; }, -48, -47},
    };
    for (const auto& c : cases) {
        // Fresh copies keep one row's change out of the next.
        S63_PublicKey s = sa, d = dataServer;
        c.change(s);
        c.change(d);
        EXPECT_EQ(VerifyCellSignature(cell, &s), c.sa) << c.what;
        EXPECT_EQ(VerifyCellSignature(cell, &d), c.other) << c.what;
        EXPECT_TRUE(cell.SignatureValid) << c.what;
    }
    S63_PublicKey lowerCase = sa;
    lowerCase.name = "iho";   // the SA's codes only for the exact name
    lowerCase.loaded = false;
    EXPECT_EQ(VerifyCellSignature(cell, &lowerCase), -21);
    // A null signer gives the same code as an invalid certificate that is not the SA's.
    EXPECT_EQ(VerifyCellSignature(cell, nullptr), -23);
}

TEST_F(CellSignatureTest, CellRecordChecks) {
    const S63_Cell base = signedCell("cell", scheme().signatureFile("cell"));
    // The first five rows fail on the cell record or cell file, before the signature stage, so
    // checked ends false. The last two fail on the signature file, so checked ends true.
    const struct {
        const char* what;
        void (*change)(S63_Cell&);
        int expected;
        bool checked;
    } cases[] = {
        {"no file name", [](S63_Cell& c) { c.FileName.clear(); }, -30, false},
        {"no path", [](S63_Cell& c) { c.Path.clear(); }, -30, false},
        {"missing cell file", [](S63_Cell& c) { c.Path += ".gone"; }, -30, false},
        {"edition -1", [](S63_Cell& c) { c.Edition = -1; }, -32, false},
        {"update -1", [](S63_Cell& c) { c.Update = -1; }, -33, false},
        {"no signature path", [](S63_Cell& c) { c.SignaturePath.clear(); }, -27, true},
        {"missing signature file", [](S63_Cell& c) { c.SignaturePath += ".gone"; }, -27, true},
    };
    for (const auto& c : cases) {
        S63_Cell cell = base;
        // Both flags start as true, so the expectations below prove that the call resets them. A
        // refused signer, by contrast, leaves the valid flag as it was.
        cell.SignatureChecked = cell.SignatureValid = true;
        c.change(cell);
        EXPECT_EQ(VerifyCellSignature(cell, &sa), c.expected) << c.what;
        EXPECT_EQ(cell.SignatureChecked, c.checked) << c.what;
        EXPECT_FALSE(cell.SignatureValid) << c.what;
    }
}

}  // namespace
}  // namespace orveld
