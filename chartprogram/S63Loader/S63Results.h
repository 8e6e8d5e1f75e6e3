// S-63 result codes and their texts, and the table of S-63 data servers.
//
// Every operation of the chart-media import returns one signed result: 0 success, a positive value a
// success with a note (3 "Finished", 4 "Skipped"), a negative value a failure. Codes are passed on
// unchanged; only S63ResultText turns them into the text the operator reads. The SSE texts are the error
// messages that IHO S-63 prescribes for systems that load S-63 data and are kept byte for byte, typos and
// missing full stops included.
//
// The data-server table lists the IHO producer codes of the S-63 data servers with their agency names.
// Texts are 8-bit Windows-1252 (row 10 holds "ó" and "í" as single bytes).
//
// Thread safety: pure functions over constant tables, any thread.
//
// Example:
//   log(S63ResultText(ReadSerialFile(medium, path)));
//   if (DataServerIndex(medium.DataServer) >= 0) medium.KnownDataServer = true;
#pragma once

#include <string>
#include <string_view>

namespace orveld {

// Result codes the import shares (the full text table is in S63ResultText).
namespace s63 {
inline constexpr int kSkipped = 4;
inline constexpr int kFinished = 3;
inline constexpr int kSuccess = 0;
inline constexpr int kUnspecified = -1;
inline constexpr int kInvalidArgument = -2;
inline constexpr int kException = -3;
inline constexpr int kChecksumIncorrect = -6;
inline constexpr int kSystemFilesNotFound = -11;
inline constexpr int kSaSignedDsCertificateInvalid = -21;         // SSE 03
inline constexpr int kCertificateFormatIncorrect = -22;           // SSE 08
inline constexpr int kDsCertificateNotAvailable = -23;            // SSE 07
inline constexpr int kSaCertificateInvalid = -24;                 // SSE 06
inline constexpr int kSaCertificateNotAvailable = -25;            // SSE 05
inline constexpr int kSignatureFormatIncorrect = -26;             // SSE 24
inline constexpr int kSignatureFileNotFound = -27;
inline constexpr int kSignatureInvalid = -29;                     // SSE 09
inline constexpr int kEncFileNotFound = -30;
inline constexpr int kUnzipFailed = -31;
inline constexpr int kEditionInvalid = -32;
inline constexpr int kUpdateInvalid = -33;
inline constexpr int kNoChartData = -35;
inline constexpr int kSerialInvalid = -36;
inline constexpr int kVersionNotSupported = -37;
inline constexpr int kCatalogueInvalid = -39;
inline constexpr int kCritical = -40;
inline constexpr int kSaNotTrusted = -42;
inline constexpr int kNotTrusted = -43;
inline constexpr int kCrcIncorrect = -46;                         // SSE 16
inline constexpr int kCertificateExpired = -47;                   // SSE 22
inline constexpr int kSaCertificateExpired = -48;                 // SSE 22
inline constexpr int kSaKeyFileFormatIncorrect = -51;             // SSE 02
inline constexpr int kFileSystemError = -56;
inline constexpr int kBaseMediaDatabaseError = -57;
inline constexpr int kStatusListInvalid = -58;
inline constexpr int kProductsInvalid = -59;
inline constexpr int kAbortedByUser = -63;
inline constexpr int kContentsFormatError = -64;
}  // namespace s63

// The text of a result code; "Unknown" for any code not in the table.
[[nodiscard]] std::string S63ResultText(int code);

// The data-server table: 32 rows, indexed 0..31.
[[nodiscard]] int DataServerCount();
// The two-character producer code of a row; empty outside 0..31.
[[nodiscard]] std::string DataServerCode(int index);
// The agency name of a row (Windows-1252); empty outside 0..31.
[[nodiscard]] std::string DataServerName(int index);
// Index of the first row whose code equals code exactly (case-sensitive); -1 for an empty or unknown code.
[[nodiscard]] int DataServerIndex(std::string_view code);

}  // namespace orveld
