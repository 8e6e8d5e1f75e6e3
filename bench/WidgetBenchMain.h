// The main function of the benchmark programs that show windows or draw text: a QApplication (or a
// QGuiApplication where fonts are all a bench needs) on the offscreen platform (unless QT_QPA_PLATFORM
// names another, to watch a run), then the registered benchmarks.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <functional>

namespace orveld::bench {

// `beforeExit` runs while the application still exists (windows and managers that need it go there).
template <class Application = QApplication>
int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

}  // namespace orveld::bench
