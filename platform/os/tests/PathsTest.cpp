/*
 * Checks the mapping of Windows-style paths onto a case-sensitive disk, and the reading and
 * replacing of whole files. The tests work in a TempProgramFolder, which mapPath uses as the base
 * for relative names. The failure tests steer writeFileAtomically through a hook that is called
 * with a step name and can refuse the step or kill the process there. Hook and step name are
 * globals, so the step is chosen before the hook is installed.
 */
#include "platform/os/Paths.h"

#include "testing/TempProgramFolder.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orveld::os {
namespace {

namespace fs = std::filesystem;
using testing::TempProgramFolder;

TEST(Paths, MapPathFindsExistingNamesWhateverTheirCase) {
    TempProgramFolder home;
    home.writeFile("Color/Auto_Monitor.cfg", "x");
    home.writeFile("Data_A/id", "x");
    const fs::path h = home.path();
    struct Case {
        const char* in;
        fs::path expected;
    };
    // Folders are matched one component at a time: in "color\New\File.TXT", color becomes the
    // existing Color, New is not found, and from there the given letters stay.
    const Case cases[] = {
        {"Color\\Auto_Monitor.cfg", h / "Color/Auto_Monitor.cfg"},
        {"COLOR\\auto_monitor.CFG", h / "Color/Auto_Monitor.cfg"},
        {".\\color\\AUTO_MONITOR.cfg", h / "Color/Auto_Monitor.cfg"},
        {"data_a\\ID", h / "Data_A/id"},
        {"Mirrow.ini", h / "Mirrow.ini"},                       // absent: letters kept
        {"color\\New\\File.TXT", h / "Color/New/File.TXT"},    // existing part matched, rest kept
        {"C:\\Color\\Auto_Monitor.cfg", h / "Color/Auto_Monitor.cfg"},   // drive stands for the folder
        {"Color\\\\.\\Auto_Monitor.cfg", h / "Color/Auto_Monitor.cfg"},
        {"", h},
    };
    for (const auto& c : cases) EXPECT_EQ(mapPath(c.in), c.expected) << c.in;
}

TEST(Paths, AbsolutePosixPathStaysAbsolute) {
    TempProgramFolder home;
    home.writeFile("Sub/File.txt", "x");
    // Both components differ in case from what is on disk, so an absolute path needs the same
    // matching as a relative one.
    const std::string abs = (home.path() / "sub" / "file.TXT").string();
    EXPECT_EQ(mapPath(abs), home.path() / "Sub/File.txt");
    EXPECT_EQ(mapPath("/no/such/Thing"), fs::path("/no/such/Thing"));
}

TEST(Paths, ParentStepsStayLexical) {
    TempProgramFolder home;
    // The ".." is resolved on the text alone: neither Other nor f.txt has to exist beside the
    // program folder.
    EXPECT_EQ(mapPath("..\\Other\\f.txt"), home.path().parent_path() / "Other/f.txt");
}

TEST(Paths, FindEntryNoCase) {
    TempProgramFolder home;
    home.writeFile("Navtex.dat", "x");
    EXPECT_EQ(findEntryNoCase(home.path(), "NAVTEX.DAT"), home.path() / "Navtex.dat");
    EXPECT_EQ(findEntryNoCase(home.path(), "Navtex.dat"), home.path() / "Navtex.dat");
    // An empty path is the not-found answer. The name must be one plain entry, so "a/b" is
    // refused, and a folder that does not exist gives the same answer without an error.
    EXPECT_TRUE(findEntryNoCase(home.path(), "missing").empty());
    EXPECT_TRUE(findEntryNoCase(home.path(), "").empty());
    EXPECT_TRUE(findEntryNoCase(home.path(), "a/b").empty());
    EXPECT_TRUE(findEntryNoCase(home.path() / "nofolder", "x").empty());
}

TEST(Paths, SetProgramFolderMakesItAbsolute) {
    TempProgramFolder home;
    const fs::path before = fs::current_path();
    fs::current_path(home.path());
    // The relative name is resolved against the working directory at the time of the call, so
    // changing directory afterwards does not move the program folder.
    setProgramFolder("rel");
    EXPECT_EQ(programFolder(), home.path() / "rel");
    // The working directory belongs to the whole process, so it is put back before home goes away.
    // The check above is an EXPECT, which lets this line run even on a mismatch.
    fs::current_path(before);
}

TEST(Paths, WriteFileAtomicallyReplacesTheWholeFile) {
    TempProgramFolder home;
    // Longer than the new contents, so writing in place without truncation would leave a visible
    // tail.
    home.writeFile("a.ini", "old contents that are longer");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(home.path() / "a.ini", "new", &error)) << error;
    EXPECT_EQ(home.readFile("a.ini"), "new");
    EXPECT_FALSE(home.exists("a.ini.tmp"));
    std::string read;
    ASSERT_TRUE(readWholeFile(home.path() / "a.ini", read));
    EXPECT_EQ(read, "new");
}

// The file is read at the size it states and on to its end: whole for every size, and whole where the
// stated size is short of the contents (a kernel file states 0).
TEST(Paths, ReadWholeFileReadsEveryByte) {
    TempProgramFolder home;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{100003}}) {
        std::string bytes(size, '\0');
        // The i / 251 term keeps blocks from repeating: i * 7 alone gives byte 0 at both 0 and
        // 4096, but 4096 / 251 adds 16, so a dropped or doubled block shows up.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        home.writeFile("f.bin", bytes);
        // Old contents must be replaced rather than appended to, which the file of size 0 shows
        // best.
        std::string read = "stale";
        ASSERT_TRUE(readWholeFile(home.path() / "f.bin", read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
    std::string status;
    ASSERT_TRUE(readWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_NE(status.find("VmRSS:"), std::string::npos) << "read on past its stated size of 0";
}

TEST(Paths, WriteFileAtomicallyReportsAMissingFolder) {
    TempProgramFolder home;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(home.path() / "nofolder" / "a.ini", "x", &error));
    EXPECT_NE(error.find("nofolder"), std::string::npos) << error;
    std::string read;
    EXPECT_FALSE(readWholeFile(home.path() / "nofolder" / "a.ini", read));
    EXPECT_FALSE(readWholeFile(home.path(), read));   // a folder is not a file
}

// Names the step at which the hooks below act. It must be set before either hook runs, because
// strcmp does not accept null.
const char* g_failStep = nullptr;
// Returning false makes the named step fail; strcmp is nonzero for the other steps, which
// therefore go ahead.
bool failAt(const char* step, const fs::path&) { return std::strcmp(step, g_failStep) != 0; }
bool killAt(const char* step, const fs::path&) {
    // SIGKILL cannot be caught, so no destructor or cleanup code runs, much as in a power cut for
    // this process.
    if (std::strcmp(step, g_failStep) == 0) ::raise(SIGKILL);
    return true;
}

TEST(Paths, FailedStepLeavesTheOldFileIntact) {
    for (const char* step : {"write", "sync", "rename"}) {
        TempProgramFolder home;
        home.writeFile("route.rte", "old");
        g_failStep = step;
        setWriteHookForTesting(&failAt);
        std::string error;
        EXPECT_FALSE(writeFileAtomically(home.path() / "route.rte", "new", &error)) << step;
        // Removed before the next pass, since the hook would otherwise stay active for later
        // writes.
        setWriteHookForTesting(nullptr);
        EXPECT_FALSE(error.empty()) << step;
        EXPECT_EQ(home.readFile("route.rte"), "old") << step;
        EXPECT_FALSE(home.exists("route.rte.tmp")) << step;
    }
}

TEST(Paths, ProcessKilledMidWriteLeavesTheOldFileIntact) {
    for (const char* step : {"write", "sync", "rename"}) {
        TempProgramFolder home;
        home.writeFile("route.rte", "old");
        g_failStep = step;
        // The child gets its own copy of the globals, so the hook it installs does not affect the
        // parent. If the kill never happens, the child leaves through _exit, which skips the
        // destructor of home and keeps the folder for the parent to inspect.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setWriteHookForTesting(&killAt);
            (void)writeFileAtomically(home.path() / "route.rte", std::string(100000, 'n'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A normal exit means the step was never reached, and the checks below would then prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << step;
        EXPECT_EQ(home.readFile("route.rte"), "old") << step;
        // A second write after the crash succeeds over the left-over temp file.
        ASSERT_TRUE(writeFileAtomically(home.path() / "route.rte", "new")) << step;
        EXPECT_EQ(home.readFile("route.rte"), "new") << step;
    }
}

}  // namespace
}  // namespace orveld::os
