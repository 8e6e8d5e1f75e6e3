/*
 * Builds whole S-63 media on disk from plain cell files and a fixture scheme. writeExchangeSet()
 * does the main work: it stores the cells and their signature files, gathers a catalogue line for
 * each, and writes the catalogue once all lines are known. writeMultiVolumeMedium() calls it per
 * volume and adds the listing and one product list, while writeAioMedium() calls it for a fixed
 * set of cells. Nothing clears the target folder, so files from an earlier run remain unless they
 * are overwritten.
 */
#include "testing/S63Media.h"

#include "chartprogram/S63Loader/iso8211/FieldDefn.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"
#include "platform/zip/ZipWriter.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace orveld::testing {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("S-63 medium fixture: " + what); }

std::string letterForm(std::string name) {
    static const std::string digits = "12345689", letters = "IJKLMNPQ";
    if (name.size() >= 3)
        if (const auto i = digits.find(name[2]); i != std::string::npos) name[2] = letters[i];
    return name;
}

// Makes fixed-width fields: text longer than width is cut, shorter text is filled with blanks.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The finished zip is read back because the signature covers the bytes as they lie on the medium,
// not the cell inside.
std::string zipped(const std::string& entryName, const std::string& bytes, const fs::path& target) {
    zip::ZipWriter writer;
    if (writer.open(target.string()) != zip::ZipResult::kOk || writer.addBytes(entryName, bytes) != zip::ZipResult::kOk ||
        writer.commit() != zip::ZipResult::kOk)
        fail("zip " + target.string());
    return readBinaryFile(target);
}

struct CatalogueLine {
    std::string file;   // relative to ENC_ROOT, backslash separated
    std::string impl;
    std::string crc;
    std::string comt;
};

void writeCatalogue(const fs::path& path, const std::vector<CatalogueLine>& lines) {
    using iso8211::FieldDefn;
    iso8211::ModuleWriter writer;
    writer.parameters = iso8211::LeaderParameters{};
    // The field control field holds the tag pair that makes CATD a child of 0001.
    writer.addFieldDefn(FieldDefn::make("0000", "", FieldDefn::Structure::kElementary, FieldDefn::Type::kCharacter,
                                        "0001CATD", ""));
    writer.addFieldDefn(FieldDefn::make("0001", "ISO 8211 Record Identifier", FieldDefn::Structure::kElementary,
                                        FieldDefn::Type::kBitString, "", "(b12)"));
    writer.addFieldDefn(FieldDefn::make("CATD", "Catalog Directory field", FieldDefn::Structure::kVector,
                                        FieldDefn::Type::kMixed,
                                        "RCNM!RCID!FILE!LFIL!VOLM!IMPL!SLAT!WLON!NLAT!ELON!CRCS!COMT",
                                        "(A(2),I(10),A,A,A,A(3),R,R,R,R,A,A)"));
    if (!writer.create(path.string())) fail("catalogue " + path.string());
    long long rcid = 1;
    // The catalogue lists itself as the first record, so the files passed in start at record
    // number 2.
    std::vector<CatalogueLine> all{{"CATALOG.031", "ASC", "", "Exchange Set Catalog file"}};
    all.insert(all.end(), lines.begin(), lines.end());
    for (const CatalogueLine& line : all) {
        iso8211::RecordBuilder record(writer);
        // The record number as two bytes, low byte first, closed by the ISO 8211 field terminator
        // 0x1E; 300 becomes 2C 01. This must come before RCID is set, because rcid++ there moves
        // on to the next record.
        record.addRawField("0001", std::string{static_cast<char>(rcid & 0xFF), static_cast<char>((rcid >> 8) & 0xFF), '\x1e'});
        auto& f = record.addField("CATD");
        // The chain stops at the first call that fails, so a record whose value was refused is not
        // written.
        const bool ok = f.setString("RCNM", "CD") && f.setInteger("RCID", rcid++) && f.setString("FILE", line.file) &&
                        f.setString("VOLM", "V01X01") && f.setString("IMPL", line.impl) &&
                        f.setString("CRCS", line.crc) && f.setString("COMT", line.comt) && writer.writeRecord(record);
        if (!ok) fail("catalogue record " + line.file);
    }
    if (!writer.close()) fail("catalogue close");
}

std::string productLine(const MediumCell& cell) {
    std::string line = cell.fileName.substr(0, 8) + ".000," + cell.issueDate + "," + std::to_string(cell.edition) + "," +
                       cell.updateDate + "," + std::to_string(cell.update);
    // Five fields are in place; these 29 commas open fields 6 to 34, all empty, and the volume key
    // follows as field 35.
    for (int i = 6; i <= 34; ++i) line += ",";
    return line + "," + cell.mediaVolume;
}

}  // namespace

MediumCell MediumCell::from(const fs::path& file, int edition) {
    MediumCell cell;
    cell.source = file;
    cell.fileName = file.filename().string();
    cell.edition = edition;
    const std::string ext = file.extension().string();
    // The extension includes its dot, so ".003" has four characters and gives 3; an extension of
    // another length counts as update 0.
    cell.update = ext.size() == 4 ? std::atoi(ext.c_str() + 1) : 0;
    return cell;
}

std::string productsText(const std::vector<MediumCell>& cells) {
    std::map<std::string, const MediumCell*> last;
    // A later cell replaces an earlier one with the same first eight characters, so a base cell
    // must come before its updates for the line to show the newest state. The map also sorts the
    // lines by name.
    for (const MediumCell& cell : cells) last[cell.fileName.substr(0, 8)] = &cell;
    std::string text = ":DATE 20261215 12:00\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n";
    for (const auto& [name, cell] : last) text += productLine(*cell) + "\r\n";
    return text;
}

void writeExchangeSet(const S63Scheme& scheme, const fs::path& folder, const ExchangeSetSpec& spec) {
    // The catalogue goes into this folder even when spec.cells is empty.
    fs::create_directories(folder / "ENC_ROOT");
    char volumes[16];
    std::snprintf(volumes, sizeof volumes, "%02d %02d", spec.volume, spec.volumeCount);
    // With the default values this makes 44 bytes: 2 + 10 + 8 + 10 padded, 6 for "02.00 ", 5 for
    // "01 01" and 3 closing bytes.
    writeBinaryFile(folder / "SERIAL.ENC", padded(spec.dataServer, 2) + padded(spec.issue, 10) + padded(spec.date, 8) +
                                               padded(spec.type, 10) + "02.00 " + volumes + "\x0B\x0D\x0A");
    if (spec.ihoCertificate) writeBinaryFile(folder / "IHO.CRT", scheme.saCertificate());
    if (spec.dataServerCertificate) writeBinaryFile(folder / "PRIMAR.CRT", scheme.dataServerCertificate());

    std::vector<CatalogueLine> lines;
    for (const MediumCell& cell : spec.cells) {
        const std::string plain = readBinaryFile(cell.source);
        // An empty string stands for a missing file as well as an empty one; both stop the build.
        if (plain.empty()) fail("no cell file " + cell.source.string());
        const std::string name = cell.fileName;
        // A name is eight characters, a dot and the extension, which therefore starts at index 9.
        const std::string ext = name.size() > 9 ? name.substr(9) : "000";
        // The catalogue separates folders with backslashes, while cellFolder takes the same steps
        // in the file system: GB100001.000 in edition 1 gives GB\GB100001\1\0.
        const std::string relative =
            name.substr(0, 2) + "\\" + name.substr(0, 8) + "\\" + std::to_string(cell.edition) + "\\" + std::to_string(cell.update);
        const fs::path cellFolder = folder / "ENC_ROOT" / name.substr(0, 2) / name.substr(0, 8) /
                                    std::to_string(cell.edition) / std::to_string(cell.update);
        fs::create_directories(cellFolder);
        std::string onMedium;
        if (cell.fault == MediumCell::Fault::kNotZipped) {
            onMedium = plain;
            writeBinaryFile(cellFolder / name, plain);
        } else {
            onMedium = zipped(name, plain, cellFolder / name);
        }
        std::string crc = crcText(plain);
        // The replacement differs from the real CRC even when that happens to be all zeros.
        if (cell.fault == MediumCell::Fault::kWrongCrc) crc = crc == "00000000" ? "00000001" : "00000000";
        char comt[96];
        std::snprintf(comt, sizeof comt, "VERSION=1.0,EDTN=%d,UPDN=%d,UADT=%s,ISDT=%s", cell.edition, cell.update,
                      cell.updateDate.c_str(), cell.issueDate.c_str());
        lines.push_back({relative + "\\" + name, "BIN", crc, comt});
        // The cell's own catalogue line is already in; only the signature file and its line are
        // left out.
        if (cell.fault == MediumCell::Fault::kNoSignature) continue;
        const std::string signatureName = letterForm(name.substr(0, 8)) + "." + ext;
        std::string signature;
        // All three texts have the same form. The first signs other bytes than those stored; the
        // second has the data server sign its own key text in place of the SA.
        if (cell.fault == MediumCell::Fault::kForeignSignature) signature = scheme.signatureFile(onMedium + "changed");
        else if (cell.fault == MediumCell::Fault::kSelfSigned) signature = scheme.signatureFile(onMedium, "\r\n", &scheme.dataServer);
        else signature = scheme.signatureFile(onMedium);
        writeBinaryFile(cellFolder / signatureName, signature);
        // Signature files are not zipped, so this CRC is that of the file as stored, unlike the
        // cell's.
        lines.push_back({relative + "\\" + signatureName, "ASC", crcText(signature), ""});
    }
    writeCatalogue(folder / "ENC_ROOT" / "CATALOG.031", lines);
    if (spec.products) writeBinaryFile(folder / "INFO" / "PRODUCTS.TXT", productsText(spec.cells));
    if (!spec.statusList.empty()) writeBinaryFile(folder / "INFO" / "STATUS.LST", spec.statusList);
}

void writeMultiVolumeMedium(const S63Scheme& scheme, const fs::path& root, const ListingSpec& spec) {
    char header[64];
    std::snprintf(header, sizeof header, "M%02dX%02d", spec.mediumNumber, spec.mediumCount);
    std::string text = padded(spec.dataServer, 2) + padded(spec.issue, 10) + padded(spec.date, 8) + padded(spec.type, 10) +
                       header + "\r\n" + spec.mediumId + ",'" + spec.mediumName + "','" + spec.contents + "'\r\n";
    std::vector<MediumCell> all;
    for (const ListingVolume& v : spec.volumes) {
        text += v.mediumId + ";" + v.volumeId + "," + spec.date + ",'" + v.title + "','" + v.title + " area',N,1\r\n";
        // The loop works on copies, so the volume key reaches the product list without changing
        // the caller's spec.
        for (MediumCell cell : v.set.cells) {
            cell.mediaVolume = v.mediumId + ";" + v.volumeId;
            all.push_back(cell);
        }
        // Volumes of other media have been listed and their cells collected by now; only their
        // folders are skipped.
        if (v.mediumId != spec.mediumId) continue;
        ExchangeSetSpec set = v.set;
        // The root's PRODUCTS.TXT covers all volumes, so the volume folders get none.
        set.products = false;
        writeExchangeSet(scheme, root / v.volumeId, set);
    }
    writeBinaryFile(root / "MEDIA.TXT", text);
    writeBinaryFile(root / "INFO" / "PRODUCTS.TXT", productsText(all));
}

fs::path aioMediumSourceFile(const fs::path& s58Datasets, const AioMediumCell& cell) {
    return s58Datasets / cell.source / "ENC_ROOT" / (std::string(cell.source) + ".000");
}

void writeAioMedium(const S63Scheme& scheme, const fs::path& folder, const fs::path& s58Datasets) {
    ExchangeSetSpec spec;
    for (const AioMediumCell& cell : kAioMediumCells) {
        MediumCell c = MediumCell::from(aioMediumSourceFile(s58Datasets, cell));
        // Only the name on the medium changes: source still points to the dataset cell, and the
        // update number stays 0 from its .000 extension.
        c.fileName = std::string(cell.name) + ".000";
        if (!cell.installed) c.fault = MediumCell::Fault::kWrongCrc;
        spec.cells.push_back(c);
    }
    writeExchangeSet(scheme, folder, spec);
    // The rename must follow writeExchangeSet(), which writes the serial file under its usual
    // name.
    fs::rename(folder / "SERIAL.ENC", folder / "SERIAL.AIO");
}

}  // namespace orveld::testing
