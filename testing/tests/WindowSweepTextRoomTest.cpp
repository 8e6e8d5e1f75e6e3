// The window sweep tells a caption without room for its height as it tells one without room for its width:
// a button that its layout squeezes below the caption's height shows the caption cut at its bottom.
#include "testing/WindowSweep.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orveld::testing {
namespace {

// Joins the "text room" offences, one per line, and leaves out what the sweep's other checks told;
// an empty string means the caption had room.
std::string textRoomOffences(const WindowSweep& sweep) {
    std::string out;
    for (const SweepOffence& o : sweep.offences)
        if (o.check == "text room") out += o.widget + ": " + o.detail + "\n";
    return out;
}

TEST(WindowSweepTextRoom, TellsACaptionCutAtItsBottom) {
    struct Case {
        const char* name;
        // The three makers return different button types, which convert to the common base pointer
        // here. The button belongs to the parent passed in, so it goes with that case's window.
        std::function<QAbstractButton*(QWidget*)> make;
        int height;   // 0: the button's own height
        bool offence;
    };
    const auto push = [](QWidget* parent) { return new QPushButton(QStringLiteral("Select on Map"), parent); };
    const auto check = [](QWidget* parent) { return new QCheckBox(QStringLiteral("Include Cyclones"), parent); };
    const auto tool = [](QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setText(QStringLiteral("Data"));
        return b;
    };
    const Case cases[] = {
        {"a push button at its own height", push, 0, false},
        {"a push button squeezed to 13 px", push, 13, true},
        {"a check box at its own height", check, 0, false},
        {"a check box squeezed to 10 px", check, 10, true},
        {"a tool button at its own height", tool, 0, false},
        {"a tool button squeezed to 10 px", tool, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 80);
        // Sized in pixels, not points, so that the squeezed heights of 13 and 10 px stay below the
        // 15 px font whatever the screen's resolution.
        QFont f = window.font();
        f.setPixelSize(15);
        window.setFont(f);
        QAbstractButton* b = c.make(&window);
        b->setObjectName(QStringLiteral("Caption"));
        // A height of 0 takes the size hint's, read once the font is set; 13 stays 13.
        const int height = c.height > 0 ? c.height : b->sizeHint().height();
        // No layout manages the window, so the squeezed height holds. The 20 px beyond the hinted
        // width leave only the height short.
        b->setGeometry(10, 10, b->sizeHint().width() + 20, height);
        window.show();
        QApplication::processEvents();
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&window, "buttons", "day", false);
        const std::string told = textRoomOffences(sweep);
        if (c.offence) {
            // The words "px height" tie the offence to the height; one told for the width alone
            // would not do.
            EXPECT_NE(told.find("px height"), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
}

}  // namespace
}  // namespace orveld::testing
