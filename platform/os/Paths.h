// Program folder and path mapping.
//
// The program folder is the working directory of every Orveld program: ORVELD_HOME when set, else the
// folder of the executable. Paths written the Windows way in files and code (".\Color\Monitor.cfg",
// "Data_A\id") go through mapPath(), which turns "\" into "/", resolves relative paths against the
// program folder and, component by component, finds an existing file or folder whatever its letter
// case, as Windows did. Names that do not exist yet keep the letters given.
//
// Thread safety: programFolder()/setProgramFolder() may be called from any thread; set it once at
// start-up (tests set it per fixture).
//
// Example:
//   orveld::os::setProgramFolder("/opt/orveld");
//   auto p = orveld::os::mapPath("Color\\Auto_Monitor.cfg");   // "/opt/orveld/color/auto_monitor.cfg" if so on disk
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orveld::os {

// The program folder (absolute). Defaults to ORVELD_HOME, else the executable's folder, else the
// current directory.
[[nodiscard]] std::filesystem::path programFolder();
void setProgramFolder(const std::filesystem::path& folder);

// Maps a Windows-style path to a real one (see above). An absolute POSIX path stays absolute; a
// drive-letter path ("C:\x") or one from the drive's root ("\x") keeps only its part after the
// drive, under the program folder. ".." steps up lexically.
[[nodiscard]] std::filesystem::path mapPath(std::string_view windowsPath);

// Case-insensitive lookup of one existing entry in a folder; empty when there is none.
[[nodiscard]] std::filesystem::path findEntryNoCase(const std::filesystem::path& folder, std::string_view name);

// Writes a whole file so that a crash mid-write loses nothing: writes "<file>.tmp", flushes it to
// disk and renames it over the file. Returns false (and leaves the old file untouched) on failure,
// with a reason in *error when given.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                       std::string* error = nullptr);

// Reads a whole file; false when it cannot be read.
[[nodiscard]] bool readWholeFile(const std::filesystem::path& file, std::string& out);

// Test hook for durable-write tests: when set, writeFileAtomically() calls it before each step
// ("write", "sync", "rename") and stops with a failure when it returns false.
using WriteHook = bool (*)(const char* step, const std::filesystem::path& file);
void setWriteHookForTesting(WriteHook hook);

}  // namespace orveld::os
