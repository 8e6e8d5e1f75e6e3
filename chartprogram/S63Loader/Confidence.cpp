/*
 * Rates how far the origin of a medium can be proven and puts the rating into words.
 * AuthenticateMedium compares the certificates found on the medium with the installed ones, then
 * looks for a signer that verifies a cell, and records flags and points in the medium record. The
 * text functions only read that record, so they are meaningful after it has run. The points named
 * in DescribeConfidence repeat the amounts added in AuthenticateMedium, so the two must be changed
 * together.
 */
#include "chartprogram/S63Loader/Confidence.h"

#include "chartprogram/S63Loader/CellSignature.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/S63Loader/S63Results.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// An installed key counts as a reference only if it passes the same conditions that
// VerifyCellSignature demands of a signer.
bool usable(const S63_PublicKey& key) {
    return key.valid && key.HasS63Sizes() && key.loaded && key.trusted && !key.expired && !key.keyTextError;
}

// A DSA public key is y together with its parameters p, q and g, so all four must agree.
bool sameKey(const S63_PublicKey& a, const S63_PublicKey& b) { return a.p == b.p && a.q == b.q && a.g == b.g && a.y == b.y; }

bool validWithSizes(const S63_PublicKey& key) { return key.valid && key.HasS63Sizes(); }

}  // namespace

// Points are added to whatever Confidence already holds and nothing is reset here, so a second
// call on the same record would count them twice.
void AuthenticateMedium(S63_CD& medium) {
    medium.Authenticated = true;
    static const std::vector<S63_PublicKey> kNone;
    const std::vector<S63_PublicKey>& installed = medium.Manager != nullptr ? medium.Manager->certificates : kNone;

    if (isFile(medium.IhoCertificatePath)) {
        S63_PublicKey onMedium;
        // Only the first installed record is compared, since LoadCertificate puts "IHO" at index
        // 0.
        if (onMedium.ReadFromCertificate(medium.IhoCertificatePath) >= 0 && !installed.empty() &&
            usable(installed.front()) && sameKey(installed.front(), onMedium)) {
            medium.IhoCertificateMatches = true;
            medium.Confidence += 1;
        }
    }

    // The certificate is read straight into the medium's record, because the key is needed later
    // by signatureCheck when no installed certificate has verified a cell.
    if (isFile(medium.DataServerCertificatePath) &&
        medium.DataServerKey.ReadFromCertificate(medium.DataServerCertificatePath) >= 0 &&
        validWithSizes(medium.DataServerKey)) {
        medium.DataServerCertificateValid = true;
        // Trusted for this medium's own signatures only: the record is the key's one home.
        medium.DataServerKey.loaded = medium.DataServerKey.trusted = true;
        for (const S63_PublicKey& key : installed)
            if (usable(key) && sameKey(key, medium.DataServerKey)) {
                medium.DataServerCertificateMatches = true;
                medium.Confidence += 1;
                // Stops at the first match, so a key installed under two names still earns one
                // point.
                break;
            }
    }

    int last = 0;
    bool attempted = false;
    // For each cell the signers are tried from the strongest to the weakest, and the first success
    // settles the whole medium. One verified cell is enough here; the others are checked singly
    // when they are loaded. A medium signed by the IHO whose two certificates both match gains 7 +
    // 1 + 1 = 9 points here.
    for (auto& [name, cell] : medium.Cells) {
        attempted = true;
        last = VerifyCellSignature(cell, installed.empty() ? nullptr : &installed.front());
        if (last == 0) {
            medium.SignedByIho = true;
            medium.Confidence += 7;
            return;
        }
        // Starts at 1 because index 0 has just been tried. The index found is stored so that
        // signatureCheck can pick the same certificate for every cell.
        for (std::size_t i = 1; i < installed.size(); ++i) {
            last = VerifyCellSignature(cell, &installed[i]);
            if (last == 0) {
                medium.SignerIndex = static_cast<int>(i);
                medium.SignedByInstalledCertificate = true;
                medium.Confidence += 4;
                return;
            }
        }
        if (medium.DataServerCertificateValid) {
            last = VerifyCellSignature(cell, &medium.DataServerKey);
            if (last == 0) {
                medium.SignedByIncludedCertificate = true;
                medium.Confidence += 2;
                return;
            }
        }
    }
    // A failed checksum of the signature step would be -28; the check never reports it, so only a missing
    // signature file costs a point.
    if (attempted && last == s63::kSignatureFileNotFound) {
        medium.SignatureFileMissing = true;
        medium.Confidence -= 1;
    }
}

std::string ConfidenceText(const S63_CD& medium) {
    // From 6 points the level is High, 4 and 5 are Medium, and anything below, negative values
    // included, is Low: 7 gives "High (7)" and 4 gives "Medium (4)".
    const char* level = medium.Confidence > 5 ? "High" : medium.Confidence > 3 ? "Medium" : "Low";
    char text[48];
    std::snprintf(text, sizeof text, "%s (%d)", level, medium.Confidence);
    return text;
}

namespace {

std::string installedName(const S63_CD& medium) {
    // The index was stored earlier and the list may have changed since, so the range is tested
    // again; outside it the name is empty.
    if (medium.Manager == nullptr || medium.SignerIndex < 0 ||
        static_cast<std::size_t>(medium.SignerIndex) >= medium.Manager->certificates.size())
        return {};
    return medium.Manager->certificates[static_cast<std::size_t>(medium.SignerIndex)].name;
}

}  // namespace

void DescribeConfidence(const S63_CD& medium, std::vector<std::string>* lines) {
    if (lines == nullptr || medium.Manager == nullptr) return;
    // Follows the same order of strength as AuthenticationLevel, so the line shown names the proof
    // that is used for the cells.
    if (medium.SignedByIho) {
        lines->push_back("ENCs are signed by IHO, confirmed with trusted certificate. (+7)");
    } else if (medium.SignedByInstalledCertificate) {
        const int index = DataServerIndex(medium.DataServer);
        // A data server found in the built-in list is shown by its name there; otherwise the name
        // of the certificate that verified the signature is used.
        const std::string name = index >= 0 ? DataServerName(index) : installedName(medium);
        lines->push_back("ENCs are signed by " + name + ", confirmed with trusted certificate. (+4)");
    } else if (medium.SignedByIncludedCertificate) {
        lines->push_back("ENCs are signed with included data server certificate. (+2)");
    } else {
        lines->push_back("No certificates verify ENC signatures, data authenticity cannot be confirmed! (+0)");
    }
    if (medium.SignatureFileMissing) lines->push_back("ENC signature files are not present. (-1)");
    // An empty path means that the medium brought no certificate. One that is there but unreadable
    // falls into the last case, because its match flag was never set.
    if (medium.DataServerCertificatePath.empty())
        lines->push_back("Data Server certificate is not provided. (+0)");
    else if (medium.DataServerCertificateMatches)
        lines->push_back("Data Server certificate is provided and matches a trusted certificate. (+1)");
    else
        lines->push_back("Data Server certificate is provided, but does not match any trusted certificates. (+0)");
    lines->push_back(medium.KnownDataServer ? "Data is provided by a known data server. (+1)"
                                            : "Data is not provided by a known data server. (+0)");
    if (medium.IhoCertificatePath.empty())
        lines->push_back("IHO certificate is not provided. (+0)");
    else if (medium.IhoCertificateMatches)
        lines->push_back("IHO certificate is provided and matches trusted IHO certificate. (+1)");
    else
        lines->push_back("IHO certificate is provided, but does not match trusted IHO certificate. (+0)");
}

// Before authentication the name is empty. After it, a known data server's name comes first, then
// that of the installed certificate that verified a cell, and last the medium's own DataServer
// text as it stands.
std::string MediaSignerName(const S63_CD& medium) {
    if (!medium.Authenticated) return {};
    if (const int index = DataServerIndex(medium.DataServer); index >= 0) return DataServerName(index);
    if (medium.SignedByInstalledCertificate) return installedName(medium);
    return medium.DataServer;
}

}  // namespace orveld
