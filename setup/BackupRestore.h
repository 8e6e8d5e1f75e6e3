// BackupRestore: the settings backup that the configuration program writes on close to a marked drive
// (the first of C: to G: whose root holds "pradu.xxx"), as a zip package "T-setup-<system id digits>.tsz"
// in the drive's root, and the restore of such a package ("Restore saved default values").
//
// The package holds the settings records, every *.ini of the program folder, three helper programs when
// present and the colour files of the Color folder, each under its bare file name. It is written under a
// temporary name and renamed over an older package only when complete.
//
// A restore takes only the names a backup writes (bare names, matched without regard to letter case),
// never "dta4.res" or "HattelandDisplayType.txt" (this installation's own record and display type). It
// unpacks them into a fresh folder below Temp and checks each one before anything is replaced: its
// CRC-32 against the package's, a settings file (*.ini, Monitor.cfg) as a profile, a colour table as the
// table of its mode. A package with one file that fails is refused whole and changes nothing. Then it
// puts the four colour files into Color when all four came back, and the rest into the program folder,
// keeping each replaced file until all are written: a failed write puts the replaced ones back. Anything
// else in the package is left where it is.
//
// Thread safety: main thread.
//
// Example:
//   BackupRestore backup(os::programFolder(), DriveMap::FromSettings(home), manager.systemIdDigits);
//   backup.Backup();
#pragma once

#include "setup/DriveMap.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orveld::setup {

inline constexpr const char* kMarkerFile = "pradu.xxx";
inline constexpr const char* kRestoreFilter = "Setup backup Zip-File (*.tsz)|*tsz";

// The names a backup writes (bare, any letter case), except the two a restore keeps from this installation.
[[nodiscard]] bool IsRestorableName(std::string_view name);
// The two names a restore never takes.
[[nodiscard]] bool IsKeptByInstallation(std::string_view name);
// Why the bytes of a restored file are not what its name says (empty when they are, or when Setup knows
// no form for that name): "not a settings file" for a *.ini or Monitor.cfg that is no clean profile,
// "not an S-52 colour table" for an s52-<mode>.pal without the table of its mode.
[[nodiscard]] std::string RestoreContentProblem(std::string_view name, std::string_view bytes);
// A Windows file mask with "*" and "?", matched without regard to letter case.
[[nodiscard]] bool MaskMatches(std::string_view mask, std::string_view name);
// For every file of folder matching mask: copies it into target under the same name (replacing, by a
// temporary file and rename) unless target is the text "0", then deletes it from folder. Returns the
// count of files moved (or deleted).
int CopyAndDeleteFiles(const std::filesystem::path& folder, std::string_view mask, std::string_view target);
// A new empty folder "<prefix><random>" below parent (created when missing); empty on failure.
[[nodiscard]] std::filesystem::path MakeFreshFolder(const std::filesystem::path& parent, std::string_view prefix);

class BackupRestore {
public:
    BackupRestore(std::filesystem::path programFolder, DriveMap drives, std::string systemIdDigits);

    // The marked drive, if any.
    [[nodiscard]] std::optional<Drive> MarkedDrive() const;
    [[nodiscard]] std::filesystem::path PackageName(const Drive& drive) const;
    // Entry name and file, in the package's order; files that do not exist are left out.
    [[nodiscard]] std::vector<std::pair<std::string, std::filesystem::path>> PackageContents() const;

    // DriveMissing: no drive is marked and a folder of the drive table (C: to G:) does not exist, so the
    // stick the backup was meant for is not there.
    enum class BackupResult { NoMarkedDrive, ReadOnlyMarker, Written, Failed, DriveMissing };
    // Writes the package; nothing is shown here. failure, when given, receives what was not written and
    // where it was meant to go for the results Failed and DriveMissing.
    BackupResult Backup(std::filesystem::path* written = nullptr, std::string* failure = nullptr) const;

    // The open dialog of the restore.
    [[nodiscard]] std::string OpenDialogTitle() const;
    [[nodiscard]] std::filesystem::path OpenDialogFolder() const;   // the marked drive's root, or empty

    // ReadFailed: the package was refused (unreadable, no settings files, a file that is not what its
    // name says); WriteFailed: a file could not be written, and the replaced ones were put back.
    enum class RestoreResult { WrongType, NoSuchFile, ReadFailed, Restored, Declined, WriteFailed };
    struct RestoreReport {
        std::vector<std::string> restored;   // file names put in place
        std::vector<std::string> skipped;    // entries not taken
        bool colourFilesMoved = false;
    };
    // "File must have .tsz extention" / "Wrong file type!" for a name without ".tsz" (shown here). A
    // package that cannot be read, or holds a file that is not what its name says, is told here and
    // changes nothing. Before a sound package replaces the settings files, the operator is asked
    // (Declined: nothing changed). A failed write is told here too.
    RestoreResult Restore(const std::filesystem::path& package, RestoreReport* report = nullptr) const;

private:
    std::filesystem::path m_home;
    DriveMap m_drives;
    std::string m_digits;
};

}  // namespace orveld::setup
