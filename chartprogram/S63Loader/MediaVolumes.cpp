// The volumes of a multi-volume medium: reading them, counting their products, and comparing the
// medium's products with a chart database.
#include "chartprogram/S63Loader/MediaListing.h"

#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/ProductListing.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/S63Utils.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

namespace orveld {

namespace {

// The error_code overload makes a path that cannot be examined count as no folder instead of
// raising an exception.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// A volume folder named in MEDIA.TXT is read only when it is one plain folder name below the medium.
bool plainFolderName(const std::string& name) {
    // Both kinds of slash and the colon are refused on every platform, so "a/b", "..\x" and "C:x"
    // all fail, as does a name with a control character.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Day value of an eight-character product date; day 0 for any other length; throws for no calendar day.
double productDate(const std::string& text) {
    // "20120301" splits into 2012, 3 and 1. An empty date gives 0.0, so in CountProductUpdates a
    // product without an update date does not make an installed cell dated 0 or later look
    // outdated.
    if (text.size() != 8) return 0.0;
    const auto y = ParseS63Number(std::string_view(text).substr(0, 4));
    const auto m = ParseS63Number(std::string_view(text).substr(4, 2));
    const auto d = ParseS63Number(std::string_view(text).substr(6, 2));
    if (!y || !m || !d) throw std::invalid_argument("product date");
    const auto date = EncodeS63Date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
    if (!date) throw std::invalid_argument("product date");
    return *date;
}

}  // namespace

// Replaces the listing with the one in folderIn and reads each volume belonging to the medium. A
// volume that fails is marked unauthenticated and deselected while the loop goes on to the next
// one. keepSelection has an effect only when an earlier listing is still held.
int S63_MediaListing::Read(const std::string& folderIn, bool countProducts, bool keepSelection) {
    try {
        if (Owner == nullptr) return s63::kUnspecified;
        std::string folder = folderIn;
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        if (folder.empty() || !isFolder(folder)) return s63::kInvalidArgument;

        // The old medium identifier and selected titles are copied before Clear() and the new
        // listing replace them; they are compared with the new ones further down.
        const bool remembered = keepSelection && !Volumes.empty();
        const std::string rememberedMedium = remembered ? MediumId : std::string();
        std::set<std::string> selectedTitles;
        if (remembered)
            for (const S63_MediaListingEntry& v : Volumes)
                if (v.Selected) selectedTitles.insert(v.Title);

        Clear();
        Folder = folder;
        const std::filesystem::path listingFile = os::findEntryNoCase(folder, "MEDIA.TXT");
        // When no entry matches, the path is still set to the plain name, so ListingPath tells
        // where the file was expected.
        ListingPath = listingFile.empty() ? folder + "/MEDIA.TXT" : listingFile.string();
        std::error_code ec;
        // A MEDIA.TXT that a link leads out of the folder is treated like a missing one.
        if (std::filesystem::is_regular_file(ListingPath, ec) && IsInsideFolder(ListingPath, folder)) {
            const int r = ReadListingFile(ListingPath);
            if (r < 0) return r;
        }
        if (Volumes.empty()) return s63::kNoChartData;

        // The remembered selection applies only if the new listing names the same medium; titles
        // of another medium say nothing about this one.
        const bool sameMedium = remembered && MediumId == rememberedMedium;
        // This code stands when no listed volume belongs to the medium, so that the loop reads
        // none.
        int last = s63::kNoChartData;
        bool anyRead = false;
        for (S63_MediaListingEntry& v : Volumes) {
            // On a BASE medium the entry must carry the medium's identifier. On other types the
            // volume's own identifier may match it instead.
            if (!(v.MediumId == MediumId || (Type != "BASE" && v.VolumeId == MediumId))) continue;
            v.Medium.Manager = Owner;
            const std::string volumeFolder = folder + "/" + v.VolumeId;
            if (!plainFolderName(v.VolumeId) || !IsInsideFolder(volumeFolder, folder)) {
                v.Medium.Authenticated = false;
                v.Selected = false;
                last = s63::kInvalidArgument;
                continue;
            }
            const bool selectedBefore = sameMedium && selectedTitles.count(v.Title) > 0;
            // With the same medium back and only one of two volumes selected before, that one is
            // read in full and the other by its header. When products are counted every volume
            // read is read by its header, because the counts then come from PRODUCTS.TXT.
            const bool headerOnly = (sameMedium && !selectedBefore) || countProducts;
            const std::filesystem::path found = os::findEntryNoCase(folder, v.VolumeId);
            last = ReadMediaContents(v.Medium, found.empty() ? volumeFolder : found.string(), false, false, headerOnly);
            // The return code alone is not enough: the volume must also have been authenticated
            // and its SERIAL file read.
            if (last >= 0 && v.Medium.Authenticated && v.Medium.SerialRead) {
                anyRead = true;
                if (!headerOnly) v.OfferedCells = static_cast<int>(v.Medium.Cells.size());
                if (Type == "UPDATE") {
                    // The status list is taken from the medium's own INFO folder, not the
                    // volume's. Its result is ignored, so a bad list does not reject the volume.
                    if (const std::string path = MediaInfoFile(folder, "STATUS.LST"); !path.empty())
                        (void)StatusList.ReadStatusList(path);
                }
            } else {
                v.Medium.Authenticated = false;
                v.Selected = false;
            }
        }
        if (!anyRead) return last;

        if (countProducts) {
            const int r = CountVolumeProducts();
            if (r < 0) return r;
        }
        if (sameMedium) {
            for (S63_MediaListingEntry& v : Volumes) v.Selected = selectedTitles.count(v.Title) > 0;
        } else {
            // On a medium without a remembered selection, a volume that offers no cells does not
            // stay selected.
            for (S63_MediaListingEntry& v : Volumes)
                if (v.OfferedCells == 0) v.Selected = false;
        }
        ListingRead = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Counts are zeroed first, so repeated calls do not add up. One bad product line makes the whole
// call fail, since Read reports it with a negative code, and the counts then stay at 0.
int S63_MediaListing::CountVolumeProducts() {
    try {
        for (S63_MediaListingEntry& v : Volumes) v.OfferedCells = 0;
        if (Owner == nullptr) return s63::kUnspecified;
        S63_ProductListing products;
        const int r = products.Read(MediaInfoFile(Folder, "PRODUCTS.TXT"), DataServer);
        if (r < 0) return r;
        for (const auto& entry : products.Products) {
            const S63_ProductEntry& product = entry.second;
            if (!product.IsValid() || product.MediaVolume.empty()) continue;
            // The whole key is compared, so "M1;B2" counts only for the volume with exactly that
            // key. A product on a volume that is not listed is left out.
            const auto it = std::find_if(Volumes.begin(), Volumes.end(),
                                         [&](const S63_MediaListingEntry& v) { return v.Key == product.MediaVolume; });
            if (it != Volumes.end()) ++it->OfferedCells;
        }
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Compares PRODUCTS.TXT with the installed cells, keyed by cell name without ".000". The result
// tells whether any count is above 0. It is also false when the list has a bad line, with all
// three counts at 0.
bool S63_MediaListing::CountProductUpdates(int& newCells, int& updatedCells, int& cancelledCells,
                                           std::map<std::string, S57_VerifyData> installedCells) const {
    newCells = updatedCells = cancelledCells = 0;
    try {
        if (Owner == nullptr) return false;
        S63_ProductListing products;
        if (products.Read(MediaInfoFile(Folder, "PRODUCTS.TXT"), DataServer) < 0) return false;
        for (const auto& [key, product] : products.Products) {
            if (!product.IsValid()) continue;
            const auto installed = installedCells.find(product.CellName);
            // A cancelled and replaced product counts as cancelled whether it is installed or not.
            // Because the first two branches take every product that is not installed, the last
            // one can use the iterator.
            if (installed == installedCells.end() && !product.IsCancelledAndReplaced()) {
                ++newCells;
            } else if (product.IsCancelledAndReplaced()) {
                ++cancelledCells;
            } else {
                const S57_VerifyData& s = installed->second;
                // One older value is enough. With equal dates, installed edition 3 update 4 is
                // outdated by edition 3 update 5, but installed edition 4 update 0 is not outdated
                // by edition 3 update 9, as updates are compared only within one edition.
                if (s.IssueDate < productDate(product.IssueDate) || s.UpdateDate < productDate(product.UpdateDate) ||
                    s.Edition < product.Edition || (s.Edition == product.Edition && s.Update < product.UpdateNumber))
                    ++updatedCells;
            }
        }
        return newCells > 0 || updatedCells > 0 || cancelledCells > 0;
    } catch (...) {
        return false;
    }
}

}  // namespace orveld
