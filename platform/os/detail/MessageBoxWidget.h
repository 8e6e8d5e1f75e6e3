// The widget side of showMessageBox(): builds the QMessageBox for a request and maps its answer, so
// both can be checked without showing a window.
//
// Thread safety: main (GUI) thread only.
#pragma once

#include "platform/os/MessageBox.h"

#include <memory>

class QMessageBox;

namespace orveld::os::detail {

// A topmost, application-modal box with the request's texts, icon and buttons.
[[nodiscard]] std::unique_ptr<QMessageBox> createMessageBox(const MessageBoxRequest& request);
// Answer for the standard button the user pressed (QMessageBox::StandardButton value); a box closed
// without a button gives Cancel, else No, else Ok, whichever the buttons offer.
[[nodiscard]] MessageResult resultOf(int standardButton, MessageButtons buttons);

}  // namespace orveld::os::detail
