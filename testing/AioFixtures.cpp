/*
 * Writes small S-57 exchange sets with overlay notices and turns notices into AIO stores for tests
 * and benchmarks. The two source writers lay out a medium folder, derive its cells from the one
 * test cell AA500003 and fill an AioSource with the paths. That folder is what buildAioStore takes
 * as its source, going through the SDK's builder. writeNoticeStore goes another way: it generates
 * its own cells and imports them straight into a chart database. The functions share no state;
 * they report failure by returning false, and the error pointer may be null where they set the
 * text themselves.
 */
#include "testing/AioFixtures.h"

#include <fstream>

#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "platform/davodo/SencStore.h"
#include "platform/davodo/SencBuilder.h"
#include "testing/TestData.h"

namespace orveld::testing {

namespace fs = std::filesystem;
namespace ts = chartengine::testsupport;

// The pixels come straight after the 8-byte header, so the directory offset is known before
// anything is written: 64 x 48 = 3072 pixels put it at 8 + 3072 = 3080. With 2 bytes of count, 8
// entries of 12 bytes and 4 closing bytes the result is 3182 bytes long.
std::string aioPictureBytes()
{
    // An uncompressed 8-bit grey TIFF (little-endian): header, pixels, then one directory of 8 entries.
    constexpr std::uint32_t width = 64, height = 48, pixels = width * height;
    std::string t;
    // Both helpers append the low byte first, as the "II" mark promises: u16(42) gives 2A 00. u16
    // drops everything above 16 bits, and u32 relies on that by passing the two halves separately.
    auto u16 = [&](std::uint32_t v) { t.push_back(static_cast<char>(v & 0xFF)), t.push_back(static_cast<char>(v >> 8 & 0xFF)); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    t += "II";
    u16(42);
    u32(8 + pixels);
    // Each row is the same ramp from left to right, 0 to 63 * 4 = 252, so the value always fits a
    // byte. Pixel 65 is column 1 of the second row and gets 4.
    for (std::uint32_t i = 0; i < pixels; ++i) t.push_back(static_cast<char>((i % width) * 4));
    // TIFF wants the tags in ascending order. All rows form a single strip: it starts at offset 8
    // (273), has 48 rows (278) and 3072 bytes (279). Changing the header or the size must keep
    // these in step with the bytes written above.
    const std::pair<std::uint16_t, std::uint32_t> entries[] = {{256, width}, {257, height}, {258, 8},   {259, 1},
                                                               {262, 1},     {273, 8},      {278, height}, {279, pixels}};
    u16(static_cast<std::uint32_t>(std::size(entries)));
    for (const auto& [tag, value] : entries) {
        u16(tag);
        u16(4);   // LONG
        // One LONG fills the four value bytes exactly, so the value stands in the entry itself and
        // not at an offset.
        u32(1);
        u32(value);
    }
    // A next-directory offset of zero ends the file's chain of directories.
    u32(0);
    return t;
}

bool writeAioSource(const fs::path& folder, AioSource& out, std::string* error)
{
    std::error_code ec;
    const fs::path root = folder / "ENC_ROOT";
    fs::create_directories(root, ec);
    std::ofstream(folder / "SERIAL.AIO") << "GB    AIO";
    std::ofstream(root / "CATALOG.031") << "";
    const fs::path aa500003 = testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000";
    out.folder = folder;
    out.gb810001 = root / "GB810001.000";
    out.gb810002 = root / "GB810002.000";
    out.gb500003 = folder / "charts" / "GB500003.000";
    fs::create_directories(out.gb500003.parent_path(), ec);
    // The empty edit list leaves the features as they are; only the file name changes.
    if (!ts::writeEditedCell(aa500003, out.gb500003, {}, error)) return false;

    // Makes the edit applied to a converted feature. Without affects, or with a null txtdsc or
    // picrep, the attribute is not set at all, which differs from setting it empty. The inner
    // lambda copies the pointers, not the text, so pass string literals or strings that outlive
    // the conversion.
    auto notice = [](const char* name, bool affects, const char* txtdsc = nullptr, const char* picrep = nullptr) {
        return [=](OGRFeature& f) {
            f.SetField("OBJNAM", name);
            if (affects) f.SetField("ENCAFF", "GB500003");
            if (txtdsc) f.SetField("TXTDSC", txtdsc);
            if (picrep) f.SetField("PICREP", picrep);
        };
    };
    // The first and fourth rows both take depth area 0, so the AIONIN area lies exactly over the
    // "T 123/24 Wreck" area. The fourth has its own edit because it must carry ENCAFF but no
    // OBJNAM. The closing number follows the geometry: 3 for areas, 2 for the line, 1 for the
    // point.
    const std::vector<ts::FeatureConversion> first = {
        {"DEPARE", 0, "AIOTMP", notice("T 123/24 Wreck", true, "GB810001.TXT", "GB810001.TIF"), 3},
        {"DEPARE", 1, "AIOPRE", notice("P 45/24 (P) Survey", true), 3},
        {"COALNE", 0, "AIOPRE", notice("EP 7/24 (EP) Cable", true), 2},
        {"DEPARE", 0, "AIONIN", [](OGRFeature& f) { f.SetField("ENCAFF", "GB500003"); }, 3},
        {"BUISGL", 0, "AIOTMP", notice("T 9/24 Buoy", true), 1},
    };
    // Takes the second BUISGL, since the first already became the buoy notice in the other cell.
    const std::vector<ts::FeatureConversion> second = {{"BUISGL", 1, "AIOTMP", notice("T 1/25 Light", false), 1}};
    const std::vector<std::string> firstOptions = {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=3", "S57_UPDN=7", "S57_UADT=20211115",
                                                   "S57_ISDT=20200201", "S57_AGEN=540", "S57_CSCL=22000", "S57_COMF=10000000"};
    const std::vector<std::string> secondOptions = {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101",
                                                    "S57_ISDT=20240101", "S57_AGEN=540", "S57_CSCL=22000", "S57_COMF=10000000"};
    if (!ts::writeConvertedCell(aa500003, out.gb810001, first, firstOptions, error)) return false;
    if (!ts::writeConvertedCell(aa500003, out.gb810002, second, secondOptions, error)) return false;
    // Binary mode keeps the CR LF as written on every platform.
    std::ofstream(root / "GB810001.TXT", std::ios::binary) << "Wreck reported in position.\r\n";
    // The picture's name differs in letter case from the attribute on purpose.
    std::ofstream(root / "gb810001.tif", std::ios::binary) << aioPictureBytes();
    return true;
}

bool writeDepthAreaSource(const fs::path& folder, int depthArea, AioSource& out, std::string* error)
{
    std::error_code ec;
    const fs::path root = folder / "ENC_ROOT";
    fs::create_directories(root, ec);
    fs::create_directories(folder / "charts", ec);
    std::ofstream(folder / "SERIAL.AIO") << "GB    AIO";
    std::ofstream(root / "CATALOG.031") << "";
    const fs::path aa500003 = testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000";
    out.folder = folder;
    out.gb810001 = root / "GB810001.000";
    // There is no second notice cell here; clearing the path keeps a reused AioSource from
    // pointing to an earlier one.
    out.gb810002.clear();
    out.gb500003 = folder / "charts" / "GB500003.000";
    const std::vector<std::string> options = {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101",
                                              "S57_ISDT=20240101", "S57_AGEN=540", "S57_CSCL=22000", "S57_COMF=10000000"};
    // Chart and notice convert the same depthArea index, which gives them the same outline. Here
    // the class stays DEPARE and the edit is empty, so the area keeps its own attributes.
    const std::vector<ts::FeatureConversion> chart = {{"DEPARE", depthArea, "DEPARE", {}, 3}};
    const std::vector<ts::FeatureConversion> notice = {
        {"DEPARE", depthArea, "AIOTMP", [](OGRFeature& f) { f.SetField("ENCAFF", "GB500003"); }, 3}};
    // The notice cell is only written once the chart cell has succeeded, so the error text belongs
    // to the first failure.
    return ts::writeConvertedCell(aa500003, out.gb500003, chart, options, error) &&
           ts::writeConvertedCell(aa500003, out.gb810001, notice, options, error);
}

bool buildAioStore(const fs::path& source, const fs::path& geodatabaseRoot, std::string* error)
{
    sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> builder;
    if (sdk::CreateSdkComponent("SENCBuilderCID", "ISENCBuilder", builder) != sdk::kSdkOk) {
        if (error) *error = "no SDK builder";
        return false;
    }
    const sdk::SDKResult r = builder->BuildFromENC("AIO", source.string(), (geodatabaseRoot / "AIO").string(), "", "");
    if (r != sdk::kSdkOk && error) *error = "the AIO build answered " + std::to_string(r);
    return r == sdk::kSdkOk;
}

// The order counts: open the store, write and import each cell, read the extent while the database
// is still open, close it, then write root.cat.
bool writeNoticeStore(const fs::path& store, const fs::path& scratch, int cells, const std::function<void(OGRFeature&, int, const char*, int)>& fill,
                      GeoRect* firstExtent, std::string* error)
{
    const fs::path aa500003 = testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000";
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    if (db->Open(store, "AIO") != com::S_OK) {
        if (error) *error = "the store cannot be made";
        return false;
    }
    for (int c = 0; c < cells; ++c) {
        std::vector<ts::FeatureConversion> notices;
        // fill is captured by reference, which holds because the edits are used up within this
        // loop pass; c and i are copied since each edit needs its own values. The index restarts
        // for the lines, so fill sees "T" 0 to 27 and then "P" 0 to 11 for every cell.
        for (int i = 0; i < 28; ++i) notices.push_back({"DEPARE", i, "AIOTMP", [&fill, c, i](OGRFeature& f) { fill(f, c, "T", i); }, 3});
        for (int i = 0; i < 12; ++i) notices.push_back({"DEPCNT", i, "AIOPRE", [&fill, c, i](OGRFeature& f) { fill(f, c, "P", i); }, 2});
        char name[16];
        // Cell 12 becomes GB800012.000. The padding keeps names at eight characters before the
        // extension up to cell 99999.
        std::snprintf(name, sizeof name, "GB8%05d.000", c);
        const fs::path cell = scratch / name;
        std::error_code ec;
        fs::create_directories(cell.parent_path(), ec);
        if (!ts::writeConvertedCell(aa500003, cell, notices,
                                    {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101", "S57_ISDT=20240101",
                                     "S57_AGEN=540", "S57_CSCL=22000", "S57_COMF=10000000"},
                                    error))
            return false;
        if (db->ImportCell(cell).result != com::S_OK) {
            if (error) *error = "the store refused " + cell.string();
            return false;
        }
    }
    // With no cells in the store the caller's rectangle stays untouched.
    if (firstExtent && !db->Cells().empty()) *firstExtent = db->Cells().front().extent;
    db->Close();
    sdk::RootCatalogue cat;
    cat.name = "AIO";
    if (!sdk::WriteRootCatalogue(store, cat)) {
        if (error) *error = "root.cat cannot be written";
        return false;
    }
    return true;
}

}  // namespace orveld::testing
