// The seam between the input parser and the handlers of the target, route, alert, NAVTEX and
// bearing sentences. The parser assembles and checks a sentence, applies the sensor table, handles
// the own-ship and proprietary sentences itself, and hands every other known sentence to the
// registered OtherSentenceHandler.
//
// Thread safety: main thread only (the 100 ms poll).
//
// Example:
//   class MyHandler : public orveld::OtherSentenceHandler { ... };
//   orveld::SetOtherSentenceHandler(&handler);
#pragma once

#include <string_view>

namespace orveld {

// Result mask bits of the parser (and of the handlers).
inline constexpr int kParseNewPosition = 1;    // a fix was accepted as the own-ship position
inline constexpr int kParseTargetsChanged = 2; // the target table changed
inline constexpr int kParseNewHeading = 4;     // a new heading (repeated to the heading clients)

struct InputSentence {
    int port = -1;               // port slot 0..17 (0..11 COM1..COM12, 12..17 network links 1..6)
    std::string_view talker;     // "GP", "AI", "RA" ...; empty for proprietary sentences
    std::string_view id;         // "VDM", "TTM", "ALR" ...
    std::string_view text;       // the whole sentence from '$' or '!' up to, not including, '*'
};

class OtherSentenceHandler {
public:
    virtual ~OtherSentenceHandler() = default;
    // True when the handler knows the sentence id (it is then counted as handled).
    [[nodiscard]] virtual bool Handles(std::string_view id) const = 0;
    // Handles one sentence; returns the parser's result mask bits it caused.
    virtual int Handle(const InputSentence& sentence) = 0;
};

// The handler the parser calls; nullptr (the default) drops those sentences.
void SetOtherSentenceHandler(OtherSentenceHandler* handler);
[[nodiscard]] OtherSentenceHandler* GetOtherSentenceHandler();

}  // namespace orveld
