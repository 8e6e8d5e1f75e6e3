// The failing step of an overlay operation: its description is kept for the length of the call (not shown
// or logged) and marks that a walk was broken off.
#pragma once

#include "platform/davodo/SdkBase.h"

namespace orveld::davodo {

struct AioStep {
    const char* text = nullptr;
    sdk::SDKResult fail(const char* why, sdk::SDKResult code)
    {
        text = why;
        return code;
    }
    [[nodiscard]] bool failed() const { return text != nullptr; }
};

}  // namespace orveld::davodo
