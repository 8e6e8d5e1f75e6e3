// LibraryMailbox: the bridge's mailbox through the libraries it links, libravk.so and libOvkey9x.so.
//
// Thread safety: any thread (the libraries guard the shared segment).
//
// Example:
//   orveld::lumvar::LibraryMailbox mailbox;
//   if (mailbox.RAVKGetStat() > 0) return 0;
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

namespace orveld::lumvar {

class LibraryMailbox final : public BridgeMailbox {
public:
    std::int32_t RAVKGetStat() override;
    std::int32_t RAVKPutStat(std::int32_t status) override;
    std::int32_t RAVKPutSPort(std::int32_t port) override;
    std::int32_t RAVKGetSPort() override;
    std::int32_t RAVKPutError(std::int32_t error) override;
    std::int32_t RAVKGetString(char* buffer) override;
    std::int32_t RAVKPutString(const char* text) override;
    std::int32_t RAVKPutCmd(std::int32_t command) override;
    std::intptr_t GHnd1() override;
};

}  // namespace orveld::lumvar
