// The ISO 8211 reader against the record dumps shipped with the S-58 test data (enc/s58/datasets/*/
// *_00n.txt): each cell and update printed in the dumps' layout must give the same text byte for byte.
//
// The dump layout, as the dumps show it:
//   - the DDR: one line per field definition, "TAG:\t" and the definition's bytes with each unit
//     terminator shown as "!" (field terminator left out), then an empty line;
//   - each data record: one line per field, "TAG:\t" and its subfields; each further repeat of a
//     repeating group on a line of its own starting with "\t"; then an empty line;
//   - binary integers as <n> (b1x unsigned, b2x signed, least significant byte first); the S-57 name and
//     long-name bit strings B(40) and B(64) as <<RCNM><RCID>> and <<AGEN><FIDN><FIDS>>; text as its bytes,
//     a unit terminator as "!"; a field with no definition as its tag alone.
// The tool that made the dumps stopped a repeating field at a repeat that begins with the byte 0x1E
// (binary coordinates may hold it); the printer reproduces that to compare, and a separate check shows
// that our reader gives every repeat the field's length holds.
#include "chartprogram/S63Loader/iso8211/Module.h"

#include "testing/S63Fixtures.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace orveld::iso8211 {
namespace {

namespace fs = std::filesystem;

std::uint64_t le(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = n; i > 0; --i) v = (v << 8) | p[i - 1];
    return v;
}

void printValue(std::string& out, const SubfieldIterator& it) {
    const SubfieldDefn& d = it.defn();
    const SubfieldValue& v = it.value();
    if (d.formatChar() == 'b') {
        if (d.binaryKind() == 2) out += "<" + std::to_string(it.integer()) + ">";
        else out += "<" + std::to_string(static_cast<unsigned long long>(it.integer())) + ">";
    } else if (d.formatChar() == 'B' && d.width() == 5 && v.size == 5) {
        out += "<<" + std::to_string(v.data[0]) + "><" + std::to_string(le(v.data + 1, 4)) + ">>";
    } else if (d.formatChar() == 'B' && d.width() == 8 && v.size == 8) {
        out += "<<" + std::to_string(le(v.data, 2)) + "><" + std::to_string(le(v.data + 2, 4)) + "><" +
               std::to_string(le(v.data + 6, 2)) + ">>";
    } else {
        out += v.text();
        if (v.consumed > v.size) out += "!";
    }
}

std::string dump(Module& module) {
    std::string out;
    for (const FieldDefn& d : module.fieldDefns()) {
        std::string bytes = d.ddrBytes();
        bytes.pop_back();   // the field terminator
        for (char& c : bytes)
            if (c == '\x1f') c = '!';
        out += d.tag() + ":\t" + bytes + "\n";
    }
    out += "\n";
    Record record;
    while (module.readRecord(record) == Status::kOk) {
        for (const Field& f : record.fields()) {
            out += std::string(f.tag()) + ":\t";
            int repeat = 0;
            for (SubfieldIterator it(f); it.next();) {
                if (it.repeat() != repeat) {
                    if (f.data()[it.offset()] == 0x1E) break;   // where the dumping tool stopped
                    out += "\n\t";
                    repeat = it.repeat();
                }
                printValue(out, it);
            }
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

struct DumpCase {
    fs::path dump;
    fs::path cell;
};

std::vector<DumpCase> dumpCases() {
    std::vector<DumpCase> cases;
    const fs::path datasets = orveld::testing::testDataFolder() / "enc/s58/datasets";
    for (const auto& e : fs::recursive_directory_iterator(datasets)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".txt" || name.size() != 16 || name[8] != '_') continue;
        const std::string cellName = name.substr(0, 8) + "." + name.substr(9, 3);
        for (const auto& c : fs::recursive_directory_iterator(e.path().parent_path()))
            if (c.path().filename() == cellName) {
                cases.push_back({e.path(), c.path()});
                break;
            }
    }
    return cases;
}

TEST(Iso8211Dumps, EveryCellAndUpdateGivesItsDump) {
    const auto cases = dumpCases();
    ASSERT_EQ(cases.size(), 47U);
    for (const auto& c : cases) {
        Module module;
        ASSERT_EQ(module.openFile(c.cell.string()), Status::kOk) << c.cell;
        std::string text = dump(module);
        const std::string expected = orveld::testing::readBinaryFile(c.dump);
        // Two dumps were written with CR LF line ends, also inside text values.
        if (expected.find("\r\n") != std::string::npos) {
            std::string crlf;
            for (char ch : text) {
                if (ch == '\n') crlf += '\r';
                crlf += ch;
            }
            text = std::move(crlf);
        }
        EXPECT_EQ(text.size(), expected.size()) << c.cell;
        EXPECT_TRUE(text == expected) << c.cell << ": the dump differs";
    }
}

TEST(Iso8211Dumps, RecordCountsAndTheUndefinedField) {
    const fs::path data = orveld::testing::testDataFolder() / "enc/s58/datasets";
    Module module;
    ASSERT_EQ(module.openFile((data / "AA400002/ENC_ROOT/AA400002.000").string()), Status::kOk);
    Record record;
    int records = 0;
    while (module.readRecord(record) == Status::kOk) ++records;
    EXPECT_EQ(records, 1055);

    ASSERT_EQ(module.openFile((data / "AA500004/ENC_ROOT/AA500004.000").string()), Status::kOk);
    int undefined = 0;
    while (module.readRecord(record) == Status::kOk)
        for (const Field& f : record.fields())
            if (f.defn() == nullptr) {
                EXPECT_EQ(f.tag(), "ARCC");
                ++undefined;
            }
    EXPECT_EQ(undefined, 1);
}

TEST(Iso8211Dumps, EveryRepeatTheFieldHoldsIsRead) {
    // AA400002's first SG3D field holds 89 soundings; the dump shows 67 (repeat 68 starts with 0x1E).
    Module module;
    ASSERT_EQ(module.openFile((orveld::testing::testDataFolder() / "enc/s58/datasets/AA400002/ENC_ROOT/AA400002.000").string()),
              Status::kOk);
    Record record;
    while (module.readRecord(record) == Status::kOk) {
        if (const Field* sg3d = record.findField("SG3D")) {
            EXPECT_EQ(sg3d->size(), 89U * 12U);
            EXPECT_EQ(sg3d->repeatCount(), 89);
            int subfields = 0;
            for (SubfieldIterator it(*sg3d); it.next();) ++subfields;
            EXPECT_EQ(subfields, 89 * 3);
            return;
        }
    }
    FAIL() << "no SG3D field";
}

TEST(Iso8211Dumps, TheS101FileReadsWhole) {
    // S-101 (S-100 ISO 8211 encoding) is ISO 8211 too: b48 reals, repeating groups after "\\*".
    Module module;
    ASSERT_EQ(module.openFile((orveld::testing::testDataFolder() /
                               "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT/S-101/DATASET_FILES/10100AA_X0000.000")
                                  .string()),
              Status::kOk);
    const FieldDefn* dsid = module.findFieldDefn("DSID");
    ASSERT_NE(dsid, nullptr);
    EXPECT_EQ(dsid->subfields().size(), 14U);
    EXPECT_EQ(dsid->repeatStart(), 13U);
    EXPECT_EQ(dsid->subfields()[13].name, "DSTC");
    const FieldDefn* dssi = module.findFieldDefn("DSSI");
    ASSERT_NE(dssi, nullptr);
    EXPECT_EQ(dssi->subfields()[0].format(), "b48");
    Record record;
    int records = 0;
    std::size_t bytes = 0;
    while (module.readRecord(record) == Status::kOk) {
        ++records;
        for (const Field& f : record.fields()) {
            ASSERT_NE(f.defn(), nullptr) << f.tag();
            std::size_t end = 0;
            for (SubfieldIterator it(f); it.next();) {
                EXPECT_TRUE(it.value().complete) << f.tag();
                end = it.end();
            }
            EXPECT_EQ(end, f.size()) << f.tag() << ": every byte belongs to a subfield";
            if (f.tag() == "DSSI") {
                SubfieldIterator it(f);
                ASSERT_TRUE(it.next());
                EXPECT_DOUBLE_EQ(it.real(), 0.0) << "DCOX";
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(it.next());
                EXPECT_GT(it.real(), 1.0) << "CMFX";
            }
        }
        bytes += record.bytes().size();
    }
    EXPECT_EQ(records, 8769);
    EXPECT_EQ(bytes + module.leader().recordLength, module.bytes().size());
}

}  // namespace
}  // namespace orveld::iso8211
