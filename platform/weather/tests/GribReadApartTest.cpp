#include "platform/weather/GribReadApart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <sys/types.h>

#include "GribFixtures.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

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

// The process has ended and been waited for.
bool gone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

class GribReadApartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setGribReaderProgram(ORVELD_GRIBREADER);
        // The sanitizer build's reader on a busy machine reads many times slower than the program's.
        setGribReadLimitForTesting({orveld::testing::timeScale()});
    }
    void TearDown() override
    {
        setGribReaderProgram({});
        setGribReadLimitForTesting({});
    }

    // A stand-in reading program: a shell script with the given body.
    std::filesystem::path script(const std::string& name, const std::string& body)
    {
        const auto file = folder.path() / name;
        write(file, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }
    // A stand-in that writes its process id to `name`.pid, does `fault` the first time it runs, and answers
    // with a whole result after that.
    std::filesystem::path faultyOnce(const std::string& name, const std::string& fault)
    {
        const auto ran = folder.path() / (name + ".ran");
        return script(name, "echo $$ > '" + (folder.path() / (name + ".pid")).string() + "'\nif [ -e '" + ran.string() + "' ]; then cat '" +
                                wholeResult().string() + "'; exit 0; fi\ntouch '" + ran.string() + "'\n" + fault);
    }
    [[nodiscard]] pid_t pidOf(const std::string& name) const { return std::atoi(bytesOf(folder.path() / (name + ".pid")).c_str()); }
    // A whole result (of a small file), in a file for the stand-ins.
    std::filesystem::path wholeResult()
    {
        const auto file = folder.path() / "whole.result";
        if (!std::filesystem::exists(file)) {
            Fields fields;
            EXPECT_EQ(readGribFile(gribFile("regular_latlon_surface.grib2"), fields), com::S_OK);
            write(file, encodeGribResult(com::S_OK, fields));
        }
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

// A fault in the decoder ends the reading program, not the caller: the file is taken as damaged. A reader's
// verdict is its answer: a whole answer is taken whatever the reader does after it (the sanitizer build's
// reader ended with status 1 on its libraries' leaks, and sound forecasts were taken as damaged).
TEST_F(GribReadApartTest, AReadingProgramThatEndsWithoutAWholeResultMakesTheFileDamaged)
{
    const std::string whole = wholeResult().string();
    write(folder.path() / "half.result", bytesOf(whole).substr(0, bytesOf(whole).size() / 2));
    const std::string half = (folder.path() / "half.result").string();
    const struct {
        const char* name;
        std::string body;
        bool taken;
    } cases[] = {
        {"ends on a segmentation fault", "kill -SEGV $$", false},
        {"aborts half way through", "cat '" + half + "'; kill -ABRT $$", false},
        {"writes half a result", "cat '" + half + "'", false},
        {"writes no result", "exit 0", false},
        {"writes something else", "echo GRIB7777", false},
        {"writes a whole result", "cat '" + whole + "'", true},
        {"writes a whole result and ends with status 1", "cat '" + whole + "'; exit 1", true},
        {"writes a whole result and ends on a signal", "cat '" + whole + "'; kill -SEGV $$", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGribReaderProgram(script("reader" + std::to_string(n++), c.body));
        Fields apart;
        EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), c.taken ? com::S_OK : kFileCorrupted);
        EXPECT_EQ(apart.empty(), !c.taken);
    }
    // A reader that writes more than its answer is not asked again: the rest would be read as the next answer.
    const auto written = folder.path() / "written";
    setGribReaderProgram(script("chatty", "cat '" + whole + "'\necho more\ntouch '" + written.string() + "'\nexec sleep 600"));
    Fields apart;
    EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(std::filesystem::exists(written)));
    const pid_t chatty = keptGribReaderForTesting();
    EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
    EXPECT_TRUE(gone(chatty));
}

// The sound file on which the sanitizer build's reader ended with status 1 in most runs (1,1,0,1,1,1) is read
// every time, also without the leak suppressions ctest hands the programs it starts (a read gives 60 MB of
// values: three are enough).
TEST_F(GribReadApartTest, ASoundFileIsReadWhateverALeakReportWouldSay)
{
    const std::filesystem::path file = std::filesystem::path(ORVELD_GRIB_CORPUS) / "sound-leak-exit1.grb";
    Fields here;
    ASSERT_EQ(readGribFile(file, here), com::S_OK);
    const char* set = std::getenv("LSAN_OPTIONS");
    const std::string options = set ? set : "";
    ::unsetenv("LSAN_OPTIONS");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Fields apart;
        EXPECT_EQ(readGribApart(file, false, apart), com::S_OK);
        expectSameFields(apart, here);
    }
    if (set) ::setenv("LSAN_OPTIONS", options.c_str(), 1);
}

// One reader serves the loads one after the other: it is kept while it answers (also a refusal), and one that
// ended meanwhile is replaced without the load noticing. The start-up can start it ahead of the first load.
TEST_F(GribReadApartTest, OneReaderServesTheLoadsOneAfterTheOther)
{
    const auto one = gribFile("regular_latlon_surface.grib1");
    const auto two = gribFile("regular_latlon_surface.grib2");
    Fields apart, here;
    ASSERT_EQ(readGribFile(two, here), com::S_OK);
    EXPECT_EQ(keptGribReaderForTesting(), 0);
    ASSERT_EQ(readGribApart(one, false, apart), com::S_OK);
    const pid_t reader = keptGribReaderForTesting();
    ASSERT_NE(reader, 0);
    ASSERT_EQ(readGribApart(two, false, apart), com::S_OK);
    expectSameFields(apart, here);
    EXPECT_EQ(readGribApart(folder.path() / "none.grb", false, apart), kFileNotFound);
    EXPECT_EQ(keptGribReaderForTesting(), reader);

    ASSERT_EQ(::kill(reader, SIGKILL), 0);
    ASSERT_EQ(readGribApart(two, false, apart), com::S_OK);
    expectSameFields(apart, here);
    EXPECT_NE(keptGribReaderForTesting(), 0);
    EXPECT_NE(keptGribReaderForTesting(), reader);
    EXPECT_TRUE(gone(reader));

    setGribReaderProgram(ORVELD_GRIBREADER);
    EXPECT_EQ(keptGribReaderForTesting(), 0);
    prepareGribReading();
    const pid_t prepared = keptGribReaderForTesting();
    ASSERT_NE(prepared, 0);
    ASSERT_EQ(readGribApart(one, false, apart), com::S_OK);
    EXPECT_EQ(keptGribReaderForTesting(), prepared);
}

// A reader that hangs inside the decoder is ended at the limit, and one that ends half way is waited for no
// longer: the file is damaged, the reader is gone, and the next load has a fresh reader.
TEST_F(GribReadApartTest, AReaderThatHangsOrEndsIsEndedAndTheNextLoadHasAFreshOne)
{
    setGribReadLimitForTesting({1.0, std::chrono::milliseconds(300)});
    const std::string whole = wholeResult().string();
    const struct {
        const char* name;
        std::string fault;
    } cases[] = {
        {"hangs", "exec sleep 600"},
        {"hangs half way through its answer", "head -c 100 '" + whole + "'\nexec sleep 600"},
        {"ends on a signal", "kill -SEGV $$"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "faulty" + std::to_string(n++);
        setGribReaderProgram(faultyOnce(name, c.fault));
        Fields apart;
        EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), kFileCorrupted);
        EXPECT_TRUE(apart.empty());
        EXPECT_EQ(keptGribReaderForTesting(), 0);
        EXPECT_TRUE(gone(pidOf(name)));
        EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
        EXPECT_FALSE(apart.empty());
    }
}

// The longest a reader may take grows with what it reads, from a floor that a small file gets too, up to that
// of the largest file a read takes.
TEST(GribReadLimit, GrowsWithTheBytesReadUpToTheLargestFile)
{
    constexpr std::uintmax_t megabyte = 1024 * 1024;
    EXPECT_GE(gribReadLimit(0), std::chrono::seconds(30));
    EXPECT_EQ(gribReadLimit(1), gribReadLimit(megabyte));
    EXPECT_LT(gribReadLimit(megabyte), gribReadLimit(10 * megabyte));
    EXPECT_LT(gribReadLimit(10 * megabyte), gribReadLimit(kMaxGribFileBytes));
    EXPECT_EQ(gribReadLimit(kMaxGribFileBytes), gribReadLimit(100 * kMaxGribFileBytes));
}

// The program's exit ends every reader, also one in the middle of a read, whose load ends at once; no reader
// starts after it until the program is named again.
TEST_F(GribReadApartTest, TheEndOfReadingEndsTheReadersAndAReadInProgress)
{
    setGribReadLimitForTesting({1.0, std::chrono::hours(1)});
    const auto started = folder.path() / "started";
    setGribReaderProgram(script("hanging", "echo $$ >> '" + started.string() + "'\nexec sleep 600"));
    Fields apart;
    auto load = std::async(std::launch::async, [&] { return readGribApart(gribFile("gfs.grb"), false, apart); });
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(!bytesOf(started).empty()));
    const pid_t reader = std::atoi(bytesOf(started).c_str());
    endGribReading();
    ASSERT_EQ(load.wait_for(std::chrono::milliseconds(orveld::testing::kWaitMs)), std::future_status::ready);
    EXPECT_EQ(load.get(), com::E_ABORT);
    EXPECT_TRUE(apart.empty());
    EXPECT_TRUE(gone(reader));

    EXPECT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::E_ABORT);
    prepareGribReading();
    EXPECT_EQ(keptGribReaderForTesting(), 0);
    EXPECT_EQ(bytesOf(started), std::to_string(reader) + "\n") << "no reader is started after the end";

    // A kept reader waiting for a read is ended too.
    setGribReaderProgram(ORVELD_GRIBREADER);
    ASSERT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
    const pid_t kept = keptGribReaderForTesting();
    ASSERT_NE(kept, 0);
    endGribReading();
    EXPECT_EQ(keptGribReaderForTesting(), 0);
    EXPECT_TRUE(gone(kept));
}

// A reading program that cannot be started leaves the read here, and is told once: in the log and by the
// notice the user's side takes.
TEST_F(GribReadApartTest, AReadingProgramThatCannotBeStartedLeavesTheReadHere)
{
    const auto missing = folder.path() / "no-such-program";
    setGribReaderProgram(missing);
    Fields here, apart;
    ASSERT_EQ(readGribFile(gribFile("gfs.grb"), here), com::S_OK);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(readGribApart(gribFile("gfs.grb"), false, apart), com::S_OK);
        expectSameFields(apart, here);
    }
    EXPECT_EQ(takeGribReaderNotice(), "The forecast reading program " + missing.string() +
                                          " cannot be started (No such file or directory): forecasts are read inside the chart "
                                          "program, which a damaged file can end.");
    EXPECT_EQ(takeGribReaderNotice(), "");
    // Named again, it is told again when it still cannot be started (here by the start-up's preparation).
    setGribReaderProgram(missing);
    prepareGribReading();
    EXPECT_NE(takeGribReaderNotice(), "");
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
    EXPECT_EQ(gribResultLength(whole), whole.size());
    for (std::size_t length = 0; length < whole.size(); ++length) {
        ASSERT_FALSE(decodeGribResult(std::string_view(whole).substr(0, length), hr, back)) << length;
        EXPECT_TRUE(back.empty());
    }
    EXPECT_FALSE(decodeGribResult(whole + "x", hr, back));
    ASSERT_TRUE(decodeGribResult(encodeGribResult(kFileCorrupted, {}), hr, back));
    EXPECT_EQ(hr, kFileCorrupted);
    // A head that claims less than itself, or more than a read can hold, is no result.
    for (const std::uint64_t claimed : {std::uint64_t{0}, std::uint64_t{kGribResultHeadBytes - 1}, std::uint64_t{1} << 40}) {
        std::string head = whole.substr(0, kGribResultHeadBytes);
        std::memcpy(head.data() + kGribResultHeadBytes - sizeof claimed, &claimed, sizeof claimed);
        EXPECT_EQ(gribResultLength(head), std::nullopt) << claimed;
    }
}

// What the reader takes of its input: a whole request, as many bytes as it has, and nothing else.
TEST(GribRequest, OnlyAWholeRequestIsTaken)
{
    const std::string file = encodeGribRequest("/data/gfs.grb", false);
    const std::string folder = encodeGribRequest("/data/reply", true);
    std::filesystem::path path;
    bool isFolder = true;
    EXPECT_EQ(decodeGribRequest(file + folder, path, isFolder), file.size());
    EXPECT_EQ(path, "/data/gfs.grb");
    EXPECT_FALSE(isFolder);
    EXPECT_EQ(decodeGribRequest(folder, path, isFolder), folder.size());
    EXPECT_EQ(path, "/data/reply");
    EXPECT_TRUE(isFolder);
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_EQ(decodeGribRequest(std::string_view(file).substr(0, length), path, isFolder), std::size_t{0}) << length;

    const auto withLength = [&](std::uint32_t length) {
        std::string r = file.substr(0, 9);
        r.append(reinterpret_cast<const char*>(&length), sizeof length);
        return r + std::string(length, 'x');
    };
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"another program's output", "GRIB7777"},
        {"a kind not known", "GRIBREADX" + file.substr(9)},
        {"an empty path", withLength(0)},
        {"a path longer than any", withLength(1 << 20)},
        {"a path with a null", file.substr(0, file.size() - 4) + std::string(1, '\0') + "grb"},
    };
    for (const auto& r : refused) EXPECT_EQ(decodeGribRequest(r.bytes, path, isFolder), std::nullopt) << r.name;
}

}  // namespace
}  // namespace orveld::weather
