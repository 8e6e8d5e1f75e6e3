// Feeds arbitrary bytes to the readers of what the operator types into the configuration program's boxes:
// export addresses, a network input's address and port, the MMSI and the ship's numbers and depths. The
// first byte chooses the ship's box. Looks for crashes, reads outside the text and values stored outside
// their box's range or against the draught rules.
#include "setup/PortConfig.h"
#include "setup/ShipDataModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::setup;
    namespace F = orveld::SettingsFields;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (auto a = StationAddress(text); a && a->size() > 15) __builtin_trap();
    if (auto a = InputAddress(text); a && (a->empty() || a->size() > 15)) __builtin_trap();
    if (auto p = InputPortNumber(text); p && (*p < 0 || *p > 65535)) __builtin_trap();
    if (auto m = ShipDataModel::MmsiOfText(text); m && (*m < 0 || *m > 999999999)) __builtin_trap();

    SetupSettings settings;
    settings.image.set(F::draught_min, std::int16_t{50});
    settings.image.set(F::draught_max, std::int16_t{70});
    settings.image.set(F::safe_depth, std::int16_t{6});
    ShipDataModel ship(settings);
    const auto control = static_cast<ShipControl>(data[0] % (static_cast<int>(ShipControl::SafeDepth) + 1));
    const int before = ship.Value(control);
    const bool refused = !ship.TypedRefusal(control, text).empty();
    const bool stored = ship.TypeText(control, text);
    if (stored == refused) __builtin_trap();   // the refusal tells exactly what TypeText does
    if (refused && ship.Value(control) != before) __builtin_trap();
    const ShipControlInfo range = ShipControlRange(control);
    if (stored && ship.Value(control) != before && (ship.Value(control) < range.minimum || ship.Value(control) > range.maximum))
        __builtin_trap();
    if (settings.image.get(F::draught_min) > settings.image.get(F::draught_max)) __builtin_trap();
    return 0;
}
