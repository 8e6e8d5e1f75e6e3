// render_infowindows: the information windows with sample contents, as pictures (developer tool, see README):
// the tide window on a station with the series of the test cell AA400002's T_TIMS stations (with --cell, the
// first such station read from that cell), the stream page of a flood/ebb station, the NAVTEX window with
// three messages and the piracy window with three reports.
//
// Usage: render_infowindows [--out DIR] [--night] [--prefix NAME] [--cell S57FILE]
//   (the current folder; pictures named NAME-tide.png ..., "i70" by default; night pictures end in "-night")
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TPiracyInfo.h"
#include "chartprogram/tools/TTideWin.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

using namespace orveld;

namespace {

// Returns whether the picture was written; main adds these results up as 0 or 1. The window stays
// visible afterwards, so main hides it where that is wanted.
bool save(QWidget& w, const std::filesystem::path& file)
{
    w.show();
    // Lets the pending show, layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const bool ok = w.grab().toImage().save(QString::fromStdString(file.string()));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
    return ok;
}

// Stands in for the real source of reports. It ignores the ids it is asked for and gives the same
// three reports each time, so the caller's ids need no meaning.
class SampleReports : public PiracySource {
public:
    bool ReadPiracyObjects(const std::vector<MapObjectId>&, std::vector<TMapPiracy>& out) override
    {
        const auto report = [](double date, int type, const char* name, const char* vessel, const char* flag, const char* text) {
            TMapPiracy r;
            r.date = date;
            r.incidentType = type;
            r.vesselName = name;
            r.vesselType = vessel;
            r.flagState = flag;
            r.information = text;
            r.reference = "Sample report for display only";
            return r;
        };
        // The dates are deliberately mixed: the second is the latest and the third the earliest,
        // and .9375 of a day is 22:30. Empty names and an empty flag state show how the window
        // copes with missing fields.
        out = {report(45414.0, 7, "", "Bulk carrier", "Malta", "Two skiffs approached the vessel at anchor; the crew raised the alarm."),
               report(45421.9375, 3, "Sample Star", "Tanker", "Panama", "Robbers boarded via the anchor chain &amp; stole stores."),
               report(45413.0, 8, "", "Container ship", "", "A craft followed the vessel for 20 minutes.")};
        return true;
    }
    std::string PiracyNote() const override { return "Sample note|Report every incident."; }
};

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the first widget, style or palette is made.
    QApplication app(argc, argv);
    // Fusion is drawn by Qt itself, so the pictures do not take on the look of the desktop they
    // are made on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    std::filesystem::path out = ".";
    std::filesystem::path cell;
    std::string prefix = "i70";
    bool night = false;
    // An option with a value also consumes the next argument. Such an option at the very end,
    // without its value, matches no branch and is ignored, as are unknown arguments.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--cell") && i + 1 < argc) cell = argv[++i];
        else if (!std::strcmp(argv[i], "--prefix") && i + 1 < argc) prefix = argv[++i];
        else if (!std::strcmp(argv[i], "--night")) night = true;
    }
    std::array<std::uint32_t, 8> colours{0x808080, 0xF0F0F0, 0x00A000, 0xC06000, 0xE08020, 0x0080FF, 0x000000, 0xFFFFFF};
    // The palette is set before the windows are built, so all three start with it. The colour
    // array holds blue in the high byte: the face colour 20, 16, 8 (hex 14, 10, 08) appears there
    // as 0x081014.
    if (night) {
        QPalette p;
        const QColor face(20, 16, 8), text(120, 90, 40), base(10, 8, 4);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) p.setColor(role, face);
        p.setColor(QPalette::Base, base);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, text);
        QApplication::setPalette(p);
        colours = {0x081014, 0x081014, 0x006000, 0x204060, 0x305080, 0x004080, 0x285A78, 0x000000};
    }
    const std::string suffix = night ? "-night" : "";
    int written = 0;

    TTideWin tide;
    tide.ApplyColours(colours);
    // 12:30 lies between the two events of the sample series, 10:20 with 1.2 and 14:55 with 4.8,
    // so the window has a tide in progress to show. The result is dereferenced unchecked, which
    // needs a valid date here.
    double display = *chartengine::TideDate(1995, 4, 28, 12.5);
    tide.DisplayTime = [&] { return display; };
    chartengine::GeoObject station;
    station.classCode = chartengine::kClassTideTimeSeries;
    // This station is the fallback too: it is replaced only when a suitable one is found in the
    // cell.
    station.attributes = {{chartengine::kAttrHighLowWater, com::Variant::fromString("19950428T1020,1.2,19950428T1455,4.8")},
                          {chartengine::kAttrObjectName, com::Variant::fromString("AA400002 T_TIMS")}};
    // Stays empty without --cell, and the removal further down depends on that.
    std::filesystem::path folder;
    if (!cell.empty()) {
        // The first point tide station with a series, as the cell holds it (read into a temporary database).
        folder = std::filesystem::temp_directory_path() / ("render-infowindows-" + std::to_string(::getpid()));
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        bool found = false;
        // The import is tried only after the database opened. If either step fails, the sample
        // station stays and the run goes on.
        if (db->Open(folder, "Cell") == com::S_OK && db->ImportCell(cell).result == com::S_OK) {
            chartengine::ObjectSelection sel;
            sel.classes = std::set<std::int32_t>{chartengine::kClassTideTimeSeries};
            // The callback returns true to go on to the next object and false to stop, so the
            // first match wins.
            db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
                // Passes over objects that are not points and those without a high and low water
                // series, as the window would have nothing to draw from them.
                if (o.primitive != chartengine::Primitive::Point || !o.attribute(chartengine::kAttrHighLowWater)) return true;
                station = std::move(o);
                found = true;
                return false;
            });
        }
        // Closed before its folder is removed below.
        db->Close();
        std::printf("%s a tide station of %s\n", found ? "read" : "NOT read", cell.string().c_str());
    }
    tide.ShowTideObject(station);
    written += save(tide, out / (prefix + "-tide" + suffix + ".png"));
    if (!folder.empty()) std::filesystem::remove_all(folder);
    chartengine::GeoObject stream;
    stream.classCode = chartengine::kClassStreamFloodEbb;
    stream.attributes = {{chartengine::kAttrOrientation, com::Variant::fromString("045")},
                         {chartengine::kAttrCurrentVelocity, com::Variant::fromString("2.5")}};
    // The stream object carries a direction and a rate but no series, so this hook supplies the
    // tide events. They are returned by value because the parsed series is a temporary. The hook
    // must be set before the stream is shown.
    tide.ReferenceTide = [](const chartengine::GeoObject&) {
        return chartengine::ParseTideSeries("19950428T1020,1.2,19950428T1455,4.8")->events;
    };
    tide.ShowTideObject(stream);
    written += save(tide, out / (prefix + "-stream" + suffix + ".png"));
    tide.hide();

    NavtexRing ring;
    std::array<NavtexStation, kNavtexStationCount> stations{};
    stations[0].name = "Rogaland";
    stations[0].text = "Norway";
    stations[0].position = GeoPoint{deg2nrm(5.6), deg2nrm(58.6)};
    stations[0].ident1 = 'L';
    const char* const texts[] = {"ZCZC LA01\nROGALAND NAV WARNING 101\nBUOY OFF STATION 58-30N 005-20E\nNNNN",
                                 "ZCZC LB02\nGALE WARNING SKAGERRAK\nNNNN", "ZCZC LA03\nLIGHT UNLIT 58-58N 005-40E\nNNNN"};
    // Fills the first three records and leaves ring.index on the last one, 2.
    for (int i = 0; i < 3; ++i) {
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(i)];
        m.number = i + 1;
        // "ZCZC " is five characters long, so the four after it are the message code: LA01, LB02
        // and LA03.
        m.code = std::string(texts[i]).substr(5, 4);
        m.frequency = 2;
        // 0.1 day is 2 h 24 min. The last message thus comes in at 45400.2, before the window's
        // present time of 45400.5.
        m.received = 45400.0 + i * 0.1;
        m.text = texts[i];
        ring.index = i;
    }
    TNavtexDlg navtex;
    // The return type is written out as a reference; a plain lambda would hand the window a copy
    // of the ring. The station hook does the same.
    navtex.Ring = [&]() -> NavtexRing& { return ring; };
    navtex.Stations = [&]() -> std::array<NavtexStation, kNavtexStationCount>& { return stations; };
    navtex.OwnShip = [] { return GeoPoint{deg2nrm(5.0), deg2nrm(58.0)}; };
    navtex.Now = [] { return 45400.5; };
    navtex.TimeZone = [] { return 0; };
    navtex.LoadFilter = [] { return NavtexFilterState{31, 7, NavtexAge::All}; };
    // Storing does nothing, so a run leaves no filter or messages behind.
    navtex.StoreFilter = [](const NavtexFilterState&) {};
    navtex.SaveMessages = [] {};
    navtex.show();
    navtex.SelectRow(0);
    written += save(navtex, out / (prefix + "-navtex" + suffix + ".png"));
    navtex.hide();

    SampleReports reports;
    // Takes the source declared just before it, which therefore lives longer than the window.
    TPiracyInfo piracy(reports);
    PiracyViewFilter view;
    // The filter lives in a local variable, so what the window writes is what it reads back within
    // this run.
    piracy.ReadViewFilter = [&] { return view; };
    piracy.WriteViewFilter = [&](const PiracyViewFilter& v) { view = v; };
    piracy.ChartAreaWidth = [] { return 1000; };
    piracy.Now = [] { return 45430.0; };
    const std::vector<MapObjectId> picked(3);
    piracy.ShowPiracyInfo(&picked);
    written += save(piracy, out / (prefix + "-piracy" + suffix + ".png"));
    std::printf("%d pictures\n", written);
    // Fails unless all four pictures were written. A cell that could not be read does not count,
    // since the sample station is drawn instead.
    return written == 4 ? 0 : 1;
}
