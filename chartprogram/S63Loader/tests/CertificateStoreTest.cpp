/*
 * Fills a temporary certificate store with certificates, key texts and mark files, then checks
 * what LoadCertificate and LoadInstalledCertificates return and what they leave in the manager's
 * list. A certificate counts as usable when its file, its loaded mark and its trust mark agree.
 * The tests change one of these at a time, or the names and folders around them. Failed loads
 * matter as much as good ones, since they too leave an entry in the list.
 */
#include "chartprogram/S63Loader/CertificateStore.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::S63Scheme;

// Generated once and shared by the tests of this file, so certificates and key texts made at
// different moments belong to the same keys. The unnamed namespace keeps this set apart from the
// one in CellSignatureTest.
const S63Scheme& scheme() {
    static const S63Scheme s = S63Scheme::generate();
    return s;
}

class CertificateStoreTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Built from home, so home must be declared before it.
    fs::path store = home.path() / "S63SYS" / "CERT";
    S63Manager manager;

    void SetUp() override { fs::create_directories(store); }
    void install(const std::string& name, const std::string& der, bool trusted) {
        S63Scheme::installCertificate(store, name, der, trusted);
    }
    // Returns a pointer into the manager's vector, or null when the name is absent. It is good
    // until the next load, which may move the entries.
    const S63_PublicKey* find(const std::string& name) const {
        for (const auto& k : manager.certificates)
            if (k.name == name) return &k;
        return nullptr;
    }
};

TEST_F(CertificateStoreTest, InstalledAndTrustedCertificatesAreUsable) {
    install("IHO", scheme().saCertificate(), true);
    install("PRIMAR", scheme().dataServerCertificate(), true);
    EXPECT_EQ(CertificateStoreFolder(), store);
    EXPECT_EQ(LoadCertificate(manager, "IHO"), 0);
    EXPECT_EQ(LoadCertificate(manager, "PRIMAR"), 0);
    ASSERT_EQ(manager.certificates.size(), 2U);
    const auto& sa = manager.certificates[0];
    EXPECT_EQ(sa.name, "IHO");
    EXPECT_TRUE(sa.valid && sa.loaded && sa.trusted);
    EXPECT_FALSE(sa.expired || sa.keyTextError);
    EXPECT_EQ(sa.p, scheme().sa.p());
}

TEST_F(CertificateStoreTest, StatesGiveTheirCodes) {
    // Each row is run for the SA and for another certificate, which differ in their codes but not
    // in their flags. Loaded and trusted are separate: an untrusted certificate still ends as
    // loaded, and so does one with a damaged key text, while an expired one does not, even with
    // both marks in place.
    const struct {
        const char* what;
        bool installed;
        bool trusted;
        bool expired;
        const char* keyText;   // N.TXT, or null for none
        const char* trustMark; // replaces N.TRUSTED when given
        int sa;
        int other;
        bool loaded;
    } cases[] = {
        {"nothing installed", false, false, false, nullptr, nullptr, -25, -23, false},
        {"installed, not trusted", true, false, false, nullptr, nullptr, -42, -43, true},
        {"trusted", true, true, false, nullptr, nullptr, 0, 0, true},
        {"expired", true, true, true, nullptr, nullptr, -48, -47, false},
        {"damaged key text", true, true, false, "// BIG p\r\n12\r\n", nullptr, -51, -22, true},
        {"good key text", true, true, false, "", nullptr, 0, 0, true},
        {"trust mark in lower case", true, false, false, nullptr, "lower", -42, -43, true},
    };
    for (const auto& c : cases) {
        for (const bool isSa : {true, false}) {
            // The store is emptied and a new manager is used in each round, so no mark or entry
            // carries over from the row before.
            fs::remove_all(store);
            fs::create_directories(store);
            S63Manager m;
            const std::string name = isSa ? "IHO" : "PRIMAR";
            const std::string der = isSa ? scheme().saCertificate(c.expired) : scheme().dataServerCertificate(c.expired);
            if (c.installed) install(name, der, c.trusted);
            // Null writes no key text. An empty text is replaced by a well-formed one built from
            // the certificate's own key, which can't stand in the table because the keys are
            // generated at run time.
            if (c.keyText)
                orveld::testing::writeBinaryFile(store / (name + ".TXT"),
                                                 *c.keyText ? c.keyText : keyText(isSa ? scheme().sa : scheme().dataServer));
            // A check value of digits only reads the same in lower case and is then a good trust mark (the
            // generated keys make such a value about once in 40 runs).
            bool markUnchanged = false;
            // Just the presence of this field counts; the mark itself is derived from the
            // certificate below. The row installs without trust, so the file written here is the
            // one trust mark in the store.
            if (c.trustMark) {
                const std::string exact = orveld::testing::crcText(der);
                std::string mark = exact;
                for (char& ch : mark) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                markUnchanged = mark == exact;
                orveld::testing::writeBinaryFile(store / (name + ".TRUSTED"), mark);
            }
            EXPECT_EQ(LoadCertificate(m, name), markUnchanged ? 0 : isSa ? c.sa : c.other) << c.what << " " << name;
            // One entry appears even when nothing was installed, so callers must look at the flags
            // and not just at whether the name is listed.
            ASSERT_EQ(m.certificates.size(), 1U);
            EXPECT_EQ(m.certificates[0].name, name);
            EXPECT_EQ(m.certificates[0].loaded, c.loaded) << c.what;
            EXPECT_EQ(m.certificates[0].expired, c.expired) << c.what;
        }
    }
}

TEST_F(CertificateStoreTest, AReplacedCertificateFileClearsEverything) {
    install("IHO", scheme().saCertificate(), true);
    install("PRIMAR", scheme().dataServerCertificate(), true);
    ASSERT_EQ(LoadCertificate(manager, "IHO"), 0);
    ASSERT_EQ(LoadCertificate(manager, "PRIMAR"), 0);
    const S63Scheme other = S63Scheme::generate();
    // Just the certificate files are replaced. The marks still hold the check values of the old
    // ones, so neither certificate may keep the trust given to its predecessor.
    orveld::testing::writeBinaryFile(store / "IHO.CRT", other.saCertificate());
    orveld::testing::writeBinaryFile(store / "PRIMAR.CRT", other.dataServerCertificate());
    EXPECT_EQ(LoadCertificate(manager, "IHO"), -25);
    EXPECT_EQ(LoadCertificate(manager, "PRIMAR"), -23);
    // The old entries are reset in place, not removed or doubled. Flags and key values must both
    // go, or a key from the replaced file could still be used.
    ASSERT_EQ(manager.certificates.size(), 2U);
    for (const auto& k : manager.certificates) {
        EXPECT_FALSE(k.valid || k.loaded || k.trusted || k.expired || k.keyTextError) << k.name;
        EXPECT_TRUE(k.p.empty() && k.y.empty()) << k.name;
    }
}

TEST_F(CertificateStoreTest, TheSchemeAdministratorGoesFirst) {
    install("IHO", scheme().saCertificate(), true);
    install("PRIMAR", scheme().dataServerCertificate(), true);
    install("UKHO", scheme().dataServerCertificate(), false);
    // IHO is loaded last on purpose: it must still end at index 0, while the others keep the order
    // in which they were loaded.
    EXPECT_EQ(LoadCertificate(manager, "PRIMAR"), 0);
    EXPECT_EQ(LoadCertificate(manager, "UKHO"), -43);
    EXPECT_EQ(LoadCertificate(manager, "IHO"), 0);
    ASSERT_EQ(manager.certificates.size(), 3U);
    EXPECT_EQ(manager.certificates[0].name, "IHO");
    EXPECT_EQ(manager.certificates[1].name, "PRIMAR");
    EXPECT_EQ(manager.certificates[2].name, "UKHO");
    // Reloading replaces in place.
    EXPECT_EQ(LoadCertificate(manager, "IHO"), 0);
    EXPECT_EQ(LoadCertificate(manager, "UKHO"), -43);
    EXPECT_EQ(manager.certificates.size(), 3U);
    EXPECT_EQ(manager.certificates[0].name, "IHO");
    EXPECT_EQ(manager.certificates[2].name, "UKHO");
}

TEST_F(CertificateStoreTest, NamesAndFoldersInAnyLetterCase) {
    // SetUp made the upper-case folder. It has to go, so that the lower-case one is the sole
    // match.
    fs::remove_all(home.path() / "S63SYS");
    const fs::path lower = home.path() / "s63sys" / "cert";
    fs::create_directories(lower);
    const std::string der = scheme().saCertificate();
    orveld::testing::writeBinaryFile(lower / "iho.crt", der);
    orveld::testing::writeBinaryFile(lower / "Iho.Loaded", orveld::testing::crcText(der));
    // Just the first line of a mark is compared; the text after the line break must not spoil it.
    orveld::testing::writeBinaryFile(lower / "IHO.trusted", orveld::testing::crcText(der) + "\r\nmore");
    EXPECT_EQ(CertificateStoreFolder(), lower);
    EXPECT_EQ(LoadCertificate(manager, "IHO"), 0);
}

TEST_F(CertificateStoreTest, RefusesNamesThatLeaveTheStore) {
    // A real certificate one level above the store, where "../X" would lead. The name has to be
    // refused before a file is looked for.
    orveld::testing::writeBinaryFile(home.path() / "S63SYS" / "X.CRT", scheme().saCertificate());
    EXPECT_EQ(LoadCertificate(manager, ""), -2);
    EXPECT_EQ(LoadCertificate(manager, "../X"), -2);
    EXPECT_EQ(LoadCertificate(manager, "..\\X"), -2);
    EXPECT_EQ(LoadCertificate(manager, ".."), -2);
    // A refused name adds no entry, unlike a load that fails on the certificate's state.
    EXPECT_TRUE(manager.certificates.empty());
}

TEST_F(CertificateStoreTest, LoadInstalledCertificatesCollectsFailures) {
    install("IHO", scheme().saCertificate(), false);   // loaded separately: never listed
    install("PRIMAR", scheme().dataServerCertificate(), true);
    install("AAA", scheme().dataServerCertificate(true), true);   // expired
    install("ZZZ", scheme().dataServerCertificate(), false);      // not trusted
    // Makes a folder whose name ends like a loaded mark. It must be neither loaded nor reported as
    // a failure.
    orveld::testing::writeBinaryFile(store / "sub.LOADED" / "x", "a folder named like a mark");
    std::string errors = "earlier\n";
    // The call goes on after a failure: AAA fails with -47, yet PRIMAR is loaded and the result is
    // ZZZ's -43.
    EXPECT_EQ(LoadInstalledCertificates(manager, errors), -43);
    // Failures are appended as "name: text" lines, so what the caller had collected before stays
    // in front.
    EXPECT_EQ(errors, "earlier\nAAA: " + S63ResultText(-47) + "\nZZZ: " + S63ResultText(-43) + "\n");
    // PRIMAR plus the two failures, which stay listed with their states.
    ASSERT_EQ(manager.certificates.size(), 3U);
    EXPECT_EQ(find("IHO"), nullptr);
    ASSERT_NE(find("PRIMAR"), nullptr);
    EXPECT_TRUE(find("PRIMAR")->trusted);

    S63Manager empty;
    std::string none;
    // A missing store folder counts as nothing installed: the result is 0 and no text is added.
    fs::remove_all(store);
    EXPECT_EQ(LoadInstalledCertificates(empty, none), 0);
    EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace orveld
