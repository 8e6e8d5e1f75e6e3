#include "platform/weather/GribReadApart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GribFixtures.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"

namespace orveld::weather {
namespace {

using testing::gribFile;
using Fields = std::vector<std::shared_ptr<const WeatherField>>;

std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

void expectSameFields(const Fields& got, const Fields& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->type, want[i]->type);
        EXPECT_EQ(got[i]->level, want[i]->level);
        EXPECT_EQ(*got[i]->grid, *want[i]->grid);
        EXPECT_EQ(got[i]->times, want[i]->times);
        EXPECT_EQ(got[i]->components, want[i]->components);
        ASSERT_EQ(got[i]->data.size(), want[i]->data.size());
        for (std::size_t k = 0; k < got[i]->data.size(); ++k)   // NaN marks a missing value: compare the bits
            EXPECT_EQ(0, std::memcmp(got[i]->data[k].data(), want[i]->data[k].data(), want[i]->data[k].size() * sizeof(float)));
    }
}

class GribReadApartTest : public ::testing::Test {
protected:
    void SetUp() override { setGribReaderProgram(ORVELD_GRIBREADER); }
    void TearDown() override { setGribReaderProgram({}); }

    // A stand-in reading program: a shell script with the given body.
    std::filesystem::path script(const std::string& name, const std::string& body)
    {
        const auto file = folder.path() / name;
        write(file, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }

    orveld::testing::TempProgramFolder folder;
};

TEST_F(GribReadApartTest, TheReadingProgramGivesWhatAReadHereGives)
{
    for (const char* name : {"gfs.grb", "gfs.t12z.pgrbf120.2p5deg.grib2"}) {
        SCOPED_TRACE(name);
        Fields here, apart;
        ASSERT_EQ(readGribFile(gribFile(name), here), com::S_OK);
        ASSERT_EQ(readGribApart(gribFile(name), false, apart), com::S_OK);
        expectSameFields(apart, here);
        // Fields on one grid share it, as the reader's own do.
        for (std::size_t i = 1; i < apart.size(); ++i) {
            if (*apart[i]->grid == *apart[0]->grid) {
                EXPECT_EQ(apart[i]->grid, apart[0]->grid);
            }
        }
    }
    const auto reply = folder.path() / "reply";
    std::filesystem::create_directories(reply);
    std::filesystem::copy_file(gribFile("gfs.grb"), reply / "a.grb");
    Fields here, apart;
    ASSERT_EQ(readGribFolder(reply, here), com::S_OK);
    ASSERT_EQ(readGribApart(reply, true, apart), com::S_OK);
    expectSameFields(apart, here);
}

TEST_F(GribReadApartTest, TheReadingProgramsRefusalIsTheCallersResult)
{
    std::string cut = bytesOf(gribFile("gfs.grb"));
    cut.resize(cut.size() / 2);
    write(folder.path() / "cut.grb", cut);
    const struct {
        const char* name;
        std::filesystem::path path;
        com::HRESULT want;
    } cases[] = {
        {"missing file", folder.path() / "none.grb", kFileNotFound},
        {"damaged file", folder.path() / "cut.grb", kFileCorrupted},
        {"a folder is no file", folder.path(), kFileNotAccessible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fields apart;
        EXPECT_EQ(readGribApart(c.path, false, apart), c.want);
        EXPECT_TRUE(apart.empty());
    }
}

// A fault in the decoder ends the reading program, not the caller: the file is taken as damaged.
TEST_F(GribReadApartTest, AReadingProgramThatEndsWithoutAWholeResultMakesTheFileDamaged)
{
    const std::string whole = encodeGribResult(com::S_OK, [] {
        Fields f;
        EXPECT_EQ(readGribFile(gribFile("gfs.grb"), f), com::S_OK);
        return f;
    }());
    write(folder.path() / "whole.result", whole);
    write(folder.path() / "half.result", whole.substr(0, whole.size() / 2));
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"ends on a segmentation fault", "kill -SEGV $$"},
        {"aborts half way through", "cat '" + (folder.path() / "half.result").string() + "'; kill -ABRT $$"},
        {"writes half a result", "cat '" + (folder.path() / "half.result").string() + "'"},
        {"writes no result", "exit 0"},
        {"writes something else", "echo GRIB7777"},
        {"writes a whole result but fails", "cat '" + (folder.path() / "whole.result").string() + "'; exit 3"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGribReaderProgram(script("reader" + std::to_string(n++), c.body));
        Fields apart;
        EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), kFileCorrupted);
        EXPECT_TRUE(apart.empty());
    }
    // The same stand-in writing the whole result is taken: what is refused above is the way it ended.
    setGribReaderProgram(script("whole", "cat '" + (folder.path() / "whole.result").string() + "'"));
    Fields apart;
    EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
    EXPECT_FALSE(apart.empty());
}

TEST_F(GribReadApartTest, AReadingProgramThatCannotBeStartedLeavesTheReadHere)
{
    setGribReaderProgram(folder.path() / "no-such-program");
    Fields here, apart;
    ASSERT_EQ(readGribFile(gribFile("gfs.grb"), here), com::S_OK);
    ASSERT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
    expectSameFields(apart, here);
}

// The component's loads go through the reading program: a crash there keeps the component's data.
TEST_F(GribReadApartTest, AWeatherLoadWhoseReadingEndsOnASignalKeepsTheDataShown)
{
    WeatherComponent c;
    ASSERT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), com::S_OK);
    const auto before = c.Snapshot();
    setGribReaderProgram(script("crash", "kill -SEGV $$"));
    EXPECT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), kFileCorrupted);
    EXPECT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString(folder.path().string())), kFileCorrupted);   // a folder too
    EXPECT_EQ(c.Snapshot(), before);
}

TEST(GribResult, EveryShortenedOrLengthenedResultIsRefused)
{
    Fields fields;
    ASSERT_EQ(readGribFile(gribFile("regular_latlon_surface.grib2"), fields), com::S_OK);
    const std::string whole = encodeGribResult(com::S_OK, fields);
    com::HRESULT hr = com::E_FAIL;
    Fields back;
    ASSERT_TRUE(decodeGribResult(whole, hr, back));
    EXPECT_EQ(hr, com::S_OK);
    expectSameFields(back, fields);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        ASSERT_FALSE(decodeGribResult(std::string_view(whole).substr(0, length), hr, back)) << length;
        EXPECT_TRUE(back.empty());
    }
    EXPECT_FALSE(decodeGribResult(whole + "x", hr, back));
    ASSERT_TRUE(decodeGribResult(encodeGribResult(kFileCorrupted, {}), hr, back));
    EXPECT_EQ(hr, kFileCorrupted);
}

}  // namespace
}  // namespace orveld::weather
