/*
 * Checks the record layer of the S63 loader: the fixed-column serial file, the semicolon-separated
 * contents line, the reset of a medium, and the DSID header of a cell. Serial texts go through a
 * SERIAL.ENC in a temporary folder into an S63_CD, while contents lines are formatted and parsed
 * back in memory. For cells, writeCell builds small ISO 8211 files whose values are known in
 * advance, and ReadCellDsid must return them. The last test compares ReadCellDsid with GDAL's S57
 * driver over the sample data sets. Return codes are checked along with the fields, 0 being
 * success.
 */
#include "chartprogram/S63Loader/S63Records.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gdal.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// Dereferences the optional unchecked, so pass only days that exist; 31 April would give an empty
// optional and undefined behaviour.
double day(int y, int m, int d) { return *EncodeS63Date(y, m, d); }

class SerialFileTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    // The default ending is vertical tab, CR, LF, which the reader insists on. Calls share one
    // file name, so read a text before writing the next one.
    std::string write(const std::string& text, const std::string& ending = "\x0B\x0D\x0A") {
        home.writeFile("SERIAL.ENC", text + ending);
        return (home.path() / "SERIAL.ENC").string();
    }
};

// Counted from 0, the code starts at column 0, the issue at 2, the date at 12, the type at 20, the
// version at 30, the volume at 36 and the volume count at 39.
TEST_F(SerialFileTest, ReadsTheColumns) {
    // GB, WK10-08 padded to ten, 20080305, BASE padded to ten, 02.00, blank, 01, blank, 02: 41 characters.
    const std::string serial = "GBWK10-08   20080305BASE      02.00 01 02";
    ASSERT_EQ(serial.size(), 41U);
    S63_CD& m = manager.loadedMedium;
    ASSERT_EQ(ReadSerialFile(m, write(serial)), 0);
    EXPECT_EQ(m.DataServer, "GB");
    // The padding is gone and the hyphen has become an underscore.
    EXPECT_EQ(m.Issue, "WK10_08");
    EXPECT_EQ(m.Date, day(2008, 3, 5));
    EXPECT_EQ(m.ExchangeSetType, "BASE");
    EXPECT_EQ(m.FormatVersion, "02.00");
    EXPECT_EQ(m.VolumeNumber, 1);
    EXPECT_EQ(m.VolumeCount, 2);
    EXPECT_TRUE(m.SerialRead);
    EXPECT_TRUE(m.KnownDataServer);
    EXPECT_EQ(m.Confidence, 1);
    // In format 02.00 the volume columns use up what follows the version, so nothing is left over.
    EXPECT_EQ(m.SerialRemainder, "");
}

// Each case departs from the good line in one respect, so its code can be traced to that change.
// Layout faults give -36, an unsupported version -37, and a date of eight digits that names no day
// -3. A date with letters in it, in contrast, is let through with 0, and so is a well-formed code
// that is not in the data server table.
TEST_F(SerialFileTest, VariantsAndFaults) {
    const std::string good = "GBWK10-08   20080305BASE      02.00 01 02";
    const struct {
        const char* what;
        std::string text;
        std::string ending;
        int expected;
    } cases[] = {
        {"version 03.00", "GBWK10-08   20080305BASE      03.00 01 02", "\x0B\x0D\x0A", -37},
        {"CR LF ending only", good, "\x0D\x0A", -36},
        {"too short", "GBWK10-08   20080305BASE      0", "\x0B\x0D\x0A", -36},
        {"volume not a number", "GBWK10-08   20080305BASE      02.00 0X 02", "\x0B\x0D\x0A", -36},
        {"31 April", "GBWK10-08   20080431BASE      02.00 01 02", "\x0B\x0D\x0A", -3},
        {"month 00", "GBWK10-08   20080005BASE      02.00 01 02", "\x0B\x0D\x0A", -3},
        {"date not a number", "GBWK10-08   2008XX05BASE      02.00 01 02", "\x0B\x0D\x0A", 0},
        {"lower-case code", "gbWK10-08   20080305BASE      02.00 01 02", "\x0B\x0D\x0A", -36},
        {"code with a path character", "G/WK10-08   20080305BASE      02.00 01 02", "\x0B\x0D\x0A", -36},
        {"unknown but well-formed code", "ZZWK10-08   20080305BASE      02.00 01 02", "\x0B\x0D\x0A", 0},
    };
    for (const auto& c : cases) {
        // A new medium per case keeps the fields of one read out of the next. Manager is set by
        // hand here, whereas a manager's own loadedMedium comes already linked to it.
        S63_CD m;
        m.Manager = &manager;
        EXPECT_EQ(ReadSerialFile(m, write(c.text, c.ending)), c.expected) << c.what;
    }
    S63_CD m;
    EXPECT_EQ(ReadSerialFile(m, ""), -2);
    EXPECT_EQ(ReadSerialFile(m, (home.path() / "none").string()), -2);

    // Format 01.00: one volume of one, the rest of the text kept.
    ASSERT_EQ(ReadSerialFile(m, write("PMWK10-08   20080305UPDATE    01.00 RESERVED")), 0);
    EXPECT_EQ(m.VolumeNumber, 1);
    EXPECT_EQ(m.VolumeCount, 1);
    // The remainder starts right behind the five version characters and keeps its leading blank,
    // unlike Issue and ExchangeSetType, which lose their padding.
    EXPECT_EQ(m.SerialRemainder, " RESERVED");
    EXPECT_EQ(m.ExchangeSetType, "UPDATE");
    // The text ends at the first NUL.
    ASSERT_EQ(ReadSerialFile(m, write(std::string("GBWK10-08   20080305BASE      02.00\0 01 02", 41))), 0);
    // The explicit length of 41 is needed to get the NUL into the string at all. Cut there, the
    // text is 35 characters long and stops after the version, yet the read succeeds with volume 1.
    EXPECT_EQ(m.VolumeNumber, 1);
}

TEST(ContentsLine, FormatsAndParsesBack) {
    S57_VerifyData d;
    d.Name = "GB100001";
    d.Edition = 4;
    d.Update = 2;
    // The two dates differ, and so do edition and update, so that fields written or parsed in the
    // wrong order would show.
    d.IssueDate = day(2008, 3, 1);
    d.UpdateDate = day(2007, 1, 15);
    d.BaseEdition = 4;
    d.BaseUpdate = 0;
    const std::string line = FormatContentsLine(d);
    EXPECT_EQ(line, "GB100001;4;2;20080301;20070115;4;0;");
    S57_VerifyData back;
    ASSERT_EQ(ParseContentsLine(back, line), 0);
    EXPECT_EQ(back.Name, "GB100001");
    // The line carries no extension; the parser fills in that of a base cell.
    EXPECT_EQ(back.Extension, "000");
    EXPECT_EQ(back.Edition, 4);
    EXPECT_EQ(back.Update, 2);
    EXPECT_EQ(back.IssueDate, d.IssueDate);
    EXPECT_EQ(back.UpdateDate, d.UpdateDate);
    EXPECT_EQ(back.BaseEdition, 4);
    EXPECT_EQ(back.BaseUpdate, 0);

    S57_VerifyData unset;
    unset.Name = "GB100002";
    // A name is enough for a full line: unset numbers are written as -1 and unset dates as
    // 18991231. Such a line does not parse back, since the parser refuses an edition of -1.
    // Without a name the result is empty.
    EXPECT_EQ(FormatContentsLine(unset), "GB100002;-1;-1;18991231;18991231;-1;-1;");
    EXPECT_EQ(FormatContentsLine(S57_VerifyData{}), "");

    // Month 13 and day 00 are format errors, -64, but 31 April has month and day within their
    // ranges and fails only as a date, -3. The last two cases show that the seventh value is
    // required while the semicolon after it is not.
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"GB100001;4;2;2008", -2},
        {";4;2;20080301;20070115;4;0;", -64},
        {"GB100001;-1;2;20080301;20070115;4;0;", -64},
        {"GB100001;4;x;20080301;20070115;4;0;", -64},
        {"GB100001;4;2;2008031;20070115;4;0;", -64},
        {"GB100001;4;2;20081301;20070115;4;0;", -64},
        {"GB100001;4;2;20080300;20070115;4;0;", -64},
        {"GB100001;4;2;20080431;20070115;4;0;", -3},
        {"GB100001;4;2;20080301;20070115;4", -64},
        {"GB100001;4;2;20080301;20070115;4;0", 0},
    };
    for (const auto& c : cases) {
        S57_VerifyData x;
        EXPECT_EQ(ParseContentsLine(x, c.line), c.expected) << c.line;
    }
}

TEST(S63CD, ClearKeepsTheManagerOnly) {
    S63Manager manager;
    S63_CD& m = manager.loadedMedium;
    EXPECT_EQ(m.Manager, &manager);
    EXPECT_EQ(manager.listing.Owner, &manager);
    // Fields of several kinds are filled first, so that Clear has something to undo in the maps,
    // lists, flags and numbers.
    m.DataServer = "GB";
    m.Cells["GB100001.000"] = S63_Cell{};
    m.SupportFiles.push_back({});
    m.Cells["GB100001.000"].SupportFiles.push_back({});
    m.StatusList.Loaded = true;
    m.CellCount = 3;
    m.Date = 5;
    m.Clear();
    EXPECT_EQ(m.Manager, &manager);
    EXPECT_TRUE(m.Cells.empty());
    EXPECT_TRUE(m.SupportFiles.empty());
    EXPECT_FALSE(m.StatusList.Loaded);
    EXPECT_EQ(m.CellCount, 0);
    // The cleared state is not all zeros: Date and RemainingTime go back to 1.0, AverageCellTime
    // to 0.0.
    EXPECT_EQ(m.Date, 1.0);
    EXPECT_EQ(m.RemainingTime, 1.0);
    EXPECT_EQ(m.AverageCellTime, 0.0);
    EXPECT_EQ(m.DataServer, "");
    S63_Cell cell;
    EXPECT_EQ(cell.Edition, -1);
    // The default checksum is the text 0, not an empty text.
    EXPECT_EQ(cell.Crc, "0");
    EXPECT_EQ(cell.SignatureCrc, "0");
    EXPECT_TRUE(cell.IssueDateMissing && cell.UpdateDateMissing);
}

// --- ReadCellDsid ------------------------------------------------------------------------------------

// A small cell written with our writer: a DSID record, optionally a feature record with attributes.
void writeCell(const fs::path& path, bool withFeature, const std::vector<std::string>& atvl) {
    using iso8211::FieldDefn;
    // An ISO 8211 file opens with the record that describes its fields, so all definitions are
    // added before create() and the data records follow.
    iso8211::ModuleWriter w;
    w.addFieldDefn(FieldDefn::make("0000", "", FieldDefn::Structure::kElementary, FieldDefn::Type::kCharacter,
                                   "0001DSIDDSID0001FRIDFRIDATTFFRIDNATF", ""));
    w.addFieldDefn(FieldDefn::make("0001", "ISO 8211 Record Identifier", FieldDefn::Structure::kElementary,
                                   FieldDefn::Type::kBitString, "", "(b12)"));
    // The sixteen labels pair up in order with the format: DSNM, EDTN and UPDN take 3A and vary in
    // length, while UADT and ISDT take 2A(8) and are fixed at eight characters.
    w.addFieldDefn(FieldDefn::make("DSID", "Data set identification field", FieldDefn::Structure::kVector,
                                   FieldDefn::Type::kMixed,
                                   "RCNM!RCID!EXPP!INTU!DSNM!EDTN!UPDN!UADT!ISDT!STED!PRSP!PSDN!PRED!PROF!AGEN!COMT",
                                   "(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)"));
    w.addFieldDefn(FieldDefn::make("FRID", "Feature record identifier field", FieldDefn::Structure::kVector,
                                   FieldDefn::Type::kMixed, "RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN", "(b11,b14,2b11,2b12,b11)"));
    // The asterisk makes the ATTL and ATVL pair repeat, so one field can hold a whole list of
    // attributes.
    w.addFieldDefn(FieldDefn::make("ATTF", "Feature record attribute field", FieldDefn::Structure::kArray,
                                   FieldDefn::Type::kMixed, "*ATTL!ATVL", "(b12,A)"));
    w.addFieldDefn(FieldDefn::make("NATF", "Feature record national attribute field", FieldDefn::Structure::kArray,
                                   FieldDefn::Type::kMixed, "*ATTL!ATVL", "(b12,A)"));
    // ASSERT_ macros return from the function they stand in, hence the void return type; after a
    // failure here the calling test still runs on.
    ASSERT_TRUE(w.create(path.string()));
    iso8211::RecordBuilder r(w);
    // Record number 1 as two bytes, low byte first, then the field terminator 1E. The length is
    // given because the zero byte would otherwise end the string.
    r.addRawField("0001", std::string("\x01\x00\x1e", 3));
    auto& d = r.addField("DSID");
    d.setInteger("RCNM", 10);
    d.setInteger("RCID", 1);
    d.setString("DSNM", path.filename().string());
    d.setString("EDTN", "4");
    d.setString("UPDN", "0");
    // UADT and ISDT are one day apart, so a reader that swaps them is caught.
    d.setString("UADT", "20080301");
    d.setString("ISDT", "20080302");
    ASSERT_TRUE(w.writeRecord(r));
    if (withFeature) {
        iso8211::RecordBuilder f(w);
        f.addRawField("0001", std::string("\x02\x00\x1e", 3));
        auto& frid = f.addField("FRID");
        frid.setInteger("RCNM", 100);
        auto& attf = f.addField("ATTF");
        // The last argument selects the repetition, so each entry of atvl becomes a further pair
        // in the same field.
        for (std::size_t i = 0; i < atvl.size(); ++i) {
            attf.setInteger("ATTL", 116, static_cast<int>(i));
            attf.setString("ATVL", atvl[i], static_cast<int>(i));
        }
        // Written for every cell with a feature, so NATIONAL.TXT is found without being in atvl.
        auto& natf = f.addField("NATF");
        natf.setInteger("ATTL", 300);
        natf.setString("ATVL", "NATIONAL.TXT");
        ASSERT_TRUE(w.writeRecord(f));
    }
    ASSERT_TRUE(w.close());
}

TEST(ReadCellDsid, HeaderAndSupportFileNames) {
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    S63_CD& m = manager.loadedMedium;
    // Three of the nine values survive. The repeat of GB100001.TXT, the three paths that lead out
    // of the folder, PICTURE.JPG and A.TX drop out; the lower-case tif is accepted and keeps its
    // spelling.
    writeCell(home.path() / "GB100001.000", true,
              {"GB100001.TXT", "PICTURE.JPG", "GB100001.TXT", "gb100002.tif", "../UP.TXT", "/abs/X.TXT", "C:X.TXT",
               "SUB\\OK.HTM", "A.TX"});
    S57_VerifyData d;
    std::vector<std::string> names;
    ASSERT_EQ(ReadCellDsid(m, (home.path() / "GB100001.000").string(), &d, &names), 0);
    EXPECT_EQ(d.Name, "GB100001");
    EXPECT_EQ(d.Extension, "000");
    EXPECT_EQ(d.Edition, 4);
    EXPECT_EQ(d.Update, 0);
    EXPECT_EQ(d.UpdateDate, day(2008, 3, 1));
    EXPECT_EQ(d.IssueDate, day(2008, 3, 2));
    EXPECT_FALSE(d.HeaderOnly);
    EXPECT_TRUE(m.CatalogueRead);
    // Once each, in order; the national attribute after ATTF is read too; names leaving the folder not.
    EXPECT_EQ(names, (std::vector<std::string>{"GB100001.TXT", "gb100002.tif", "SUB\\OK.HTM", "NATIONAL.TXT"}));

    writeCell(home.path() / "GB100001.001", false, {});
    S57_VerifyData h;
    // With no record behind the DSID record the cell counts as header-only. The list of names may
    // be null when the caller does not want it.
    ASSERT_EQ(ReadCellDsid(m, (home.path() / "GB100001.001").string(), &h, nullptr), 0);
    EXPECT_TRUE(h.HeaderOnly);
    EXPECT_EQ(h.Extension, "001");

    EXPECT_EQ(ReadCellDsid(m, "", &h), -2);
    EXPECT_EQ(ReadCellDsid(m, (home.path() / "none.000").string(), &h), -2);
    EXPECT_EQ(ReadCellDsid(m, (home.path() / "GB100001.000").string(), nullptr), -2);
    home.writeFile("junk.000", "not ISO 8211 at all, just some bytes");
    // The flag is still set from the good reads above; clearing it lets the check below tell
    // whether the failed read sets it.
    m.CatalogueRead = false;
    EXPECT_EQ(ReadCellDsid(m, (home.path() / "junk.000").string(), &h), -39);
    EXPECT_FALSE(m.CatalogueRead);
}

// What GDAL reports for one cell. opened stays false unless the file, its DSID layer and the first
// feature were all obtained.
struct GdalDsid {
    bool opened = false;
    int edition = -1, update = -1;
    std::string isdt, uadt;
};

GdalDsid gdalDsid(const fs::path& file) {
    // The static initialiser runs the GDAL set-up once, however many cells are compared. The quiet
    // handler keeps the expected failure from cluttering the test output.
    static const bool setUp = [] {
        if (fs::exists("/usr/share/gdal/s57objectclasses.csv")) CPLSetConfigOption("S57_CSV", "/usr/share/gdal");
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)setUp;
    GdalDsid out;
    const char* drivers[] = {"S57", nullptr};
    // By default the driver applies the update files lying next to a base cell and would report
    // their numbers; the comparison needs the header of this file alone.
    const char* options[] = {"UPDATES=IGNORE", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!ds) return out;
    OGRLayer* layer = ds->GetLayerByName("DSID");
    if (layer == nullptr) return out;
    OGRFeatureUniquePtr f(layer->GetNextFeature());
    if (!f) return out;
    out.opened = true;
    out.edition = std::atoi(f->GetFieldAsString("DSID_EDTN"));
    out.update = std::atoi(f->GetFieldAsString("DSID_UPDN"));
    out.isdt = f->GetFieldAsString("DSID_ISDT");
    out.uadt = f->GetFieldAsString("DSID_UADT");
    return out;
}

TEST(ReadCellDsid, EveryCellAgreesWithGdal) {
    S63Manager manager;
    int cells = 0;
    for (const auto& e : fs::recursive_directory_iterator(orveld::testing::testDataFolder() / "enc/s58/datasets")) {
        const std::string name = e.path().filename().string();
        // Takes names like GB100001.000: twelve characters, a full stop at index 8, a digit after
        // it. The length is tested first, so the two index accesses stay in range.
        if (!e.is_regular_file() || name.size() != 12 || name[8] != '.' || !std::isdigit(static_cast<unsigned char>(name[9])))
            continue;
        S57_VerifyData d;
        const int r = ReadCellDsid(manager.loadedMedium, e.path().string(), &d);
        const GdalDsid g = gdalDsid(e.path());
        // Both readers must refuse this one, so it is left out of the count.
        if (name == "AA500004.000") {
            EXPECT_EQ(r, -39) << "the undefined field ARCC";
            EXPECT_FALSE(g.opened);
            continue;
        }
        ASSERT_TRUE(g.opened) << e.path();
        ASSERT_EQ(r, 0) << e.path();
        EXPECT_EQ(d.Edition, g.edition) << e.path();
        EXPECT_EQ(d.Update, g.update) << e.path();
        // GDAL shows an empty A(8) date as its eight blanks.
        EXPECT_EQ(d.IssueDate == kUnsetDate ? "" : FormatS63Date(d.IssueDate), TrimS63(g.isdt)) << e.path();
        // An unset date would be formatted as 18991231, so both date checks turn it into an empty
        // text to match the trimmed blanks.
        EXPECT_EQ(d.UpdateDate == kUnsetDate ? "" : FormatS63Date(d.UpdateDate), TrimS63(g.uadt)) << e.path();
        ++cells;
    }
    // Without a lower bound, a folder with no matching files would pass with nothing compared.
    EXPECT_GE(cells, 46);
}

}  // namespace
}  // namespace orveld
