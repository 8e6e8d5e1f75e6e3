#include "chartprogram/catalogue/WindowPlacement.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <string>

namespace orveld::catalogue {

QWidget* ProgramWindow(const char* className)
{
    const std::string qualified = std::string("orveld::") + className;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const char* name = w->metaObject()->className();
        if (qualified == name || std::strcmp(name, className) == 0) return w;
    }
    // Forms of a nested namespace (orveld::catalogue::TFormMU) by their own class name, after the exact names.
    const std::string nested = std::string("::") + className;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const std::string_view name = w->metaObject()->className();
        if (name.size() > nested.size() && name.substr(name.size() - nested.size()) == nested) return w;
    }
    return nullptr;
}

QWidget* ProgramMainWindow()
{
    return ProgramWindow("TForm1");
}

QRect ChartPanelRect()
{
    QWidget* main = ProgramMainWindow();
    if (main == nullptr) return {};
    QWidget* panel = main->findChild<QWidget*>(QStringLiteral("MapPanel"));
    if (panel == nullptr) return main->geometry();
    return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
}

namespace {

// Where the docked windows end: on the main window's status line, which the main window keeps clear for
// the chart and would otherwise move them off (the window would jump after it opened), else its bottom.
int dockBottom(const QWidget& main)
{
    const auto* status = main.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (status != nullptr && status->isVisible()) return status->mapToGlobal(QPoint(0, 0)).y();
    return main.geometry().bottom() + 1;
}

// The top of the window's frame (move() places the frame) so that the frame ends on the dock's bottom.
int bottomTop(const QWidget& window)
{
    return dockBottom(*ProgramMainWindow()) - window.frameGeometry().height();
}

}  // namespace

void PlaceOverChartPanel(QWidget& window)
{
    if (ProgramMainWindow() == nullptr) return;
    const QRect panel = ChartPanelRect();
    // The frame spans the panel: the client area is narrower by the frame's sides.
    const int sides = window.frameGeometry().width() - window.width();
    window.resize(std::max(1, panel.width() - sides), window.height());
    window.move(panel.left(), bottomTop(window));
}

void PlaceAtChartPanelRight(QWidget& window)
{
    if (ProgramMainWindow() == nullptr) return;
    const QRect panel = ChartPanelRect();
    window.move(panel.right() + 1 - window.width(), bottomTop(window));
}

void PlaceAtBottomLeft(QWidget& window)
{
    QWidget* main = ProgramMainWindow();
    if (main == nullptr) return;
    window.move(main->geometry().left(), bottomTop(window));
}

}  // namespace orveld::catalogue
