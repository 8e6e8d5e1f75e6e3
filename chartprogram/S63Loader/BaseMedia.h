// Records of S-63 base media: which BASE media are installed (bases.dat in the S63SYS folder) and which
// base media an UPDATE medium requires (its INFO/STATUS.LST), with the check that finds required base
// media not yet installed.
//
// bases.dat line:   GB,WK12-05,20050321,B,1            data server, issue, date, kind (B or M), volume
// STATUS.LST line:  B1,GB,WK12_05,'Base Media Disc 1',20050321
//                   kind and volume, data server, issue ("_" read as "-"), title (quoted or not), date
// Keys: the first two characters of the data server, the kind and the volume as two digits (GBB01); an
// entry that cannot form a key gets "??B00".
//
// Thread safety: plain values; the loader touches them from one thread at a time.
//
// Example:
//   S63_BaseListing installed;
//   installed.Load(basesDatPath);
//   std::vector<std::string> missing;
//   installed.MissingBases(medium.StatusList, missing, {"B1", "B2"});
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

struct S63_BaseEntry {
    std::string DataServer;
    std::string Issue;        // at most 10 characters in both files
    double Date = 0;          // a whole day (platform date value)
    std::string Kind = "B";   // "B" single base medium, "M" base volume of a multi-volume set, "U" update
    int Volume = 0;
    std::string Title;        // only STATUS.LST carries it

    [[nodiscard]] std::string Key() const;
    [[nodiscard]] bool IsValid() const;
    // One bases.dat line; empty when the entry cannot be written as one.
    [[nodiscard]] std::string ToLine() const;
    // Fill from one bases.dat line: 0; -2 shorter than 23 characters; -57 a broken rule; -3 a date that is
    // no calendar day. Fields read before a failure keep their values.
    [[nodiscard]] int FromLine(std::string_view line);
    // Fill from one STATUS.LST entry line: 0; -2 shorter than 25 characters; -58 a broken rule; -3.
    [[nodiscard]] int FromStatusLine(std::string_view line);
};

struct S63_BaseListing {
    std::map<std::string, S63_BaseEntry> Entries;   // by key, byte order
    bool Loaded = false;                            // a STATUS.LST was read completely

    // Replaces the content by a STATUS.LST: 0 (Loaded set); 4 no such file (listing untouched); -2 empty
    // path; -58 bad header or line, or no entry (entries before the bad line kept); -3.
    [[nodiscard]] int ReadStatusList(const std::string& path);
    // Replaces the content by a bases.dat: 0; -2 no such file (untouched) or a line under 23 characters;
    // -57 unreadable or a bad line (entries before it kept); -3.
    [[nodiscard]] int Load(const std::string& path);
    // Writes every entry as a bases.dat line (key order, CR LF) by temporary file and rename, so a failed
    // save keeps the old file: 0, -57.
    [[nodiscard]] int Save(const std::string& path) const;
    // A copy of the entry under key, or a fresh entry.
    [[nodiscard]] S63_BaseEntry Find(const std::string& key) const;
    // Stores a valid entry under its key (replacing one there); false for an entry that is not valid.
    bool Add(const S63_BaseEntry& entry);
    // Fills missing with the titles of the required entries not installed (by this listing) whose names
    // (kind and volume, "B1") are in names; true when none is missing.
    bool MissingBases(const S63_BaseListing& required, std::vector<std::string>& missing,
                      const std::set<std::string>& names) const;
};

// Entries whose DataServer equals code exactly.
[[nodiscard]] int CountMapValuesEqual(const S63_BaseListing& listing, std::string_view code);

}  // namespace orveld
