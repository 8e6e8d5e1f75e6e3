// DSA public keys and ENC signatures of the S-63 data protection scheme (IHO S-63): the key and
// signature text files, SHA-1 digests of files, X.509 certificates in DER, and the DSA verification.
//
// A cell's signature file holds, in text lines: the data server's signature (r, s) of the cell file, the
// Scheme Administrator's signature of the data server's public key, and that public key (p, q, g, y) in the
// public-key text form:
//   // BIG p            // Signature part R:
//   FCA6 82CE ... .     2A3F 4E5D ... .
//   // BIG q ...        // Signature part S: ...
// The SA's signature covers the SHA-1 of the signature file from the ninth line to its end, bytes as stored.
//
// Outside input: every reader checks sizes and lengths (a text line over 4 KiB fails, a certificate file
// over 64 KiB is refused) and returns a result code; none throws, OpenSSL objects are freed on every path.
// OpenSSL stays inside the .cpp files; MakeDsa hands out an owned EVP_PKEY.
//
// Thread safety: the records are plain values; the functions keep no state and may run on any thread.
//
// Example:
//   S63_PublicKey sa;
//   if (sa.ReadFromCertificate(storeFolder + "/IHO.CRT") == 0) ...   // sa.valid
#pragma once

#include "chartprogram/S63Loader/S63Utils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;   // OpenSSL's EVP_PKEY

namespace orveld {

struct EvpPkeyDeleter {
    void operator()(evp_pkey_st* key) const noexcept;
};
using EvpPkeyPtr = std::unique_ptr<evp_pkey_st, EvpPkeyDeleter>;

// The sizes of an S-63 DSA key in bytes: 512-bit p and g and y, 160-bit q.
inline constexpr std::size_t kS63PrimeBytes = 64;
inline constexpr std::size_t kS63SubprimeBytes = 20;

// One DSA public key with its certificate-store state.
struct S63_PublicKey {
    ByteString p;   // prime, big-endian, 64 bytes when valid
    ByteString q;   // sub-prime, 20 bytes
    ByteString g;   // generator, 64 bytes
    ByteString y;   // public value, 64 bytes
    std::string name;   // store name (file name without extension); the SA's is "IHO"
    bool valid = false;          // all four values read with the sizes above
    bool loaded = false;         // the store's installation mark matches the certificate
    bool trusted = false;        // the user marked this certificate as trusted
    bool expired = false;        // the certificate's validity ended before now
    bool keyTextError = false;   // the key text stored beside the certificate is unreadable

    // The four values have exactly the S-63 sizes.
    [[nodiscard]] bool HasS63Sizes() const;

    // Reads a DER X.509 certificate file and takes its DSA public key. 0; -23 empty name or missing file;
    // -22 unreadable, not DER X.509, not DSA, wrong key sizes, or larger than 64 KiB; -47 expired (the
    // values stay, valid stays false); -3 on an exception. notAfter is compared with the platform clock.
    [[nodiscard]] int ReadFromCertificate(const std::string& fileName);

    // The key as an OpenSSL object owned by the caller; null unless valid with the S-63 sizes.
    [[nodiscard]] EvpPkeyPtr MakeDsa() const;
};

// SHA-1 digest of a file.
struct S63_Digest {
    std::array<std::uint8_t, 20> bytes{};
    bool valid = false;
};

// One DSA signature: r and s, 20 bytes each, big-endian.
struct S63_Signature {
    ByteString r;
    ByteString s;

    // Verifies the digest with the key: 0 valid, -29 not valid, -26 wrong sizes, no digest or an error
    // inside the verification, -3 on an exception.
    [[nodiscard]] int Verify(const S63_PublicKey& key, const S63_Digest& digest) const;
};

// Reads a public-key text after linesToSkip lines (0 for a key file, 8 for the key part of a signature
// file). 0 and valid set; -23 empty name or missing file; -1 a bad or missing line (values read so far
// stay, valid false); -3 on an exception.
[[nodiscard]] int ReadPublicKeyFile(S63_PublicKey& key, const std::string& fileName, int linesToSkip);

// Reads an R/S pair after linesToSkip lines (0 the cell's signature, 4 the SA's signature of the key).
// 0; -2 empty name; -27 missing file; -1 a bad or missing line; -3 on an exception.
[[nodiscard]] int ReadSignatureFile(S63_Signature& signature, const std::string& fileName, int linesToSkip);

// Appends the eight lines of the public-key text form of key. 0; -2 without a list; -3 on an exception.
[[nodiscard]] int FormatPublicKeyText(const S63_PublicKey& key, std::vector<std::string>* lines);

// SHA-1 of a file from the byte after linesToSkip CR LF pairs. 0 and digest.valid; -2 empty name; -1
// missing, unreadable or empty file, the end reached while skipping, or nothing left to digest; -3 on an
// exception.
[[nodiscard]] int DigestFile(S63_Digest& digest, const std::string& fileName, int linesToSkip);

}  // namespace orveld
