/*
 * Builds, extends and copies chart databases on disk from folders of chart cells, each a .000 base
 * file with its numbered updates. A SourceReader lists the cells and unpacks their files; the
 * plain one here serves until another is set. New builds, imports and updates share
 * SencBuilder::build, which works in a hidden folder beside the target and swaps it in once the
 * store and root catalogue are complete, so a run that stops earlier leaves the target untouched.
 * Progress, messages and cancel requests pass through sinks that clients attach by way of a
 * ConnectionPoint.
 */
#include "platform/davodo/SencBuilder.h"
#include "platform/davodo/SupportFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencStore.h"

namespace orveld::sdk {

namespace fs = std::filesystem;

namespace {
// The starting folder is depth 0, so the search reaches folders eight levels below it.
constexpr int kMaxDepth = 8;

// The error_code overloads here and in isFile make a missing or unreadable path answer false
// instead of throwing, so callers can probe for files that may not exist.
bool isDir(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}
bool isFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// ".000" .. ".999" as a number; -1 otherwise.
int extensionNumber(const fs::path& p)
{
    // extension() includes the dot, hence four characters: "X.012" gives 12, "X.00A" and "X.12"
    // give -1.
    const std::string ext = p.extension().string();
    if (ext.size() != 4) return -1;
    int n = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ext[i]))) return -1;
        n = n * 10 + (ext[i] - '0');
    }
    return n;
}

// Adds the cells found in folder and below it to cells. Subfolders are walked before this folder's
// own files are grouped, so a name found both here and deeper keeps the deeper cell.
void collectCells(const fs::path& folder, int depth, std::map<std::string, SourceCell>& cells)
{
    if (depth > kMaxDepth) return;
    std::error_code ec;
    std::vector<fs::path> files;
    // increment() overwrites ec, so a failed query on one entry does not end the walk; only a
    // failure to open the folder or to step on does. An unreadable folder simply adds nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Links are skipped so that the walk cannot run in circles or leave the medium.
        if (it->is_symlink(ec)) continue;
        if (it->is_directory(ec)) collectCells(it->path(), depth + 1, cells);
        else if (it->is_regular_file(ec) && extensionNumber(it->path()) >= 0) files.push_back(it->path());
    }
    for (const auto& f : files) {
        // Only a .000 file starts a cell. CATALOG.031 passes the extension test as number 31, but
        // without a CATALOG.000 beside it it is dropped here.
        if (extensionNumber(f) != 0) continue;
        SourceCell cell;
        cell.name = f.stem().string();
        for (const auto& u : files) {
            if (u.stem() == f.stem()) cell.files.push_back({u, extensionNumber(u)});
        }
        // VerifyCellSequence compares each update number with its position, so the files must be
        // in ascending order with the base first.
        std::sort(cell.files.begin(), cell.files.end(), [](const SourceFile& a, const SourceFile& b) { return a.update < b.update; });
        // try_emplace leaves an existing entry alone: the first cell stored under a name wins.
        cells.try_emplace(cell.name, std::move(cell));
    }
}

// Must be held for each access to readerSlot(). Both are function-local statics, so they are made
// on first use, whatever the order of static initialisation.
std::mutex& readerLock()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<SourceReader>& readerSlot()
{
    static std::shared_ptr<SourceReader> r;
    return r;
}
}  // namespace

// Lists the cells below ENC_ROOT, or below the folder itself when it has none. The map hands them
// over in name order, whatever order the directory was read in. A folder without cells still gives
// kSdkOk; build turns that into kSdkNotLoaded if nothing ends up in the store.
SDKResult PlainS57Reader::ReadMediaContents(const fs::path& folder, const fs::path&, SourceContents& out)
{
    out = SourceContents{};
    if (!isDir(folder)) return kSdkNotFound;
    out.dataServerCode = ReadDataServerCode(folder);
    out.aio = isFile(folder / "SERIAL.AIO");
    const fs::path root = isDir(folder / "ENC_ROOT") ? folder / "ENC_ROOT" : folder;
    std::map<std::string, SourceCell> cells;
    collectCells(root, 0, cells);
    for (auto& [name, cell] : cells) out.cells.push_back(std::move(cell));
    return kSdkOk;
}

SDKResult PlainS57Reader::VerifyCellSignature(const SourceCell&, const SourceFile&) { return kSdkOk; }

// The files are not packed for this reader, so unpacking is a plain copy into the work folder. A
// failure of create_directories shows up in the copy, whose result replaces it in ec.
SDKResult PlainS57Reader::UnzipCellArchive(const SourceCell&, const SourceFile& file, const fs::path& workFolder, fs::path& cellFile)
{
    std::error_code ec;
    fs::create_directories(workFolder, ec);
    cellFile = workFolder / file.path.filename();
    fs::copy_file(file.path, cellFile, fs::copy_options::overwrite_existing, ec);
    return ec ? kSdkInternalError : kSdkOk;
}

// Requires the updates to run 0, 1, 2 and so on without a gap: with files 0, 1, 3 the check fails
// at position 2, where 3 is found. A cell without files or without its base fails at once.
SDKResult PlainS57Reader::VerifyCellSequence(const SourceCell& cell)
{
    if (cell.files.empty() || cell.files.front().update != 0) return kSdkNonSequentialUpdate;
    for (std::size_t i = 1; i < cell.files.size(); ++i) {
        if (cell.files[i].update != static_cast<std::int32_t>(i)) return kSdkNonSequentialUpdate;
    }
    return kSdkOk;
}

// Null brings back the plain reader, made at the next request. A build already running holds its
// own reference and finishes with the reader it started with.
void SetSencSourceReader(std::shared_ptr<SourceReader> reader)
{
    std::lock_guard guard(readerLock());
    readerSlot() = std::move(reader);
}

std::shared_ptr<SourceReader> SencSourceReader()
{
    std::lock_guard guard(readerLock());
    if (!readerSlot()) readerSlot() = std::make_shared<PlainS57Reader>();
    return readerSlot();
}

// Takes the first two bytes of SERIAL.ENC or, if that is missing, too short or does not start with
// two letters or digits, of SERIAL.AIO. The result has two characters in either case, as
// GetDataServerCode copies both without checking the length.
std::string ReadDataServerCode(const fs::path& folder)
{
    for (const char* name : {"SERIAL.ENC", "SERIAL.AIO"}) {
        std::ifstream in(folder / name, std::ios::binary);
        char code[2] = {};
        if (in && in.read(code, 2) && std::isalnum(static_cast<unsigned char>(code[0])) &&
            std::isalnum(static_cast<unsigned char>(code[1])))
            return std::string(code, 2);
    }
    return "??";
}

namespace gdb::senc {
namespace {

class ConnectionPoint;

class SencBuilder final : public SdkComponentBase, public ISENCBuilder, public IConnectionPointContainer {
public:
    SencBuilder();
    ~SencBuilder() override;
    // The interfaces declare these three as well; forwarding them to SdkComponentBase gives the
    // object one reference count whichever interface a client holds.
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

    SDKResult FindConnectionPoint(const SdkId& id, IConnectionPoint** out) override;

    SDKResult IsENCDatabase(const std::string& folder, bool* out) override
    {
        if (!out) return kSdkNullPointer;
        const fs::path f(folder);
        *out = isFile(f / "CATALOG.031") || isFile(f / "ENC_ROOT" / "CATALOG.031") || isFile(f / "SERIAL.AIO");
        return kSdkOk;
    }
    SDKResult IsNavStick(const std::string& folder, bool* out, std::int32_t* flags) override
    {
        if (!out || !flags) return kSdkNullPointer;
        const fs::path f(folder);
        *flags = 0;
        // The flags are gathered first, but they count only with INFO/DAVODO present: a folder
        // with just ENC_ROOT answers false, and its flags are reset to 0 below.
        if (isDir(f / "ENC_ROOT")) *flags |= kNavStickEnc;
        if (ReadRootCatalogue(f / "INFO" / "SENC")) *flags |= kNavStickSenc;
        *out = isDir(f / "INFO" / "DAVODO") && *flags != 0;
        if (!*out) *flags = 0;
        return kSdkOk;
    }
    SDKResult GetDataServerCode(const std::string& folder, std::array<char, 2>* code) override
    {
        if (!code) return kSdkNullPointer;
        if (!isDir(folder)) return kSdkNotFound;
        const std::string c = ReadDataServerCode(folder);
        (*code)[0] = c[0];
        (*code)[1] = c[1];
        return kSdkOk;
    }
    SDKResult BuildFromNavStick(const std::string& source, const std::string& target) override
    {
        // The target's last folder name becomes the database name, and the sources are kept under
        // the configured root when there is one.
        const fs::path t(target);
        return build(t.filename().string(), source, t, SdkConfigString("enc_storage/root_path"), {}, true, false, false);
    }
    SDKResult BuildFromENC(const std::string& name, const std::string& source, const std::string& target,
                           const std::string& encStorageRoot, const std::string& certificateFolder) override
    {
        return build(name, source, target, encStorageRoot, certificateFolder, false, false, false);
    }
    // Adds cells to an existing database, keeping its name and stick flag, or starts a new one
    // named after the target folder. No storage root is passed, so the imported sources are not
    // kept.
    SDKResult Import(const std::string& target, const std::string& path) override
    {
        const fs::path t(target);
        const auto cat = ReadRootCatalogue(t);
        return build(cat ? cat->name : t.filename().string(), path, t, {}, {}, cat && cat->navStick, true, false);
    }
    // Needs a database with a readable root catalogue. An empty source means the copy an earlier
    // build kept under the storage root.
    SDKResult Update(const std::string& target, const std::string& source, const std::string&) override
    {
        const fs::path t(target);
        const auto cat = ReadRootCatalogue(t);
        if (!cat) return kSdkNotFound;
        fs::path from(source);
        if (source.empty()) {
            const std::string root = SdkConfigString("enc_storage/root_path");
            // The name comes from a file on disk and is about to become part of a path, so it is
            // checked as a caller's name would be.
            if (root.empty() || !IsSafeDatabaseName(cat->name)) return kSdkNotFound;
            from = fs::path(root) / cat->name;
        }
        if (!isDir(from)) return kSdkNotFound;
        return build(cat->name, from, t, {}, {}, cat->navStick, true, true);
    }
    // Deletes the sources kept under the storage root; the built database itself is not touched.
    // With no root, or nothing kept under that name, there is nothing to do and the result is
    // kSdkOk.
    SDKResult RemoveDatabase(const std::string& name, const std::string& encStorageRoot) override
    {
        if (!IsSafeDatabaseName(name)) return kSdkWrongArgument;
        if (encStorageRoot.empty()) return kSdkOk;
        const fs::path kept = fs::path(encStorageRoot) / name;
        std::error_code ec;
        // A link in place of the kept folder was not made by build, which renames a real folder
        // into place, so it is refused.
        if (fs::is_symlink(kept, ec)) return kSdkWrongArgument;
        fs::remove_all(kept, ec);
        return ec ? kSdkInternalError : kSdkOk;
    }
    SDKResult CopySENC(const std::string& source, const std::string& target) override;

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        if (id == MakeSdkId("ISENCBuilder")) return static_cast<ISENCBuilder*>(this);
        if (id == MakeSdkId("IConnectionPointContainer")) return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

private:
    friend class ConnectionPoint;
    std::vector<SDKRefPtr<ISENCBuilderCallback>> sinks();
    // True when a sink asked to stop.
    bool stage(std::int32_t id, std::int32_t index, std::int32_t count, std::int32_t percent);
    void builderMessage(SDKResult code, const std::string& cell);
    void converterMessage(bool error, const std::string& text);
    SDKResult build(const std::string& name, const fs::path& source, const fs::path& target, const fs::path& encRoot,
                    const fs::path& certificateFolder, bool navStick, bool merge, bool sourceIsKept);

    std::mutex m_lock;
    // Guarded by m_lock too. Cookies start at 1 and are not reused when a sink leaves, so a stale
    // cookie does not hit a later sink.
    std::int32_t m_nextCookie = 1;
    std::map<std::int32_t, SDKRefPtr<ISENCBuilderCallback>> m_sinks;   // guarded by m_lock
};

// The object through which clients attach and detach sinks. It has no state but a counted
// reference to its builder, which therefore outlives it; the builder keeps no pointer back, so the
// two form no cycle.
class ConnectionPoint final : public SdkComponentBase, public IConnectionPoint {
public:
    explicit ConnectionPoint(SencBuilder* owner) : m_owner(owner) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

    SDKResult Advise(ISDKComponent* sink, std::int32_t* cookie) override
    {
        if (!sink || !cookie) return kSdkNullPointer;
        SDKRefPtr<ISENCBuilderCallback> callback;
        // Asked before the lock is taken, because this calls into the client's code.
        const SDKResult r = sink->QueryInterface(MakeSdkId("ISENCBuilderCallback"), callback.out());
        if (sdkFailed(r)) return r;
        std::lock_guard guard(m_owner->m_lock);
        *cookie = m_owner->m_nextCookie++;
        m_owner->m_sinks.emplace(*cookie, std::move(callback));
        return kSdkOk;
    }
    SDKResult Unadvise(std::int32_t cookie) override
    {
        std::lock_guard guard(m_owner->m_lock);
        return m_owner->m_sinks.erase(cookie) ? kSdkOk : kSdkNotFound;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        return id == MakeSdkId("IConnectionPoint") ? static_cast<IConnectionPoint*>(this) : nullptr;
    }

private:
    SDKRefPtr<SencBuilder> m_owner;
};

SencBuilder::SencBuilder() = default;
SencBuilder::~SencBuilder() = default;

// Makes a new point on each call. They all work on the builder's one sink map, so a cookie
// obtained through one can be given back through another. The AddRef is the caller's reference.
SDKResult SencBuilder::FindConnectionPoint(const SdkId& id, IConnectionPoint** out)
{
    if (!out) return kSdkNullPointer;
    *out = nullptr;
    if (id != MakeSdkId("ISENCBuilderCallback")) return kSdkNotFound;
    IConnectionPoint* p = new ConnectionPoint(this);
    p->AddRef();
    *out = p;
    return kSdkOk;
}

// Copies the sinks so that callbacks run without m_lock: a sink may then call Advise or Unadvise
// from inside a callback without deadlock. The copied references keep a sink alive until the round
// ends, even if it is detached meanwhile.
std::vector<SDKRefPtr<ISENCBuilderCallback>> SencBuilder::sinks()
{
    std::lock_guard guard(m_lock);
    std::vector<SDKRefPtr<ISENCBuilderCallback>> out;
    for (const auto& [cookie, sink] : m_sinks) out.push_back(sink);
    return out;
}

// Each sink is told of the stage even after another has asked to stop; a single request is enough
// for true.
bool SencBuilder::stage(std::int32_t id, std::int32_t index, std::int32_t count, std::int32_t percent)
{
    bool cancelled = false;
    for (const auto& s : sinks()) {
        bool cancel = false;
        s->OnStage(&id, &index, &count, &percent, &cancel);
        cancelled = cancelled || cancel;
    }
    return cancelled;
}

void SencBuilder::builderMessage(SDKResult code, const std::string& cell)
{
    for (const auto& s : sinks()) s->OnBuilderMessage(&code, cell);
}

void SencBuilder::converterMessage(bool error, const std::string& text)
{
    for (const auto& s : sinks()) s->OnConverterMessage(&error, text);
}

// A folder being built beside its target, removed unless handed over.
struct Staging {
    // Empty means handed over or not yet set, and then nothing is deleted.
    fs::path folder;
    ~Staging()
    {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// Puts the complete staging folder in place of target; the old database stays until the new one is in.
SDKResult swapIn(Staging& staging, const fs::path& target)
{
    std::error_code ec;
    const fs::path old = target.parent_path() / ("." + target.filename().string() + ".old");
    fs::remove_all(old, ec);
    // symlink_status does not follow links, so a link whose destination is gone still counts as
    // present and is moved aside.
    const bool had = fs::exists(fs::symlink_status(target, ec));
    if (had) {
        fs::rename(target, old, ec);
        if (ec) return kSdkInternalError;
    }
    fs::rename(staging.folder, target, ec);
    if (ec) {
        // Puts the earlier database back, so a failed swap does not leave the target missing.
        if (had) fs::rename(old, target, ec);
        return kSdkInternalError;
    }
    staging.folder.clear();
    // Failure is ignored because the new database is already in place; the next swap clears the
    // remains first.
    fs::remove_all(old, ec);
    return kSdkOk;
}

// For target "/d/GB1" the work goes on in "/d/.GB1.building". What an interrupted run left there
// is removed first, so that its store is not opened as part of this one.
SDKResult prepareStaging(const fs::path& target, Staging& staging)
{
    std::error_code ec;
    // A path ending in a separator has an empty filename and would give no usable staging name.
    if (target.filename().empty()) return kSdkWrongArgument;
    fs::create_directories(target.parent_path(), ec);
    // Set before the folder is made, so that Staging also cleans up after a creation that failed
    // halfway.
    staging.folder = target.parent_path() / ("." + target.filename().string() + ".building");
    fs::remove_all(staging.folder, ec);
    fs::create_directories(staging.folder, ec);
    return ec ? kSdkInternalError : kSdkOk;
}

// The shared path of new builds, imports and updates. merge starts from the target's present store
// instead of an empty one; sourceIsKept stops the sources from being copied onto themselves. A bad
// cell is reported and skipped, while a failure of the store, the catalogue or the swap ends the
// run.
SDKResult SencBuilder::build(const std::string& name, const fs::path& source, const fs::path& target, const fs::path& encRoot,
                             const fs::path& certificateFolder, bool navStick, bool merge, bool sourceIsKept)
{
    if (!IsSafeDatabaseName(name) || target.empty() || source.empty()) return kSdkWrongArgument;
    if (!isDir(source)) return kSdkNotFound;
    const bool aio = isFile(source / "SERIAL.AIO");
    // One entry for each stage reported below, in order. Each ++index further down must match an
    // entry here, so the two have to be changed together.
    std::vector<std::int32_t> stages = aio ? std::vector<std::int32_t>{24, 25, 18, 22} : std::vector<std::int32_t>{0, 1, 3, 18, 22};
    if (navStick && !merge) stages.insert(stages.begin(), 2);
    const auto count = static_cast<std::int32_t>(stages.size());
    std::int32_t index = 0;
    // index counts from 0 but sinks see it from 1: a new build from a stick without SERIAL.AIO has
    // the six stages 2, 0, 1, 3, 18, 22, and its cells are reported as stage 18, number 5 of 6.
    auto next = [&](std::int32_t percent) { return stage(stages[static_cast<std::size_t>(index)], index + 1, count, percent); };

    if (navStick && !merge) {
        if (next(0)) return kSdkStopped;
        ++index;
    }
    if (next(0)) return kSdkStopped;
    const auto reader = SencSourceReader();
    SourceContents contents;
    const SDKResult read = reader->ReadMediaContents(source, certificateFolder, contents);
    if (sdkFailed(read)) return read;
    for (const auto& w : contents.warnings) converterMessage(false, w);
    ++index;
    if (next(100)) return kSdkStopped;
    if (!aio) {
        ++index;
        if (next(100)) return kSdkStopped;
    }

    // Declared before db, so on an early return the database object is destroyed first and its
    // folder removed after it.
    Staging staging;
    if (const SDKResult r = prepareStaging(target, staging); r != kSdkOk) return r;
    std::error_code ec;
    // The import works on a copy of the store; the target's own file stays as it is until the
    // swap.
    if (merge && isFile(target / kStoreFile)) {
        fs::copy_file(target / kStoreFile, staging.folder / kStoreFile, ec);
        if (ec) return kSdkInternalError;
    }
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    if (db->Open(staging.folder, name) != com::S_OK) {
        converterMessage(true, db->LastError());
        return kSdkInternalError;
    }
    ++index;
    const fs::path work = staging.folder / ".work";
    std::size_t loaded = 0;
    const std::size_t n = contents.cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SourceCell& cell = contents.cells[i];
        // Percent of cells begun: with three cells 0, 33 and 66. With none the loop does not run,
        // so n is not zero in the division.
        if (next(static_cast<std::int32_t>(i * 100 / n))) {
            db->Close();
            return kSdkStopped;
        }
        const fs::path cellWork = work / cell.name;
        bool ok = !cell.files.empty();
        fs::path base;
        // One refused file drops the whole cell, as a base without one of its updates would be
        // incomplete. The next cell is still tried.
        for (const auto& file : cell.files) {
            if (const SDKResult sig = reader->VerifyCellSignature(cell, file); sdkFailed(sig)) {
                builderMessage(sig, cell.name);
                ok = false;
                break;
            }
            fs::path plain;
            if (const SDKResult unzip = reader->UnzipCellArchive(cell, file, cellWork, plain); sdkFailed(unzip)) {
                builderMessage(unzip, cell.name);
                ok = false;
                break;
            }
            if (file.update == 0) base = plain;
        }
        if (ok) {
            const SDKResult seq = reader->VerifyCellSequence(cell);
            // A cell that is merely out of date is reported but still loaded; other failures keep
            // it out.
            if (seq == kSdkCellNotUpToDate) builderMessage(seq, cell.name);
            else if (sdkFailed(seq)) {
                builderMessage(seq, cell.name);
                ok = false;
            }
        }
        // A replaced reader may accept a sequence that has no update 0; without a base file there
        // is nothing to import.
        if (ok && base.empty()) {
            builderMessage(kSdkNonSequentialUpdate, cell.name);
            ok = false;
        }
        if (ok) {
            // Only the base file is passed; the updates were unpacked with the same work folder as
            // their destination.
            const auto r = db->ImportCell(base);
            if (r.result != com::S_OK) {
                converterMessage(true, r.message.empty() ? "Cell " + cell.name + " refused" : r.message);
            } else {
                ++loaded;
                for (const auto& w : r.warnings) converterMessage(false, w);
                // The notices' texts and pictures lie beside the cell on the medium.
                if (aio && StoreSupportFiles(*db, r.cellId, {base.parent_path(), cell.files.front().path.parent_path()}) < 0)
                    converterMessage(true, "Cell " + cell.name + ": the support files cannot be stored");
            }
        }
        // Freed after each cell, so the unpacked copies of the whole medium do not pile up on the
        // disk.
        fs::remove_all(cellWork, ec);
    }
    // The staging folder becomes the database as it stands, so the work folder has to go before
    // the swap.
    fs::remove_all(work, ec);
    // Read before Close, while the store can still be asked. An import that loads nothing still
    // goes on if the copied store already held cells.
    const bool anyCell = loaded > 0 || (merge && !db->Cells().empty());
    db->Close();
    if (!anyCell) return kSdkNotLoaded;

    ++index;
    if (next(0)) return kSdkStopped;
    RootCatalogue cat;
    cat.name = name;
    cat.date = SDKTimeNow();
    cat.navStick = navStick;
    // A merge keeps the code of the medium the database was first built from. The target is still
    // the earlier database at this point, so its catalogue can be read there.
    cat.source = merge ? (ReadRootCatalogue(target) ? ReadRootCatalogue(target)->source : contents.dataServerCode)
                       : contents.dataServerCode;
    if (!WriteRootCatalogue(staging.folder, cat)) return kSdkInternalError;
    // The last point at which a sink can stop the run; after it the kept sources and the target
    // are replaced.
    if (next(100)) return kSdkStopped;

    // Keep the sources for later updates (not when the build read them from there).
    if (!encRoot.empty() && !sourceIsKept) {
        const fs::path kept = encRoot / name;
        // Copied under a temporary name and renamed when complete, so a copy that breaks off does
        // not replace the sources kept before.
        const fs::path keptTemp = encRoot / ("." + name + ".incoming");
        // Remains of an earlier attempt would make the copy fail, as it does not overwrite
        // existing files.
        fs::remove_all(keptTemp, ec);
        fs::create_directories(encRoot, ec);
        fs::copy(source, keptTemp, fs::copy_options::recursive | fs::copy_options::skip_symlinks, ec);
        if (!ec) {
            fs::remove_all(kept, ec);
            fs::rename(keptTemp, kept, ec);
        }
        // The database is complete without the kept sources, so this is only a warning and the
        // swap still follows.
        if (ec) {
            fs::remove_all(keptTemp, ec);
            converterMessage(false, "The sources could not be kept for later updates");
        }
    }
    return swapIn(staging, target);
}

// Copies only the store file and the root catalogue, through the same staging and swap as build.
// The catalogue is written back as read, so the copy keeps the source's name and date even if its
// folder is called something else.
SDKResult SencBuilder::CopySENC(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty()) return kSdkWrongArgument;
    if (stage(23, 1, 1, 0)) return kSdkStopped;
    const fs::path from(source);
    const auto cat = ReadRootCatalogue(from);
    if (!cat || !isFile(from / kStoreFile)) return kSdkNotFound;
    Staging staging;
    const fs::path to(target);
    if (const SDKResult r = prepareStaging(to, staging); r != kSdkOk) return r;
    std::error_code ec;
    fs::copy_file(from / kStoreFile, staging.folder / kStoreFile, ec);
    if (ec) return kSdkInternalError;
    if (stage(23, 1, 1, 90)) return kSdkStopped;
    if (!WriteRootCatalogue(staging.folder, *cat)) return kSdkInternalError;
    const SDKResult r = swapIn(staging, to);
    // The new database is already in place, so a request to stop is ignored here.
    if (r == kSdkOk) stage(23, 1, 1, 100);
    return r;
}

}  // namespace

// SencBuilder reaches ISDKComponent through more than one base; the cast selects the one under
// SdkComponentBase.
ISDKComponent* NewSencBuilder() { return static_cast<SdkComponentBase*>(new SencBuilder); }

}  // namespace gdb::senc
}  // namespace orveld::sdk
