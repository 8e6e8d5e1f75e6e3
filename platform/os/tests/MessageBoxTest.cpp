/*
 * Checks how a message box request gets its answer, with and without a window. A handler set
 * through setMessageBoxHandler receives the request and answers it; with none set, the caller gets
 * a default answer and the text goes to stderr. The handler outlives the call that sets it, so the
 * first two tests clear it themselves. The last two work below showMessageBox, on an unshown box
 * and on bare button codes.
 */
#include "platform/os/MessageBox.h"

#include "platform/os/detail/MessageBoxWidget.h"

#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

namespace orveld::os {
namespace {

TEST(MessageBox, HandlerAnswersInsteadOfAWindow) {
    std::vector<MessageBoxRequest> seen;
    setMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return MessageResult::No;
    });
    EXPECT_EQ(showMessageBox("Stop Setup and try again!", "Error !", MessageIcon::Warning, MessageButtons::YesNo),
              MessageResult::No);
    // Cleared before the first ASSERT, which could return early and leave a handler that refers to
    // the dead local seen.
    setMessageBoxHandler(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Stop Setup and try again!");
    EXPECT_EQ(seen[0].caption, "Error !");
    EXPECT_EQ(seen[0].icon, MessageIcon::Warning);
    EXPECT_EQ(seen[0].buttons, MessageButtons::YesNo);
    EXPECT_FALSE(seen[0].systemModal);
}

TEST(MessageBox, HeadlessGivesTheDefaultAnswerAndLogsIt) {
    setMessageBoxHandler(nullptr);
    struct Case {
        MessageButtons buttons;
        MessageResult answer;
    };
    // The affirmative button wins when nobody can answer: YesNo gives Yes here, while a YesNo box
    // closed without a button gives No.
    for (auto [buttons, answer] : {Case{MessageButtons::Ok, MessageResult::Ok}, Case{MessageButtons::OkCancel, MessageResult::Ok},
                                   Case{MessageButtons::YesNo, MessageResult::Yes},
                                   Case{MessageButtons::YesNoCancel, MessageResult::Yes}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(showMessageBox("Camera control error", "Orveld", MessageIcon::Error, buttons), answer);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Camera control error"), std::string::npos);
    }
}

TEST(MessageBox, WidgetIsTopmostModalWithTheRequestedButtons) {
    // The text holds Windows-1252 bytes: 0x96 must arrive as the en dash U+2013, where a Latin-1
    // reading would give a control character.
    const MessageBoxRequest request{"Route \x96 \xB0", "Fehler", MessageIcon::Error, MessageButtons::YesNoCancel, true};
    auto box = detail::createMessageBox(request);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box->text(), QStringLiteral(u"Route \u2013 \u00B0"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Fehler"));
}

TEST(MessageBox, AnswerOfAClosedBoxDependsOnItsButtons) {
    struct Case {
        int button;
        MessageButtons buttons;
        MessageResult result;
    };
    // NoButton yields Cancel where the set has one, otherwise No, and Ok when that is the sole
    // button.
    const Case cases[] = {
        {QMessageBox::Yes, MessageButtons::YesNo, MessageResult::Yes},
        {QMessageBox::No, MessageButtons::YesNoCancel, MessageResult::No},
        {QMessageBox::Cancel, MessageButtons::OkCancel, MessageResult::Cancel},
        {QMessageBox::Ok, MessageButtons::Ok, MessageResult::Ok},
        {QMessageBox::NoButton, MessageButtons::Ok, MessageResult::Ok},
        {QMessageBox::NoButton, MessageButtons::YesNo, MessageResult::No},
        {QMessageBox::NoButton, MessageButtons::YesNoCancel, MessageResult::Cancel},
        {QMessageBox::NoButton, MessageButtons::OkCancel, MessageResult::Cancel},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::resultOf(c.button, c.buttons), c.result) << c.button;
}

}  // namespace
}  // namespace orveld::os
