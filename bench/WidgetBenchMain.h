// The main function of the benchmark programs that show windows or draw text: a QApplication (or a
// QGuiApplication where fonts are all a bench needs) on the offscreen platform (unless QT_QPA_PLATFORM
// names another, to watch a run), then the registered benchmarks.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>
#include <benchmark/benchmark.h>

#include <functional>

namespace orveld::bench {

// In the program a window's first opening always follows the main window's first show, which starts the
// widget style, the fonts and the window system's connection. A window bench whose first show stands
// for a first opening calls this before it: one plain main window with a menu, a label and a tool button,
// shown and painted once (the first call only).
inline void mainWindowShownOnce()
{
    static bool shown = false;
    if (shown) return;
    shown = true;
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    main.setCentralWidget(new QLabel(QStringLiteral("Chart")));
    auto* button = new QToolButton(&main);
    button->setText(QStringLiteral("Route"));
    main.resize(800, 600);
    main.show();
    main.repaint();
    QApplication::processEvents();
}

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
