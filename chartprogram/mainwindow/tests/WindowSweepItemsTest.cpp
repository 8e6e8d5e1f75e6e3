// The window sweep's contrast check of an item view reads the text its delegate paints: in the rows of an
// open branch of a tree as at the top level, and on the text's own part of a cell, not on the item's icon
// or check box (whose own colours made a dim text pass).
#include "testing/WindowSweep.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orveld {
namespace {

// Brown on slate grey, about 2:1: the folder tree's text as it was by day.
const QColor kSlate(112, 128, 144), kBrown(120, 72, 40), kBlack(0, 0, 0);

QIcon boldIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter(&p).fillRect(4, 4, 8, 8, Qt::black);
    return QIcon(p);
}

std::string contrastOffences(const std::function<void(QTreeWidget&)>& fill, QColor text, const std::string& scheme = "day")
{
    QWidget window;
    window.resize(360, 240);
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    QPalette p = tree->palette();
    p.setColor(QPalette::Base, kSlate);
    p.setColor(QPalette::Text, text);
    tree->setPalette(p);
    layout->addWidget(tree);
    fill(*tree);
    window.show();
    QApplication::processEvents();
    testing::WindowSweep sweep(QGuiApplication::primaryScreen()->geometry());
    sweep.check(&window, "items", scheme, false);
    std::string out;
    for (const testing::SweepOffence& o : sweep.offences)
        if (o.check == "contrast") out += o.widget + ": " + o.detail + "\n";
    return out;
}

TEST(WindowSweepItems, DimTextIsSeenInOpenBranchesAndBesideIconsAndCheckBoxes)
{
    struct Case {
        const char* name;
        std::function<void(QTreeWidget&)> fill;
    };
    const Case cases[] = {
        {"rows of an open branch below a readable top level",
         [](QTreeWidget& t) {
             auto* top = new QTreeWidgetItem(&t, {QStringLiteral("Charts")});
             top->setForeground(0, kBlack);
             for (const char* name : {"ENC_ROOT", "CATALOG", "GB500003"}) new QTreeWidgetItem(top, {QString::fromLatin1(name)});
             t.expandAll();
         }},
        {"items with an icon",
         [](QTreeWidget& t) {
             for (const char* name : {"Overview", "General", "Coastal"}) {
                 auto* item = new QTreeWidgetItem(&t, {QString::fromLatin1(name)});
                 item->setIcon(0, boldIcon());
             }
         }},
        {"items with a check box",
         [](QTreeWidget& t) {
             for (const char* name : {"Approach", "Harbour", "Berthing"}) {
                 auto* item = new QTreeWidgetItem(&t, {QString::fromLatin1(name)});
                 item->setCheckState(0, Qt::Checked);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(contrastOffences(c.fill, kBrown), "") << "brown on slate grey is not read";
        // The same rows in black read well: nothing is told.
        EXPECT_EQ(contrastOffences(c.fill, kBlack), "");
    }
}

TEST(WindowSweepItems, ByDayAListsTextNeedsMoreThanAtDusk)
{
    // Dark grey on slate grey, about 3.3:1: enough for a dim scheme, too little in daylight.
    const auto fill = [](QTreeWidget& t) {
        for (const char* name : {"FELIXSTOWE", "ROTTERDAM", "HAMBURG"}) new QTreeWidgetItem(&t, {QString::fromLatin1(name)});
    };
    const QColor darkGrey(47, 47, 47);
    EXPECT_NE(contrastOffences(fill, darkGrey, "day"), "");
    EXPECT_EQ(contrastOffences(fill, darkGrey, "dusk"), "");
}

}  // namespace
}  // namespace orveld
