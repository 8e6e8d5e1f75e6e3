// The chart loader's import manager: the one object that holds what reading chart media and importing
// their cells have in common. Most of its operations live in the units that own the work (certificate
// store, catalogue, media readers, import); this class holds their shared state and the media-kind
// tests, which look only at the names of files and folders.
//
// Media kinds (a file named at the root or in ENC_ROOT may lie in the folder itself or in its ENC_ROOT
// sub-folder; names are found in any letter case):
//   AIO exchange set      SERIAL.AIO and CATALOG.031, or loose AIO cells
//   S-63 exchange set     SERIAL.ENC and CATALOG.031
//   multi-volume medium   MEDIA.TXT at the root
//   NavStick              an S-63 exchange set with INFO/DAVODO/OpArea.GML and INFO/DAVODO/InternalDB/
//                         ENCSync.db3 or NavSync.db3
//   Nautisk delivery      an S-63 exchange set with the folder INFO/NAUTISK holding at least one sub-folder
//                         (the delivery's content folders)
//   plain S-57 data       a catalogue, or loose cell files among the folder's first 51 files (name order)
//
// Thread safety: no lock. The loader window reads media on the main thread while no loader thread runs;
// during a load only the load thread touches the import members.
//
// Example:
//   S63Manager manager;
//   LoadCertificate(manager, "IHO");                 // the Scheme Administrator's certificate, index 0
//   if (manager.IsS63ExchangeSet(folder)) ...
#pragma once

#include "chartprogram/S63Loader/MediaListing.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"

#include <string>
#include <vector>

namespace orveld {

class S63Manager {
public:
    // Every member empty; loadedMedium and listing cleared and pointing back to this manager.
    S63Manager();
    S63Manager(const S63Manager&) = delete;
    S63Manager& operator=(const S63Manager&) = delete;

    S63_CD loadedMedium;           // the medium read last
    S63_MediaListing listing;      // the multi-volume listing read last
    S63_Cell currentCell;          // copy of the cell file being prepared
    std::string tempFolder;        // folder of the temporary one-cell exchange set
    // Installed certificates, the Scheme Administrator's ("IHO") first once loaded.
    std::vector<S63_PublicKey> certificates;

    [[nodiscard]] bool IsAioMedia(const std::string& folder) const;
    [[nodiscard]] bool IsS63ExchangeSet(const std::string& folder) const;
    [[nodiscard]] bool IsMultiVolumeMedia(const std::string& folder) const;
    [[nodiscard]] bool IsNavStickMedia(const std::string& folder) const;
    [[nodiscard]] bool IsNautiskMedia(const std::string& folder) const;
    // Without aioCells: an exchange set, or loose S-57 cell files and no AIO cell or signature file. With
    // aioCells: loose AIO cell files and no signature file.
    [[nodiscard]] bool HoldsChartData(const std::string& folder, bool aioCells) const;
};

}  // namespace orveld
