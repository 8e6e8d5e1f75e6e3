#include "platform/weather/GribReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GribFixtures.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"

namespace orveld::weather {
namespace {

using testing::eccodesNodes;
using testing::gribFile;
using Fields = std::vector<std::shared_ptr<const WeatherField>>;

std::vector<std::int32_t> typesOf(const Fields& fields)
{
    std::vector<std::int32_t> t;
    for (const auto& f : fields) t.push_back(f->type);
    return t;
}

// Every node ecCodes decodes equals our field at that position and time.
void expectNodesEqual(const WeatherField& field, const std::vector<testing::Node>& nodes, double time, double tolerance)
{
    ASSERT_FALSE(nodes.empty());
    for (const auto& n : nodes) {
        const auto c = sampleField(field, time, n.lat, n.lon);
        if (std::isnan(n.value)) {
            EXPECT_FALSE(c) << n.lat << " " << n.lon;
            continue;
        }
        ASSERT_TRUE(c) << n.lat << " " << n.lon;
        EXPECT_NEAR((*c)[0], n.value, tolerance) << n.lat << " " << n.lon;
    }
}

TEST(GribReader, RegularLatLonSurfaceFilesGiveTemperatureAtEveryNode)
{
    for (const char* name : {"regular_latlon_surface.grib1", "regular_latlon_surface.grib2"}) {
        SCOPED_TRACE(name);
        Fields fields;
        ASSERT_EQ(readGribFile(gribFile(name), fields), com::S_OK);
        ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeTemperature}));
        const WeatherField& t = *fields[0];
        EXPECT_EQ(t.times, (std::vector<double>{39484.5}));   // 2008-02-06 12:00 UTC
        EXPECT_EQ(t.grid->ni, 16);
        EXPECT_EQ(t.grid->nj, 31);
        EXPECT_FALSE(t.grid->global);
        expectNodesEqual(t, eccodesNodes(gribFile(name), "2t"), 39484.5, 0.001);
    }
}

TEST(GribReader, GfsFilesGiveTheMappedParametersInTypeOrder)
{
    struct Case {
        const char* file;
        double time;
    };
    for (const Case c : {Case{"gfs.grb", 40827.0}, Case{"gfs.t12z.pgrbf120.2p5deg.grib2", 40558.5}}) {
        SCOPED_TRACE(c.file);
        Fields fields;
        ASSERT_EQ(readGribFile(gribFile(c.file), fields), com::S_OK);
        // prmsl, 2t, 10u+10v, prate (tp left out), ci, tcc of the entire atmosphere.
        EXPECT_EQ(typesOf(fields), (std::vector<std::int32_t>{1, 3, 4, 6, 7, 12}));
        for (const auto& f : fields) EXPECT_EQ(f->times, (std::vector<double>{c.time})) << f->type;
        const auto set = WeatherDataSet::make(fields, {});
        std::vector<std::int32_t> params;
        for (const auto& p : set->parameters()) params.push_back(p.type);
        EXPECT_EQ(params, (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 12, 15}));

        expectNodesEqual(*set->field(kTypePressure), eccodesNodes(gribFile(c.file), "prmsl"), c.time, 0.5);
        // Wind: the speed is hypot(10u, 10v) and the direction the one it comes from.
        const auto u = eccodesNodes(gribFile(c.file), "10u"), v = eccodesNodes(gribFile(c.file), "10v");
        ASSERT_EQ(u.size(), v.size());
        ASSERT_FALSE(u.empty());
        for (std::size_t k = 0; k < u.size(); k += 37) {
            const double speed = *set->value(kTypeWind, kAttrSpeed, c.time, u[k].lat, u[k].lon, 0).toDouble();
            EXPECT_NEAR(speed, std::hypot(u[k].value, v[k].value), 1e-3) << k;
            if (speed < 0.5) continue;
            const double from = *set->value(kTypeWind, kAttrDirection, c.time, u[k].lat, u[k].lon, 0).toDouble();
            EXPECT_NEAR(std::sin(from * M_PI / 180) * speed, -u[k].value, 1e-3) << k;
            EXPECT_NEAR(std::cos(from * M_PI / 180) * speed, -v[k].value, 1e-3) << k;
        }
        // Ice and cloud are percent.
        const auto ice = eccodesNodes(gribFile(c.file), "ci");
        for (std::size_t k = 0; k < ice.size(); k += 97) {
            const auto value = set->value(kTypeIce, kAttrIce, c.time, ice[k].lat, ice[k].lon, 0);
            if (std::isnan(ice[k].value)) EXPECT_TRUE(value.isEmpty());
            else EXPECT_NEAR(*value.toDouble(), ice[k].value * 100.0, 1e-3);
        }
    }
}

TEST(GribReader, GlobalGridsWrapInLongitude)
{
    Fields fields;
    ASSERT_EQ(readGribFile(gribFile("gfs.grb"), fields), com::S_OK);
    const WeatherField& p = *WeatherDataSet::make(fields, {})->field(kTypePressure);
    ASSERT_TRUE(p.grid->global);
    // Between the last column (357.5) and the first (0), and the same place given as -1.25.
    const auto a = sampleField(p, 40827.0, 50.0, 357.5), b = sampleField(p, 40827.0, 50.0, 0.0);
    const auto mid = sampleField(p, 40827.0, 50.0, 358.75), west = sampleField(p, 40827.0, 50.0, -1.25);
    ASSERT_TRUE(a && b && mid && west);
    EXPECT_NEAR((*mid)[0], ((*a)[0] + (*b)[0]) / 2, 1e-6);
    EXPECT_DOUBLE_EQ((*mid)[0], (*west)[0]);
    // Off the time: no value.
    EXPECT_FALSE(sampleField(p, 40827.0 + 1.0 / 24, 50.0, 0.0));
}

TEST(GribReader, GaussianGridsAreRead)
{
    orveld::testing::TempProgramFolder home;
    const auto file = home.path() / "gaussian.grib";
    testing::writeSampleMessage(
        file, "regular_gg_sfc_grib2", [](codes_handle* h) { codes_set_string(h, "shortName", "2t", nullptr); },
        [](double lat, double lon) { return 250.0 + lat * 0.5 + std::sin(lon * M_PI / 180); });
    ASSERT_EQ(eccodesNodes(file, "2t").size(), 128u * 64u);
    Fields fields;
    ASSERT_EQ(readGribFile(file, fields), com::S_OK);
    ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeTemperature}));
    expectNodesEqual(*fields[0], eccodesNodes(file, "2t"), fields[0]->times[0], 0.01);
}

TEST(GribReader, TwoTimesInterpolateLinearly)
{
    orveld::testing::TempProgramFolder home;
    const auto file = home.path() / "two.grib";
    for (long hour : {0L, 6L})
        testing::writeSampleMessage(
            file, "regular_ll_sfc_grib2",
            [hour](codes_handle* h) {
                codes_set_string(h, "shortName", "2t", nullptr);
                codes_set_long(h, "dataDate", 20200101);
                codes_set_long(h, "dataTime", 0);
                codes_set_long(h, "stepUnits", 1);
                codes_set_long(h, "forecastTime", hour);
            },
            [hour](double, double) { return hour == 0 ? 280.0 : 286.0; });
    Fields fields;
    ASSERT_EQ(readGribFile(file, fields), com::S_OK);
    ASSERT_EQ(fields.size(), 1u);
    const double t0 = oleDateFromCivil(2020, 1, 1, 0, 0, 0);
    ASSERT_EQ(fields[0]->times.size(), 2u);
    EXPECT_DOUBLE_EQ(fields[0]->times[1] - fields[0]->times[0], 0.25);
    EXPECT_NEAR((*sampleField(*fields[0], t0 + 1.0 / 24, 40, 10))[0], 281.0, 1e-4);
    EXPECT_NEAR((*sampleField(*fields[0], t0 + 0.25, 40, 10))[0], 286.0, 1e-4);
    EXPECT_FALSE(sampleField(*fields[0], t0 + 0.26, 40, 10));
    EXPECT_FALSE(sampleField(*fields[0], t0, 70, 10));   // north of the grid
}

TEST(GribReader, BadFilesAreRefusedWithTheirCodes)
{
    orveld::testing::TempProgramFolder home;
    std::string gfs;
    {
        std::ifstream in(gribFile("gfs.grb"), std::ios::binary);
        gfs.assign(std::istreambuf_iterator<char>(in), {});
    }
    home.writeFile("empty.grb", "");
    home.writeFile("text.grb", "this is no forecast");
    home.writeFile("truncated.grb", gfs.substr(0, 200000));
    std::string broken = gfs;
    broken[gfs.find("7777") + 1] = 'X';
    home.writeFile("broken.grb", broken);
    std::filesystem::create_directory(home.path() / "folder.grb");
    // Only parameters the overlay does not show.
    testing::writeSampleMessage(home.path() / "z.grb", "GRIB1", [](codes_handle*) {}, [](double, double) { return 1.0; });
    // A file beyond the size limit is refused before it is read (sparse, so it takes no room).
    {
        std::ofstream big(home.path() / "big.grb", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(kMaxGribFileBytes) + 10);
        big.put('\0');
    }
    struct Case {
        const char* name;
        com::HRESULT expected;
    };
    for (const Case c : {Case{"missing.grb", kFileNotFound}, Case{"folder.grb", kFileNotAccessible}, Case{"empty.grb", kFileCorrupted},
                         Case{"text.grb", kFileCorrupted}, Case{"truncated.grb", kFileCorrupted}, Case{"broken.grb", kFileCorrupted},
                         Case{"z.grb", kFileCorrupted}, Case{"big.grb", kFileNotAccessible}}) {
        Fields fields;
        EXPECT_EQ(readGribFile(home.path() / c.name, fields), c.expected) << c.name;
        EXPECT_TRUE(fields.empty()) << c.name;
    }
}

// Found 2026-12: garbage over the head of one message of several was passed over as bytes outside the messages,
// and the file loaded without that message's field, without a word. The rest of such a message ends in an end
// marker, which padding and bulletin headers between messages never do: such a file is refused, while those
// still load.
TEST(GribReader, AMessageWhoseHeadIsDamagedIsNotPassedOver)
{
    const auto bytesOf = [](const char* name) {
        std::ifstream in(gribFile(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string grib2 = bytesOf("regular_latlon_surface.grib2");
    const std::string grib1 = bytesOf("regular_latlon_surface.grib1");   // a whole message, then zero padding
    const std::string bulletinHeader = "\x01\r\r\n123\r\r\nHTXA50 ECMF 171200\r\r\n";
    const std::string sound = grib2 + bulletinHeader + grib1;
    const std::size_t second = grib2.size() + bulletinHeader.size();
    const auto garbageAt = [&sound](std::size_t at) {
        std::string bytes = sound;
        for (std::size_t i = 0; i < 16; ++i) bytes[at + i] = static_cast<char>((i * 7919 + 13) % 251);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        com::HRESULT expected;
    } cases[] = {
        {"a bulletin header between the messages and padding after them", sound, com::S_OK},
        {"garbage over the head of the first message", garbageAt(0), kFileCorrupted},
        {"garbage over the head of the second message", garbageAt(second), kFileCorrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fields fields;
        EXPECT_EQ(readGribBytes(c.bytes, fields), c.expected);
        EXPECT_EQ(fields.empty(), c.expected != com::S_OK);
    }
}

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16)));
    return bytes;
}

// Two GRIB 2 wind messages of 179 bytes each (10u, then 10v) whose first states a section 1 of a megabyte.
const std::string kOverrunSection = fromHex(
    "47524942ffff000200000000000000b300100015010062000004000107d703170c00000002000000480300000001f000"
    "00000006ffffffffffffffffffffffffffffff000000100000001f00000000ffffffff03938700000000003000000000"
    "01c9c380001e8480001e848000000000220400000000020200ff80000000010000000067000000000affffffffffff00"
    "00001505000001f000003f800000800a000000000000000606ff00000005073737373747524942ffff00020000000000"
    "0000b300000015010062000004000107d703170c00000002000000480300000001f00000000006ffffffffffffffffff"
    "ffffffffffff000000100000001f00000000ffffffff0393870000000000300000000001c9c380001e8480001e848000"
    "000000220400000000020300ff80000000010000000067000000000affffffffffff0000001505000001f000003f8000"
    "00800a000000000000000606ff000000050737373737");
// A Gaussian temperature grid whose first row (at 0.02 degrees, by a damaged angle unit) is no latitude of
// the grid.
const std::string kGaussianOffGrid = fromHex(
    "47524942ffff000200000000000000b30000001501006200ff01000107d703170c000000020000004803000000200000"
    "00002806ffffffffffffffffffffffffffffff000000800000004000000000ff16ffff053cb1f70000000030853cb1f7"
    "154a3fac002aec480000002000000000220400000000000000ff800000000100000000670000000002ffffffffffff00"
    "000015050000200000003f8000000000000000000000000606ff000000050737373737");

TEST(GribReader, DamagedMessagesAreRefusedWithoutCrashing)
{
    // The wind pair with its section 1 mended reads: each case below is refused for its own damage.
    std::string sound = kOverrunSection;
    sound[17] = '\0';
    {
        Fields fields;
        ASSERT_EQ(readGribBytes(sound, fields), com::S_OK);
        ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeWind}));
    }
    constexpr std::size_t kSecond = 179;   // the 10v message; offsets below are within it
    const auto patched = [&](std::size_t at, char byte) {
        std::string bytes = sound;
        bytes[kSecond + at] = byte;
        return bytes;
    };
    // A GRIB 1 message whose grid section runs past it.
    std::string grib1;
    {
        std::ifstream in(gribFile("regular_latlon_surface.grib1"), std::ios::binary);
        grib1.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(grib1.size(), 40u);
    const std::size_t gds = 8 + ((static_cast<unsigned char>(grib1[8]) << 16) | (static_cast<unsigned char>(grib1[9]) << 8) | static_cast<unsigned char>(grib1[10]));
    ASSERT_LT(gds + 3, grib1.size());
    grib1[gds] = grib1[gds + 1] = '\x7f';
    std::string gap = sound;   // a byte between section 7 and the end marker, counted in the total length
    gap.insert(gap.size() - 4, 1, '\0');
    gap[kSecond + 15] = static_cast<char>(180);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"section 1 runs past the message", kOverrunSection},
        {"first row of a Gaussian grid on no latitude of it", kGaussianOffGrid},
        {"section 6 longer than it is", patched(164 + 3, 7)},
        {"a byte between the last section and the end marker", gap},
        {"bitmap of an earlier field that has none", patched(164 + 5, static_cast<char>(254))},
        {"section 5 numbered as a second section 4", patched(143 + 4, 4)},
        {"section 3 shorter than its fixed part", patched(37 + 3, 13)},
        {"GRIB 1 grid section beyond the message", grib1},
        // A large GRIB 1 message (its length's top bit set) whose sections, walked to its data section, say
        // it runs far past the file's 109 bytes: once handed to ecCodes unchecked, which aborted.
        {"a large GRIB 1 message beyond the file",
         fromHex("47524942fdff6b0100003f348c6280ff80e5010000070317000703170c00010000000800ffff000000ffff000059000000000000000101"
                 "0200010000000800000000150000000000000000000000000001010204006000ea800000000a753007d007d00000f700000000373737")},
        // Its sections run past the bytes before its data section's length is reached.
        {"a large GRIB 1 message cut inside its sections", fromHex("47524942ffff00010000000000000000ffffffff0393870000f000003f3737373f373737")},
    };
    for (const Case& c : cases) {
        Fields fields;
        EXPECT_EQ(readGribBytes(c.bytes, fields), kFileCorrupted) << c.what;
        EXPECT_TRUE(fields.empty()) << c.what;
    }
}

// A temperature message of a sample (16 x 31 nodes) packed as asked; with a bitmap, every seventh node is
// missing.
std::string packedMessage(const char* sample, const char* packing, bool bitmap)
{
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, sample);
    if (!h) return {};
    codes_set_string(h, "shortName", "2t", nullptr);
    std::size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> values(n);
    for (std::size_t k = 0; k < n; ++k) values[k] = 250.0 + static_cast<double>(k % 17) * 0.75 + static_cast<double>(k / 16);
    if (bitmap) {
        codes_set_double(h, "missingValue", 9999.0);
        codes_set_long(h, "bitmapPresent", 1);
        for (std::size_t k = 0; k < n; k += 7) values[k] = 9999.0;
    }
    codes_set_double_array(h, "values", values.data(), n);
    std::size_t length = std::strlen(packing);
    codes_set_string(h, "packingType", packing, &length);
    const void* message = nullptr;
    std::size_t size = 0;
    codes_get_message(h, &message, &size);
    std::string bytes(static_cast<const char*>(message), size);
    codes_handle_delete(h);
    return bytes;
}

void putBigEndian(std::string& bytes, std::size_t at, int width, std::uint64_t value)
{
    for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (width - 1 - i)));
}
std::uint64_t getBigEndian(const std::string& bytes, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Where a section of a message starts and its stated length: GRIB 2 sections by number; GRIB 1 sections 1
// to 4 (grid and bitmap when its flags announce them). Length 0 when there is no such section.
std::pair<std::size_t, std::size_t> findSection(const std::string& m, int number)
{
    const bool grib2 = m[7] == 2;
    std::size_t at = grib2 ? 16 : 8;
    const int width = grib2 ? 4 : 3;
    const int flags = grib2 ? 0 : static_cast<unsigned char>(m[15]);
    for (int grib1Section = 1; at + 5 < m.size() - 4; ++grib1Section) {
        if (!grib2 && ((grib1Section == 2 && !(flags & 0x80)) || (grib1Section == 3 && !(flags & 0x40)))) continue;
        const std::size_t length = getBigEndian(m, at, width);
        if ((grib2 ? static_cast<int>(static_cast<unsigned char>(m[at + 4])) : grib1Section) == number) return {at, length};
        at += length;
    }
    return {0, 0};
}
std::size_t sectionLength(const std::string& m, int number) { return findSection(m, number).second; }

// The message with the last `bytes` bytes of a section cut, the lengths it states mended to match.
std::string cutSection(std::string m, int number, std::size_t bytes)
{
    const auto [at, length] = findSection(m, number);
    if (length == 0) return m;
    const bool grib2 = m[7] == 2;
    putBigEndian(m, at, grib2 ? 4 : 3, length - bytes);
    m.erase(at + length - bytes, bytes);
    if (grib2) putBigEndian(m, 8, 8, m.size());
    else putBigEndian(m, 4, 3, m.size());
    return m;
}

// A GRIB 2 message on a regular latitude/longitude grid claiming twice its columns (and so twice the values
// packed) without more data.
std::string doubledColumns(std::string m)
{
    for (std::size_t at = 16; at + 5 < m.size() - 4;) {
        const std::size_t length = getBigEndian(m, at, 4);
        const int number = static_cast<unsigned char>(m[at + 4]);
        if (number == 3) {
            putBigEndian(m, at + 30, 4, 2 * getBigEndian(m, at + 30, 4));   // Ni
            putBigEndian(m, at + 6, 4, 2 * getBigEndian(m, at + 6, 4));     // number of data points
        } else if (number == 5) {
            putBigEndian(m, at + 5, 4, 2 * getBigEndian(m, at + 5, 4));     // number of values packed
        }
        at += length;
    }
    return m;
}

// Found 2026-12 by fuzzing: a data section far shorter than its packing states (16,777,216 values of 62
// bits in 5 bytes) had ecCodes decode past the message, and the process ended. Every message's data, and
// the bitmap it is read through, is measured against its packing before any value is decoded; a message
// found short is a damaged file. Sound messages of each packing still read as ecCodes decodes them.
TEST(GribReader, DataSectionsShorterThanTheirPackingNeedsAreRefused)
{
    // 10u on 4096 x 4096 nodes, simple packing at 62 bits, section 7 only its 5-byte head.
    const std::string hugeClaim = fromHex(
        "47524942ffff000200000000000000b300000015010062000004000107d703170c0000000200000048030001000000000000"
        "0006ffffffffffffffffffffffffffffff000010000000100000000000ffff1bff0393870000000000300000000001c9c380"
        "161e8480001e848000000000220400000000020200ff80000000010000000067000000000af6ffffffffff00000015050100"
        "000000003f800000800a00003e000000000606ff000000050737373737");
    // The same on 16 x 31 nodes, followed by bytes that are no message.
    const std::string smallClaim = fromHex(
        "47524942ffff000200000000000000b300000015010062000004000107d703170c00000002000000480300000001f0000000"
        "0006ffffffffffffffffffffffffffffff000000100000001f00000000ffff1bff0393870000000000300000000001c9c380"
        "161e8480001e848000000000220400000000020200ff80000000010000000067000000000af6ffffffffff00000015050000"
        "01f000003f800000800a00003e000000000606ff00000005073737373747524942ff65732f646566696e6974696f6e7377");
    std::string windPair = kOverrunSection;   // with its section 1 mended
    windPair[17] = '\0';
    orveld::testing::TempProgramFolder home;
    struct Packing {
        const char* what;
        const char* sample;
        const char* packing;
        bool bitmap;
        bool exact;   // the data section holds no more than the values (ecCodes's complex packing leaves room)
    };
    const Packing packings[] = {
        {"GRIB 2 simple", "regular_ll_sfc_grib2", "grid_simple", false, true},
        {"GRIB 2 simple with a bitmap", "regular_ll_sfc_grib2", "grid_simple", true, true},
        {"GRIB 2 complex", "regular_ll_sfc_grib2", "grid_complex", false, false},
        {"GRIB 2 complex, spatial differencing", "regular_ll_sfc_grib2", "grid_complex_spatial_differencing", false, false},
        {"GRIB 2 complex, spatial differencing, with a bitmap", "regular_ll_sfc_grib2", "grid_complex_spatial_differencing", true, false},
        {"GRIB 2 IEEE", "regular_ll_sfc_grib2", "grid_ieee", false, true},
        {"GRIB 1 simple", "regular_ll_sfc_grib1", "grid_simple", false, true},
        {"GRIB 1 simple with a bitmap", "regular_ll_sfc_grib1", "grid_simple", true, true},
    };
    for (const Packing& p : packings) {
        SCOPED_TRACE(p.what);
        const std::string sound = packedMessage(p.sample, p.packing, p.bitmap);
        ASSERT_FALSE(sound.empty());
        const bool grib2 = sound[7] == 2;
        const int dataSection = grib2 ? 7 : 4, bitmapSection = grib2 ? 6 : 3;
        const auto file = home.path() / (std::string(p.packing) + (grib2 ? "2" : "1") + (p.bitmap ? "b" : "") + ".grib");
        {
            std::ofstream(file, std::ios::binary) << sound;
        }
        Fields fields;
        ASSERT_EQ(readGribBytes(sound, fields), com::S_OK);
        ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeTemperature}));
        expectNodesEqual(*fields[0], eccodesNodes(file, "2t"), fields[0]->times.front(), 1e-3);

        const std::size_t dataLength = sectionLength(sound, dataSection) - (grib2 ? 5 : 11);
        std::vector<std::pair<std::string, std::string>> damaged = {{"data cut to one byte", cutSection(sound, dataSection, dataLength - 1)}};
        if (p.exact) damaged.emplace_back("data one byte short", cutSection(sound, dataSection, 1));
        if (p.bitmap) damaged.emplace_back("bitmap one byte short", cutSection(sound, bitmapSection, 1));
        for (const auto& [what, bytes] : damaged) {
            ASSERT_NE(bytes, sound) << what;
            Fields none;
            EXPECT_EQ(readGribBytes(bytes, none), kFileCorrupted) << what;
            EXPECT_TRUE(none.empty()) << what;
            // Beside a sound message of the same file the damaged one still refuses the file.
            EXPECT_EQ(readGribBytes(windPair + bytes, none), kFileCorrupted) << what;
        }
    }

    // Packings whose streams their decoders measure themselves read as before; one the reader cannot measure
    // (ECMWF's second-order packing) is passed over unread.
    for (const char* packing : {"grid_jpeg", "grid_png", "grid_ccsds"}) {
        Fields fields;
        EXPECT_EQ(readGribBytes(packedMessage("regular_ll_sfc_grib2", packing, false), fields), com::S_OK) << packing;
    }
    // Twice the values claimed of the data packed for half of them: short in every packing that states sizes.
    for (const char* packing : {"grid_simple", "grid_complex", "grid_complex_spatial_differencing", "grid_ieee", "grid_jpeg", "grid_png"}) {
        Fields none;
        EXPECT_EQ(readGribBytes(doubledColumns(packedMessage("regular_ll_sfc_grib2", packing, false)), none), kFileCorrupted) << packing;
        EXPECT_TRUE(none.empty()) << packing;
    }
    Fields secondOrder;
    EXPECT_EQ(readGribBytes(windPair + packedMessage("regular_ll_sfc_grib2", "grid_second_order", false), secondOrder), com::S_OK);
    EXPECT_EQ(typesOf(secondOrder), (std::vector<std::int32_t>{kTypeWind}));

    for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"16 Mi values of 62 bits in no bytes", hugeClaim},
                                      {"496 values of 62 bits in no bytes", smallClaim}}) {
        Fields none;
        EXPECT_EQ(readGribBytes(bytes, none), kFileCorrupted) << what;
        EXPECT_TRUE(none.empty()) << what;
    }
}

// A sample's message on a grid of ni x nj nodes, 0.01 degrees apart in longitude and 0.02 in latitude, from
// the equator northwards and from the prime meridian eastwards (rows stated north to south).
codes_handle* sampleOnGrid(const char* sample, long ni, long nj)
{
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, sample);
    if (!h) return nullptr;
    codes_set_long(h, "Ni", ni);
    codes_set_long(h, "Nj", nj);
    codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 0.02 * static_cast<double>(nj - 1));
    codes_set_double(h, "latitudeOfLastGridPointInDegrees", 0.0);
    codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 0.0);
    codes_set_double(h, "longitudeOfLastGridPointInDegrees", 0.01 * static_cast<double>(ni - 1));
    codes_set_double(h, "iDirectionIncrementInDegrees", 0.01);
    codes_set_double(h, "jDirectionIncrementInDegrees", 0.02);
    return h;
}

std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A GRIB 1 message of more than 8 MiB states its length in units of 120 bytes, less its data section's
// stated length: the reader works the length out itself and finds the message after it.
TEST(GribReader, LargeGrib1MessagesAreFramedFromTheirOwnBytes)
{
    constexpr long kNi = 3000, kNj = 1500;   // at 16 bits a value, 9 MB of data
    codes_handle* h = sampleOnGrid("regular_ll_sfc_grib1", kNi, kNj);
    ASSERT_NE(h, nullptr);
    codes_set_long(h, "bitsPerValue", 16);
    std::vector<double> values(static_cast<std::size_t>(kNi * kNj));
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = 270.0 + static_cast<double>(k % 977) / 50.0;
    ASSERT_EQ(codes_set_double_array(h, "values", values.data(), values.size()), 0);
    const void* message = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(codes_get_message(h, &message, &size), 0);
    std::string large(static_cast<const char*>(message), size);
    codes_handle_delete(h);
    ASSERT_GT(large.size(), 0x7fffffu);
    ASSERT_NE(static_cast<unsigned char>(large[4]) & 0x80, 0) << "ecCodes wrote no large message";

    orveld::testing::TempProgramFolder home;
    const auto pressure = home.path() / "msl.grib";
    testing::writeSampleMessage(
        pressure, "regular_ll_sfc_grib1", [](codes_handle* m) { codes_set_string(m, "shortName", "msl", nullptr); },
        [](double lat, double lon) { return 101000.0 + lat + lon; });
    Fields fields;
    ASSERT_EQ(readGribBytes(large + fileBytes(pressure), fields), com::S_OK);
    ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypePressure, kTypeTemperature}));
    const WeatherField& t = *fields[1];
    EXPECT_EQ(t.grid->ni, kNi);
    EXPECT_EQ(t.grid->nj, kNj);
    // Rows run north to south in the message: its first value is the north-west node.
    const double north = 0.02 * static_cast<double>(kNj - 1);
    const auto nw = sampleField(t, t.times.front(), north, 0.0);
    ASSERT_TRUE(nw);
    EXPECT_NEAR((*nw)[0], values[0], 0.01);
    const auto next = sampleField(t, t.times.front(), north, 0.01);
    ASSERT_TRUE(next);
    EXPECT_NEAR((*next)[0], values[1], 0.01);

    // Cut by one byte, its end marker is no longer where its length says.
    Fields none;
    EXPECT_EQ(readGribBytes(large.substr(0, large.size() - 1), none), kFileCorrupted);
}

// A field whose values take no bits holds one value everywhere; it reads as ecCodes decodes it, in either
// edition and with a decimal scale.
TEST(GribReader, ConstantFieldsReadAsEcCodesDecodesThem)
{
    struct Case {
        const char* sample;
        double value;
        long decimalScale;
    };
    for (const Case c : {Case{"regular_ll_sfc_grib1", 280.0, 0}, Case{"regular_ll_sfc_grib1", -3.75, 2}, Case{"regular_ll_sfc_grib2", 101325.5, 0},
                         Case{"regular_ll_sfc_grib2", 0.125, 3}}) {
        SCOPED_TRACE(std::string(c.sample) + " " + std::to_string(c.value));
        orveld::testing::TempProgramFolder home;
        const auto file = home.path() / "constant.grib";
        testing::writeSampleMessage(
            file, c.sample,
            [&](codes_handle* m) {
                codes_set_string(m, "shortName", "2t", nullptr);
                codes_set_long(m, "decimalScaleFactor", c.decimalScale);
            },
            [&](double, double) { return c.value; });
        const auto nodes = eccodesNodes(file, "2t");
        ASSERT_FALSE(nodes.empty());
        Fields fields;
        ASSERT_EQ(readGribFile(file, fields), com::S_OK);
        ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeTemperature}));
        expectNodesEqual(*fields[0], nodes, fields[0]->times.front(), 1e-6);
        EXPECT_NEAR(nodes.front().value, c.value, 1e-3);
    }
}

// A forecast time in a unit no edition defines (97) or beyond a century passes its message over before
// ecCodes works out its validity (a search of minutes for an unknown unit); the file's other fields stay.
TEST(GribReader, ForecastTimesOutOfRangePassTheirMessageOver)
{
    std::string sound = kOverrunSection;
    sound[17] = '\0';
    constexpr std::size_t kSecond = 179, kUnit = 126, kForecastTime = 127;   // in the 10v message (section 4 at 109)
    const auto withTime = [](std::string message, unsigned char unit, std::uint32_t time) {
        message[kUnit] = static_cast<char>(unit);
        for (int i = 0; i < 4; ++i) message[kForecastTime + static_cast<std::size_t>(i)] = static_cast<char>(time >> (8 * (3 - i)));
        return message;
    };
    const std::string first = sound.substr(0, kSecond), second = sound.substr(kSecond);
    Fields reference;
    ASSERT_EQ(readGribBytes(sound, reference), com::S_OK);
    ASSERT_EQ(reference.size(), 1u);
    ASSERT_EQ(reference[0]->times.size(), 1u);
    const double t0 = reference[0]->times[0];

    struct Case {
        const char* what;
        unsigned char unit;
        std::uint32_t time;
    };
    const Case cases[] = {
        {"unit 97 and a time of 1918855015 (a fuzz find)", 97, 1918855015u},
        {"unit 97 and a time of 10", 97, 10},
        {"unit missing (255)", 255, 6},
        {"1918855015 hours", 1, 1918855015u},
        {"101 years", 4, 101},
        {"GRIB 1's seconds (254) in GRIB 2", 254, 60},
    };
    for (const Case& c : cases) {
        // Beside the sound pair the damaged message is passed over and the wind stays as it was.
        Fields fields;
        ASSERT_EQ(readGribBytes(sound + withTime(second, c.unit, c.time), fields), com::S_OK) << c.what;
        ASSERT_EQ(typesOf(fields), (std::vector<std::int32_t>{kTypeWind})) << c.what;
        EXPECT_EQ(fields[0]->times, std::vector<double>{t0}) << c.what;
        // As the only 10v the wind has no whole time: the file has no usable field.
        Fields alone;
        EXPECT_EQ(readGribBytes(first + withTime(second, c.unit, c.time), alone), kFileCorrupted) << c.what;
        EXPECT_TRUE(alone.empty()) << c.what;
    }

    // Sound times in other units are read at their validity: 2 x 6 hours, 12 hours, 90 minutes, 3 days.
    const struct {
        unsigned char unit;
        std::uint32_t time;
        double days;
    } sane[] = {{11, 2, 0.5}, {12, 1, 0.5}, {0, 90, 90.0 / 1440}, {2, 3, 3.0}, {13, 7200, 2.0 / 24}};
    for (const auto& c : sane) {
        Fields fields;
        ASSERT_EQ(readGribBytes(withTime(first, c.unit, c.time) + withTime(second, c.unit, c.time), fields), com::S_OK) << int(c.unit);
        ASSERT_EQ(fields.size(), 1u);
        ASSERT_EQ(fields[0]->times.size(), 1u);
        EXPECT_NEAR(fields[0]->times[0], t0 + c.days, 1e-6) << int(c.unit);
    }
}

bool sameFields(const Fields& a, const Fields& b)
{
    const auto sameValue = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& f, const auto& g) {
        return f->type == g->type && f->level == g->level && f->times == g->times && *f->grid == *g->grid &&
               f->components == g->components &&
               std::equal(f->data.begin(), f->data.end(), g->data.begin(), g->data.end(), [&](const auto& x, const auto& y) {
                   return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameValue);
               });
    });
}

// Messages are decoded on several threads, a field's values with its header or apart; what a file gives,
// and the first fault in it, are those of one message read after the other, whichever way.
TEST(GribReader, AnyNumberOfDecodingThreadsReadsTheSame)
{
    struct Restore {
        ~Restore() { setGribDecodingForTesting({}); }
    } restore;
    orveld::testing::TempProgramFolder home;
    // Two constant temperature fields of 3000 x 3000 nodes (179 bytes each): together beyond the points a
    // file may hold.
    std::string large;
    for (long hour : {0L, 6L}) {
        codes_handle* h = sampleOnGrid("regular_ll_sfc_grib2", 3000, 3000);
        ASSERT_NE(h, nullptr);
        codes_set_string(h, "shortName", "2t", nullptr);
        codes_set_long(h, "forecastTime", hour);
        const std::vector<double> values(9000000, 280.0);
        ASSERT_EQ(codes_set_double_array(h, "values", values.data(), values.size()), 0);
        const void* message = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(codes_get_message(h, &message, &size), 0);
        large.append(static_cast<const char*>(message), size);
        codes_handle_delete(h);
    }
    ASSERT_LT(large.size(), 1000u);
    const std::string sound = [] {
        std::string pair = kOverrunSection;
        pair[17] = '\0';
        return pair;
    }();
    const std::string twoTimes = [&] {
        const auto file = home.path() / "two.grib";
        for (long hour : {0L, 6L})
            testing::writeSampleMessage(
                file, "regular_ll_sfc_grib1",
                [hour](codes_handle* h) {
                    codes_set_long(h, "stepUnits", 1);
                    codes_set_long(h, "P1", hour);
                },
                [hour](double lat, double lon) { return 280.0 + lat + lon / 100 + static_cast<double>(hour); });
        return fileBytes(file);
    }();

    struct Case {
        const char* what;
        std::string bytes;
        com::HRESULT expected;
    };
    const Case cases[] = {
        {"gfs.grb", fileBytes(gribFile("gfs.grb")), com::S_OK},
        {"gfs GRIB 2", fileBytes(gribFile("gfs.t12z.pgrbf120.2p5deg.grib2")), com::S_OK},
        {"two times of one field", twoTimes, com::S_OK},
        {"a wind pair", sound, com::S_OK},
        {"the wind pair, then too many points", sound + large, kFileNotAccessible},
        {"a Gaussian grid on no latitude of it", kGaussianOffGrid, kFileCorrupted},
    };
    for (const Case& c : cases) {
        setGribDecodingForTesting({1, false});
        Fields one;
        ASSERT_EQ(readGribBytes(c.bytes, one), c.expected) << c.what;
        EXPECT_EQ(one.empty(), c.expected != com::S_OK) << c.what;
        for (const GribDecodingForTesting how : {GribDecodingForTesting{2, false}, GribDecodingForTesting{3, false}, GribDecodingForTesting{8, false},
                                                 GribDecodingForTesting{1, true}, GribDecodingForTesting{8, true}}) {
            setGribDecodingForTesting(how);
            Fields several;
            const std::string trace = std::string(c.what) + ", " + std::to_string(how.threads) + " threads" + (how.valuesApart ? ", values apart" : "");
            EXPECT_EQ(readGribBytes(c.bytes, several), c.expected) << trace;
            EXPECT_TRUE(sameFields(one, several)) << trace;
        }
    }
}

TEST(GribReader, ParameterRolesFollowTheTable)
{
    struct Case {
        const char* shortName;
        const char* level;
        std::int32_t type, component;
    };
    const Case cases[] = {{"msl", "meanSea", 1, 0},       {"prmsl", "meanSea", 1, 0},   {"10v", "heightAboveGround", 4, 1},
                          {"vcurr", "depthBelowSea", 5, 1}, {"mdts", "surface", 8, 1},   {"mpww", "surface", 9, 3},
                          {"swh", "surface", 10, 0},      {"2d", "heightAboveGround", 11, 0}, {"tcc", "atmosphereSingleLayer", 12, 0},
                          {"tcc", "lowCloudLayer", 0, 0}, {"sst", "surface", 13, 0},    {"zos", "surface", 14, 0},
                          {"t", "surface", 0, 0}};
    for (const Case& c : cases) {
        const auto r = gribParameterRole(c.shortName, c.level);
        EXPECT_EQ(r.type, c.type) << c.shortName << " " << c.level;
        EXPECT_EQ(r.component, c.component) << c.shortName;
    }
}

// Where the lattice sampling takes the first component alone, fieldAttribute gives that component as it is;
// the scalar fields' shown attributes are among those, vectors' speeds and directions are not.
TEST(WeatherData, AttributesThatAreTheFirstComponent)
{
    const std::array<double, 4> c{101325.5, -3.25, 0.6, 8.0};
    const int attributes[] = {kAttrTime, kAttrObservation, kAttrName, kAttrPressure, kAttrTemperature, kAttrDirection, kAttrSpeed,
                              kAttrPrecipitation, kAttrIce, kAttrWaveDirection, kAttrWaveHeight, kAttrWavePeriod, kAttrCloud,
                              kAttrWaterLevel, kAttrMaxWind, kAttrMaxGust, kAttrStormKind, kAttrWmoHeader};
    for (std::int32_t type = 1; type <= kTypeCount; ++type)
        for (int attribute : attributes) {
            if (!attributeIsFirstComponent(type, attribute)) continue;
            const auto v = fieldAttribute(type, attribute, c);
            ASSERT_TRUE(v) << type << " " << attribute;
            EXPECT_EQ(*v, c[0]) << type << " " << attribute;
        }
    struct Case {
        std::int32_t type, attribute;
        bool first;
    };
    for (const Case& k : {Case{kTypePressure, kAttrPressure, true}, Case{kTypePressureHL, kAttrPressure, true},
                          Case{kTypeTemperature, kAttrTemperature, true}, Case{kTypeSeaTemperature, kAttrTemperature, true},
                          Case{kTypeRain, kAttrPrecipitation, true}, Case{kTypeIce, kAttrIce, true}, Case{kTypeCloud, kAttrCloud, true},
                          Case{kTypeWaterLevel, kAttrWaterLevel, true}, Case{kTypeTotalWaves, kAttrWaveHeight, true},
                          Case{kTypeWind, kAttrSpeed, false}, Case{kTypeWind, kAttrDirection, false}, Case{kTypeCurrent, kAttrSpeed, false},
                          Case{kTypeSwell, kAttrWaveDirection, false}, Case{kTypePressure, kAttrTemperature, false},
                          Case{kTypeCyclone, kAttrSpeed, false}})
        EXPECT_EQ(attributeIsFirstComponent(k.type, k.attribute), k.first) << k.type << " " << k.attribute;
}

}  // namespace
}  // namespace orveld::weather
