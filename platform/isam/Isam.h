// The ISAM layer of the object database: keyed record files ("file sets") over SQLite, in place of the
// ISAM engine that the chart program and the repair tools call. A file set is two files named from the
// set's name:
//   <name>.dat  an SQLite database holding the set's definition and its records, byte for byte as the
//               callers lay them out; a record's position is its row id.
//   <name>.idx  an SQLite database holding each index of the set as order-preserving key bytes mapped
//               to record positions. It is derived data: RebuildIFile makes it again from the .dat, and
//               a missing, unreadable or stale one is rebuilt when the set is opened.
// An open set is one SQLite connection with the .dat as its main database and the .idx attached, so each
// write is one transaction over both files. In WAL mode SQLite commits the two files one after the other;
// a generation stamp, one higher in both files with every transaction, tells a reopen whether they were
// committed apart (a crash between the two), and the index file is then rebuilt from the records, so a
// process killed during a write loses at most that write. A begin/commit bracket
// (IsamBeginTransaction/IsamCommitTransaction) lets bulk writers commit once; a write checks its unique
// keys and lengths before it stays, so a write refused for them leaves the others of the bracket, while
// one that fails half-way in the file itself marks the bracket, which is then rolled back as a whole.
// The side files of SQLite (-wal, -shm) belong to the set: removing or replacing a set file removes
// them with it.
//
// Keys: every keyed call takes the key in the index's form, made by IsamMakeKey from the key's segments
// laid out one after the other as they stand in the record: integer segments (mode 8) are ordered as
// signed integers, text segments (mode 2) compared upper-cased (ASCII) and ended at their first zero
// byte. A key of an index that allows duplicates is 4 bytes longer; the engine fills those bytes with
// the record's position so each stored key is unique.
//
// Each data file has one current record: a successful read makes its record current; next and previous
// in any index step from the current record's key in that index; rewrite, delete and the
// variable-length reads act on it. A failed read leaves the caller's buffer as it was. Readers never
// copy more than the record holds nor more than the caller's buffer takes.
//
// Status: every call returns a 16-bit status: 0 success, 2 a unique key exists already, other codes
// below. After a failure IsamLastError() tells the SQLite code, the status, the file number and whether
// the disk was full. A write that finds no room fails as a whole and leaves the records as they were;
// an index file left behind by it is made again by the next write once there is room.
//
// Thread safety: one process-wide engine, used from one thread (the main thread of the chart program);
// no call takes a lock.
//
// Example:
//   isam::InitISAM(18, 20, 8);
//   isam::SetDefinition points = ...;            // name "Data_A/point", data file 4, index 5
//   if (isam::IsamOpenSet(points) != 0 && isam::RebuildIFile(points) == 0) isam::IsamOpenSet(points);
//   std::uint8_t key[6] = {...owner LE..., ...sequence LE...};
//   isam::IsamMakeKey(5, key);
//   std::array<std::uint8_t, 38> record;
//   for (auto s = isam::IsamFirstAtOrAfter(5, key, record); s == 0; s = isam::IsamNextRecord(5, record)) { ... }
//   isam::CloseISAM();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::isam {

using Status = std::int16_t;

namespace status {
inline constexpr Status kOk = 0;
inline constexpr Status kDuplicateKey = 2;         // a unique key exists already
inline constexpr Status kCannotOpen = 12;          // a file would not open (missing, damaged, locked)
inline constexpr Status kCannotCreate = 18;
inline constexpr Status kFileExists = 19;          // create refused: a sound data file is in the way
inline constexpr Status kBadDefinition = 20;       // the set definition is inconsistent
inline constexpr Status kBadFileNumber = 22;       // outside 0..files-1
inline constexpr Status kFileNotOpen = 26;         // no open file has that number
inline constexpr Status kReadError = 36;
inline constexpr Status kWriteError = 37;
inline constexpr Status kFileNumberInUse = 46;
inline constexpr Status kAlreadyInitialised = 60;
inline constexpr Status kNotInitialised = 61;
inline constexpr Status kNoCurrentRecord = 100;
inline constexpr Status kNotFound = 101;           // no such key, or past the end of an index
inline constexpr Status kBadParameter = 116;
inline constexpr Status kBufferTooSmall = 153;
inline constexpr Status kBadRecord = 160;          // a stored record of the wrong length
inline constexpr Status kIndexMismatch = 161;      // an index entry that names no matching record
inline constexpr Status kSetInUse = 162;           // rebuild or compact of a set that is open
inline constexpr Status kIndexStale = 163;         // the index file could not be written; reopen the set
inline constexpr Status kFileLocked = 164;         // another program has the set open
inline constexpr Status kNoStoredDefinition = 408;
inline constexpr Status kDuplicatesPurged = 650;   // rebuild succeeded; records with a duplicate key set aside
}  // namespace status

inline constexpr int kMaxKeyLength = 64;
inline constexpr std::uint32_t kMaxRecordLength = 65535;          // fixed records and fixed parts
inline constexpr std::uint32_t kMaxVariableLength = 1u << 20;     // a whole variable-length record
inline constexpr std::uint16_t kModeFixed = 0x42;
inline constexpr std::uint16_t kModeVariable = 0x46;               // the variable-length bit is 0x04

enum class SegmentMode : std::uint8_t {
    Text = 2,            // compared upper-cased
    SignedInteger = 8,   // little-endian signed integer of 1, 2, 4 or 8 bytes
};

struct KeySegment {
    std::uint16_t offset = 0;   // in the record
    std::uint16_t length = 0;
    SegmentMode mode = SegmentMode::SignedInteger;
    friend bool operator==(const KeySegment&, const KeySegment&) = default;
};

struct IndexDefinition {
    int number = 0;
    bool duplicates = false;
    std::vector<KeySegment> segments;
    [[nodiscard]] int segmentLength() const;
    // Segments plus 4 bytes when duplicates are allowed.
    [[nodiscard]] int keyLength() const { return segmentLength() + (duplicates ? 4 : 0); }
    friend bool operator==(const IndexDefinition&, const IndexDefinition&) = default;
};

struct SetDefinition {
    std::filesystem::path name;          // path without extension
    int dataFileNumber = 0;
    std::uint32_t recordLength = 0;      // fixed length, or the fixed part of a variable-length record
    bool variableLength = false;
    std::uint16_t fileMode = kModeFixed;
    std::uint32_t extensionSize = 4096;  // kept with the definition; SQLite grows its files itself
    std::vector<IndexDefinition> indexes;
};

// kOk, or kBadDefinition for a definition that cannot be served (segments outside the fixed part,
// integer segments not 1/2/4/8 bytes, keys longer than kMaxKeyLength, numbers used twice or negative,
// a variable-length flag that disagrees with the mode).
[[nodiscard]] Status ValidateDefinition(const SetDefinition& definition);
// The definition as the .dat stores it (text), and back; false for text that is not one.
[[nodiscard]] std::string SerialiseDefinition(const SetDefinition& definition);
[[nodiscard]] bool ParseDefinition(std::string_view text, SetDefinition& definition);

[[nodiscard]] std::filesystem::path DataFilePath(const SetDefinition& definition);
[[nodiscard]] std::filesystem::path IndexFilePath(const SetDefinition& definition);
// Removes a set file with its side files (-wal, -shm, -journal). True when none is left.
bool RemoveSetFile(const std::filesystem::path& file);

// ---- the engine ----------------------------------------------------------------------------------

// Starts the engine: files is the count of file numbers (0..files-1) it serves; buffers and sectors
// are kept for compatibility.
Status InitISAM(int buffers, int files, int sectors);
// Closes every open file (committing an open bracket) and stops the engine. Always kOk.
Status CloseISAM();
[[nodiscard]] bool IsamInitialised();

// Opens both files of a set; a missing, damaged or stale index file is rebuilt first. kCannotOpen when
// the data file is missing or damaged (its header or any page: every page is read once on open, in about
// 2 ms a megabyte) or does not hold this definition's records; kFileLocked while another program has the
// set open.
Status IsamOpenSet(const SetDefinition& definition);
// Creates both files and leaves the set open. A sound data file of this set in the way refuses
// (kFileExists), so does one that another program holds (kFileLocked); a damaged or foreign one is
// moved aside as "<name>.dat.damaged" (numbered when that exists) with its index file (KeptIndexFilePath)
// and kept for the repair tools; its new path is written to *setAside (left empty when nothing was moved), so that the caller can tell the user.
Status IsamCreateSet(const SetDefinition& definition, std::filesystem::path* setAside = nullptr);
Status IsamCloseSet(const SetDefinition& definition);
// New index file from the data file of a closed set. Records whose unique key another record holds
// already, or whose length is wrong, are moved into the data file's "purged" table and the result is
// kDuplicatesPurged. kCannotOpen when a file would not open: IsamLastError().fileNumber is the data file's
// number when the data file is missing or damaged, an index number when the index file cannot be written.
Status RebuildIFile(const SetDefinition& definition);
// Rebuild after rewriting the data file compactly.
Status CompactIFile(const SetDefinition& definition);
// What SalvageDataFile found.
struct SalvageReport {
    std::int64_t kept = 0;          // records read and written into the new data file
    std::int64_t lost = -1;         // records the old index named that could not be read; -1 when unknown
    int damagedPages = 0;           // pages of the records' tree that could not be read whole
    std::filesystem::path keptAs;   // where the damaged data file was kept
};
// For a closed set whose data file is damaged (it will not open or rebuild): every record that can still
// be read from its pages is written with its position into a new data file, the damaged file (with its
// side files) is kept as "<name>.dat.damaged" (numbered when that exists) and the new one takes its place;
// the set's index file is removed (RebuildIFile makes it next). `oldIndex` names an index file that
// counts the records the set held (empty: the set's own .idx); it counts only when it is the damaged file's
// own (its generation stamp, and the keys of the records that survived), else the number lost is unknown
// (an index made anew after the damage was found names other records, or none). kCannotCreate when the new file cannot be
// written; nothing is moved then.
Status SalvageDataFile(const SetDefinition& definition, SalvageReport& report, const std::filesystem::path& oldIndex = {});
// The index file kept with a damaged data file that IsamCreateSet moved aside ("id.dat.damaged-2" keeps
// "id.idx.damaged-2"); empty for a name that is no kept data file.
[[nodiscard]] std::filesystem::path KeptIndexFilePath(const std::filesystem::path& keptDataFile);
// The damaged data files kept aside beside a data file ("id.dat.damaged", "id.dat.damaged-2"), in name
// order: not their side files, not those renamed further once salvaged.
[[nodiscard]] std::vector<std::filesystem::path> KeptDamagedFiles(const std::filesystem::path& dataFile);
// What can still be read from a kept damaged data file of a set's kind.
struct SalvagedData {
    std::vector<std::vector<std::uint8_t>> records;   // by their old position; each of the set's lengths
    std::int64_t lost = -1;                           // as SalvageReport::lost, counted by its kept index
    int damagedPages = 0;
};
// Reads the records of a damaged data file (any name) laid out by this definition, as SalvageDataFile
// would; the file is only read. kCannotOpen when it cannot be read at all.
Status ReadDamagedDataFile(const SetDefinition& definition, const std::filesystem::path& file, SalvagedData& out);
// Progress of the next rebuilds and compacts: (percent done, 'm', message) when the index file's rebuild
// starts and when it is done, and between them every `step` percent, at most once a second.
using RebuildCallback = std::function<void(int number, char event, std::string_view text)>;
void SetCallbackOnRebuild(RebuildCallback callback, int step);

// File information: selector 1 the record length (fixed part), 3 the file mode.
Status IsamFileInfo(int dataFile, int selector, std::int64_t& value);

// Converts raw key bytes (the segments as they stand in a record, then for a duplicates index 4
// position bytes) into the index's form, in place. The span must hold at least the segments.
Status IsamMakeKey(int index, std::span<std::uint8_t> key);

// The position of the record with this key (for a duplicates index: the first with these segments),
// 0 when absent or on failure.
[[nodiscard]] std::int64_t IsamKeyPosition(int index, std::span<const std::uint8_t> key);
Status IsamReadByKey(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer);
Status IsamFirstAtOrAfter(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer);
Status IsamFirstAfter(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer);
Status IsamLastAtOrBefore(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer);
Status IsamLastBefore(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer);
// First, next, previous in the order of an index, or of record positions when the number is a data
// file's. kNotFound past either end; kNoCurrentRecord for next/previous without a current record.
Status FirstRecord(int file, std::span<std::uint8_t> buffer);
Status IsamNextRecord(int file, std::span<std::uint8_t> buffer);
Status IsamPreviousRecord(int file, std::span<std::uint8_t> buffer);
Status IsamLastRecord(int file, std::span<std::uint8_t> buffer);

// Keyed and ordered reads copy the fixed part (the record length of the definition). For a
// variable-length data file, IsamVarLength gives the whole current record's length (0 on failure) and
// IsamRereadVar copies at most buffer.size() bytes of it (the count in *copied).
[[nodiscard]] std::int32_t IsamVarLength(int dataFile);
Status IsamRereadVar(int dataFile, std::span<std::uint8_t> buffer, std::size_t* copied = nullptr);

// Writes. An add makes the new record current. Rewrites and deletes act on the current record.
Status IsamAddRecord(int dataFile, std::span<const std::uint8_t> record);
Status IsamAddVarRecord(int dataFile, std::span<const std::uint8_t> record);
Status IsamRewriteRecord(int dataFile, std::span<const std::uint8_t> record);
Status IsamRewriteVarRecord(int dataFile, std::span<const std::uint8_t> record);
Status IsamDeleteRecord(int dataFile);
Status IsamDeleteVarRecord(int dataFile);
// Position (row id) of the current record, 0 when none.
[[nodiscard]] std::int64_t IsamCurrentPosition(int dataFile);

// Batch read over one index. Modes: start (35: every record whose key begins with the request's
// `significantLength` bytes of `target`, first chunk), next chunk (34), end (1). Each item in the
// buffer is the record's position (u32, little-endian) followed by the record. kOk while items came,
// kNotFound when none (more) did. Fixed-length data files only.
inline constexpr int kBatchStart = 35;
inline constexpr int kBatchNext = 34;
inline constexpr int kBatchEnd = 1;
struct BatchRequest {
    std::int32_t matches = 0;       // records matching
    std::int32_t remaining = 0;     // still to come after this chunk
    std::int32_t inChunk = 0;       // items in this chunk
    std::uint16_t significantLength = 0;
    std::array<std::uint8_t, kMaxKeyLength> target{};
};
Status IsamBatchRead(int index, BatchRequest& request, std::span<std::uint8_t> buffer, int mode);

// A number that moves with every write, open and close of a set in this process (also a write that
// failed). While it stands, records read before are what a read now would give, so readers may keep
// copies: no other process writes a set this process holds open (exclusive locking).
[[nodiscard]] std::uint64_t IsamChangeCount();

// Bracket over writes of every open set: they commit once, at the outermost commit (or are undone by
// the abort). Brackets nest.
Status IsamBeginTransaction();
Status IsamCommitTransaction();
Status IsamAbortTransaction();

// ---- single data files (the repair tools) ----------------------------------------------------------

// First of `count` consecutive free file numbers, -1 when there are none.
[[nodiscard]] int IsamFreeFileNumber(int count);
// Opens a data file ("<name>.dat") alone under `number`, with its stored definition; record-order
// walks (FirstRecord/IsamNextRecord) and the calls below work on it.
Status IsamOpenFile(int number, const std::filesystem::path& dataFile);
Status IsamCloseFile(int number);
// The stored definition: with size 0 its length; else copies it (at most size bytes) and returns the
// count. 0 on failure (status kNoStoredDefinition when the file holds none).
[[nodiscard]] std::int32_t IsamStoredDefinition(int number, std::size_t size, std::uint8_t* buffer);
// 2 for a variable-length data file, 1 for a fixed one, negative on failure.
[[nodiscard]] int IsamFileType(int number);
// Records in the data file, negative on failure.
[[nodiscard]] std::int64_t IsamActiveRecords(int number);

struct IsamError {
    int lowLevel = 0;          // SQLite result code or errno of the failing step
    Status isamCode = 0;
    int fileNumber = -1;
    std::string text;
    // The step could not write because the disk holding the file is full: nothing is damaged, and the
    // same write succeeds once there is room again.
    bool diskFull = false;
};
[[nodiscard]] const IsamError& IsamLastError();

// Test hook for durable-write tests: called at "data-committed" (between the two commits of a write)
// and "before-commit"; a false answer fails the write there.
using CommitHook = bool (*)(const char* stage);
void setCommitHookForTesting(CommitHook hook);

}  // namespace orveld::isam
