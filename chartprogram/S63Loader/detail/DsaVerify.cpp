/*
 * Checks DSA signatures through OpenSSL's EVP interface from raw big-endian numbers.
 * makeDsaPublicKey turns four byte strings into big numbers, packs them as parameters and lets the
 * DSA provider build a public key from them. verifyDsaDigest takes such a key, encodes r and s as
 * one DER signature and checks it against a digest the caller has already computed; nothing is
 * hashed here. OpenSSL objects sit in owning pointers, so early returns free them.
 */
#include "chartprogram/S63Loader/detail/DsaVerify.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/dsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <climits>

namespace orveld {

void EvpPkeyDeleter::operator()(evp_pkey_st* key) const noexcept { EVP_PKEY_free(key); }

namespace detail {

namespace {

struct BnFree {
    void operator()(BIGNUM* b) const noexcept { BN_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;

struct ParamBldFree {
    void operator()(OSSL_PARAM_BLD* b) const noexcept { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const noexcept { OSSL_PARAM_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const noexcept { EVP_PKEY_CTX_free(c); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
struct DsaSigFree {
    void operator()(DSA_SIG* s) const noexcept { DSA_SIG_free(s); }
};

BnPtr toBn(const ByteString& bytes) {
    // BN_bin2bn takes its length as an int, so a larger size would be cut by the cast.
    if (bytes.size() > INT_MAX) return nullptr;
    return BnPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

}  // namespace

EvpPkeyPtr makeDsaPublicKey(const ByteString& p, const ByteString& q, const ByteString& g, const ByteString& y) {
    const BnPtr bp = toBn(p), bq = toBn(q), bg = toBn(g), by = toBn(y);
    if (!bp || !bq || !bg || !by) return nullptr;
    const std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld) return nullptr;
    // The builder keeps references to the big numbers, so they have to outlive the
    // OSSL_PARAM_BLD_to_param call below.
    if (OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, bp.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_Q, bq.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, bg.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, by.get()) != 1)
        return nullptr;
    const std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    if (!params) return nullptr;
    const PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) {
        // Failed calls leave entries in the thread's error queue, where a later, unrelated OpenSSL
        // call could be blamed for them.
        ERR_clear_error();
        return nullptr;
    }
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        EVP_PKEY_free(key);
        ERR_clear_error();
        return nullptr;
    }
    return EvpPkeyPtr(key);
}

DsaVerdict verifyDsaDigest(evp_pkey_st* key, const ByteString& r, const ByteString& s, const std::uint8_t* digest,
                           std::size_t digestSize) {
    if (key == nullptr || digest == nullptr || digestSize == 0) return DsaVerdict::kError;
    const std::unique_ptr<DSA_SIG, DsaSigFree> sig(DSA_SIG_new());
    if (!sig) return DsaVerdict::kError;
    BnPtr br = toBn(r), bs = toBn(s);
    if (!br || !bs) return DsaVerdict::kError;
    // DSA_SIG_set0 takes ownership only when it succeeds, so the pointers let go afterwards; on
    // failure they still free both numbers.
    if (DSA_SIG_set0(sig.get(), br.get(), bs.get()) != 1) return DsaVerdict::kError;
    // The signature object owns both numbers now.
    (void)br.release();
    (void)bs.release();
    unsigned char* der = nullptr;
    // With der null OpenSSL allocates the buffer itself, and it must go back through OPENSSL_free.
    const int derSize = i2d_DSA_SIG(sig.get(), &der);
    if (derSize <= 0 || der == nullptr) {
        ERR_clear_error();
        return DsaVerdict::kError;
    }
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(
        der, [](unsigned char* d) { OPENSSL_free(d); });
    const PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1) {
        ERR_clear_error();
        return DsaVerdict::kError;
    }
    const int rc = EVP_PKEY_verify(ctx.get(), der, static_cast<std::size_t>(derSize), digest, digestSize);
    // 1 is a match and 0 a signature that does not fit; a negative value means that the check
    // could not be carried out.
    if (rc == 1) return DsaVerdict::kValid;
    ERR_clear_error();
    return rc == 0 ? DsaVerdict::kInvalid : DsaVerdict::kError;
}

}  // namespace detail
}  // namespace orveld
