/*
 * Decides whether a new cell file may follow the one already installed, and gives the operator
 * text for the verdict. VerifyCellSequence answers header-only cases first, then checks that both
 * records are complete, reduces them to comparable values and applies the sequence rules. The
 * rules run in a fixed order and the first one broken sets the code, so moving a test changes
 * which message is shown.
 */
#include "chartprogram/S63Loader/UpdateSequence.h"

#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/S63Loader/S63Utils.h"

#include <cctype>

namespace orveld {

namespace {

// The values compared: numbers as they are, dates as "yyyymmdd" texts (empty when unset).
struct Compared {
    // Empty means that there is no present record; rules() can rely on this because complete() has
    // already demanded a name from any record that exists.
    std::string name;
    std::string extension;
    int edition = 0;
    int update = 0;
    int baseEdition = 0;
    int baseUpdate = 0;
    std::string issue;
    std::string applied;
};

// Without the special case an unset date would become "18991231" and compare as a real, very early
// day. The fixed-width text makes string order equal date order, and any time of day is left out.
std::string dateText(double date) { return date == kUnsetDate ? std::string() : FormatS63Date(date); }

Compared compared(const S57_VerifyData* d) {
    Compared c;
    if (d == nullptr) return c;   // a missing present record: empty texts, numbers 0
    c.name = d->Name;
    c.extension = d->Extension;
    c.edition = d->Edition;
    c.update = d->Update;
    c.baseEdition = d->BaseEdition;
    c.baseUpdate = d->BaseUpdate;
    c.issue = dateText(d->IssueDate);
    c.applied = dateText(d->UpdateDate);
    return c;
}

bool extensionIsNumber(const std::string& ext) {
    if (ext.empty()) return false;
    for (char ch : ext)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

// UpdateDate is not required here because its rule depends on the file: rules() demands it for a
// "000" base file and forbids it for an update.
bool complete(const S57_VerifyData& d) {
    return !d.Name.empty() && extensionIsNumber(d.Extension) && d.Edition >= 0 && d.Update >= 0 &&
           d.IssueDate != kUnsetDate;
}

int rules(const Compared& p, const Compared& n) {
    if (n.extension == "000") {
        // A new base file: a new edition or a re-issue.
        if (n.edition == 0 || n.applied.empty()) return -1002;
        if (n.issue < n.applied) return -1002;
        if (!p.name.empty()) {
            if (n.edition < p.edition) return -2003;
            // With a base of edition 3, update 5, a base file of edition 3, update 2 is older and
            // gives -2001. Without a present record these comparisons are skipped.
            if (n.edition == p.baseEdition && n.update < p.baseUpdate) return -2001;
            if (p.name != n.name) return -1004;
        }
    } else {
        // A new update file.
        if (p.name.empty()) return -1000;
        if (n.edition < p.edition) return -2003;
        // Lower editions have already returned, so this catches a higher one: the update belongs
        // to an edition that is not installed.
        if (n.edition != p.edition) return -1103;
        if (n.update <= p.update) return -2001;
        // With update 4 present, 5 passes, 6 gives -1001, and 4 has already given -2001. The sum
        // is done in long long so that the largest int cannot overflow.
        if (static_cast<long long>(n.update) > static_cast<long long>(p.update) + 1) return -1001;
        const auto ext = ParseS63Number(n.extension);
        if (!ext || *ext != static_cast<long long>(p.update) + 1) return -1000;
        if (!n.applied.empty()) return -1002;
        if (p.extension == "000") {
            // Directly after a base file the update is measured against the date up to which that
            // base was updated, later against the previous update's issue date.
            if (n.issue < p.applied) return -1002;
        } else if (n.issue < p.issue) {
            return -1002;
        }
        if (p.name != n.name) return -1004;
    }
    // Only base files get this far with equal values, because a repeated update has already
    // returned -2001.
    if (p.name == n.name && p.extension == n.extension && p.edition == n.edition && p.update == n.update &&
        p.issue == n.issue && p.applied == n.applied)
        return -3000;
    return 0;
}

}  // namespace

int VerifyCellSequence(S63Manager* /*manager*/, const S57_VerifyData* present, const S57_VerifyData* newer) {
    try {
        if (newer == nullptr) return -3;
        // Must precede the completeness check, so that a cancellation (edition 0) or the next
        // edition is reported even when other fields are missing. Other header-only updates go on
        // to the normal rules.
        if (newer->HeaderOnly && newer->Extension != "000") {
            if (newer->Edition == 0) return 2;
            if (present != nullptr && static_cast<long long>(newer->Edition) ==
                                          static_cast<long long>(present->Edition) + 1)
                return 1;
        }
        if (!complete(*newer)) return -4;
        // A missing present record is allowed, for a first load; one that exists but is incomplete
        // is not.
        if (present != nullptr && !complete(*present)) return -5;
        return rules(compared(present), compared(newer));
    } catch (...) {
        return -2;
    }
}

std::string S57VerificationText(int code) {
    switch (code) {
    case 2: return "This is a cell cancellation update";
    case 1: return "INFO: New edition is available";
    case 0: return "Success";
    case -1: return "Undefined verification error";
    case -2: return "An exception occured during S57 verification";
    case -3: return "Invalid argument";
    case -4: return "New cell information missing or incorrect";
    case -5: return "Present cell information missing or incorrect";
    case -1000: return "[S58-1000] File extension is out of sequence";
    case -1001: return "[S58-1001] Update number is out of sequence";
    case -1002: return "[S58-1002] Improper usage of file extension, EDTN, UPDN, UADT and/or ISDT";
    case -1003: return "[S58-1003] Edition number is out of sequence";
    case -1004: return "[S58-1004] File names of base set and re-issue are different";
    // Shows the same S58 number as -1003, but keeps its own code so that the text can point to the
    // newer edition.
    case -1103:
        return "[S58-1003] Update edition number is out of sequence. A newer edition of this ENC is available.";
    case -2000:
    case -2001:
    case -2003: return "A more recent cell has already been loaded";
    case -3000: return "The data set has been loaded previously";
    default: return "Uknown error";
    }
}

}  // namespace orveld
