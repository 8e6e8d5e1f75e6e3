/*
 * Unpacks a zipped cell file by file, words a remaining-time estimate and pads a text with zeros.
 * The three functions share no state and do not call each other. Unpacking goes on after a wrong
 * CRC and reports it at the end, while an entry that cannot be unpacked stops it at once.
 */
#include "chartprogram/S63Loader/CellArchive.h"

#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "platform/zip/ZipReader.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

int UnzipCellArchive(const std::string& archive, const std::string& folder, std::string* firstFile) {
    try {
        std::error_code ec;
        if (archive.empty() || !fs::is_regular_file(archive, ec)) return s63::kInvalidArgument;
        if (folder.empty() || !fs::is_directory(folder, ec)) return s63::kInvalidArgument;
        std::string out = folder;
        while (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();

        zip::ZipReader zip;
        if (zip.open(archive) != zip::ZipResult::kOk) return s63::kUnspecified;
        bool bad = false;
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            std::string written;
            if (zip.extractToFolder(i, out, &written) != zip::ZipResult::kOk) return s63::kUnspecified;
            if (i == 0 && firstFile != nullptr) *firstFile = written;
            std::uint32_t crc = 0;
            // The zip directory stores the CRC-32 after its final inversion and ComputeFileCrc32
            // gives it before that step, hence the ~. Comparing without it would reject good
            // files.
            if (ComputeFileCrc32(crc, written) != 0 || ~crc != zip.entries()[i].crc32) bad = true;
        }
        return bad ? s63::kChecksumIncorrect : 0;
    } catch (...) {
        return s63::kException;
    }
}

std::string FormatRemainingTime(double days) {
    std::string text;
    try {
        // Beyond a million days (or not a number) there is no estimate worth showing.
        if (!(days >= 0.0) || days > 1.0e6) return "Unknown";
        // In whole milliseconds, as the date functions decode a span; seconds are dropped.
        const long long total = std::llround(days * 86400000.0);
        // For 1.53125 days total is 132300000: whole is 1, ms is 45900000, hours is 12 and the
        // remaining 2700000 ms give 45 minutes.
        const long long whole = total / 86400000;
        const long long ms = total % 86400000;
        const long hours = static_cast<long>(ms / 3600000);
        const long minutes = static_cast<long>(ms % 3600000 / 60000);
        text = "Estimated time remaining: ";
        const std::size_t base = text.size();
        if (whole != 0) text += std::to_string(whole) + " days, ";
        if (hours != 0) text += std::to_string(hours) + " hours, ";
        if (minutes != 0) text += std::to_string(minutes) + " minutes, ";
        // Each part ends in ", ", so the last two characters go. A length still equal to base
        // means that no part was added.
        if (text.size() > base) text.resize(text.size() - 2);
        else text += "Less than 1 minute";
    } catch (...) {
    }
    return text;
}

// "1A2B" with length 8 becomes "00001A2B".
std::string PadWithZeros(const std::string& text, std::size_t length) {
    if (text.empty() || text.size() >= length) return text;
    return std::string(length - text.size(), '0') + text;
}

}  // namespace orveld
