// The zone-of-confidence window on a fake main window: placement and width beside the tool bar, data
// panel and legend; the table's texts, column widths and measured row heights; opening and closing notes.
#include "chartprogram/presentation/TZocDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>

namespace orveld {
namespace {

struct FakeMainWindow : PresentationHost {
    bool sideToolBar = false;
    bool mainPanel = true;
    bool MainWindowExists() const override { return true; }
    int MainWindowHeight() const override { return 1050; }
    int MainWindowWidth() const override { return 1680; }
    bool MainPanelVisible() const override { return mainPanel; }
    int MainPanelWidth() const override { return 300; }
    int ToolBar2Width() const override { return 60; }
    bool SideToolBarMode() const override { return sideToolBar; }
};

class TZocDlgTest : public ::testing::Test {
protected:
    void SetUp() override { setPresentationHost(&main); }
    void TearDown() override { setPresentationHost(nullptr); }
    void show() {
        zoc.show();
        QApplication::processEvents();
    }
    // Presses at the centre of a cell; (-1, -1) presses below the last row.
    void press(int column, int row) {
        if (column < 0) {
            zoc.sgZocMouseDown(Qt::LeftButton, {}, 5, zoc.sgZoc->viewport()->height() - 2);
            return;
        }
        const QRect r = zoc.sgZoc->visualItemRect(zoc.sgZoc->item(row, column));
        zoc.sgZocMouseDown(Qt::LeftButton, {}, r.center().x(), r.center().y());
    }
    FakeMainWindow main;
    TZocDlg zoc;
};

TEST_F(TZocDlgTest, ShowingPlacesTheWindowAlongTheChartAreasBottom) {
    show();
    EXPECT_EQ(zoc.windowTitle(), "Zones Of Confidence");
    EXPECT_EQ(zoc.frameGeometry().top(), 1050 - zoc.frameGeometry().height());
    EXPECT_EQ(zoc.frameGeometry().left(), 0);
    EXPECT_EQ(zoc.OuterWidth(), 1680 - 300);

    // The side tool bar, a hidden data panel and a visible legend.
    main.sideToolBar = true;
    main.mainPanel = false;
    QWidget legend;
    legend.resize(360, 531);
    detail::registerPresentationForm(detail::PresentationFormKind::Legend, &legend);
    legend.show();
    zoc.hide();
    zoc.move(5, 5);
    zoc.resize(400, 250);
    show();
    EXPECT_EQ(zoc.frameGeometry().left(), 60);
    EXPECT_EQ(zoc.OuterWidth(), 1680 - 60 - legend.frameGeometry().width());
    EXPECT_EQ(zoc.height(), 250);   // the height stays as the user left it
    legend.hide();
}

TEST_F(TZocDlgTest, TheTableHoldsItsTextsAndRowsFitTheWrappedTexts) {
    show();
    EXPECT_EQ(zoc.sgZoc->columnCount(), 5);
    EXPECT_EQ(zoc.sgZoc->rowCount(), 7);
    for (int r = 0; r < kZocRows; ++r)
        for (int c = 0; c < kZocColumns; ++c) EXPECT_EQ(os::fromQString(zoc.CellText(c, r)), ZocCellText(c, r)) << c << "," << r;
    EXPECT_EQ(zoc.CellText(2, 2), "= 1.00 + 2%d");
    EXPECT_EQ(zoc.CellText(1, 1), QString::fromUtf8("\xC2\xB1" "5m + 5% depth"));

    const int scrollBar = zoc.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, zoc.sgZoc);
    const auto widths = ZocColumnWidths(zoc.OuterWidth(), zoc.sgZoc->width(), scrollBar);
    for (int c = 0; c < kZocColumns; ++c) EXPECT_EQ(zoc.sgZoc->columnWidth(c), std::max(0, widths[static_cast<std::size_t>(c)])) << c;
    for (int r = 0; r < kZocRows; ++r) {
        int tallest = 20;
        for (int c = 0; c < kZocColumns; ++c) tallest = std::max(tallest, zoc.MeasureWrapped(zoc.CellText(c, r), widths[static_cast<std::size_t>(c)]));
        EXPECT_EQ(zoc.sgZoc->rowHeight(r), tallest + 4) << r;
        EXPECT_GE(zoc.sgZoc->rowHeight(r), 24) << r;
    }
    EXPECT_EQ(zoc.ButtonClose->width(), zoc.OuterWidth() - 8);

    // Narrower: the other column becomes the fixed one and the rows grow.
    zoc.resize(620, zoc.height());
    QApplication::processEvents();
    EXPECT_EQ(zoc.sgZoc->columnWidth(4), 192);
    EXPECT_GT(zoc.sgZoc->rowHeight(1), 24);
}

TEST_F(TZocDlgTest, NotesOpenOverTheTableAndTheNextPressClosesThem) {
    show();
    const QRect grid = zoc.sgZoc->geometry();
    press(2, 1);   // the depth-accuracy examples of A1: a narrow panel beside their column
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    EXPECT_EQ(zoc.ShownNote(), ZocNote::DepthExamplesA1);
    EXPECT_EQ(zoc.PanelInfo->geometry().left(), grid.left() + 210);
    EXPECT_EQ(zoc.PanelInfo->geometry().top(), grid.top() + 40);
    EXPECT_EQ(zoc.PanelInfo->width(), 150);
    EXPECT_EQ(zoc.PanelInfo->height(), zoc.MeasureWrapped(os::toQString(ZocNoteText(ZocNote::DepthExamplesA1)), grid.width() - 50) + 10);
    EXPECT_EQ(zoc.MemoInfo->toPlainText().left(8), "ZOC A1:\n");

    press(0, 0);   // another note: this press only closes the open one
    EXPECT_FALSE(zoc.PanelInfo->isVisible());
    press(2, 0);   // "Dpt. Accuracy": a wide panel
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    EXPECT_EQ(zoc.ShownNote(), ZocNote::DepthAccuracy);
    EXPECT_EQ(zoc.PanelInfo->geometry().left(), grid.left() + 10);
    EXPECT_EQ(zoc.PanelInfo->width(), grid.width() - 40);
    zoc.MemoInfoClick();
    EXPECT_FALSE(zoc.PanelInfo->isVisible());

    // Presses that open nothing.
    for (const auto& [c, r] : {std::pair{3, 0}, {0, 3}, {1, 2}, {2, 5}, {3, 6}, {4, 5}, {-1, -1}}) {
        press(c, r);
        EXPECT_FALSE(zoc.PanelInfo->isVisible()) << c << "," << r;
    }
}

// A note opened at night stands on the night's button face, not on the face of the scheme the window was
// built in (a light grey box at night before).
TEST_F(TZocDlgTest, ANoteStandsOnTheButtonFaceOfTheSchemeInForce) {
    const QPalette day = QApplication::palette();
    struct Restore {
        QPalette palette;
        ~Restore() {
            QApplication::setPalette(palette);
            ColourSchemeChanged();
        }
    } restore{day};
    show();
    EXPECT_EQ(zoc.MemoInfo->palette().color(QPalette::Base), day.color(QPalette::Button));
    QPalette night = day;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) night.setColor(g, QPalette::Button, QColor(7, 9, 9));
    QApplication::setPalette(night);
    ColourSchemeChanged();
    press(2, 1);
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    EXPECT_EQ(zoc.MemoInfo->palette().color(QPalette::Base), QColor(7, 9, 9));
}

TEST_F(TZocDlgTest, ANoteTooTallForAPanelCoversTheTable) {
    show();
    zoc.resize(600, 260);
    QApplication::processEvents();
    press(0, 0);   // the general note is long
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    EXPECT_EQ(zoc.PanelInfo->geometry(), zoc.sgZoc->geometry());
    EXPECT_EQ(zoc.MemoInfo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(TZocDlgTest, CloseShutsANoteFirstAndANoteSurvivesHiding) {
    show();
    press(4, 2);
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    zoc.ButtonClose->click();
    EXPECT_FALSE(zoc.PanelInfo->isVisible());
    EXPECT_TRUE(zoc.isVisible());
    press(3, 1);
    ASSERT_TRUE(zoc.PanelInfo->isVisible());
    zoc.hide();   // the close box or the main window's hide-all
    show();
    EXPECT_TRUE(zoc.PanelInfo->isVisible());
    press(4, 4);   // the first press only closes it
    EXPECT_FALSE(zoc.PanelInfo->isVisible());
    zoc.ButtonClose->click();
    EXPECT_FALSE(zoc.isVisible());
}

// The selected row keeps the window colour behind its text and shows the selection in the colour of its
// text: the highlight colour, since the highlight-text colour (white) on the window colour is unreadable.
TEST_F(TZocDlgTest, TheSelectedRowShowsItsTextInTheHighlightColour) {
    show();
    zoc.sgZoc->selectRow(1);
    QApplication::processEvents();
    const QImage picture = zoc.sgZoc->viewport()->grab().toImage();
    const QPalette palette = zoc.sgZoc->palette();
    const auto countIn = [&](int row, const QColor& colour) {
        const QRect cell = zoc.sgZoc->visualItemRect(zoc.sgZoc->item(row, 3));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) n += picture.pixelColor(x, y) == colour;
        return n;
    };
    EXPECT_GT(countIn(1, palette.color(QPalette::Highlight)), 0);
    EXPECT_GT(countIn(1, palette.color(QPalette::Base)), 0);   // the ground stays the window colour
    EXPECT_EQ(countIn(2, palette.color(QPalette::Highlight)), 0);
    EXPECT_GT(countIn(2, palette.color(QPalette::Text)), 0);
}

}  // namespace
}  // namespace orveld
