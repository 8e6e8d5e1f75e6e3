// Reading a chart medium (a disc, a memory stick, a delivery copied to disk, or one volume of a
// multi-volume medium) into one medium record: the exchange set's files at the folder's top level and
// in ENC_ROOT, the SERIAL file, the catalogue or, for a plain S-57 exchange set without one, the cell
// files themselves, the NavStick and Nautisk layouts, STATUS.LST of an UPDATE medium, and at the end the
// authentication pass (Confidence.h) that rates the medium.
//
// The medium is outside input: folders are listed in byte order (a later match replaces an earlier one,
// the same on every run), names match in any letter case, a link that leads out of the chosen folder is
// never followed, and a loose file over 64 MiB is left out unread (S-57 caps a cell at 5 MB).
//
// Thread safety: no lock; the record must not be used by another thread during the call.
//
// Example:
//   manager.loadedMedium.Manager = &manager;
//   if (ReadMediaContents(manager.loadedMedium, folder, true, false, false) == 0) show(manager.loadedMedium);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

struct S63_CD;

// Loose files larger than this are not read.
inline constexpr std::uintmax_t kMaxLooseMediaFileBytes = 64ULL * 1024 * 1024;

// folder/INFO/<name>, each part in any letter case (as written when missing); empty when a link leads it
// out of folder.
[[nodiscard]] std::string MediaInfoFile(const std::string& folder, std::string_view name);

// 0; -1 no manager; -2 empty or missing folder; -35 no valid chart data; -36/-37 from the SERIAL file;
// the catalogue's negative codes; -3 exception. plainExchangeSet: read as plain S-57 data when no SERIAL
// file is found; acceptAio: AIO exchange sets; headerOnly: SERIAL, layouts and STATUS.LST only.
[[nodiscard]] int ReadMediaContents(S63_CD& medium, const std::string& folder, bool plainExchangeSet, bool acceptAio,
                                    bool headerOnly);

}  // namespace orveld
