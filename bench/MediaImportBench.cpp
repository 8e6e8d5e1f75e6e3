// Speed of reading and importing chart media:
//  - ReadMediaContents of a 1,000-cell S-63 medium (catalogue, SERIAL, certificates, the authentication
//    pass with its one signature check). Goal: 100 ms or less.
//  - The loading queue of 10,000 cell files against 10,000 installed cells (ImportS63Media of a later
//    volume: only the queue is built). Goal: 5 ms or less.
//  - ProcessMediaCells on zipped GB5X01NW (enc/s164, 255 KB unzipped): signature, unzip, CRC, header,
//    one-cell catalogue. Peer in the same run: the libraries alone (SHA-1 of the zip and OpenSSL's two DSA
//    verifications, minizip's unpacking into a file, zlib's crc32 of it). Goal: within 1.5x of the peer.
// Run the Release build: bench_mediaimport [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/detail/DsaVerify.h"
#include "testing/S63Media.h"

#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace orveld;
namespace fs = std::filesystem;

namespace {

fs::path testData() {
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

S63_PublicKey installedKey(const fs::path& file, const std::string& der, const std::string& name) {
    testing::writeBinaryFile(file, der);
    S63_PublicKey key;
    if (key.ReadFromCertificate(file.string()) != 0) std::abort();
    key.name = name;
    key.loaded = key.trusted = true;
    return key;
}

struct Fixture {
    fs::path dir;
    testing::S63Scheme scheme = testing::S63Scheme::generate();
    S63Manager manager;
    std::string thousand;   // the 1,000-cell medium
    std::string single;     // zipped GB5X01NW

    Fixture() {
        char tmpl[] = "/tmp/orveld-bench-media-XXXXXX";
        // Without a folder of its own there is none to remove at exit (the temporary folder itself is not).
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        // The manager's one-cell exchange sets go into temporary folders of their own, which only its
        // destructor removes, and the manager is never destroyed (see fixture()): they are made inside this
        // folder, which goes at exit.
        setenv("TMPDIR", dir.c_str(), 1);
        manager.loadedMedium.Manager = &manager;
        manager.certificates = {installedKey(dir / "IHO.CRT", scheme.saCertificate(), "IHO"),
                                installedKey(dir / "PRIMAR.CRT", scheme.dataServerCertificate(), "PRIMAR")};
        testing::ExchangeSetSpec many;
        const fs::path small = testData() / "enc/s58/datasets/AA500001/ENC_ROOT/AA500001.000";
        for (int i = 0; i < 1000; ++i) {
            testing::MediumCell cell = testing::MediumCell::from(small);
            cell.fileName = "GB" + std::to_string(100000 + i) + ".000";
            many.cells.push_back(cell);
        }
        thousand = (dir / "thousand").string();
        testing::writeExchangeSet(scheme, thousand, many);

        testing::ExchangeSetSpec one;
        one.cells.push_back(testing::MediumCell::from(testData() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"));
        single = (dir / "single").string();
        testing::writeExchangeSet(scheme, single, one);
    }
};

// Made once and never destroyed: the manager's tear-down at process exit would reach the registry after
// its own statics are gone. The fixture folder is removed at exit on its own.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        static const fs::path dir = made->dir;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return made;
    }();
    return *f;
}

void BM_ReadMediaContents1000Cells(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        if (ReadMediaContents(f.manager.loadedMedium, f.thousand, false, false, false) != 0 ||
            f.manager.loadedMedium.Cells.size() != 1000 || !f.manager.loadedMedium.SignedByIho)
            state.SkipWithError("reading failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadMediaContents1000Cells)->Unit(benchmark::kMillisecond);

void BM_Queue10000FilesAgainst10000Installed(benchmark::State& state) {
    S63Manager manager;
    S63_CD volume;
    volume.Manager = &manager;
    volume.Authenticated = true;
    volume.DataServer = "GB";
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "GB" + std::to_string(100000 + i);
        S63_Cell& c = volume.Cells[name + ".001"];
        c.FileName = name + ".001";
        c.Edition = 2;
        c.Update = 1;
        S57_VerifyData& s = manager.databaseState[name];
        s.Name = name;
        s.Edition = 2;
        s.Update = i % 2;   // half installed already
    }
    for (auto _ : state) {
        volume.SkippedCells = 0;
        if (ImportS63Media(manager, nullptr, &volume, 0, true) != 0 || manager.loadingQueue.size() != 5000)
            state.SkipWithError("queue failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Queue10000FilesAgainst10000Installed)->Unit(benchmark::kMillisecond);

void BM_ProcessMediaCellsZippedGB5X01NW(benchmark::State& state) {
    auto& f = fixture();
    S63Manager& m = f.manager;
    if (ReadMediaContents(m.loadedMedium, f.single, false, false, false) != 0 || !m.loadedMedium.SignedByIho) std::abort();
    if (m.MakeTempFolder() != 0) std::abort();
    S63_Cell* cell = &m.loadedMedium.Cells.begin()->second;
    for (auto _ : state) {
        m.loadingQueue = {cell};
        m.queuePosition = 0;
        m.loadedMedium.CurrentCell = 1;
        if (ProcessMediaCells(m, nullptr) != 0) state.SkipWithError("processing failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessMediaCellsZippedGB5X01NW)->Unit(benchmark::kMicrosecond);

void BM_Peer_LibrariesAloneOnZippedGB5X01NW(benchmark::State& state) {
    auto& f = fixture();
    S63Manager& m = f.manager;
    if (ReadMediaContents(m.loadedMedium, f.single, false, false, false) != 0) std::abort();
    const S63_Cell cell = m.loadedMedium.Cells.begin()->second;
    const auto saKey = m.certificates.front().MakeDsa();
    S63_PublicKey ds;
    if (ReadPublicKeyFile(ds, cell.SignaturePath, 8) != 0) std::abort();
    const auto dsKey = ds.MakeDsa();
    S63_Signature keySig, cellSig;
    if (ReadSignatureFile(keySig, cell.SignaturePath, 4) != 0 || ReadSignatureFile(cellSig, cell.SignaturePath, 0) != 0)
        std::abort();
    S63_Digest keyDigest;
    if (DigestFile(keyDigest, cell.SignaturePath, 8) != 0) std::abort();
    const std::string out = (f.dir / "peer.000").string();
    for (auto _ : state) {
        // The signature: SHA-1 of the zip file as read from disk, then the two verifications.
        const std::string zipBytes = testing::readBinaryFile(cell.Path);
        unsigned char digest[20];
        unsigned int n = 0;
        EVP_Digest(zipBytes.data(), zipBytes.size(), digest, &n, EVP_sha1(), nullptr);
        if (detail::verifyDsaDigest(saKey.get(), keySig.r, keySig.s, keyDigest.bytes.data(), 20) != detail::DsaVerdict::kValid ||
            detail::verifyDsaDigest(dsKey.get(), cellSig.r, cellSig.s, digest, 20) != detail::DsaVerdict::kValid)
            state.SkipWithError("verification failed");
        // Unpacking.
        unzFile zip = unzOpen64(cell.Path.c_str());
        if (zip == nullptr || unzGoToFirstFile(zip) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) std::abort();
        std::FILE* file = std::fopen(out.c_str(), "wb");
        char buffer[65536];
        int got;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) std::fwrite(buffer, 1, static_cast<std::size_t>(got), file);
        std::fclose(file);
        unzCloseCurrentFile(zip);
        unzClose(zip);
        // The CRC of the unpacked file.
        uLong crc = crc32(0L, Z_NULL, 0);
        file = std::fopen(out.c_str(), "rb");
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) crc = crc32(crc, reinterpret_cast<Bytef*>(buffer), static_cast<uInt>(read));
        std::fclose(file);
        benchmark::DoNotOptimize(crc);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Peer_LibrariesAloneOnZippedGB5X01NW)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
