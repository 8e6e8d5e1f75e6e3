// The S-63 check of one ENC cell file against one signer certificate: the signer (normally the Scheme
// Administrator's) must vouch for the data server's key carried in the cell's signature file, and that key
// must verify the cell file's own signature.
//
// Thread safety: reads files only; any thread, one cell record per call.
//
// Example:
//   const int r = VerifyCellSignature(cell, &manager.certificates.front());
//   if (r != 0) log(S63ResultText(r));
#pragma once

namespace orveld {

struct S63_Cell;
struct S63_PublicKey;

// 0 when both signatures verify; else the first failing state as an S-63 code (the signer's state first,
// so a signer that may not be used is refused before any file is opened). Sets cell.SignatureChecked when
// the cell got as far as its signature file and cell.SignatureValid on success.
[[nodiscard]] int VerifyCellSignature(S63_Cell& cell, const S63_PublicKey* signer);

}  // namespace orveld
