/*
 * Checks the route report, its editor window and the copy question. Plain functions are tested
 * first: they turn the edited route into CSV text, a proposed file name or printed pages. The
 * window tests then go through ToggleReport and the buttons, with function members standing in for
 * the file, question and printer dialogs, so no user is needed. Results are read back from files
 * in the fixture's home folder and from the message boxes it records. Tests that need a route call
 * route() before they read text or open the listing.
 */
#include "UserDataTestSupport.h"

#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDlgCopy.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "platform/os/Paths.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class ReportEditorTest : public UserDataFixture {
protected:
    // Fills the route that Route1() returns and makes it the edited one, so RouteCsvText() and the
    // window find it without a parameter. The two legs are 12.5 and 25 NM, which gives the 37,50
    // NM total in the CSV test.
    R_typ& route() {
        R_typ& r = Route1();
        SetEditedRoute(&r);
        // The same id is the key under which the CSV test stores the From, To, Owner and Tags
        // text.
        r.id = 501;
        r.state = 1;
        std::snprintf(r.name, sizeof r.name, "Harbour");
        r.count = 3;
        // Speed is held in tenths of a knot: 125 is printed as 12,5, and the first leg of 12.5 NM
        // then takes 60 minutes.
        r.def_speed = 125;
        r.wp[0].pos = at(10.0, 59.0);
        r.wp[1].pos = at(10.5, 59.2);
        r.wp[2].pos = at(11.0, 59.0);
        r.wp[0].leg_course = 45.0f;
        r.wp[0].leg_straight = 12.5f;
        r.wp[1].leg_course = 135.0f;
        r.wp[1].leg_straight = 25.0f;
        // The stop has its own column. The leg time beside it stays 25 / 12.5 = 2 hours, shown as
        // 120, without these 30 minutes.
        r.wp[1].delay = 30;
        // A semicolon or a line break would split the CSV row, so the remark holds both and must
        // come out as "Pilot: boards, here".
        r.wp[1].remark = "Pilot; boards\r\nhere";
        return r;
    }
    // Counts page objects by searching the raw bytes of the PDF. "/Type /Pages", the node that
    // groups pages, starts with the same text and has to be left out.
    static int pdfPages(const fs::path& pdf) {
        std::ifstream in(pdf, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int pages = 0;
        for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
            if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
        return pages;
    }
};

TEST_F(ReportEditorTest, CsvTableWithDecimalCommas) {
    route();
    db().WriteInfo(501, 1, "{FR}Oslo\r\n{TO}Kiel\r\n{OW}Mate\r\n{TG}ferry\r\n");
    const std::string csv = RouteCsvText();
    std::vector<std::string> lines;
    std::stringstream in(csv);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Header, three waypoints, an unchecked line, the summary header and the summary row.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "WP;Lat.;Lon.;Dist.(NM);Brg.;Spd.(Knot);Lane(NM);Turn(NM);Delay(min);Leg time(min);Notes;");
    // Leg values stand on the row of the waypoint where the leg starts. The literals are split
    // after \xB0 because a hex escape would otherwise swallow the digits that follow it.
    EXPECT_EQ(lines[1], "1; 59\xB0" "00.000'N;010\xB0" "00.000'E;12,5;45,0\xB0;12,5;0,10;0,10;0;60;;");
    EXPECT_EQ(lines[2], "2; 59\xB0" "12.000'N;010\xB0" "30.000'E;25,0;135,0\xB0;12,5;0,10;0,10;30;120;Pilot: boards, here;");
    // No leg leaves the last waypoint, so its leg fields are empty, but the separators stay to
    // keep the columns in place.
    EXPECT_EQ(lines[3], "3; 59\xB0" "00.000'N;011\xB0" "00.000'E;;;;;;;;;");
    EXPECT_EQ(lines[5], "Name;From;To;Owner;Tags;Date;Length(NM);WPs;");
    // Only the 29 characters before the date are compared, so the test does not depend on the date
    // column.
    EXPECT_EQ(lines[6].substr(0, 29), "Harbour;Oslo;Kiel;Mate;ferry;");
    // Found 2026-12: the length was written with a decimal point.
    EXPECT_EQ(lines[6].substr(lines[6].size() - 10), ";37,50 NM;");
}

TEST_F(ReportEditorTest, SaveTypesAndProposedNames) {
    // The extension decides the type whatever its case; one that is not known gives 0.
    EXPECT_EQ(SaveTypeOfName("a.LST"), 1);
    EXPECT_EQ(SaveTypeOfName("a.csv"), 2);
    EXPECT_EQ(SaveTypeOfName("a.Txt"), 3);
    EXPECT_EQ(SaveTypeOfName("a.doc"), 0);
    R_typ& r = route();
    EXPECT_EQ(ProposedRouteFileName(2), "Harbour.csv");
    // A colon makes the proposal fall back to a wildcard, while the slashes in the next name are
    // just dropped.
    std::snprintf(r.name, sizeof r.name, "Leg 3: north");
    EXPECT_EQ(ProposedRouteFileName(1), "*.lst") << "a name with a colon";
    std::snprintf(r.name, sizeof r.name, "A/B\\C");
    EXPECT_EQ(ProposedRouteFileName(3), "ABC.txt") << "no folder part from a route name";

    // A typed extension that disagrees with the chosen type gives both the changed name and a
    // question. A matching one asks nothing, and a missing one is added without asking.
    const RouteSaveName ask = RouteSaveNameFor("/d/route.lst", 2);
    EXPECT_EQ(ask.changed, "/d/route.csv");
    EXPECT_EQ(ask.question, "You have specified filename '/d/route.lst', but have selected the filetype 'Excel CSV file "
                            "(*.csv)'.\n\nDo you want the filename changed to '/d/route.csv instead?");
    EXPECT_TRUE(RouteSaveNameFor("/d/route.csv", 2).question.empty());
    const RouteSaveName unknown = RouteSaveNameFor("/d/route", 1);
    EXPECT_TRUE(unknown.question.empty());
    EXPECT_EQ(unknown.name, "/d/route.lst");
}

TEST_F(ReportEditorTest, PagesRepeatTheHeaderRows) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("line " + std::to_string(i));
    const auto pages = PrintPages(lines, 3);
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& p : pages) {
        EXPECT_EQ(p[0], "line 0");
        EXPECT_EQ(p[2], "line 2");
    }
    EXPECT_EQ(pages[0].size(), 67u);
    EXPECT_EQ(pages[0][3], "line 3");
    EXPECT_EQ(pages[1][3], "line 67");
    EXPECT_EQ(pages[1].back(), "line 99");
    // An empty report still gives one page.
    EXPECT_EQ(PrintPages({}, 3).size(), 1u);
}

TEST_F(ReportEditorTest, PrintsTheLogToPdfAndArchivesInEncMode) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("row " + std::to_string(i));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const fs::path pdf = home.path() / "log.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // The return value is the page count, here the same split as PrintPages makes of 100 lines.
    EXPECT_EQ(TDlgFileEdit::PrintLines(printer, lines, 3), 2);
    EXPECT_EQ(pdfPages(pdf), 2);

    TDlgFileEdit edit;
    // Supplies the printer for PrintBtnClick, so the output goes to a PDF that can be counted.
    edit.printerFactory = [&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString((home.path() / "enc.pdf").string()));
        return p;
    };
    UpdateEncUsageLog();
    ASSERT_TRUE(edit.ToggleReport(ReportKind::EncLog));
    EXPECT_TRUE(edit.encMode);
    EXPECT_TRUE(edit.Memo->isReadOnly());
    EXPECT_EQ(edit.headerRows, 3);
    EXPECT_EQ(edit.size(), QSize(550, 400));
    // Printing in this mode also leaves an .enc file in Log. With 3 header rows and 64 new lines a
    // page, 723 lines need 720 / 64 = 11.25, so 12 pages; the check asks for at least 11.
    edit.PrintBtnClick();
    EXPECT_GE(pdfPages(home.path() / "enc.pdf"), 11) << "723 lines";
    int archives = 0;
    for (const auto& e : fs::directory_iterator(home.path() / "Log")) archives += e.path().extension() == ".enc";
    EXPECT_EQ(archives, 1);
    EXPECT_FALSE(edit.ToggleReport(ReportKind::EncLog)) << "a second press hides";
    EXPECT_FALSE(edit.isVisible());
    EXPECT_FALSE(edit.encMode);
    EXPECT_EQ(host.printButtonReleased, 1);
}

TEST_F(ReportEditorTest, RouteModeSavesCsvLstOrText) {
    route();
    TDlgFileEdit edit;
    ASSERT_TRUE(edit.ToggleReport(ReportKind::RouteListing));
    EXPECT_TRUE(edit.routeMode);
    EXPECT_FALSE(edit.Memo->isReadOnly());
    EXPECT_EQ(edit.headerRows, 5);
    EXPECT_EQ(edit.windowTitle().toStdString(), os::mapPath("log\\route.txt").string());
    EXPECT_TRUE(edit.Memo->toPlainText().contains("Harbour"));

    std::vector<std::string> proposals;
    std::string typed;
    int filter = 2;
    // Captures by reference, so later steps steer the dialog by changing typed and filter.
    edit.saveDialog = [&](const std::string&, const std::string& proposed, const std::string& f, int type) {
        proposals.push_back(proposed + "|" + std::to_string(type));
        EXPECT_EQ(f, kRouteSaveFilter);
        return TDlgFileEdit::SaveChoice{true, typed, filter};
    };
    std::vector<std::string> questions;
    bool yes = false;
    edit.askYesNo = [&](const std::string& text, const std::string& caption) {
        questions.push_back(caption);
        return yes;
    };
    // CSV chosen, ".lst" typed, the change refused: an LST file under the typed name.
    typed = (home.path() / "mine.lst").string();
    edit.OKBtnClick();
    EXPECT_EQ(questions, (std::vector<std::string>{"Change route filename?"}));
    EXPECT_EQ(proposals.at(0), "Harbour.lst|1");
    ASSERT_TRUE(home.exists("mine.lst"));
    EXPECT_EQ(home.readFile("mine.lst").substr(0, 19), "$PZQNR,0,0,Harbour\r");
    EXPECT_EQ(edit.lastSaveType, 1);
    // Saving hides the window. The later ToggleReport calls depend on this, since toggling a
    // report that is open would close it.
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(boxes.back().caption, "Saved");
    EXPECT_EQ(boxes.back().text, "The route has been saved as " + typed);

    // Accepted: the CSV file.
    edit.ToggleReport(ReportKind::RouteListing);
    yes = true;
    typed = (home.path() / "other.lst").string();
    edit.OKBtnClick();
    ASSERT_TRUE(home.exists("other.csv"));
    EXPECT_FALSE(home.exists("other.lst"));
    EXPECT_EQ(edit.lastSaveType, 2);
    EXPECT_EQ(proposals.at(1), "Harbour.lst|1");

    // Text: the memo as it stands.
    edit.ToggleReport(ReportKind::RouteListing);
    filter = 3;
    typed = (home.path() / "listing.txt").string();
    // Set after the report is opened, so the file can only match if the memo's text is saved
    // rather than a fresh listing. Line ends become CR LF, and the last line gets one too.
    edit.Memo->setPlainText("edited listing\nsecond line");
    edit.OKBtnClick();
    EXPECT_EQ(home.readFile("listing.txt"), "edited listing\r\nsecond line\r\n");
    EXPECT_EQ(edit.lastSaveType, 3);
}

TEST_F(ReportEditorTest, FileInfoShowsAChosenSummary) {
    // The explicit length keeps the zero bytes: 36 characters of text, the written \0 and the
    // literal's own terminator make 38. Neither zero may show up in the memo.
    home.writeFile("Data/backup.txt", std::string("Orveld backup x: \r\n--> y\r\n1 routes\r\n\0", 38));
    TDlgFileEdit edit;
    std::string folder, filter;
    edit.openDialog = [&](const std::string& f, const std::string& fl) {
        folder = f;
        filter = fl;
        return (home.path() / "Data" / "backup.txt").string();
    };
    ASSERT_TRUE(edit.ToggleReport(ReportKind::FileInfo));
    EXPECT_EQ(filter, "Data info files|*.txt");
    EXPECT_EQ(fs::path(folder).filename(), "Data");
    EXPECT_EQ(edit.headerRows, 0);
    EXPECT_EQ(edit.Memo->toPlainText(), "Orveld backup x: \n--> y\n1 routes\n");
    EXPECT_EQ(edit.size(), QSize(735, 250));
}

TEST_F(ReportEditorTest, ButtonsShareTheMemoWidth) {
    TDlgFileEdit edit;
    edit.resize(600, 300);
    // Called directly because Qt holds back the resize event of a widget that is not shown.
    edit.FormResize();
    const int third = edit.Memo->width() / 3;
    EXPECT_EQ(edit.CancelBtn->x(), edit.Memo->x());
    EXPECT_EQ(edit.CancelBtn->width(), third);
    EXPECT_EQ(edit.OKBtn->x(), edit.Memo->x() + third);
    EXPECT_EQ(edit.PrintBtn->x(), edit.Memo->x() + 2 * third);
    EXPECT_EQ(edit.OKBtn->text(), "Save");
}

TEST_F(ReportEditorTest, CopyQuestionWindowAnswers) {
    TDlgCopy dlg;
    CopyQuestion q{"Replace route 501", "Harbour", "01/01-26 12:00", "31/12-25 09:30"};
    // Queued before Ask, which blocks until there is an answer; the click runs once the window's
    // event loop starts.
    QTimer::singleShot(0, &dlg, [&] { dlg.btnYesAll->click(); });
    EXPECT_EQ(dlg.Ask(q), CopyAnswer::YesToAll);
    EXPECT_EQ(dlg.windowTitle(), "Replace route 501");
    EXPECT_EQ(dlg.Text->text(), "Harbour");
    EXPECT_EQ(dlg.TxtDated->text(), "01/01-26 12:00");
    EXPECT_EQ(dlg.TxtOlder->text(), "31/12-25 09:30");
    QTimer::singleShot(0, &dlg, [&] { dlg.btnNoAll->click(); });
    EXPECT_EQ(dlg.Ask(q), CopyAnswer::NoToAll);
    EXPECT_EQ(CopyQuestionCaption(kObjectCircle, 30001), "Replace area 30001");
    // The number is seconds since 1970, here noon UTC on 1 January 2026, written as
    // day/month-year.
    EXPECT_EQ(CopyQuestionTime(1767268800), "01/01-26 12:00");
}

}  // namespace
}  // namespace orveld
