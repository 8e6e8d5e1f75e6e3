/*
 * Forwards each mailbox call of the bridge unchanged to the library function of the same name and
 * returns its result. It keeps no state of its own.
 */
#include "keyboardbridge/LibraryMailbox.h"

#include "platform/keyboard/mailbox/Ravk.h"

namespace orveld::lumvar {

// The leading :: selects the library's global function; without it each method would call itself.
std::int32_t LibraryMailbox::RAVKGetStat() { return ::RAVKGetStat(); }
std::int32_t LibraryMailbox::RAVKPutStat(std::int32_t status) { return ::RAVKPutStat(status); }
std::int32_t LibraryMailbox::RAVKPutSPort(std::int32_t port) { return ::RAVKPutSPort(port); }
std::int32_t LibraryMailbox::RAVKGetSPort() { return ::RAVKGetSPort(); }
std::int32_t LibraryMailbox::RAVKPutError(std::int32_t error) { return ::RAVKPutError(error); }
std::int32_t LibraryMailbox::RAVKGetString(char* buffer) { return ::RAVKGetString(buffer); }
std::int32_t LibraryMailbox::RAVKPutString(const char* text) { return ::RAVKPutString(text); }
std::int32_t LibraryMailbox::RAVKPutCmd(std::int32_t command) { return ::RAVKPutCmd(command); }
std::intptr_t LibraryMailbox::GHnd1() { return ::GHnd1(); }

}  // namespace orveld::lumvar
