// The language switch on the real windows: english.lng of the installation and a small Norwegian test file
// change the main window's and the sensor-input window's texts and LanguageTexts, and switching back
// restores them.
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "platform/os/MessageBox.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherGraphPage.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld {
namespace {

// Reads in binary mode so that line ends and Windows-1252 bytes reach the copy unchanged. A file
// that cannot be opened gives an empty string and no error, so a missing source shows up later as
// wrong texts in the checks.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// These tests use real windows, the settings image and files in a temporary program folder. The
// switch is driven through the main window: FillLanguageList lists the language files and applies
// the stored choice, and cmbLanguageChange applies the entry selected in the box. A window has to
// be constructed before either call for its texts to be checked afterwards.
class LanguageWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is remembered first, before a window can change it.
        m_cwd = std::filesystem::current_path();
        mainwindowtest::resetProgramState();
        resetLanguageTextsForTesting();
        home.writeFile("english.lng", readFile(std::filesystem::path(ORVELD_DEFAULT_DATA) / "english.lng"));
        home.writeFile("norsk.lng", readFile(std::filesystem::path(ORVELD_MAINWINDOW_TEST_DATA) / "norsk.lng"));
    }
    void TearDown() override {
        // The windows are local to the tests and already destroyed here, so none of them still
        // uses the state being reset. The current folder is restored while home still exists,
        // because the temporary folder goes with the fixture object after TearDown.
        resetLanguageTextsForTesting();
        mainwindowtest::resetProgramState();
        std::filesystem::current_path(m_cwd);   // the window made the program folder the current one
    }

    // A tab's title belongs to the tab widget and not to the page, so the page has to be turned
    // into an index first. For a page outside the widget Qt gives index -1 and an empty title,
    // which fails the comparison.
    QString tabText(TForm1& form, QWidget* page) { return form.PageControl->tabText(form.PageControl->indexOf(page)); }

    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

TEST_F(LanguageWindowsTest, SwitchingToAnotherLanguageAndBackChangesEveryTextAtOnce) {
    TForm1 form;
    TSetupPort port;
    // The switch finds a window by its class name. This checks that the name leads to the object
    // of this test, since the title checks below depend on it.
    ASSERT_EQ(QtLanguageTargets::window("TSetupPort"), &port);
    // This has to be set before FillLanguageList, which already writes the port window's title
    // with the address in it.
    form.ownAddress = "10.0.0.5";

    form.FillLanguageList();
    // The two entries are the two files SetUp wrote. The english one comes first, so index 1 below
    // is norsk.
    ASSERT_EQ(form.cmbLanguage->count(), 2);
    EXPECT_EQ(form.cmbLanguage->itemText(0), "english");
    EXPECT_EQ(form.cmbLanguage->currentIndex(), 0);
    // The same checks run after the first fill and after the way back from Norwegian. They take in
    // a caption, a hint, a tab title, a window title, a label of another window and two entries of
    // LanguageTexts, so a kind of text that is not restored is noticed.
    const auto english = [&] {
        EXPECT_EQ(form.txAlert->text(), "Alerts");
        EXPECT_EQ(form.btnAlert->text(), "Show");
        EXPECT_EQ(form.ckNoAlarm->text(), "Standby Mode");
        EXPECT_EQ(form.Notice->toolTip(), "Help / message area");
        EXPECT_EQ(tabText(form, form.TabSafety), "Safe");
        EXPECT_EQ(form.cmbLanguage->toolTip(), "Language");
        EXPECT_EQ(port.windowTitle(), "Nmea data inputs (own IP:10.0.0.5)");
        EXPECT_EQ(port.findChild<QLabel*>("tx2")->text(), "as primary position");
        EXPECT_EQ(LanguageText("AuxText", "5"), "A data file has been received from another station.\r\n Load it now?");
        EXPECT_EQ(LanguageText("Notice", "6"), "No chart at this position");
    };
    // No change handler has run yet: filling the list is enough to apply the language.
    english();

    form.cmbLanguage->setCurrentIndex(1);
    // The handler is called directly. It takes the index from the box, stores it in the settings
    // image and runs the switch.
    form.cmbLanguageChange();
    EXPECT_EQ(settingsImage().get(SettingsFields::language), 1);
    EXPECT_EQ(form.txAlert->text(), "Varsler");
    EXPECT_EQ(form.btnAlert->text(), "Vis");
    EXPECT_EQ(form.btnAlert->toolTip(), "Vis varsellisten");
    EXPECT_EQ(form.ckNoAlarm->text(), "Beredskap");
    EXPECT_EQ(tabText(form, form.TabSafety), "Sikker");
    EXPECT_EQ(tabText(form, form.TabSetup), "Oppsett");
    EXPECT_EQ(form.cmbLanguage->toolTip(), QString::fromUtf8("Språk"));   // Windows-1252 in the file
    EXPECT_EQ(port.windowTitle(), "NMEA-innganger (own IP:10.0.0.5)");
    EXPECT_EQ(port.findChild<QLabel*>("tx2")->text(), QString::fromUtf8("som primær posisjon"));
    // LanguageTexts keeps the bytes of the file, so the last letter before the question mark is
    // the single Windows-1252 byte E5. The widget texts above were converted to Unicode and are
    // compared with UTF-8 literals instead.
    EXPECT_EQ(LanguageText("AuxText", "5"), "En datafil er mottatt.\r\n Laste den n\xe5?");
    EXPECT_EQ(LanguageText("AuxText", "9"), "Slette valgt rute?");
    EXPECT_EQ(LanguageText("Notice", "2"), "!");   // not in the file: "!"
    // The localised messages now come from the selected file too.
    EXPECT_EQ(languageMessageFile(), os::mapPath("norsk.lng"));

    form.cmbLanguage->setCurrentIndex(0);
    form.cmbLanguageChange();
    // The port title must come back with one address in brackets, although it was composed three
    // times by now.
    english();
    EXPECT_EQ(languageMessageFile(), os::mapPath("english.lng"));
}

TEST_F(LanguageWindowsTest, TheTideAndScreenshotsWindowsTakeTheirTexts) {
    TForm1 form;
    // The two windows get no call of their own in this test; their texts change because the main
    // window's switch reaches them.
    TTideWin tide;
    TScreenDlg screens;
    form.FillLanguageList();
    form.cmbLanguage->setCurrentIndex(1);
    form.cmbLanguageChange();
    // The labels are looked up by object name. Both date labels expect the same word, so a switch
    // that filled just one of them would fail.
    const std::pair<const char*, const char*> labels[] = {{"m_lblDate", "Dato"}, {"m_lblDate2", "Dato"},
                                                          {"m_lblFloodEbb", "Flo og fjaere"},
                                                          {"m_lblStreamDirection", "Stromretning"},
                                                          {"m_lblStreamSpeed", "Stromfart"}};
    for (const auto& [name, text] : labels) {
        const auto* label = tide.findChild<QLabel*>(QString::fromLatin1(name));
        // Stops the test before a label that was not found is dereferenced.
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
    EXPECT_EQ(screens.windowTitle(), "Skjermbilder");
    // This text is kept as a property of the window and not shown by a control of its own. If the
    // property did not exist, Qt would return an invalid value that reads as an empty string, and
    // the check would fail.
    EXPECT_EQ(screens.property("ShowListText").toString(), "Vis liste");
    EXPECT_EQ(screens.ButtonClose->text(), "Lukk");
    form.cmbLanguage->setCurrentIndex(0);
    form.cmbLanguageChange();
    EXPECT_EQ(tide.findChild<QLabel*>(QStringLiteral("m_lblFloodEbb"))->text(), "Flood ebb");
    EXPECT_EQ(screens.windowTitle(), "Screen");
    EXPECT_EQ(screens.property("ShowListText").toString(), "Show List");
}

// The Exit button's question is its hint from the language file: a question the operator can answer.
TEST_F(LanguageWindowsTest, ExitAsksTheQuestionOfTheLanguageFile) {
    TForm1 form;
    form.FillLanguageList();
    std::vector<os::MessageBoxRequest> asked;
    // The handler takes the place of the real box, which would wait for a click. It records the
    // request and answers No, so the exit is refused and the window stays usable for the last
    // check.
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        asked.push_back(r);
        return os::MessageResult::No;
    });
    // The button is passed as the sender because its hint is the question. FillLanguageList has
    // run before, so the hint is the one from english.lng.
    form.ExitExecute(form.toolButton("ExitBtn"));
    // The handler refers to the local vector, so it has to be removed before the test returns.
    os::setMessageBoxHandler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Exit Orveld?");
    EXPECT_EQ(asked[0].caption, "Orveld");
    EXPECT_FALSE(form.shuttingDown());
}

// The installation's english.lng names the entries of each drop-down as its handler takes them: the weather
// window's graph point (cmbGraphType: the graph type by index) and cursor read-out (cmbCursorInfo: the read-out
// mode by index), and its captions say what their controls are.
TEST_F(LanguageWindowsTest, TheEnglishFileNamesWhatTheWeatherAndCRoutesControlsDo) {
    TForm1 form;
    // Both windows are built before FillLanguageList, otherwise the switch would not find them and
    // they would keep the texts they were built with.
    TWeatherDlg2 weather;
    TCRoutesDlg croutes;
    form.FillLanguageList();
    ASSERT_EQ(form.cmbLanguage->currentIndex(), 0);
    // Collects the entries in the order of the list. The order matters as much as the words,
    // because the handlers take the index: two names swapped in the language file would make an
    // entry select the other's mode.
    const auto entries = [](QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
        return out;
    };
    EXPECT_EQ(entries(weather.cmbGraphType), GraphTypeNames());
    EXPECT_EQ(entries(weather.cmbCursorInfo), CursorReadoutModeNames());
    EXPECT_EQ(weather.cmbCursorInfo->currentIndex(), static_cast<int>(CursorReadoutMode::Cyclone)) << "the selection is kept";
    // The entry is chosen by its English word and the mode is then compared with the enum value,
    // which ties the word to what it does. No handler is called here, so the mode must follow the
    // change of the index. A word that is not found gives -1 and would clear the selection.
    weather.cmbCursorInfo->setCurrentIndex(weather.cmbCursorInfo->findText(QStringLiteral("Detailed")));
    EXPECT_EQ(weather.cursorReadoutMode, static_cast<int>(CursorReadoutMode::Detailed));
    // The custom view's captions name their own controls, each once.
    const std::pair<const char*, const char*> captions[] = {{"lblCustomArea", "Area Fill"}, {"lblCustomValues", "Values"},
                                                            {"lblCustomLines1", "Lines 1"}, {"lblCustomLines2", "Lines 2"},
                                                            {"lblCustomArrows", "Arrows:"}};
    for (const auto& [name, text] : captions) EXPECT_EQ(weather.findChild<QLabel*>(QString::fromLatin1(name))->text(), text) << name;
    EXPECT_EQ(weather.chbCustomWind->text(), "Wind");
    EXPECT_EQ(weather.chbCustomTotalWaves->text(), "Waves");
    EXPECT_EQ(weather.chbCustomSwell->text(), "Swell");
    // C-Routes: every caption the switch sets names its own control, whole (not words cut off), and no two
    // controls read alike ("To port" stood beside the country list and the port box).
    EXPECT_EQ(croutes.windowTitle(), "C-Routes");
    const std::pair<const char*, const char*> routeCaptions[] = {
        {"RadioButtonToCurrent", "Present Vessel Position"},
        {"RadioButtonToPort", "Country"},
        {"LabelToPort", "Port"},
        {"SpeedButtonMore", "More Options..."},
        {"ButtonGenerate", "CREATE ROUTE"},
        {"CheckBoxInshore", "Allow inshore route legs"},
        {"CheckBoxRivers", "Allow river route legs"},
        {"CheckBoxDeepwater", "Prioritize deep water route legs"},
        {"CheckBoxIgnoreDraft", "Ignore vessel draught"},
        {"CheckBoxDefaultDev", "Use default lane width"},
        {"LabelPassages", "Passages Allowed"},
        {"ButtonCancel", "Cancel"},
        {"LabelRouteName", "Route Name"},
        {"PanelGenWait", "Generating Preview..."},
    };
    for (const auto& [name, text] : routeCaptions) {
        // The names belong to labels, push buttons, radio buttons and check boxes. Looking them up
        // as QObject and reading the property "text" lets one table serve them without a cast for
        // each class.
        const QObject* control = croutes.findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property("text").toString().toStdString(), text) << name;
    }
}

TEST_F(LanguageWindowsTest, AStoredLanguageOutsideTheListBecomesTheFirst) {
    // With two language files the valid indexes are 0 and 1, so 7 is outside the list. It is
    // stored before the window is built, as a value from an earlier session would be.
    settingsImage().set(SettingsFields::language, std::int32_t{7});
    TForm1 form;
    form.FillLanguageList();
    EXPECT_EQ(form.cmbLanguage->currentIndex(), 0);
    // The corrected index is also written back, so the settings and the box agree afterwards.
    EXPECT_EQ(settingsImage().get(SettingsFields::language), 0);
    EXPECT_EQ(form.txAlert->text(), "Alerts");
}

}  // namespace
}  // namespace orveld
