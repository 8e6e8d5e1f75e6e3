/*
 * Finds outside programs on disk and starts them through Qt, either blocking until the program
 * ends or leaving it detached. Both ways first consult a replaceable hook held in this file's
 * globals, and an empty hook means the real start. Waiting resolves a bare name through
 * FindProgram, while opening needs a path that already names a regular file.
 */
#include "setup/OutsidePrograms.h"

#include "platform/os/Paths.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

namespace orveld::setup {

namespace fs = std::filesystem;

namespace {

RunAndWaitHook g_run;     // main thread
OpenProgramHook g_open;

}  // namespace

void setOutsideProgramHooksForTesting(RunAndWaitHook run, OpenProgramHook open) {
    g_run = std::move(run);
    g_open = std::move(open);
}

fs::path FindProgram(const std::string& program) {
    if (program.empty()) return {};
    std::error_code ec;
    if (fs::path(program).is_absolute()) return fs::is_regular_file(program, ec) ? fs::path(program) : fs::path();
    std::vector<std::string> names{program};
    // The length test keeps a bare ".exe" from becoming an empty name; "SComOrveld.exe" is also
    // tried as "SComOrveld", after the name as given.
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0) names.push_back(program.substr(0, program.size() - 4));
    for (const auto& name : names) {
        const fs::path found = os::findEntryNoCase(os::programFolder(), name);
        if (!found.empty() && fs::is_regular_file(found, ec)) return found;
    }
    for (const auto& name : names) {
        const QString path = QStandardPaths::findExecutable(QString::fromStdString(name));
        if (!path.isEmpty()) return fs::path(path.toStdString());
    }
    return {};
}

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return -9997;
    // Placed after the empty check and before the file search, so a hook never gets an empty name
    // and needs no real file.
    if (g_run) return g_run(program, arguments);
    const fs::path file = FindProgram(program);
    if (file.empty()) return 0;
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromStdString(file.string()), args);
    // -1 waits without a time limit, here and for the end.
    if (!process.waitForStarted(-1)) return 0;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return 0;
    return process.exitCode();
}

bool OpenProgram(const fs::path& program, const fs::path& workingFolder) {
    if (g_open) return g_open(program, workingFolder);
    std::error_code ec;
    if (program.empty() || !fs::is_regular_file(program, ec)) return false;
    return QProcess::startDetached(QString::fromStdString(program.string()), {}, QString::fromStdString(workingFolder.string()));
}

}  // namespace orveld::setup
