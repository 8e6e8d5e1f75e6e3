#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/davodo/SencStore.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

namespace orveld::sdk {
namespace {

namespace fs = std::filesystem;
using gdb::senc::ISENCBuilder;
using gdb::senc::ISENCBuilderCallback;

// Records what the builder reports; cancels when it first sees cancelAtStage.
class RecordingSink final : public SdkComponentBase, public ISENCBuilderCallback {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult OnStage(const std::int32_t* stage, const std::int32_t* index, const std::int32_t* count, const std::int32_t*,
                      bool* cancel) override
    {
        if (stages.empty() || stages.back() != *stage) stages.push_back(*stage);
        lastIndex = *index;
        stageCount = *count;
        *cancel = *stage == cancelAtStage;
        return kSdkOk;
    }
    SDKResult OnBuilderMessage(const std::int32_t* code, const std::string& text) override
    {
        builder.emplace_back(*code, text);
        return kSdkOk;
    }
    SDKResult OnConverterMessage(const bool* error, const std::string& text) override
    {
        converter.emplace_back(*error, text);
        return kSdkOk;
    }
    SDKResult OnMakeSENCMessage(const bool*, const std::string&) override { return kSdkOk; }

    std::vector<std::int32_t> stages;
    std::int32_t lastIndex = 0, stageCount = 0, cancelAtStage = -1;
    std::vector<std::pair<std::int32_t, std::string>> builder;
    std::vector<std::pair<bool, std::string>> converter;

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("ISENCBuilderCallback") ? static_cast<ISENCBuilderCallback*>(this) : nullptr;
    }
};

// A reader that reports one finding per named cell, over the plain S-57 reader.
class FaultyReader : public PlainS57Reader {
public:
    std::map<std::string, SDKResult> signature, unzip, sequence;
    SDKResult VerifyCellSignature(const SourceCell& c, const SourceFile& f) override
    {
        return signature.count(c.name) ? signature[c.name] : PlainS57Reader::VerifyCellSignature(c, f);
    }
    SDKResult UnzipCellArchive(const SourceCell& c, const SourceFile& f, const fs::path& w, fs::path& out) override
    {
        return unzip.count(c.name) ? unzip[c.name] : PlainS57Reader::UnzipCellArchive(c, f, w, out);
    }
    SDKResult VerifyCellSequence(const SourceCell& c) override
    {
        return sequence.count(c.name) ? sequence[c.name] : PlainS57Reader::VerifyCellSequence(c);
    }
};

class SencBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSdkConfigForTesting();
        SetSencSourceReader(nullptr);
        home.writeFile("Davodo/sdk.ini", "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
                                         "enc_storage/root_path=Charts/enc_storage\r\n");
        geo = home.path() / "Charts/geodatabase";
        encStore = home.path() / "Charts/enc_storage";
        ASSERT_EQ(CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder), kSdkOk);
        sink = new RecordingSink;
        SDKRefPtr<IConnectionPointContainer> container;
        ASSERT_EQ(builder->QueryInterface(MakeSdkId("IConnectionPointContainer"), container.out()), kSdkOk);
        ASSERT_EQ(container->FindConnectionPoint(MakeSdkId("ISENCBuilderCallback"), point.put()), kSdkOk);
        ASSERT_EQ(point->Advise(static_cast<ISENCBuilderCallback*>(sink.get()), &cookie), kSdkOk);
    }
    void TearDown() override
    {
        if (point) EXPECT_EQ(point->Unadvise(cookie), kSdkOk);
        SetSencSourceReader(nullptr);
        resetSdkConfigForTesting();
    }
    // A source exchange set holding copies of the named test cells (base and updates).
    fs::path source(const std::vector<std::string>& cells, bool aio = false)
    {
        const fs::path folder = home.path() / ("src" + std::to_string(++sources));
        fs::create_directories(folder / "ENC_ROOT");
        std::ofstream(folder / "ENC_ROOT" / "CATALOG.031") << "";
        if (aio) std::ofstream(folder / "SERIAL.AIO") << "GB    AIO";
        for (const auto& c : cells) {
            for (const auto& e : fs::directory_iterator(testing::testDataFolder() / "enc/s58/datasets" / c / "ENC_ROOT")) {
                if (e.path().stem() == c) fs::copy_file(e.path(), folder / "ENC_ROOT" / e.path().filename());
            }
        }
        return folder;
    }
    std::vector<std::string> storedCells(const fs::path& db)
    {
        auto chart = com::makeComObject<chartengine::ChartDatabase>();
        EXPECT_EQ(chart->Open(db, "x"), com::S_OK);
        std::vector<std::string> names;
        for (const auto& c : chart->Cells()) names.push_back(c.name);
        chart->Close();
        return names;
    }
    std::string str(const fs::path& p) { return p.string(); }

    testing::TempProgramFolder home;
    fs::path geo, encStore;
    SDKRefPtr<ISENCBuilder> builder;
    SDKRefPtr<RecordingSink> sink;
    SDKRefPtr<IConnectionPoint> point;
    std::int32_t cookie = -1;
    int sources = 0;
};

TEST_F(SencBuilderTest, EncBuildStagesStoreCatalogueAndKeptSources)
{
    const fs::path src = source({"AA500006", "AA500011"});
    ASSERT_EQ(builder->BuildFromENC("S57-HARBOUR", str(src), str(geo / "S57-HARBOUR"), str(encStore), ""), kSdkOk);
    EXPECT_EQ(sink->stages, (std::vector<std::int32_t>{0, 1, 3, 18, 22}));
    EXPECT_EQ(sink->stageCount, 5);
    EXPECT_TRUE(sink->builder.empty());
    for (const auto& m : sink->converter) EXPECT_FALSE(m.first) << m.second;   // reader warnings only
    const auto cat = ReadRootCatalogue(geo / "S57-HARBOUR");
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->name, "S57-HARBOUR");
    EXPECT_EQ(cat->source, "??");
    EXPECT_FALSE(cat->navStick);
    EXPECT_GT(cat->date, 0);
    EXPECT_EQ(storedCells(geo / "S57-HARBOUR"), (std::vector<std::string>{"AA500006", "AA500011"}));
    EXPECT_TRUE(fs::exists(encStore / "S57-HARBOUR" / "ENC_ROOT" / "AA500006.001"));
    for (const auto& e : fs::directory_iterator(geo)) EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();

    // Update rebuilds from the kept sources into the same database.
    sink->stages.clear();
    EXPECT_EQ(builder->Update(str(geo / "S57-HARBOUR"), "", ""), kSdkOk);
    EXPECT_EQ(storedCells(geo / "S57-HARBOUR").size(), 2u);
    EXPECT_EQ(builder->RemoveDatabase("S57-HARBOUR", str(encStore)), kSdkOk);
    EXPECT_FALSE(fs::exists(encStore / "S57-HARBOUR"));
    EXPECT_EQ(builder->RemoveDatabase("../x", str(encStore)), kSdkWrongArgument);
}

TEST_F(SencBuilderTest, AioBuildHasItsStagesAndDataServerCode)
{
    const fs::path src = source({"AA500011"}, true);
    bool isEnc = false;
    EXPECT_EQ(builder->IsENCDatabase(str(src), &isEnc), kSdkOk);
    EXPECT_TRUE(isEnc);
    std::array<char, 2> code{};
    EXPECT_EQ(builder->GetDataServerCode(str(src), &code), kSdkOk);
    EXPECT_EQ(std::string(code.data(), 2), "GB");
    ASSERT_EQ(builder->BuildFromENC("AIO", str(src), str(geo / "AIO"), str(encStore), ""), kSdkOk);
    EXPECT_EQ(sink->stages, (std::vector<std::int32_t>{24, 25, 18, 22}));
    EXPECT_EQ(ReadRootCatalogue(geo / "AIO")->source, "GB");
}

TEST_F(SencBuilderTest, FailingCellsAreLeftOutWithTheirMessages)
{
    auto reader = std::make_shared<FaultyReader>();
    reader->signature["AA500005"] = kSdkSignatureInvalid;
    reader->unzip["AA500007"] = kSdkCrcIncorrect;
    reader->unzip["AA500008"] = kSdkDecompressionFailed;
    reader->sequence["AA500009"] = kSdkNonSequentialUpdate;
    reader->sequence["AA500006"] = kSdkCellNotUpToDate;
    SetSencSourceReader(reader);
    const fs::path src = source({"AA500005", "AA500007", "AA500008", "AA500009", "AA500006", "AA500011"});
    ASSERT_EQ(builder->BuildFromENC("S63-AVCS", str(src), str(geo / "S63-AVCS"), "", ""), kSdkOk);
    const std::vector<std::pair<std::int32_t, std::string>> want = {
        {kSdkSignatureInvalid, "AA500005"}, {kSdkCellNotUpToDate, "AA500006"}, {kSdkCrcIncorrect, "AA500007"},
        {kSdkDecompressionFailed, "AA500008"}, {kSdkNonSequentialUpdate, "AA500009"}};
    EXPECT_EQ(sink->builder, want);
    EXPECT_EQ(storedCells(geo / "S63-AVCS"), (std::vector<std::string>{"AA500006", "AA500011"}));
}

TEST_F(SencBuilderTest, NoCellLoadedOrCancelledLeavesTheInstalledDatabase)
{
    ASSERT_EQ(builder->BuildFromENC("AIO", str(source({"AA500011"}, true)), str(geo / "AIO"), "", ""), kSdkOk);
    const std::string before = FormatRootCatalogue(*ReadRootCatalogue(geo / "AIO"));

    auto reader = std::make_shared<FaultyReader>();
    reader->signature["AA500006"] = kSdkSignatureInvalid;
    SetSencSourceReader(reader);
    EXPECT_EQ(builder->BuildFromENC("AIO", str(source({"AA500006"}, true)), str(geo / "AIO"), "", ""), kSdkNotLoaded);
    SetSencSourceReader(nullptr);

    sink->cancelAtStage = 18;
    EXPECT_EQ(builder->BuildFromENC("AIO", str(source({"AA500006"}, true)), str(geo / "AIO"), "", ""), kSdkStopped);
    EXPECT_EQ(FormatRootCatalogue(*ReadRootCatalogue(geo / "AIO")), before);
    EXPECT_EQ(storedCells(geo / "AIO"), (std::vector<std::string>{"AA500011"}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(geo)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"AIO"}));
}

TEST_F(SencBuilderTest, BadArgumentsAndUpdateGaps)
{
    const fs::path src = source({"AA500011"});
    struct Case { const char* name; std::string source, target; SDKResult want; };
    const Case cases[] = {
        {"../up", str(src), str(geo / "x"), kSdkWrongArgument},
        {"", str(src), str(geo / "x"), kSdkWrongArgument},
        {"X", str(home.path() / "missing"), str(geo / "X"), kSdkNotFound},
        {"X", str(src), "", kSdkWrongArgument},
    };
    for (const auto& c : cases) EXPECT_EQ(builder->BuildFromENC(c.name, c.source, c.target, "", ""), c.want) << c.name;

    const fs::path gap = source({"AA500006"});
    fs::remove(gap / "ENC_ROOT" / "AA500006.001");
    EXPECT_EQ(builder->BuildFromENC("GAP", str(gap), str(geo / "GAP"), "", ""), kSdkNotLoaded);
    ASSERT_EQ(sink->builder.size(), 1u);
    EXPECT_EQ(sink->builder[0], std::make_pair(kSdkNonSequentialUpdate, std::string("AA500006")));
}

TEST_F(SencBuilderTest, NavStickImportAndCopy)
{
    const fs::path stick = source({"AA500011"});
    fs::create_directories(stick / "INFO" / "DAVODO");
    bool isStick = false;
    std::int32_t flags = -1;
    EXPECT_EQ(builder->IsNavStick(str(stick), &isStick, &flags), kSdkOk);
    EXPECT_TRUE(isStick);
    EXPECT_EQ(flags, gdb::senc::kNavStickEnc);
    ASSERT_EQ(builder->BuildFromNavStick(str(stick), str(geo / "NAVSTICK_AVCS")), kSdkOk);
    EXPECT_EQ(sink->stages.front(), 2);
    EXPECT_TRUE(ReadRootCatalogue(geo / "NAVSTICK_AVCS")->navStick);

    // The stick's own SENC makes flag 4 and copies in with stage 23.
    fs::create_directories(stick / "INFO" / "SENC");
    fs::copy_file(geo / "NAVSTICK_AVCS" / "charts.sqlite", stick / "INFO" / "SENC" / "charts.sqlite");
    fs::copy_file(geo / "NAVSTICK_AVCS" / "root.cat", stick / "INFO" / "SENC" / "root.cat");
    EXPECT_EQ(builder->IsNavStick(str(stick), &isStick, &flags), kSdkOk);
    EXPECT_EQ(flags, gdb::senc::kNavStickEnc | gdb::senc::kNavStickSenc);
    sink->stages.clear();
    EXPECT_EQ(builder->CopySENC(str(stick / "INFO" / "SENC"), str(geo / "COPY")), kSdkOk);
    EXPECT_EQ(sink->stages, (std::vector<std::int32_t>{23}));
    EXPECT_EQ(storedCells(geo / "COPY"), (std::vector<std::string>{"AA500011"}));

    // Import adds the cells of another source to an installed database.
    EXPECT_EQ(builder->Import(str(geo / "COPY"), str(source({"AA500006"}))), kSdkOk);
    EXPECT_EQ(storedCells(geo / "COPY"), (std::vector<std::string>{"AA500006", "AA500011"}));

    const fs::path plain = source({"AA500011"});
    EXPECT_EQ(builder->IsNavStick(str(plain), &isStick, &flags), kSdkOk);
    EXPECT_FALSE(isStick);
    EXPECT_EQ(flags, 0);
}

// Validation: root.cat, the store's integrity, one step per cell.
class RecordingProgress final : public SdkComponentBase, public gdb::IValidationProgress {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult OnProgress(std::int32_t step, double, bool* cancel) override
    {
        steps.push_back(step);
        *cancel = step == cancelAt;
        return kSdkOk;
    }
    std::vector<std::int32_t> steps;
    std::int32_t cancelAt = -1;

protected:
    ISDKComponent* interfaceFor(const SdkId&) override { return nullptr; }
};

TEST_F(SencBuilderTest, WorkspaceFactoryEnumeratesOpensAndValidates)
{
    ASSERT_EQ(builder->BuildFromENC("S63-AVCS", str(source({"AA500006", "AA500011"})), str(geo / "S63-AVCS"), "", ""), kSdkOk);
    ASSERT_EQ(builder->BuildFromENC("AIO", str(source({"AA500011"}, true)), str(geo / "AIO"), "", ""), kSdkOk);
    fs::create_directories(geo / "not-a-database");

    SDKRefPtr<gdb::IWorkspaceFactory> factory;
    ASSERT_EQ(CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory), kSdkOk);
    SDKRefPtr<gdb::IEnumSDKString> list;
    ASSERT_EQ(factory->EnumerateDatabases(0, list.put()), kSdkOk);
    std::vector<std::string> folders;
    for (std::string f; list->Next(f) == kSdkOk;) folders.push_back(f);
    EXPECT_EQ(folders, (std::vector<std::string>{str(geo / "AIO"), str(geo / "S63-AVCS")}));

    SDKRefPtr<gdb::IWorkspace> ws;
    ASSERT_EQ(factory->OpenFolder(str(geo / "S63-AVCS"), 0, ws.put()), kSdkOk);
    SDKAny name;
    EXPECT_EQ(ws->GetProperty(gdb::kPropName, name), kSdkOk);
    EXPECT_EQ(name.text, "S63-AVCS");
    EXPECT_EQ(factory->OpenFolder(str(geo / "not-a-database"), 0, ws.put()), kSdkNotFound);

    SDKRefPtr<gdb::IWorkspaceConfiguration> config;
    ASSERT_EQ(factory->CreateConfiguration(config.put()), kSdkOk);
    EXPECT_EQ(config->SetProperty(gdb::kConfigFolder, SDKAny::fromString(str(geo / "S63-AVCS"))), kSdkOk);
    ASSERT_EQ(factory->OpenWithConfiguration(config.get(), ws.put()), kSdkOk);
    SDKRefPtr<gdb::IValidation> validation;
    ASSERT_EQ(ws->QueryInterface(MakeSdkId("IValidation"), validation.out()), kSdkOk);
    SDKRefPtr<RecordingProgress> progress(new RecordingProgress);
    SDKRefPtr<gdb::IEnumSDKAny> findings;
    EXPECT_EQ(validation->Validate(nullptr, progress.get(), findings.put()), kSdkOk);
    EXPECT_EQ(progress->steps, (std::vector<std::int32_t>{1, 2, 3, 4}));
    std::string finding;
    EXPECT_EQ(findings->Next(finding), kSdkNotFound);

    progress->steps.clear();
    progress->cancelAt = 3;
    EXPECT_EQ(validation->Validate(nullptr, progress.get(), findings.put()), kSdkStopped);

    // A damaged store is found out.
    {
        std::fstream f(geo / "S63-AVCS" / "charts.sqlite", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << "this is no database header";
    }
    progress->cancelAt = -1;
    EXPECT_EQ(validation->Validate(nullptr, progress.get(), findings.put()), kSdkWrongFormat);
    ASSERT_EQ(findings->Next(finding), kSdkOk);
    EXPECT_FALSE(finding.empty());
}

}  // namespace
}  // namespace orveld::sdk
