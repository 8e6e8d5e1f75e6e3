// What the manager's medium is, for the opening lines of an import, and the cells its product list
// cancels.
#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/ProductListing.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/detail/TextLines.h"
#include "platform/os/Paths.h"

#include <cstdio>

namespace orveld {

// Appends to lines without clearing them. A listing that was read takes precedence over the single
// medium and gives its name and contents; otherwise the loaded medium must be authenticated, or
// nothing is added. The order of the tests decides the wording: overlay first, then plain S-57,
// then NavStick or Nautisk, and the ordinary S-63 text for what remains.
void S63Manager::DescribeMedia(std::vector<std::string>& lines) const {
    try {
        const auto starting = [&](const std::string& subject) { lines.push_back("Starting import of " + subject); };
        if (listing.ListingRead) {
            starting(listing.MediumName);
            lines.push_back("(" + listing.Contents + ")");
            return;
        }
        const S63_CD& m = loadedMedium;
        if (!m.Authenticated) return;
        bool count = true;
        if (m.Aio) {
            starting(m.Issue.empty() ? std::string("UKHO Admiralty Information Overlay (AIO), Unencrypted")
                                     : "UKHO Admiralty Information Overlay (AIO), Issue: " + m.Issue);
        } else if (m.PlainS57) {
            starting("S57 cells from '" + m.MediaPath + "' to database '" + plainTargetDatabase + "'");
        } else if (m.NavStick || m.Nautisk) {
            starting(std::string(m.NavStick ? "Davodo ENC NavStick (" : "Nautisk Exchange Set (") + MediaSignerName(m) +
                     " " + m.ExchangeSetType + " CD, Issue: " + m.Issue + ")");
            // ImportS63Media reads the contents of these two again before it queues their cells,
            // so counts held now need not match what gets loaded; the count line is left out.
            count = false;
        } else {
            starting(MediaSignerName(m) + " " + m.ExchangeSetType + " CD, Issue: " + m.Issue);
        }
        if (count) {
            char text[96];
            std::snprintf(text, sizeof text, "Media contains %d cells and %d updates", m.CellCount, m.UpdateCount());
            lines.push_back(text);
        }
    } catch (...) {
        // The lines already appended stay.
    }
}

// Reads PRODUCTS.TXT of the listing's folder, or of the authenticated medium's when no listing was
// read. The outputs are cleared first, and cancelled and replacements run in parallel: entry i of
// one belongs to entry i of the other. The result is 0 when at least one cell was found and
// kSkipped when there is none or no medium to look at; a failure of the product list is passed on.
int S63Manager::ReadCancelledCells(std::vector<std::string>& cancelled, std::vector<std::string>& replacements,
                                   std::set<std::string>& baseMedia) const {
    try {
        cancelled.clear();
        replacements.clear();
        baseMedia.clear();
        std::string folder;
        std::string dataServer;
        if (listing.ListingRead) {
            folder = listing.Folder;
            dataServer = listing.DataServer;
        } else if (loadedMedium.Authenticated) {
            folder = loadedMedium.MediaPath;
            dataServer = loadedMedium.DataServer;
        } else {
            return s63::kSkipped;
        }
        S63_ProductListing products;
        const int r = products.Read(MediaInfoFile(folder, "PRODUCTS.TXT"), dataServer);
        if (r < 0) return r;
        for (const auto& [key, product] : products.Products) {
            if (!product.IsValid()) continue;
            // The first two characters name the base volume, so "B2X1" gives "B2"; shorter texts
            // are passed over. This stands before the cancellation test because the volumes of all
            // valid products are wanted, and the set drops repeats.
            if (product.MediaVolume.size() > 1) baseMedia.insert(product.MediaVolume.substr(0, 2));
            if (!product.IsCancelledAndReplaced()) continue;
            cancelled.push_back(product.CellName);
            std::string joined;
            for (const std::string& name : product.ReplacedBy) joined += (joined.empty() ? "" : ", ") + name;
            replacements.push_back(joined);
        }
        // baseMedia may hold volumes even when kSkipped is returned, and the import uses them in
        // that case too.
        return cancelled.empty() ? s63::kSkipped : 0;
    } catch (...) {
        return s63::kException;
    }
}

// One cell gives a sentence, several give a list with a line for each. A replacements list shorter
// than cancelled leaves the replacement text empty instead of reading past its end.
std::string CancelledCellsNotice(const std::vector<std::string>& cancelled, const std::vector<std::string>& replacements) {
    if (cancelled.empty()) return {};
    const auto replacing = [&](std::size_t i) { return i < replacements.size() ? replacements[i] : std::string(); };
    if (cancelled.size() == 1)
        return "Cell " + cancelled[0] + " has been cancelled and has been replaced by cell(s) " + replacing(0) + ".";
    std::string notice = "The following cells have been cancelled and replaced by new cell(s):\n";
    for (std::size_t i = 0; i < cancelled.size(); ++i) notice += cancelled[i] + " (Replaced by " + replacing(i) + ")\n";
    return notice;
}

// No missing title gives an empty text, which ImportS63Media takes as nothing to ask. One title is
// put inside the sentence, several follow it on lines of their own; incompatible chooses between
// the two wordings.
std::string MissingBaseMediaText(const std::vector<std::string>& missing, bool incompatible) {
    if (missing.empty()) return {};
    if (missing.size() == 1)
        return incompatible ? "This update is not compatible with currently installed ENCs. Please install \n'" + missing[0] +
                                  "'\nand then continue with the update process."
                            : "The required BASE media have not been installed yet. Please install \n'" + missing[0] +
                                  "'\nand then install this UPDATE media.";
    std::string text = incompatible ? "This update is not compatible with currently installed ENCs.Please install\n the "
                                      "following exchange sets and then continue with the update process:"
                                    : "The required BASE media have not been installed yet. Please install\nthe following "
                                      "media and then install this UPDATE media again:";
    for (const std::string& title : missing) text += "\n'" + title + "'";
    return text;
}

// Lets the import write a message-box text to the display and log line by line.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    detail::splitTextLines(text, lines);
    return lines;
}

}  // namespace orveld
