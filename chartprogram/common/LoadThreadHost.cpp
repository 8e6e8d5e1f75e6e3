/*
 * Forwards progress and log lines to the bound host through hooks; an empty hook drops its text,
 * so callers need no check. A separate shared pointer gives access to the error report.
 */
#include "chartprogram/common/LoadThreadHost.h"

#include "chartprogram/common/HookSetReflection.h"

#include <atomic>

namespace orveld {

namespace {
// Atomic, so one thread may install the report while another reads the pointer; this does not
// extend the report's lifetime.
std::atomic<ImportErrorReport*> g_errorReport{nullptr};
}  // namespace

ImportErrorReport* importErrorReport() {
    return g_errorReport.load();
}

void setImportErrorReport(ImportErrorReport* form) {
    g_errorReport.store(form);
}

void NoLoadThreadLine(const std::string&, bool, bool) {}
void NoLoadThreadAppend(const std::string&) {}

// The lambdas hold the raw pointer, so the host must outlive its binding. Binding nullptr resets
// the hooks to their default state.
void LoadThreadHooks::Bind(LoadThreadHost* thread) {
    if (!thread) {
        *this = LoadThreadHooks{};
        return;
    }
    this->progressLine = [thread](const std::string& text, bool stamped, bool keep) { thread->ShowProgressLine(text, stamped, keep); };
    this->logFile = [thread](const std::string& text, bool stamped, bool indented) { thread->WriteLogFile(text, stamped, indented); };
    this->progressAppend = [thread](const std::string& text) { thread->AppendProgressLine(text); };
}

void LoadThreadHooks::ShowProgressLine(const std::string& text, bool stamped, bool keep) const {
    if (progressLine) progressLine(text, stamped, keep);
}

void LoadThreadHooks::WriteLogFile(const std::string& text, bool stamped, bool indented) const {
    if (logFile) logFile(text, stamped, indented);
}

void LoadThreadHooks::AppendProgressLine(const std::string& text) const {
    if (progressAppend) progressAppend(text);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::LoadThreadHooks)
