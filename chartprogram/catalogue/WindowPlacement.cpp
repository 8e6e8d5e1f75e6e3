#include "chartprogram/catalogue/WindowPlacement.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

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

int bottomTop(const QWidget& window)
{
    const QWidget* main = ProgramMainWindow();
    return main->geometry().bottom() + 1 - window.height();
}

}  // namespace

void PlaceOverChartPanel(QWidget& window)
{
    if (ProgramMainWindow() == nullptr) return;
    const QRect panel = ChartPanelRect();
    window.setGeometry(panel.left(), bottomTop(window), panel.width(), window.height());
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
