/*
 * Holds the one handler pointer the program shares, without owning it: the handler must outlive
 * its registration.
 */
#include "chartprogram/common/InputSentence.h"

namespace orveld {

namespace {
OtherSentenceHandler* g_otherSentenceHandler = nullptr;
}

void SetOtherSentenceHandler(OtherSentenceHandler* handler) { g_otherSentenceHandler = handler; }
OtherSentenceHandler* GetOtherSentenceHandler() { return g_otherSentenceHandler; }

}  // namespace orveld
