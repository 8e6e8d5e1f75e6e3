// The chart loader's import manager: the one object that holds what reading chart media and importing
// their cells have in common. Its operations live in the units that own the work (certificate store,
// media readers, import); this record holds their shared state.
//
// Thread safety: no lock. The loader window reads media on the main thread while no loader thread runs;
// during a load only the load thread touches the import members.
//
// Example:
//   S63Manager manager;
//   LoadCertificate(manager, "IHO");                 // the Scheme Administrator's certificate, index 0
//   std::string errors;
//   LoadInstalledCertificates(manager, errors);
#pragma once

#include "chartprogram/S63Loader/S63Keys.h"

#include <vector>

namespace orveld {

class S63Manager {
public:
    S63Manager() = default;
    S63Manager(const S63Manager&) = delete;
    S63Manager& operator=(const S63Manager&) = delete;

    // Installed certificates, the Scheme Administrator's ("IHO") first once loaded.
    std::vector<S63_PublicKey> certificates;
};

}  // namespace orveld
