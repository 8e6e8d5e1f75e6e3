/*
 * Fills the medium and cell records from a SERIAL file and from a cell file's ISO 8211 header, and
 * converts installed-cell state to and from one semicolon-separated line. The readers return 0 or
 * a result code and turn exceptions into kException. They write fields as they go, so a record can
 * be partly filled after a failure and the result must be checked before its fields are used.
 * SerialRead and CatalogueRead in the S63_CD tell later steps which reader got through.
 * ParseContentsLine and FormatContentsLine share one field order and must change together.
 */
#include "chartprogram/S63Loader/S63Records.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/iso8211/Module.h"
#include "chartprogram/common/CStrTok.h"
#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a path that cannot be queried count as no file instead of
// throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// A SERIAL file is 41 bytes and a little more; anything much larger is not one.
constexpr std::uintmax_t kMaxSerialBytes = 4096;

bool isCodeCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// yyyymmdd from an eight-character DSID date: -1 leave it, 0 set, -3 a day the calendar lacks.
int dsidDate(std::string_view text, double& out) {
    // The fallbacks 9999, 13 and 32 lie outside the accepted ranges, so a part that is not a
    // number ends in -1 and leaves out untouched. "20080230" passes the range test and is refused
    // only by the calendar check, giving -3.
    const int year = S63NumberOr(text.substr(0, 4), 9999);
    const int month = S63NumberOr(text.substr(4, 2), 13);
    const int day = S63NumberOr(text.substr(6, 2), 32);
    if (year == 9999 || month > 12 || day > 31) return -1;
    const auto date = EncodeS63Date(year, month, day);
    if (!date) return -3;
    out = *date;
    return 0;
}

// A name a cell's attribute refers to, usable below the medium's folder: no "..", no absolute path and no
// drive.
bool isRelativeName(std::string_view name) {
    // A colon is refused anywhere in the name, which covers drive prefixes such as "C:".
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Running one step past the end lets the last segment be tested like the others. "a/../b" and
    // "a/.." are refused, while "a..b" passes because no whole segment equals "..".
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (name.substr(start, i - start) == "..") return false;
            start = i + 1;
        }
    }
    return true;
}

bool isSupportFileName(std::string_view v) {
    // Only the last four characters count, so "NOTE.txt" passes after folding and "NOTE.tiff"
    // fails because its fourth character from the end is not a dot.
    if (v.size() < 4 || v[v.size() - 4] != '.') return false;
    const std::string ext = os::detail::folded(v.substr(v.size() - 4));
    return ext == ".TXT" || ext == ".TIF" || ext == ".HTM";
}

}  // namespace

void S63_CD::Clear() {
    // Saved first because the assignment below resets every field, this pointer included.
    S63Manager* const manager = Manager;
    *this = S63_CD{};
    Manager = manager;
}

void TakeHeaderDates(S63_Cell& cell, const S57_VerifyData& header) {
    // The missing flag is cleared only when a date was really taken, so a later header can still
    // supply one. A date the cell already has is never overwritten.
    if (cell.IssueDateMissing && header.IssueDate != kUnsetDate) {
        cell.IssueDate = header.IssueDate;
        cell.IssueDateMissing = false;
    }
    if (cell.UpdateDateMissing && header.UpdateDate != kUnsetDate) {
        cell.UpdateDate = header.UpdateDate;
        cell.UpdateDateMissing = false;
    }
}

int ReadSerialFile(S63_CD& medium, const std::string& path) {
    try {
        if (!isFile(path)) return s63::kInvalidArgument;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        // 38 bytes are the 35 fixed columns plus the three closing bytes checked below.
        if (ec || size < 38 || size > kMaxSerialBytes) return s63::kSerialInvalid;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        {
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
            if (!file || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return s63::kSerialInvalid;
        }
        if (bytes.compare(bytes.size() - 3, 3, "\x0B\x0D\x0A") != 0) return s63::kSerialInvalid;
        std::string text = bytes.substr(0, bytes.size() - 3);
        if (text.size() < 35) return s63::kSerialInvalid;
        // This cut comes after the length check, so text may now be shorter than 35 characters;
        // column therefore has to cope with positions past the end.
        if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        // Positions count from 1, as in the file layout: column(3, 10) yields columns 3 to 12. A
        // start past the end gives an empty string, where substr alone would throw.
        const auto column = [&](std::size_t from, std::size_t count) -> std::string {
            return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
        };

        // The code later names chart databases and folders: two capital letters or digits only.
        const std::string code = column(1, 2);
        if (code.size() != 2 || !isCodeCharacter(code[0]) || !isCodeCharacter(code[1])) return s63::kSerialInvalid;
        medium.DataServer = code;
        // An unknown code is still accepted; it merely earns no confidence point.
        if (DataServerIndex(code) >= 0) {
            medium.KnownDataServer = true;
            medium.Confidence += 1;
        }
        medium.Issue = std::string(TrimS63(column(3, 10)));
        std::replace(medium.Issue.begin(), medium.Issue.end(), '-', '_');

        const int year = S63NumberOr(column(13, 4), 9999);
        const int month = S63NumberOr(column(17, 2), 13);
        const int day = S63NumberOr(column(19, 2), 32);
        // A date that is not numeric or out of range is tolerated and leaves Date as it was. Only
        // a date within the ranges that the calendar lacks ends the read.
        if (year != 9999 && month <= 12 && day <= 31) {
            const auto date = EncodeS63Date(year, month, day);
            if (!date) return s63::kException;
            medium.Date = *date;
        }
        medium.ExchangeSetType = std::string(TrimS63(column(21, 10)));
        // Taken untrimmed, since the comparison below needs exactly five matching characters.
        medium.FormatVersion = column(31, 5);
        if (medium.FormatVersion != "01.00" && medium.FormatVersion != "02.00") return s63::kVersionNotSupported;
        // The volume number sits in columns 37-38 and the count in 40-41, hence at least 41
        // characters, or a file of 44 bytes with its ending.
        if (medium.FormatVersion == "02.00" && text.size() >= 41) {
            const auto volume = ParseS63Number(column(37, 2));
            const auto count = ParseS63Number(column(40, 2));
            if (!volume || !count) return s63::kSerialInvalid;
            medium.VolumeNumber = static_cast<int>(*volume);
            medium.VolumeCount = static_cast<int>(*count);
        } else {
            // Format 01.00, or a 02.00 text too short for volume numbers, counts as volume 1 of 1,
            // and whatever follows column 35 is kept unparsed.
            medium.VolumeNumber = medium.VolumeCount = 1;
            if (text.size() > 35) medium.SerialRemainder = text.substr(35);
        }
        // Reached only after all checks have passed, so each early return leaves the flag unset on
        // a cleared record.
        medium.SerialRead = true;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int ReadCellDsid(S63_CD& medium, const std::string& path, S57_VerifyData* data, std::vector<std::string>* supportFiles) {
    try {
        if (data == nullptr || !isFile(path)) return s63::kInvalidArgument;
        iso8211::Module module;
        if (module.openFile(path) != iso8211::Status::kOk) return s63::kCatalogueInvalid;
        const fs::path p(path);
        const std::string ext = p.extension().string();
        // extension() includes the dot, which is dropped here: "GB100001.000" gives Extension
        // "000" and Name "GB100001".
        data->Extension = ext.empty() ? std::string() : ext.substr(1);
        data->Name = p.stem().string();

        int result = 0;
        int records = 0;
        iso8211::Record record;
        iso8211::Status status;
        // Testing result first stops the reading at the first error. The status that ended the
        // loop is examined after it.
        while (result == 0 && (status = module.readRecord(record)) == iso8211::Status::kOk) {
            ++records;
            bool header = false;
            bool attributes = false;
            for (const iso8211::Field& field : record.fields()) {
                if (field.defn() == nullptr) {
                    result = s63::kCatalogueInvalid;
                    break;
                }
                // Both flags last until the end of the record, so the fields after DSID are
                // searched for header subfields too. In such a record the header branch wins and
                // no support names are collected.
                if (field.tag() == "DSID") header = true;
                if (supportFiles != nullptr && field.tag() == "ATTF") attributes = true;
                if (header) {
                    if (field.size() == 0) {
                        result = s63::kCatalogueInvalid;
                        break;
                    }
                    for (iso8211::SubfieldIterator it(field); it.next() && result == 0;) {
                        if (it.defn().type() != iso8211::DataType::kString) continue;
                        const std::string& name = it.defn().name;
                        const std::string_view value = it.text();
                        // A date of any other length is ignored and data keeps its previous value.
                        if ((name == "ISDT" || name == "UADT") && value.size() == 8) {
                            if (dsidDate(value, name == "ISDT" ? data->IssueDate : data->UpdateDate) == -3)
                                result = s63::kException;
                        } else if (name == "EDTN" && !value.empty()) {
                            // Text that is not a number becomes -1, the same value as a fresh
                            // record; an empty subfield changes nothing.
                            data->Edition = S63NumberOr(value, -1);
                        } else if (name == "UPDN" && !value.empty()) {
                            data->Update = S63NumberOr(value, -1);
                        }
                    }
                } else if (attributes) {
                    for (iso8211::SubfieldIterator it(field); it.next();) {
                        if (it.defn().name != "ATVL") continue;
                        const std::string value(it.text());
                        // Names that would lead out of the medium's folder are not collected.
                        if (!isSupportFileName(value) || !isRelativeName(value)) continue;
                        // The linear search keeps the names in file order and also skips those the
                        // caller's list already held. The comparison is case-sensitive, so two
                        // spellings of one name are both kept.
                        if (std::find(supportFiles->begin(), supportFiles->end(), value) == supportFiles->end())
                            supportFiles->push_back(value);
                    }
                }
                if (result != 0) break;
            }
        }
        // Any other status that ends the loop counts as a normal end of the file.
        if (result == 0 && status == iso8211::Status::kDamaged) result = s63::kCatalogueInvalid;
        if (result >= 0) medium.CatalogueRead = true;
        // The flag is only ever set here, not reset, so data should be a fresh record.
        if (records == 1) data->HeaderOnly = true;
        return result;
    } catch (...) {
        return s63::kException;
    }
}

int ParseContentsLine(S57_VerifyData& data, std::string_view line) {
    try {
        if (line.size() < 20) return s63::kInvalidArgument;
        // The tokenizer works on a writable buffer, which the caller's view cannot offer.
        std::string text(line);
        CStrTok tok;
        tok.EmptyTokens = true;
        const char* f = tok.GetFirst(text.data(), ";");
        if (f == nullptr || *f == '\0') return s63::kContentsFormatError;
        data.Name = f;
        // The line carries no extension, so the cell is always described as a base cell.
        data.Extension = "000";
        const auto number = [&](int& out) {
            f = tok.GetNext(";");
            if (f == nullptr) return false;
            const auto v = ParseS63Number(f);
            // The upper bound keeps the cast to int below from changing the value.
            if (!v || *v < 0 || *v > INT32_MAX) return false;
            out = static_cast<int>(*v);
            return true;
        };
        // 1 set, 0 not acceptable, -1 no such calendar day.
        const auto date = [&](double& out) {
            f = tok.GetNext(";");
            if (f == nullptr || std::string_view(f).size() != 8) return 0;
            const std::string_view t(f);
            const auto y = ParseS63Number(t.substr(0, 4)), m = ParseS63Number(t.substr(4, 2)), d = ParseS63Number(t.substr(6, 2));
            // Zero parts are refused before the calendar check, so "00000000" gives a format error
            // rather than kException.
            if (!y || !m || !d || *y == 0 || *m == 0 || *d == 0 || *m > 12 || *d > 31) return 0;
            const auto v = EncodeS63Date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
            if (!v) return -1;
            out = *v;
            return 1;
        };
        // Each call consumes the next token, so the order of these calls is the column order. In
        // "GB100001;4;2;20080301;20070115;4;0;" they take 4 and 2, the loop below takes the two
        // dates, and the last pair takes 4 and 0.
        if (!number(data.Edition) || !number(data.Update)) return s63::kContentsFormatError;
        for (double* d : {&data.IssueDate, &data.UpdateDate}) {
            const int r = date(*d);
            if (r < 0) return s63::kException;
            if (r == 0) return s63::kContentsFormatError;
        }
        if (!number(data.BaseEdition) || !number(data.BaseUpdate)) return s63::kContentsFormatError;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

std::string FormatContentsLine(const S57_VerifyData& data) {
    // A nameless line would be rejected by ParseContentsLine, so none is produced.
    if (data.Name.empty()) return {};
    // Extension and HeaderOnly are not written and do not survive a round trip. Edition numbers
    // still at -1 are written as they are, and the parser refuses negative numbers, so they must
    // be filled in before the line is stored.
    return data.Name + ";" + std::to_string(data.Edition) + ";" + std::to_string(data.Update) + ";" +
           FormatS63Date(data.IssueDate) + ";" + FormatS63Date(data.UpdateDate) + ";" +
           std::to_string(data.BaseEdition) + ";" + std::to_string(data.BaseUpdate) + ";";
}

}  // namespace orveld
