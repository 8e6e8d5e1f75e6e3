// Test main of every folder's test program: an offscreen Qt application exists for the whole run,
// so widget and text-drawing tests work without a display.
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include "platform/os/NumericLocale.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    return RUN_ALL_TESTS();
}
