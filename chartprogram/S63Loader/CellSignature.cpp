/*
 * Proves a cell file through a chain of two signatures: the signer's over the data server's key,
 * then that key's over the cell. The signer's own state is tested first, then the cell record and
 * its files, and only then are keys, signatures and digests read. The outcome goes into the cell
 * record as well as into the returned code.
 */
#include "chartprogram/S63Loader/CellSignature.h"

#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/S63Loader/S63Results.h"

#include <filesystem>
#include <system_error>

namespace orveld {

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The signer's state, first failing check first; the SA ("IHO") has codes of its own.
int signerStateCode(const S63_PublicKey& signer) {
    const bool sa = signer.name == "IHO";
    // The order decides which code is reported: an expired certificate gives the expiry code even
    // if it is also not trusted.
    if (signer.expired) return sa ? s63::kSaCertificateExpired : s63::kCertificateExpired;
    if (signer.keyTextError) return sa ? s63::kSaKeyFileFormatIncorrect : s63::kCertificateFormatIncorrect;
    if (!signer.valid || !signer.HasS63Sizes())
        return sa ? s63::kSaCertificateNotAvailable : s63::kDsCertificateNotAvailable;
    if (!signer.loaded) return sa ? s63::kSaCertificateInvalid : s63::kSaSignedDsCertificateInvalid;
    if (!signer.trusted) return sa ? s63::kSaNotTrusted : s63::kNotTrusted;
    return 0;
}

}  // namespace

int VerifyCellSignature(S63_Cell& cell, const S63_PublicKey* signer) {
    try {
        if (signer == nullptr) return s63::kDsCertificateNotAvailable;
        if (const int state = signerStateCode(*signer); state != 0) return state;

        // Cleared only once the signer has passed, so a refused signer leaves the flags of an
        // earlier check as they were.
        cell.SignatureChecked = false;
        cell.SignatureValid = false;
        if (cell.FileName.empty() || !isFile(cell.Path)) return s63::kEncFileNotFound;
        if (cell.Edition < 0) return s63::kEditionInvalid;
        if (cell.Update < 0) return s63::kUpdateInvalid;

        cell.SignatureChecked = true;
        if (!isFile(cell.SignaturePath)) return s63::kSignatureFileNotFound;

        S63_PublicKey dataServerKey;
        S63_Signature keySignature;    // the SA's signature of the data server's key
        S63_Signature cellSignature;   // the data server's signature of the cell file
        // One signature file holds all three items, and the last argument selects where reading
        // starts: 0 for the cell's signature, 4 for the signature of the key, 8 for the key
        // itself.
        if (ReadPublicKeyFile(dataServerKey, cell.SignaturePath, 8) != 0 ||
            ReadSignatureFile(keySignature, cell.SignaturePath, 4) != 0 ||
            ReadSignatureFile(cellSignature, cell.SignaturePath, 0) != 0)
            return s63::kSignatureFormatIncorrect;

        S63_Digest keyDigest;
        // The digest starts at the same place as the key read above, so the signature is tested
        // against that very key text.
        if (DigestFile(keyDigest, cell.SignaturePath, 8) != 0) return s63::kSignatureFormatIncorrect;
        S63_Digest cellDigest;
        if (DigestFile(cellDigest, cell.Path, 0) != 0) return s63::kEncFileNotFound;

        int r = keySignature.Verify(*signer, keyDigest);
        // A failure of the first signature gets its own code, so the caller can tell a key that
        // the signer does not vouch for from a cell file that does not match.
        if (r == s63::kSignatureInvalid) return s63::kSaCertificateInvalid;
        if (r != 0) return r;

        // The key read from the signature file is vouched for by the signer now.
        dataServerKey.loaded = dataServerKey.trusted = true;
        r = cellSignature.Verify(dataServerKey, cellDigest);
        if (r != 0) return r;

        cell.SignatureValid = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
