// The chart engine's verifier in place, and the clean-up after a load.
//
// The verifier the engine runs is the file its registry value "Verifier" names. This system installs a
// quick verifier in its place: S63SYS/simple.dat of the program folder, copied over the verifier file after
// the standard one was saved beside it as "S573Ver.exe.standard". A verifier file smaller than 80000 bytes
// is the quick one. Every copy goes to a temporary file beside its target and is renamed over it; only
// plain files are read or replaced, never through a link.
//
// Thread safety: the loader's threads and window, one at a time (LoaderBusy).
//
// Example:
//   if (!IsQuickVerifierActive() && QuickVerifierAvailable()) SetQuickVerifier(true);
#pragma once

namespace orveld {

class S63Manager;

[[nodiscard]] bool IsQuickVerifierActive();
[[nodiscard]] bool QuickVerifierAvailable();
[[nodiscard]] bool StandardVerifierSaved();
// True when afterwards the wanted verifier is in place.
bool SetQuickVerifier(bool quick);
// Removes the manager's own temporary folder, the tools' logs ("cm933cmp.log" beside the "Converter",
// "s573ver.log" beside the "Verifier") and the manager's installed-cell state and loading queue: 0, or -3.
int CleanupAfterImport(S63Manager& manager);

}  // namespace orveld
