/*
 * Puts a shim between SQLite and its default VFS that can refuse writes as a full disk would.
 * vfsOpen opens the real file behind a ShimFile and installs kMethods, whose functions forward to
 * that real file. Writes, growing truncates and growing shared-memory maps first consult the one
 * global g_disk, which the FullDiskVfs object sets up, adjusts and takes down. g_disk has no lock,
 * so the databases and the controlling test belong on one thread.
 */
#include "testing/FullDiskVfs.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace orveld::testing {
namespace {

// One open file: ours first, the default VFS's file right behind it in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, which is cast to
    // ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
    const char* name;   // valid until xClose (SQLite keeps it for the file's lifetime)
};

struct Disk {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs shim{};
    int remaining = -1;   // writes still allowed; -1: no limit
    int refused = 0;
    int lastErrno = 0;    // set when the shim refused; what xGetLastError answers
    bool active = false;
};

Disk g_disk;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// True when one more write fits; counts it.
bool writeFits() {
    // After fillAfter(2) two calls pass and leave remaining at 0; the third is refused, and so is
    // each later one until free().
    if (g_disk.remaining < 0) return true;
    if (g_disk.remaining > 0) {
        --g_disk.remaining;
        return true;
    }
    ++g_disk.refused;
    g_disk.lastErrno = ENOSPC;
    return false;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xRead(r, out, n, at);
}
int xWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    // Refused before the real file is touched, so no part of the data is written.
    if (!writeFits()) return SQLITE_FULL;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xWrite(r, data, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* r = realOf(f);
    // Growing from 4096 to 8192 bytes uses up one allowed write; shrinking uses none. If the size
    // cannot be read, the call goes through uncounted.
    sqlite3_int64 now = 0;
    // Shrinking frees space on a full disk too; only growing needs room.
    if (r->pMethods->xFileSize(r, &now) == SQLITE_OK && size > now && !writeFits()) return SQLITE_FULL;
    return r->pMethods->xTruncate(r, size);
}
int xSync(sqlite3_file* f, int flags) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xSync(r, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFileSize(r, size);
}
int xLock(sqlite3_file* f, int level) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xLock(r, level);
}
int xUnlock(sqlite3_file* f, int level) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xUnlock(r, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xCheckReservedLock(r, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFileControl(r, op, arg);
}
int xSectorSize(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xSectorSize(r);
}
int xDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xDeviceCharacteristics(r);
}
int xShmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
    sqlite3_file* r = realOf(f);
    // The version is tested first because a version 1 method table ends before xShmMap.
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmMap) return SQLITE_IOERR;
    // The shared-memory file grows by writing into each new page: on a full disk that write fails.
    const auto* file = reinterpret_cast<ShimFile*>(f);
    // Mapping never uses up an allowed write; it is only checked once none are left. Files opened
    // without a name have no path to check.
    if (extend && file->name && g_disk.remaining == 0) {
        struct stat st {};
        const std::string shm = std::string(file->name) + "-shm";
        // Regions count from 0: region 1 at 32768 bytes needs a file of 65536. A region the file
        // already covers can still be mapped on a full disk, and a missing file counts as too
        // small.
        const long long needed = (long long)(region + 1) * regionSize;
        if (::stat(shm.c_str(), &st) != 0 || st.st_size < needed) {
            ++g_disk.refused;
            g_disk.lastErrno = ENOSPC;
            errno = ENOSPC;
            return SQLITE_IOERR_SHMSIZE;
        }
    }
    return r->pMethods->xShmMap(r, region, regionSize, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xShmUnmap(r, deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 3 || !r->pMethods->xFetch) {
        *out = nullptr;
        // A null page with SQLITE_OK tells SQLite to fall back to xRead, so this is no error.
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 3 || !r->pMethods->xUnfetch) return SQLITE_OK;
    return r->pMethods->xUnfetch(r, at, p);
}

// The table claims version 3 whatever the real file offers, which is why xShmMap, xFetch and
// xUnfetch test the real version. The entries must keep the order of SQLite's struct.
const sqlite3_io_methods kMethods = {
    3,
    xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl, xSectorSize,
    xDeviceCharacteristics,
    xShmMap, xShmLock, xShmBarrier, xShmUnmap,   // version 2
    xFetch, xUnfetch,                            // version 3
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<ShimFile*>(f);
    // SQLite calls xClose only when pMethods is set, so both start null and an open that fails
    // early leaves nothing to close.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->name = name;
    // The real VFS gets its own pointer, not the shim's, since it may look up its own data there.
    const int rc = g_disk.real->xOpen(g_disk.real, name, file->real, flags, outFlags);
    // A real file with methods is closed through ours, also after a failed open.
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_disk.real->xDelete(g_disk.real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_disk.real->xAccess(g_disk.real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_disk.real->xFullPathname(g_disk.real, name, n, out);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* text) {
    // A refusal's error is handed out once and then cleared, so later queries get the real VFS's
    // answer again.
    if (g_disk.lastErrno != 0) {
        const int e = g_disk.lastErrno;
        g_disk.lastErrno = 0;
        return e;
    }
    return g_disk.real->xGetLastError ? g_disk.real->xGetLastError(g_disk.real, n, text) : 0;
}

}  // namespace

FullDiskVfs::FullDiskVfs() {
    if (g_disk.active) std::abort();   // one at a time
    sqlite3_initialize();
    g_disk = {};
    // Looked up before the shim is registered as default; found afterwards, it would be the shim
    // itself, forwarding to itself without end.
    g_disk.real = sqlite3_vfs_find(nullptr);
    if (!g_disk.real) std::abort();
    // The copy supplies the entries not replaced below, such as randomness, sleep and time.
    g_disk.shim = *g_disk.real;
    g_disk.shim.pNext = nullptr;
    g_disk.shim.zName = "orveld-full-disk";
    // SQLite allocates this many bytes per open file, so it must cover our header and the real
    // file behind it.
    g_disk.shim.szOsFile = int(sizeof(ShimFile)) + g_disk.real->szOsFile;
    g_disk.shim.pAppData = nullptr;
    g_disk.shim.xOpen = vfsOpen;
    g_disk.shim.xDelete = vfsDelete;
    g_disk.shim.xAccess = vfsAccess;
    g_disk.shim.xFullPathname = vfsFullPathname;
    g_disk.shim.xGetLastError = vfsGetLastError;
    g_disk.active = true;
    sqlite3_vfs_register(&g_disk.shim, 1);
}

FullDiskVfs::~FullDiskVfs() {
    sqlite3_vfs_unregister(&g_disk.shim);
    // Registering the original again with 1 makes it the default once more.
    sqlite3_vfs_register(g_disk.real, 1);
    g_disk.active = false;
}

// A negative number means full now; stored as it is, it would read as no limit.
void FullDiskVfs::fillAfter(int writes) { g_disk.remaining = writes < 0 ? 0 : writes; }
void FullDiskVfs::free() { g_disk.remaining = -1; }
// True as soon as the last allowed write is used, even before anything has been refused.
bool FullDiskVfs::full() const { return g_disk.remaining == 0; }
int FullDiskVfs::refused() const { return g_disk.refused; }

}  // namespace orveld::testing
