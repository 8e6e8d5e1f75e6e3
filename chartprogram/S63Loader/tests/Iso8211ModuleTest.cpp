/*
 * Tests the ISO 8211 reader and writer from the smallest part up: expanding format controls,
 * cutting subfield values out of raw bytes, then whole modules. smallModule() builds a data
 * descriptive record and two data records in memory, and both the read-back test and the damage
 * test start from those bytes. Definitions go into a ModuleWriter first, a RecordBuilder turns
 * values into field bytes, and Module with SubfieldIterator reads them again. The last test copies
 * real cells record by record and compares what GDAL sees in source and copy, so the writer is
 * also judged by an independent reader.
 */
#include "chartprogram/S63Loader/iso8211/Module.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"

#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gdal.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace orveld::iso8211 {
namespace {

namespace fs = std::filesystem;

// The count is that of single controls after flattening. In the first row 2b11 gives 2, 3A gives
// 3, 2A(8) gives 2 and 2A gives 2; with the seven controls that stand alone that makes 16. A
// number in brackets after a letter is a width and adds nothing, while one before a bracket
// repeats the group: 2(A,2(I)) is 2 * (1 + 2) = 6. An empty list is valid and expands to nothing;
// a repeat count of 0 is refused.
TEST(Iso8211Formats, ExpandsRepeatCountsAndGroups) {
    const struct {
        const char* controls;
        int count;   // -1: refused
    } cases[] = {
        {"(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)", 16},
        {"(A(2),I(10),3A,A(3),4R,2A)", 12},
        {"(A,3(b11,b12))", 7},
        {"(2(A,2(I)))", 6},
        {"()", 0},
        {"", 0},
        {"(A", -1},
        {"A,B", -1},
        {"(A,,b11)", -1},
        {"(0A)", -1},
        {"(99999A)", -1},
        {"((((((((((((A))))))))))))", -1},   // nested beyond any real format
        {"(4000A,4000A)", -1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        const bool ok = expandFormatControls(c.controls, out);
        EXPECT_EQ(ok, c.count >= 0) << c.controls;
        if (ok) {
            EXPECT_EQ(static_cast<int>(out.size()), c.count) << c.controls;
        }
    }
    // A count alone would not notice a group expanded as three b11 followed by three b12, so the
    // order is compared as well.
    std::vector<std::string> out;
    ASSERT_TRUE(expandFormatControls("(A,3(b11,b12))", out));
    EXPECT_EQ(out, (std::vector<std::string>{"A", "b11", "b12", "b11", "b12", "b11", "b12"}));
}

TEST(Iso8211Subfields, FormatsAndExtraction) {
    // Width 0 means variable length, ended by a terminator. B counts bits, so B(40) is 5 bytes
    // wide and B(41), no whole number of bytes, is refused. In the binary forms the last digit is
    // the width in bytes, and b4x is a float, which exists with 4 or 8 bytes only; hence b42
    // fails.
    const struct {
        const char* format;
        bool ok;
        DataType type;
        std::size_t width;
    } formats[] = {
        {"A", true, DataType::kString, 0},      {"A(8)", true, DataType::kString, 8},
        {"I(10)", true, DataType::kInteger, 10}, {"R", true, DataType::kFloat, 0},
        {"R(4)", true, DataType::kFloat, 4},    {"B(40)", true, DataType::kBinaryString, 5},
        {"b11", true, DataType::kInteger, 1},   {"b24", true, DataType::kInteger, 4},
        {"b48", true, DataType::kFloat, 8},     {"b44", true, DataType::kFloat, 4},
        {"B(41)", false, DataType::kString, 0}, {"B", false, DataType::kString, 0},
        {"b19", false, DataType::kString, 0},   {"b42", false, DataType::kString, 0},
        {"X", false, DataType::kString, 0},     {"A(8", false, DataType::kString, 0},
    };
    for (const auto& f : formats) {
        SubfieldDefn s;
        EXPECT_EQ(s.setFormat(f.format), f.ok) << f.format;
        // The type and width in the refused rows are fillers and are not compared.
        if (!f.ok) continue;
        EXPECT_EQ(s.type(), f.type) << f.format;
        EXPECT_EQ(s.width(), f.width) << f.format;
    }

    const auto bytes = [](std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    SubfieldDefn a;
    ASSERT_TRUE(a.setFormat("A"));
    // The value is the 2 bytes before the unit terminator 0x1f; consumed is 3 because the
    // terminator is stepped over, so the next subfield starts at "REST".
    std::string_view data("GB\x1fREST", 7);
    SubfieldValue v = a.extract(bytes(data), data.size(), false);
    EXPECT_EQ(v.text(), "GB");
    EXPECT_EQ(v.consumed, 3U);
    data = std::string_view("AB\x1e", 3);   // a field terminator ends the value but is not consumed
    v = a.extract(bytes(data), data.size(), false);
    EXPECT_EQ(v.text(), "AB");
    EXPECT_EQ(v.consumed, 2U);
    data = "ABC";   // the field's end
    v = a.extract(bytes(data), data.size(), false);
    EXPECT_EQ(v.text(), "ABC");
    EXPECT_EQ(v.consumed, 3U);
    // With two-byte text the terminator is two bytes as well. The size counts bytes, not
    // characters: 4 for "AB", and 6 consumed with the terminator. The explicit length is needed
    // because the literal holds zero bytes.
    data = std::string_view("A\0B\0\x1f\0C\0", 8);   // two-byte text
    v = a.extract(bytes(data), data.size(), true);
    EXPECT_EQ(v.size, 4U);
    EXPECT_EQ(v.consumed, 6U);

    SubfieldDefn fixed;
    ASSERT_TRUE(fixed.setFormat("A(8)"));
    data = "2008";   // cut short by the field's end: cut, never read past
    v = fixed.extract(bytes(data), data.size(), false);
    EXPECT_EQ(v.size, 4U);
    EXPECT_FALSE(v.complete);

    SubfieldDefn b24, b14, b12, b48, i10, r;
    ASSERT_TRUE(b24.setFormat("b24") && b14.setFormat("b14") && b12.setFormat("b12") && b48.setFormat("b48") &&
                i10.setFormat("I(10)") && r.setFormat("R"));
    // The same four little-endian bytes read as signed b24 give -2 and as unsigned b14 give
    // 4294967294, so the integer result must be wider than 32 bits.
    data = std::string_view("\xfe\xff\xff\xff", 4);
    EXPECT_EQ(b24.toInteger(b24.extract(bytes(data), 4, false)), -2);
    EXPECT_EQ(b14.toInteger(b14.extract(bytes(data), 4, false)), 4294967294LL);
    EXPECT_EQ(b14.toInteger(b14.extract(bytes(data), 3, false)), 0) << "a cut number reads 0";
    // Low byte first: 0x0a + 0x07 * 256 = 10 + 1792 = 1802.
    data = std::string_view("\x0a\x07", 2);
    EXPECT_EQ(b12.toInteger(b12.extract(bytes(data), 2, false)), 1802);
    // -12.5 has an exact binary form, so it can be compared without a tolerance. The bytes are
    // copied in the host's own order.
    const double d = -12.5;
    std::string raw(8, '\0');
    std::memcpy(raw.data(), &d, 8);
    EXPECT_EQ(b48.toFloat(b48.extract(bytes(raw), 8, false)), -12.5);
    // Leading zeros are padding of a decimal number; read as octal this would give 34.
    data = "0000000042";
    EXPECT_EQ(i10.toInteger(i10.extract(bytes(data), 10, false)), 42);
    data = "-32.4166667\x1f";
    EXPECT_DOUBLE_EQ(r.toFloat(r.extract(bytes(data), data.size(), false)), -32.4166667);
    // Text that is no number reads as 0.0 and raises no error.
    data = "x\x1f";
    EXPECT_EQ(r.toFloat(r.extract(bytes(data), data.size(), false)), 0.0);
}

// A small module made by our writer: the DDR of a catalogue and two records.
std::string smallModule() {
    ModuleWriter w;
    // Field 0000 holds pairs of tags, parent then child: here CATD hangs below 0001.
    w.addFieldDefn(FieldDefn::make("0000", "", FieldDefn::Structure::kElementary, FieldDefn::Type::kCharacter, "0001CATD", ""));
    w.addFieldDefn(FieldDefn::make("0001", "ISO 8211 Record Identifier", FieldDefn::Structure::kElementary,
                                   FieldDefn::Type::kBitString, "", "(b12)"));
    // The '*' marks where the repeating part begins, so ATTL and ATVL can occur many times while
    // the four labels before them occur once. Six labels need six formats.
    w.addFieldDefn(FieldDefn::make("CATD", "Catalog Directory field", FieldDefn::Structure::kVector,
                                   FieldDefn::Type::kMixed, "RCNM!RCID!FILE!SLAT!*ATTL!ATVL", "(A(2),I(10),A,R,b12,A)"));
    std::string out;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(w.encodeDdr(out));
    for (int i = 1; i <= 2; ++i) {
        RecordBuilder r(w);
        // A raw field is given as finished bytes, including its field terminator 0x1e. The first
        // two are the little-endian number 1, the same in both records.
        r.addRawField("0001", std::string("\x01\x00\x1e", 3));
        FieldBuilder& f = r.addField("CATD");
        EXPECT_TRUE(f.setString("RCNM", "CD"));
        EXPECT_TRUE(f.setInteger("RCID", i));
        EXPECT_TRUE(f.setString("FILE", "GB10000" + std::to_string(i) + ".000"));
        EXPECT_TRUE(f.setFloat("SLAT", -32.5));
        EXPECT_TRUE(f.setInteger("ATTL", 116));
        EXPECT_TRUE(f.setString("ATVL", "first"));
        // The last argument is the repeat index, 0 if left out; index 1 opens the second ATTL/ATVL
        // pair.
        EXPECT_TRUE(f.setInteger("ATTL", 117, 1));
        EXPECT_TRUE(f.setString("ATVL", "second", 1));
        std::vector<std::pair<std::string, std::string>> fields;
        EXPECT_TRUE(r.fields(fields));
        std::string rec;
        EXPECT_TRUE(ModuleWriter::encodeRecord(fields, rec));
        out += rec;
    }
    return out;
}

TEST(Iso8211Writer, TypedFieldsReadBack) {
    Module m;
    ASSERT_EQ(m.openBytes(smallModule()), Status::kOk);
    ASSERT_EQ(m.fieldDefns().size(), 3U);
    // Nine control characters, an empty name closed by 0x1f, then the tag pair. The literal is
    // split after \x1f because a hexadecimal escape would otherwise swallow the digits that
    // follow.
    EXPECT_EQ(m.fieldDefns()[0].ddrBytes(), std::string("0000;&   \x1f" "0001CATD\x1e"));
    EXPECT_EQ(m.leader().fieldControlLength, 9U);
    const FieldDefn* catd = m.findFieldDefn("CATD");
    ASSERT_NE(catd, nullptr);
    // The first digit comes from the vector structure, the second from the mixed type; the
    // elementary character field above starts with "00" accordingly.
    EXPECT_EQ(catd->fieldControls(), "1600;&   ");
    EXPECT_EQ(catd->repeatStart(), 4U);
    Record rec;
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(m.readRecord(rec), Status::kOk);
        // Data records take the smallest field-length and field-position sizes they need.
        EXPECT_EQ(rec.leader().fieldLengthSize, 2U);
        // CATD starts at offset 3, right after the three bytes of 0001, so one digit holds a
        // position. CATD itself is more than 40 bytes long and needs two digits for its length.
        EXPECT_EQ(rec.leader().fieldPositionSize, 1U);
        const Field* f = rec.findField("CATD");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->repeatCount(), 2);
        std::map<std::string, std::string> values;
        // Keys are the label plus the repeat index, so "ATVL1" is the value of the second pair,
        // and subfields before the repeating part have index 0.
        for (SubfieldIterator it(*f); it.next();)
            values[it.defn().name + std::to_string(it.repeat())] =
                it.defn().type() == DataType::kString ? std::string(it.text()) : std::to_string(it.integer());
        EXPECT_EQ(values["RCNM0"], "CD");
        EXPECT_EQ(values["RCID0"], std::to_string(i));
        EXPECT_EQ(values["FILE0"], "GB10000" + std::to_string(i) + ".000");
        EXPECT_EQ(values["ATTL0"], "116");
        EXPECT_EQ(values["ATVL1"], "second");
        // Looks at the stored bytes: I(10) is padded with zeros to ten digits, so "CD" is followed
        // by 0000000001 in the first record.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data()), 12), "CD000000000" + std::to_string(i));
    }
    EXPECT_EQ(m.readRecord(rec), Status::kEnd);
    m.rewind();
    EXPECT_EQ(m.readRecord(rec), Status::kOk);
}

TEST(Iso8211Writer, RefusesWhatItCannotEncode) {
    ModuleWriter w;
    w.addFieldDefn(FieldDefn::make("TEST", "t", FieldDefn::Structure::kVector, FieldDefn::Type::kMixed, "I!U!A!B",
                                   "(I(3),b11,A,B(16))"));
    // The setter's own result is dropped on purpose: a refused value must be remembered by the
    // builder and make fields() fail. The first call also shows that subfields left unset do not
    // make it fail.
    const auto encode = [&](auto setter) {
        RecordBuilder r(w);
        setter(r.addField("TEST"));
        std::vector<std::pair<std::string, std::string>> fields;
        return r.fields(fields);
    };
    EXPECT_TRUE(encode([](FieldBuilder& f) { f.setInteger("I", 999); }));
    // I(3) has room for three digits, b11 for 0 to 255, and B(16) takes exactly two bytes. A unit
    // terminator inside text would end the value early when read back.
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setInteger("I", 1000); }));
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setInteger("U", 256); }));
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setInteger("U", -1); }));
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setString("A", "unit\x1fterminator"); }));
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setString("B", "three"); }));
    EXPECT_FALSE(encode([](FieldBuilder& f) { f.setString("U", "1"); }));
    RecordBuilder r(w);
    EXPECT_FALSE(r.addField("NONE").setString("A", "x"));
    EXPECT_FALSE(r.addField("TEST").setString("NOPE", "x"));
    EXPECT_FALSE(r.addField("TEST").setString("I", "1", 1)) << "a field that does not repeat";
    // Invalid definitions are refused when the file is made.
    ModuleWriter bad;
    bad.addFieldDefn(FieldDefn::make("BADF", "", FieldDefn::Structure::kVector, FieldDefn::Type::kMixed, "A!B", "(A)"));
    std::string ddr;
    EXPECT_FALSE(bad.encodeDdr(ddr));
}

TEST(Iso8211Reader, DamageIsReportedNeverReadPast) {
    const std::string good = smallModule();
    {
        Module m;
        ASSERT_EQ(m.openBytes(good), Status::kOk);
    }
    // Every record starts with its own length as five decimal digits, so the length of one record
    // gives the start of the next.
    const std::size_t ddrLength = std::stoul(good.substr(0, 5));
    const std::size_t secondRecord = ddrLength + std::stoul(good.substr(ddrLength, 5));
    // Overwrites bytes in a copy without changing its size, so lengths and offsets elsewhere stay
    // valid and only the chosen place is wrong.
    const auto mutate = [&](std::size_t pos, std::string_view with) {
        std::string s = good;
        s.replace(pos, with.size(), with);
        return s;
    };
    // Offsets within a leader: 0 is the record length, 6 the leader identifier, 12 the base
    // address, 20 a size digit. The directory follows at 24, where an entry has a four-character
    // tag and then the length, hence 24 + 4.
    const struct {
        const char* what;
        std::string bytes;
        bool opens;   // the DDR reads; the damage is in the data records
    } cases[] = {
        {"empty", "", false},
        {"leader only", good.substr(0, 24), false},
        {"record length not digits", mutate(0, "0x"), false},
        {"record length beyond the file", mutate(0, "99999"), false},
        {"base address beyond the record", mutate(12, "99999"), false},
        {"no DDR leader identifier", mutate(6, "D"), false},
        {"size digit 0", mutate(20, "0"), false},
        {"directory entry beyond the field area", mutate(24 + 4, "999"), false},
        {"directory digits", mutate(24 + 4, "a"), false},
        {"labels and formats disagree", [&] {
             std::string s = good;
             // Six bytes replace six, so the record still adds up and the sole fault is five
             // formats for six labels.
             s.replace(s.find("b12,A)"), 6, "b12)  ");
             return s;
         }(), false},
        {"data record cut short", good.substr(0, good.size() - 10), true},
        {"data record length not digits", mutate(ddrLength, "abcde"), true},
        {"data field beyond its record", mutate(ddrLength + 24 + 4, "99"), true},
        {"second record damaged", mutate(secondRecord + 12, "00001"), true},
    };
    for (const auto& c : cases) {
        Module m;
        const Status open = m.openBytes(c.bytes);
        EXPECT_EQ(open == Status::kOk, c.opens) << c.what;
        if (open != Status::kOk) continue;
        Record r;
        Status s;
        // Visits every subfield of the records that still read, so that a wrong length let through
        // would lead to an extraction outside the data. With the second record damaged, the first
        // is still delivered.
        while ((s = m.readRecord(r)) == Status::kOk)
            for (const Field& f : r.fields())
                for (SubfieldIterator it(f); it.next();) (void)it.integer();
        EXPECT_EQ(s, Status::kDamaged) << c.what;
        EXPECT_EQ(m.readRecord(r), Status::kDamaged) << c.what << ": reading stops at the damage";
    }
    Module m;
    EXPECT_EQ(m.openFile("/nonexistent/file.000"), Status::kDamaged);
}

// --- The writer checked by GDAL's own S-57 reader ----------------------------------------------------

struct GdalSummary {
    bool opened = false;
    std::map<std::string, GIntBig> layers;   // name -> feature count
};

GdalSummary gdalSummary(const fs::path& file) {
    // A static initializer runs once per process. The class tables are named before the drivers
    // are registered, and the quiet handler hides messages about files that GDAL is expected to
    // refuse.
    static const bool setUp = [] {
        if (fs::exists("/usr/share/gdal/s57objectclasses.csv")) CPLSetConfigOption("S57_CSV", "/usr/share/gdal");
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)setUp;
    GdalSummary out;
    const char* drivers[] = {"S57", nullptr};
    // Updates are ignored because a source may have its update files beside it while the copy
    // stands alone in its folder; applied, they would make the feature counts differ.
    const char* options[] = {"UPDATES=IGNORE", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!ds) return out;
    out.opened = true;
    for (OGRLayer* layer : ds->GetLayers()) out.layers[layer->GetName()] = layer->GetFeatureCount(TRUE);
    return out;
}

TEST(Iso8211Writer, RealCellsWrittenBackOpenInGdalAlike) {
    orveld::testing::TempProgramFolder home;
    const fs::path data = orveld::testing::testDataFolder() / "enc";
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        // Accepts names such as AA500006.000: eight characters, a dot, and a digit. The cast is
        // needed because isdigit is undefined for negative char values.
        if (!e.is_regular_file() || name.size() != 12 || name[8] != '.' || !std::isdigit(static_cast<unsigned char>(name[9])))
            continue;
        const GdalSummary source = gdalSummary(e.path());
        if (!source.opened) continue;   // AA500004 (undefined field) and the S-101 files
        Module m;
        ASSERT_EQ(m.openFile(e.path().string()), Status::kOk) << e.path();
        ModuleWriter w;
        w.parameters = LeaderParameters::from(m.leader());
        for (const FieldDefn& d : m.fieldDefns()) w.addFieldDefn(d);
        // The running number gives each copy its own folder, so equal file names from different
        // data sets do not overwrite each other.
        const fs::path copy = home.path() / std::to_string(files) / name;
        fs::create_directories(copy.parent_path());
        ASSERT_TRUE(w.create(copy.string())) << e.path();
        Record r;
        // The loop ends at damage as well as at the end; records lost that way would show up as
        // lower feature counts in the copy.
        while (m.readRecord(r) == Status::kOk) {
            RecordBuilder b(w);
            // Fields are passed on as stored bytes, so this checks the framing and the
            // definitions, not the encoding of subfields.
            for (const Field& f : r.fields()) b.addRawField(f.tag(), f.stored());
            ASSERT_TRUE(w.writeRecord(b)) << e.path();
        }
        ASSERT_TRUE(w.close());
        const GdalSummary again = gdalSummary(copy);
        ASSERT_TRUE(again.opened) << e.path();
        EXPECT_EQ(again.layers, source.layers) << e.path();
        ++files;
    }
    // Guards against a run that passes because nothing was found or GDAL opened nothing.
    EXPECT_GE(files, 48);
}

}  // namespace
}  // namespace orveld::iso8211
