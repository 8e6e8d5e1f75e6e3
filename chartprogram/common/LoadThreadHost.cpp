#include "chartprogram/common/LoadThreadHost.h"

#include <atomic>

namespace orveld {

namespace {
std::atomic<ImportErrorReport*> g_errorReport{nullptr};
}  // namespace

ImportErrorReport* importErrorReport() {
    return g_errorReport.load();
}

void setImportErrorReport(ImportErrorReport* form) {
    g_errorReport.store(form);
}

}  // namespace orveld
