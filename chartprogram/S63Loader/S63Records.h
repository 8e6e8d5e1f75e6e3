// The records that carry a chart medium's files through recognition, authentication and import:
//   S63_SupportFile   one text, picture or HTML file of an exchange set
//   S63_Cell          one ENC file (base cell or update) as its catalogue entry describes it
//   S57_VerifyData    the edition state of one cell (its DSID, or one installed-cell line), which the
//                     update sequencing check compares
//   S63_CD            one exchange set (a medium, or one volume of a multi-volume medium) as found in a
//                     folder
// with the readers of the medium's SERIAL file and of a cell's DSID header, and the text form of one
// installed-cell line:
//   GB100001;4;2;20080301;20070115;4;0;    name, edition, update, issue date, update date, base edition,
//                                          base update
// Dates are platform date values (days since 30 December 1899); 1.0 stands for an unset date. Records are
// plain values, copied field by field.
//
// Thread safety: plain data; the loader touches them from one thread at a time.
//
// Example:
//   S63_Cell cell;                    // Edition -1, Crc "0", no dates
//   cell.FileName = "GB100001.000";
#pragma once

#include "chartprogram/S63Loader/BaseMedia.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Utils.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

struct S63_SupportFile {
    std::string Path;    // full path of the file
    std::string Impl;    // the catalogue's IMPL ("ASC", "BIN")
    std::string Crc;     // eight hexadecimal digits; empty when the catalogue gave none
    bool Taken = false;  // a medium-level file already copied into a cell's temporary exchange set
};

struct S63_Cell {
    bool SignatureChecked = false;   // the cell file exists and its numbers are valid
    bool SignatureValid = false;     // the signature verified
    bool PlainS57 = false;           // from a plain S-57 exchange set (read directly, not unzipped)
    bool Deselected = false;         // the user deselected it in the cell list
    std::string FileName;            // with extension, e.g. GB100001.000
    int Edition = -1;                // EDTN
    int Update = -1;                 // UPDN
    std::string Path;                // full path of the cell file
    std::string Impl;                // the catalogue's IMPL
    float SouthLat = 0.0F;           // coverage in degrees from the catalogue
    float WestLon = 0.0F;
    float NorthLat = 0.0F;
    float EastLon = 0.0F;
    std::string Crc = "0";           // CRC-32 of the cell file, eight hexadecimal digits
    std::string Comment;             // the catalogue's COMT
    std::string SignaturePath;       // full path of the S-63 signature file
    std::string SignatureCrc = "0";  // CRC-32 of the signature file from the catalogue
    double IssueDate = kUnsetDate;   // ISDT
    double UpdateDate = kUnsetDate;  // UADT
    bool IssueDateMissing = true;
    bool UpdateDateMissing = true;
    std::vector<S63_SupportFile> SupportFiles;   // in catalogue order
};

struct S57_VerifyData {
    std::string Name;                // cell name without extension, e.g. GB100001
    std::string Extension;           // three digits without the dot ("000" for a base cell)
    int Edition = -1;
    int Update = -1;
    int BaseEdition = -1;            // installed-cell line: edition of the base cell loaded
    int BaseUpdate = -1;             // installed-cell line: update number of that base cell
    double IssueDate = kUnsetDate;
    double UpdateDate = kUnsetDate;
    bool HeaderOnly = false;         // the file held exactly one record (its DSID)
};

class S63Manager;

struct S63_CD {
    S63Manager* Manager = nullptr;           // the import manager that owns the record (kept by Clear)
    std::string MediaPath;                   // the folder that was read
    std::string IhoCertificatePath;          // IHO.CRT found on the medium
    std::string DataServerCertificatePath;   // PRIMAR.CRT found on the medium
    std::string SerialPath;                  // SERIAL.ENC or SERIAL.AIO
    std::string CataloguePath;               // CATALOG.031
    std::string ReadmePath;                  // the medium's README.TXT
    std::string StatusListPath;              // INFO/STATUS.LST of an UPDATE medium
    std::string ExchangeSetRoot;             // folder holding CATALOG.031, with a trailing separator
    bool NavStick = false;
    bool Aio = false;
    bool Nautisk = false;
    std::string OpAreaImagePath;             // INFO/DAVODO/OpArea.JPG of a NavStick
    std::string AioFolder;                   // INFO/AIO folder holding an AIO exchange set
    std::string DataServer;                  // two-character code from the SERIAL file
    std::string Issue;                       // issue (week) text from the SERIAL file
    double Date = kUnsetDate;                // issue date from the SERIAL file
    std::string ExchangeSetType;             // "BASE" or "UPDATE"
    std::string FormatVersion;               // "01.00" or "02.00"
    std::string SerialRemainder;             // SERIAL text from column 36 when no volume numbers were read
    int VolumeNumber = 0;
    int VolumeCount = 0;
    bool PlainS57 = false;                   // read as a plain S-57 exchange set (no SERIAL file)
    bool SerialRead = false;
    bool CatalogueRead = false;              // the catalogue, or a cell header, was read without error
    bool Authenticated = false;
    int Confidence = 0;                      // confidence-of-authenticity score
    bool DataServerCertificateValid = false;
    bool DataServerCertificateMatches = false;
    bool IhoCertificateMatches = false;
    bool KnownDataServer = false;
    bool SignedByIho = false;
    bool SignedByInstalledCertificate = false;
    bool SignedByIncludedCertificate = false;
    bool SignatureFileMissing = false;
    bool SignatureChecksumInvalid = false;
    int SignerIndex = 0;
    bool S63Layout = false;                  // a catalogue entry had the S-63 folder layout
    int CellCount = 0;                       // base cells in the catalogue
    int SkippedCells = 0;                    // load counters of the import
    int DeselectedCells = 0;
    int CellsToLoad = 0;
    int CurrentCell = 0;
    int TimedCells = 0;
    double RemainingTime = kUnsetDate;       // load timing (date-time spans)
    double LastCellTime = kUnsetDate;
    double AverageCellTime = 0;
    bool IncludedCertificateAsked = false;
    S63_PublicKey DataServerKey;             // the key of the medium's PRIMAR.CRT
    std::map<std::string, S63_Cell> Cells;   // ENC files by file name (byte order)
    std::vector<S63_SupportFile> SupportFiles;   // support files not tied to a cell
    S63_BaseListing StatusList;              // the medium's INFO/STATUS.LST

    // Resets every field but Manager.
    void Clear();
    // The installed-base entry of the medium: kind "B" for a BASE exchange set (exact text), else "U";
    // Volume = VolumeNumber; no title.
    [[nodiscard]] S63_BaseEntry MakeBaseEntry() const;
    // Base cells and updates: the number of updates is the entries of Cells minus CellCount.
    [[nodiscard]] int UpdateCount() const { return static_cast<int>(Cells.size()) - CellCount; }
};

// Reads the SERIAL file (SERIAL.ENC or SERIAL.AIO) into the medium: 0; -2 empty path or no such file; -36
// not a valid SERIAL file (also a data-server code other than two letters or digits); -37 format version
// not supported; -3 a date that is no calendar day.
[[nodiscard]] int ReadSerialFile(S63_CD& medium, const std::string& path);

// Reads a cell file's DSID into data (Name, Extension, Edition, Update, IssueDate, UpdateDate,
// HeaderOnly), and, when supportFiles is given, collects the .TXT, .TIF and .HTM names its feature
// attributes refer to. 0; -2 empty path, no such file or no record; -39 not ISO 8211, a damaged record or
// a field without definition; -3 a date that is no calendar day.
[[nodiscard]] int ReadCellDsid(S63_CD& medium, const std::string& path, S57_VerifyData* data,
                               std::vector<std::string>* supportFiles = nullptr);

// Copies the header's issue and update dates into the cell where the cell has none and the header has one.
void TakeHeaderDates(S63_Cell& cell, const S57_VerifyData& header);

// One installed-cell line into data: 0; -2 shorter than 20 characters; -64 a field missing or not
// acceptable; -3 a date that is no calendar day.
[[nodiscard]] int ParseContentsLine(S57_VerifyData& data, std::string_view line);
// The installed-cell line of data; empty when Name is empty.
[[nodiscard]] std::string FormatContentsLine(const S57_VerifyData& data);

}  // namespace orveld
