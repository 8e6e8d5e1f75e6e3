// Test fixtures for the S-63 data protection scheme: DSA key pairs of the sizes S-63 uses (512-bit p,
// 160-bit q), DER X.509 certificates signed with dsaWithSHA1, public-key texts, and signature files for
// cell files, made the way a Scheme Administrator and a data server make them. The shared test data holds
// no S-63 signed medium, so tests and benchmarks build their own here; later loader tests reuse it.
//
// The `openssl` command and EVP_PKEY_keygen refuse 512-bit DSA parameters ("bad ffc parameters"); the
// older DSA_generate_parameters_ex and DSA_generate_key still make them, so those deprecated calls live in
// this generator and nowhere in the product. The generator formats its texts and CRCs with code of its own
// so that it checks the product's readers rather than mirroring them.
//
// Thread safety: key pairs are immutable after creation and may be shared between threads.
//
// Example:
//   auto scheme = orveld::testing::S63Scheme::generate();
//   scheme.installCertificate(storeFolder, "IHO", scheme.saCertificate(), true);
//   writeFile(folder / "GBM00001.000", scheme.signatureFile(cellBytes));
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct evp_pkey_st;

namespace orveld::testing {

using Bytes = std::vector<std::uint8_t>;

class DsaKeyPair {
public:
    // A fresh key pair with its own parameters (bits: size of p; q has 160 bits).
    static DsaKeyPair generate(int bits = 512);
    // A key pair on the parameters of other whose public value y is shorter than p (its first byte zero).
    static DsaKeyPair withShortPublicValue(const DsaKeyPair& other);

    // Big-endian values of minimal length.
    [[nodiscard]] Bytes p() const;
    [[nodiscard]] Bytes q() const;
    [[nodiscard]] Bytes g() const;
    [[nodiscard]] Bytes y() const;
    [[nodiscard]] int bits() const;

    // DSA signature (r, s) of a digest, each padded to the size of q.
    [[nodiscard]] std::pair<Bytes, Bytes> signDigest(const std::uint8_t* digest, std::size_t size) const;

    [[nodiscard]] evp_pkey_st* pkey() const { return m_key.get(); }

private:
    std::shared_ptr<evp_pkey_st> m_key;
};

// SHA-1 of bytes.
[[nodiscard]] Bytes sha1(const std::string& bytes);
// The zip CRC-32 of bytes as the store marks hold it: eight upper-case hexadecimal digits.
[[nodiscard]] std::string crcText(const std::string& bytes);

// Upper-case hexadecimal digits of value padded to size bytes, in groups of four separated by blanks,
// ending with a full stop.
[[nodiscard]] std::string groupedHex(const Bytes& value, std::size_t size);

// The S-63 public-key text: "// BIG p", p, "// BIG q", q, "// BIG g", g, "// BIG y", y, each line ended
// by lineEnd. p, g and y are written with 2 * (bits / 8) digits, q with 40.
[[nodiscard]] std::string keyText(const DsaKeyPair& key, const std::string& lineEnd = "\r\n");

// A DER X.509 v3 certificate of subject's public key signed by issuer with dsaWithSHA1, valid from
// notBeforeDays to notAfterDays relative to now (negative: in the past).
[[nodiscard]] std::string certificateDer(const DsaKeyPair& subject, const DsaKeyPair& issuer,
                                         const std::string& commonName, const std::string& issuerName,
                                         long notBeforeDays, long notAfterDays);

// One SA and one data server, as an S-63 scheme has them.
struct S63Scheme {
    DsaKeyPair sa;
    DsaKeyPair dataServer;

    static S63Scheme generate();

    // IHO.CRT (self-signed by the SA) and PRIMAR.CRT (the data server's key signed by the SA); expired
    // ones ended yesterday.
    [[nodiscard]] std::string saCertificate(bool expired = false) const;
    [[nodiscard]] std::string dataServerCertificate(bool expired = false) const;

    // The signature file of a cell file's bytes: the data server's signature of the cell, the SA's signature
    // of the data server's key text, and that key text; lines ended by lineEnd. signer signs the key text
    // (the SA by default).
    [[nodiscard]] std::string signatureFile(const std::string& cellBytes, const std::string& lineEnd = "\r\n",
                                            const DsaKeyPair* signer = nullptr) const;

    // Writes N.CRT and N.LOADED (and N.TRUSTED when trusted) into a certificate-store folder.
    static void installCertificate(const std::filesystem::path& storeFolder, const std::string& name,
                                   const std::string& der, bool trusted);
};

// Writes bytes to a file, creating its folders.
void writeBinaryFile(const std::filesystem::path& file, const std::string& bytes);
// Reads a whole file.
[[nodiscard]] std::string readBinaryFile(const std::filesystem::path& file);

}  // namespace orveld::testing
