// The window sweep reads an item's text where the view draws it: in the rows of every open branch of a tree
// as at its top level, beside an icon or a check box, in the colour the model gives an item, and in a
// drop-down's list. Black on white reads as about 21:1 and brown on slate grey as the dim text it is; an
// item needs the contrast any other text needs.
#include "testing/WindowSweep.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orveld::testing {
namespace {

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kSlate(112, 128, 144), kBrown(120, 72, 40);
// 3.3:1 on the slate grey: a label in it passes the sweep, so an item in it passes too.
const QColor kDarkGrey(47, 47, 47);

// An icon of black on white: its pixels have all the contrast the text lacks.
QIcon strongIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter(&p).fillRect(3, 3, 10, 10, Qt::black);
    return QIcon(p);
}

enum class Dress { Plain, Icon, CheckBox, ModelColour };

// A folder tree of three levels, every branch open, in a window: the top level's one row in black (readable
// on both backgrounds) or, dressed as the rows below it, in the colour under test; the rows below it in the
// colour under test, by the palette's text or, for ModelColour, by each item's own foreground over a black
// palette text.
struct TreeWindow {
    QWidget window;
    QTreeWidget* tree = nullptr;

    TreeWindow(Dress dress, QColor text, QColor background, bool dimTop = false) {
        window.resize(360, 300);
        auto* layout = new QVBoxLayout(&window);
        tree = new QTreeWidget(&window);
        tree->setObjectName(QStringLiteral("FolderTree"));
        tree->setHeaderHidden(true);
        // No current item: its focus tint would be painted over one row's text.
        tree->setFocusPolicy(Qt::NoFocus);
        QPalette p = tree->palette();
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Text, dress == Dress::ModelColour ? kBlack : text);
        tree->setPalette(p);
        layout->addWidget(tree);
        const auto dressUp = [&](QTreeWidgetItem* item) {
            if (dress == Dress::Icon) item->setIcon(0, strongIcon());
            if (dress == Dress::CheckBox) item->setCheckState(0, Qt::Checked);
            if (dress == Dress::ModelColour) item->setForeground(0, text);
        };
        auto* top = new QTreeWidgetItem(tree, {QStringLiteral("Charts")});
        if (dimTop) dressUp(top);
        else top->setForeground(0, kBlack);
        const auto dressed = [&](QTreeWidgetItem* parent, const char* name) {
            auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(name)});
            dressUp(item);
            return item;
        };
        for (const char* folder : {"ENC_ROOT", "CATALOG", "GB500003"}) {
            QTreeWidgetItem* second = dressed(top, folder);
            for (const char* file : {"GB500003.000", "GB500003.001"}) dressed(second, file);
        }
        tree->expandAll();
        window.show();
        QApplication::processEvents();
    }

    static int depth(const QModelIndex& i) {
        int d = 0;
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) ++d;
        return d;
    }
};

std::string contrastOffences(const WindowSweep& sweep) {
    std::string out;
    for (const SweepOffence& o : sweep.offences)
        if (o.check == "contrast") out += o.widget + ": " + o.detail + "\n";
    return out;
}

struct Case {
    const char* name;
    Dress dress;
    QColor text, background;
    bool offence;   // the sweep tells it
    bool dimTop = false;   // the top level's row in the colour under test too
};

const Case kCases[] = {
    {"black on white", Dress::Plain, kBlack, kWhite, false},
    {"brown on slate grey", Dress::Plain, kBrown, kSlate, true},
    {"dark grey on slate grey, as readable as a label needs", Dress::Plain, kDarkGrey, kSlate, false},
    {"black on white beside an icon", Dress::Icon, kBlack, kWhite, false},
    {"brown on slate grey beside an icon", Dress::Icon, kBrown, kSlate, true},
    // The icon's black and white are not the text's colours (read as the text, they let the top row pass).
    {"brown on slate grey beside an icon, the top level too", Dress::Icon, kBrown, kSlate, true, true},
    {"black on white beside a check box", Dress::CheckBox, kBlack, kWhite, false},
    {"brown on slate grey beside a check box", Dress::CheckBox, kBrown, kSlate, true},
    {"black on white given by the model", Dress::ModelColour, kBlack, kWhite, false},
    {"brown on slate grey given by the model", Dress::ModelColour, kBrown, kSlate, true},
};

TEST(WindowSweepItems, ReadsEachItemsTextWhereItIsDrawnAtEveryDepth) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TreeWindow w(c.dress, c.text, c.background, c.dimTop);
        const QImage picture = w.tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::map<int, int> readAtDepth;
        for (const QModelIndex& i : itemsInSight(w.tree)) {
            const ItemTextReading r = readItemText(w.tree, i, picture);
            ASSERT_TRUE(r.read) << i.data().toString().toStdString();
            ++readAtDepth[TreeWindow::depth(i)];
            const QColor wanted = TreeWindow::depth(i) == 0 && !c.dimTop ? kBlack : c.text;
            EXPECT_EQ(r.background, c.background) << r.shown.toStdString();
            EXPECT_EQ(r.text, wanted) << r.shown.toStdString() << " read as " << r.text.name().toStdString();
            EXPECT_NEAR(r.ratio, contrastRatio(wanted, c.background), 0.01) << r.shown.toStdString();
        }
        EXPECT_EQ(readAtDepth, (std::map<int, int>{{0, 1}, {1, 3}, {2, 6}}));
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.check(&w.window, "folders", "day", false);
        if (c.offence) {
            EXPECT_NE(contrastOffences(sweep), "") << "the dim text is not told";
        } else {
            EXPECT_EQ(contrastOffences(sweep), "");
        }
    }
}

// The figures themselves: black on white is about 21:1, the brown on slate grey below 2:1.
TEST(WindowSweepItems, BlackOnWhiteReadsAsTwentyOneToOne) {
    TreeWindow black(Dress::Icon, kBlack, kWhite), brown(Dress::Icon, kBrown, kSlate);
    const auto lowest = [](TreeWindow& w) {
        const QImage picture = w.tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        double low = 99;
        for (const QModelIndex& i : itemsInSight(w.tree)) low = std::min(low, readItemText(w.tree, i, picture).ratio);
        return low;
    };
    EXPECT_GT(lowest(black), 20.5);
    EXPECT_LT(lowest(brown), 2.0);
}

// A drop-down's list (a port list) is read when the sweep opens it.
TEST(WindowSweepItems, ADropDownsListIsRead) {
    for (const Case& c : {kCases[0], kCases[1]}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 80);
        auto* layout = new QVBoxLayout(&window);
        auto* ports = new QComboBox(&window);
        ports->setObjectName(QStringLiteral("Ports"));
        // As the port field: typed in, its list a list view's.
        ports->setEditable(true);
        ports->addItems({QStringLiteral("FELIXSTOWE"), QStringLiteral("ROTTERDAM"), QStringLiteral("HAMBURG")});
        layout->addWidget(ports);
        QPalette p = ports->view()->palette();
        p.setColor(QPalette::Base, c.background);
        p.setColor(QPalette::Text, c.text);
        ports->view()->setPalette(p);
        window.show();
        QApplication::processEvents();
        WindowSweep sweep(QRect(0, 0, 4000, 4000));
        sweep.checkPages(&window, "ports", "day", false);
        const std::string told = contrastOffences(sweep);
        if (c.offence) {
            EXPECT_NE(told.find("Ports/list"), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
}

}  // namespace
}  // namespace orveld::testing
