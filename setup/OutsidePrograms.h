// Outside programs of the configuration program: the display-monitor test programs ("SComOrveld",
// "CSComOrveld"), started with fixed arguments and waited for, and the chart engine's database tools,
// opened without waiting. Programs are started directly (no shell), found in the program folder first
// (with or without ".exe"), else on the search path.
//
// Thread safety: main thread. RunAndWait blocks the caller until the program ends.
//
// Example:
//   int code = RunAndWait("SComOrveld.exe", {"3", "9600"});
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld::setup {

// -9997 for an empty program; otherwise the program's exit code, 0 when it could not be started or
// its end could not be learnt.
int RunAndWait(const std::string& program, const std::vector<std::string>& arguments);
// Starts a program detached, in workingFolder; false when it could not be started.
bool OpenProgram(const std::filesystem::path& program, const std::filesystem::path& workingFolder);
// The file a program name stands for: "<program folder>/<name>" or without ".exe", else the search
// path; empty when none is found.
[[nodiscard]] std::filesystem::path FindProgram(const std::string& program);

// Tests replace both (an empty function restores the real ones).
using RunAndWaitHook = std::function<int(const std::string&, const std::vector<std::string>&)>;
using OpenProgramHook = std::function<bool(const std::filesystem::path&, const std::filesystem::path&)>;
void setOutsideProgramHooksForTesting(RunAndWaitHook run, OpenProgramHook open);

}  // namespace orveld::setup
