/*
 * Checks the rules that decide whether a cell file may follow what is already installed, and the
 * texts logged for the outcomes. Each row of a table holds the present record, if there is one,
 * the new record and the expected code; a loop passes both to VerifyCellSequence. Zero lets the
 * file through, 1 and 2 mark the special header-only updates, and negative codes refuse it. The
 * first argument is null throughout, so the outcome rests on the two records alone.
 */
#include "chartprogram/S63Loader/UpdateSequence.h"

#include "chartprogram/S63Loader/S63Records.h"

#include <gtest/gtest.h>

#include <optional>

namespace orveld {
namespace {

// Splits the number by division: 20080315 gives 2008, then 200803 % 100 = 3, then 15. The day must
// exist, as the optional is dereferenced unchecked.
double day(int yyyymmdd) { return *EncodeS63Date(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

// A date of 0 leaves the field at its unset default; passing it to day() would dereference an
// empty optional.
S57_VerifyData record(const char* name, const char* ext, int edition, int update, int issue, int applied = 0) {
    S57_VerifyData d;
    d.Name = name;
    d.Extension = ext;
    d.Edition = edition;
    d.Update = update;
    if (issue) d.IssueDate = day(issue);
    if (applied) d.UpdateDate = day(applied);
    return d;
}

// An empty present stands for a cell that is not installed yet.
struct Case {
    const char* what;
    std::optional<S57_VerifyData> present;
    S57_VerifyData newer;
    int expected;
};

TEST(VerifyCellSequence, Table) {
    // The usual present state, edition 4 at update 2. The update rows compare it with variations
    // of file 003, update 3, issued 15 March 2008.
    const S57_VerifyData p002 = record("GB100001", "002", 4, 2, 20080301);
    // A base file already at update 2, with the edition and update it started from kept in
    // BaseEdition and BaseUpdate.
    S57_VerifyData installed = record("GB100001", "000", 4, 2, 20080301, 20080301);
    installed.BaseEdition = 4;
    installed.BaseUpdate = 0;
    // Edition 0 in a header-only update file means cancellation. The record has no issue date,
    // which otherwise gives -4, so the result 2 also shows that this test comes before the one for
    // completeness.
    S57_VerifyData cancel = record("GB100001", "003", 0, 3, 0);
    cancel.HeaderOnly = true;
    // A higher edition with update 0 in a header-only update file announces that edition. It too
    // passes without an issue date.
    S57_VerifyData nextEdition = record("GB100001", "003", 5, 0, 0);
    nextEdition.HeaderOnly = true;
    // Like the cancellation but with extension 000, which makes it a base file, and there edition
    // 0 is refused.
    S57_VerifyData headerOnlyBase = record("GB100001", "000", 0, 0, 20080301, 20080301);
    headerOnlyBase.HeaderOnly = true;

    // A base file may not be issued before its own application date: 1 March against 2 March gives
    // -1002, equal dates pass. The first update is measured against the application date of the
    // base, so with 10 March an issue on 5 March fails and one on 10 March passes. Extension and
    // update number are checked separately: 003 with update 4 after 002 with update 2 gives -1001,
    // and 005 with update 3 gives -1000.
    const Case cases[] = {
        // New base files.
        {"first base", std::nullopt, record("GB100001", "000", 4, 0, 20080301, 20080301), 0},
        {"base issued before its application date", std::nullopt, record("GB100001", "000", 4, 0, 20080301, 20080302), -1002},
        {"base without application date", std::nullopt, record("GB100001", "000", 4, 0, 20080301), -1002},
        {"base of edition 0", std::nullopt, record("GB100001", "000", 0, 0, 20080301, 20080301), -1002},
        {"header-only base of edition 0 is no cancellation", std::nullopt, headerOnlyBase, -1002},
        {"older edition than installed", installed, record("GB100001", "000", 3, 0, 20090101, 20090101), -2003},
        {"re-issue older than the installed base update", [] {
             // The installed cell started from update 2, so a base at update 1 of the same edition
             // is refused although its dates are later.
             S57_VerifyData p = record("GB100001", "001", 4, 1, 20080301);
             p.BaseEdition = 4;
             p.BaseUpdate = 2;
             return p;
         }(), record("GB100001", "000", 4, 1, 20090101, 20090101), -2001},
        {"re-issue under another name", installed, record("GB100002", "000", 5, 0, 20090101, 20090101), -1004},
        {"new edition", installed, record("GB100001", "000", 5, 0, 20090101, 20090101), 0},
        {"same base again", record("GB100001", "000", 4, 0, 20080301, 20080301),
         record("GB100001", "000", 4, 0, 20080301, 20080301), -3000},
        // New update files.
        {"next update", p002, record("GB100001", "003", 4, 3, 20080315), 0},
        {"update skipping one", p002, record("GB100001", "003", 4, 4, 20080315), -1001},
        {"update already applied", p002, record("GB100001", "003", 4, 2, 20080315), -2001},
        {"extension out of step", p002, record("GB100001", "005", 4, 3, 20080315), -1000},
        {"update with an application date", p002, record("GB100001", "003", 4, 3, 20080315, 20080315), -1002},
        {"update issued before the present one", p002, record("GB100001", "003", 4, 3, 20080201), -1002},
        {"update of an older edition", p002, record("GB100001", "003", 3, 3, 20080315), -2003},
        {"update of a newer edition", p002, record("GB100001", "003", 5, 3, 20080315), -1103},
        {"update of another cell", p002, record("GB100002", "003", 4, 3, 20080315), -1004},
        {"update without anything present", std::nullopt, record("GB100001", "001", 4, 1, 20080315), -1000},
        {"first update after the base: issue against the base's application date",
         record("GB100001", "000", 4, 0, 20080301, 20080310), record("GB100001", "001", 4, 1, 20080305), -1002},
        {"first update after the base", record("GB100001", "000", 4, 0, 20080301, 20080310),
         record("GB100001", "001", 4, 1, 20080310), 0},
        {"same update again", p002, p002, -2001},
        // Header-only updates come before everything else.
        {"cancellation", p002, cancel, 2},
        {"cancellation without anything present", std::nullopt, cancel, 2},
        {"next edition announced", p002, nextEdition, 1},
        {"header-only update of no special kind", p002, [] {
             // Neither edition nor update is 0, so the record is no cancellation or announcement
             // and the normal sequence rules accept it.
             S57_VerifyData n = record("GB100001", "003", 4, 3, 20080315);
             n.HeaderOnly = true;
             return n;
         }(), 0},
        // Incomplete records.
        {"new without name", std::nullopt, record("", "000", 4, 0, 20080301, 20080301), -4},
        {"new extension not a number", std::nullopt, record("GB100001", "TXT", 4, 0, 20080301, 20080301), -4},
        {"new without issue date", std::nullopt, record("GB100001", "000", 4, 0, 0, 20080301), -4},
        {"new edition -1", std::nullopt, record("GB100001", "000", -1, 0, 20080301, 20080301), -4},
        {"present without issue date", record("GB100001", "002", 4, 2, 0), record("GB100001", "003", 4, 3, 20080315), -5},
        {"present update -1", record("GB100001", "002", 4, -1, 20080301), record("GB100001", "003", 4, 3, 20080315), -5},
    };
    // The optional becomes a pointer into the table, or null when nothing is present.
    for (const auto& c : cases)
        EXPECT_EQ(VerifyCellSequence(nullptr, c.present ? &*c.present : nullptr, &c.newer), c.expected) << c.what;
    EXPECT_EQ(VerifyCellSequence(nullptr, &p002, nullptr), -3);
}

// Texts are compared letter by letter, so a change in spelling alone fails the test.
TEST(S57VerificationText, TextsAsLogged) {
    EXPECT_EQ(S57VerificationText(2), "This is a cell cancellation update");
    EXPECT_EQ(S57VerificationText(1), "INFO: New edition is available");
    EXPECT_EQ(S57VerificationText(0), "Success");
    EXPECT_EQ(S57VerificationText(-2), "An exception occured during S57 verification");
    EXPECT_EQ(S57VerificationText(-1003), "[S58-1003] Edition number is out of sequence");
    EXPECT_EQ(S57VerificationText(-1103),
              "[S58-1003] Update edition number is out of sequence. A newer edition of this ENC is available.");
    EXPECT_EQ(S57VerificationText(-2000), "A more recent cell has already been loaded");
    // Both codes, for an update already applied and for an older edition, share one text.
    EXPECT_EQ(S57VerificationText(-2001), S57VerificationText(-2003));
    EXPECT_EQ(S57VerificationText(-3000), "The data set has been loaded previously");
    EXPECT_EQ(S57VerificationText(12), "Uknown error");
}

}  // namespace
}  // namespace orveld
