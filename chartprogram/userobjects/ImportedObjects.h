// Storing objects that arrive from files and from the other station: the replace rules of an import
// (SaveImportedObject), the replication of routes between the two stations (ReplaceReplicatedRoute),
// and the operator's answer to "replace the stored object?" that lasts one import run.
//
// An import meets a stored object of the same kind at exactly the same first position: equal times, or
// the keep-existing flag, refuse the incoming one; an older incoming object is stored only when the
// operator agrees (TDlgCopy: "Yes", "No", "Yes to all", "No to all"; the "to all" answers hold for the
// rest of the run); a newer one replaces the stored object without a question. Replacing deletes the
// stored object with its points and texts.
//
// Thread safety: main thread only (object database, current records).
//
// Example:
//   ResetCopyAnswer();                                  // start of a run
//   UserObjectRecord& r = objectDatabase().records().object;
//   ... fill r ...
//   if (SaveImportedObject(9, false)) infoOwner = LastSavedObjectId();
#pragma once

#include "chartprogram/common/UserObjectRecords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orveld {

enum class CopyAnswer { None = 0, Yes = 1, No = 2, YesToAll = 3, NoToAll = 4 };

// What the replace question shows: the window caption ("Replace route 501"), the stored object's
// name, its time and the incoming object's time ("%02d/%02d-%02d %02d:%02d", ship's time).
struct CopyQuestion {
    std::string caption;
    std::string name;
    std::string dated;
    std::string older;
};

// The question's window installs itself here; without one every question is answered "No" (nothing
// stored is replaced).
using CopyQuestionHandler = std::function<CopyAnswer(const CopyQuestion&)>;
void SetCopyQuestionHandler(CopyQuestionHandler handler);
[[nodiscard]] CopyAnswer CurrentCopyAnswer();
void ResetCopyAnswer();
[[nodiscard]] std::string CopyQuestionCaption(std::uint16_t kind, std::uint32_t storedId);
[[nodiscard]] std::string CopyQuestionTime(std::uint32_t unixSeconds);

// Stores the current object record (objectDatabase().records().object) under the rules above; id class
// 0 keeps the record's id, any other takes a new id of that kind code (AllocateObjectId). While route
// replication is active, classes 0 and 2 give the record colour 27 and set the replication countdown
// to 30. True when the record was added; the record then holds what was stored.
bool SaveImportedObject(int idClass, bool keepExisting);
// The id of the last object SaveImportedObject stored (0 none).
[[nodiscard]] std::uint32_t LastSavedObjectId();

// A checked route from the other station: the stored route with the same id (and its index lines) is
// replaced by the incoming one under its own id, colour 27 when the partner station sent it (the
// replication countdown set to 6), else 28. True when stored.
bool ReplaceReplicatedRoute(UserObjectRecord& route);

// Moves a record's first latitude north by one unit until it is added (at most `retries` more tries);
// the engine status of the last add.
int AddObjectStepNorth(UserObjectRecord& record, int retries);

void resetImportedObjectsForTesting();

}  // namespace orveld
