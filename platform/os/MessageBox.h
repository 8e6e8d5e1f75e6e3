// Message boxes: one helper for the topmost, modal boxes that the programs show. Without a display
// (tests, offscreen) or when a test installs a handler, no window opens: the handler answers.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::os::showMessageBox("Stop Setup and try again!", "Error !", orveld::os::MessageIcon::Warning);
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orveld::os {

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;      // 8-bit (Windows-1252) text
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool systemModal = false;   // fatal messages
};

// Shows the box (topmost, application-modal) and returns the answer.
MessageResult showMessageBox(const MessageBoxRequest& request);
inline MessageResult showMessageBox(std::string_view text, std::string_view caption,
                                    MessageIcon icon = MessageIcon::None,
                                    MessageButtons buttons = MessageButtons::Ok) {
    return showMessageBox(MessageBoxRequest{std::string(text), std::string(caption), icon, buttons, false});
}

// Tests (and headless runs) answer boxes here instead of showing them; nullptr restores the default
// (a real box when a display exists, else the default answer Ok/Yes, logged to stderr).
using MessageBoxHandler = std::function<MessageResult(const MessageBoxRequest&)>;
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace orveld::os
