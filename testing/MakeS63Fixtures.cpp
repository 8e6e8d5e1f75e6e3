// Writes an S-63 fixture set into a folder, for tests of later loader stages, manual checks and fuzz
// seeds (test programs make their own fresh sets through S63Fixtures.h):
//   <out>/CERT/IHO.CRT, IHO.TXT, PRIMAR.CRT, PRIMAR.TXT      certificates (DER) and key texts
//   <out>/CERT/IHO_EXPIRED.CRT, PRIMAR_EXPIRED.CRT           the same keys, validity ended yesterday
//   <out>/SIGN/<letter-form name>                            a signature file per cell file given
//   <out>/SEEDS/...                                           fuzz seeds (mode byte + bytes) with --seeds
//   <out>/MEDIUM/...                                          with --medium: an S-63 BASE exchange set of
//                                                             the cell files given (S63Media.h), signed by
//                                                             the scheme whose certificates CERT holds
//
// Usage: make_s63_fixtures [--seeds] [--medium] <out-folder> [cell files ...]
#include "testing/S63Fixtures.h"
#include "testing/S63Media.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace orveld::testing;

namespace {

std::string letterForm(std::string name) {
    static const std::string digits = "12345689", letters = "IJKLMNPQ";
    if (name.size() >= 3)
        if (const auto i = digits.find(name[2]); i != std::string::npos) name[2] = letters[i];
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool seeds = false;
    bool medium = false;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--seeds") seeds = true;
        else if (option == "--medium") medium = true;
        else break;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: make_s63_fixtures [--seeds] [--medium] <out-folder> [cell files ...]\n");
        return 2;
    }
    const fs::path out = argv[first];
    const S63Scheme scheme = S63Scheme::generate();
    writeBinaryFile(out / "CERT" / "IHO.CRT", scheme.saCertificate());
    writeBinaryFile(out / "CERT" / "IHO.TXT", keyText(scheme.sa));
    writeBinaryFile(out / "CERT" / "PRIMAR.CRT", scheme.dataServerCertificate());
    writeBinaryFile(out / "CERT" / "PRIMAR.TXT", keyText(scheme.dataServer));
    writeBinaryFile(out / "CERT" / "IHO_EXPIRED.CRT", scheme.saCertificate(true));
    writeBinaryFile(out / "CERT" / "PRIMAR_EXPIRED.CRT", scheme.dataServerCertificate(true));
    std::string firstSignature;
    for (int i = first + 1; i < argc; ++i) {
        const fs::path cell = argv[i];
        const std::string signature = scheme.signatureFile(readBinaryFile(cell));
        writeBinaryFile(out / "SIGN" / letterForm(cell.filename().string()), signature);
        if (firstSignature.empty()) firstSignature = signature;
    }
    if (medium) {
        ExchangeSetSpec spec;
        for (int i = first + 1; i < argc; ++i) spec.cells.push_back(MediumCell::from(argv[i]));
        try {
            writeExchangeSet(scheme, out / "MEDIUM", spec);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (seeds) {
        // Mode bytes of fuzz_s63keys: 0 key text, 1 signature text, 2 certificate, 3 hex text.
        const fs::path s = out / "SEEDS";
        writeBinaryFile(s / "key-text", std::string(1, '\0') + keyText(scheme.sa));
        writeBinaryFile(s / "key-text-lf", std::string(1, '\0') + keyText(scheme.dataServer, "\n"));
        // fuzz_s63keys checks a fixed cell, "a cell file", with the key the signature file carries.
        writeBinaryFile(s / "signature-verifies",
                        std::string(1, '\1') + scheme.signatureFile("a cell file", "\r\n", &scheme.dataServer));
        if (!firstSignature.empty()) writeBinaryFile(s / "signature", std::string(1, '\1') + firstSignature);
        writeBinaryFile(s / "signature-lf", std::string(1, '\1') + scheme.signatureFile("seed cell", "\n"));
        writeBinaryFile(s / "certificate-sa", std::string(1, '\2') + scheme.saCertificate());
        writeBinaryFile(s / "certificate-expired", std::string(1, '\2') + scheme.dataServerCertificate(true));
        writeBinaryFile(s / "hex-grouped", std::string(1, '\3') + groupedHex(scheme.sa.q(), 20));
        writeBinaryFile(s / "hex-odd", std::string(1, '\3') + "0a ff");
    }
    std::printf("S-63 fixtures written to %s\n", out.string().c_str());
    return 0;
}
