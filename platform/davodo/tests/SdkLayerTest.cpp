#include <gtest/gtest.h>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencStore.h"
#include "testing/TempProgramFolder.h"

namespace orveld::sdk {
namespace {

class SdkLayerTest : public ::testing::Test {
protected:
    void SetUp() override { resetSdkConfigForTesting(); }
    void TearDown() override { resetSdkConfigForTesting(); }
    testing::TempProgramFolder home;
};

TEST_F(SdkLayerTest, NoConfigurationMeansNoSdk)
{
    EXPECT_EQ(SDKGetConfig(nullptr), nullptr);
    ISDKComponent* component = reinterpret_cast<ISDKComponent*>(0x1);
    EXPECT_EQ(SDKCreateComponentInstance(0, MakeSdkId("SENCBuilderCID"), &component), kSdkNotInitialized);
    EXPECT_EQ(component, nullptr);
    EXPECT_EQ(SDKCreateComponentInstance(0, MakeSdkId("SENCBuilderCID"), nullptr), kSdkWrongArgument);
    EXPECT_EQ(SdkConfigString("geodatabase/root_path"), "");
}

TEST_F(SdkLayerTest, ConfigurationReadsKeysAndMakesPathsAbsolute)
{
    home.writeFile("Davodo/sdk.ini", "; comment\r\n[other]\r\nglobal/version/sdk_version=9\r\n[config]\r\n"
                                     "global/version/sdk_version = 1.5.4\r\ntools/s57_senc_converter=import_charts\n"
                                     "enc_storage/root_path=/abs/enc\r\n" + std::string(5000, 'x') + "=long\r\n");
    EXPECT_EQ(SdkConfigString("global/version/sdk_version"), "1.5.4");
    EXPECT_EQ(SdkConfigString("tools/s57_senc_converter"), (home.path() / "import_charts").string());
    EXPECT_EQ(SdkConfigString("geodatabase/root_path"), (home.path() / "Charts/geodatabase").string());
    EXPECT_EQ(SdkConfigString("enc_storage/root_path"), "/abs/enc");
    EXPECT_EQ(SdkConfigString(std::string(5000, 'x')), "");
    EXPECT_EQ(SDKGetConfig("other/path"), nullptr);

    SDKRefPtr<ISDKComponent> builder;
    EXPECT_EQ(CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder), kSdkOk);
    EXPECT_TRUE(builder);
    SDKRefPtr<ISDKComponent> factory;
    EXPECT_EQ(CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory), kSdkOk);
    SDKRefPtr<ISDKComponent> none;
    EXPECT_EQ(CreateSdkComponent("SENCBuilderCID", "IWorkspaceFactory", none), kSdkNotImplemented);
    EXPECT_EQ(CreateSdkComponent("NoSuchCID", "ISENCBuilder", none), kSdkNotExist);
    EXPECT_EQ(CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", nullptr), kSdkWrongArgument);
}

TEST(SdkIds, AreZeroPaddedAndCut)
{
    const SdkId id = MakeSdkId("ISENCBuilder");
    EXPECT_EQ(std::string(id.data()), "ISENCBuilder");
    EXPECT_EQ(id[12], '\0');
    EXPECT_EQ(id[47], '\0');
    const SdkId longId = MakeSdkId(std::string(60, 'a'));
    EXPECT_EQ(longId[47], 'a');
    EXPECT_NE(MakeSdkId("ISENCBuilder"), MakeSdkId("ISENCBuilderX"));
}

TEST(SdkTime, SplitsIntoCivilTime)
{
    struct Case { SDKTime time; SDKTimeStruct want; };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0}},
        {1'781'568'000'123, {2026, 6, 16, 0, 0, 0, 123}},   // a date past 2000 with milliseconds
        {951'782'400'000 + 3'723'000, {2000, 2, 29, 1, 2, 3, 0}},   // leap day
        {-1, {1969, 12, 31, 23, 59, 59, 999}},
    };
    for (const auto& c : cases) {
        SDKTimeStruct s;
        ASSERT_EQ(SDKTimeToSDKTimeStruct(c.time, &s), kSdkOk) << c.time;
        EXPECT_EQ(std::tie(s.year, s.month, s.day, s.hour, s.minute, s.second, s.millisecond),
                  std::tie(c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second, c.want.millisecond))
            << c.time;
    }
    EXPECT_EQ(SDKTimeToSDKTimeStruct(0, nullptr), kSdkWrongArgument);
    SDKTimeStruct s;
    EXPECT_EQ(SDKTimeToSDKTimeStruct(INT64_MAX, &s), kSdkWrongArgument);
    EXPECT_DOUBLE_EQ(SDKTimeToDateValue(0), 25569.0);
    EXPECT_DOUBLE_EQ(SDKTimeToDateValue(43'200'000), 25569.5);
    EXPECT_EQ(SDKTimeToDateValue(INT64_MIN), 0);
}

TEST(SdkAny, ChangesKind)
{
    SDKAny v = SDKAny::fromString("1");
    EXPECT_EQ(SDKAnyChangeType(v, kAnyBool), kSdkOk);
    EXPECT_EQ(v.type, kAnyBool);
    EXPECT_EQ(v.number, 1);
    SDKAny big = SDKAny::fromInt64(5'000'000'000);
    EXPECT_EQ(SDKAnyChangeType(big, kAnyBool), kSdkOk);
    EXPECT_EQ(big.number, 1);
    SDKAny text = SDKAny::fromString("maybe");
    EXPECT_EQ(SDKAnyChangeType(text, kAnyBool), kSdkCannotPerform);
    SDKAny empty;
    EXPECT_EQ(SDKAnyChangeType(empty, kAnyBool), kSdkCannotPerform);
}

TEST(SdkStrings, NarrowAndWidenByLowByte)
{
    EXPECT_EQ(NarrowString(L"AB\u0141"), std::string("AB\x41", 3));
    const std::wstring w = WidenString("a\xE9");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(w[1]) & 0xFFFFu, 0xFFE9u);
    EXPECT_EQ(NarrowString(WidenString("S63-AVCS\xE9")), "S63-AVCS\xE9");
}

}  // namespace
}  // namespace orveld::sdk
