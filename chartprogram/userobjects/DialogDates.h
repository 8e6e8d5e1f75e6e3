// Date pickers of the object windows and the date values of the settings (days since 30 December 1899;
// the pickers show and set the calendar day, the time of day of a stored value is kept 0).
//
// Thread safety: pure functions.
//
// Example:
//   picker->setDate(orveld::QDateOfDateValue(settingsImage().get(SettingsFields::obj_sel_from)));
#pragma once

#include <QtCore/QDate>

namespace orveld {

[[nodiscard]] QDate QDateOfDateValue(double dateValue);
[[nodiscard]] double DateValueOfQDate(const QDate& date);

}  // namespace orveld
