// The exchange-set catalogue CATALOG.031 (ISO 8211, catalogue-directory records CATD of IHO S-57
// Edition 3.1), in both directions:
//   ReadCatalog031   a medium's catalogue into its medium record: ENC cells and updates, their signature
//                    files and support files, the README
//   WriteCatalog031  the one-cell catalogue of the temporary exchange set the per-cell import builds
//
// Catalogue FILE names come from outside: each is joined to the medium's root component by component,
// letter case found as the file system has it; a name with "..", an absolute path or a drive gives -39.
//
// S-63 keeps each ENC file at ENC_ROOT\<producer>\<cell>\<edition>\<update>\ and its COMT lists
// "VERSION=1.0,EDTN=4,UPDN=2,UADT=20080301,ISDT=20080301".
//
// Thread safety: the loader's thread; no state of its own.
//
// Example:
//   medium.ExchangeSetRoot = folder + "/ENC_ROOT/";
//   const int r = ReadCatalog031(medium, medium.ExchangeSetRoot + "CATALOG.031");
#pragma once

#include <string>

namespace orveld {

class S63Manager;
struct S63_CD;

// 0; -1 the medium belongs to no manager; -2 empty path or no such file; -37 a COMT VERSION other than
// "1.0"; -39 not a readable catalogue, a damaged record or field, a bad EDTN, UPDN, UADT or ISDT, or a
// FILE leading out of the medium; -3 a date that is no calendar day. Entries read before a failure stay;
// CatalogueRead is set on success only.
[[nodiscard]] int ReadCatalog031(S63_CD& medium, const std::string& path);

// Writes <tempFolder>/CATALOG.031 for the manager's currentCell and its support files: 0; -1 when any
// step fails; -3 on an exception.
[[nodiscard]] int WriteCatalog031(S63Manager& manager);

}  // namespace orveld
