/*
 * Reads whole media into manager.loadedMedium and checks the cells found, the result code, the
 * confidence score and the texts shown to the user. The media are S-58 and S-164 test sets, loose
 * copies of their cells, and S-63 sets signed on the spot with a generated scheme.
 * ReadMediaContents needs a medium that points to its manager, whose installed certificates must
 * be in place before the reading, since the score is worked out from them. Later reads in a test
 * reuse the same medium, so each check speaks of the latest read.
 */
#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "testing/S63Media.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::MediumCell;
using orveld::testing::S63Scheme;

// The static inside is generated on the first call and then shared, so certificates and signed
// sets made at different points of the run belong to the same keys.
const S63Scheme& scheme() {
    static const S63Scheme s = S63Scheme::generate();
    return s;
}

// A second, unrelated scheme. Its certificates look like the first one's but cannot verify sets
// written with scheme(), which gives the scoring cases installed certificates that must fail.
const S63Scheme& otherScheme() {
    static const S63Scheme s = S63Scheme::generate();
    return s;
}

fs::path s58(const std::string& set) { return orveld::testing::testDataFolder() / "enc/s58/datasets" / set; }

class MediaReaderTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;

    // Without this link ReadMediaContents gives up with kUnspecified, as the orphan medium in
    // RefusesWhatIsNoMedium shows.
    void SetUp() override { manager.loadedMedium.Manager = &manager; }

    // An installed certificate record named name, usable unless told otherwise.
    S63_PublicKey installed(const std::string& der, const std::string& name) {
        // The certificate goes through a real file because the record is filled by
        // ReadFromCertificate. The name and the loaded and trusted flags are then set by hand.
        home.writeFile("installed/" + name + ".CRT", der);
        S63_PublicKey key;
        EXPECT_EQ(key.ReadFromCertificate((home.path() / "installed" / (name + ".CRT")).string()), 0);
        key.name = name;
        key.loaded = key.trusted = true;
        return key;
    }
    // Replaces the whole list, so the scheme's SA certificate becomes the only installed one, at
    // index 0.
    void installSa() { manager.certificates = {installed(scheme().saCertificate(), "IHO")}; }

    std::string folder(const std::string& name) const { return (home.path() / name).string(); }

    // An S-63 exchange set of the cells of AA500006 in home/<name>.
    std::string writeSet(const std::string& name, ExchangeSetSpec spec) {
        orveld::testing::writeExchangeSet(scheme(), home.path() / name, spec);
        return folder(name);
    }
    // One base cell, .000, and its two updates, .001 and .002. The same fault is given to all
    // three, so no cell is left with a good signature that could lift the score.
    static ExchangeSetSpec aa500006(MediumCell::Fault fault = MediumCell::Fault::kNone) {
        ExchangeSetSpec spec;
        for (const char* ext : {"000", "001", "002"}) {
            MediumCell cell = MediumCell::from(s58("AA500006") / "ENC_ROOT" / (std::string("AA500006.") + ext));
            cell.fault = fault;
            spec.cells.push_back(cell);
        }
        return spec;
    }
    std::vector<std::string> described() const {
        std::vector<std::string> lines;
        manager.DescribeMedia(lines);
        return lines;
    }
    std::vector<std::string> reasons(const S63_CD& medium) const {
        std::vector<std::string> lines;
        DescribeConfidence(medium, &lines);
        return lines;
    }
};

TEST_F(MediaReaderTest, EveryS58SetReadsPlainFromTheFolderHoldingItsEncRoot) {
    int sets = 0;
    for (const auto& e : fs::directory_iterator(orveld::testing::testDataFolder() / "enc/s58/datasets")) {
        if (!fs::is_directory(e.path() / "ENC_ROOT")) continue;
        ++sets;
        const std::string name = e.path().filename().string();
        // The first flag admits plain S-57 data and the last stops after the header. With the
        // first one false, a folder of loose cells gives kNoChartData.
        const int r = ReadMediaContents(manager.loadedMedium, e.path().string(), true, false, false);
        // This set is expected to fail on its catalogue, so it is checked for that code and kept
        // out of the checks for a good reading.
        if (name == "AA500013") {
            EXPECT_EQ(r, s63::kCatalogueInvalid) << name;
            continue;
        }
        ASSERT_EQ(r, 0) << name;
        EXPECT_TRUE(manager.loadedMedium.PlainS57) << name;
        EXPECT_TRUE(manager.loadedMedium.CatalogueRead) << name;
        EXPECT_FALSE(manager.loadedMedium.Cells.empty()) << name;
        EXPECT_TRUE(manager.loadedMedium.Authenticated) << name;
    }
    // Guards against a loop that passes because it found few or no sets to check.
    EXPECT_GT(sets, 20);

    // This name is what appears as the target database in the first description line.
    manager.plainTargetDatabase = "(S57)";
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58("AA500006").string(), true, false, false), 0);
    // The root is kept with a trailing slash, so comparisons must include it.
    EXPECT_EQ(manager.loadedMedium.ExchangeSetRoot, (s58("AA500006") / "ENC_ROOT").string() + "/");
    EXPECT_EQ(described(), (std::vector<std::string>{
                               "Starting import of S57 cells from '" + s58("AA500006").string() + "' to database '(S57)'",
                               "Media contains 1 cells and 2 updates"}));
}

TEST_F(MediaReaderTest, LooseCellCopyWithoutSignaturesRatesLow) {
    installSa();
    fs::create_directories(home.path() / "loose");
    for (const char* ext : {"000", "001", "002"})
        fs::copy_file(s58("AA500006") / "ENC_ROOT" / (std::string("AA500006.") + ext), home.path() / "loose" / (std::string("AA500006.") + ext));
    home.writeFile("loose/AA500006.TXT", "not a cell");
    home.writeFile("loose/AAM00006.000", "a signature file");

    const S63_CD& m = manager.loadedMedium;
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, folder("loose"), true, false, false), 0);
    // Cells has one entry per file, updates included, keyed by file name, while CellCount counts
    // base cells only: three files here, but one cell.
    EXPECT_EQ(m.Cells.size(), 3U) << "the .TXT and the letter-form signature file are no cells";
    EXPECT_EQ(m.CellCount, 1);
    EXPECT_EQ(m.Cells.at("AA500006.000").Edition, 1);
    EXPECT_EQ(m.Cells.at("AA500006.002").Update, 2);
    EXPECT_FALSE(m.Cells.at("AA500006.000").IssueDateMissing);
    // The score is the sum of the numbers in the reasons: +0 for a signature nobody verified and
    // -1 for the missing signature files give -1.
    EXPECT_EQ(ConfidenceText(m), "Low (-1)");
    const auto lines = reasons(m);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "No certificates verify ENC signatures, data authenticity cannot be confirmed! (+0)");
    EXPECT_EQ(lines[1], "ENC signature files are not present. (-1)");

    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, folder("loose"), false, false, false), s63::kNoChartData)
        << "loose cells are only plain S-57 data";
}

TEST_F(MediaReaderTest, DualFuelExchangeSetGivesItsS57CellOnly) {
    const fs::path set = orveld::testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple";
    // The set also carries S-101 data under S100_ROOT. Those files add nothing to Cells, and
    // pointing the reader straight at their folder finds no chart data.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set.string(), true, false, false), 0);
    ASSERT_EQ(manager.loadedMedium.Cells.size(), 1U);
    EXPECT_EQ(manager.loadedMedium.Cells.begin()->first, "GB5X01NW.000");
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, (set / "S100_ROOT/S-101/DATASET_FILES").string(), true, false, false),
              s63::kNoChartData);
    EXPECT_EQ(S63ResultText(s63::kNoChartData), "No valid chart data found in selected location");
}

TEST_F(MediaReaderTest, RefusesWhatIsNoMedium) {
    // Has no manager, and that alone decides the result: the folder passed is the existing
    // temporary one.
    S63_CD orphan;
    EXPECT_EQ(ReadMediaContents(orphan, folder(""), true, false, false), s63::kUnspecified);
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, "", true, false, false), s63::kInvalidArgument);
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, folder("missing"), true, false, false), s63::kInvalidArgument);
    // The version field reads 03.00, which the reader does not support.
    home.writeFile("bad/SERIAL.ENC", "GBWK10-08   20080305BASE      03.00 01 02\x0B\x0D\x0A");
    home.writeFile("bad/ENC_ROOT/CATALOG.031", "never read");
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, folder("bad"), false, false, false), s63::kVersionNotSupported)
        << "a rejected SERIAL file ends the reading before the catalogue";
    home.writeFile("headeronly/README.TXT", "x");
    // In header-only mode a folder without a SERIAL file still returns 0 and counts as
    // authenticated. Callers that need to know whether one was read must look at SerialRead.
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, folder("headeronly"), false, false, true), 0);
    EXPECT_TRUE(manager.loadedMedium.Authenticated);
    EXPECT_FALSE(manager.loadedMedium.SerialRead);
}

TEST_F(MediaReaderTest, S63ExchangeSetSignedByTheSchemeScoresTen) {
    // Both certificates are installed, so the copies the medium brings can each find their match.
    // With the SA certificate alone the data-server point would be lost.
    manager.certificates = {installed(scheme().saCertificate(), "IHO"), installed(scheme().dataServerCertificate(), "PRIMAR")};
    const std::string set = writeSet("gb", aa500006());
    const S63_CD& m = manager.loadedMedium;
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, true, false, false), 0);
    EXPECT_FALSE(m.PlainS57) << "the SERIAL file decides";
    EXPECT_EQ(m.SerialPath, (fs::path(set) / "SERIAL.ENC").string());
    EXPECT_EQ(m.ExchangeSetRoot, (fs::path(set) / "ENC_ROOT").string() + "/");
    EXPECT_EQ(m.DataServer, "GB");
    EXPECT_EQ(m.Cells.size(), 3U);
    EXPECT_TRUE(m.SignedByIho);
    // The four reasons below add up to it: 7 + 1 + 1 + 1 = 10.
    EXPECT_EQ(m.Confidence, 10);
    EXPECT_EQ(ConfidenceText(m), "High (10)");
    EXPECT_EQ(reasons(m), (std::vector<std::string>{
                              "ENCs are signed by IHO, confirmed with trusted certificate. (+7)",
                              "Data Server certificate is provided and matches a trusted certificate. (+1)",
                              "Data is provided by a known data server. (+1)",
                              "IHO certificate is provided and matches trusted IHO certificate. (+1)"}));
    EXPECT_EQ(MediaSignerName(m), DataServerName(DataServerIndex("GB")));
    const auto lines = described();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "Starting import of " + MediaSignerName(m) + " BASE CD, Issue: WK50_26");
    EXPECT_EQ(lines[1], "Media contains 1 cells and 2 updates");

    const S63_BaseEntry entry = m.MakeBaseEntry();
    // The key joins the data server GB, the kind B and the volume number padded to two digits.
    EXPECT_EQ(entry.Key(), "GBB01");
    EXPECT_EQ(entry.ToLine(), "GB,WK50_26,20261215,B,1");

    // The plain reading of its ENC_ROOT lies inside an S-63 exchange set.
    EXPECT_EQ(ReadMediaContents(manager.loadedMedium, set + "/ENC_ROOT", true, false, false), s63::kNoChartData);
    // Header only: no signature rules.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, false, false, true), 0);
    EXPECT_TRUE(m.Cells.empty());
    // The 7 points for the signature fall away because no cell is read; the three single points
    // for the two certificates and the known data server remain.
    EXPECT_EQ(m.Confidence, 3);
}

// Scores of the rules: who signed, which certificates the medium brings, whether the code is known.
TEST_F(MediaReaderTest, ConfidenceScoresByRule) {
    const S63_PublicKey sa = installed(scheme().saCertificate(), "IHO");
    const S63_PublicKey primar = installed(scheme().dataServerCertificate(), "PRIMAR");
    const S63_PublicKey otherSa = installed(otherScheme().saCertificate(), "IHO");
    const S63_PublicKey otherPrimar = installed(otherScheme().dataServerCertificate(), "OTHER");
    // A copy that differs in the flag only, so the case that uses it shows that expiry alone stops
    // a certificate from verifying.
    S63_PublicKey expiredSa = sa;
    expiredSa.expired = true;
    // iho and primarOnMedium say which certificates the medium itself brings; certificates are the
    // installed ones.
    struct Case {
        const char* what;
        std::vector<S63_PublicKey> certificates;
        MediumCell::Fault fault;
        bool iho, primarOnMedium;
        std::string dataServer;
        int score;
        const char* text;
        int signerIndex;
    };
    // An installed data-server certificate is worth 4, so the third row gets 4 + 1 for the known
    // code GB = 5, and the fourth stays at 4 because Q7 is unknown. In the last row the missing
    // signatures cost 1 and the known code gives it back, hence 0. The signer index is the place
    // in the installed list, but it is also 0 where no installed certificate verified, so 0 alone
    // does not prove that the first one signed.
    const std::vector<Case> cases{
        {"SA signs, both certificates match, known code", {sa, primar}, MediumCell::Fault::kNone, true, true, "GB", 10, "High (10)", 0},
        {"only the medium's PRIMAR.CRT verifies", {otherSa}, MediumCell::Fault::kSelfSigned, false, true, "GB", 3, "Low (3)", 0},
        {"an installed data-server certificate verifies", {otherSa, primar}, MediumCell::Fault::kSelfSigned, false, false, "GB", 5,
         "Medium (5)", 1},
        {"the third installed certificate, unknown code", {otherSa, otherPrimar, primar}, MediumCell::Fault::kSelfSigned, false, false,
         "Q7", 4, "Medium (4)", 2},
        {"an expired installed SA verifies nothing", {expiredSa}, MediumCell::Fault::kNone, true, false, "GB", 1, "Low (1)", 0},
        {"no signature files at all", {sa}, MediumCell::Fault::kNoSignature, false, false, "GB", 0, "Low (0)", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeSetSpec spec = aa500006(c.fault);
        spec.ihoCertificate = c.iho;
        spec.dataServerCertificate = c.primarOnMedium;
        spec.dataServer = c.dataServer;
        // A new folder for each case, score0, score1 and so on, so that certificates or signature
        // files of an earlier case cannot stay behind and change the score.
        const std::string set = writeSet("score" + std::to_string(n++), spec);
        manager.certificates = c.certificates;
        ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, false, false, false), 0);
        EXPECT_EQ(manager.loadedMedium.Confidence, c.score);
        EXPECT_EQ(ConfidenceText(manager.loadedMedium), c.text);
        EXPECT_EQ(manager.loadedMedium.SignerIndex, c.signerIndex);
    }
    EXPECT_TRUE(manager.loadedMedium.SignatureFileMissing) << "the last case's last attempt found no signature file";
    // The unknown code's signer is named by the certificate that verified.
    const std::string set = writeSet("named", [&] {
        ExchangeSetSpec spec = aa500006(MediumCell::Fault::kSelfSigned);
        spec.dataServer = "Q7";
        // The medium brings no certificate of its own, so the signature can be verified by an
        // installed one only.
        spec.ihoCertificate = spec.dataServerCertificate = false;
        return spec;
    }());
    manager.certificates = {otherSa, otherPrimar, primar};
    // Renamed after reading the certificate, to show that the signer's name is taken from this
    // record's name and not from the certificate file, which was stored as PRIMAR.
    manager.certificates[2].name = "ACME";
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, false, false, false), 0);
    EXPECT_EQ(MediaSignerName(manager.loadedMedium), "ACME");
    EXPECT_EQ(reasons(manager.loadedMedium).front(), "ENCs are signed by ACME, confirmed with trusted certificate. (+4)");
}

TEST_F(MediaReaderTest, ConfidenceTextThresholds) {
    // The values sit on both sides of each limit: up to 3 is Low, 4 and 5 are Medium, and 6 or
    // more is High.
    const std::vector<std::pair<int, std::string>> cases{{-1, "Low (-1)"}, {3, "Low (3)"},    {4, "Medium (4)"},
                                                         {5, "Medium (5)"}, {6, "High (6)"}, {9, "High (9)"}};
    for (const auto& [score, text] : cases) {
        S63_CD m;
        m.Confidence = score;
        EXPECT_EQ(ConfidenceText(m), text);
    }
    // A medium that was never read and has no manager must be harmless to describe: the name is
    // empty and no reason lines are added.
    S63_CD unread;
    EXPECT_EQ(MediaSignerName(unread), "");
    std::vector<std::string> lines;
    DescribeConfidence(unread, &lines);
    EXPECT_TRUE(lines.empty()) << "no manager";
}

TEST_F(MediaReaderTest, ExpiredIhoCertificateOnTheMediumDoesNotMatch) {
    installSa();
    const std::string set = writeSet("expired", aa500006());
    // Has to come after writeSet, so that the expired certificate replaces the valid one the set
    // was written with. The installed copy stays valid.
    home.writeFile("expired/IHO.CRT", scheme().saCertificate(true));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, false, false, false), 0);
    EXPECT_FALSE(manager.loadedMedium.IhoCertificateMatches);
    EXPECT_EQ(reasons(manager.loadedMedium).back(), "IHO certificate is provided, but does not match trusted IHO certificate. (+0)");
}

TEST_F(MediaReaderTest, LinksOutOfTheFolderAreNotFollowed) {
    installSa();
    // The link target is a real, readable cell, so its absence from Cells can only come from where
    // it lies.
    home.writeFile("outside/AA500006.000", orveld::testing::readBinaryFile(s58("AA500006") / "ENC_ROOT/AA500006.000"));
    fs::create_directories(home.path() / "linked");
    fs::create_symlink(home.path() / "outside/AA500006.000", home.path() / "linked/AA500006.000");
    fs::copy_file(s58("AA500006") / "ENC_ROOT/AA500006.001", home.path() / "linked/AA500006.001");
    fs::create_directory_symlink(home.path() / "outside", home.path() / "linked/INFO");
    // A link that leads out does not fail the reading; the file is left out and the rest is read.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, folder("linked"), true, false, false), 0);
    EXPECT_EQ(manager.loadedMedium.Cells.count("AA500006.000"), 0U) << "the link leads out of the medium";
    EXPECT_EQ(manager.loadedMedium.Cells.count("AA500006.001"), 1U);
    // The outside folder does contain a file of this name, so the empty answer is not simply a
    // file that was not found.
    EXPECT_EQ(MediaInfoFile(folder("linked"), "AA500006.000"), "") << "INFO itself leads out";

    // A catalogue's cell folder that is a link out of the medium: its files are left out.
    const std::string set = writeSet("linkedset", aa500006());
    // This folder holds the first update, AA500006.001. It is moved out and replaced by a link at
    // the same path, so the catalogue's path still leads to the unchanged files and only their
    // real place differs.
    const fs::path cellFolder = fs::path(set) / "ENC_ROOT/AA/AA500006/1/1";
    fs::rename(cellFolder, home.path() / "outside/1");
    fs::create_directory_symlink(home.path() / "outside/1", cellFolder);
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, set, false, false, false), 0);
    EXPECT_EQ(manager.loadedMedium.Cells.count("AA500006.001"), 0U);
    // The base cell and the second update remain; losing one folder does not cost the others.
    EXPECT_EQ(manager.loadedMedium.Cells.size(), 2U);

    // A link that stays inside is followed.
    fs::create_symlink(home.path() / "linked/AA500006.001", home.path() / "linked/AA500006.002");
    // The new .002 is a link to the .001 file beside it. It is counted under the name of the link,
    // not that of its target.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, folder("linked"), true, false, false), 0);
    EXPECT_EQ(manager.loadedMedium.Cells.count("AA500006.002"), 1U);
}

TEST_F(MediaReaderTest, LooseFilesOverTheCapAreLeftOutUnread) {
    fs::create_directories(home.path() / "big");
    fs::copy_file(s58("AA500006") / "ENC_ROOT/AA500006.000", home.path() / "big/AA500006.000");
    {
        // The inner block closes the stream before the file is resized; it only has to create the
        // empty file.
        std::ofstream huge(home.path() / "big/AA500007.000", std::ios::binary);
    }
    // One byte over the limit, the smallest size that must be left out.
    fs::resize_file(home.path() / "big/AA500007.000", kMaxLooseMediaFileBytes + 1);   // sparse: no disk used
    // The oversized file does not make the reading fail: the result is 0 and the small cell beside
    // it is kept.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, folder("big"), true, false, false), 0);
    EXPECT_EQ(manager.loadedMedium.Cells.size(), 1U);
    EXPECT_EQ(manager.loadedMedium.Cells.count("AA500007.000"), 0U);
}

TEST_F(MediaReaderTest, DescriptionsByMediumKind) {
    // Nothing is read from disk here. The fields are set by hand, step by step, and each
    // description shows which of them it depends on.
    S63_CD& m = manager.loadedMedium;
    EXPECT_TRUE(described().empty()) << "nothing read";
    // Until this is set, DescribeMedia adds no lines at all.
    m.Authenticated = true;
    m.Aio = true;
    // With no issue set the text ends in "Unencrypted"; once there is an issue, that takes its
    // place.
    EXPECT_EQ(described().front(), "Starting import of UKHO Admiralty Information Overlay (AIO), Unencrypted");
    m.Issue = "WK07_26";
    EXPECT_EQ(described().front(), "Starting import of UKHO Admiralty Information Overlay (AIO), Issue: WK07_26");
    m.Aio = false;
    // Aio is switched off first so that this description comes from the NavStick flag alone. The
    // medium's usual text then moves into the brackets.
    m.NavStick = true;
    m.DataServer = "GB";
    m.ExchangeSetType = "UPDATE";
    EXPECT_EQ(described(), std::vector<std::string>{"Starting import of Davodo ENC NavStick (" + MediaSignerName(m) +
                                                    " UPDATE CD, Issue: WK07_26)"})
        << "no count line";
    m.NavStick = false;
    m.CellCount = 120;
    // Indexing the map creates 155 empty entries, all named .000. The 35 updates are therefore not
    // counted by extension but are the remainder, 155 entries less the CellCount of 120.
    for (int i = 0; i < 155; ++i) m.Cells["GB" + std::to_string(100000 + i) + ".000"];
    EXPECT_EQ(described().back(), "Media contains 120 cells and 35 updates");
}

}  // namespace
}  // namespace orveld
