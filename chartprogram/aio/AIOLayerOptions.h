// The notice renderer's display options and selected notice: seven switches (T, P, EP, N.I., areas, area
// fill, texts), all on at first, written by the main thread and read by the drawing thread without a lock;
// the selected notice's object id under its own lock ((0xFFFFFFFF, 0) none).
//
// Thread safety: any thread.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "platform/davodo/SencFeatures.h"

namespace orveld::davodo {

class AIOLayerOptions {
public:
    enum Option { kTemporary, kPreliminary, kEnPreliminary, kNoInformation, kAreas, kAreaFill, kTexts, kCount };

    // Always 0.
    int SetDisplayOptions(bool temporary, bool preliminary, bool enPreliminary, bool noInformation, bool areas, bool areaFill, bool texts);
    [[nodiscard]] bool Get(Option option) const { return m_options[option].load(); }
    [[nodiscard]] bool GetTextsEnabled() const { return Get(kTexts); }

    // 0 with the selected id.
    int GetSelectedFeature(sdk::gdb::ObjectID* out) const;
    void SetSelectedFeature(const sdk::gdb::ObjectID& id);
    void ClearSelectedFeature() { SetSelectedFeature({}); }

private:
    std::array<std::atomic<bool>, kCount> m_options{true, true, true, true, true, true, true};
    mutable std::mutex m_lock;
    sdk::gdb::ObjectID m_selected;
};

}  // namespace orveld::davodo
