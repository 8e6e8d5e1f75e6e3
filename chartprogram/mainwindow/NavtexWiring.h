// Connects the NRX sentences of the sensor input to the NAVTEX ring: the program's one NAVTEX
// reception (assembly per port, duplicates, ring store) becomes the dispatcher's NAVTEX sink. The
// dispatcher hands sentences on only while show_navtex is set.
//
// Thread safety: main (GUI) thread only.
// Ownership: the reception lives for the whole program (like the ring it fills); the dispatcher keeps a
// non-owning pointer.
//
// Example:
//   installNavtexReception(dispatcher);   // before the ports are opened
#pragma once

namespace orveld {

class OtherSentenceDispatcher;
class NavtexReception;

// The program's NAVTEX reception, filling navtexRing().
[[nodiscard]] NavtexReception& programNavtexReception();

// Makes programNavtexReception() the dispatcher's NAVTEX sink.
void installNavtexReception(OtherSentenceDispatcher& dispatcher);

}  // namespace orveld
