/*
 * Makes the cryptographic material of a small S-63 scheme with OpenSSL: DSA keys, certificates and
 * the signature texts that lie beside cell files. S63Scheme::generate() makes two independent key
 * pairs, and certificates and signature files are then derived from them as byte strings; disk
 * access stays in the file helpers at the end. Key numbers pass through bnBytes(), which drops
 * leading zero bytes, and then groupedHex(), which restores a fixed width. The checked failures
 * end in fail(), which throws.
 */
#include "testing/S63Fixtures.h"

#include <openssl/bn.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orveld::testing {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};

// BN_num_bytes() counts no leading zeros, so the number zero gives an empty vector and a 512-bit p
// gives 64 bytes.
Bytes bnBytes(const BIGNUM* bn) {
    Bytes out(static_cast<std::size_t>(BN_num_bytes(bn)));
    if (!out.empty()) BN_bn2bin(bn, out.data());
    return out;
}

// The result is borrowed: it belongs to the EVP_PKEY, must not be freed, and lives only as long as
// that key.
const DSA* dsaOf(const EVP_PKEY* key) { return EVP_PKEY_get0_DSA(key); }

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("S-63 fixture: ") + what); }

}  // namespace

DsaKeyPair DsaKeyPair::generate(int bits) {
    DSA* dsa = DSA_new();
    if (dsa == nullptr) fail("DSA_new");
    if (DSA_generate_parameters_ex(dsa, bits, nullptr, 0, nullptr, nullptr, nullptr) != 1 || DSA_generate_key(dsa) != 1) {
        DSA_free(dsa);
        fail("DSA generation");
    }
    EVP_PKEY* key = EVP_PKEY_new();
    // Until the assignment succeeds the DSA is still owned here, so the failure path frees both;
    // afterwards freeing the EVP_PKEY frees the DSA too.
    if (key == nullptr || EVP_PKEY_assign_DSA(key, dsa) != 1) {
        DSA_free(dsa);
        EVP_PKEY_free(key);
        fail("EVP_PKEY_assign_DSA");
    }
    DsaKeyPair pair;
    // Copies of a pair share this one key, and the last copy frees it.
    pair.m_key = std::shared_ptr<EVP_PKEY>(key, PkeyFree());
    return pair;
}

// Draws random private values x on the same p, q and g and computes y = g^x mod p until y needs
// fewer bytes than p. With a 512-bit p that means 63 bytes or fewer, which happens about once in
// 128 to 256 draws, so the limit of 100000 is practically out of reach.
DsaKeyPair DsaKeyPair::withShortPublicValue(const DsaKeyPair& other) {
    const DSA* base = dsaOf(other.pkey());
    const BIGNUM *p = nullptr, *q = nullptr, *g = nullptr;
    DSA_get0_pqg(base, &p, &q, &g);
    BN_CTX* ctx = BN_CTX_new();
    for (int attempt = 0; attempt < 100000; ++attempt) {
        BIGNUM* x = BN_new();
        BIGNUM* y = BN_new();
        BN_rand_range(x, q);
        BN_mod_exp(y, g, x, p, ctx);
        // x = 0 would give y = 1, which is short but no usable key, so it is drawn again.
        if (BN_is_zero(x) || BN_num_bytes(y) >= BN_num_bytes(p)) {
            BN_free(x);
            BN_free(y);
            continue;
        }
        DSA* dsa = DSA_new();
        // The set0 calls take ownership of what they get. p, q and g still belong to other's key
        // and are therefore duplicated, while x and y were made here and are handed over, so
        // neither is freed on this path.
        DSA_set0_pqg(dsa, BN_dup(p), BN_dup(q), BN_dup(g));
        DSA_set0_key(dsa, y, x);
        EVP_PKEY* key = EVP_PKEY_new();
        EVP_PKEY_assign_DSA(key, dsa);
        BN_CTX_free(ctx);
        DsaKeyPair pair;
        pair.m_key = std::shared_ptr<EVP_PKEY>(key, PkeyFree());
        return pair;
    }
    BN_CTX_free(ctx);
    fail("no short public value");
}

Bytes DsaKeyPair::p() const {
    const BIGNUM *p = nullptr, *q = nullptr, *g = nullptr;
    DSA_get0_pqg(dsaOf(pkey()), &p, &q, &g);
    return bnBytes(p);
}
Bytes DsaKeyPair::q() const {
    const BIGNUM *p = nullptr, *q = nullptr, *g = nullptr;
    DSA_get0_pqg(dsaOf(pkey()), &p, &q, &g);
    return bnBytes(q);
}
Bytes DsaKeyPair::g() const {
    const BIGNUM *p = nullptr, *q = nullptr, *g = nullptr;
    DSA_get0_pqg(dsaOf(pkey()), &p, &q, &g);
    return bnBytes(g);
}
Bytes DsaKeyPair::y() const {
    const BIGNUM *y = nullptr, *x = nullptr;
    DSA_get0_key(dsaOf(pkey()), &y, &x);
    return bnBytes(y);
}
int DsaKeyPair::bits() const { return DSA_bits(dsaOf(pkey())); }

// Signs the digest as given, without hashing it again. DSA uses a new random number per signature,
// so two calls on the same digest give different r and s: a result can be verified, but not
// compared with a stored one.
std::pair<Bytes, Bytes> DsaKeyPair::signDigest(const std::uint8_t* digest, std::size_t size) const {
    DSA_SIG* sig = DSA_do_sign(digest, static_cast<int>(size), const_cast<DSA*>(dsaOf(pkey())));
    if (sig == nullptr) fail("DSA_do_sign");
    const BIGNUM *r = nullptr, *s = nullptr;
    DSA_SIG_get0(sig, &r, &s);
    const int width = static_cast<int>(q().size());
    Bytes rb(static_cast<std::size_t>(width)), sb(static_cast<std::size_t>(width));
    // r and s are below q, so they fit its width; a 19-byte value with a 20-byte q gets one
    // leading zero byte. Both belong to sig and must be copied out before it is freed.
    BN_bn2binpad(r, rb.data(), width);
    BN_bn2binpad(s, sb.data(), width);
    DSA_SIG_free(sig);
    return {rb, sb};
}

Bytes sha1(const std::string& bytes) {
    Bytes out(SHA_DIGEST_LENGTH);
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &n, EVP_sha1(), nullptr);
    return out;
}

std::string crcText(const std::string& bytes) {
    // The inner call returns zlib's starting value, so empty input yields "00000000".
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", crc & 0xFFFFFFFFUL);
    return text;
}

// Zero bytes go in front of the value, which is not cut when it is longer than size. Each byte
// makes two digits, so a blank before every even index but the first gives groups of four: the
// bytes 0A BC at size 3 become "000A BC.".
std::string groupedHex(const Bytes& value, std::size_t size) {
    Bytes padded(size > value.size() ? size - value.size() : 0, 0);
    padded.insert(padded.end(), value.begin(), value.end());
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < padded.size(); ++i) {
        if (i > 0 && i % 2 == 0) out += ' ';
        out += kHex[padded[i] >> 4];
        out += kHex[padded[i] & 15];
    }
    return out + ".";
}

std::string keyText(const DsaKeyPair& key, const std::string& lineEnd) {
    // A 512-bit key gives 64 bytes, hence 128 digits. y is padded to this width too, so the short
    // value from withShortPublicValue() shows as leading zeros, not as a shorter line.
    const std::size_t prime = static_cast<std::size_t>(key.bits() / 8);
    const std::size_t sub = key.q().size();
    return "// BIG p" + lineEnd + groupedHex(key.p(), prime) + lineEnd + "// BIG q" + lineEnd +
           groupedHex(key.q(), sub) + lineEnd + "// BIG g" + lineEnd + groupedHex(key.g(), prime) + lineEnd +
           "// BIG y" + lineEnd + groupedHex(key.y(), prime) + lineEnd;
}

std::string certificateDer(const DsaKeyPair& subject, const DsaKeyPair& issuer, const std::string& commonName,
                           const std::string& issuerName, long notBeforeDays, long notAfterDays) {
    X509* x = X509_new();
    // X.509 counts versions from zero, so 2 means v3.
    X509_set_version(x, 2);
    static long serial = 1;
    // The counter is shared by all calls, so successive certificates get different serial numbers
    // whoever issues them.
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_NAME* subjectName = X509_NAME_new();
    X509_NAME_add_entry_by_txt(subjectName, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_NAME* issuerNameObj = X509_NAME_new();
    X509_NAME_add_entry_by_txt(issuerNameObj, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(issuerName.c_str()), -1, -1, 0);
    X509_set_subject_name(x, subjectName);
    X509_set_issuer_name(x, issuerNameObj);
    // The certificate holds copies of both names, so these originals are freed here.
    X509_NAME_free(subjectName);
    X509_NAME_free(issuerNameObj);
    X509_gmtime_adj(X509_getm_notBefore(x), notBeforeDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(x), notAfterDays * 86400L);
    X509_set_pubkey(x, subject.pkey());
    // Signing comes last because the signature covers the names, dates and key set above.
    if (X509_sign(x, issuer.pkey(), EVP_sha1()) <= 0) {
        X509_free(x);
        fail("X509_sign");
    }
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509() allocates the buffer itself; it is released with
    // OPENSSL_free() once copied.
    const int n = i2d_X509(x, &der);
    X509_free(x);
    if (n <= 0) fail("i2d_X509");
    std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n));
    OPENSSL_free(der);
    return out;
}

S63Scheme S63Scheme::generate() { return S63Scheme{DsaKeyPair::generate(512), DsaKeyPair::generate(512)}; }

// The valid form starts a day ago, so it holds at once, and runs for 3650 days from now; the
// expired one began 730 days ago.
std::string S63Scheme::saCertificate(bool expired) const {
    return expired ? certificateDer(sa, sa, "IHO", "IHO", -730, -1) : certificateDer(sa, sa, "IHO", "IHO", -1, 3650);
}

// The issuer name must stay equal to the subject name in saCertificate(), since X.509 links a
// certificate to its issuer by name.
std::string S63Scheme::dataServerCertificate(bool expired) const {
    return expired ? certificateDer(dataServer, sa, "PRIMAR", "IHO", -730, -1)
                   : certificateDer(dataServer, sa, "PRIMAR", "IHO", -1, 3650);
}

std::string S63Scheme::signatureFile(const std::string& cellBytes, const std::string& lineEnd,
                                     const DsaKeyPair* signer) const {
    // The key text is built once: the same bytes are hashed for the second signature and appended
    // at the end, so another lineEnd changes both together.
    const std::string key = keyText(dataServer, lineEnd);
    const Bytes cellDigest = sha1(cellBytes);
    const Bytes keyDigest = sha1(key);
    const auto [r1, s1] = dataServer.signDigest(cellDigest.data(), cellDigest.size());
    const auto [r2, s2] = (signer ? *signer : sa).signDigest(keyDigest.data(), keyDigest.size());
    std::string out;
    // Addresses tell the R parts from the S parts, in the order cell R, cell S, key R, key S. 20
    // is the byte length of a 160-bit q.
    for (const auto* pair : {&r1, &s1, &r2, &s2}) {
        const bool isR = pair == &r1 || pair == &r2;
        out += isR ? "// Signature part R:" : "// Signature part S:";
        out += lineEnd + groupedHex(*pair, 20) + lineEnd;
    }
    return out + key;
}

// Both marks carry the CRC of the same DER bytes that go into the certificate file. With trusted
// false, a TRUSTED file from an earlier call stays where it is.
void S63Scheme::installCertificate(const std::filesystem::path& storeFolder, const std::string& name,
                                   const std::string& der, bool trusted) {
    writeBinaryFile(storeFolder / (name + ".CRT"), der);
    writeBinaryFile(storeFolder / (name + ".LOADED"), crcText(der));
    if (trusted) writeBinaryFile(storeFolder / (name + ".TRUSTED"), crcText(der));
}

void writeBinaryFile(const std::filesystem::path& file, const std::string& bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("write");
}

// A file that cannot be opened reads as an empty string, without an exception; writeExchangeSet()
// relies on that to notice a missing cell.
std::string readBinaryFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace orveld::testing
