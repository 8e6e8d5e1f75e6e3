/*
 * Packs the settings files of an installation into one zip package on a marked drive and puts such
 * a package back. The same name tables serve both directions: PackageContents walks them to choose
 * what goes in, and IsRestorableName tests the entries that come out. Restore depends on the order
 * of its stages: pick entries, unpack and check them into memory, ask the operator, save the old
 * files, then write. A failure before the write stage changes no settings file, and a failure
 * during it is rolled back from the saved contents. The class's methods are const, so no call
 * leaves state in the object for the next.
 */
#include "setup/BackupRestore.h"

#include "chartprogram/common/Crc32.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <system_error>

namespace orveld::setup {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a signed char yields for bytes above 0x7F.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The size test must come first: for a tail longer than s the subtraction would wrap around to a
// huge offset.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool matchFrom(std::string_view mask, std::string_view name) {
    // Classic wildcard matching with backtracking on the last "*".
    std::size_t m = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star swallows one more character and matching resumes just
            // behind it. With "*.ini" and "a.b.ini" the first dot fits, "i" fails against "b", and
            // the star grows until the second dot fits. Earlier stars need no second try, because
            // each already took the shortest stretch that let the mask go on.
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // Stars left at the end match nothing, so "conf*" fits "conf". Other mask characters left over
    // mean the name was too short.
    return m == mask.size();
}

// Files whose names the backup writes, in the program folder, and where they lie.
const char* const kRecords[] = {"Dta4.res", "Dta42.res", "nmea24.res", "conf.res"};
const char* const kHelpers[] = {"Tidvok1.exe", "PraduConn.exe", "PraduConning.exe"};
const char* const kColourFiles[] = {"s52-day.pal", "s52-dusk.pal", "s52-night.pal", "Monitor.cfg", "HattelandDisplayType.txt"};

}  // namespace

// Only the exact mask "*.*" is widened; in a longer one such as "s52-*.*" the name must still
// contain the dot.
bool MaskMatches(std::string_view mask, std::string_view name) {
    if (mask == "*.*") mask = "*";   // as Windows reads it: every file, with or without an extension
    return matchFrom(lower(mask), lower(name));
}

// The argument may be in any letter case, but the literals must stay lower case because they are
// compared with the lowered name. The calibration installer uses the same test, so a name added
// here is refused there too.
bool IsKeptByInstallation(std::string_view name) {
    const std::string n = lower(name);
    return n == "dta4.res" || n == "hattelanddisplaytype.txt";
}

bool IsRestorableName(std::string_view name) {
    // The kept names are turned away before the tables are searched, because kRecords and
    // kColourFiles list them and would accept them.
    if (!zip::IsPlainEntryName(name) || IsKeptByInstallation(name)) return false;
    const std::string n = lower(name);
    // The length test refuses an entry called just ".ini", which has no name in front of the
    // extension.
    if (endsWith(n, ".ini") && n.size() > 4) return true;
    for (const char* r : kRecords) if (n == lower(r)) return true;
    for (const char* h : kHelpers) if (n == lower(h)) return true;
    for (const char* c : kColourFiles) if (n == lower(c)) return true;
    return false;
}

std::string RestoreContentProblem(std::string_view name, std::string_view bytes) {
    const std::string n = lower(name);
    // Settings files (every *.ini and the monitor file) are profiles: a line that is neither a section, a
    // key, a comment nor blank, a key before the first section or a control byte is what damage leaves.
    if ((endsWith(n, ".ini") && n.size() > 4) || n == "monitor.cfg") {
        // A single stray line is enough to refuse the file, as nothing here tries to repair or
        // drop it.
        if (os::IniFile::fromText(bytes)->strayLineCount() != 0) return "not a settings file";
        return {};
    }
    // The colour tables must hold the table of their mode as the chart program reads it.
    const std::pair<const char*, const char*> tables[] = {{"s52-day.pal", "DAY"}, {"s52-dusk.pal", "DUSK"}, {"s52-night.pal", "NIGHT"}};
    // The name was lowered above, so plain comparison works only while the file names in this
    // table are lower case.
    for (const auto& [file, table] : tables) {
        if (n != file) continue;
        return chartengine::parseColourTableText(bytes, table) ? std::string() : std::string("not an S-52 colour table");
    }
    // The records and helper programs have no form that Setup knows; the package's CRC-32 is their check.
    return {};
}

// Files that could not be copied or deleted are left out of the count without a message. A caller
// that needs all of them moved must compare the count with the number it expects, as
// InstallColorCalibration does.
int CopyAndDeleteFiles(const fs::path& folder, std::string_view mask, std::string_view target) {
    int count = 0;
    std::error_code ec;
    // The names are collected before anything is touched, since deleting files during a directory
    // iteration leaves it unspecified whether the iterator notices.
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && MaskMatches(mask, it->path().filename().string()))
            files.push_back(it->path());
    for (const auto& file : files) {
        if (target != "0") {
            std::string bytes;
            // A file that cannot be read, or below cannot be written, is skipped before the
            // delete, so its source is not lost.
            if (!os::readWholeFile(file, bytes)) continue;
            const fs::path to = fs::path(std::string(target)) / file.filename();
            // An older file of that name in any letter case is the one replaced.
            const fs::path existing = os::findEntryNoCase(to.parent_path(), file.filename().string());
            if (!os::writeFileAtomically(existing.empty() ? to : existing, bytes)) continue;
        }
        // A file that was copied but could not be removed now exists in both places and is not
        // counted.
        if (fs::remove(file, ec)) ++count;
    }
    return count;
}

// Errors from creating the parent are not checked on their own: without a parent each attempt
// below fails as well, and the empty path is returned.
fs::path MakeFreshFolder(const fs::path& parent, std::string_view prefix) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = parent / (std::string(prefix) + std::to_string(rd()));
        // create_directory returns true only when it made the folder itself, so a name already in
        // use leads to another random number and the result is sure to be new.
        if (fs::create_directory(p, ec)) return p;
    }
    return {};
}

BackupRestore::BackupRestore(fs::path programFolder, DriveMap drives, std::string systemIdDigits)
    : m_home(std::move(programFolder)), m_drives(std::move(drives)), m_digits(std::move(systemIdDigits)) {}

std::optional<Drive> BackupRestore::MarkedDrive() const {
    // The letters are tried in ascending order, so with markers on both D: and F: the result is
    // D:.
    for (char c = 'C'; c <= 'G'; ++c) {
        const Drive d = m_drives.drive(c);
        // A letter without a root has nowhere to look for the marker and is passed over.
        if (d.root.empty()) continue;
        if (!os::findEntryNoCase(d.root, kMarkerFile).empty()) return d;
    }
    return std::nullopt;
}

fs::path BackupRestore::PackageName(const Drive& drive) const { return drive.root / ("T-setup-" + m_digits + ".tsz"); }

std::vector<std::pair<std::string, fs::path>> BackupRestore::PackageContents() const {
    std::vector<std::pair<std::string, fs::path>> out;
    auto add = [&](const fs::path& folder, const char* name) {
        // The entry gets the name as spelled on disk, not as spelled in the table, which is why
        // the restore side has to compare without regard to case.
        const fs::path found = os::findEntryNoCase(folder, name);
        std::error_code ec;
        if (!found.empty() && fs::is_regular_file(found, ec)) out.emplace_back(found.filename().string(), found);
    };
    for (const char* r : kRecords) add(m_home, r);
    std::vector<fs::path> inis;
    std::error_code ec;
    for (auto it = fs::directory_iterator(m_home, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && MaskMatches("*.ini", it->path().filename().string())) inis.push_back(it->path());
    // Directory iteration has no defined order; sorting gives packages of the same files the same
    // sequence of entries.
    std::sort(inis.begin(), inis.end());
    for (const auto& p : inis) out.emplace_back(p.filename().string(), p);
    for (const char* h : kHelpers) add(m_home, h);
    // The colour files are looked up only in this subfolder, so one lying directly in the program
    // folder is not packed.
    const fs::path colour = os::findEntryNoCase(m_home, "Color");
    if (!colour.empty())
        for (const char* c : kColourFiles) add(colour, c);
    return out;
}

// Nothing is shown to the user, so the caller has to act on the result. The results NoMarkedDrive
// and ReadOnlyMarker leave failure untouched, and written is set only after the package has been
// committed.
BackupRestore::BackupResult BackupRestore::Backup(fs::path* written, std::string* failure) const {
    auto fail = [&](BackupResult result, const std::string& text) {
        if (failure) *failure = text;
        return result;
    };
    const auto drive = MarkedDrive();
    if (!drive) {
        // Without a marked drive, the first letter whose configured folder is missing turns the
        // result into DriveMissing. If no folder is missing, having no marker is an ordinary state
        // and yields no text.
        for (char c = 'C'; c <= 'G'; ++c) {
            const Drive d = m_drives.drive(c);
            if (d.missingFolder.empty()) continue;
            return fail(BackupResult::DriveMissing, std::string("The settings backup was not written: drive ") + c + ": (" +
                                                        d.missingFolder.string() + ") is not present.");
        }
        return BackupResult::NoMarkedDrive;
    }
    const fs::path marker = os::findEntryNoCase(drive->root, kMarkerFile);
    std::error_code ec;
    const auto perms = fs::status(marker, ec).permissions();
    const auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A marker with no write bit for owner, group or others stops the backup before a package is
    // opened. A marker whose status cannot be read is treated the same way.
    if (ec || (perms & writeBits) == fs::perms::none) return BackupResult::ReadOnlyMarker;
    const fs::path package = PackageName(*drive);
    const std::string where = std::string("The settings backup was not written to ") + drive->letter + ": (" + package.string() + "): ";
    zip::ZipWriter zip;
    if (zip.open(package.string()) != zip::ZipResult::kOk) return fail(BackupResult::Failed, where + "the drive cannot be written.");
    // Only kWriteFailed ends the backup here; after other results of addFile the loop goes on to
    // the next file.
    for (const auto& [name, file] : PackageContents())
        if (zip.addFile(name, file.string()) == zip::ZipResult::kWriteFailed)
            return fail(BackupResult::Failed, where + "writing " + name + " into it failed.");
    if (zip.commit() != zip::ZipResult::kOk) return fail(BackupResult::Failed, where + "the package could not be completed.");
    if (written) *written = package;
    return BackupResult::Written;
}

std::string BackupRestore::OpenDialogTitle() const {
    return "Restore to " + m_digits + ": Locate setup-file to restore from, and click OPEN.";
}

fs::path BackupRestore::OpenDialogFolder() const {
    const auto drive = MarkedDrive();
    return drive ? drive->root : fs::path();
}

BackupRestore::RestoreResult BackupRestore::Restore(const fs::path& package, RestoreReport* report) const {
    RestoreReport local;
    // With no report given, the results go to a local one, so the code below can record without
    // testing for null. The lists are appended to and not cleared first.
    RestoreReport& r = report ? *report : local;
    if (package.string().find(".tsz") == std::string::npos) {
        os::showMessageBox("File must have .tsz extention", "Wrong file type!", os::MessageIcon::Warning);
        return RestoreResult::WrongType;
    }
    std::error_code ec;
    if (!fs::is_regular_file(package, ec)) return RestoreResult::NoSuchFile;

    // The message promises unchanged settings, so this may be used only before the first target is
    // written.
    auto readFailed = [&](const std::string& why) {
        os::showMessageBox("Nothing was restored: " + package.string() + " " + why + "\r\nThe settings are unchanged.",
                           "Restore failed !", os::MessageIcon::Warning);
        return RestoreResult::ReadFailed;
    };
    zip::ZipReader zip;
    if (zip.open(package.string()) != zip::ZipResult::kOk) return readFailed("is not a settings backup package (not a readable zip file).");
    // The entries taken: the names a backup writes; of two differing only in letter case, the first.
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < zip.entries().size(); ++i) {
        const std::string& name = zip.entries()[i].name;
        bool duplicate = false;
        // Two entries such as "conf.res" and "CONF.RES" would be placed on the same target, so the
        // second is skipped. The comparison runs over accepted entries only.
        for (std::size_t t : taken) duplicate = duplicate || lower(zip.entries()[t].name) == lower(name);
        if (!IsRestorableName(name) || duplicate)
            r.skipped.push_back(name);
        else
            taken.push_back(i);
    }
    if (taken.empty()) return readFailed("holds no settings files.");

    const fs::path tempRoot = os::findEntryNoCase(m_home, "Temp").empty() ? m_home / "Temp" : os::findEntryNoCase(m_home, "Temp");
    const fs::path work = MakeFreshFolder(tempRoot, "restore-");
    if (work.empty()) return readFailed("could not be unpacked: no working folder could be made in " + tempRoot.string() + ".");
    bool keepWork = false;   // the replaced files stay here when they could not all be put back
    // The struct holds references, so a later change of keepWork still counts when the destructor
    // runs. It must be declared after work and keepWork, so that it is destroyed before them. From
    // here on each return path clears the folder without further code.
    struct WorkFolder {
        const fs::path& path;
        const bool& keep;
        ~WorkFolder() {
            std::error_code e;
            if (!keep) fs::remove_all(path, e);
        }
    } cleanup{work, keepWork};

    // Every file is unpacked and checked before the operator is asked and before anything is replaced:
    // a package with one file that is not what its name says is refused whole.
    struct Incoming {
        std::string name;
        std::string bytes;
    };
    std::vector<Incoming> incoming;
    // Faults are gathered instead of ending the loop at the first one, so the message can list
    // each bad file at once.
    std::vector<std::string> faults;
    for (std::size_t i : taken) {
        const zip::ZipEntry& entry = zip.entries()[i];
        std::string written;
        std::string bytes;
        if (zip.extractToFolder(i, work.string(), &written) != zip::ZipResult::kOk || !os::readWholeFile(written, bytes)) {
            faults.push_back(entry.name + ": cannot be unpacked");
            continue;
        }
        std::error_code e;
        // The unpacked file has served its purpose once it is read. The bytes in memory are what
        // gets checked and later written, so nothing on disk can come between the two.
        fs::remove(written, e);
        // The zip CRC-32 starts from all ones and is inverted at the end; both steps are supplied
        // here around crc32Over.
        if ((crc32Over(bytes.data(), bytes.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu) != entry.crc32) {
            faults.push_back(entry.name + ": damaged in the package (its CRC-32 does not match)");
            continue;
        }
        if (const std::string why = RestoreContentProblem(entry.name, bytes); !why.empty()) {
            faults.push_back(entry.name + ": " + why);
            continue;
        }
        incoming.push_back({entry.name, std::move(bytes)});
    }
    // The entry list is not used after this point, because incoming holds its own copies of names
    // and bytes.
    zip.close();
    if (!faults.empty()) {
        std::string list;
        for (const auto& f : faults) list += "\r\n" + f;
        return readFailed("holds files that are not what their names say:" + list);
    }

    // The package replaces the settings files of this installation: ask first.
    if (os::showMessageBox("Replace the settings of this installation with the " + std::to_string(incoming.size()) +
                               " settings files of " + package.string() + "?",
                           "Restore saved default values", os::MessageIcon::Question,
                           os::MessageButtons::YesNo) != os::MessageResult::Yes)
        return RestoreResult::Declined;

    // Where each file goes: the colour tables and the monitor file to Color only as a set of four, the
    // rest to the program folder; an older file of the name in any letter case is the one replaced.
    bool allColour = true;
    // One missing file clears allColour. With three tables and no Monitor.cfg, for example, the
    // three tables go to the program folder.
    for (const char* c : {"s52-day.pal", "s52-dusk.pal", "s52-night.pal", "Monitor.cfg"}) {
        bool found = false;
        for (const auto& in : incoming) found = found || lower(in.name) == lower(c);
        allColour = allColour && found;
    }
    // The mask is wider than the three table names, but IsRestorableName has already let only
    // those three through.
    auto isColourFile = [](const std::string& name) { return MaskMatches("s52-*.pal", name) || MaskMatches("Monitor.cfg", name); };
    fs::path colour = os::findEntryNoCase(m_home, "Color");
    if (allColour && colour.empty()) {
        colour = m_home / "Color";
        fs::create_directories(colour, ec);
    }
    // The file pointer refers to an element of incoming, so that vector must not grow or shrink
    // while the plan is in use. The first loop below fills existed and old, the second sets
    // written, and the rollback needs all three.
    struct Placement {
        const Incoming* file;
        fs::path target;
        bool existed = false;
        std::string old;    // the replaced file, also kept in the working folder until the restore is whole
        bool written = false;
    };
    std::vector<Placement> plan;
    for (const auto& in : incoming) {
        const fs::path folder = allColour && isColourFile(in.name) ? colour : m_home;
        const fs::path existing = os::findEntryNoCase(folder, in.name);
        plan.push_back({&in, existing.empty() ? folder / in.name : existing});
    }
    auto writeFailed = [&](const std::string& why) {
        os::showMessageBox("The settings were not restored from " + package.string() + ": " + why, "Restore failed !",
                           os::MessageIcon::Warning);
        return RestoreResult::WriteFailed;
    };
    const fs::path kept = work / "replaced";
    fs::create_directories(kept, ec);
    // The old contents of all targets are saved before the first one is written. An error in this
    // loop can therefore return at once, with nothing to put back.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        Placement& p = plan[i];
        std::error_code e;
        const auto status = fs::status(p.target, e);
        // A target that does not exist keeps existed at false, which tells the rollback to delete
        // the new file instead of writing old contents.
        if (!fs::exists(status)) continue;
        std::string error;
        if (!fs::is_regular_file(status) || !os::readWholeFile(p.target, p.old))
            return writeFailed(p.target.string() + " cannot be replaced (it is no readable file). The settings are unchanged.");
        // The index in front, as in "0-conf.res", keeps the saved names distinct.
        if (!os::writeFileAtomically(kept / (std::to_string(i) + "-" + p.target.filename().string()), p.old, &error))
            return writeFailed("the files it replaces could not be kept in " + kept.string() + " (" + error +
                               "). The settings are unchanged.");
        p.existed = true;
    }
    for (auto& p : plan) {
        std::string error;
        if (os::writeFileAtomically(p.target, p.file->bytes, &error)) {
            p.written = true;
            continue;
        }
        // Put back what was already replaced, so that the installation keeps one consistent set.
        std::string notBack;
        // The target that just failed is still marked as not written, so only the ones before it
        // are handled.
        for (auto& q : plan) {
            if (!q.written) continue;
            std::error_code e;
            // A new file counts as undone when it was removed or is already gone. A replaced one
            // gets its old contents from memory, not from the saved copy.
            const bool back = q.existed ? os::writeFileAtomically(q.target, q.old) : (fs::remove(q.target, e) || !fs::exists(q.target, e));
            if (!back) notBack += "\r\n" + q.target.string();
        }
        const std::string why = "writing " + p.target.string() + " failed (" + error + ").";
        if (notBack.empty()) return writeFailed(why + " The settings are unchanged.");
        // This must be set before returning, or the cleanup would delete the saved copies that the
        // message directs the operator to.
        keepWork = true;
        return writeFailed(why + " These files could not be put back; their former contents are kept in " + kept.string() + ":" +
                           notBack);
    }
    // A target outside the program folder can only be in the colour folder, and is reported as
    // "Color/" whatever that folder's spelling on disk.
    for (const auto& p : plan)
        r.restored.push_back(p.target.parent_path() == m_home ? p.target.filename().string() : "Color/" + p.target.filename().string());
    r.colourFilesMoved = allColour;
    return RestoreResult::Restored;
}

}  // namespace orveld::setup
