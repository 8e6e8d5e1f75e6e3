/*
 * Turns S-63 certificate files, key texts and signature texts into plain records, and checks a DSA
 * signature against a file's SHA-1 digest. A caller fills an S63_PublicKey, an S63_Signature and
 * an S63_Digest first and then calls Verify, which refuses to start unless key and digest are
 * marked valid and the sizes fit. Both text readers go through readHexLines, while certificates go
 * through OpenSSL's DER parser; either way the key ends up as the same four big-endian byte
 * strings. The linesToSkip arguments let one signature file serve as source of two signatures, a
 * key and the signed bytes. Failures come back as result codes, with exceptions turned into
 * kException.
 */
#include "chartprogram/S63Loader/S63Keys.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/detail/DsaVerify.h"
#include "chartprogram/S63Loader/detail/LineReader.h"
#include "platform/os/Clock.h"
#include "platform/os/detail/AsciiCase.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace {

// Largest certificate file taken into memory; real S-63 certificates are about 1 KiB.
constexpr std::uintmax_t kMaxCertificateBytes = 64 * 1024;

// The bound is written as a sum because text.size() - what.size() would wrap around for a text
// shorter than what; here such a text simply gives no match.
bool containsNoCase(std::string_view text, std::string_view what) {
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (os::detail::equalNoCase(text.substr(i, what.size()), what)) return true;
    return false;
}

// The error_code overload keeps a file system error from throwing: it counts as "not there", as
// does a directory.
bool fileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// One header line and one value line: the header, trimmed, contains its text; the value, trimmed and
// stripped of full stops and blanks, has exactly 2 * size hexadecimal digits.
struct HexLine {
    const char* header;
    std::size_t size;
    ByteString* out;
};

// Items are matched strictly in order, two lines each, with no search for a header further down.
// Each value is stored as soon as it is read, so a failure at the third item leaves the first two
// already overwritten; callers must go by the result.
bool readHexLines(detail::LineReader& reader, int linesToSkip, const HexLine* items, std::size_t count) {
    std::string line;
    for (int i = 0; i < linesToSkip; ++i)
        if (reader.next(line) != detail::LineReader::Result::kLine) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (reader.next(line) != detail::LineReader::Result::kLine) return false;
        if (!containsNoCase(TrimS63(line), items[i].header)) return false;
        if (reader.next(line) != detail::LineReader::Result::kLine) return false;
        std::string digits;
        for (char c : TrimS63(line))
            if (c != '.' && c != ' ') digits.push_back(c);
        // Checked before decoding, so a 20-byte value needs exactly 40 digits and a 64-byte value
        // 128.
        if (digits.size() != 2 * items[i].size) return false;
        if (HexTextToBytes(digits, items[i].out) != 0) return false;
    }
    return true;
}

struct X509Free {
    void operator()(X509* x) const noexcept { X509_free(x); }
};
struct BnFree {
    void operator()(BIGNUM* b) const noexcept { BN_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// A DSA parameter of the key as big-endian bytes of minimal length; empty when missing.
ByteString bnParam(const EVP_PKEY* key, const char* name) {
    // Starting from null makes OpenSSL allocate the number, which then belongs to this function
    // and is freed by the unique_ptr below.
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1 || raw == nullptr) {
        ERR_clear_error();
        return {};
    }
    const std::unique_ptr<BIGNUM, BnFree> bn(raw);
    // A parameter of value zero has length 0 and so looks the same as a missing one.
    ByteString out(static_cast<std::size_t>(BN_num_bytes(bn.get())));
    if (!out.empty()) BN_bn2bin(bn.get(), out.data());
    return out;
}

// Now as seconds since 1970 by the platform clock (tests run it on a fake clock).
std::time_t platformNow() {
    const double days = os::toDateValue(os::clock().nowUtc()) - 25569.0;   // 25569 = 1 January 1970
    // Rounded, since a day fraction in a double seldom hits a whole second and truncation could
    // lose one. A date value of 25570.5 gives 1.5 days, or 129600 seconds.
    return static_cast<std::time_t>(std::llround(days * 86400.0));
}

}  // namespace

bool S63_PublicKey::HasS63Sizes() const {
    return p.size() == kS63PrimeBytes && q.size() == kS63SubprimeBytes && g.size() == kS63PrimeBytes &&
           y.size() == kS63PrimeBytes;
}

int S63_PublicKey::ReadFromCertificate(const std::string& fileName) {
    try {
        // Cleared before the first exit so that a reused record cannot keep an earlier verdict.
        // The store's fields (name, loaded, trusted, keyTextError) are left alone.
        valid = false;
        expired = false;
        if (!fileExists(fileName)) return s63::kDsCertificateNotAvailable;
        p.clear();
        q.clear();
        g.clear();
        y.clear();
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
        // The limit is applied before the buffer is allocated, and also keeps the size well within
        // the long that d2i_X509 takes.
        if (ec || size == 0 || size > kMaxCertificateBytes) return s63::kCertificateFormatIncorrect;
        ByteString der(static_cast<std::size_t>(size));
        {
            const std::unique_ptr<std::FILE, FileClose> file(std::fopen(fileName.c_str(), "rb"));
            if (!file || std::fread(der.data(), 1, der.size(), file.get()) != der.size())
                return s63::kCertificateFormatIncorrect;
        }
        // d2i_X509 advances the pointer it is given, so it gets a copy.
        const unsigned char* in = der.data();
        const std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &in, static_cast<long>(der.size())));
        if (!cert) {
            ERR_clear_error();
            return s63::kCertificateFormatIncorrect;
        }
        // Borrowed from the certificate: it must not be freed here, and is usable only while cert
        // lives.
        const EVP_PKEY* key = X509_get0_pubkey(cert.get());
        if (key == nullptr || EVP_PKEY_is_a(key, "DSA") != 1) {
            ERR_clear_error();
            return s63::kCertificateFormatIncorrect;
        }
        ByteString cp = bnParam(key, OSSL_PKEY_PARAM_FFC_P);
        ByteString cq = bnParam(key, OSSL_PKEY_PARAM_FFC_Q);
        ByteString cg = bnParam(key, OSSL_PKEY_PARAM_FFC_G);
        ByteString cy = bnParam(key, OSSL_PKEY_PARAM_PUB_KEY);
        // g and y are numbers below p: about one key in a hundred has a leading zero byte in one of them,
        // which the minimal encoding drops. Such a key is as good as any; it is stored at full width, as
        // the key text writes it.
        if (cp.size() == kS63PrimeBytes) {
            // A 63-byte g gets one zero byte in front. p and q are not padded: a shorter one means
            // a key of another size and is refused below.
            for (ByteString* v : {&cg, &cy})
                if (!v->empty() && v->size() < kS63PrimeBytes) v->insert(v->begin(), kS63PrimeBytes - v->size(), 0);
        }
        if (cp.size() != kS63PrimeBytes || cq.size() != kS63SubprimeBytes || cg.size() != kS63PrimeBytes ||
            cy.size() != kS63PrimeBytes)
            return s63::kCertificateFormatIncorrect;
        // Stored only after all four sizes fit, so a refused certificate leaves the values empty,
        // not half filled. This comes before the expiry test, so an expired key can still be read,
        // though MakeDsa and Verify refuse it.
        p = std::move(cp);
        q = std::move(cq);
        g = std::move(cg);
        y = std::move(cy);
        std::time_t now = platformNow();
        // -1: notAfter lies before now. 0 (the comparison failed) counts as not expired.
        if (X509_cmp_time(X509_get0_notAfter(cert.get()), &now) < 0) {
            expired = true;
            return s63::kCertificateExpired;
        }
        ERR_clear_error();
        valid = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// The fields are public and can change after reading, so the sizes are checked again along with
// the flag.
EvpPkeyPtr S63_PublicKey::MakeDsa() const {
    if (!valid || !HasS63Sizes()) return nullptr;
    return detail::makeDsaPublicKey(p, q, g, y);
}

int S63_Signature::Verify(const S63_PublicKey& key, const S63_Digest& digest) const {
    try {
        if (!key.valid || !key.HasS63Sizes() || !digest.valid || r.size() != kS63SubprimeBytes ||
            s.size() != kS63SubprimeBytes)
            return s63::kSignatureFormatIncorrect;
        const EvpPkeyPtr dsa = key.MakeDsa();
        if (!dsa) return s63::kSignatureFormatIncorrect;
        switch (detail::verifyDsaDigest(dsa.get(), r, s, digest.bytes.data(), digest.bytes.size())) {
        case detail::DsaVerdict::kValid: return 0;
        case detail::DsaVerdict::kInvalid: return s63::kSignatureInvalid;
        // An error inside the verification falls through to the format code, so it is reported
        // neither as a good signature nor as a wrong one.
        case detail::DsaVerdict::kError: break;
        }
        return s63::kSignatureFormatIncorrect;
    } catch (...) {
        return s63::kException;
    }
}

int ReadPublicKeyFile(S63_PublicKey& key, const std::string& fileName, int linesToSkip) {
    try {
        if (!fileExists(fileName)) return s63::kDsCertificateNotAvailable;
        key.valid = false;
        detail::LineReader reader(fileName);
        if (!reader.isOpen()) return s63::kUnspecified;
        // The order must be that of the file, p, q, g, y, because readHexLines takes the items in
        // sequence. A signature takes four lines (two headers, two values), so the key behind two
        // signatures starts after 8.
        const HexLine items[] = {{"// BIG p", kS63PrimeBytes, &key.p},
                                 {"// BIG q", kS63SubprimeBytes, &key.q},
                                 {"// BIG g", kS63PrimeBytes, &key.g},
                                 {"// BIG y", kS63PrimeBytes, &key.y}};
        if (!readHexLines(reader, linesToSkip, items, 4)) return s63::kUnspecified;
        key.valid = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// S63_Signature has no valid flag, so the result code alone tells whether r and s belong together.
int ReadSignatureFile(S63_Signature& signature, const std::string& fileName, int linesToSkip) {
    try {
        if (fileName.empty()) return s63::kInvalidArgument;
        if (!fileExists(fileName)) return s63::kSignatureFileNotFound;
        detail::LineReader reader(fileName);
        if (!reader.isOpen()) return s63::kUnspecified;
        const HexLine items[] = {{"// Signature part R:", kS63SubprimeBytes, &signature.r},
                                 {"// Signature part S:", kS63SubprimeBytes, &signature.s}};
        if (!readHexLines(reader, linesToSkip, items, 2)) return s63::kUnspecified;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Lines are added behind whatever the list holds, and those already added stay there when a later
// value fails. The result can be read back by ReadPublicKeyFile, which drops the blanks and the
// closing full stop.
int FormatPublicKeyText(const S63_PublicKey& key, std::vector<std::string>* lines) {
    try {
        if (lines == nullptr) return s63::kInvalidArgument;
        const std::pair<const char*, const ByteString*> parts[] = {
            {"// BIG p", &key.p}, {"// BIG q", &key.q}, {"// BIG g", &key.g}, {"// BIG y", &key.y}};
        for (const auto& [header, value] : parts) {
            lines->emplace_back(header);
            std::string text;
            const int r = BytesToHexText(*value, &text, true);
            if (r != 0) return r;
            lines->push_back(std::string(TrimS63(text)) + ".");
        }
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int DigestFile(S63_Digest& digest, const std::string& fileName, int linesToSkip) {
    try {
        digest.valid = false;
        if (fileName.empty()) return s63::kInvalidArgument;
        if (!fileExists(fileName)) return s63::kUnspecified;
        const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
        if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) {
            ERR_clear_error();
            return s63::kUnspecified;
        }
        const std::unique_ptr<std::FILE, FileClose> file(std::fopen(fileName.c_str(), "rb"));
        if (!file) return s63::kUnspecified;
        if (std::fseek(file.get(), 0, SEEK_END) != 0) return s63::kUnspecified;
        const long size = std::ftell(file.get());
        // The size only rules out empty files and streams that cannot seek; the loop below goes by
        // what fread delivers.
        if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return s63::kUnspecified;

        // Lines are counted by CR LF pairs: the digest starts right after the LF that completes the count.
        int counted = 0;
        // Kept outside the loop so that a CR ending one 512-byte block still pairs with the LF
        // opening the next.
        bool previousCr = false;
        std::size_t hashed = 0;
        std::uint8_t block[512];
        for (;;) {
            const std::size_t n = std::fread(block, 1, sizeof block, file.get());
            std::size_t from = 0;
            // A lone CR or LF does not count. For "A", CR LF, "B", CR LF, "CD" and two lines to
            // skip, from stops at 6 and the two bytes "CD" are hashed; with none to skip the loop
            // never runs and the whole block is hashed.
            while (counted < linesToSkip && from < n) {
                const std::uint8_t b = block[from++];
                if (previousCr && b == '\n') ++counted;
                previousCr = (b == '\r');
            }
            if (from < n) {
                if (EVP_DigestUpdate(ctx.get(), block + from, n - from) != 1) {
                    ERR_clear_error();
                    return s63::kUnspecified;
                }
                hashed += n - from;
            }
            // A short block means end of file or a read error, which ferror tells apart below. A
            // file of exactly 512 bytes takes one more read, which returns 0.
            if (n < sizeof block) break;
        }
        if (std::ferror(file.get()) || counted < linesToSkip || hashed == 0) return s63::kUnspecified;
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx.get(), digest.bytes.data(), &length) != 1 || length != digest.bytes.size()) {
            ERR_clear_error();
            return s63::kUnspecified;
        }
        digest.valid = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
