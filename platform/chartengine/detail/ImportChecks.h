// The checks a cell file passes before the import engine stores it, shared by the engine (CatalogueManager)
// and the standalone verifier tool (s57verify). Internal to the chart engine.
//
// A file is a base cell (extension .000: a new cell, a new edition or a re-issue) or an update (.001 ...;
// of edition 0 a cancellation that removes the cell). The quick checks read the file as S-57 of the ENC
// product and make it follow the registered cell: an update must carry the next update number and the
// base's edition, and there must be a base to apply it to; a base must not be older than the installed
// edition. The standard checks (the S-58 checks of a full verifier) add the DSID's numbers and dates, the
// application of an update to its base through GDAL, and the reader's warnings on the geometry.
//
// Thread safety: any thread; each call works in its own staging folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/chartengine/detail/S57Reader.h"

namespace orveld::chartengine::detail {

// What the engine may do with a checked file; the values are the answer the engine proposes.
enum class Loadable : std::int32_t { Yes = 0, No = 1, DatabaseUnwritable = 2 };

struct Finding {
    bool error = true;   // an error, else a warning
    std::string text;    // without the "Error: " / "Warning: " lead
};

// A cell as the database holds it, with the files it was made from (its base file first, then its
// updates in order).
struct RegisteredCell {
    std::string name;
    std::int32_t edition = 0;
    std::int32_t update = 0;
    std::int32_t baseUpdate = 0;
    std::string issueDate;
    std::string updateDate;
    std::vector<std::filesystem::path> files;
};

struct CheckedFile {
    enum class Kind { Base, Update, Cancellation };
    std::filesystem::path file;
    std::string fileName;     // "AA500006.001"
    std::string cellName;     // "AA500006"
    Kind kind = Kind::Base;
    DataSetIdentity identity;
    std::optional<ImportedCell> cell;   // the cell with this file applied, once read (its warnings are the
                                        // compiler's notes for an update)
    std::vector<Finding> findings;
    Loadable loadable = Loadable::Yes;

    [[nodiscard]] bool hasErrors() const;
    [[nodiscard]] bool hasWarnings() const;
    // "Loading chart <file>" and one "Error: " or "Warning: " line per finding, CR LF separated.
    [[nodiscard]] std::string listing() const;
    void refuse(std::string text, Loadable why = Loadable::No);
};

// A file an exchange set's import takes: a three-digit extension, and not the catalogue (CATALOG.031).
[[nodiscard]] bool isCellFileName(const std::filesystem::path& file);

// The registered files of a cell in a folder: <cell>.000 first, then <cell>.NNN in rising order; exactly
// that name with a three-digit extension.
[[nodiscard]] std::vector<std::filesystem::path> registeredFiles(const std::filesystem::path& folder, const std::string& cellName);

// Checks a file against the registered state of its cell (nullopt: not installed). standard runs the
// S-58 checks too. staging is a scratch folder the checks empty and fill.
[[nodiscard]] CheckedFile VerifyCellFile(const std::filesystem::path& file, const std::optional<RegisteredCell>& registered,
                                         bool standard, const std::filesystem::path& staging);

// Reads the registered files and an update together (in staging); false with a refusal added to the
// findings when the update cannot be applied. Done by VerifyCellFile for base cells and, under the
// standard checks, for updates.
bool ReadStagedCell(CheckedFile& checked, const std::optional<RegisteredCell>& registered, const std::filesystem::path& staging);

// The record the database keeps for the checked file: edition, update and base update numbers, and the
// dates, where an update's blank dates keep the installed cell's.
void CompleteRecord(CheckedFile& checked, const std::optional<RegisteredCell>& registered);

}  // namespace orveld::chartengine::detail
