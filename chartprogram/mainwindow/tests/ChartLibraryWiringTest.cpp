// The chart library, the supplementary-data window and the manual-update window in the whole program: "Load
// Charts" closes the chart information windows before the loader shows, "Remove Dataset" asks the program's
// loader window, the S-52 and INT 1 presentations lock and free the private supplementary sets, and the
// manual-update trees take the window colours.
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <QtWidgets/QTreeWidget>

namespace orveld {
namespace {

class ChartLibraryWiringTest : public mainwindowtest::ProgramWindowsTest {};

TEST_F(ChartLibraryWiringTest, LoadChartsClosesTheInfoWindowsAndRemovalAsksTheProgramsLoader)
{
    auto* library = qobject_cast<TFormCC*>(windows["TFormCC"].get());
    auto* loader = qobject_cast<TCIMainWin*>(windows["TCIMainWin"].get());
    ASSERT_NE(library, nullptr);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(planningLinks().chartLoader, static_cast<ChartLoaderWindow*>(loader)) << "\"Remove Dataset\" deletes through this window";
    ASSERT_TRUE(library->hideChartInfoWindows);

    form->show();
    const char* const infoWindows[] = {"TCM93Inspector", "TSupplementaryDlg", "TLegend"};
    for (const char* name : infoWindows) windows[name]->show();
    library->show();
    library->BtnCCLoadChartsClick();
    for (const char* name : infoWindows) EXPECT_FALSE(windows[name]->isVisible()) << name;
    EXPECT_FALSE(library->isVisible());
    EXPECT_TRUE(loader->isVisible());
    loader->hide();
}

TEST_F(ChartLibraryWiringTest, PresentationSetsTheSupplementaryWindowsS52ModeAndTreesTakeTheColours)
{
    auto* supplementary = qobject_cast<TSupplementaryDlg*>(windows["TSupplementaryDlg"].get());
    ASSERT_NE(supplementary, nullptr);
    form->presentationControls().S52Click(true);
    EXPECT_TRUE(supplementary->S52Mode);
    form->presentationControls().Int1Click(true);
    EXPECT_FALSE(supplementary->S52Mode);
    form->presentationControls().S52Click(true);
    EXPECT_TRUE(supplementary->S52Mode);

    const catalogue::TFormMU* mu = catalogue::ManualUpdateForm();
    ASSERT_NE(mu, nullptr);
    ASSERT_TRUE(uiColourHooks().ColourManualUpdateTrees);
    uiColourHooks().ColourManualUpdateTrees(0x00102030u, 0x00A0B0C0u);   // 0x00BBGGRR
    for (const QTreeWidget* tree : {mu->TreeUpdateHistory, mu->TreeComplexAttributes, mu->TreeObjectTypes}) {
        EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10)) << tree->objectName().toStdString();
        EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(0xC0, 0xB0, 0xA0));
    }
}

}  // namespace
}  // namespace orveld
