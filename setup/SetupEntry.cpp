/*
 * Decides whether the configuration program may start by asking the host about window titles in
 * turn; refusals return 0, otherwise the loop's result returns.
 */
#include "setup/SetupEntry.h"

#include "setup/SetupSettings.h"

namespace orveld::setup {

int RunSetupEntry(SetupEntryHost& host) {
    if (host.findWindow(kSetupTitle)) return 0;
    if (host.findWindow("Orveld")) {
        host.showError("Stop Orveld and try again!", "Error !");
        return 0;
    }
    if (host.findWindow("Mirrow ECS")) {
        host.showError("Stop Mirrow ECS and try again!", "Error !");
        return 0;
    }
    return host.runApplication();
}

}  // namespace orveld::setup
