// The DSA primitives under S63_Signature::Verify, for any key size and any digest length (S-63 uses
// 512-bit keys over SHA-1; the same helper checks S-100 signatures, DSA-2048 over SHA-256, in tests).
//
// Thread safety: no shared state, any thread.
#pragma once

#include "chartprogram/S63Loader/S63Keys.h"

#include <cstddef>
#include <cstdint>

namespace orveld::detail {

// A DSA public key from p, q, g and the public value y (big-endian bytes); null when OpenSSL refuses them.
[[nodiscard]] EvpPkeyPtr makeDsaPublicKey(const ByteString& p, const ByteString& q, const ByteString& g,
                                          const ByteString& y);

enum class DsaVerdict { kValid, kInvalid, kError };

// Verifies the signature (r, s) over digest with key.
[[nodiscard]] DsaVerdict verifyDsaDigest(evp_pkey_st* key, const ByteString& r, const ByteString& s,
                                         const std::uint8_t* digest, std::size_t digestSize);

}  // namespace orveld::detail
