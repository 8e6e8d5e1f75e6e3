// The update sequencing check of IHO S-58 (checks 1000 to 1004): before a cell file enters a chart
// database, its edition state (new, from the file's DSID) must follow on from the state already present
// (the same cell's last file of this import, else the database's installed-cell line; possibly none).
//
// Codes: 2 cell cancellation update, 1 next edition announced, 0 may be loaded; -3 no new record, -4 new
// record incomplete, -5 present record incomplete, -2 exception; -1000, -1001, -1002, -1004, -1103 S-58
// sequence faults; -2001, -2003 a more recent state is loaded; -3000 exactly this file was loaded before.
//
// Thread safety: pure functions, any thread.
//
// Example:
//   const int r = VerifyCellSequence(&manager, present ? &*present : nullptr, &header);
//   if (r < 0) log(S57VerificationText(r));
#pragma once

#include <string>

namespace orveld {

class S63Manager;
struct S57_VerifyData;

// present may be null (nothing installed yet); newer null gives -3. The manager is not consulted.
[[nodiscard]] int VerifyCellSequence(S63Manager* manager, const S57_VerifyData* present,
                                     const S57_VerifyData* newer);

// The log text of a sequencing result ("Uknown error" for a code without one, spelled as shown).
[[nodiscard]] std::string S57VerificationText(int code);

}  // namespace orveld
