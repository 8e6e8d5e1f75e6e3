/*
 * Finds the program folder, maps Windows-style paths below it, and reads and writes whole files.
 * mapPath() starts from programFolder() and resolves each path component through
 * findEntryNoCase(). The folder is worked out on first use, kept under a mutex, and can be
 * replaced by setProgramFolder(). File writes go to a temporary file that is renamed over the
 * target, with a hook consulted before each stage.
 */
#include "platform/os/Paths.h"

#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orveld::os {

namespace fs = std::filesystem;

namespace {

using detail::foldAscii;
using detail::equalNoCase;

std::mutex g_folderMutex;
fs::path g_programFolder;   // guarded by g_folderMutex; empty until first use
std::atomic<WriteHook> g_writeHook{nullptr};

fs::path defaultProgramFolder() {
    // An empty ORVELD_HOME counts as unset. A relative one is made absolute against the current
    // directory at the time of this call.
    if (const char* home = std::getenv("ORVELD_HOME"); home && *home) {
        std::error_code ec;
        fs::path p = fs::absolute(home, ec);
        if (!ec) return p.lexically_normal();
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path();
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

bool callHook(const char* step, const fs::path& file) {
    WriteHook hook = g_writeHook.load();
    return hook == nullptr || hook(step, file);
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string errnoText(const char* what, const fs::path& p, int err) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(err);
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted by a signal before anything was written: the same bytes are tried again.
            // A short write is no error either; the loop goes on with the rest.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

fs::path programFolder() {
    std::lock_guard lock(g_folderMutex);
    if (g_programFolder.empty()) g_programFolder = defaultProgramFolder();
    return g_programFolder;
}

void setProgramFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path abs = folder.empty() ? defaultProgramFolder() : fs::absolute(folder, ec);
    if (ec) abs = folder;
    std::lock_guard lock(g_folderMutex);
    g_programFolder = abs.lexically_normal();
    // "/a/b/" normalises to "/a/b/" with an empty last element; keep the plain form.
    if (g_programFolder.has_parent_path() && !g_programFolder.has_filename() && g_programFolder != "/")
        g_programFolder = g_programFolder.parent_path();
}

fs::path findEntryNoCase(const fs::path& folder, std::string_view name) {
    // One name only, never a path: a separator would let the lookup leave the folder, and a NUL
    // would cut the name short in system calls.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return {};
    std::error_code ec;
    fs::path exact = folder / std::string(name);
    // The exact spelling wins without a folder scan. symlink_status() does not follow links, so a
    // link whose target is gone still counts as an entry.
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    // Several names differing only in case: take the smallest for a stable answer.
    std::string best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equalNoCase(candidate, name) && (best.empty() || candidate < best)) best = std::move(candidate);
    }
    return best.empty() ? fs::path() : folder / best;
}

fs::path mapPath(std::string_view windowsPath) {
    std::string text(windowsPath);
    // Must be decided before the backslashes are turned round: afterwards "\x" would look like the
    // absolute path "/x".
    const bool posixAbsolute = !text.empty() && text[0] == '/';
    for (char& c : text)
        if (c == '\\') c = '/';

    fs::path result;
    std::size_t pos = 0;
    if (posixAbsolute) {
        result = "/";
    } else {
        result = programFolder();
        // "C:\x" and "\x" name the root of a Windows drive: the program folder stands for it.
        if (text.size() >= 2 && text[1] == ':' &&
            ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
            pos = 2;
    }

    bool parentExists = true;
    // The last component sets pos to size + 1, which ends the loop. An empty path makes one round
    // with an empty part and yields the program folder itself.
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos) slash = text.size();
        std::string_view part(text.data() + pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Lexical: "..\x" from the program folder stays meaningful without following links.
            if (result.has_relative_path()) result = result.parent_path();
            continue;
        }
        // Once a component is not found, later names are appended as given, without searching a
        // folder that does not exist. With "data_a" on disk but no "id" in it, "Data_A\id" becomes
        // "data_a/id" under the program folder.
        if (parentExists) {
            fs::path found = findEntryNoCase(result, part);
            if (!found.empty()) {
                result = std::move(found);
                continue;
            }
            parentExists = false;
        }
        result /= std::string(part);
    }
    return result;
}

bool writeFileAtomically(const fs::path& file, std::string_view bytes, std::string* error) {
    fs::path tmp = file;
    tmp += ".tmp";

    // Nothing has been created yet, so this returns directly instead of going through fail(),
    // which closes and removes the temporary file.
    if (!callHook("write", file)) {
        setError(error, "write of " + file.string() + " stopped");
        return false;
    }
    // Keep the permissions of an existing file; a new one gets the usual 0666 less the umask.
    mode_t mode = 0666;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            setError(error, file.string() + " is a folder");
            return false;
        }
        mode = st.st_mode & 07777;
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        setError(error, errnoText("cannot create", tmp, errno));
        return false;
    }
    // Common way out once the temporary file exists. Callers build their text from errno before
    // the call, so the close and unlink in here cannot change the reason reported.
    auto fail = [&](std::string text) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        setError(error, std::move(text));
        return false;
    };
    if (!writeAll(fd, bytes)) return fail(errnoText("cannot write", tmp, errno));
    if (!callHook("sync", file)) return fail("sync of " + file.string() + " stopped");
    if (::fsync(fd) != 0) return fail(errnoText("cannot flush", tmp, errno));
    if (::close(fd) != 0) {
        // The descriptor is not to be closed a second time, even though close() reported an error;
        // -1 makes fail() skip it.
        fd = -1;
        return fail(errnoText("cannot close", tmp, errno));
    }
    fd = -1;
    if (!callHook("rename", file)) return fail("rename of " + file.string() + " stopped");
    if (::rename(tmp.c_str(), file.c_str()) != 0) return fail(errnoText("cannot rename to", file, errno));
    // The rename itself is durable only once the folder is flushed.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place by now, so a folder that cannot be opened or flushed does
    // not turn the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool readWholeFile(const fs::path& file, std::string& out) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Read at the size the file has, then on to its end should it have grown meanwhile.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(fs::file_size(file, ec)));
    if (ec) bytes.clear();
    std::size_t got = 0;
    for (;;) {
        in.read(bytes.data() + got, static_cast<std::streamsize>(bytes.size() - got));
        got += static_cast<std::size_t>(in.gcount());
        if (!in || in.peek() == std::char_traits<char>::eof()) break;
        // More data follows than the buffer holds: it doubles, to at least 4096 bytes. A 10-byte
        // buffer grows to 4096, a 5000-byte one to 10000.
        bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
    }
    if (in.bad()) return false;
    // Cuts the buffer to what was really read, as the file may have been shorter than the buffer.
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

void setWriteHookForTesting(WriteHook hook) { g_writeHook.store(hook); }

}  // namespace orveld::os
