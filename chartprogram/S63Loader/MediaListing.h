// The listing of a multi-volume S-63 service, MEDIA.TXT at the root of each medium: the data server, issue,
// date, BASE or UPDATE, which medium of how many, its name and contents, and one line per exchange-set
// volume with the medium it lies on, its folder, date, title and description.
//
//   GBWK19_12  20120512BASE      M01X02                      header, fixed columns
//   M1,'Base Media Disc 1','Global Service'                 this medium
//   M1;B2,20120510,'Volume 2','Area 2',N,7                  a volume: medium;folder, date, title, ...
//
// Thread safety: plain values; the loader's thread.
//
// Example:
//   manager.listing.Clear();
//   if (manager.listing.ReadListingFile(folder + "/MEDIA.TXT") == 0) show(manager.listing.MediumName);
#pragma once

#include "chartprogram/S63Loader/BaseMedia.h"
#include "chartprogram/S63Loader/S63Records.h"

#include <map>
#include <string>
#include <vector>

namespace orveld {

class S63Manager;

struct S63_MediaListingEntry {
    bool Selected = false;     // the volume's check mark in the loader window
    std::string MediumId;      // the medium the volume lies on ("M1", "U1")
    std::string VolumeId;      // the volume's folder ("B2", "U1")
    double Date = 0;
    std::string Title;
    std::string Description;
    std::string Extra1;
    std::string Extra2;
    std::string Key;           // MediumId ";" VolumeId, as PRODUCTS.TXT names the volume
    int OfferedCells = 0;      // products PRODUCTS.TXT assigns the volume (CountVolumeProducts)
    S63_CD Medium;             // the volume's exchange set (filled when the volumes are read)
};

struct S63_MediaListing {
    std::string DataServer;
    std::string Issue;         // "_" turned into "-"
    double Date = kUnsetDate;
    std::string Type;          // "BASE" or "UPDATE"
    int MediumNumber = 0;
    int MediumCount = 0;
    std::string MediumId;
    std::string MediumName;
    std::string Contents;
    S63Manager* Owner = nullptr;   // kept by Clear
    std::string Folder;
    std::string ListingPath;
    bool ListingRead = false;
    std::vector<S63_MediaListingEntry> Volumes;        // the volumes the loader works on
    std::vector<S63_MediaListingEntry> OtherVolumes;   // the other volumes of an UPDATE listing
    S63_BaseListing StatusList;

    // Empties every field but Owner (Date 1.0).
    void Clear();
    // Reads MEDIA.TXT into the header fields and appends its volumes: 0; -2 empty path; -35 no such file, a
    // broken header rule, a bad medium identifier or no volume in Volumes; -3 a date that is no calendar
    // day. Fields and entries stored before a failure stay.
    [[nodiscard]] int ReadListingFile(const std::string& path);
    // The installed-base entry of the listing: kind "M" for a BASE listing (exact text), else "U".
    [[nodiscard]] S63_BaseEntry MakeBaseEntry() const;

    // Reads the medium at folder: MEDIA.TXT, then each volume on this medium from folder/<VolumeId> (header
    // only when countProducts, or for a volume the user unchecked before when keepSelection re-reads the
    // same medium). A volume that cannot be read, or whose VolumeId is no plain folder name, is deselected
    // and left unauthenticated. 0 with ListingRead set; -1 no Owner; -2 empty or missing folder; -35 no
    // volumes; the listing file's negative code; the last volume's code when none was read; -3.
    [[nodiscard]] int Read(const std::string& folder, bool countProducts, bool keepSelection);
    // Sets every volume's OfferedCells from INFO/PRODUCTS.TXT: 0; -1 no Owner; the product list's code.
    [[nodiscard]] int CountVolumeProducts();
    // Counts the products of INFO/PRODUCTS.TXT that are new, updated or cancelled-and-replaced compared with
    // installedCells (a database's installed cells by name). True when read and one count is above 0.
    [[nodiscard]] bool CountProductUpdates(int& newCells, int& updatedCells, int& cancelledCells,
                                           std::map<std::string, S57_VerifyData> installedCells) const;
};

}  // namespace orveld
