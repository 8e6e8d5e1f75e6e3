/*
 * Decides whether a received chart cell file may go into the database and gathers the messages
 * about it. VerifyCellFile tells a base from an update by the extension, compares the file's
 * identity with the installed cell and adds the standard checks where asked. ReadStagedCell lays
 * the files out under consecutive names in an emptied folder and has them read as one cell, whose
 * record CompleteRecord fills in. The results travel in one CheckedFile, where refuse can change
 * loadable while a finding pushed directly leaves it alone.
 */
#include "platform/chartengine/detail/ImportChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace orveld::chartengine::detail {

namespace fs = std::filesystem;

namespace {

bool isDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The three-digit extension of a cell file ("001" gives 1); -1 for any other name.
int extensionNumber(const fs::path& file)
{
    const std::string ext = file.extension().string();
    // The extension includes its dot, so ".001" has four characters. The digit test comes before
    // stoi, which would throw on other text.
    if (ext.size() != 4 || !isDigits(ext.substr(1))) return -1;
    return std::stoi(ext.substr(1));
}

std::string threeDigits(int n)
{
    char buf[8];
    // The remainder keeps the result to three digits, and so within the buffer: 7 gives "007" and
    // 1000 gives "000".
    std::snprintf(buf, sizeof buf, "%03d", n % 1000);
    return buf;
}

// Empties (or makes) the staging folder; a link in its place is removed, never followed.
bool freshFolder(const fs::path& folder, std::string* error)
{
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(folder, ec))) fs::remove(folder, ec);
    fs::remove_all(folder, ec);
    ec.clear();
    fs::create_directories(folder, ec);
    if (ec && error) *error = "cannot prepare the staging folder " + folder.string() + ": " + ec.message();
    return !ec;
}

// Puts a file into the staging folder under a new name: a hard link where the file system allows it (the
// reader only reads), else a copy.
bool stage(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code ec;
    // A hard link cannot cross file systems, among other limits, so a failure here is expected and
    // leads to the copy, not to an error.
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    ec.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec && error) *error = "cannot stage " + from.filename().string() + ": " + ec.message();
    return !ec;
}

// Adds findings without touching loadable, so a base cell with errors from here is reported but
// not refused by them. The dates are compared as text, which gives the right order only for
// fixed-width dates with the year first, such as "20240105" before "20240210".
void standardBaseChecks(CheckedFile& c, const std::optional<RegisteredCell>& registered)
{
    const auto& id = c.identity;
    if (id.edition == 0)
        c.findings.push_back({true, "[S58-1002] Improper usage of EDTN: " + c.fileName + " is a base cell of edition 0"});
    if (id.updateDate.empty())
        c.findings.push_back({true, "[S58-1002] Improper usage of UADT: base cell " + c.fileName + " has no update application date"});
    else if (!id.issueDate.empty() && id.issueDate < id.updateDate)
        c.findings.push_back({true, "[S58-1002] Improper usage of ISDT: issue date " + id.issueDate +
                                        " is earlier than the update application date " + id.updateDate});
    if (id.issueDate.empty())
        c.findings.push_back({true, "[S58-1002] Improper usage of ISDT: " + c.fileName + " has no issue date"});
    // Only a warning: with edition 3 update 7 installed, a base of edition 3 at update 4 takes the
    // cell back to an earlier state.
    if (registered && id.edition == registered->edition && id.update < registered->update)
        c.findings.push_back({false, c.fileName + " re-issues update " + std::to_string(id.update) + " of edition " +
                                         std::to_string(id.edition) + " over the installed update " +
                                         std::to_string(registered->update)});
}

// Like the base checks, these add errors but do not refuse, so VerifyCellFile still goes on to
// apply the update on trial.
void standardUpdateChecks(CheckedFile& c, const RegisteredCell& registered)
{
    const auto& id = c.identity;
    if (extensionNumber(c.file) != id.update)
        c.findings.push_back({true, "[S58-1000] File extension is out of sequence: " + c.fileName + " carries update " +
                                        std::to_string(id.update)});
    if (!id.updateDate.empty())
        c.findings.push_back({true, "[S58-1002] Improper usage of UADT: update file " + c.fileName +
                                        " carries an update application date (" + id.updateDate + ")"});
    if (id.issueDate.empty())
        c.findings.push_back({true, "[S58-1002] Improper usage of ISDT: " + c.fileName + " has no issue date"});
    else if (!registered.issueDate.empty() && id.issueDate < registered.issueDate)
        c.findings.push_back({true, "[S58-1002] Improper usage of ISDT: issue date " + id.issueDate +
                                        " is earlier than that of the installed cell (" + registered.issueDate + ")"});
}

void addReaderWarnings(CheckedFile& c)
{
    // There is no cell when reading failed; refuse has then recorded the reason.
    if (!c.cell) return;
    for (const auto& w : c.cell->warnings) c.findings.push_back({false, w});
}

}  // namespace

// Looks at the findings, not at loadable: an error from the standard checks counts here although
// the file may still be loadable.
bool CheckedFile::hasErrors() const
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
}

bool CheckedFile::hasWarnings() const
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return !f.error; });
}

std::string CheckedFile::listing() const
{
    std::string text = "Loading chart " + fileName;
    for (const auto& f : findings) text += std::string("\r\n") + (f.error ? "Error: " : "Warning: ") + f.text;
    return text;
}

// Records an error and raises loadable to why, but never lowers it, so the greatest reason stays
// when several refusals follow one another. This relies on the order of the Loadable values.
void CheckedFile::refuse(std::string text, Loadable why)
{
    findings.push_back({true, std::move(text)});
    if (why > loadable) loadable = why;
}

bool isCellFileName(const fs::path& file)
{
    // The extension alone is not enough, because an exchange set's CATALOG.031 has three digits
    // too; the name is therefore compared as well, in capitals so that any spelling matches.
    if (extensionNumber(file) < 0) return false;
    std::string stem = file.stem().string();
    for (char& ch : stem) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return stem != "CATALOG";
}

// Lists the cell's files with the lowest number first, so the base .000 leads its updates. Links
// are passed over, the name must match in case as well, and a folder that cannot be opened gives
// an empty list.
std::vector<fs::path> registeredFiles(const fs::path& folder, const std::string& cellName)
{
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const fs::path& p = it->path();
        const int n = extensionNumber(p);
        if (n >= 0 && p.stem().string() == cellName) found.emplace_back(n, p);
    }
    // Directory iteration has no fixed order, while ReadStagedCell numbers the files by their
    // place in this list.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

// Fills c.cell and returns true, or refuses c and returns false with c.cell left as it was. The
// staging folder is emptied first, so nothing else may be kept there.
bool ReadStagedCell(CheckedFile& c, const std::optional<RegisteredCell>& registered, const fs::path& staging)
{
    std::string error;
    if (!freshFolder(staging, &error)) {
        c.refuse(error, Loadable::DatabaseUnwritable);
        return false;
    }
    const fs::path base = staging / (c.cellName + ".000");
    std::vector<fs::path> sources;
    if (c.kind == CheckedFile::Kind::Base) {
        sources.push_back(c.file);
    } else {
        if (!registered || registered->files.empty()) {
            c.refuse("The base cell file of " + c.cellName + " is not registered in this database: update " + c.fileName +
                     " cannot be applied");
            return false;
        }
        // The order matters: installed files first, then the received update, which must be
        // applied last.
        sources = registered->files;
        sources.push_back(c.file);
    }
    // The base and its updates under the names the reader applies in order (a re-issue's updates follow
    // its own update number, so they are renumbered from .001).
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Files .000, .005 and .006 with a received .007 are staged as .000, .001, .002 and .003.
        if (!stage(sources[i], staging / (c.cellName + "." + threeDigits(static_cast<int>(i))), &error)) {
            c.refuse(error, Loadable::DatabaseUnwritable);
            return false;
        }
    }
    ImportedCell cell;
    if (!readS57Cell(base, cell, &error)) {
        if (c.kind == CheckedFile::Kind::Base) {
            // The reader names the staged file; it is the received one.
            c.refuse(error);
        } else {
            // Text up to and including "refused: " is cut off, nine characters from where it is
            // found, so that the message speaks of the received update. Without that marker the
            // whole text is kept.
            const auto colon = error.find("refused: ");
            c.refuse("Update " + c.fileName + " cannot be applied to " + c.cellName + ": " +
                     (colon == std::string::npos ? error : error.substr(colon + 9)));
        }
        return false;
    }
    c.cell = std::move(cell);
    return true;
}

CheckedFile VerifyCellFile(const fs::path& file, const std::optional<RegisteredCell>& registered, bool standard,
                           const fs::path& staging)
{
    CheckedFile c;
    c.file = file;
    c.fileName = file.filename().string();
    c.cellName = file.stem().string();
    const int n = extensionNumber(file);
    if (n < 0) {
        c.refuse(c.fileName + " is not a cell file (no three-digit extension)");
        return c;
    }
    if (n == 0) {
        c.kind = CheckedFile::Kind::Base;
        // A base is read in full at once, since its identity is taken from the cell that was read;
        // a failure has already been recorded by refuse.
        if (!ReadStagedCell(c, registered, staging)) return c;
        c.identity = c.cell->identity;
        if (registered && c.identity.edition < registered->edition) {
            c.refuse("A more recent edition of " + c.cellName + " is installed: " + c.fileName + " is of edition " +
                     std::to_string(c.identity.edition) + ", the database holds edition " + std::to_string(registered->edition));
        }
        if (standard) {
            standardBaseChecks(c, registered);
            addReaderWarnings(c);
        }
        return c;
    }
    c.kind = CheckedFile::Kind::Update;
    std::string error;
    // For an update the identity alone is read first, so one that does not fit is turned away
    // before the cell is staged and read.
    if (!readS57Identity(file, c.identity, &error)) {
        c.refuse(error);
        return c;
    }
    if (c.identity.edition == 0) c.kind = CheckedFile::Kind::Cancellation;
    if (!registered) {
        c.refuse("No base cell of " + c.cellName + " is installed: update " + c.fileName + " cannot be applied");
        return c;
    }
    // A cancellation carries edition 0 and could not match, so it is let past this test. The
    // number test below applies to it too: an installed cell at update 4 takes only update 5.
    // Neither test returns, so one file can collect both refusals.
    if (c.kind == CheckedFile::Kind::Update && c.identity.edition != registered->edition) {
        c.refuse("[S58-1003] Update edition number is out of sequence: " + c.fileName + " is of edition " +
                 std::to_string(c.identity.edition) + ", the installed cell of edition " + std::to_string(registered->edition));
    }
    if (c.identity.update != registered->update + 1) {
        c.refuse("[S58-1001] Update number is out of sequence: " + c.fileName + " carries update " +
                 std::to_string(c.identity.update) + ", the installed cell is at update " + std::to_string(registered->update));
    }
    if (standard) standardUpdateChecks(c, *registered);
    // Only an update that nothing has refused is tried out, and only with the standard checks on;
    // otherwise c.cell stays empty and CompleteRecord does nothing.
    if (c.loadable != Loadable::Yes || c.kind == CheckedFile::Kind::Cancellation || !standard) return c;
    // The reader's notes on the cell with the update applied are the compiler's (CheckedFile::notes), not
    // findings of the received file.
    (void)ReadStagedCell(c, registered, staging);
    return c;
}

// Needs the identity that VerifyCellFile has filled in. For an update the edition and the base's
// update number come from the installed cell: a cell whose base was at update 4 and which now
// receives update 7 records 7 as its update and still 4 as its base.
void CompleteRecord(CheckedFile& c, const std::optional<RegisteredCell>& registered)
{
    if (!c.cell) return;
    CellRecord& r = c.cell->record;
    r.name = c.cellName;
    r.fileName = c.cellName + ".000";
    r.updateNumber = c.identity.update;
    if (c.kind == CheckedFile::Kind::Base || !registered) {
        r.edition = c.identity.edition;
        r.baseUpdateNumber = c.identity.update;
        r.issueDate = c.identity.issueDate;
        r.updateDate = c.identity.updateDate;
        return;
    }
    r.edition = registered->edition;
    r.baseUpdateNumber = registered->baseUpdate;
    // An update's blank dates keep those of the cell it applies to.
    r.issueDate = c.identity.issueDate.empty() ? registered->issueDate : c.identity.issueDate;
    r.updateDate = c.identity.updateDate.empty() ? registered->updateDate : c.identity.updateDate;
}

}  // namespace orveld::chartengine::detail
