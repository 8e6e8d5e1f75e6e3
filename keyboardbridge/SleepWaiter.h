// SleepWaiter: the beeper sequences' waits as real sleeps of the calling thread.
//
// Thread safety: any thread.
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <chrono>
#include <thread>

namespace orveld::lumvar {

class SleepWaiter final : public BridgeWaiter {
public:
    void waitMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace orveld::lumvar
