// The AIO notices window without notices of the store: its controls, the layout rules of the list, details,
// status and picture pages (grid columns, attribute list columns, the options area), the option boxes'
// rules and what they hand the main view, double clicks and "X" clicks in the grid, the wrapped attribute
// list, picture zoom, hiding, Query Chart and the find box's refusals.
#include <gtest/gtest.h>

#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/TXPICREPView.h"

namespace orveld {
namespace {

struct FakeHost : AioNoticesHost {
    int layouts = 0;
    int height = 1000;
    GeoPoint pick{};
    int countdown = 0;
    int inspectorShown = 0;
    void LayoutPanels() override { ++layouts; }
    int MainWindowHeight() const override { return height; }
    void SetPickPosition(GeoPoint position) override { pick = position; }
    void SetDisplaySettingsCountdown(int seconds) override { countdown = seconds; }
    void ShowChartInspector(const com::Variant&) override { ++inspectorShown; }
};

// The main view's notice renderer as the window and the pick reach it.
struct FakeRenderer : AioLayerRenderer {
    std::array<std::uint8_t, 7> switches{};
    int switchCalls = 0;
    int clears = 0;
    std::vector<AioFeatureId> selected;
    AioFeatures rendered;
    AioFeatures hits;
    com::HRESULT Render(const AioDrawContext*, QPainter*) override { return 0; }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>& s) override
    {
        switches = s;
        ++switchCalls;
        return 0;
    }
    int SelectFeature(std::int32_t a, std::int32_t b) override
    {
        selected.push_back({a, b});
        return 0;
    }
    int ClearSelection() override
    {
        ++clears;
        return 0;
    }
    com::HRESULT GetRenderedFeatures(AioFeatures& out) override
    {
        out = rendered;
        return 0;
    }
    com::HRESULT HitTest(std::int32_t, std::int32_t, AioFeatures& out) override
    {
        out = hits;
        return 0;
    }
};

class TDavodoAIOInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto h = std::make_unique<FakeHost>();
        host = h.get();
        window = std::make_unique<TDavodoAIOInspector>(std::move(h));
    }
    void TearDown() override
    {
        window.reset();
        SetMainChartView(nullptr);
    }
    // A main view whose notice renderer is the fake.
    void withMainView()
    {
        renderer = std::make_shared<FakeRenderer>();
        view.aioAreaRenderer = renderer;
        SetMainChartView(&view);
    }
    void showAt(int width, int height)
    {
        window->show();
        window->resize(width, height);
        QApplication::processEvents();
        window->FormResize();
    }
    // Notice rows with the given descriptions (and marks).
    void fillRows(const std::vector<std::string>& descriptions, const std::string& text = "", const std::string& image = "")
    {
        davodo::AioGridView& g = *window->Grid();
        g.SetRowCount(static_cast<std::int32_t>(descriptions.size()) + 1);
        for (std::size_t i = 0; i < descriptions.size(); ++i) {
            const auto row = static_cast<std::int32_t>(i) + 1;
            g.SetCell(0, row, "T " + std::to_string(row));
            g.SetCell(1, row, descriptions[i]);
            g.SetCell(2, row, text);
            g.SetCell(3, row, image);
        }
    }
    std::vector<int> columns() const
    {
        std::vector<int> widths;
        for (int c = 0; c < 5; ++c) widths.push_back(window->FeatureGrid->columnWidth(c));
        return widths;
    }
    bool listPage() const { return window->FeatureGrid->isVisibleTo(window.get()) && !window->PageControl->isVisibleTo(window.get()); }
    bool detailsPage() const { return window->PageControl->isVisibleTo(window.get()) && window->FeatureGrid->isVisibleTo(window.get()); }

    FakeHost* host = nullptr;
    std::unique_ptr<TDavodoAIOInspector> window;
    MapView view;
    std::shared_ptr<FakeRenderer> renderer;
};

TEST_F(TDavodoAIOInspectorTest, ControlsAsDesignedAndTheGridAloneAtStart)
{
    TDavodoAIOInspector& w = *window;
    EXPECT_EQ(w.windowTitle(), "Admiralty Information Overlay (AIO) Notices");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.font().family(), "Haettenschweiler");
    EXPECT_EQ(w.ButtonZoomIn->font().family(), "MS Sans Serif");
    EXPECT_EQ(w.height(), 245);
    const std::pair<QToolButton*, const char*> buttons[] = {
        {w.ButtonDetails, "Details"}, {w.ButtonChart, "Query Chart"}, {w.ButtonOptions, "Options"}, {w.ButtonDatasets, "AIO Status"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_FALSE(button->isChecked()) << caption;
    }
    EXPECT_FALSE(w.ButtonChart->isCheckable());
    for (QCheckBox* box : {w.CheckBoxT, w.CheckBoxP, w.CheckBoxEP, w.CheckBoxNI, w.CheckBoxText, w.CheckBoxArea, w.CheckBoxFill})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(w.LabelZoomPercent->text(), "100%");
    EXPECT_EQ(w.LastTabIndex(), 1);
    // The grid's empty state: the header row and one blank row.
    ASSERT_EQ(w.Grid()->RowCount(), 2);
    const char* headers[] = {"Name", "Description", "Text", "Image", "Source"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(w.Grid()->Cell(c, 0), headers[c]);
    EXPECT_EQ(w.FeatureGrid->horizontalHeader()->height(), 27);
    EXPECT_TRUE(listPage());
    EXPECT_FALSE(w.MemoDatasets->isVisibleTo(&w));
    EXPECT_FALSE(w.PanelOptions->isVisibleTo(&w));
    // The window is the program's notices window while it exists.
    EXPECT_EQ(aioNoticesWindow(), &w);
    window.reset();
    EXPECT_EQ(aioNoticesWindow(), nullptr);
}

TEST_F(TDavodoAIOInspectorTest, ListPageColumnsShareTheGridWidth)
{
    showAt(900, 245);
    ASSERT_EQ(window->FeatureGrid->width(), 900);
    fillRows({"Wreck", "Survey", "Cable"});
    window->FormResize();
    // The two mark columns are as wide as their headings need (at least 45, see below); Source gives way.
    const int mark = window->FeatureGrid->columnWidth(2);
    ASSERT_GE(mark, 45);
    const int more = 2 * (mark - 45);
    EXPECT_EQ(columns(), (std::vector<int>{100, 325, mark, mark, 378 - more}));
    // A description 600 pixels wide: 610 for it, the rest to Source.
    const QFontMetrics metrics(window->FeatureGrid->font());
    std::string wide;
    for (int n = 1; n < 400 && wide.empty(); ++n)
        for (int m = 0; m < 40 && wide.empty(); ++m) {
            const std::string candidate = std::string(static_cast<std::size_t>(n), 'W') + std::string(static_cast<std::size_t>(m), 'i');
            if (metrics.horizontalAdvance(QString::fromStdString(candidate)) == 600) wide = candidate;
        }
    ASSERT_FALSE(wide.empty());
    fillRows({"Wreck", wide});
    window->FormResize();
    EXPECT_EQ(columns(), (std::vector<int>{100, 610, mark, mark, 93 - more}));
    // More rows than fit: the scroll bar's width is kept free as well; a description wider than the rest
    // takes it all.
    fillRows(std::vector<std::string>(30, "Wreck"));
    window->FormResize();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window->FeatureGrid);
    EXPECT_EQ(columns(), (std::vector<int>{100, 325, mark, mark, 378 - more - bar}));
    fillRows({wide + wide});
    window->FormResize();
    EXPECT_EQ(columns(), (std::vector<int>{100, 703 - more, mark, mark, 0}));
    // The details page shows the Name column alone, 177 wide or as wide as two buttons side by side, the panel
    // with it.
    window->SetDetailsDown(true);
    window->ButtonDetailsClick();
    EXPECT_GE(window->FeatureGrid->columnWidth(0), 177);
    EXPECT_GE(window->FeatureGrid->columnWidth(0), 2 * window->ButtonOptions->width() + 5);
    EXPECT_EQ(window->PanelLeft->width(), window->FeatureGrid->columnWidth(0));
}

// The list page's Name column was 100 pixels as designed, "Text" and "Image" 45: in the window's font that
// cut "T 123/24 Wreck" to "T 123/24 W" and the heading "Image" to "Imag" (seen 2026-12-17 under the
// demonstration). The names show whole up to a third of the grid, the headings whole.
TEST_F(TDavodoAIOInspectorTest, ListPageShowsNamesAndHeadingsWhole)
{
    showAt(900, 245);
    const QFontMetrics metrics(window->FeatureGrid->font());
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("T 123/24 Wreck")) + 8, 100) << "a name wider than the designed column";
    struct Case {
        std::string name;
        bool whole;   // fits within a third of the grid
    };
    const Case cases[] = {{"T 1", true}, {"T 123/24 Wreck", true}, {"EP 7/24 (EP) Cable", true}, {std::string(200, 'W'), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        davodo::AioGridView& g = *window->Grid();
        g.SetRowCount(3);
        g.SetCell(0, 1, "T 1");
        g.SetCell(1, 1, "Wreck");
        g.SetCell(0, 2, c.name);
        window->FormResize();
        ASSERT_TRUE(listPage());
        const std::vector<int> widths = columns();
        EXPECT_GE(widths[0], 100);
        EXPECT_LE(widths[0], std::max(100, window->FeatureGrid->width() / 3));
        // The cell's text starts 4 pixels in; as much again after it.
        if (c.whole) {
            EXPECT_GE(widths[0], metrics.horizontalAdvance(QString::fromStdString(c.name)) + 8);
        }
        // Description keeps its designed room whatever the names.
        EXPECT_GE(widths[1], 325);
        const QHeaderView* header = window->FeatureGrid->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column : {2, 3}) {
            const QString heading = window->FeatureGrid->horizontalHeaderItem(column)->text();
            EXPECT_GE(widths[static_cast<std::size_t>(column)], header->fontMetrics().horizontalAdvance(heading) + 2 * margin)
                << heading.toStdString() << " is cut";
        }
    }
}

// Beside the details the Name column alone shows the notices; at 177 pixels it cut "T 123/24 Wreck" to
// "T 123/24 W" in the window's font. It is as wide as the longest name listed (up to half the window), and
// the grid's visible part holds the whole of it.
TEST_F(TDavodoAIOInspectorTest, DetailsNameColumnHoldsTheLongestNameWhole)
{
    showAt(851, 245);
    const QFontMetrics metrics(window->FeatureGrid->font());
    struct Case {
        std::string name;
        bool whole;   // fits within half the window
    };
    const Case cases[] = {
        {"T 1", true}, {"T 123/24 Wreck", true}, {"T 123/24 Wreck of the NORDKAPP TRADER", true}, {std::string(200, 'W'), false}};
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("T 123/24 Wreck of the NORDKAPP TRADER")), 177) << "a name wider than the designed column";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        davodo::AioGridView& g = *window->Grid();
        g.SetRowCount(3);
        g.SetCell(0, 1, "T 1");
        g.SetCell(0, 2, c.name);
        window->SetDetailsDown(true);
        window->ButtonDetailsClick();
        QApplication::processEvents();
        const int column = window->FeatureGrid->columnWidth(0);
        EXPECT_GE(column, 177);
        EXPECT_LE(column, std::max(177, window->width() / 2));
        EXPECT_EQ(window->PanelLeft->width(), column);
        if (c.whole) {
            EXPECT_GE(window->FeatureGrid->viewport()->width(), 4 + metrics.horizontalAdvance(QString::fromStdString(c.name)));
        }
        window->SetDetailsDown(false);
        window->ButtonDetailsClick();
    }
}

// Every control of the button row and the options area lies inside its panel and the window, and its caption
// fits its width, on each page with Options down and up, at the designed width and at a chart area's width of
// a 1920 x 1080 screen. Found 2026-12-16: beside the details (a panel 177 wide) "Options" stood at x 174 and
// "AIO Status" at x 260, so "Find notice" could not be reached; "Image Zoom" and "100%" were cut.
TEST_F(TDavodoAIOInspectorTest, EveryButtonAndOptionLiesInsideItsPanelAndShowsItsCaption)
{
    window->Tabs()->SetTabs({{"Attributes", -1}, {"Text", 0}, {"Image", 1000}});
    const auto inside = [](QWidget* w, const std::string& where) {
        for (QWidget* parent = w->parentWidget(); parent != nullptr && !w->isWindow(); w = parent, parent = w->parentWidget())
            EXPECT_TRUE(parent->rect().contains(w->geometry())) << where << ": " << w->objectName().toStdString() << " at "
                                                                 << w->x() << "," << w->y() << " " << w->width() << "x" << w->height()
                                                                 << " outside " << parent->objectName().toStdString() << " "
                                                                 << parent->width() << "x" << parent->height();
    };
    const auto fits = [](QWidget* w, const QString& text, int room, const std::string& where) {
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << where << ": \"" << text.toStdString() << "\" in "
                                                                   << w->objectName().toStdString();
    };
    struct Page {
        const char* name;
        bool details;
        bool status;
        int tab;   // the picture tab shows the zoom controls
    };
    for (const int width : {851, 1560})
        for (const Page page : {Page{"list", false, false, 0}, Page{"details", true, false, 0}, Page{"picture", true, false, 2},
                                Page{"status", false, true, 0}})
            for (const bool options : {true, false}) {
                const std::string where = std::string(page.name) + (options ? " with options" : "") + " at " + std::to_string(width);
                showAt(width, 245);
                window->SetDetailsDown(page.details);
                window->ButtonDatasets->setChecked(page.status);
                window->SetOptionsDown(options);
                window->Tabs()->SetSelectedIndex(page.tab);
                window->ButtonDetailsClick(page.status ? window->ButtonDatasets : window->ButtonDetails);
                QApplication::processEvents();
                for (QToolButton* b : {window->ButtonDetails, window->ButtonChart, window->ButtonOptions, window->ButtonDatasets}) {
                    ASSERT_TRUE(b->isVisibleTo(window.get())) << where;
                    inside(b, where);
                    fits(b, b->text(), b->width() - 6, where);
                }
                if (!window->PanelOptions->isVisibleTo(window.get())) continue;
                for (QWidget* w : window->PanelOptionsBottom->findChildren<QWidget*>()) {
                    if (!w->isVisibleTo(window.get())) continue;
                    inside(w, where);
                    if (auto* l = qobject_cast<QLabel*>(w)) fits(l, l->text(), l->width(), where);
                    if (auto* c = qobject_cast<QCheckBox*>(w); c && !c->text().isEmpty())
                        EXPECT_LE(c->sizeHint().width(), c->width()) << where << ": " << c->text().toStdString();
                }
                EXPECT_EQ(window->EditFind->isVisibleTo(window.get()), options) << where;
            }
}

TEST_F(TDavodoAIOInspectorTest, AttributeListColumnsByItsWidth)
{
    showAt(851, 245);
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window->AttributeListView);
    struct Case {
        int width;
        int column0, column1;
    };
    for (const Case c : {Case{300, 150 - bar, 150}, Case{351, 175, 176 - bar}, Case{350, 175 - bar, 175}, Case{500, 175, 325 - bar}}) {
        window->AttributeListView->resize(c.width, 100);
        window->FormResize();
        EXPECT_EQ(window->AttributeListView->columnWidths, (std::vector<int>{c.column0, c.column1})) << c.width;
    }
}

// Shown on the list page, the window lays out the details page only when it opens: the attribute list then
// gets its width from the layout, and its columns follow that width (they were measured on the hidden page
// before, a few pixels wide).
TEST_F(TDavodoAIOInspectorTest, AttributeColumnsFollowTheListWhenTheDetailsPageFirstOpens)
{
    showAt(851, 245);
    ASSERT_TRUE(listPage());
    window->SetDetailsDown(true);
    window->ButtonDetailsClick();
    QApplication::processEvents();
    ASSERT_TRUE(detailsPage());
    const int width = window->AttributeListView->width();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window->AttributeListView);
    ASSERT_GT(width, 350);
    EXPECT_EQ(window->AttributeListView->columnWidths, (std::vector<int>{175, width - 175 - bar}));
}

TEST_F(TDavodoAIOInspectorTest, OptionsAreaHeightFollowsTheFormAndTheZoomControls)
{
    showAt(851, 245);
    window->Tabs()->SetTabs({{"Attributes", -1}, {"Text", 0}, {"Image", 1000}});
    window->SetDetailsDown(true);
    window->SetOptionsDown(true);
    window->Tabs()->SetSelectedIndex(2);
    window->ButtonDetailsClick();
    ASSERT_TRUE(window->PanelZoom->isVisibleTo(window.get()));
    ASSERT_TRUE(window->PanelOptions->isVisibleTo(window.get()));
    struct Case {
        bool options;
        int formHeight;
        int areaHeight;
        bool bevel;
    };
    for (const Case c : {Case{true, 307, 210, true}, Case{true, 308, 273, true}, Case{false, 308, 68, false}}) {
        window->SetOptionsDown(c.options);
        window->resize(851, c.formHeight);
        QApplication::processEvents();
        window->ButtonOptionsClick();
        // As designed, or taller where the window's font needs the room for the controls.
        EXPECT_GE(window->PanelOptionsBottom->height(), c.areaHeight) << c.formHeight;
        EXPECT_LE(window->PanelOptionsBottom->height(), c.formHeight) << c.formHeight;
        EXPECT_EQ(window->BevelZoom->isVisibleTo(window->PanelZoom), c.bevel) << c.formHeight;
        // The zoom controls keep the options area open with Options up.
        EXPECT_TRUE(window->PanelOptions->isVisibleTo(window.get()));
    }
    // The attribute tab: no zoom controls, and with Options up the area closes.
    window->Tabs()->SetSelectedIndex(0);
    window->TabControlChange();
    EXPECT_FALSE(window->PanelZoom->isVisibleTo(window.get()));
    EXPECT_FALSE(window->PanelOptions->isVisibleTo(window.get()));
    EXPECT_EQ(window->PageControl->currentWidget(), window->AttrTab);
    window->Tabs()->SetSelectedIndex(1);
    window->TabControlChange();
    EXPECT_EQ(window->PageControl->currentWidget(), window->TextTab);
    EXPECT_EQ(window->LastTabIndex(), 1);
    // The picture page of the list page shows no zoom controls.
    window->SetDetailsDown(false);
    window->Tabs()->SetSelectedIndex(2);
    window->ButtonDetailsClick();
    EXPECT_EQ(window->PageControl->currentWidget(), window->PictureTab);
    EXPECT_FALSE(window->PanelZoom->isVisibleTo(window.get()));
}

TEST_F(TDavodoAIOInspectorTest, OptionBoxesKeepOneKindAndOneOfAreasAndTextsOn)
{
    withMainView();
    TDavodoAIOInspector& w = *window;
    const auto click = [&](QCheckBox* box) { box->click(); };
    // Unchecking T when P, EP and N.I. are unchecked leaves T checked.
    for (QCheckBox* box : {w.CheckBoxP, w.CheckBoxEP, w.CheckBoxNI}) click(box);
    click(w.CheckBoxT);
    EXPECT_TRUE(w.CheckBoxT->isChecked());
    EXPECT_EQ(renderer->switches, (std::array<std::uint8_t, 7>{1, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(host->countdown, 2);
    // Areas off with Texts on: Area fill goes off and is disabled.
    click(w.CheckBoxArea);
    EXPECT_FALSE(w.CheckBoxArea->isChecked());
    EXPECT_FALSE(w.CheckBoxFill->isChecked());
    EXPECT_FALSE(w.CheckBoxFill->isEnabled());
    EXPECT_EQ(renderer->switches, (std::array<std::uint8_t, 7>{1, 0, 0, 0, 0, 0, 1}));
    // Texts off while Areas are off: Texts stay on.
    click(w.CheckBoxText);
    EXPECT_TRUE(w.CheckBoxText->isChecked());
    // Areas on again, then Texts off, then Areas off: Areas stay on with Area fill on and enabled.
    click(w.CheckBoxArea);
    EXPECT_TRUE(w.CheckBoxFill->isChecked());
    click(w.CheckBoxText);
    click(w.CheckBoxFill);
    click(w.CheckBoxArea);
    EXPECT_TRUE(w.CheckBoxArea->isChecked());
    EXPECT_TRUE(w.CheckBoxFill->isChecked());
    EXPECT_TRUE(w.CheckBoxFill->isEnabled());
    EXPECT_EQ(renderer->switches, (std::array<std::uint8_t, 7>{1, 0, 0, 0, 1, 1, 0}));
}

TEST_F(TDavodoAIOInspectorTest, WithoutAMainViewTheBoxesOnlyChangeState)
{
    window->CheckBoxArea->click();
    EXPECT_FALSE(window->CheckBoxArea->isChecked());
    EXPECT_TRUE(window->CheckBoxFill->isChecked());   // no rules without the main view
    EXPECT_EQ(host->countdown, 0);
}

TEST_F(TDavodoAIOInspectorTest, DoubleClickTogglesListAndDetailsAndTheMarksOpenTheirTabs)
{
    showAt(851, 245);
    fillRows({"Wreck", "Survey"}, "X", "");
    window->Grid()->SetCell(3, 1, "X");
    EXPECT_TRUE(listPage());
    window->FeatureGridDblClick();
    EXPECT_TRUE(detailsPage());
    window->FeatureGridDblClick();
    EXPECT_TRUE(listPage());

    // Fewer than two tabs: a mark opens nothing.
    window->Tabs()->SetTabs({{"Attributes", -1}});
    window->FeatureGridClick(3, 1);
    EXPECT_TRUE(listPage());
    window->Tabs()->SetTabs({{"Attributes", -1}, {"GB810001.TXT", 0}, {"Picture 1", 1000}, {"Picture 2", 1001}});
    struct Case {
        int column, row;
        bool keyDown;
        int tab;   // the tab then selected, -1 none (nothing happened)
    };
    const Case cases[] = {
        {3, 2, false, -1},   // an empty Image cell
        {1, 1, false, -1},   // not a mark
        {9, 1, false, -1},   // outside the grid
        {3, 5, false, -1},
        {3, 1, true, -1},    // the keyboard moved the selection
        {3, 1, false, 2},    // Image: the first picture tab
        {2, 2, false, 1},    // Text: the first text tab
    };
    for (const Case& c : cases) {
        window->Tabs()->SetSelectedIndex(-1);
        window->SetDetailsDown(false);
        window->ButtonDetailsClick();
        window->gridKeyDown = c.keyDown;
        window->FeatureGridClick(c.column, c.row);
        EXPECT_EQ(window->Tabs()->SelectedIndex(), c.tab) << c.column << "," << c.row;
        EXPECT_EQ(detailsPage(), c.tab >= 0) << c.column << "," << c.row;
    }
    EXPECT_EQ(window->PageControl->currentWidget(), window->TextTab);
}

// Captions and values that do not fit their column are wrapped at blanks, each line measured in the list's
// font: the caption "Pictorial representation" ran out of its column as "Pictorial representa" (a width
// estimated from the character count took it for one line); a word longer than a line is cut between its
// characters. No line runs out of its cell and no word is lost.
TEST_F(TDavodoAIOInspectorTest, AttributeCaptionsAndValuesWrapToTheirColumns)
{
    showAt(851, 245);
    window->SetDetailsDown(true);
    window->ButtonDetailsClick();
    std::string value;
    for (int i = 0; i < 20; ++i) value += (i ? " " : "") + std::string("abcde");
    const std::string longWord(120, 'W');
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Pictorial representation", "GB810001.TIF"}, {"INFORM", value}, {"OBJNAM", "T 123/24 Wreck"}, {"SORIND", ""}, {"NTXTDS", longWord}};
    for (const auto& [caption, text] : rows) window->AttributeList()->AddRow(caption, text);
    const int captionWidth = window->fontMetrics().horizontalAdvance(QStringLiteral("Pictorial representation")) * 2 / 3;
    window->AttributeListView->columnWidths = {captionWidth, 325};
    (void)window->AttributeListView->viewport()->grab();
    const auto& drawn = window->AttributeListView->drawnLines;
    const QFontMetrics metrics(window->AttributeListView->font());
    const auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    // Every line fits its cell after the 4-pixel indent.
    for (const auto& line : drawn)
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(trimmed(line.text))), line.rect.width() - 4) << line.text;
    // The lines of each cell give back its text: captions in column 0, values right of it, in order.
    std::vector<std::string> captions, values;
    for (const auto& line : drawn) {
        auto& cells = line.rect.left() < captionWidth ? captions : values;
        cells.push_back(trimmed(line.text));
    }
    const auto joined = [](const std::vector<std::string>& lines, std::size_t from, std::size_t count, const char* glue) {
        std::string t;
        for (std::size_t i = from; i < from + count; ++i) t += (i > from ? glue : "") + lines[i];
        return t;
    };
    ASSERT_EQ(captions.size(), 6u) << "the long caption in two lines, the others in one";
    EXPECT_EQ(captions[0], "Pictorial");
    EXPECT_EQ(captions[1], "representation");
    EXPECT_EQ(joined(captions, 2, 4, "|"), "INFORM|OBJNAM|SORIND|NTXTDS");
    ASSERT_GE(values.size(), 7u);
    EXPECT_EQ(values[0], "GB810001.TIF");
    // The twenty words over several lines, none lost or cut.
    std::size_t valueLines = 0;
    std::string words;
    for (std::size_t i = 1; i < values.size() && values[i] != "T 123/24 Wreck"; ++i, ++valueLines) words += (i > 1 ? " " : "") + values[i];
    EXPECT_GT(valueLines, 1u);
    EXPECT_EQ(words, value);
    // The long word in pieces that give it back whole.
    const std::size_t wreck = 1 + valueLines;
    ASSERT_LT(wreck + 2, values.size());
    EXPECT_EQ(values[wreck], "T 123/24 Wreck");
    EXPECT_EQ(values[wreck + 1], "");
    EXPECT_GT(values.size() - (wreck + 2), 1u);
    EXPECT_EQ(joined(values, wreck + 2, values.size() - (wreck + 2), ""), longWord);
    // The value lines lie below each other in column 1; the next item starts below the wrapped one.
    const int h = window->AttributeListView->RowHeight();
    EXPECT_EQ(drawn[1].rect.top(), drawn[0].rect.top() + h) << "the caption's second line";
    EXPECT_EQ(drawn[2].rect.left(), captionWidth);
    EXPECT_EQ(drawn[3].rect.top(), drawn[1].rect.top() + h) << "the next item starts below the caption's two lines";
    // As many items as wrapped rows; a second drawing keeps them.
    const std::size_t rowsDrawn = 2 + valueLines + 1 + 1 + (values.size() - (wreck + 2));
    EXPECT_EQ(window->AttributeListView->items.size(), rowsDrawn);
    (void)window->AttributeListView->viewport()->grab();
    EXPECT_EQ(window->AttributeListView->items.size(), rowsDrawn);
    // An empty list draws nothing.
    window->AttributeList()->Clear();
    (void)window->AttributeListView->viewport()->grab();
    EXPECT_TRUE(window->AttributeListView->drawnLines.empty());
}

TEST_F(TDavodoAIOInspectorTest, ZoomButtonsStepTheViewAndTheLabel)
{
    window->ButtonZoomIn->click();
    EXPECT_EQ(window->LabelZoomPercent->text(), "110%");
    EXPECT_EQ(window->mXPICREPView->zoom(), 110);
    window->ButtonZoomOut->click();
    window->ButtonZoomOut->click();
    EXPECT_EQ(window->LabelZoomPercent->text(), "90%");
    // The view keeps 10 % as its least zoom.
    for (int i = 0; i < 10; ++i) window->ButtonZoomOut->click();
    EXPECT_EQ(window->LabelZoomPercent->text(), "10%");
}

TEST_F(TDavodoAIOInspectorTest, ShowingPlacesTheWindowAndHidingEmptiesItAndTheChartMark)
{
    withMainView();
    host->height = 1000;
    window->show();
    EXPECT_EQ(window->y(), 1000 - window->height());
    EXPECT_EQ(host->layouts, 1);
    fillRows({"Wreck"}, "X", "X");
    window->Tabs()->SetTabs({{"Attributes", -1}, {"Image", 1000}});
    window->AttributeList()->AddRow("OBJNAM", "T 123/24 Wreck");
    window->TextMemoControl->setPlainText("text");
    window->hide();
    EXPECT_EQ(window->Grid()->RowCount(), 2);
    EXPECT_EQ(window->Grid()->Cell(1, 1), "");
    EXPECT_EQ(window->TabControl->count(), 0);
    EXPECT_TRUE(window->AttributeListView->items.empty());
    EXPECT_TRUE(window->TextMemoControl->toPlainText().isEmpty());
    EXPECT_EQ(renderer->clears, 1);
    EXPECT_EQ(host->layouts, 2);
}

TEST_F(TDavodoAIOInspectorTest, QueryChartHidesAndHandsThePickToTheInspector)
{
    withMainView();
    const GeoPoint pick{123, 456};
    window->ShowFeatures(pick, {}, AioFeatureId{0, 0});
    window->show();
    window->ButtonChart->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host->pick, pick);
    EXPECT_EQ(host->inspectorShown, 1);
}

TEST_F(TDavodoAIOInspectorTest, FindBoxRefusesWithoutTextOrOtherKeys)
{
    withMainView();
    fillRows({"Wreck"});
    for (const auto& [text, key] : {std::pair{"", Qt::Key_Return}, std::pair{"Wreck", Qt::Key_A}, std::pair{"Wreck", Qt::Key_Return}}) {
        window->EditFind->setText(QString::fromLatin1(text));
        window->EditFindKeyDown(key);
        // Nothing happened: no search ran (no chart-media cell list here either), the grid is as it was.
        EXPECT_EQ(window->Grid()->Cell(1, 1), "Wreck") << text;
    }
}

}  // namespace
}  // namespace orveld
