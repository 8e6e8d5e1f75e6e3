// Text at the widget edge: the 8-bit Windows-1252 bytes that logic and files hold, to and from QString.
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves undefined, become U+0081 etc. as
// Windows made them, so every byte string survives a round trip. Characters the code page cannot
// hold become '?' (one per character, also outside the Basic Multilingual Plane).
//
// Thread safety: pure functions, any thread.
//
// Example:
//   label->setText(orveld::os::toQString(route.name));
//   route.name = orveld::os::fromQString(edit->text());
#pragma once

#include <QtCore/QString>
#include <string>
#include <string_view>

namespace orveld::os {

[[nodiscard]] QString toQString(std::string_view cp1252);
[[nodiscard]] std::string fromQString(const QString& text);

}  // namespace orveld::os
