/*
 * Stores the drawing switches one atomic at a time, and the selected feature's id under a mutex so
 * that it is read and written whole.
 */
#include "chartprogram/aio/AIOLayerOptions.h"

#include "platform/davodo/SdkBase.h"

namespace orveld::davodo {

int AIOLayerOptions::SetDisplayOptions(bool temporary, bool preliminary, bool enPreliminary, bool noInformation, bool areas, bool areaFill,
                                       bool texts)
{
    // Must follow the order of the Option enum, because Get finds a switch by that index.
    const bool values[kCount] = {temporary, preliminary, enPreliminary, noInformation, areas, areaFill, texts};
    for (int i = 0; i < kCount; ++i) m_options[static_cast<std::size_t>(i)] = values[i];
    return 0;
}

int AIOLayerOptions::GetSelectedFeature(sdk::gdb::ObjectID* out) const
{
    if (!out) return sdk::kSdkInternalError;
    std::lock_guard guard(m_lock);
    *out = m_selected;
    return 0;
}

void AIOLayerOptions::SetSelectedFeature(const sdk::gdb::ObjectID& id)
{
    std::lock_guard guard(m_lock);
    m_selected = id;
}

}  // namespace orveld::davodo
