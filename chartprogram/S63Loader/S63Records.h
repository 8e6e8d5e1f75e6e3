// The records that carry a chart medium's files through recognition, authentication and import:
//   S63_SupportFile   one text, picture or HTML file of an exchange set
//   S63_Cell          one ENC file (base cell or update) as its catalogue entry describes it
//   S57_VerifyData    the edition state of one cell (its DSID, or one installed-cell line), which the
//                     update sequencing check compares
// Dates are platform date values (days since 30 December 1899); 1.0 stands for an unset date. Records are
// plain values, copied field by field.
//
// Thread safety: plain data; the loader touches them from one thread at a time.
//
// Example:
//   S63_Cell cell;                    // Edition -1, Crc "0", no dates
//   cell.FileName = "GB100001.000";
#pragma once

#include "chartprogram/S63Loader/S63Utils.h"

#include <string>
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

}  // namespace orveld
