#include "platform/os/Power.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <atomic>

namespace orveld::os {

namespace {

std::atomic<bool> g_enabled{false};
ShutdownRunner g_runner;   // main thread only; empty = the real command

constexpr int kCommandTimeoutMs = 10000;

bool runCommand(const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    QProcess process;
    // A fixed argument list, no shell: nothing from outside reaches the command.
    process.start(QString::fromStdString(program), list);
    if (!process.waitForFinished(kCommandTimeoutMs)) return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

void setShutdownEnabled(bool enabled) { g_enabled.store(enabled); }
bool shutdownEnabled() { return g_enabled.load(); }

bool requestShutdown() {
    if (!g_enabled.load()) return false;
    // By its full path: a "systemctl" found through PATH could be anybody's program.
    const std::string program = kSystemctlPath;
    const std::vector<std::string> args = {"poweroff"};
    return g_runner ? g_runner(program, args) : runCommand(program, args);
}

void setShutdownRunnerForTesting(ShutdownRunner runner) { g_runner = std::move(runner); }

}  // namespace orveld::os
