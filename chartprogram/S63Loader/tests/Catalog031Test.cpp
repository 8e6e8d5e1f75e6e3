/*
 * Checks the reading and writing of CATALOG.031 and the order of cell updates. Small catalogues
 * are built with ModuleWriter, read into the medium of a manager, and compared through its cells,
 * support files and return code. A second group writes a catalogue from the manager's current cell
 * and reads it back. The last tests run over real exchange sets in the test data folder and expect
 * exact counts, so a change to that data changes the numbers here.
 */
#include "chartprogram/S63Loader/Catalog031.h"

#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/UpdateSequence.h"
#include "chartprogram/S63Loader/iso8211/Module.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// One catalogue record, reduced to the values the tests vary; the remaining subfields are fixed or
// left empty by writeCatalogue().
struct Entry {
    std::string file;
    std::string comt;
    std::string crc;
    std::string impl = "BIN";
};

// A catalogue written with our writer in the layout of the real ones.
void writeCatalogue(const fs::path& path, const std::vector<Entry>& entries) {
    using iso8211::FieldDefn;
    // The definitions must be added before create(), which writes them into the file's descriptive
    // record. Those for "0001" and "CATD" are also what the data records below follow.
    iso8211::ModuleWriter w;
    w.addFieldDefn(FieldDefn::make("0000", "", FieldDefn::Structure::kElementary, FieldDefn::Type::kCharacter, "0001CATD", ""));
    w.addFieldDefn(FieldDefn::make("0001", "ISO 8211 Record Identifier", FieldDefn::Structure::kElementary,
                                   FieldDefn::Type::kBitString, "", "(b12)"));
    // The format list has to expand to one format per label: A(2), I(10), 3A, A(3), 4R and 2A make
    // 1 + 1 + 3 + 1 + 4 + 2 = 12, for the twelve labels from RCNM to COMT.
    w.addFieldDefn(FieldDefn::make("CATD", "Catalog Directory field", FieldDefn::Structure::kVector, FieldDefn::Type::kMixed,
                                   "RCNM!RCID!FILE!LFIL!VOLM!IMPL!SLAT!WLON!NLAT!ELON!CRCS!COMT",
                                   "(A(2),I(10),3A,A(3),4R,2A)"));
    fs::create_directories(path.parent_path());
    // ASSERT_TRUE returns from this helper only. A test that calls it goes on, and then usually
    // fails at its own check of the read.
    ASSERT_TRUE(w.create(path.string()));
    int rcid = 1;
    for (const auto& e : entries) {
        iso8211::RecordBuilder r(w);
        // The length is given because the second byte is zero, where a plain literal would stop.
        // The bytes are the two-byte value 1, low byte first, and the field terminator.
        r.addRawField("0001", std::string("\x01\x00\x1e", 3));
        // LFIL, VOLM, NLAT and ELON are not set below, so the record carries them empty.
        auto& f = r.addField("CATD");
        f.setString("RCNM", "CD");
        f.setInteger("RCID", rcid++);
        f.setString("FILE", e.file);
        f.setString("IMPL", e.impl);
        f.setFloat("SLAT", 60.5);
        f.setFloat("WLON", -32.25);
        f.setString("CRCS", e.crc);
        f.setString("COMT", e.comt);
        ASSERT_TRUE(w.writeRecord(r));
    }
    ASSERT_TRUE(w.close());
}

// The members depend on their order: medium refers into manager, and root is built from home, so
// neither may move above the member it uses.
class Catalog031Test : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    S63_CD& medium = manager.loadedMedium;
    fs::path root = home.path() / "medium" / "ENC_ROOT";

    // Each call overwrites the catalogue and clears the medium, so one test can read many
    // catalogues without entries left from the one before. The root ends in a slash, as the other
    // tests here pass it too.
    int read(const std::vector<Entry>& entries) {
        writeCatalogue(root / "CATALOG.031", entries);
        medium.Clear();
        medium.ExchangeSetRoot = root.string() + "/";
        return ReadCatalog031(medium, (root / "CATALOG.031").string());
    }
};

constexpr const char* kComt = "VERSION=1.0,EDTN=4,UPDN=0,UADT=20080301,ISDT=20080301";

TEST_F(Catalog031Test, SignatureAndCellMeetInOneEntryWhateverTheOrder) {
    const Entry cell{"GB\\GB100001\\4\\0\\GB100001.000", kComt, "1A2B"};
    const Entry sig{"GB\\GB100001\\4\\0\\GBI00001.000", "", "ABCDEF01", "ASC"};
    for (const auto& order : {std::vector<Entry>{sig, cell}, std::vector<Entry>{cell, sig}}) {
        ASSERT_EQ(read(order), 0);
        ASSERT_EQ(medium.Cells.size(), 1U);
        const S63_Cell& c = medium.Cells.at("GB100001.000");
        EXPECT_EQ(c.FileName, "GB100001.000");
        EXPECT_EQ(c.Edition, 4);
        EXPECT_EQ(c.Update, 0);
        // CRCs are stored with eight digits, so "1A2B" gains four zeros in front.
        EXPECT_EQ(c.Crc, "00001A2B");
        EXPECT_EQ(c.SignatureCrc, "ABCDEF01");
        // Backslashes in the catalogue become slashes below the root. The file does not exist on
        // disk, so the path keeps the catalogue's spelling.
        EXPECT_EQ(c.Path, (root / "GB/GB100001/4/0/GB100001.000").string());
        EXPECT_EQ(c.SignaturePath, (root / "GB/GB100001/4/0/GBI00001.000").string());
        EXPECT_EQ(c.Comment, kComt);
        EXPECT_EQ(c.IssueDate, *EncodeS63Date(2008, 3, 1));
        EXPECT_FALSE(c.IssueDateMissing || c.UpdateDateMissing);
        EXPECT_FLOAT_EQ(c.SouthLat, 60.5F);
        EXPECT_FLOAT_EQ(c.WestLon, -32.25F);
        EXPECT_TRUE(medium.S63Layout);
        EXPECT_EQ(medium.CellCount, 1);
        EXPECT_TRUE(medium.CatalogueRead);
    }
}

// With .000 and .002 listed, the support file goes to .002. With .000 alone it goes there,
// although its folder is 4\2. A support file is matched only with cells already read, so one
// listed first stays in the medium's own list.
TEST_F(Catalog031Test, SupportFilesFindTheirCell) {
    const Entry support{"ENC_ROOT\\GB\\GB100001\\4\\2\\GB100001.TXT", "", "1"};
    ASSERT_EQ(read({{"GB100001.000", ""}, {"GB100001.002", ""}, support}), 0);
    EXPECT_EQ(medium.Cells.at("GB100001.002").SupportFiles.size(), 1U);
    EXPECT_EQ(medium.Cells.at("GB100001.002").SupportFiles[0].Crc, "00000001");
    ASSERT_EQ(read({{"GB100001.000", ""}, support}), 0);
    EXPECT_EQ(medium.Cells.at("GB100001.000").SupportFiles.size(), 1U);
    ASSERT_EQ(read({support, {"GB100001.000", ""}}), 0);
    EXPECT_TRUE(medium.Cells.at("GB100001.000").SupportFiles.empty()) << "listed before its cell";
    EXPECT_EQ(medium.SupportFiles.size(), 1U);
    ASSERT_EQ(read({{"GB100001.000", ""}, {"PICTURE.TIF", ""}}), 0);
    EXPECT_EQ(medium.SupportFiles.size(), 1U) << "no S-63 layout";
}

// Nine entries give three cells and two support files. The catalogue's own name, a name without
// extension, FILE.GM and an empty name add nothing, and do not fail the read.
TEST_F(Catalog031Test, EntryKindsAndCounts) {
    ASSERT_EQ(read({{"README.TXT", ""},
                    {"GB\\GB100001\\4\\0\\README.TXT", ""},
                    {"GB\\GB100001\\4\\0\\GB100001.000", ""},
                    {"GB\\GB100001\\4\\1\\GB100001.001", ""},
                    {"GB\\GB100002\\1\\0\\GB100002.000", ""},
                    {"CATALOG.031", ""},
                    {"NOEXTENSION", ""},
                    {"FILE.GM", ""},
                    {"", ""}}),
              0);
    // Of the two README files only the one directly in the root sets ReadmePath.
    EXPECT_EQ(medium.ReadmePath, (root / "README.TXT").string());
    ASSERT_EQ(medium.SupportFiles.size(), 2U) << "the README, and the README of a cell folder listed before its cell";
    EXPECT_EQ(medium.SupportFiles[0].Path, medium.ReadmePath);
    EXPECT_EQ(medium.Cells.size(), 3U);
    // CellCount covers the two .000 files only; the .001 file is counted as an update.
    EXPECT_EQ(medium.CellCount, 2);
    EXPECT_EQ(medium.UpdateCount(), 1);
    EXPECT_EQ(medium.Cells.at("GB100001.001").Update, 1);
}

TEST_F(Catalog031Test, ComtItems) {
    const struct {
        const char* comt;
        int expected;
        // Compared only when the read succeeds, so the -1 in failing rows has no meaning. In the
        // last row, which has no EDTN, -1 is the value of an edition never given.
        int edition;
    } cases[] = {
        {"VERSION=1.0,EDTN=0,UPDN=0", 0, 0},
        {"EDTN=00", -39, -1},
        {"EDTN=x", -39, -1},
        {"EDTN=", -39, -1},
        {"VERSION=2.0,EDTN=3", -37, -1},
        {"VERSION", -37, -1},
        {"EDTN=5,,UPDN=1", 0, 5},
        {"EDTN=5,=X,EDTN=00", 0, 5},   // an item without a key ends the items
        {"ISDT=2008", -39, -1},
        {"ISDT=20081301", -39, -1},
        {"ISDT=00000101", -39, -1},
        {"ISDT=20080230", -3, -1},
        {"UADT=20080229,OTHER=1", 0, -1},
    };
    // The codes separate the faults: -37 for a version that is missing its value or is not
    // accepted, -39 for a malformed item, and -3 for a date such as 30 February that has valid
    // digits but is not in the calendar.
    for (const auto& c : cases) {
        EXPECT_EQ(read({{"GB100001.000", c.comt}}), c.expected) << c.comt;
        if (c.expected == 0) {
            EXPECT_EQ(medium.Cells.at("GB100001.000").Edition, c.edition) << c.comt;
        }
        EXPECT_EQ(medium.CatalogueRead, c.expected == 0) << c.comt;
    }
    // A bad version ends the read; the cells read before it stay.
    EXPECT_EQ(read({{"GB100001.000", "VERSION=1.0"}, {"GB100002.000", "VERSION=2.0"}, {"GB100003.000", ""}}), -37);
    // GB100003.000 is absent as well, although its own entry has no fault: nothing after the bad
    // version is read.
    EXPECT_EQ(medium.Cells.size(), 1U);
    EXPECT_EQ(medium.Cells.count("GB100001.000"), 1U);
}

// The names cover climbing above the root, a leading separator of either kind and a drive letter.
// "GB\..\..\X.TXT" enters one folder and leaves two, so it ends outside the root although it
// starts inside.
TEST_F(Catalog031Test, NamesThatLeaveTheMediumAreRefused) {
    for (const char* file : {"..\\..\\etc\\passwd.000", "GB\\..\\..\\X.TXT", "\\ABS\\GB100001.000", "C:\\GB100001.000",
                             "/tmp/GB100001.000"}) {
        EXPECT_EQ(read({{file, ""}}), -39) << file;
    }
    // A single dot stays within the medium, so it is accepted and dropped from the path.
    EXPECT_EQ(read({{"GB\\.\\GB100001.000", ""}}), 0);
    EXPECT_EQ(medium.Cells.at("GB100001.000").Path, (root / "GB/GB100001.000").string());
}

TEST_F(Catalog031Test, PathsAreFoundInAnyLetterCase) {
    // The file must exist before the read, because the stored path takes its lower-case spelling
    // from the disk. The entry's key remains the name in the catalogue.
    orveld::testing::writeBinaryFile(root / "gb" / "gb100001" / "4" / "0" / "gb100001.000", "cell");
    ASSERT_EQ(read({{"GB\\GB100001\\4\\0\\GB100001.000", ""}}), 0);
    EXPECT_EQ(medium.Cells.at("GB100001.000").Path, (root / "gb/gb100001/4/0/gb100001.000").string());
}

TEST_F(Catalog031Test, ArgumentsAndDamage) {
    EXPECT_EQ(ReadCatalog031(medium, ""), -2);
    EXPECT_EQ(ReadCatalog031(medium, (root / "none.031").string()), -2);
    writeCatalogue(root / "CATALOG.031", {{"GB100001.000", ""}});
    // This medium has no Manager, which gives -1 even though the catalogue itself can be read.
    S63_CD orphan;
    EXPECT_EQ(ReadCatalog031(orphan, (root / "CATALOG.031").string()), -1);
    orveld::testing::writeBinaryFile(root / "BAD.031", "not a catalogue");
    EXPECT_EQ(ReadCatalog031(medium, (root / "BAD.031").string()), -39);
}

// The cell goes through WriteCatalog031() and back through ReadCatalog031(). The coordinates are
// compared exactly, so the text written must have enough digits to give back the same float.
TEST_F(Catalog031Test, WrittenCatalogueReadsBackEqual) {
    manager.tempFolder = (home.path() / "temp").string() + "/";
    fs::create_directories(manager.tempFolder);
    S63_Cell& cell = manager.currentCell;
    cell.FileName = "GB100001.000";
    cell.Impl = "BIN";
    cell.SouthLat = 60.9166667F;
    cell.WestLon = -32.4166667F;
    cell.NorthLat = 61.0F;
    cell.EastLon = -32.3333333F;
    cell.Crc = "840E1B7A";
    cell.Comment = kComt;
    ASSERT_EQ(WriteCatalog031(manager), 0);

    iso8211::Module module;
    ASSERT_EQ(module.openFile(manager.tempFolder + "CATALOG.031"), iso8211::Status::kOk);
    iso8211::Record r;
    int records = 0;
    while (module.readRecord(r) == iso8211::Status::kOk) ++records;
    // One cell makes two records. The extra one adds no cell when read, as the size check below
    // shows.
    EXPECT_EQ(records, 2);

    medium.Clear();
    medium.ExchangeSetRoot = manager.tempFolder;
    ASSERT_EQ(ReadCatalog031(medium, manager.tempFolder + "CATALOG.031"), 0);
    ASSERT_EQ(medium.Cells.size(), 1U);
    const S63_Cell& back = medium.Cells.at("GB100001.000");
    EXPECT_EQ(back.Impl, "BIN");
    EXPECT_EQ(back.SouthLat, cell.SouthLat);
    EXPECT_EQ(back.WestLon, cell.WestLon);
    EXPECT_EQ(back.NorthLat, cell.NorthLat);
    EXPECT_EQ(back.EastLon, cell.EastLon);
    EXPECT_EQ(back.Crc, cell.Crc);
    EXPECT_EQ(back.Comment, cell.Comment);
    // The edition was never set on the written cell; the 4 comes from EDTN=4 in the comment.
    EXPECT_EQ(back.Edition, 4);

    // With support files: one record each, named by the file-name part of their paths.
    cell.SupportFiles = {{"/media/ENC_ROOT/GB/GB100001/4/0/GB100001.TXT", "ASC", "0000ABCD", false},
                         {"/media/ENC_ROOT/GB/GB100001/4/0/GB100002.TIF", "BIN", "", false}};
    ASSERT_EQ(WriteCatalog031(manager), 0);
    medium.Clear();
    medium.ExchangeSetRoot = manager.tempFolder;
    ASSERT_EQ(ReadCatalog031(medium, manager.tempFolder + "CATALOG.031"), 0);
    // The catalogue names these files without folders, so they are kept by the medium and not
    // attached to the cell.
    ASSERT_EQ(medium.SupportFiles.size(), 2U);
    EXPECT_EQ(medium.SupportFiles[0].Path, manager.tempFolder + "GB100001.TXT");
    EXPECT_EQ(medium.SupportFiles[0].Crc, "0000ABCD");
    EXPECT_EQ(medium.SupportFiles[1].Impl, "BIN");

    S63Manager noFolder;
    EXPECT_EQ(WriteCatalog031(noFolder), -1);
    // A folder that does not exist fails like an empty name: it is not created for the caller.
    noFolder.tempFolder = (home.path() / "missing" / "folder").string();
    EXPECT_EQ(WriteCatalog031(noFolder), -1);
}

// Directory iteration has no fixed order, so the paths are sorted to make failures and the list of
// damaged sets the same on each run.
std::vector<fs::path> realCatalogues() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(orveld::testing::testDataFolder() / "enc"))
        if (e.path().filename() == "CATALOG.031") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(Catalog031Test, WrittenLabelsAndTypesEqualTheRealCatalogues) {
    // No slash at the end here, unlike the test above, and the catalogue is still found inside the
    // folder.
    manager.tempFolder = home.path().string();
    manager.currentCell.FileName = "GB100001.000";
    ASSERT_EQ(WriteCatalog031(manager), 0);
    iso8211::Module ours;
    ASSERT_EQ(ours.openFile((home.path() / "CATALOG.031").string()), iso8211::Status::kOk);
    const auto* mine = ours.findFieldDefn("CATD");
    ASSERT_NE(mine, nullptr);
    int compared = 0;
    for (const auto& path : realCatalogues()) {
        iso8211::Module real;
        ASSERT_EQ(real.openFile(path.string()), iso8211::Status::kOk) << path;
        const auto* theirs = real.findFieldDefn("CATD");
        ASSERT_NE(theirs, nullptr);
        // This must stop the test on a difference, because the loop uses the same index for both
        // lists.
        ASSERT_EQ(theirs->subfields().size(), mine->subfields().size());
        for (std::size_t i = 0; i < mine->subfields().size(); ++i) {
            EXPECT_EQ(theirs->subfields()[i].name, mine->subfields()[i].name);
            EXPECT_EQ(theirs->subfields()[i].type(), mine->subfields()[i].type()) << mine->subfields()[i].name;
            EXPECT_EQ(theirs->subfields()[i].width(), mine->subfields()[i].width()) << mine->subfields()[i].name;
        }
        EXPECT_EQ(theirs->fieldControls(), mine->fieldControls());
        ++compared;
    }
    // Without this count the test would pass on an empty data folder, where the loop never runs.
    EXPECT_EQ(compared, 38);
}

// Reads each real catalogue and computes the CRC of the files it lists. The 37 that can be read
// and the one damaged set add up to the 38 compared in the test before.
TEST_F(Catalog031Test, TheRealCataloguesAgainstTheirFolders) {
    int read = 0, crcDiffers = 0, noCrc = 0, missing = 0;
    std::vector<std::string> damaged;
    for (const auto& path : realCatalogues()) {
        S63_CD m;
        m.Manager = &manager;
        m.ExchangeSetRoot = path.parent_path().string() + "/";
        const int r = ReadCatalog031(m, path.string());
        if (r != 0) {
            EXPECT_EQ(r, -39) << path;
            // The set's name is two levels above the catalogue, as in
            // AA500013/ENC_ROOT/CATALOG.031.
            damaged.push_back(path.parent_path().parent_path().filename().string());
            continue;
        }
        ++read;
        // Support files are gathered from the cells as well as from the medium, since reading
        // divides them between the two.
        std::vector<std::pair<std::string, std::string>> files;   // path, stored CRC
        for (const auto& [name, cell] : m.Cells) {
            files.emplace_back(cell.Path, cell.Crc);
            for (const auto& s : cell.SupportFiles) files.emplace_back(s.Path, s.Crc);
        }
        for (const auto& s : m.SupportFiles) files.emplace_back(s.Path, s.Crc);
        for (const auto& [file, stored] : files) {
            if (stored.empty()) continue;   // entries without a CRC (most README.TXT entries)
            std::uint32_t crc = 0;
            // -2 means that the file is not there and -1 that it gave no CRC, as with an empty
            // file. Only the remaining files are compared, as text in the eight-digit form.
            const int c = ComputeFileCrc32(crc, file);
            if (c == -2) ++missing;
            else if (c == -1) ++noCrc;
            else if (FormatCrc32(crc) != stored) ++crcDiffers;
        }
    }
    // AA500013: record 2 is longer than its leader says.
    EXPECT_EQ(damaged, std::vector<std::string>{"AA500013"});
    EXPECT_EQ(read, 37);
    EXPECT_EQ(crcDiffers, 11);
    EXPECT_EQ(noCrc, 2) << "the two empty support files of AA400012";
    EXPECT_EQ(missing, 4) << "entries of AA500017 test cases 2-4";
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

TEST(RealCellSequences, EachBaseThenItsUpdates) {
    // Every cell file of the S-58 data, grouped by test set (a dataset, or one of its "Test Case"
    // folders) and cell, checked in extension order, each against the file before it.
    const fs::path datasets = orveld::testing::testDataFolder() / "enc/s58/datasets";
    std::map<std::string, std::vector<fs::path>> groups;
    for (const auto& e : fs::recursive_directory_iterator(datasets)) {
        const std::string name = e.path().filename().string();
        // Accepts names such as AA500002.000: eight characters, a dot, and an extension that
        // starts with a digit.
        if (!e.is_regular_file() || name.size() != 12 || name[8] != '.' || !std::isdigit(static_cast<unsigned char>(name[9])))
            continue;
        const fs::path rel = e.path().lexically_relative(datasets);
        std::string set = rel.begin()->string();
        // A "Test Case" folder becomes part of the set's name, so the same cell in two test cases
        // forms two separate sequences.
        if (auto second = std::next(rel.begin()); second->string().rfind("Test Case", 0) == 0) set += "/" + second->string();
        groups[set + "/" + name.substr(0, 8)].push_back(e.path());
    }
    std::map<std::string, int> results;
    S63Manager manager;
    for (auto& [group, files] : groups) {
        // File names, not whole paths, are compared, so .000 comes before .001 even when the files
        // lie in different folders.
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        // Empty for the first file of a group, which is then checked with a null predecessor.
        std::optional<S57_VerifyData> present;
        for (const auto& file : files) {
            S57_VerifyData header;
            if (ReadCellDsid(manager.loadedMedium, file.string(), &header) != 0) continue;   // AA500004
            const int r = VerifyCellSequence(&manager, present ? &*present : nullptr, &header);
            // The cell name is cut from the group again, so the key is the set and the file:
            // "AA500002/AA500002" and its first file give "AA500002/AA500002.000".
            results[group.substr(0, group.rfind('/')) + "/" + file.filename().string()] = r;
            // Taken over even when the check failed, so the next update is compared with the file
            // just before it and not with the last good one.
            present = header;
        }
    }
    const std::map<std::string, int> failing = {
        {"AA500002/AA500002.000", -1002},   // ISDT before UADT
        {"AA500003/AA500003.001", -1002},   // an update with a UADT
        {"AA500009/AA500009.001", -2003},   // EDTN 0 in an update of two records
        {"AA500010/AA500010.001", -1001},   // UPDN 2 after 0
    };
    int zero = 0;
    for (const auto& [file, r] : results) {
        const auto it = failing.find(file);
        EXPECT_EQ(r, it == failing.end() ? 0 : it->second) << file;
        if (r == 0) ++zero;
    }
    // Also fails when no data was found, since the four failing files would then be missing from
    // the results.
    EXPECT_EQ(results.size(), failing.size() + static_cast<std::size_t>(zero));
    for (const auto& [file, r] : failing) EXPECT_EQ(results.count(file), 1U) << file;
}

}  // namespace
}  // namespace orveld
