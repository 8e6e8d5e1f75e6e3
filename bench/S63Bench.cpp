// Speed of the S-63 per-cell signature check on a real cell: GB5X01NW.000 of enc/s164 (255 KB), signed by
// a generated data server under a generated Scheme Administrator (512-bit DSA, as S-63 uses).
//  - VerifyCellSignature: checks per second, files read from disk each time.
//  - Floor: what no implementation avoids — SHA-1 of the same bytes in memory plus two DSA verifications
//    with keys built beforehand. Goal: the check within 2x of the floor.
//  - ComputeFileCrc32 MB/s beside zlib's crc32 of the same file (no goal).
// Run the Release build: bench_s63 [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "bench/ScratchFolder.h"
#include "chartprogram/S63Loader/CellSignature.h"
#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/S63Loader/detail/DsaVerify.h"
#include "testing/S63Fixtures.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace orveld;
namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the folder the build was configured with is
// used then too.
fs::path testData() {
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

// Members are made in the order declared: the folder exists before dir is taken from it, and the
// scheme's keys are generated before the constructor body signs with them. The scratch folder is
// destroyed last. The cell holds paths into that folder, so it is only usable while the fixture
// lives.
struct Fixture {
    bench::ScratchFolder scratch{"orveld-bench-s63"};
    fs::path dir = scratch.path();
    fs::path cellPath = testData() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
    std::string cellBytes;
    testing::S63Scheme scheme = testing::S63Scheme::generate();
    S63_PublicKey sa;
    S63_Cell cell;

    Fixture() {
        // With an empty dir, the joins below would give bare file names and write into the working
        // directory.
        if (dir.empty()) std::abort();
        cellBytes = testing::readBinaryFile(cellPath);
        testing::writeBinaryFile(dir / "IHO.CRT", scheme.saCertificate());
        // The signature is made over the bytes just read, while the check reads cellPath from disk
        // again, so the cell file must not change during a run.
        testing::writeBinaryFile(dir / "GBM5X01NW.000", scheme.signatureFile(cellBytes));
        if (sa.ReadFromCertificate((dir / "IHO.CRT").string()) != 0) std::abort();
        sa.name = "IHO";
        sa.loaded = sa.trusted = true;
        cell.FileName = "GB5X01NW.000";
        cell.Path = cellPath.string();
        cell.SignaturePath = (dir / "GBM5X01NW.000").string();
        cell.Edition = 1;
        cell.Update = 0;
    }
};

// Built once, by the first benchmark that asks for it and before its timed loop, so key generation
// and signing never enter a measurement. All benchmarks share the same object and should leave it
// unchanged.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_VerifyCellSignature(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Each pass starts from a fresh copy, so nothing written to the cell by one check can
        // reach the next. The copy is part of the measured time.
        S63_Cell cell = f.cell;
        if (VerifyCellSignature(cell, &f.sa) != 0) state.SkipWithError("verification failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.cellBytes.size()));
}
BENCHMARK(BM_VerifyCellSignature)->Unit(benchmark::kMicrosecond);

void BM_Floor_Sha1InMemoryAndTwoVerifications(benchmark::State& state) {
    auto& f = fixture();
    const auto saKey = f.sa.MakeDsa();
    S63_PublicKey ds;
    // The signature file serves three reads. The key read here with 8 is vouched for by the
    // signature read with 4, over the digest taken with 8; the signature read with 0 covers the
    // cell itself.
    if (ReadPublicKeyFile(ds, f.cell.SignaturePath, 8) != 0) std::abort();
    ds.loaded = ds.trusted = true;
    const auto dsKey = ds.MakeDsa();
    S63_Signature keySig, cellSig;
    if (ReadSignatureFile(keySig, f.cell.SignaturePath, 4) != 0 || ReadSignatureFile(cellSig, f.cell.SignaturePath, 0) != 0)
        std::abort();
    S63_Digest keyDigest;
    if (DigestFile(keyDigest, f.cell.SignaturePath, 8) != 0) std::abort();
    for (auto _ : state) {
        unsigned char digest[20];
        unsigned int n = 0;
        EVP_Digest(f.cellBytes.data(), f.cellBytes.size(), digest, &n, EVP_sha1(), nullptr);
        // The first verification has the same input every pass; the second takes the digest just
        // computed, 20 bytes being the length of SHA-1.
        const auto a = detail::verifyDsaDigest(saKey.get(), keySig.r, keySig.s, keyDigest.bytes.data(), 20);
        const auto b = detail::verifyDsaDigest(dsKey.get(), cellSig.r, cellSig.s, digest, 20);
        // Testing both verdicts keeps a failed verification from being reported as a speed.
        if (a != detail::DsaVerdict::kValid || b != detail::DsaVerdict::kValid) state.SkipWithError("floor failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_Sha1InMemoryAndTwoVerifications)->Unit(benchmark::kMicrosecond);

void BM_ComputeFileCrc32(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::uint32_t crc = 0;
        if (ComputeFileCrc32(crc, f.cell.Path) != 0) state.SkipWithError("crc failed");
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.cellBytes.size()));
}
BENCHMARK(BM_ComputeFileCrc32)->Unit(benchmark::kMicrosecond);

void BM_ZlibCrc32OfTheSameFile(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // This call returns zlib's starting value; taking it anew each pass keeps one pass's
        // checksum out of the next.
        uLong crc = crc32(0L, Z_NULL, 0);
        std::FILE* file = std::fopen(f.cellPath.c_str(), "rb");
        if (file == nullptr) std::abort();
        unsigned char buffer[65536];
        std::size_t n;
        // The loop ends when a read gives 0 bytes. The 255 KB cell takes four reads, the last one
        // short, which is why n and not the buffer size goes to crc32.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            crc = crc32(crc, buffer, static_cast<uInt>(n));
        std::fclose(file);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.cellBytes.size()));
}
BENCHMARK(BM_ZlibCrc32OfTheSameFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
