/*
 * Sets the number format for the whole process, leaving other locale categories alone.
 */
#include "platform/os/NumericLocale.h"

#include <clocale>

namespace orveld::os {

void useClassicNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace orveld::os
