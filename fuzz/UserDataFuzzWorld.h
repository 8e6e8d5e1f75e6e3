// The world of the user-data fuzz targets: a program folder in memory (or /tmp) with the object
// database open, message boxes answered without a window, and every input's writes undone by a
// database bracket that is aborted, so the database stays small however long the run.
#pragma once

#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace orveld::fuzzworld {

struct UserDataWorld {
    UserDataWorld() {
        std::error_code ec;
        const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/orveld-userdatafuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        folder = tmpl;
        os::setProgramFolder(folder);
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::No; });
        objectDatabase().OpenUserDatabase(userDatabaseNames(folder));
    }
    ~UserDataWorld() {
        objectDatabase().CloseUserDatabase();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

inline UserDataWorld& world() {
    static UserDataWorld w;
    return w;
}

// Runs f with the database's writes undone afterwards.
template <class F>
void undone(F&& f) {
    (void)world();
    isam::IsamBeginTransaction();
    f();
    isam::IsamAbortTransaction();
}

}  // namespace orveld::fuzzworld
