// Three small utilities of the import: unpacking a zipped cell with its CRC-32 proven, the remaining-time
// text of the loader window, and left-padding a text with zeros (catalogue CRC texts).
//
// Thread safety: any thread; UnzipCellArchive writes only inside the given folder.
//
// Example:
//   std::string cellFile;
//   const int r = UnzipCellArchive(cell.Path, manager.tempFolder, &cellFile);   // 0, -6 CRC, -1, -2, -3
#pragma once

#include <cstddef>
#include <string>

namespace orveld {

// Unpacks every entry of a zip archive into folder under its own name and checks each file against the
// CRC-32 the archive stores. 0 all good; -6 all unpacked, a CRC differs or could not be computed; -2 no
// archive file or no folder; -1 the archive cannot be read, or an entry cannot be unpacked (a name with a
// folder part, "..", an absolute path or a drive, or more than 256 MiB) — files unpacked before stay;
// -3 on an exception. firstFile gets the path of the first entry when given.
[[nodiscard]] int UnzipCellArchive(const std::string& archive, const std::string& folder, std::string* firstFile);

// "Estimated time remaining: 1 days, 12 hours" for a span in days; "Unknown" when negative (or not a
// usable number).
[[nodiscard]] std::string FormatRemainingTime(double days);

// text left-padded with "0" to length; an empty text or one not shorter stays as it is.
[[nodiscard]] std::string PadWithZeros(const std::string& text, std::size_t length);

}  // namespace orveld
