// Fixture: a disk that fills up, under every SQLite database the process opens. A file-system shim
// (an SQLite VFS over the default one) is made the default while the object lives; it passes every call
// through until the disk is "full", then answers as a full disk does: a write or a growing truncate fails
// with SQLITE_FULL, and the shared-memory file of a write-ahead log cannot grow (SQLITE_IOERR_SHMSIZE
// with errno ENOSPC, as the unix layer reports a full tmpfs). Freeing the disk lets every call through
// again. Files not written through SQLite are not touched.
//
// Main thread of a test; one at a time. Connections opened while it lives must be closed before it ends.
//
// Example:
//   orveld::testing::FullDiskVfs disk;
//   disk.fillAfter(0);         // full now
//   EXPECT_NE(isam::IsamAddRecord(4, record), 0);
//   disk.free();               // room again
#pragma once

namespace orveld::testing {

class FullDiskVfs {
public:
    FullDiskVfs();
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    // The disk is full after `writes` more writes have gone through (0: full now).
    void fillAfter(int writes);
    void free();
    [[nodiscard]] bool full() const;
    // Calls refused since the object was made.
    [[nodiscard]] int refused() const;
};

}  // namespace orveld::testing
