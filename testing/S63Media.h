// Test media in the S-63 layout, built from plain S-57 cell files: each cell zipped and signed by the
// fixture scheme's data server, a catalogue listing the zipped files with the CRC-32 of the cells before
// zipping, SERIAL.ENC, the scheme's IHO.CRT and PRIMAR.CRT, INFO/PRODUCTS.TXT and INFO/STATUS.LST; and
// multi-volume media whose MEDIA.TXT names volume folders each holding such an exchange set.
//
//   <folder>/SERIAL.ENC, IHO.CRT, PRIMAR.CRT
//   <folder>/ENC_ROOT/CATALOG.031
//   <folder>/ENC_ROOT/<producer>/<cell>/<edition>/<update>/<cell>.<ext>   (zip holding the cell)
//   <folder>/ENC_ROOT/<producer>/<cell>/<edition>/<update>/<letter form>.<ext>   (signature file)
//   <folder>/INFO/PRODUCTS.TXT, INFO/STATUS.LST
//
// Faults a test asks for per cell (a wrong catalogue CRC, a cell that is no zip, a signature made for other
// bytes, no signature file) are made here so tests show the loader's refusal.
//
// Thread safety: none; one builder per test.
//
// Example:
//   ExchangeSetSpec spec;
//   spec.cells.push_back(MediumCell::from(testData / "AA500006/ENC_ROOT/AA500006.000"));
//   writeExchangeSet(scheme, folder, spec);
#pragma once

#include "testing/S63Fixtures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orveld::testing {

struct MediumCell {
    // kSelfSigned: the data server vouches for its own key (only the medium's PRIMAR.CRT verifies it).
    enum class Fault { kNone, kWrongCrc, kNotZipped, kForeignSignature, kNoSignature, kSelfSigned };

    std::filesystem::path source;   // the plain S-57 cell file
    std::string fileName;           // its name on the medium (GB100001.000)
    int edition = 1;
    int update = 0;                 // the extension's number unless set otherwise
    std::string issueDate = "20180423";
    std::string updateDate = "20180423";
    std::string mediaVolume = "M1;B1";   // PRODUCTS.TXT's volume key of the cell
    Fault fault = Fault::kNone;

    // A cell taken from file, named as the file is, its update number from the extension.
    static MediumCell from(const std::filesystem::path& file, int edition = 1);
};

struct ExchangeSetSpec {
    std::string dataServer = "GB";
    std::string issue = "WK50_26";
    std::string date = "20261215";
    std::string type = "BASE";     // "BASE" or "UPDATE"
    int volume = 1;
    int volumeCount = 1;
    bool ihoCertificate = true;
    bool dataServerCertificate = true;
    bool products = true;          // write INFO/PRODUCTS.TXT from the cells
    std::string statusList;        // INFO/STATUS.LST text; none when empty
    std::vector<MediumCell> cells;
};

// Writes the exchange set into folder (made when missing).
void writeExchangeSet(const S63Scheme& scheme, const std::filesystem::path& folder, const ExchangeSetSpec& spec);

// The PRODUCTS.TXT text of cells: one line per cell name (its last file), 35 fields and no replacements.
[[nodiscard]] std::string productsText(const std::vector<MediumCell>& cells);

struct ListingVolume {
    std::string mediumId;   // "M1"
    std::string volumeId;   // "B1", the volume's folder
    std::string title;
    ExchangeSetSpec set;    // written into <root>/<volumeId> unless the medium id is another disc's
};

struct ListingSpec {
    std::string dataServer = "GB";
    std::string issue = "WK50_26";
    std::string date = "20261215";
    std::string type = "BASE";
    int mediumNumber = 1;
    int mediumCount = 1;
    std::string mediumId = "M1";
    std::string mediumName = "Base Media Disc 1";
    std::string contents = "Test Service";
    std::vector<ListingVolume> volumes;
};

// Writes MEDIA.TXT, the volumes of this medium and the root's INFO/PRODUCTS.TXT (all volumes' cells).
void writeMultiVolumeMedium(const S63Scheme& scheme, const std::filesystem::path& root, const ListingSpec& spec);

// The AIO delivery the install tests and benchmark load: an exchange set marked by SERIAL.AIO whose cells
// GB800001 and GB800002 are enc/s58's AA500011 and AA500005, and GB800003 (AA500001) has a wrong catalogue
// CRC, so the builder leaves it out.
struct AioMediumCell {
    const char* source;   // enc/s58 cell
    const char* name;     // its name on the medium
    bool installed;       // false: refused for its CRC
};
inline constexpr AioMediumCell kAioMediumCells[] = {
    {"AA500011", "GB800001", true}, {"AA500005", "GB800002", true}, {"AA500001", "GB800003", false}};

// The plain base cell file behind a medium cell (s58Datasets is the test data's enc/s58/datasets).
[[nodiscard]] std::filesystem::path aioMediumSourceFile(const std::filesystem::path& s58Datasets, const AioMediumCell& cell);

// Writes the AIO delivery into folder, signed by scheme's data server.
void writeAioMedium(const S63Scheme& scheme, const std::filesystem::path& folder, const std::filesystem::path& s58Datasets);

}  // namespace orveld::testing
