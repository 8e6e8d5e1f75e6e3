/*
 * Checks how S-63 keys, signatures and digests are read from files and how signatures are verified
 * with them. Most tests take a key pair or signed file from one scheme generated in memory, write
 * it to a temporary folder, read it back and compare the result with the generated values. Results
 * come back as an int, 0 for success and a negative code for a failure, next to a valid flag that
 * later steps such as Verify and MakeDsa depend on. The last test bypasses these types and gives
 * the DSA helper a 2048-bit key and signature from the shared test data.
 */
#include "chartprogram/S63Loader/S63Keys.h"

#include "chartprogram/S63Loader/detail/DsaVerify.h"
#include "testing/FakeClock.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::Bytes;
using orveld::testing::S63Scheme;

// Puts zero bytes in front until v has the given size, so a 63-byte number padded to 64 gains one
// leading zero. A value already that long comes back unchanged.
Bytes padded(Bytes v, std::size_t size) {
    if (v.size() < size) v.insert(v.begin(), size - v.size(), 0);
    return v;
}

// One scheme for the whole file: 512-bit parameter generation takes a moment under the sanitizers.
const S63Scheme& scheme() {
    // Built on the first call and shared by every later one. It is const, so no test can change
    // the keys another test relies on.
    static const S63Scheme s = S63Scheme::generate();
    return s;
}

// GoogleTest constructs a new fixture object for each test, so the files one test writes do not
// depend on those of another.
class S63KeysTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Returns the full path, which lets a test write a file and read it in one expression.
    // KeyTextVariants writes the same name in each round and relies on the new content replacing
    // the old.
    std::string write(const std::string& name, const std::string& bytes) {
        home.writeFile(name, bytes);
        return (home.path() / name).string();
    }
};

TEST_F(S63KeysTest, ReadsAPublicKeyText) {
    S63_PublicKey key;
    ASSERT_EQ(ReadPublicKeyFile(key, write("IHO.TXT", keyText(scheme().sa)), 0), 0);
    EXPECT_TRUE(key.valid);
    EXPECT_EQ(key.p, scheme().sa.p());
    EXPECT_EQ(key.q, scheme().sa.q());
    // g and y may start with zero bytes, which the generator's minimal encoding drops, while the
    // key keeps them at the full 64 bytes. p and q have their top bit set, so they compare without
    // padding.
    EXPECT_EQ(key.g, padded(scheme().sa.g(), 64));
    EXPECT_EQ(key.y, padded(scheme().sa.y(), 64));
    EXPECT_FALSE(key.loaded || key.trusted || key.expired || key.keyTextError);
}

TEST_F(S63KeysTest, KeyTextVariants) {
    const std::string good = keyText(scheme().sa);
    std::string lower = good;
    // The search resumes at the spot just replaced. As "big" no longer matches "BIG", the loop
    // moves on and ends after the last header.
    for (auto pos = lower.find("BIG"); pos != std::string::npos; pos = lower.find("BIG", pos)) lower.replace(pos, 3, "big");
    std::string noStops = good;
    std::erase(noStops, '.');
    std::string longQ = good;
    // Three characters before the g header are the full stop and the CR LF that end the q line.
    // The extra digit therefore lands at the end of q, before its full stop.
    longQ.insert(longQ.find("// BIG g") - 3, "0");   // 41 digits in q
    const std::string lfOnly = keyText(scheme().sa, "\n");
    // Leaves p, q and g complete and drops only y, which the partial read at the end of this test
    // builds on.
    const std::string truncated = good.substr(0, good.find("// BIG y"));
    std::string padded = "  " + good;   // leading blanks of a line do not count
    std::string tooLong = good;
    // The blanks go to the end of the p line and add no digits, so only the length of the line can
    // cause the refusal.
    tooLong.insert(tooLong.find("\r\n// BIG q"), std::string(5000, ' '));
    const struct {
        const char* name;
        std::string text;
        int expected;
    } cases[] = {
        {"lower-case headers", lower, 0},   {"no full stops", noStops, 0},  {"41 digits in q", longQ, -1},
        {"LF line ends", lfOnly, 0},        {"ends before y", truncated, -1}, {"leading blanks", padded, 0},
        {"line over 4 KiB", tooLong, -1},
    };
    for (const auto& c : cases) {
        // A new key for each case, so that valid cannot be left over from the case before.
        S63_PublicKey key;
        EXPECT_EQ(ReadPublicKeyFile(key, write("k.txt", c.text), 0), c.expected) << c.name;
        EXPECT_EQ(key.valid, c.expected == 0) << c.name;
    }
    S63_PublicKey key;
    EXPECT_EQ(ReadPublicKeyFile(key, "", 0), -23);
    EXPECT_EQ(ReadPublicKeyFile(key, (home.path() / "none.txt").string(), 0), -23);
    // A failed read leaves the values read so far.
    EXPECT_EQ(ReadPublicKeyFile(key, write("t.txt", truncated), 0), -1);
    // p is filled in although the read failed, so callers have to go by valid and not by whether
    // the fields hold data.
    EXPECT_EQ(key.p, scheme().sa.p());
    EXPECT_FALSE(key.valid);
}

TEST_F(S63KeysTest, SignatureFileParts) {
    const std::string cell = "cell bytes";
    const std::string path = write("GBM00001.000", scheme().signatureFile(cell));
    S63_Signature cellSig, keySig;
    // The last argument selects the part to read: the first signature starts at 0, the second at 4
    // and the data server's key text at 8.
    EXPECT_EQ(ReadSignatureFile(cellSig, path, 0), 0);
    EXPECT_EQ(ReadSignatureFile(keySig, path, 4), 0);
    EXPECT_EQ(cellSig.r.size(), 20U);
    // Different r values show that the second read really moved on and did not return the first
    // signature again.
    EXPECT_NE(cellSig.r, keySig.r);
    S63_PublicKey dsKey;
    EXPECT_EQ(ReadPublicKeyFile(dsKey, path, 8), 0);
    EXPECT_EQ(dsKey.p, scheme().dataServer.p());
    S63_PublicKey wrong;
    EXPECT_EQ(ReadPublicKeyFile(wrong, path, 0), -1) << "a signature is no key text";

    // Codes differ between the readers: an empty path gives -2 and a missing file -27 here, while
    // ReadPublicKeyFile answers -23 to both.
    EXPECT_EQ(ReadSignatureFile(cellSig, "", 0), -2);
    EXPECT_EQ(ReadSignatureFile(cellSig, (home.path() / "none").string(), 0), -27);
    EXPECT_EQ(ReadSignatureFile(cellSig, path, 8), -1) << "key lines are no signature";
    EXPECT_EQ(ReadSignatureFile(cellSig, path, 100), -1);
}

TEST_F(S63KeysTest, DigestsAfterCrLfPairs) {
    const std::string sig = scheme().signatureFile("cell bytes");
    const std::string path = write("sig.000", sig);
    S63_Digest d;
    // Skipping eight CR LF pairs passes both signatures, so the digest must equal the SHA-1 of the
    // key text alone.
    ASSERT_EQ(DigestFile(d, path, 8), 0);
    EXPECT_TRUE(d.valid);
    const Bytes expectedKey = orveld::testing::sha1(keyText(scheme().dataServer));
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), expectedKey.begin()));
    ASSERT_EQ(DigestFile(d, path, 0), 0);
    const Bytes whole = orveld::testing::sha1(sig);
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), whole.begin()));

    // LF-only lines never complete a CR LF pair: the skip reaches the end.
    EXPECT_EQ(DigestFile(d, write("lf.000", scheme().signatureFile("cell", "\n")), 8), -1);
    // d was valid after the calls above, so this shows that a failed call clears the flag.
    EXPECT_FALSE(d.valid);
    // CR CR LF counts once; nothing after the last pair leaves nothing to digest.
    EXPECT_EQ(DigestFile(d, write("crcrlf", "a\r\r\nb"), 1), 0);
    EXPECT_EQ(DigestFile(d, write("nothing", "a\r\n"), 1), -1);
    EXPECT_EQ(DigestFile(d, write("empty", ""), 0), -1);
    EXPECT_EQ(DigestFile(d, (home.path() / "missing").string(), 0), -1);
    EXPECT_EQ(DigestFile(d, "", 0), -2);
}

TEST_F(S63KeysTest, FormatPublicKeyTextRoundTrips) {
    S63_PublicKey key;
    ASSERT_EQ(ReadPublicKeyFile(key, write("k.txt", keyText(scheme().sa)), 0), 0);
    // The entry already present shows that the text is appended: one old line plus a header and a
    // value line for each of p, q, g and y makes 9.
    std::vector<std::string> lines{"before"};
    ASSERT_EQ(FormatPublicKeyText(key, &lines), 0);
    ASSERT_EQ(lines.size(), 9U);
    EXPECT_EQ(lines[1], "// BIG p");
    EXPECT_EQ(lines[3], "// BIG q");
    EXPECT_EQ(lines[4], orveld::testing::groupedHex(scheme().sa.q(), 20));   // "ABCD EF01 ... ."
    EXPECT_EQ(lines[8].back(), '.');
    std::string text;
    // Starts at 1 to leave out the "before" entry, which is not part of the key text.
    for (std::size_t i = 1; i < lines.size(); ++i) text += lines[i] + "\r\n";
    S63_PublicKey back;
    ASSERT_EQ(ReadPublicKeyFile(back, write("back.txt", text), 0), 0);
    EXPECT_EQ(back.p, key.p);
    EXPECT_EQ(back.y, key.y);
    EXPECT_EQ(FormatPublicKeyText(key, nullptr), -2);
}

TEST_F(S63KeysTest, ReadsDsaCertificates) {
    S63_PublicKey key;
    ASSERT_EQ(key.ReadFromCertificate(write("IHO.CRT", scheme().saCertificate())), 0);
    EXPECT_TRUE(key.valid);
    EXPECT_FALSE(key.expired);
    EXPECT_EQ(key.p, scheme().sa.p());
    EXPECT_EQ(key.y, padded(scheme().sa.y(), 64));
    EXPECT_NE(key.MakeDsa(), nullptr);

    S63_PublicKey old;
    // Expiry has its own code, -47, apart from the -22 for unusable content. The key is filled in
    // but not valid, and so MakeDsa refuses it.
    EXPECT_EQ(old.ReadFromCertificate(write("OLD.CRT", scheme().dataServerCertificate(true))), -47);
    EXPECT_TRUE(old.expired);
    EXPECT_FALSE(old.valid);
    EXPECT_EQ(old.p, scheme().dataServer.p()) << "an expired certificate still carries its key";
    EXPECT_EQ(old.MakeDsa(), nullptr);

    EXPECT_EQ(key.ReadFromCertificate(""), -23);
    EXPECT_EQ(key.ReadFromCertificate((home.path() / "none.crt").string()), -23);
    // The same object held a valid key from the first read, so a failed read has to reset the
    // flag.
    EXPECT_FALSE(key.valid);
    EXPECT_EQ(key.ReadFromCertificate(write("empty.crt", "")), -22);
    EXPECT_EQ(key.ReadFromCertificate(write("junk.crt", "not a certificate")), -22);
    std::string big = scheme().saCertificate();
    // The complete certificate still stands at the front and zeros fill the file up to 65537
    // bytes, one more than the limit.
    big.resize(64 * 1024 + 1, '\0');
    EXPECT_EQ(key.ReadFromCertificate(write("big.crt", big)), -22) << "over 64 KiB";
    std::string cut = scheme().saCertificate();
    cut.resize(cut.size() / 2);
    EXPECT_EQ(key.ReadFromCertificate(write("cut.crt", cut)), -22);
}

TEST_F(S63KeysTest, ExpiryFollowsThePlatformClock) {
    const std::string path = write("IHO.CRT", scheme().saCertificate());   // valid for ten years
    S63_PublicKey key;
    EXPECT_EQ(key.ReadFromCertificate(path), 0);
    // Set up after the first read, so the same unchanged file gives 0 before and -47 after. Only
    // the clock differs between the two calls.
    orveld::testing::FakeClock future(os::SystemTime{2100, 1, 5, 1, 0, 0, 0, 0});
    EXPECT_EQ(key.ReadFromCertificate(path), -47);
    EXPECT_TRUE(key.expired);
}

TEST_F(S63KeysTest, OtherKeyTypesAndSizesAreRefused) {
    // DSA with a 1024-bit p.
    const auto big = orveld::testing::DsaKeyPair::generate(1024);
    S63_PublicKey key;
    EXPECT_EQ(key.ReadFromCertificate(write("big.crt", orveld::testing::certificateDer(big, big, "X", "X", -1, 10))), -22);
    // RSA.
    EVP_PKEY* rsa = EVP_RSA_gen(1024);
    ASSERT_NE(rsa, nullptr);
    X509* x = X509_new();
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(x, 2);
    // Valid from one day ago until one day ahead, in seconds. This keeps expiry from being the
    // cause of the refusal.
    X509_gmtime_adj(X509_getm_notBefore(x), -86400);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    // The certificate takes its own reference to the key, so both are freed separately below.
    X509_set_pubkey(x, rsa);
    X509_sign(x, rsa, EVP_sha256());
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_X509 allocates the buffer itself, and the caller must
    // release it with OPENSSL_free.
    const int n = i2d_X509(x, &der);
    ASSERT_GT(n, 0);
    EXPECT_EQ(key.ReadFromCertificate(write("rsa.crt", std::string(reinterpret_cast<char*>(der), n))), -22);
    OPENSSL_free(der);
    X509_free(x);
    EVP_PKEY_free(rsa);
}

TEST_F(S63KeysTest, AKeyWithAShortPublicValueIsKeptAtFullWidth) {
    // Found while writing the fixture generator: a y (or g) below 2^504 has a 63-byte minimal encoding.
    const auto shortY = orveld::testing::DsaKeyPair::withShortPublicValue(scheme().sa);
    // Guards the premise of the test: with a y of full length, the padding would not be exercised
    // at all.
    ASSERT_LT(shortY.y().size(), 64U);
    S63_PublicKey key;
    ASSERT_EQ(key.ReadFromCertificate(write("short.crt", orveld::testing::certificateDer(shortY, shortY, "S", "S", -1, 10))), 0);
    EXPECT_EQ(key.y, padded(shortY.y(), 64));
    // It verifies what the key signed.
    const Bytes digest = orveld::testing::sha1("message");
    auto [r, s] = shortY.signDigest(digest.data(), digest.size());
    S63_Signature sig{r, s};
    S63_Digest d;
    std::copy(digest.begin(), digest.end(), d.bytes.begin());
    // The digest is filled by hand instead of by DigestFile, so the flag must be set here; Verify
    // answers -26 to a digest that is not valid.
    d.valid = true;
    EXPECT_EQ(sig.Verify(key, d), 0);
}

TEST_F(S63KeysTest, TheS164CertificatesAreNotS63Keys) {
    const fs::path keys = orveld::testing::testDataFolder() / "enc/s164/Staging/keys";
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(keys)) {
        if (e.path().extension() != ".crt") continue;
        S63_PublicKey key;
        // The file is PEM text, which the reader does not take, so this refusal says nothing yet
        // about the key inside.
        EXPECT_EQ(key.ReadFromCertificate(e.path().string()), -22) << e.path() << " as it is (PEM)";
        // The same certificate in DER: readable, but DSA-2048.
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
        std::fclose(f);
        ASSERT_NE(x, nullptr) << e.path();
        unsigned char* der = nullptr;
        const int n = i2d_X509(x, &der);
        X509_free(x);
        // Now the encoding is one the reader accepts, which leaves the key size as the ground for
        // refusal. The DER buffer is separate from the certificate and outlives X509_free.
        EXPECT_EQ(key.ReadFromCertificate(write("der.crt", std::string(reinterpret_cast<char*>(der), n))), -22)
            << e.path() << " in DER";
        OPENSSL_free(der);
        ++checked;
    }
    // Without this count the test would also pass if the folder held no .crt files.
    EXPECT_GE(checked, 7);
}

TEST_F(S63KeysTest, VerifyAcceptsOnlyWhatTheKeySigned) {
    S63_PublicKey key;
    ASSERT_EQ(key.ReadFromCertificate(write("IHO.CRT", scheme().saCertificate())), 0);
    const Bytes digest = orveld::testing::sha1("chart");
    auto [r, s] = scheme().sa.signDigest(digest.data(), digest.size());
    S63_Digest d;
    std::copy(digest.begin(), digest.end(), d.bytes.begin());
    d.valid = true;
    const S63_Signature good{r, s};
    EXPECT_EQ(good.Verify(key, d), 0);

    S63_Digest other = d;
    // One flipped bit is enough. The digest keeps its size and flag, so the result is -29, a
    // signature that does not match, and not -26, input that cannot be used.
    other.bytes[0] ^= 1;
    EXPECT_EQ(good.Verify(key, other), -29);
    // Both halves keep their length, so the swap gets past the size check and fails only in the
    // DSA calculation.
    S63_Signature swapped{s, r};
    EXPECT_EQ(swapped.Verify(key, d), -29);
    EXPECT_EQ((S63_Signature{Bytes(19, 1), s}).Verify(key, d), -26);
    S63_Digest none;
    EXPECT_EQ(good.Verify(key, none), -26);
    S63_PublicKey notValid = key;
    notValid.valid = false;
    EXPECT_EQ(good.Verify(notValid, d), -26);
    S63_PublicKey wrongSize = key;
    // valid is still true in this copy, so the 21-byte q shows that Verify and MakeDsa check the
    // sizes as well as the flag.
    wrongSize.q.push_back(0);
    EXPECT_EQ(good.Verify(wrongSize, d), -26);
    EXPECT_EQ(wrongSize.MakeDsa(), nullptr);
    // Zero halves are outside the signature range.
    EXPECT_NE((S63_Signature{Bytes(20, 0), Bytes(20, 0)}).Verify(key, d), 0);
}

// --- An independent check of the DSA helper on a real signature of the shared test data -----------

std::string between(const std::string& text, const std::string& open, const std::string& close) {
    // open is the start of a tag up to the blank before its attributes, so the content begins
    // after the next '>'. For <a id="1">xyz</a> with open "<a " and close "</a>" the result is
    // xyz.
    auto a = text.find(open);
    if (a == std::string::npos) return {};
    a = text.find('>', a) + 1;
    const auto b = text.find(close, a);
    return text.substr(a, b - a);
}

Bytes base64(const std::string& text) {
    // Four characters decode to three bytes; the 3 extra bytes leave room for rounding.
    Bytes out(text.size() * 3 / 4 + 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts padding as zero bytes. "TQ==" gives n = 3, and the two '=' signs
    // bring the size down to the one real byte.
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
    out.resize(size);
    return out;
}

Bytes bnParam(const EVP_PKEY* key, const char* name) {
    // A null pointer makes OpenSSL allocate the number, which is then ours to free. The bytes
    // written have no leading zeros.
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key, name, &bn);
    Bytes out(static_cast<std::size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
    BN_free(bn);
    return out;
}

// Uses the detail functions directly because S63_PublicKey refuses 2048-bit keys. The data was
// signed outside these fixtures, so an error shared by the fixture's signing and the verification
// would show up here.
TEST(DsaHelper, VerifiesTheIhoSignatureOfAnS100Catalogue) {
    // enc/s164 DualFuelSimple: CATALOG.SIGN holds the signer's certificate (DSA-2048) and the DSA
    // signature (SHA-256) of CATALOG.XML, both base64 DER.
    const fs::path root = orveld::testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT";
    const std::string sign = orveld::testing::readBinaryFile(root / "CATALOG.SIGN");
    std::string xml = orveld::testing::readBinaryFile(root / "CATALOG.XML");
    ASSERT_FALSE(sign.empty());
    ASSERT_FALSE(xml.empty());

    const Bytes certDer = base64(between(sign, "<S100SE:certificate ", "</S100SE:certificate>"));
    // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a copy of the start
    // address.
    const unsigned char* in = certDer.data();
    X509* cert = d2i_X509(nullptr, &in, static_cast<long>(certDer.size()));
    ASSERT_NE(cert, nullptr);
    const EVP_PKEY* pub = X509_get0_pubkey(cert);
    const auto key = detail::makeDsaPublicKey(bnParam(pub, OSSL_PKEY_PARAM_FFC_P), bnParam(pub, OSSL_PKEY_PARAM_FFC_Q),
                                              bnParam(pub, OSSL_PKEY_PARAM_FFC_G), bnParam(pub, OSSL_PKEY_PARAM_PUB_KEY));
    // pub is borrowed from the certificate and ends with it, so the four numbers are copied out
    // before this call.
    X509_free(cert);
    ASSERT_NE(key, nullptr);

    const Bytes sigDer = base64(between(sign, "<S100SE:digitalSignature ", "</S100SE:digitalSignature>"));
    const unsigned char* sp = sigDer.data();
    DSA_SIG* sig = d2i_DSA_SIG(nullptr, &sp, static_cast<long>(sigDer.size()));
    ASSERT_NE(sig, nullptr);
    // r and s still belong to sig; their bytes have to be copied before DSA_SIG_free.
    const BIGNUM *r = nullptr, *s = nullptr;
    DSA_SIG_get0(sig, &r, &s);
    Bytes rb(static_cast<std::size_t>(BN_num_bytes(r))), sb(static_cast<std::size_t>(BN_num_bytes(s)));
    BN_bn2bin(r, rb.data());
    BN_bn2bin(s, sb.data());
    DSA_SIG_free(sig);

    const auto sha256 = [](const std::string& bytes) {
        Bytes d(32);
        unsigned int n = 0;
        EVP_Digest(bytes.data(), bytes.size(), d.data(), &n, EVP_sha256(), nullptr);
        return d;
    };
    Bytes digest = sha256(xml);
    EXPECT_EQ(detail::verifyDsaDigest(key.get(), rb, sb, digest.data(), digest.size()), detail::DsaVerdict::kValid);
    // Changes one bit in the middle of the catalogue. The same key and signature must now give
    // kInvalid, which shows that the kValid above depends on the content.
    xml[xml.size() / 2] ^= 0x01;
    digest = sha256(xml);
    EXPECT_EQ(detail::verifyDsaDigest(key.get(), rb, sb, digest.data(), digest.size()), detail::DsaVerdict::kInvalid);
}

}  // namespace
}  // namespace orveld
