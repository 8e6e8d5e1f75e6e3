// libravk.so: the keyboard mailbox's entry points over the user's shared segment.
#include "platform/keyboard/mailbox/Ravk.h"

#include "platform/keyboard/mailbox/KeyboardMailbox.h"

#define ORVELD_EXPORT __attribute__((visibility("default")))

using orveld::keyboard::processMailbox;

namespace {
// Turns a mailbox bool into the C convention of these entries: 0 for done, -1 for refused or
// failed. The getters bypass it and return the mailbox's value itself.
std::int32_t result(bool ok) { return ok ? 0 : -1; }
}  // namespace

extern "C" {

ORVELD_EXPORT std::int32_t RAVKGetStat(void) { return processMailbox()->status(); }
ORVELD_EXPORT std::int32_t RAVKPutStat(std::int32_t status) { return result(processMailbox()->putStatus(status)); }
ORVELD_EXPORT std::int32_t RAVKPutSPort(std::int32_t port) { return result(processMailbox()->putPortRequest(port)); }
// Reading consumes the request: after port 4 is posted, one call gives 4 and the next gives 0.
ORVELD_EXPORT std::int32_t RAVKGetSPort(void) { return processMailbox()->takePortRequest(); }
ORVELD_EXPORT std::int32_t RAVKPutError(std::int32_t error) { return result(processMailbox()->putError(error)); }
// No length is passed, so the caller's buffer must have room for the longest mailbox text and its
// terminator.
ORVELD_EXPORT std::int32_t RAVKGetString(char* buffer) { return processMailbox()->takeText(buffer); }
ORVELD_EXPORT std::int32_t RAVKPutString(const char* text) { return result(processMailbox()->putText(text)); }
ORVELD_EXPORT std::int32_t RAVKPutCmd(std::int32_t command) { return result(processMailbox()->putCommand(command)); }

ORVELD_EXPORT std::int32_t RAVKGetStatDecorated(void) { return RAVKGetStat(); }
// A result of 0 means that no command was taken, which is why the mailbox does not queue a command
// of 0.
ORVELD_EXPORT std::int32_t RAVKGetCmdDecorated(void) { return processMailbox()->takeCommand(); }
ORVELD_EXPORT std::int32_t RAVKPutStringDecorated(const char* text) { return RAVKPutString(text); }
ORVELD_EXPORT std::int32_t RAVKPutSPortDecorated(std::int32_t port) { return RAVKPutSPort(port); }

}  // extern "C"
