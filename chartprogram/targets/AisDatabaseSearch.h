// The AIS ship database search without widgets (the logic of TAisDbDlg): the AIS data set of the object
// database ("Replay\aisinfo", one 84-byte record per MMSI) searched by name, MMSI, IMO number or call
// sign through the set's four indexes, stepping up and down in the order of the chosen field. A key
// typed into a field arms a search from the field's contents (strictly above or below it: a ship named
// exactly "NOR" is passed over by a search up from "NOR"); steps without typing in between browse from
// the shown MMSI in the order of the chosen field. "Show" replays the recorded traffic at the time the
// shown ship was last heard.
//
// Thread safety: main thread only (the object database's current records and engine).
//
// Example:
//   orveld::AisDatabaseSearchModel search(ctx);
//   search.edName = "NOR"; search.FieldKeyDown(orveld::AisSearchField::Name);
//   if (search.Seek(true)) show(search.edName, search.btnShowCaption);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orveld {

class TargetWindowHost;

enum class AisSearchField { None = 0, Name = 1, Mmsi = 2, Imo = 3, CallSign = 4 };
enum class AisSearchKey { Up, Down, Left, Right, Enter, Other };

struct AisDatabaseSearchContext {
    TargetWindowHost* host = nullptr;               // null: targetWindowHost()
    std::function<std::int64_t()> nowSeconds;       // seconds since 1970; null: the clock
    std::function<double()> nowDateTimeForTesting;   // tests' ship date-time; null: ShipNow()
    std::function<void(const std::string&, const std::string&)> notify;   // null: message box
};

class AisDatabaseSearchModel {
public:
    explicit AisDatabaseSearchModel(AisDatabaseSearchContext context = {});

    // Empties the four fields and the button's caption; the name field becomes the chosen one.
    void FormShow();
    void FormHide();
    // A click in a field makes it the chosen field.
    void FieldClick(AisSearchField field);
    // A key pressed in a field: operator activity, and the next seek searches.
    void FieldKeyDown(AisSearchField field);
    // udSeekChangingEx: a seek up or down; false when nothing was found (the fields stay as they were).
    bool Seek(bool up);
    // btnShowClick: starts the replay at the last-report time and asks the window to hide (true).
    bool btnShowClick();
    // MoveSearchField: the focused field's number plus the step chooses the next field (wrapping).
    AisSearchField MoveSearchField(AisSearchField focused, int step);
    // FormKeyDown for every key of the window; returns true when the window should hide.
    bool FormKeyDown(AisSearchKey key, AisSearchField focused);

    std::string edName, edMmsi, edImo, edCall;
    std::string btnShowCaption;
    AisSearchField Chosen = AisSearchField::Name;
    bool SearchFlag = false;
    double LastReportTime = 0;      // ship's date-time of the shown record's last report
    int SeekPosition = 0;           // the up-down's position (only the direction of a step counts)
    std::int32_t FollowedMmsi = -1; // the MMSI the replay is to follow: the last one shown
    bool FocusRequested = false;    // the window focuses the chosen field

private:
    [[nodiscard]] TargetWindowHost& host() const;
    void showCurrentRecord();

    AisDatabaseSearchContext m_ctx;
};

}  // namespace orveld
