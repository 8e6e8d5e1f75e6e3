// A decimal-comma desktop locale must not reach the numbers the programs write into sentences and files.
#include "platform/os/NumericLocale.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A German locale built into a temporary folder (glibc reads LOCPATH at setlocale), so the test does not
// depend on which locales the machine has installed.
bool makeCommaLocale(const QTemporaryDir& dir) {
    QProcess p;
    p.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    return p.waitForFinished(orveld::testing::scaledMs(60000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() <= 1;
}

std::string formatted(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

TEST(NumericLocale, ADecimalCommaLocaleLeavesPrintfWritingAPoint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!makeCommaLocale(dir)) GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    const std::string previousLocPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    ::setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
    const std::string previous = std::setlocale(LC_ALL, nullptr);

    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);   // what Qt does with LANG=de_DE.UTF-8
    EXPECT_EQ(formatted(59.5), "59,5") << "the comma locale is active";
    orveld::os::useClassicNumericLocale();
    EXPECT_EQ(formatted(59.5), "59.5");
    EXPECT_DOUBLE_EQ(std::strtod("59.5", nullptr), 59.5);

    std::setlocale(LC_ALL, previous.c_str());
    if (previousLocPath.empty()) ::unsetenv("LOCPATH"); else ::setenv("LOCPATH", previousLocPath.c_str(), 1);
}

}  // namespace
