// Speed goals of the AIO install, each beside its peer in the same run:
// - BuildFromENC of the AIO delivery of the install tests (zipped, signed cells, one refused for its CRC)
//   into the AIO store, against GDAL's ogr2ogr -f SQLite writing the two cells it installs, unzipped, into
//   one SQLite file: at most twice as long;
// - one Poll of the install manager taking 1,000 queued builder messages: at most 5 ms.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "chartprogram/chartloader/DavodoInstallManager.h"
#include "chartprogram/chartloader/DavodoS63Manager.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/os/Paths.h"
#include "testing/S63Media.h"

namespace {

using namespace orveld;
namespace fs = std::filesystem;

// A program folder with the SDK configured, the fixture scheme's IHO certificate installed and the AIO
// delivery of the install tests beside it.
struct Home {
    fs::path dir;
    fs::path source;
    fs::path certificates;
    Home()
    {
        dir = fs::temp_directory_path() / ("orveld-bench-aio-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Davodo");
        std::ofstream(dir / "Davodo" / "sdk.ini") << "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n";
        const testing::S63Scheme scheme = testing::S63Scheme::generate();
        certificates = dir / "S63SYS" / "CERT";
        testing::S63Scheme::installCertificate(certificates, "IHO", scheme.saCertificate(), true);
        source = dir / "aio";
        testing::writeAioMedium(scheme, source, fs::path(ORVELD_TESTDATA_DIR) / "enc/s58/datasets");
        os::setProgramFolder(dir);
        sdk::resetSdkConfigForTesting();
    }
    ~Home() { fs::remove_all(dir); }
};

Home& home()
{
    static Home h;
    return h;
}

void BM_BuildFromEncAio(benchmark::State& state)
{
    Home& h = home();
    sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> builder;
    if (sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder) != sdk::kSdkOk) {
        state.SkipWithError("no builder");
        return;
    }
    const std::string target = (h.dir / "Charts/geodatabase/AIO").string();
    // The S-63 reader the loader window hands the builder: unzips, checks signatures and CRCs.
    const auto queries = MakeDavodoS63Manager(h.certificates.string());
    for (auto _ : state) {
        if (builder->BuildFromENC("AIO", h.source.string(), target, "", "") != sdk::kSdkOk) state.SkipWithError("build failed");
    }
    sdk::SetSencSourceReader(nullptr);
}
BENCHMARK(BM_BuildFromEncAio)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ogr2ogrSqliteSameCells(benchmark::State& state)
{
    Home& h = home();
    const fs::path out = h.dir / "ogr.sqlite";
    for (auto _ : state) {
        fs::remove(out);
        for (const testing::AioMediumCell& c : testing::kAioMediumCells) {
            if (!c.installed) continue;
            const fs::path cell = testing::aioMediumSourceFile(fs::path(ORVELD_TESTDATA_DIR) / "enc/s58/datasets", c);
            const std::string cmd = "ogr2ogr -f SQLite " + std::string(fs::exists(out) ? "-update -append " : "") + "'" + out.string() +
                                    "' '" + cell.string() + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
        }
    }
}
BENCHMARK(BM_Ogr2ogrSqliteSameCells)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the job running (its reading waits) while the poll is measured.
class HeldReader : public sdk::PlainS57Reader {
public:
    sdk::SDKResult ReadMediaContents(const fs::path& folder, const fs::path& certificates, sdk::SourceContents& out) override
    {
        std::unique_lock lock(m_lock);
        m_cv.wait(lock, [&] { return m_released; });
        return sdk::PlainS57Reader::ReadMediaContents(folder, certificates, out);
    }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_released = false;
};

struct CountingView : DavodoInstallView {
    std::size_t lines = 0;
    void ClearProcessing() override {}
    void AddProcessingLine(const std::string&) override { ++lines; }
    void RepaintProcessing() override {}
    void SetLabelProcessing(const std::string&) override {}
    void SetEta(const std::string&) override {}
    void SetProgress(int, int) override {}
    void SetStopButton(const std::string&, bool) override {}
    void ShowProcessingTab() override {}
    void ShowSpiral(bool) override {}
    void AdvanceSpiral() override {}
    void EnableDavodoTimer(bool) override {}
    void RestoreDatabase() override {}
    bool StartedAutomatically() override { return false; }
};

void BM_Poll1000Messages(benchmark::State& state)
{
    Home& h = home();
    auto reader = std::make_shared<HeldReader>();
    sdk::SetSencSourceReader(reader);
    DavodoS63Manager davodo(L"");
    CountingView view;
    DavodoInstallManager manager(&view);
    manager.SetSourceFlags(true, false, false);
    if (manager.StartRun({h.source.string()}, 0, "AIO", "", {}, "", {}) != 0) {
        state.SkipWithError("no run");
        return;
    }
    const auto listener = manager.CurrentBuilderListener();
    const std::int32_t code = static_cast<std::int32_t>(0x81000016u);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) listener->OnBuilderMessage(&code, "GB8" + std::to_string(10000 + i));
        state.ResumeTiming();
        manager.Poll();
    }
    reader->release();
    manager.Abort();
    sdk::SetSencSourceReader(nullptr);
}
BENCHMARK(BM_Poll1000Messages)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
