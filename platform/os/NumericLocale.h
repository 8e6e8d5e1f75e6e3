// Numbers in files and sentences are always written and read with a point: NMEA 0183 fields, INI values,
// LST files and logs are formatted with printf-family calls and parsed with strtod. Qt takes the whole
// locale from the environment when the application object is created, so on a desktop with a decimal
// comma ("de_DE.UTF-8", "nb_NO.UTF-8") printf would write "59,5" into a sentence field. Every program
// calls useClassicNumericLocale() right after creating its application object; texts shown to the user
// keep the rest of the locale.
//
// Thread safety: call on the main thread before any other thread starts (setlocale is process-wide).
//
// Example:
//   QApplication app(argc, argv);
//   orveld::os::useClassicNumericLocale();
#pragma once

namespace orveld::os {

void useClassicNumericLocale();

}  // namespace orveld::os
