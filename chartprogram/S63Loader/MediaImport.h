// Preparing the import of a read medium (MediaImport.cpp) and preparing its queued cells one at a time
// (CellProcessing.cpp):
//   ImportS63Media        opening lines, cancellations and missing BASE media, the target "(S63-<code>)",
//                         the installed-cell state, and the loading queue of files newer than installed
//   ImportS57ExchangeSet  the same for a plain S-57 exchange set into the database the user chose
//   ProcessMediaCells     the next queued file: signature, unzip into the manager's private temporary
//                         folder, CRC, header, support files, own sequencing check, one-cell catalogue
//   ProcessPlainS57Cell   the same for a plain cell, copied instead of unzipped, without signature
// The load thread imports each prepared folder through S57Importer. A cell file that is still encrypted is
// no zip archive and fails the unzip (-31): this system reads unencrypted S-63 media only.
//
// Thread safety: the chart load thread, one load at a time; boxes go through the bound LoadThreadHost
// (os::showMessageBox without one).
//
// Example:
//   if (ImportS63Media(manager, thread, nullptr, 0, false) == 0)
//       while ((r = ProcessMediaCells(manager, nullptr)) != 3 && r != -40) if (r == 0) import(manager.tempFolder);
#pragma once

namespace orveld {

class LoadThreadHost;
class S63Manager;
struct S57_VerifyData;
struct S63_CD;
struct S63_Cell;

// The queue rules: whether a cell file goes into the loading queue against the installed state of its
// cell (null: not installed). S-63: a re-issued base cell is compared with the installed base cell, other
// files by dates, edition and update (cancellation files are handled by the queue itself). Plain S-57: the
// same without the re-issue clause, an unknown edition (-1) passing the edition test.
[[nodiscard]] bool S63QueueRuleQueues(const S63_Cell& cell, const S57_VerifyData* installed);
[[nodiscard]] bool PlainQueueRuleQueues(const S63_Cell& cell, const S57_VerifyData* installed);

// 0 queue ready; -35 nothing importable; -63 the user would not go on without the required BASE media;
// -40 no private temporary folder could be made; -3 exception. A plain medium: ImportS57ExchangeSet's.
[[nodiscard]] int ImportS63Media(S63Manager& manager, LoadThreadHost* thread, S63_CD* medium, int volumeIndex,
                                 bool continuation);
// 0; -35; -2 the chosen database name is not a valid database name; -3.
[[nodiscard]] int ImportS57ExchangeSet(S63Manager& manager, LoadThreadHost* thread);

// The question before cells are verified only with the data-server certificate carried on their own medium
// (asked once per reading of the medium, by the cell processing and before a SENC build of such a medium).
inline constexpr const char* kIncludedCertificateQuestion =
    "WARNING: One or more of the charts on this media have been signed with\n certificate included on the same media.\n"
    "Authenticity of the data can therefore not be independently confirmed.\nDo you want to continue loading charts?";
// The authentication level of a medium: 3 signed by the Scheme Administrator, 2 by an installed data-server
// certificate, 1 only by the certificate on the medium itself, 0 none.
[[nodiscard]] int AuthenticationLevel(const S63_CD& medium);

// 0 the cell is ready in tempFolder; 3 the queue is done (or the user declined); -40 empty entry or no
// temporary folder; -46 CRC; -31 unzip; -30/-56 plain cell missing or not copied; signature codes; -3.
[[nodiscard]] int ProcessMediaCells(S63Manager& manager, S63_CD* medium);
[[nodiscard]] int ProcessPlainS57Cell(S63Manager& manager);

}  // namespace orveld
