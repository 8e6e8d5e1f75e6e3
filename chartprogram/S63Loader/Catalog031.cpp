/*
 * Reads the CATALOG.031 of an exchange set into the cells and support files of a medium, and
 * writes a small catalogue for the manager's current cell. The reader takes the records in file
 * order, turns each FILE name into a path below the root and sorts the entry by name and extension
 * into readme, signature, cell or support file. Signature and cell entries meet in the medium's
 * cell map under the cell's file name. A support file is matched only with cells already in that
 * map, so the record order matters. The writer puts out one record for the catalogue, one for the
 * cell and one for each of its support files.
 */
#include "chartprogram/S63Loader/Catalog031.h"

#include "chartprogram/S63Loader/CellArchive.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/iso8211/Module.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"
#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// FILE below root, each part found whatever its letter case; nothing for a name that leaves the root.
std::optional<std::string> joinInside(const std::string& root, std::string_view file) {
    // A leading separator or a colon would make the name absolute or give it a drive, and the path
    // would then no longer start at the root.
    if (file.empty() || file.front() == '\\' || file.front() == '/' || file.find(':') != std::string_view::npos)
        return std::nullopt;
    fs::path current(root);
    bool exists = true;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final part, which has no
    // separator after it, is handled like the others.
    for (std::size_t i = 0; i <= file.size(); ++i) {
        if (i < file.size() && file[i] != '\\' && file[i] != '/') continue;
        const std::string_view part = file.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        // A ".." is refused wherever it stands, even where the parts before it would keep the path
        // below the root.
        if (part == ".." || part.find('\0') != std::string_view::npos) return std::nullopt;
        if (exists) {
            const fs::path found = os::findEntryNoCase(current, part);
            if (!found.empty()) {
                current = found;
                continue;
            }
            // Once a part is not on disk, nothing below it can be, so the search stops and the
            // remaining parts are added as spelled. The caller still gets a path for a file that
            // is not there.
            exists = false;
        }
        current /= std::string(part);
    }
    return current.string();
}

// A new one is made for each record, so a subfield the record lacks stays empty or 0 and does not
// carry over a value from the record before.
struct CatalogueEntry {
    std::string file, lfil, volm, impl, crcs, comt, rcnm;
    double slat = 0, wlon = 0, nlat = 0, elon = 0;
};

// The two flags for the dates tell a date that was read from one left at kUnsetDate; the reader
// turns them round into the cell's missing flags.
struct ComtItems {
    int edition = -1;
    int update = -1;
    bool hasEdition = false, hasUpdate = false;
    double issue = kUnsetDate, applied = kUnsetDate;
    bool issueSet = false, appliedSet = false;
};

// The COMT edition items of an S-63 ENC file; 0, -37 (VERSION), -39 (a bad value), -3 (no such day).
int readComt(const std::string& comt, ComtItems& items) {
    // Walks the comma-separated items: VERSION=1.0,EDTN=2,UPDN=0,ISDT=20050321 gives edition 2,
    // update 0 and an issue date, and leaves the applied date unset. Unknown keys are passed over,
    // and a repeated key keeps its last value.
    std::size_t start = 0;
    while (start <= comt.size()) {
        std::size_t comma = comt.find(',', start);
        if (comma == std::string::npos) comma = comt.size();
        const std::string_view item = std::string_view(comt).substr(start, comma - start);
        start = comma + 1;
        // Two commas in a row are skipped; an empty item at the end of the text, as after a
        // trailing comma, ends the walk.
        if (item.empty()) {
            if (comma == comt.size()) break;
            continue;
        }
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        if (key.empty()) break;   // an item without a key ends the items
        const bool hasValue = eq != std::string_view::npos;
        const std::string_view value = hasValue ? item.substr(eq + 1) : std::string_view();
        if (key == "VERSION") {
            if (!hasValue || value != "1.0") return s63::kVersionNotSupported;
        } else if (key == "EDTN" || key == "UPDN") {
            int number = 0;
            // "0" is taken apart from the rest because the number reader below also gives 0 for
            // text that is no number. Without this test UPDN=0 would look like a bad value.
            if (value != "0") {
                number = S63NumberOr(value, 0);
                if (number == 0) return s63::kCatalogueInvalid;   // "00", a letter or nothing
            }
            (key == "EDTN" ? items.edition : items.update) = number;
            (key == "EDTN" ? items.hasEdition : items.hasUpdate) = true;
        } else if (key == "UADT" || key == "ISDT") {
            // Only the first eight characters are read as yyyymmdd; anything after them is
            // ignored.
            if (value.size() < 8) return s63::kCatalogueInvalid;
            const int y = S63NumberOr(value.substr(0, 4), 0), m = S63NumberOr(value.substr(4, 2), 0),
                      d = S63NumberOr(value.substr(6, 2), 0);
            if (y == 0 || m < 1 || m > 12 || d < 1 || d > 31) return s63::kCatalogueInvalid;
            const auto date = EncodeS63Date(y, m, d);
            if (!date) return s63::kException;
            if (key == "UADT") {
                items.applied = *date;
                items.appliedSet = true;
            } else {
                items.issue = *date;
                items.issueSet = true;
            }
        }
        if (comma == comt.size()) break;
    }
    return 0;
}

bool isNumber(std::string_view t) { return ParseS63Number(t).has_value(); }

// to_chars gives the shortest text that reads back as the same float and does not depend on the
// locale, so the decimal sign is always a point. It writes no closing null, so the string is cut
// at the returned pointer.
std::string floatText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Entries go into the medium as they are read. After an error, what earlier records stored stays
// there, and CatalogueRead is not set by this call.
int ReadCatalog031(S63_CD& medium, const std::string& path) {
    try {
        std::error_code ec;
        if (path.empty() || !fs::is_regular_file(path, ec)) return s63::kInvalidArgument;
        if (medium.Manager == nullptr) return s63::kUnspecified;
        iso8211::Module module;
        if (module.openFile(path) != iso8211::Status::kOk) return s63::kCatalogueInvalid;
        // The folder that holds the catalogue, when the reader of the medium did not name it.
        std::string root = medium.ExchangeSetRoot;
        if (root.empty()) root = fs::path(path).parent_path().string() + "/";

        iso8211::Record record;
        iso8211::Status status;
        while ((status = module.readRecord(record)) == iso8211::Status::kOk) {
            CatalogueEntry e;
            const iso8211::Field* catd = nullptr;
            for (const iso8211::Field& field : record.fields()) {
                // A field without a definition has no known layout, so it rejects the catalogue
                // even when it is not the CATD field.
                if (field.defn() == nullptr) return s63::kCatalogueInvalid;
                if (field.tag() == "CATD" && catd == nullptr) catd = &field;
            }
            // Records without a CATD field are skipped; in a record with several, the first one
            // counts.
            if (catd == nullptr) continue;
            if (catd->size() == 0 || catd->defn()->subfields().empty()) return s63::kCatalogueInvalid;
            for (iso8211::SubfieldIterator it(*catd); it.next();) {
                const std::string& n = it.defn().name;
                // The type from the field definition decides before the name does, so a SLAT
                // defined as text is dropped and the latitude stays 0.
                switch (it.defn().type()) {
                case iso8211::DataType::kFloat: {
                    const double v = it.real();
                    if (n == "SLAT") e.slat = v;
                    else if (n == "WLON") e.wlon = v;
                    else if (n == "NLAT") e.nlat = v;
                    else if (n == "ELON") e.elon = v;
                    break;
                }
                case iso8211::DataType::kString: {
                    const std::string v(it.text());
                    if (n == "FILE") e.file = v;
                    else if (n == "IMPL") e.impl = v;
                    else if (n == "CRCS") e.crcs = v;
                    else if (n == "COMT") e.comt = v;
                    else if (n == "RCNM") e.rcnm = v;
                    else if (n == "LFIL") e.lfil = v;
                    else if (n == "VOLM") e.volm = v;
                    break;
                }
                default:
                    break;   // integers (RCID) and bit strings are read and dropped
                }
            }

            // The entry's kind, from FILE.
            if (e.file.empty()) continue;
            // ENC_ROOT\GB\GB5X01SW\1\2\GB5X01SW.002 splits into the folder up to and including the
            // last backslash, the base name GB5X01SW and the extension ".002".
            const std::size_t slash = e.file.find_last_of('\\');
            const std::string folderPart = slash == std::string::npos ? std::string() : e.file.substr(0, slash + 1);
            const std::string fileName = slash == std::string::npos ? e.file : e.file.substr(slash + 1);
            const std::size_t dot = fileName.rfind('.');
            const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
            // The extension includes its dot, so this passes over files with fewer than three
            // characters after it. It comes before the path check, so such a name cannot reject
            // the catalogue.
            if (extension.size() < 4) continue;
            const std::string baseName = fileName.substr(0, dot);
            // The catalogue lists itself and would otherwise be taken for a cell, since ".031" is
            // a number.
            if (os::detail::equalNoCase(baseName, "CATALOG")) continue;
            const auto extNumber = ParseS63Number(std::string_view(extension).substr(1));
            // ".002" gives 2, while ".TXT" gives -1, the mark that sends an entry to the support
            // files further down. The range test keeps the cast to int from changing the value.
            const int number = extNumber && *extNumber >= 0 && *extNumber <= INT32_MAX ? static_cast<int>(*extNumber) : -1;

            const auto joined = joinInside(root, e.file);
            // One name that cannot be placed below the root rejects the whole catalogue, not just
            // its own entry.
            if (!joined) return s63::kCatalogueInvalid;
            const std::string fullPath = *joined;
            const std::string crc = PadWithZeros(e.crcs, 8);

            // The comparison is exact, so only capitals in the top folder or directly in ENC_ROOT
            // count. The readme is stored twice, as its own path and as a support file of the
            // medium.
            if ((folderPart.empty() || folderPart == "ENC_ROOT\\") && fileName == "README.TXT") {
                medium.ReadmePath = fullPath;
                medium.SupportFiles.push_back(S63_SupportFile{fullPath, e.impl, crc, false});
                continue;
            }

            // S-63 layout: [ENC_ROOT\]<2-character producer>\<8-character cell>\<edition>\<update>\.
            bool s63Layout = false;
            // Edition and update have up to three sources, each overriding the one before: the
            // defaults here (-1 and the number in the extension), the folder names of the S-63
            // layout, and EDTN and UPDN in COMT.
            int edition = -1, update = number;
            std::string layoutCell;
            if (!folderPart.empty() && folderPart != "ENC_ROOT\\") {
                std::vector<std::string> parts;
                std::size_t s = 0;
                for (std::size_t i = 0; i < folderPart.size(); ++i)
                    if (folderPart[i] == '\\') {
                        parts.push_back(folderPart.substr(s, i - s));
                        s = i + 1;
                    }
                std::size_t k = 0;
                // k is the index of the producer folder, 1 when the name starts with ENC_ROOT and
                // 0 when it does not.
                if (!parts.empty() && (parts[0] == "ENC_ROOT" || parts[0].empty())) k = 1;
                // The size test has to come first, as the others index up to k + 3. Deeper folders
                // are allowed, so a file below the update folder still belongs to that update.
                if (parts.size() >= k + 4 && parts[k].size() == 2 && parts[k + 1].size() == 8 && isNumber(parts[k + 2]) &&
                    isNumber(parts[k + 3])) {
                    s63Layout = true;
                    edition = S63NumberOr(parts[k + 2], -1);
                    update = S63NumberOr(parts[k + 3], -1);
                    layoutCell = parts[k + 1];
                    // One matching entry is enough to mark the medium, and later entries in
                    // another layout do not take the mark back.
                    medium.S63Layout = true;
                }
            }

            if (number != -1 && IsLetterBandCellFile(fileName)) {
                // A signature file: it signs the cell named by its letter-form name turned back.
                const std::string cellName = CellNameLetterToDigit(baseName) + extension;
                // Eight characters, the dot and three digits make twelve. A name of another length
                // is skipped without an error.
                if (cellName.size() != 12) continue;
                // The lookup makes the cell when it is not there yet, so signature and cell may
                // come in either order. This key must be spelled like the one the cell entry uses,
                // or the two halves end up in separate cells.
                S63_Cell& cell = medium.Cells[cellName];
                cell.SignaturePath = fullPath;
                cell.SignatureCrc = crc;
                continue;
            }

            if (number != -1) {
                ComtItems items;
                // The values found so far go in first, so an item missing from COMT leaves them in
                // place.
                items.edition = edition;
                items.update = update;
                if (!e.comt.empty()) {
                    const int r = readComt(e.comt, items);
                    if (r != 0) return r;
                }
                // The key is the full file name, so a base cell and each of its updates are
                // separate entries: GB5X01SW.000, GB5X01SW.001 and so on. The fields are set one
                // by one to keep a signature stored earlier.
                S63_Cell& cell = medium.Cells[fileName];   // made by its signature file, or new
                cell.FileName = fileName;
                cell.Edition = items.edition;
                cell.Update = items.update;
                cell.Path = fullPath;
                cell.Impl = e.impl;
                cell.SouthLat = static_cast<float>(e.slat);
                cell.WestLon = static_cast<float>(e.wlon);
                cell.NorthLat = static_cast<float>(e.nlat);
                cell.EastLon = static_cast<float>(e.elon);
                cell.Crc = crc;
                cell.Comment = e.comt;
                cell.IssueDate = items.issue;
                cell.IssueDateMissing = !items.issueSet;
                cell.UpdateDate = items.applied;
                cell.UpdateDateMissing = !items.appliedSet;
                cell.PlainS57 = medium.PlainS57;
                // Only base files, with extension .000, raise the count; updates are in the map
                // but are not counted.
                if (number == 0) ++medium.CellCount;
                continue;
            }

            // A support file: to the cell of its folder, else to the medium.
            S63_SupportFile support{fullPath, e.impl, crc, false};
            // Stays null when the folder names no cell or the cell has not been read yet; the file
            // then goes to the medium.
            S63_Cell* owner = nullptr;
            if (s63Layout && layoutCell.size() == 8) {
                char name[32];
                // Layout cell GB5X01SW with update 2 looks for GB5X01SW.002 first and falls back
                // to GB5X01SW.000. An update of -1 skips the first lookup, so its cast to unsigned
                // is not used.
                std::snprintf(name, sizeof name, "%s.%03u", layoutCell.c_str(), static_cast<unsigned>(update));
                auto it = update >= 0 ? medium.Cells.find(name) : medium.Cells.end();
                if (it == medium.Cells.end()) it = medium.Cells.find(layoutCell + ".000");
                if (it != medium.Cells.end()) owner = &it->second;
            }
            if (owner != nullptr) owner->SupportFiles.push_back(std::move(support));
            else medium.SupportFiles.push_back(std::move(support));
        }
        // The loop also ends at a damaged record, and this check keeps a partly read catalogue
        // from passing as complete.
        if (status == iso8211::Status::kDamaged) return s63::kCatalogueInvalid;
        medium.CatalogueRead = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Takes its data from manager.currentCell, which must be filled before the call, and writes into
// the manager's temporary folder. The order is fixed by ISO 8211: the field definitions stand at
// the head of the file, ahead of the data records.
int WriteCatalog031(S63Manager& manager) {
    try {
        using iso8211::FieldDefn;
        if (manager.tempFolder.empty()) return s63::kUnspecified;
        std::string folder = manager.tempFolder;
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        const std::string path = folder + "/CATALOG.031";

        iso8211::ModuleWriter writer;
        writer.parameters = iso8211::LeaderParameters{};   // level 3, "L", "E", "1", " ", " ! ", sizes 3, 4, 4
        // The text "0001CATD" is a pair of tags that places the CATD field under the record
        // identifier field.
        writer.addFieldDefn(FieldDefn::make("0000", "", FieldDefn::Structure::kElementary, FieldDefn::Type::kCharacter,
                                            "0001CATD", ""));
        writer.addFieldDefn(FieldDefn::make("0001", "ISO 8211 Record Identifier", FieldDefn::Structure::kElementary,
                                            FieldDefn::Type::kBitString, "", "(b12)"));
        // The twelve names and the twelve formats match by position, so adding, removing or moving
        // one means changing both lists. The reader in this file finds its values by these names.
        writer.addFieldDefn(FieldDefn::make("CATD", "Catalog Directory field", FieldDefn::Structure::kVector,
                                            FieldDefn::Type::kMixed,
                                            "RCNM!RCID!FILE!LFIL!VOLM!IMPL!SLAT!WLON!NLAT!ELON!CRCS!COMT",
                                            "(A(2),I(10),A,A,A,A(3),R,R,R,R,A,A)"));
        if (!writer.create(path)) return s63::kUnspecified;

        const S63_Cell& cell = manager.currentCell;
        // Carries success from record to record: after the first failure no further record is
        // written.
        bool ok = true;
        {
            iso8211::RecordBuilder r(writer);
            // The length is given because the text starts with a zero byte and would otherwise end
            // up empty. The last byte, 0x1e, is the ISO 8211 field terminator.
            r.addRawField("0001", std::string("\x00\x00\x1e", 3));
            auto& f = r.addField("CATD");
            // The chain stops at the first value that cannot be set, and since writeRecord comes
            // last, no half-filled record reaches the file.
            ok = f.setString("RCNM", "CD") && f.setInteger("RCID", 1) && f.setString("FILE", "CATALOG.031") &&
                 f.setString("VOLM", "V01X01") && f.setString("IMPL", "ASC") &&
                 f.setString("COMT", "Exchange Set Catalog file") && writer.writeRecord(r);
        }
        if (ok) {
            iso8211::RecordBuilder r(writer);
            r.addRawField("0001", std::string("\x01\x00\x1e", 3));
            auto& f = r.addField("CATD");
            ok = f.setString("RCNM", "CD") && f.setInteger("RCID", 2) && f.setString("FILE", cell.FileName) &&
                 f.setString("VOLM", "V01X01") && f.setString("IMPL", cell.Impl) &&
                 f.setString("SLAT", floatText(cell.SouthLat)) && f.setString("WLON", floatText(cell.WestLon)) &&
                 f.setString("NLAT", floatText(cell.NorthLat)) && f.setString("ELON", floatText(cell.EastLon)) &&
                 f.setString("CRCS", cell.Crc) && f.setString("COMT", cell.Comment) && writer.writeRecord(r);
        }
        // Numbers 1 and 2 belong to the catalogue and the cell, so the support files count on from
        // 3.
        long long rcid = 3;
        for (const S63_SupportFile& s : cell.SupportFiles) {
            if (!ok) break;
            std::string name = s.Path;
            // Folders are cut off at either kind of separator. When such a catalogue is read
            // again, the bare name has no layout folders, so the file goes to the medium and not
            // to the cell.
            if (const auto cut = name.find_last_of("/\\"); cut != std::string::npos) name.erase(0, cut + 1);
            iso8211::RecordBuilder r(writer);
            r.addRawField("0001", std::string("\x01\x00\x1e", 3));
            auto& f = r.addField("CATD");
            ok = f.setString("RCNM", "CD") && f.setInteger("RCID", rcid++) && f.setString("FILE", name) &&
                 f.setString("VOLM", "V01X01") && f.setString("IMPL", s.Impl) && f.setString("CRCS", s.Crc) &&
                 writer.writeRecord(r);
        }
        // The close runs on its own line so that it also happens after a failed record. A failure
        // while closing counts as well, and the file is not removed here in either case.
        const bool closed = writer.close();
        return ok && closed ? 0 : s63::kUnspecified;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
