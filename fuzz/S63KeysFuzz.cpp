// The S-63 key material readers on any bytes. The first byte picks the reader:
//   0  public-key text (as a key file and as the key part of a signature file)
//   1  signature file (both R/S pairs, the key part, the digest after eight CR LF pairs, and the whole
//      per-cell check with the key the file carries vouching for itself)
//   2  certificate file (DER X.509)
//   3  hexadecimal text
#include "chartprogram/S63Loader/CellSignature.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Workspace {
    std::filesystem::path dir;
    Workspace() {
        char tmpl[] = "/tmp/orveld-s63keys-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
        std::FILE* f = std::fopen((dir / "GB500001.000").c_str(), "wb");
        if (f == nullptr) std::abort();
        std::fputs("a cell file", f);
        std::fclose(f);
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const char* name, const std::uint8_t* data, std::size_t size) const {
        const auto path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
        return path.string();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    if (size == 0) return 0;
    const int mode = data[0] % 4;
    ++data;
    --size;
    using namespace orveld;
    switch (mode) {
    case 0: {
        const std::string path = ws.write("KEY.TXT", data, size);
        S63_PublicKey key;
        if (ReadPublicKeyFile(key, path, 0) == 0 && !key.HasS63Sizes()) std::abort();
        std::vector<std::string> lines;
        if (key.valid && FormatPublicKeyText(key, &lines) != 0) std::abort();
        (void)ReadPublicKeyFile(key, path, 8);
        break;
    }
    case 1: {
        const std::string path = ws.write("GBM00001.000", data, size);
        S63_Signature sig;
        if (ReadSignatureFile(sig, path, 0) == 0 && (sig.r.size() != 20 || sig.s.size() != 20)) std::abort();
        (void)ReadSignatureFile(sig, path, 4);
        S63_Digest digest;
        (void)DigestFile(digest, path, 8);
        S63_PublicKey signer;
        if (ReadPublicKeyFile(signer, path, 8) == 0) {
            signer.name = "IHO";
            signer.loaded = signer.trusted = true;
            S63_Cell cell;
            cell.FileName = "GB500001.000";
            cell.Path = (ws.dir / "GB500001.000").string();
            cell.SignaturePath = path;
            cell.Edition = 1;
            cell.Update = 0;
            const int r = VerifyCellSignature(cell, &signer);
            if ((r == 0) != cell.SignatureValid) std::abort();
        }
        break;
    }
    case 2: {
        S63_PublicKey key;
        const int r = key.ReadFromCertificate(ws.write("X.CRT", data, size));
        if (r == 0 && (!key.valid || !key.MakeDsa())) std::abort();
        break;
    }
    default: {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        ByteString bytes;
        if (HexTextToBytes(text, &bytes) == 0) {
            std::string back;
            if (BytesToHexText(bytes, &back, true) != 0) std::abort();
        }
        break;
    }
    }
    return 0;
}
