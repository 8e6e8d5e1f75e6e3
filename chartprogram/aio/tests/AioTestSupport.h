// The overlay tests' program folder: the SDK configured over it (sdk.ini, the shipped portrayal files),
// the SDK version code set, and the fixture's AIO store built on request.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/davodo/SdkConfig.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::davodo {

// Runs each overlay test in its own temporary program folder and resets the process-wide SDK state
// around it. SetUp clears that state and fills the folder; a test needing real data then calls
// installStore, while FakeFeature stands in where a hand-made feature is enough. TearDown clears
// the state again and fails a test that leaves an AIO manager alive.
inline const char* kAioTestIni =
    "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\nglobal/program_files/root_path=Davodo\r\n"
    "portrayal/root_path=portrayal\r\nportrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

// A feature made in the test: class, id, attributes and geometry (no geometry: type 0 without parts).
class FakeFeature : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeature> {
public:
    FakeFeature() : SdkSingleInterfaceComponent("IFeature") {}
    sdk::SDKResult GetClass(std::int32_t& code) override
    {
        code = classCode;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetObjectID(sdk::gdb::ObjectID& out) override
    {
        out = id;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override
    {
        codes.clear();
        // The map is keyed by code, so codes come out ascending, whatever order the test added
        // them in.
        for (const auto& [code, value] : attributes) codes.push_back(code);
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetAttribute(std::int32_t code, sdk::SDKAny& out) override
    {
        const auto it = attributes.find(code);
        // An absent attribute leaves out untouched.
        if (it == attributes.end()) return sdk::kSdkNotFound;
        out = it->second;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry& out) override
    {
        out = geometry;
        // out is overwritten even when the result is kSdkNotFound; type 0 with at least one part
        // still counts as a geometry.
        return geometry.type == 0 && geometry.parts.empty() ? sdk::kSdkNotFound : sdk::kSdkOk;
    }
    sdk::SDKResult GetEnvelope(std::int32_t, sdk::gdb::Envelope& out) override
    {
        // Succeeds with a default envelope for every feature, so it does not follow geometry.
        out = {};
        return sdk::kSdkOk;
    }
    std::int32_t classCode = kClassTemporary;
    sdk::gdb::ObjectID id{1, 1};
    std::map<std::int32_t, sdk::SDKAny> attributes;
    sdk::gdb::Geometry geometry;
};

class AioSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 154;
        home.writeFile("Davodo/sdk.ini", kAioTestIni);
        // The recursive copy creates portrayal but not its parent, so it relies on the sdk.ini
        // write above having made Davodo.
        std::filesystem::copy(ORVELD_PORTRAYAL_DATA, home.path() / "Davodo/portrayal", std::filesystem::copy_options::recursive);
        // Must match geodatabase/root_path in kAioTestIni; this only forms the path.
        geo = home.path() / "Charts/geodatabase";
    }
    void TearDown() override
    {
        SetMainChartView(nullptr);
        sdk::setSdkComponentFactoryForTesting({});
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        resetEngineEnvironmentForTesting();
        // Checked last, once the chart view and the component factory have been dropped.
        ASSERT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr) << "a test kept a manager";
    }
    // Builds the fixture's AIO store below the geodatabase root.
    void installStore()
    {
        std::string error;
        ASSERT_TRUE(testing::writeAioSource(home.path() / "medium", source, &error)) << error;
        // Reads source.folder, which writeAioSource filled in.
        ASSERT_TRUE(testing::buildAioStore(source.folder, geo, &error)) << error;
    }
    testing::TempProgramFolder home;
    testing::AioSource source;
    std::filesystem::path geo;
};

}  // namespace orveld::davodo
