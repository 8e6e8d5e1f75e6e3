// Object sentences from a sensor port, one a line, in the input parser's form: any bytes.
#include "UserDataFuzzWorld.h"

#include "chartprogram/userobjects/LstFiles.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzworld::undone([&] {
        resetObjectSentenceReceiverForTesting();
        std::size_t at = 0;
        while (at <= text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            ReceiveObjectSentence(text.substr(at, end - at));
            at = end + 1;
        }
    });
    return 0;
}
