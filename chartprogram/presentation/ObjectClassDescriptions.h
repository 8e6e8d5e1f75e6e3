// The English descriptions of the object classes the chart program names on screen (242 classes: S-57 geo,
// meta, collection and cartographic classes, the mariner's and display objects, the Inland ENC classes, the
// information-overlay notices, the failed anti-grounding check and the chart engine's own classes). The
// texts are fixed (not localised) and kept exactly as shown, three of them cut at 34 characters. A code
// without an entry gives "Unknwown (<code>)", spelled as the program has always shown it.
//
// ObjectClassDescriptionTable answers the chart views' ClassDescriptions interface (common/ChartInterfaces.h);
// InstallObjectClassDescriptions() puts it behind orveld::ObjectClassDescription() for the whole program.
//
// Thread safety: constant data, any thread.
//
// Example:
//   ObjectClassDescriptionText(75);      // "Light"
//   ObjectClassDescriptionText(54000);   // "Unknwown (54000)"
#pragma once

#include "chartprogram/common/ChartInterfaces.h"

#include <cstdint>
#include <string>

namespace orveld {

// The description of a class code, or the fallback text.
[[nodiscard]] std::string ObjectClassDescriptionText(std::int32_t code);
// Number of entries of the table (242).
[[nodiscard]] int ObjectClassDescriptionCount();

class ObjectClassDescriptionTable final : public ClassDescriptions {
public:
    [[nodiscard]] std::string ObjectClassDescription(int classCode) const override { return ObjectClassDescriptionText(classCode); }
};

// The program's one table.
[[nodiscard]] ObjectClassDescriptionTable& objectClassDescriptions();
// Installs the table as the program's ClassDescriptions (orveld::ObjectClassDescription answers from it).
void InstallObjectClassDescriptions();
// The same, once per process: every file that includes this header installs the table when the program
// starts, so that orveld::ObjectClassDescription answers wherever the descriptions are in use.
bool InstallObjectClassDescriptionsOnce();
inline const bool kObjectClassDescriptionsInstalled = InstallObjectClassDescriptionsOnce();

}  // namespace orveld
