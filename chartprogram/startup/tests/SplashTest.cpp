/*
 * Exercises the splash window through its labels and the free functions that drive it. The version
 * text depends on a chart engine version supplied by an installable probe, and both that probe and
 * the shared frmSplash pointer outlive a single test, so the fixture clears them. The cases go
 * from the pure version text to a fresh form, then to showing, reporting and closing it, and end
 * with the shared pointer after destruction.
 */
#include "chartprogram/startup/Splash.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace orveld {
namespace {

class SplashTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a splash or probe left by one test cannot reach the next.
    void TearDown() override {
        DestroySplash();
        SetEngineVersionProbe({});
    }
};

TEST(SplashVersion, GenerationDigitFollowsTheChartEngineVersion) {
    struct Case {
        int engineVersion;
        const char* text;
    };
    // The step lies between 501 and 502. Zero and negative versions fall on the old side of it.
    const Case cases[] = {
        {402, "Ver. 4.7.1.31"},   // engine cannot be asked
        {0, "Ver. 4.7.1.31"},
        {-1, "Ver. 4.7.1.31"},
        {501, "Ver. 4.7.1.31"},
        {502, "Ver. 4.7.2.31"},
        {503, "Ver. 4.7.2.31"},
        {700, "Ver. 4.7.2.31"},
    };
    for (const auto& c : cases) EXPECT_EQ(SplashVersionText(c.engineVersion), c.text) << c.engineVersion;
}

TEST_F(SplashTest, FormLayoutAndInitialTexts) {
    TfrmSplash splash;
    EXPECT_EQ(splash.width(), kSplashWidth);
    EXPECT_EQ(splash.height(), kSplashHeight);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    // The short text stands only until show(), which replaces it with the full four-part version.
    EXPECT_EQ(splash.txVer->text(), "Ver. 4.7.1");
    EXPECT_EQ(splash.txInfo->text(), "Process start");
    EXPECT_TRUE(splash.txVer->alignment() & Qt::AlignRight);
    for (QLabel* label : {splash.txVer, splash.txInfo}) {
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 251, 208));
        EXPECT_TRUE(splash.rect().contains(label->geometry())) << label->objectName().toStdString();
    }
    // txInfo at the bottom left.
    EXPECT_LT(splash.txInfo->x(), kSplashWidth / 4);
    // y grows downwards, so more than three quarters of the height means near the bottom.
    EXPECT_GT(splash.txInfo->y(), kSplashHeight * 3 / 4);
}

TEST_F(SplashTest, ShowingSetsTheVersionFromTheEngineProbe) {
    struct Case {
        bool installProbe;
        int version;
        const char* text;
    };
    // Without a probe the text must equal that of an old engine; the 0 in that row is not used.
    const Case cases[] = {{false, 0, "Ver. 4.7.1.31"}, {true, 502, "Ver. 4.7.2.31"}, {true, 402, "Ver. 4.7.1.31"}};
    for (const auto& c : cases) {
        SetEngineVersionProbe(c.installProbe ? std::function<int()>([v = c.version] { return v; })
                                             : std::function<int()>());
        TfrmSplash splash;
        splash.show();
        EXPECT_EQ(splash.txVer->text().toStdString(), c.text);
    }
}

TEST_F(SplashTest, ShowInfoChangesTheTextOnlyWhileVisible) {
    TfrmSplash splash;
    // Not shown yet, so the text is dropped and not kept for later.
    splash.ShowInfo("Load libraries");
    EXPECT_EQ(splash.txInfo->text(), "Process start");
    splash.show();
    splash.ShowInfo("Init Db");
    EXPECT_EQ(splash.txInfo->text(), "Init Db");
    splash.btnOKClick();
    EXPECT_FALSE(splash.isVisible());
    splash.ShowInfo("Later");
    EXPECT_EQ(splash.txInfo->text(), "Init Db");
}

TEST_F(SplashTest, SharedPointerIsEmptyWithoutSplashAndAfterAnyDestruction) {
    // Without a splash every report is skipped.
    ASSERT_FALSE(frmSplash);
    SplashShowInfo("Create UI forms");
    CloseSplash();
    DestroySplash();
    EXPECT_FALSE(frmSplash);

    frmSplash = new TfrmSplash;
    frmSplash->show();
    SplashShowInfo("Create UI forms");
    EXPECT_EQ(frmSplash->txInfo->text(), "Create UI forms");
    CloseSplash();
    ASSERT_TRUE(frmSplash);   // closed, not destroyed
    EXPECT_FALSE(frmSplash->isVisible());
    DestroySplash();
    EXPECT_FALSE(frmSplash);

    // Destroyed by someone else: the pointer empties itself.
    frmSplash = new TfrmSplash;
    delete frmSplash.data();
    EXPECT_FALSE(frmSplash);
    // The report must find the pointer empty here, or it would touch a deleted form.
    SplashShowInfo("after");
}

}  // namespace
}  // namespace orveld
