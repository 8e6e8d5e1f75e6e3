// The certificate store: S63SYS/CERT below the program folder (names found in any letter case). A
// certificate N consists of up to four files:
//   N.CRT       the X.509 certificate, DER
//   N.TXT       optional: the same public key in the S-63 public-key text form
//   N.LOADED    first line: FormatCrc32 of N.CRT — the certificate is installed
//   N.TRUSTED   first line: the same eight digits — the user trusts it
// Both marks hold the CRC of the certificate file, so a file replaced after installation is neither
// installed nor trusted. The manager's list keeps one record per name (exact comparison), "IHO" first.
//
// Thread safety: the loader window's thread only (start-up and the certificates tab).
//
// Example:
//   const int sa = LoadCertificate(manager, "IHO");   // -25 when no SA certificate is installed
//   std::string lines;
//   LoadInstalledCertificates(manager, lines);          // "PRIMAR: SSE 22 - ...\n" per failure
#pragma once

#include <filesystem>
#include <string>

namespace orveld {

class S63Manager;

// The store folder: S63SYS/CERT below the program folder, each part found whatever its letter case.
[[nodiscard]] std::filesystem::path CertificateStoreFolder();

// Reads certificate name from the store, sets its flags and stores the record in the manager's list
// (replacing one of the same name; a new "IHO" goes to index 0, others to the end). 0 when usable; else
// the first failing state: expired -48/-47, key text unreadable -51/-22, not installed or unreadable
// -25/-23, not loaded -24/-21, not trusted -42/-43 (the first code of each pair for "IHO"). -2 for an
// empty name or one holding a path separator; -3 on an exception.
[[nodiscard]] int LoadCertificate(S63Manager& manager, const std::string& name);

// Loads every installed certificate (each *.LOADED mark) other than "IHO", in name order, and appends
// "name: text\n" to errorText for each failure. 0, or the code of the last failure; -3 on an exception.
[[nodiscard]] int LoadInstalledCertificates(S63Manager& manager, std::string& errorText);

}  // namespace orveld
