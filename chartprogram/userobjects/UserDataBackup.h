// Backup, restore and transfer of the mariner's objects: BackupUserData writes a backup zip of the
// chosen kinds (or moves them into the store of deleted objects), reads a backup zip or an LST file
// back, and packs routes for the other station (SendTransferData); the route undo snapshot
// (SaveRouteSnapshot, UndoRouteOperation); and the transfer error code that the main window's 10-second
// tick shows once.
//
// Files (program folder): "Temp\quarnv.dat" the set (BackupSet.h), "Temp\quarnv.zip" the zip being
// made or read, "data\deleted.zip" the store of deleted objects, "Temp\TransferData.zip" the routes for
// the other station, "Data\RouteSnapshot.lst" and ".id" the undo snapshot. Each backup writes a summary
// text beside its zip (".txt"). Every file is written by temporary file and rename.
//
// Thread safety: main thread only (object database, route buffers, message boxes).
//
// Example:
//   userDataState().paths.targetPath = "/media/usb/backup.zip";
//   BackupUserData(false, true, false, false, true, false, true, true, true, true, false, false);
#pragma once

#include "chartprogram/common/UserObjects.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

struct BackupCounts {
    int routes = 0;
    int tracks = 0;
    int symbols = 0;
    int lines = 0;
    int errors = 0;
};

// The flags in order: move to deleted store, write, display selection, marked routes, confirm
// overwrite, limited area, tracks, routes, symbols, lines, depths (unused), single object. The source
// or target is the target path buffer (".zip": backup or zip import; ".lst": LST import). False when
// nothing was chosen, a backup target is no zip, the overwrite question was answered no, or (backup) the
// set could not be zipped or copied; with the weather-routing window importing, true when a route was
// read.
bool BackupUserData(bool moveToDeleted, bool write, bool displaySelection, bool markedRoutes, bool confirmOverwrite,
                    bool limitedArea, bool tracks, bool routes, bool symbols, bool lines, bool depths, bool singleObject);
// The import of a set's bytes after unpacking (every kind, old format as given): the transfer error
// code it ends with (see BackupSet.h), also left in TransferErrorCode() when not 0.
int ImportBackupSetBytes(std::string_view set, bool oldFormat);
// What the last run counted.
[[nodiscard]] const BackupCounts& LastBackupCounts();

// Packs the colour-27 routes ("All") or the edited route (display selection) into
// "Temp\TransferData.zip" and hands it to the FTP client; nothing without a partner address of at least
// 10 characters.
void SendTransferData(bool displaySelection);

// A file that arrived from another station by FTP: imported (every kind) only when the sender is the
// partner station. False when refused.
bool ImportReceivedTransfer(const std::string& zipPath, const std::string& senderAddress);

// Writes the undo snapshot of a route buffer (1 Route1, 2 Route2, else the edited route) when it has an
// id and more than one waypoint: the LST file first, then the INI file (section "RouteSnapshot":
// route_num, route_name, route_operation, route_restored=false). Sets the snapshot-exists flag.
void SaveRouteSnapshot(int routeChoice, std::string_view operation);
// The route undo button: asks, deletes the route of the snapshot, imports its LST file and selects it
// in the edited route buffer. False when nothing was undone.
bool UndoRouteOperation();
// The snapshot's INI file (present: both files exist; id 0: missing or garbled).
[[nodiscard]] RouteSnapshotInfo ReadRouteSnapshot();
// Imports the snapshot's route into the edited route buffer and checks it (a stored route object with
// every waypoint of the file) before the stored route `oldId` is deleted. The new id, or 0 with a message
// in `error`: then the stored route is kept and whatever was half imported removed.
std::uint32_t RestoreRouteSnapshot(std::uint32_t oldId, std::string& error);
// "route_restored" = true; false when the INI file could not be written.
bool MarkRouteSnapshotRestored();

// 0 none; 1 to 8 as the import left it (see BackupSet.h and the table in UserDataBackup.cpp).
[[nodiscard]] int TransferErrorCode();
void SetTransferErrorCode(int code);
// Shows the code once (caption "quarnv.dat" unless the code names another) and resets it.
void ShowTransferError();

// The check value of a backup route in a local file did not match: the route was imported and the
// operator is told (the name of that route, empty when none).
[[nodiscard]] const std::string& LastLocalCheckMismatch();

void resetUserDataBackupForTesting();

}  // namespace orveld
