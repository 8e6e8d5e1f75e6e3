// Fulfilling request files on a connected computer (dcam_fulfil): a request file saved by the ship (files
// carried by hand) or written to the shared send folder is fetched over HTTP exactly as the ship's own
// HTTP transport would, and the reply archive "<id>.jwp" is written for the ship to load. A request that
// cannot be served still gets an archive, whose state document carries the error, so the ship sees why.
//
// Thread safety: main thread; runs a local Qt event loop while fetching.
//
// Example:
//   auto r = orveld::dcam::FulfilRequestFile("WeatherRequest-0F8A2C4E.xml", "/media/usb", settings, DefaultProducts());
//   if (!r.ok) std::cerr << r.error;
#pragma once

#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamProducts.h"

#include <filesystem>
#include <string>

namespace orveld::dcam {

struct FulfilResult {
    bool ok = false;                  // the forecast was fetched and the archive written
    std::string error;                // why not
    std::filesystem::path archive;    // the archive written (also for a request that failed), empty if none
};

[[nodiscard]] FulfilResult FulfilRequestFile(const std::filesystem::path& requestFile, const std::filesystem::path& outFolder,
                                             const DcamSettings& settings, const ProductCatalogue& catalogue);

}  // namespace orveld::dcam
