/*
 * Puts a message in front of the user and turns the outcome into one of four answers.
 * showMessageBox() tries three ways in turn: an installed handler answers first, a run without a
 * visible screen then gets a default answer logged to stderr, and otherwise a Qt box is built, run
 * and its button translated back. The handler is the only state that outlives a call; the box is
 * destroyed when the call returns.
 */
#include "platform/os/MessageBox.h"

#include "platform/os/TextCodec.h"
#include "platform/os/detail/MessageBoxWidget.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdio>

namespace orveld::os {

namespace {

MessageBoxHandler g_handler;   // main thread only

// Answer for a run in which nobody can press a button: the affirmative one, so YesNoCancel gives
// Yes and OkCancel gives Ok. resultOf() leans the other way when a real box ends without one of
// its buttons.
MessageResult defaultAnswer(MessageButtons buttons) {
    return (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel) ? MessageResult::Yes
                                                                                        : MessageResult::Ok;
}

const char* answerName(MessageResult r) {
    switch (r) {
    case MessageResult::Ok: return "Ok";
    case MessageResult::Cancel: return "Cancel";
    case MessageResult::Yes: return "Yes";
    case MessageResult::No: return "No";
    }
    return "?";
}

// No window can be seen: no widget application, or Qt runs without a screen.
bool headless() {
    // Widgets need a QApplication. A plain QCoreApplication, or no application object at all,
    // gives null here.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

namespace detail {

std::unique_ptr<QMessageBox> createMessageBox(const MessageBoxRequest& request) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(toQString(request.caption));
    box->setText(toQString(request.text));
    switch (request.icon) {
    case MessageIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box->setIcon(QMessageBox::Critical); break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Qt has no system-modal box: a fatal message is application-modal and on top like the others.
    box->setWindowModality(Qt::ApplicationModal);
    // Set before the box is shown, because changing a window flag on a visible widget hides it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

// A standard button maps straight to its answer. For other values the button set decides, choosing
// the most cautious answer on offer: YesNo gives No, YesNoCancel and OkCancel give Cancel, and a
// box with nothing but Ok gives Ok.
MessageResult resultOf(int standardButton, MessageButtons buttons) {
    switch (standardButton) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Cancel: return MessageResult::Cancel;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    default: break;
    }
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageResult::Cancel;
    }
    return MessageResult::Cancel;
}

}  // namespace detail

MessageResult showMessageBox(const MessageBoxRequest& request) {
    // Asked before the headless test, so a handler answers with or without a screen and needs no
    // QApplication.
    if (g_handler) return g_handler(request);
    if (headless()) {
        const MessageResult answer = defaultAnswer(request.buttons);
        std::fprintf(stderr, "message box \"%s\": %s -> %s\n", request.caption.c_str(), request.text.c_str(),
                     answerName(answer));
        return answer;
    }
    auto box = detail::createMessageBox(request);
    const int pressed = box->exec();
    return detail::resultOf(pressed, request.buttons);
}

void setMessageBoxHandler(MessageBoxHandler handler) { g_handler = std::move(handler); }

}  // namespace orveld::os
