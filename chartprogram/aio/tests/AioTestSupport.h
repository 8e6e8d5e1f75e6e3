// The overlay tests' program folder: the SDK configured over it (sdk.ini, the shipped portrayal files),
// the SDK version code set, and the fixture's AIO store built on request.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/davodo/SdkConfig.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::davodo {

inline const char* kAioTestIni =
    "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\nglobal/program_files/root_path=Davodo\r\n"
    "portrayal/root_path=portrayal\r\nportrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

class AioSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 154;
        home.writeFile("Davodo/sdk.ini", kAioTestIni);
        std::filesystem::copy(ORVELD_PORTRAYAL_DATA, home.path() / "Davodo/portrayal", std::filesystem::copy_options::recursive);
        geo = home.path() / "Charts/geodatabase";
    }
    void TearDown() override
    {
        SetMainChartView(nullptr);
        sdk::setSdkComponentFactoryForTesting({});
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        resetEngineEnvironmentForTesting();
        ASSERT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr) << "a test kept a manager";
    }
    // Builds the fixture's AIO store below the geodatabase root.
    void installStore()
    {
        std::string error;
        ASSERT_TRUE(testing::writeAioSource(home.path() / "medium", source, &error)) << error;
        ASSERT_TRUE(testing::buildAioStore(source.folder, geo, &error)) << error;
    }
    testing::TempProgramFolder home;
    testing::AioSource source;
    std::filesystem::path geo;
};

}  // namespace orveld::davodo
