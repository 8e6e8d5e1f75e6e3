// Whether the AIO store can be read, and telling the operator once when it cannot.
//
// A store whose file is overwritten, cut short or has a damaged page opens as a workspace (the file is read on
// first use), so every pass and search then finds nothing, or misses what the damaged page held, without a
// word. The main view's layer set-up asks here: a store file that root.cat names and that cannot be opened as
// a database is told once per file and process, in a box and in the chart loader's day log (and on stderr),
// naming the file. The store is a chart database, whose opening reads every page once, so a damaged page in
// the middle is found by the same check as a damaged head. The file is only read, never changed: the chart
// loader's next AIO installation replaces it.
//
// Thread safety: main thread (the box is shown there).
//
// Example:
//   if (auto damage = FindDamagedAioStore(folder)) std::puts(DamagedAioStoreText(*damage).c_str());
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orveld::davodo {

struct DamagedAioStore {
    std::filesystem::path file;   // the store file
    std::string reason;           // what the database engine answered
    bool diskFull = false;        // it could not be opened for want of room on its disk: the file is not at fault
};

// The damage of the store in the AIO folder; nullopt when the folder holds no store (no readable root.cat,
// or no store file) or the store opens.
[[nodiscard]] std::optional<DamagedAioStore> FindDamagedAioStore(const std::filesystem::path& aioFolder);
// What the operator is told: the file, why, what is not shown, that it was left as it is and how to mend it (for
// a full disk: to free space, never to install the notices again).
[[nodiscard]] std::string DamagedAioStoreText(const DamagedAioStore& damage);
// Tells the damage of the store in the folder, once per store file in the process; true when it told now.
bool TellDamagedAioStoreOnce(const std::filesystem::path& aioFolder);
void resetToldAioStoresForTesting();

inline constexpr const char* kDamagedAioStoreCaption = "AIO store damaged";
inline constexpr const char* kAioStoreDiskFullCaption = "AIO store cannot be read";

}  // namespace orveld::davodo
